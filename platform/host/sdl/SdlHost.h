#pragma once
// The real desktop: one full-screen SDL window on the primary display at its native pixel size,
// showing the desktop's screen surface. Present converts only the dirty rectangle into the
// window's framebuffer, in the window's own pixel layout (32-bit, 5-6-5 and 5-5-5 surfaces go
// across as they are; 24-bit and indexed ones through the colour table), and shows that
// rectangle: X shared memory on X11, as plain image viewers draw, so no GL is loaded before the
// first picture. The framebuffer keeps the last presented image, so the window is redrawn from
// it after an expose; after a change of the window's size (which makes a new, blank one) the
// next present fills it whole. A changed colour table of an indexed screen recolours the whole
// window at the next present. The window is mapped at the first present: nothing shows before
// the desktop has drawn, and a program that ends without drawing never opens a window.
//
// Only desktops are used: X11 when DISPLAY is set, Wayland when WAYLAND_DISPLAY is (unless
// SDL_VIDEODRIVER names another driver), so SDL never falls back to a display-less driver and a
// driver with no desktop to reach never prints its own complaint.
//
// One SdlHost at a time: it owns SDL's video subsystem for its lifetime, and its audio subsystem
// from the first OpenAudio on. GUI thread only, but for Wake.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/host/Host.h"
#include "platform/host/SurfaceConvert.h"
#include "platform/host/sdl/SdlAudio.h"

struct SDL_Window;
union SDL_Event;

namespace host {

struct SdlOptions {
    // Lays the screen out in this format instead of the display's (a 16-colour or palette screen
    // on a true-colour display, for trying the program).
    std::optional<base::PixelFormat> format;
    // What the screen reports as planes and bits per pixel; 0 takes them from the format (one
    // plane of its storage bits; 16 for 5-5-5). A 16-colour screen may say 4 planes of 1 bit.
    int planes = 0;
    int bitsPixel = 0;
    std::string title;  // the window's caption, which the program names
};

class SdlHost final : public Host {
public:
    // Throws base::Exception("cannot open the display: <reason>") when there is no desktop.
    explicit SdlHost(const SdlOptions& options = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    ScreenSpec Screen() const override { return spec_; }
    // Throws base::Exception when the surface is not the screen's size and format.
    void Present(const SurfaceView& surface, const base::RECT& dirty) override;
    std::optional<InputEvent> PollInput() override;
    bool WaitForInput(std::int64_t deadlineNs) override;
    void SetCursorVisible(bool visible) override;
    bool CursorVisible() const override;
    AudioFormat OpenAudio(AudioSource& source) override { return audio_.Open(source); }
    void CloseAudio() override { audio_.Close(); }
    void Wake() override;

    // Black: on a real display the desktop shows only around this program's windows, and the
    // show is black full screen, so an error box at start-up stands on the show's own black.
    std::optional<base::COLORREF> DesktopColor() const override { return base::RGB(0, 0, 0); }

private:
    void Translate(const SDL_Event& e);
    void PollAll();
    base::POINT ToPixels(int x, int y) const;

    ScreenSpec spec_;
    SDL_Window* window_ = nullptr;
    bool surfaceIsWindowFormat_ = false;  // rows go across unconverted
    bool mapped_ = false;
    bool lost_ = false;  // the window's surface was made anew: present all of it next time
    ShownColors shownColors_;
    std::deque<InputEvent> pending_;
    bool woken_ = false;  // a Wake event was taken from SDL's queue
    SdlAudio audio_;
};

}  // namespace host
