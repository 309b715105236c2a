// SDL input in the desktop's terms: key codes to virtual keys (the keys the desktop names, the
// runs of letters, digits and function keys at both ends, keys without a code) and mouse points
// to screen pixels.
#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/host/sdl/SdlInput.h"

namespace host {
namespace {

TEST(SdlKeys, TranslateToWin32VirtualKeys) {
    const struct {
        SDL_Keycode key;
        int vk;
    } cases[] = {
        {SDLK_ESCAPE, 0x1B}, {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x0D}, {SDLK_SPACE, 0x20}, {SDLK_BACKSPACE, 0x08},
        {SDLK_TAB, 0x09},    {SDLK_a, 'A'},       {SDLK_m, 'M'},         {SDLK_z, 'Z'},      {SDLK_0, '0'},
        {SDLK_9, '9'},       {SDLK_LEFT, 0x25},   {SDLK_UP, 0x26},       {SDLK_RIGHT, 0x27}, {SDLK_DOWN, 0x28},
        {SDLK_F1, 0x70},     {SDLK_F12, 0x7B},    {SDLK_F13, 0x7C},      {SDLK_F24, 0x87},   {SDLK_LSHIFT, 0x10},
        {SDLK_RSHIFT, 0x10}, {SDLK_LCTRL, 0x11},  {SDLK_RCTRL, 0x11},    {SDLK_LALT, 0x12},  {SDLK_RALT, 0x12},
        {SDLK_KP_0, 0x60},   {SDLK_KP_1, 0x61},   {SDLK_KP_9, 0x69},     {SDLK_HOME, 0x24},  {SDLK_DELETE, 0x2E},
        {SDLK_PAGEDOWN, 0x22},
        // No code: dropped.
        {SDLK_UNKNOWN, 0},   {SDLK_MUTE, 0},      {SDLK_BACKQUOTE, 0},   {SDLK_KP_00, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyOf(c.key), c.vk) << SDL_GetKeyName(c.key);
}

TEST(SdlInput, MousePointsScaleToDrawablePixels) {
    const struct {
        int x, y;
        base::SIZE window, pixels;
        base::POINT want;
    } cases[] = {
        {123, 45, {640, 480}, {640, 480}, {123, 45}},        // one pixel a point
        {123, 45, {1440, 900}, {2880, 1800}, {246, 90}},     // HiDPI, twice as many pixels
        {1439, 899, {1440, 900}, {2880, 1800}, {2878, 1798}},
        {100, 100, {1000, 1000}, {1500, 1500}, {150, 150}},  // fractional scale
        {7, 9, {0, 0}, {640, 480}, {7, 9}},                  // no window size yet
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowToPixels(c.x, c.y, c.window, c.pixels), c.want) << c.x << "," << c.y << " in " << c.window.cx;
}

}  // namespace
}  // namespace host
