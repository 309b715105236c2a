#include "platform/host/sdl/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "platform/base/PixelFormat.h"
#include "platform/host/Events.h"
#include "platform/host/SurfaceConvert.h"
#include "platform/host/sdl/SdlInput.h"
#include "platform/host/sdl/X11Errors.h"
#include "platform/host/sdl/X11Fullscreen.h"

namespace host {
namespace {

using base::PixelFormat;

bool gHostAlive = false;

[[noreturn]] void DisplayError() { throw base::Exception(std::string("cannot open the display: ") + SDL_GetError()); }

// The screen layout closest to the display's own.
PixelFormat FormatOfDisplay(Uint32 sdlFormat) {
    if (sdlFormat == SDL_PIXELFORMAT_RGB565 || sdlFormat == SDL_PIXELFORMAT_BGR565) return PixelFormat::Rgb565;
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
        case 1: return PixelFormat::Mono1;
        case 4: return PixelFormat::Indexed4;
        case 8: return PixelFormat::Indexed8;
        case 15: return PixelFormat::Rgb555;
        case 16: return PixelFormat::Rgb565;
        default: return PixelFormat::Bgrx32;
    }
}

// What the device reports for a layout. A 5-5-5 screen says 16, as such displays do, which
// leaves telling the two 16-bit layouts apart to a pixel test.
ScreenSpec SpecOf(PixelFormat f, int w, int h, const SdlOptions& o) {
    return {w, h, f, o.planes > 0 ? o.planes : 1, o.bitsPixel > 0 ? o.bitsPixel : base::BitsPerPixel(f)};
}

// SDL formats whose memory layout equals the surface's row layout.
Uint32 NativeFormat(PixelFormat f) {
    switch (f) {
        case PixelFormat::Bgrx32: return SDL_PIXELFORMAT_RGB888;  // XRGB8888: bytes B, G, R, x
        case PixelFormat::Rgb565: return SDL_PIXELFORMAT_RGB565;
        case PixelFormat::Rgb555: return SDL_PIXELFORMAT_RGB555;
        default: return SDL_PIXELFORMAT_UNKNOWN;
    }
}

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The video drivers worth trying: those with a desktop to reach. SDL would otherwise try each of
// its drivers in turn, and libwayland prints a complaint of its own when it has nowhere to go.
std::string DesktopDrivers() {
    std::string drivers;
    if (Set("DISPLAY")) drivers = "x11";
    if (Set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

}  // namespace

SdlHost::SdlHost(const SdlOptions& options) {
    if (gHostAlive) throw base::Exception("cannot open the display: it is already open");
    if (!Set("SDL_VIDEODRIVER")) {
        const std::string drivers = DesktopDrivers();
        if (drivers.empty())
            throw base::Exception("cannot open the display: no X11 or Wayland desktop (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A closed window is reported as Quit from its close event; SDL must not add a second one.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that focuses the window counts, as it does on the desktop we stand in for.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    {
        // Keys are taken as keys, never as text, so the locale's compose table (a file of
        // thousands of lines that libX11 parses when SDL opens its input method, 5-10 ms)
        // is never used: an empty one stands in while SDL starts. Nothing else runs yet.
        const bool ownCompose = !Set("XCOMPOSEFILE");
        if (ownCompose) setenv("XCOMPOSEFILE", "/dev/null", 1);
        const int status = SDL_InitSubSystem(SDL_INIT_VIDEO);
        if (ownCompose) unsetenv("XCOMPOSEFILE");
        if (status != 0) DisplayError();
    }

    struct Cleanup {
        SdlHost* self;
        bool armed = true;
        ~Cleanup() {
            if (!armed) return;
            if (self->window_) SDL_DestroyWindow(self->window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    } cleanup{this};

    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    // X11 draws the framebuffer through shared memory; SDL would otherwise route it through a
    // GL renderer, which costs more to start (hundreds of ms in Mesa's software GL) than it saves.
    if (x11) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        IgnoreSendsToVanishedWindows();
    }

    SDL_DisplayMode mode{};
    SDL_Rect bounds{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || SDL_GetDisplayBounds(0, &bounds) != 0) DisplayError();
    // SDL cannot draw on a display it has no pixel format for (an X server of 8-bit pseudo-colour
    // visuals, for one); a forced palette format on a true-colour display shows such screens.
    if (mode.format == SDL_PIXELFORMAT_UNKNOWN)
        throw base::Exception("cannot open the display: its pixel layout is unknown to SDL (palette displays are not supported)");
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!x11) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), bounds.x, bounds.y, bounds.w, bounds.h, flags);
    if (!window_) DisplayError();
    if (x11) AskForFullscreenBeforeMapping(window_);

    // On a HiDPI display the framebuffer has more pixels than the window has points.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target || target->w <= 0 || target->h <= 0) DisplayError();
    const PixelFormat format = options.format.value_or(FormatOfDisplay(mode.format));
    spec_ = SpecOf(format, target->w, target->h, options);
    surfaceIsWindowFormat_ = NativeFormat(format) == target->format->format;

    // Keys come as keys; no text input or input method is wanted.
    SDL_StopTextInput();
    cleanup.armed = false;
    gHostAlive = true;
}

SdlHost::~SdlHost() {
    SDL_ShowCursor(SDL_ENABLE);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gHostAlive = false;
}

void SdlHost::Present(const SurfaceView& surface, const base::RECT& dirty) {
    CheckSurface(surface);
    if (surface.width != spec_.width || surface.height != spec_.height || surface.format != spec_.storage)
        throw base::Exception("presented surface does not match the screen's size or format");
    const bool recolour = base::IsIndexed(surface.format) && shownColors_.Update(surface.colors);
    const bool whole = recolour || lost_;
    base::RECT r = whole ? base::RECT{0, 0, surface.width, surface.height} : ClipToSurface(surface, dirty);
    lost_ = false;

    // The window's surface goes when the window changes size; asking again makes a new one.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) throw base::Exception(std::string("cannot show the screen: ") + SDL_GetError());
    r = base::IntersectRect(r, base::RECT{0, 0, target->w, target->h});
    if (base::IsRectEmpty(r)) return;

    const int bytes = target->format->BytesPerPixel;
    auto* dst = static_cast<std::uint8_t*>(target->pixels) + std::ptrdiff_t(r.top) * target->pitch +
                std::ptrdiff_t(r.left) * bytes;
    if (surfaceIsWindowFormat_) {
        const std::size_t n = std::size_t(r.width()) * std::size_t(bytes);
        // The surface is bottom-up, the window top-down.
        for (int y = r.top; y < r.bottom; ++y, dst += target->pitch) {
            const std::uint8_t* src = surface.bits + std::ptrdiff_t(surface.height - 1 - y) * surface.rowBytes +
                                      std::ptrdiff_t(r.left) * bytes;
            std::memcpy(dst, src, n);
        }
    } else if (target->format->format == SDL_PIXELFORMAT_RGB888) {
        ConvertRect(surface, r, reinterpret_cast<std::uint32_t*>(dst), target->pitch / 4);
    } else {
        std::vector<std::uint32_t> xrgb(std::size_t(r.width()) * std::size_t(r.height()));
        ConvertRect(surface, r, xrgb.data(), r.width());
        if (SDL_ConvertPixels(r.width(), r.height(), SDL_PIXELFORMAT_RGB888, xrgb.data(), r.width() * 4,
                              target->format->format, dst, target->pitch) != 0)
            throw base::Exception(std::string("cannot show the screen: ") + SDL_GetError());
    }
    if (!mapped_) {
        SDL_ShowWindow(window_);
        mapped_ = true;
    }
    const SDL_Rect area{r.left, r.top, r.width(), r.height()};
    if (SDL_UpdateWindowSurfaceRects(window_, &area, 1) != 0)
        throw base::Exception(std::string("cannot show the screen: ") + SDL_GetError());
}

base::POINT SdlHost::ToPixels(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return WindowToPixels(x, y, {w, h}, {spec_.width, spec_.height});
}

void SdlHost::Translate(const SDL_Event& e) {
    using Kind = InputEvent::Kind;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int code = VirtualKeyOf(e.key.keysym.sym);
            if (code == 0) return;
            const Uint16 mod = e.key.keysym.mod;
            const Modifiers m{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
            pending_.push_back(e.type == SDL_KEYDOWN ? KeyDownEvent(code, m) : KeyUpEvent(code, m));
            return;
        }
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_Keymod mod = SDL_GetModState();
            const Modifiers m{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
            if (e.type == SDL_MOUSEMOTION) {
                const auto p = ToPixels(e.motion.x, e.motion.y);
                pending_.push_back(MouseEvent(Kind::MouseMove, p.x, p.y, 1, m));
                return;
            }
            // Left, middle and right only; SDL numbers them as the desktop does.
            if (e.button.button < SDL_BUTTON_LEFT || e.button.button > SDL_BUTTON_RIGHT) return;
            const auto p = ToPixels(e.button.x, e.button.y);
            pending_.push_back(MouseEvent(e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp, p.x, p.y,
                                          e.button.button, m));
            return;
        }
        case SDL_QUIT:
            pending_.push_back(QuitEvent());
            return;
        case SDL_USEREVENT:
            woken_ = true;
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) pending_.push_back(QuitEvent());
            // The window's surface holds the last image: show it again wherever the window lost it.
            if (mapped_ && e.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(window_);
            // A new size gives a new, blank surface: the next present fills all of it.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) lost_ = true;
            return;
        default:
            return;
    }
}

