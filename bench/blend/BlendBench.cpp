// The cost of one cross-fade frame, side by side with the memory floor and with what other
// software fades cost on the same buffers: pixman (as cairo-based viewers fade) and SDL's
// software blitter. Every benchmark of a size works on the same three 32-bit frames, so the
// ratios hold on a noisy machine. The level changes every iteration so nothing is folded.
//
// Bytes processed count the frame traffic the operation needs: two frames read, one written.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/blend/Stream.h"
#include "effects/kernels/teBlndWk.h"
#include "platform/gdi/Gdi.h"

namespace {

// Src (before), Dst (after) and Work frames of one size, 32 bits a pixel, rows of W words.
struct Frames {
    int width, height;
    std::vector<std::uint32_t> src, dst, work;
    std::size_t Pixels() const { return std::size_t(width) * std::size_t(height); }
    std::size_t Bytes32() const { return Pixels() * 4; }
    // Work = the true-colour blend of Dst and Src at `level`, the frame every 32-bit case draws.
    void BlendTrueColor(int level) {
        effects::BlendTrueColor(work.data(), dst.data(), src.data(), std::ptrdiff_t(Bytes32()), level);
    }
};

Frames& FramesOf(int width, int height) {
    static std::map<std::pair<int, int>, std::unique_ptr<Frames>> cache;
    auto& slot = cache[{width, height}];
    if (!slot) {
        slot = std::make_unique<Frames>();
        slot->width = width;
        slot->height = height;
        const std::size_t n = std::size_t(width) * std::size_t(height);
        slot->src.resize(n);
        slot->dst.resize(n);
        slot->work.resize(n);
        std::mt19937 rng(1);
        for (std::size_t i = 0; i < n; ++i) {
            slot->src[i] = rng();
            slot->dst[i] = rng();
            slot->work[i] = slot->src[i];
        }
    }
    return *slot;
}

// The frames of the size in the benchmark's first two arguments.
Frames& FramesOf(const benchmark::State& state) { return FramesOf(int(state.range(0)), int(state.range(1))); }

// frame(level) once an iteration, the level going round 1..levels as a pass's frames do.
template <class Frame>
void RunFrames(benchmark::State& state, int levels, Frame&& frame) {
    int level = 0;
    for (auto _ : state) {
        level = level % levels + 1;
        frame(level);
        benchmark::ClobberMemory();
    }
}

void SetBytes(benchmark::State& state, std::size_t frameBytes) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(3 * frameBytes));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The memory floor of a 32-bit frame through one of the two floors of Stream.h.
void RunStream(benchmark::State& state, void (*stream)(std::uint32_t*, const std::uint32_t*, const std::uint32_t*, std::size_t)) {
    Frames& f = FramesOf(state);
    for (auto _ : state) {
        stream(f.work.data(), f.src.data(), f.dst.data(), f.Pixels());
        benchmark::ClobberMemory();
    }
    SetBytes(state, f.Bytes32());
}

void BM_Stream3(benchmark::State& state) { RunStream(state, blend_bench::XorStream); }
void BM_Stream3Streaming(benchmark::State& state) { RunStream(state, blend_bench::XorStreamStreaming); }

void BM_BlendTrueColor(benchmark::State& state) {
    Frames& f = FramesOf(state);
    RunFrames(state, 254, [&](int level) { f.BlendTrueColor(level); });
    SetBytes(state, f.Bytes32());
}

// A whole frame as the effect shows it: the blend, then the copy of Work to a screen-sized
// surface (what the block transfer onto the overlay costs at the least). Tells whether writing
// Work past the cache pays for itself when the copy reads it back.
void BM_BlendThenCopy(benchmark::State& state) {
    Frames& f = FramesOf(state);
    static std::vector<std::uint32_t> screen;
    screen.assign(f.Pixels(), 0);
    RunFrames(state, 254, [&](int level) {
        f.BlendTrueColor(level);
        std::memcpy(screen.data(), f.work.data(), f.Bytes32());
    });
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(5 * f.Bytes32()));
}

// 16-bit 5-6-5 frames of the same size: half the bytes of the 32-bit buffers.
void BM_BlendPacked16(benchmark::State& state) {
    Frames& f = FramesOf(state);
    const std::size_t bytes = std::size_t(f.width) * 2 * std::size_t(f.height);
    RunFrames(state, 31, [&](int level) {
        effects::BlendPacked(f.work.data(), f.dst.data(), f.src.data(), std::ptrdiff_t(bytes), level,
                             effects::TTEKernelFormat::kf16Bit, 0);
    });
    SetBytes(state, bytes);
}

