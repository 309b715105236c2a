/*
 * Translates SDL key codes through two constant tables and scales mouse positions from window
 * points to screen pixels. SdlHost uses both while turning SDL events into input events; neither
 * function keeps any state.
 */
#include "platform/host/sdl/SdlInput.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/host/Host.h"

namespace host {
namespace {

// Win32 values of the keys without a character of their own.
constexpr std::array<std::pair<SDL_Keycode, int>, 35> kNamedKeys{{
    {SDLK_BACKSPACE, vk::Back},  {SDLK_TAB, vk::Tab},        {SDLK_RETURN, vk::Return},  {SDLK_KP_ENTER, vk::Return},
    {SDLK_ESCAPE, vk::Escape},   {SDLK_SPACE, vk::Space},    {SDLK_LEFT, vk::Left},      {SDLK_UP, vk::Up},
    {SDLK_RIGHT, vk::Right},     {SDLK_DOWN, vk::Down},      {SDLK_LSHIFT, vk::Shift},   {SDLK_RSHIFT, vk::Shift},
    {SDLK_LCTRL, vk::Control},   {SDLK_RCTRL, vk::Control},  {SDLK_LALT, vk::Menu},      {SDLK_RALT, vk::Menu},
    {SDLK_PAGEUP, 0x21},         {SDLK_PAGEDOWN, 0x22},      {SDLK_END, 0x23},           {SDLK_HOME, 0x24},
    {SDLK_INSERT, 0x2D},         {SDLK_DELETE, 0x2E},        {SDLK_PAUSE, 0x13},         {SDLK_CAPSLOCK, 0x14},
    {SDLK_PRINTSCREEN, 0x2C},    {SDLK_LGUI, 0x5B},          {SDLK_RGUI, 0x5C},          {SDLK_APPLICATION, 0x5D},
    {SDLK_KP_MULTIPLY, 0x6A},    {SDLK_KP_PLUS, 0x6B},       {SDLK_KP_MINUS, 0x6D},      {SDLK_KP_PERIOD, 0x6E},
    {SDLK_KP_DIVIDE, 0x6F},      {SDLK_NUMLOCKCLEAR, 0x90},  {SDLK_SCROLLLOCK, 0x91},
}};

// Runs of keys whose codes go up together.
struct KeyRun {
    SDL_Keycode first, last;
    int firstVk;
};
// Each run must be unbroken in SDL's numbering as well as in the virtual keys. SDL puts F13 away
// from F12 and keypad 0 after keypad 9, so those start runs of their own.
constexpr std::array<KeyRun, 6> kRuns{{
    {SDLK_a, SDLK_z, 'A'},
    {SDLK_0, SDLK_9, '0'},
    {SDLK_F1, SDLK_F12, vk::F1},
    {SDLK_F13, SDLK_F24, vk::F1 + 12},
    {SDLK_KP_1, SDLK_KP_9, 0x61},
    {SDLK_KP_0, SDLK_KP_0, 0x60},
}};

}  // namespace

int VirtualKeyOf(SDL_Keycode key) {
    // The offset into the run carries over: SDLK_c is 2 past SDLK_a, giving 'A' + 2 = 'C'.
    for (const auto& run : kRuns)
        if (key >= run.first && key <= run.last) return run.firstVk + int(key - run.first);
    for (const auto& [sdl, code] : kNamedKeys)
        if (sdl == key) return code;
    return 0;
}

base::POINT WindowToPixels(int x, int y, base::SIZE window, base::SIZE pixels) {
    if (window.cx <= 0 || window.cy <= 0) return {x, y};
    // The product is taken in 64 bits so it cannot overflow before the division, which drops the
    // fraction: x = 101 in a window 1000 wide with 1500 pixels gives 151.
    return {int(std::int64_t(x) * pixels.cx / window.cx), int(std::int64_t(y) * pixels.cy / window.cy)};
}

}  // namespace host