void SdlHost::PollAll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

std::optional<InputEvent> SdlHost::PollInput() {
    if (pending_.empty()) PollAll();
    if (pending_.empty()) return std::nullopt;
    InputEvent e = pending_.front();
    pending_.pop_front();
    return e;
}

bool SdlHost::WaitForInput(std::int64_t deadlineNs) {
    PollAll();
    if (!pending_.empty() || woken_) {
        woken_ = false;
        return true;
    }
    auto& clock = base::Clock();
    // A simulated clock moves only when told: take the deadline at once.
    if (clock.IsSimulated() && deadlineNs != base::kNoDeadline) {
        clock.SleepUntil(deadlineNs);
        return true;
    }
    for (;;) {
        SDL_Event e;
        int got = 0;
        if (deadlineNs == base::kNoDeadline) {
            got = SDL_WaitEvent(&e);
        } else {
            const std::int64_t left = deadlineNs - clock.NowNs();
            if (left <= 0) return true;
            // Round up, so the wait does not end just short of the deadline.
            const std::int64_t ms = std::min<std::int64_t>((left + 999'999) / 1'000'000, INT_MAX);
            got = SDL_WaitEventTimeout(&e, int(ms));
        }
        if (got) {
            Translate(e);
            PollAll();
            if (!pending_.empty() || woken_) {
                woken_ = false;
                return true;
            }
        }
    }
}

// The program posts no SDL events of its own, so the first user event number is free for this.
void SdlHost::Wake() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}

void SdlHost::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool SdlHost::CursorVisible() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

}  // namespace host