// The packed kernel with the skip rule on, Dst agreeing with Src in the given share of words,
// in runs of 1024 words as still areas of a real picture pair give them.
void BM_BlendPacked16Skip(benchmark::State& state) {
    Frames& f = FramesOf(state);
    const int percent = int(state.range(2));
    const std::size_t bytes = std::size_t(f.width) * 2 * std::size_t(f.height);
    std::vector<std::uint32_t> dst(f.dst.begin(), f.dst.begin() + std::ptrdiff_t(bytes / 4));
    for (std::size_t i = 0; i < dst.size(); ++i)
        if (int((i / 1024) % 100) < percent) dst[i] = f.src[i];
    std::vector<std::uint32_t> work(f.src.begin(), f.src.begin() + std::ptrdiff_t(bytes / 4));
    const std::ptrdiff_t equal = effects::CountEqualWords(dst.data(), f.src.data(), std::ptrdiff_t(dst.size()));
    const int equalPercent = int(equal * 100 / std::ptrdiff_t(dst.size()));
    RunFrames(state, 31, [&](int level) {
        effects::BlendPacked(work.data(), dst.data(), f.src.data(), std::ptrdiff_t(bytes), level,
                             effects::TTEKernelFormat::kf16Bit, equalPercent);
    });
    state.counters["equal%"] = equalPercent;
    SetBytes(state, bytes);
}

// The true-colour kernel on each instruction-set path the CPU has (0 portable, 1 AVX2, 2 AVX-512).
void BM_BlendTrueColorPath(benchmark::State& state) {
    const auto path = static_cast<effects::detail::KernelPath>(state.range(2));
    if (!effects::detail::ForceKernelPath(path)) {
        state.SkipWithError("CPU lacks the path");
        return;
    }
    Frames& f = FramesOf(state);
    RunFrames(state, 254, [&](int level) { f.BlendTrueColor(level); });
    effects::detail::ResetKernelPath();
    SetBytes(state, f.Bytes32());
}

void BM_CountEqualWords(benchmark::State& state) {
    Frames& f = FramesOf(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(effects::CountEqualWords(f.dst.data(), f.src.data(), std::ptrdiff_t(f.Pixels())));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * f.Bytes32()));
}

// What a cairo-based viewer does per frame: copy Dst, then Src OVER it through a solid mask of
// alpha 255 - L.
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

// SDL's software blitter: Src with alpha modulation 255 - L blended onto a copy of Dst.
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

void BM_PixmanFade(benchmark::State& state) {
    Frames& f = FramesOf(state);
    PixmanFade fade(f);
    RunFrames(state, 254, [&](int level) { fade.Frame(level); });
    SetBytes(state, f.Bytes32());
}

void BM_SdlFade(benchmark::State& state) {
    Frames& f = FramesOf(state);
    SdlFade fade(f);
    if (!fade.Ok()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    RunFrames(state, 254, [&](int level) { fade.Frame(level); });
    SetBytes(state, f.Bytes32());
}

// The gdi-level dissolve on 8-bit frames of the size: one raster operation per frame. The mask
// starts white at level 1 of each pass of 63 frames, as the effect's does.
void BM_DissolveFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    auto surface = [&](std::uint32_t seed) {
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        gdi::HBITMAP bitmap = gdi::CreateDIBitmap(width, height, base::PixelFormat::Indexed8);
        gdi::Bitmap& bits = gdi::BitmapOf(bitmap);
        std::mt19937 rng(seed);
        for (std::size_t i = 0; i < bits.SizeBytes(); ++i) bits.Bits()[i] = std::uint8_t(rng());
        return std::pair{dc, gdi::SelectObject(dc, bitmap)};
    };
    auto [work, workPrevious] = surface(1);
    auto [after, afterPrevious] = surface(2);
    gdi::HBITMAP mask = gdi::CreateBitmap(8, 8, 1, 1, nullptr);
    gdi::HDC maskDC = gdi::CreateCompatibleDC(nullptr);
    auto whiten = [&] {
        gdi::HBITMAP previous = gdi::SelectObject(maskDC, mask);
        gdi::PatBlt(maskDC, 0, 0, 8, 8, gdi::WHITENESS);
        gdi::SelectObject(maskDC, previous);
    };
    RunFrames(state, 63, [&](int level) {
        if (level == 1) whiten();
        effects::DissolveFrameDC(work, after, width, height, level, mask);
    });
    gdi::DeleteDC(maskDC);
    gdi::DeleteObject(mask);
    for (auto [dc, previous] : {std::pair{work, workPrevious}, std::pair{after, afterPrevious}}) {
        gdi::DeleteObject(gdi::SelectObject(dc, previous));
        gdi::DeleteDC(dc);
    }
    SetBytes(state, std::size_t(base::RowBytes(base::PixelFormat::Indexed8, width)) * std::size_t(height));
}

