#pragma once
// The real desktop: one full-screen SDL window on the primary display at its native pixel size,
// showing the desktop's screen surface. Present uploads only the dirty rectangle into a streaming
// texture of the surface's own layout (32-bit, 5-6-5 and 5-5-5 go up as they are; 24-bit and
// indexed surfaces are converted to 32-bit through the colour table on the way) and shows the
// whole texture, so the window always holds the last presented frame, also after an expose. A
// changed colour table of an indexed screen recolours the whole window at the next present.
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
struct SDL_Renderer;
struct SDL_Texture;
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
    bool vsync = true;
    // SDL render driver ("software", "opengl", ...); empty lets SDL choose. "software" keeps GL
    // out of the process altogether.
    std::string renderDriver;
    std::string title;  // the window's caption, which the program names
};

class SdlHost final : public Host {
public:
    // Throws base::Exception("cannot open the display: <SDL's reason>") when there is no display.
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

    // The render driver SDL picked ("opengl", "software" ...).
    std::string RendererName() const;

private:
    void Translate(const SDL_Event& e);
    void PollAll();
    void Redraw();
    base::POINT ToPixels(int x, int y) const;

    ScreenSpec spec_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool textureIsSurfaceFormat_ = false;  // rows go up unconverted
    ShownColors shownColors_;
    std::deque<InputEvent> pending_;
    bool woken_ = false;  // a Wake event was taken from SDL's queue
    SdlAudio audio_;
};

}  // namespace host
