// present_bench: what it costs to put one full-screen frame on a real display through each way
// SDL offers, with the frame in the screen surface's layout (bottom-up 32-bit rows) and changed
// every time, as a fade's frames are:
//   BM_WindowFramebuffer  the SDL host's own present: the rows copied into the window's
//                         framebuffer and that rectangle shown (X shared memory on X11)
//   BM_Renderer/driver/vsync  an SDL renderer: the rows copied into a streaming texture
//                         (lock, copy, unlock), the texture drawn and presented
// Counters: copy_ms (the upload) and present_ms (showing it), per frame. Needs a display:
// run it on Xvfb (docs/performance.md says how); without one it says so and measures nothing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/sdl/SdlHost.h"

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A screen surface of the display's size; Touch changes every pixel.
struct Frame {
    int width, height, rowBytes;
    std::vector<std::uint8_t> bits;
    Frame(int w, int h) : width(w), height(h), rowBytes(w * 4), bits(std::size_t(w) * std::size_t(h) * 4) {}
    void Touch(int n) {
        auto* p = reinterpret_cast<std::uint32_t*>(bits.data());
        const std::uint32_t v = std::uint32_t(n) * 0x010203u;
        for (std::size_t i = 0, end = bits.size() / 4; i < end; ++i) p[i] = v + std::uint32_t(i);
    }
    host::SurfaceView View() const { return {bits.data(), rowBytes, width, height, base::PixelFormat::Bgrx32, {}}; }
};

void BM_WindowFramebuffer(benchmark::State& state) {
    host::SdlOptions options;
    options.format = base::PixelFormat::Bgrx32;
    options.title = "present_bench";
    host::SdlHost sdl(options);
    const host::ScreenSpec screen = sdl.Screen();
    Frame frame(screen.width, screen.height);
    const base::RECT all{0, 0, screen.width, screen.height};
    double presentMs = 0;
    int n = 0;
    for (auto _ : state) {
        frame.Touch(++n);
        const auto start = Clock::now();
        sdl.Present(frame.View(), all);
        presentMs += MsSince(start);
        while (sdl.PollInput()) {
        }
    }
    state.counters["present_ms"] = presentMs / double(state.iterations());
    state.SetLabel(std::to_string(screen.width) + "x" + std::to_string(screen.height));
}
BENCHMARK(BM_WindowFramebuffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Renderer(benchmark::State& state, const char* driver, bool vsync) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    SDL_DisplayMode mode{};
    SDL_GetDesktopDisplayMode(0, &mode);
    SDL_Window* window = SDL_CreateWindow("present_bench", 0, 0, mode.w, mode.h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, mode.w, mode.h) : nullptr;
    if (!texture) {
        state.SkipWithError(SDL_GetError());
    } else {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        state.SetLabel(std::string(info.name) + (vsync ? " vsync" : "") + " " + std::to_string(mode.w) + "x" +
                       std::to_string(mode.h));
        Frame frame(mode.w, mode.h);
        double copyMs = 0, presentMs = 0;
        int n = 0;
        for (auto _ : state) {
            frame.Touch(++n);
            auto start = Clock::now();
            void* pixels = nullptr;
            int pitch = 0;
            SDL_LockTexture(texture, nullptr, &pixels, &pitch);
            auto* dst = static_cast<std::uint8_t*>(pixels);
            // Bottom-up rows into a top-down texture.
            for (int y = 0; y < frame.height; ++y, dst += pitch)
                std::memcpy(dst, frame.bits.data() + std::size_t(frame.height - 1 - y) * frame.rowBytes, std::size_t(frame.rowBytes));
            SDL_UnlockTexture(texture);
            copyMs += MsSince(start);
            start = Clock::now();
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            presentMs += MsSince(start);
            SDL_PumpEvents();
        }
        state.counters["copy_ms"] = copyMs / double(state.iterations());
        state.counters["present_ms"] = presentMs / double(state.iterations());
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK_CAPTURE(BM_Renderer, software, "software", false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Renderer, opengl, "opengl", false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Renderer, opengl_vsync, "opengl", true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland)) {
        std::fprintf(stderr, "present_bench: no display (set DISPLAY, for instance to an Xvfb server); nothing measured\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