// Two operations timed alternately inside each iteration, so that load from other processes
// falls on both alike: the counter `ratio` is time(subject) / time(base). The iteration time
// reported is the subject's.
template <class Base, class Subject>
void RunPaired(benchmark::State& state, Base&& base, Subject&& subject) {
    using Clock = std::chrono::steady_clock;
    double baseSeconds = 0, subjectSeconds = 0;
    int level = 0;
    for (auto _ : state) {
        level = level % 254 + 1;
        const auto t0 = Clock::now();
        base(level);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        subject(level);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double s = std::chrono::duration<double>(t2 - t1).count();
        baseSeconds += std::chrono::duration<double>(t1 - t0).count();
        subjectSeconds += s;
        state.SetIterationTime(s);
    }
    state.counters["ratio"] = baseSeconds > 0 ? subjectSeconds / baseSeconds : 0;
}

void BM_PairTrueColorOverStream3(benchmark::State& state) {
    Frames& f = FramesOf(state);
    RunPaired(
        state, [&](int) { blend_bench::XorStream(f.work.data(), f.src.data(), f.dst.data(), f.Pixels()); },
        [&](int level) { f.BlendTrueColor(level); });
}

// 16-bit frames: the packed kernel against the floor over the same (half-size) blocks.
void BM_PairPacked16OverStream3(benchmark::State& state) {
    Frames& f = FramesOf(state);
    const std::size_t bytes = std::size_t(f.width) * 2 * std::size_t(f.height);
    RunPaired(
        state, [&](int) { blend_bench::XorStream(f.work.data(), f.src.data(), f.dst.data(), bytes / 4); },
        [&](int level) {
            effects::BlendPacked(f.work.data(), f.dst.data(), f.src.data(), std::ptrdiff_t(bytes), level % 31 + 1,
                                 effects::TTEKernelFormat::kf16Bit, 0);
        });
}

// The frame as the effect shows it (blend, then copy of Work) with Work written through the cache
// (base) and with streaming stores (subject), whatever the frame size: ratio < 1 means
// streaming pays even though the copy then reads Work from memory.
void BM_PairStreamingOverCachedFrame(benchmark::State& state) {
    Frames& f = FramesOf(state);
    std::vector<std::uint32_t> screen(f.Pixels());
    const std::size_t saved = effects::detail::StreamingThreshold();
    auto frame = [&](int level, std::size_t threshold) {
        effects::detail::SetStreamingThreshold(threshold);
        f.BlendTrueColor(level);
        std::memcpy(screen.data(), f.work.data(), f.Bytes32());
    };
    RunPaired(
        state, [&](int level) { frame(level, SIZE_MAX); }, [&](int level) { frame(level, 0); });
    effects::detail::SetStreamingThreshold(saved);
}

void BM_PairPixmanOverTrueColor(benchmark::State& state) {
    Frames& f = FramesOf(state);
    PixmanFade fade(f);
    RunPaired(
        state,
        [&](int level) { f.BlendTrueColor(level); },
        [&](int level) { fade.Frame(level); });
}

void BM_PairSdlOverTrueColor(benchmark::State& state) {
    Frames& f = FramesOf(state);
    SdlFade fade(f);
    if (!fade.Ok()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    RunPaired(
        state,
        [&](int level) { f.BlendTrueColor(level); },
        [&](int level) { fade.Frame(level); });
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Stream3)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_Stream3Streaming)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_BlendTrueColor)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_BlendPacked16)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_BlendThenCopy)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_PixmanFade)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_SdlFade)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_BlendPacked16Skip)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 10})
    ->Args({1920, 1080, 50})
    ->Args({1920, 1080, 90})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_DissolveFrame)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_CountEqualWords)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_PairTrueColorOverStream3)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_PairPacked16OverStream3)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_PairStreamingOverCachedFrame)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_PairPixmanOverTrueColor)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_PairSdlOverTrueColor)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_BlendTrueColorPath)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 2})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
