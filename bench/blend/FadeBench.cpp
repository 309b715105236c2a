// The true-colour frame against what other software fades cost on the same buffers, paired in
// one loop on the path the dispatcher picks: pixman (as cairo-based viewers fade) and SDL's
// software blitter. Both produce the same kind of frame from the same Src and Dst into Work.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <SDL.h>

#include <cstring>
#include <string>

#include "bench/blend/Frames.h"
#include "bench/blend/Paired.h"
#include "effects/kernels/teBlndWk.h"

namespace blend_bench {
namespace {

// Copy Dst, then Src OVER it through a solid mask of alpha 255 - L.
class PixmanFade {
public:
    explicit PixmanFade(Frames& f) : f_(f) {
        const int stride = f.width * 4;
        src_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, f.width, f.height, f.src.data(), stride);
        dst_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, f.width, f.height, f.dst.data(), stride);
        work_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, f.width, f.height, f.work.data(), stride);
    }
    ~PixmanFade() {
        pixman_image_unref(work_);
        pixman_image_unref(dst_);
        pixman_image_unref(src_);
    }
    PixmanFade(const PixmanFade&) = delete;
    PixmanFade& operator=(const PixmanFade&) = delete;
    void Frame(int level) {
        const std::uint16_t alpha = std::uint16_t((255 - level) * 257);
        const pixman_color_t color{alpha, alpha, alpha, alpha};
        pixman_image_t* mask = pixman_image_create_solid_fill(&color);
        pixman_image_composite32(PIXMAN_OP_SRC, dst_, nullptr, work_, 0, 0, 0, 0, 0, 0, f_.width, f_.height);
        pixman_image_composite32(PIXMAN_OP_OVER, src_, mask, work_, 0, 0, 0, 0, 0, 0, f_.width, f_.height);
        pixman_image_unref(mask);
    }

private:
    Frames& f_;
    pixman_image_t *src_, *dst_, *work_;
};

// Src with alpha modulation 255 - L blended onto a copy of Dst.
class SdlFade {
public:
    explicit SdlFade(Frames& f) : f_(f) {
        const int pitch = f.width * 4;
        src_ = SDL_CreateRGBSurfaceWithFormatFrom(f.src.data(), f.width, f.height, 32, pitch, SDL_PIXELFORMAT_XRGB8888);
        work_ = SDL_CreateRGBSurfaceWithFormatFrom(f.work.data(), f.width, f.height, 32, pitch, SDL_PIXELFORMAT_XRGB8888);
        if (src_) SDL_SetSurfaceBlendMode(src_, SDL_BLENDMODE_BLEND);
    }
    ~SdlFade() {
        SDL_FreeSurface(work_);
        SDL_FreeSurface(src_);
    }
    SdlFade(const SdlFade&) = delete;
    SdlFade& operator=(const SdlFade&) = delete;
    bool Ok() const { return src_ && work_; }
    void Frame(int level) {
        std::memcpy(f_.work.data(), f_.dst.data(), f_.Bytes32());
        SDL_SetSurfaceAlphaMod(src_, Uint8(255 - level));
        SDL_BlitSurface(src_, nullptr, work_, nullptr);
    }

private:
    Frames& f_;
    SDL_Surface* src_ = nullptr;
    SDL_Surface* work_ = nullptr;
};

void TrueColorFrame(Frames& f, int level) {
    effects::BlendTrueColor(f.work.data(), f.dst.data(), f.src.data(), std::ptrdiff_t(f.Bytes32()), level);
}

std::string Label(const benchmark::State& state) {
    return std::string(PathName(effects::detail::ActiveKernelPath())) + " " + CacheName(state, 2);
}

// Arguments {width, height, cold}; base: our frame, subject: pixman's.
void BM_PairPixmanOverTrueColor(benchmark::State& state) {
    Frames& f = FramesOf(state);
    PixmanFade fade(f);
    state.SetLabel(Label(state));
    RunPaired(
        state, 254, CacheState(state, f, 2), [&](int level) { TrueColorFrame(f, level); },
        [&](int level) { fade.Frame(level); });
}

void BM_PairSdlOverTrueColor(benchmark::State& state) {
    Frames& f = FramesOf(state);
    SdlFade fade(f);
    if (!fade.Ok()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    state.SetLabel(Label(state));
    RunPaired(
        state, 254, CacheState(state, f, 2), [&](int level) { TrueColorFrame(f, level); },
        [&](int level) { fade.Frame(level); });
}

void ScreensHotAndCold(benchmark::internal::Benchmark* b) {
    for (int cold = 0; cold < 2; ++cold) b->Args({1920, 1080, cold})->Args({3840, 2160, cold});
    b->Unit(benchmark::kMicrosecond)->UseManualTime();
    MinMax(b);
}

BENCHMARK(BM_PairPixmanOverTrueColor)->Apply(ScreensHotAndCold);
BENCHMARK(BM_PairSdlOverTrueColor)->Apply(ScreensHotAndCold);

}  // namespace
}  // namespace blend_bench
