// The block kernels against their memory floor (bench/blend/Floor.h), each pair in one loop on
// one instruction-set path, hot and cold, at a size that fits the L2 (256x256) and at the two
// screen sizes; the skip rule against the same frames without it; the AVX-512 path against the
// AVX2 one; and the store kind of the whole frame as the effect shows it. The level changes
// every iteration, so nothing is folded. The label of each run says which path ran, which
// store kind the kernel used and the cache state.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/blend/Floor.h"
#include "bench/blend/Frames.h"
#include "bench/blend/Paired.h"
#include "effects/kernels/teBlndWk.h"

namespace blend_bench {
namespace {

using effects::TTEKernelFormat;

std::string Label(KernelPath path, Stores stores, const char* cache) {
    return std::string(PathName(path)) + " " + StoresName(stores) + " " + cache;
}

// Arguments {width, height, path, cold}.
void BM_PairTrueColorOverFloor(benchmark::State& state) {
    const auto path = KernelPath(state.range(2));
    ForcedPath forced(state, path);
    if (!forced.Forced()) return;
    Frames& f = FramesOf(state);
    const std::size_t bytes = f.Bytes32();
    state.SetLabel(Label(path, KernelStores(f.work.data(), bytes), CacheName(state, 3)));
    RunPaired(
        state, 254, CacheState(state, f, 3),
        [&](int) { XorFloor(path, f.work.data(), f.src.data(), f.dst.data(), bytes); },
        [&](int level) { effects::BlendTrueColor(f.work.data(), f.dst.data(), f.src.data(), std::ptrdiff_t(bytes), level); });
}

TTEKernelFormat PackedFormat(std::int64_t bits) {
    return bits == 15 ? TTEKernelFormat::kf15Bit : TTEKernelFormat::kf16Bit;
}

// 15- or 16-bit frames of the size (half the bytes of the 32-bit ones), skip rule off.
// Arguments {width, height, bits, path, cold}.
void BM_PairPackedOverFloor(benchmark::State& state) {
    const auto path = KernelPath(state.range(3));
    ForcedPath forced(state, path);
    if (!forced.Forced()) return;
    Frames& f = FramesOf(state);
    const std::size_t bytes = f.Bytes16();
    const TTEKernelFormat format = PackedFormat(state.range(2));
    state.SetLabel(Label(path, KernelStores(f.work.data(), bytes), CacheName(state, 4)));
    RunPaired(
        state, 31, CacheState(state, f, 4),
        [&](int) { XorFloor(path, f.work.data(), f.src.data(), f.dst.data(), bytes); },
        [&](int level) {
            effects::BlendPacked(f.work.data(), f.dst.data(), f.src.data(), std::ptrdiff_t(bytes), level, format, 0);
        });
}

// 16-bit frames whose Dst agrees with Src in `percent` of the words, in runs of 1024 words (the
// still areas of a real picture pair) or scattered one by one. Base: the frame with the skip
// rule off; subject: the same frame with it on, as the effect runs it from 10 % on. Work starts
// as Src, as in the effect, and both write the same words there.
// Arguments {width, height, percent, scattered, path, cold}.
void BM_PairSkipOverNoSkip(benchmark::State& state) {
    const auto path = KernelPath(state.range(4));
    ForcedPath forced(state, path);
    if (!forced.Forced()) return;
    Frames& f = FramesOf(state);
    const int percent = int(state.range(2));
    const bool scattered = state.range(3) != 0;
    const std::size_t words = f.Bytes16() / 4;
    std::vector<std::uint32_t> src(f.src.begin(), f.src.begin() + std::ptrdiff_t(words));
    std::vector<std::uint32_t> dst(f.dst.begin(), f.dst.begin() + std::ptrdiff_t(words));
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < words; ++i) {
        // Runs: of every 20 runs, percent / 5 are equal, spread out.
        const bool equal = scattered ? int(rng() % 100) < percent : int((i / 1024 * 7) % 20) < percent / 5;
        if (equal) dst[i] = src[i];
    }
    std::vector<std::uint32_t> work = src;
    const std::ptrdiff_t equal = effects::CountEqualWords(dst.data(), src.data(), std::ptrdiff_t(words));
    const int equalPercent = int(equal * 100 / std::ptrdiff_t(words));
    const std::ptrdiff_t bytes = std::ptrdiff_t(words * 4);
    const bool cold = state.range(5) != 0;
    state.SetLabel(Label(path, KernelStores(work.data(), std::size_t(bytes)), cold ? "cold" : "hot") +
                   (scattered ? " scattered" : " runs"));
    RunPaired(
        state, 31,
        [&] {
            if (!cold) return;
            Evict(src.data(), std::size_t(bytes));
            Evict(dst.data(), std::size_t(bytes));
            Evict(work.data(), std::size_t(bytes));
        },
        [&](int level) {
            effects::BlendPacked(work.data(), dst.data(), src.data(), bytes, level, TTEKernelFormat::kf16Bit, 0);
        },
        [&](int level) {
            effects::BlendPacked(work.data(), dst.data(), src.data(), bytes, level, TTEKernelFormat::kf16Bit,
                                 equalPercent);
        });
    state.counters["equal%"] = equalPercent;
}

// Whether the AVX-512 path earns its place: the same frame on AVX2 (base) and AVX-512
// (subject). Arguments {width, height, bits (32 or 16), cold}.
void BM_PairAvx512OverAvx2(benchmark::State& state) {
    if (!effects::detail::CpuSupports(KernelPath::kAvx512)) {
        state.SkipWithError("CPU lacks the avx512 path");
        return;
    }
    Frames& f = FramesOf(state);
    const bool trueColor = state.range(2) == 32;
    const std::size_t bytes = trueColor ? f.Bytes32() : f.Bytes16();
    auto frame = [&](KernelPath path, int level) {
        effects::detail::ForceKernelPath(path);
        if (trueColor)
            effects::BlendTrueColor(f.work.data(), f.dst.data(), f.src.data(), std::ptrdiff_t(bytes), level);
        else
            effects::BlendPacked(f.work.data(), f.dst.data(), f.src.data(), std::ptrdiff_t(bytes), level % 31 + 1,
                                 TTEKernelFormat::kf16Bit, 0);
    };
    state.SetLabel(std::string(StoresName(KernelStores(f.work.data(), bytes))) + " " + CacheName(state, 3));
    RunPaired(
        state, 254, CacheState(state, f, 3), [&](int level) { frame(KernelPath::kAvx2, level); },
        [&](int level) { frame(KernelPath::kAvx512, level); });
    effects::detail::ResetKernelPath();
}

// The frame as the effect shows it (blend, then the copy of Work to a screen-sized surface,
// the least the block transfer onto the overlay costs) with Work written through the cache
// (base) and with streaming stores (subject): ratio < 1 means streaming pays although the copy
// then reads Work from memory. This is what sets the kernels' streaming threshold.
void BM_PairStreamingOverCachedFrame(benchmark::State& state) {
    Frames& f = FramesOf(state);
    std::vector<std::uint32_t> screen(f.Pixels());
    const std::size_t saved = effects::detail::StreamingThreshold();
    auto frame = [&](int level, std::size_t threshold) {
        effects::detail::SetStreamingThreshold(threshold);
        effects::BlendTrueColor(f.work.data(), f.dst.data(), f.src.data(), std::ptrdiff_t(f.Bytes32()), level);
        std::memcpy(screen.data(), f.work.data(), f.Bytes32());
    };
    state.SetLabel(PathName(effects::detail::ActiveKernelPath()));
    RunPaired(
        state, 254, [] {}, [&](int level) { frame(level, SIZE_MAX); }, [&](int level) { frame(level, 0); });
    effects::detail::SetStreamingThreshold(saved);
}

void BM_CountEqualWords(benchmark::State& state) {
    Frames& f = FramesOf(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(effects::CountEqualWords(f.dst.data(), f.src.data(), std::ptrdiff_t(f.Pixels())));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * f.Bytes32()));
    state.SetLabel(PathName(effects::detail::ActiveKernelPath()));
}

constexpr int kScreens[][2] = {{1920, 1080}, {3840, 2160}};

void Paired(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->UseManualTime();
    MinMax(b);
}

// {256, 256, path, hot} and {screen, path, hot and cold} for every path.
void PathsAndSizes(benchmark::internal::Benchmark* b) {
    for (int path = 0; path < 3; ++path) {
        b->Args({256, 256, path, 0});
        for (const auto& s : kScreens)
            for (int cold = 0; cold < 2; ++cold) b->Args({s[0], s[1], path, cold});
    }
    Paired(b);
}

void PackedPathsAndSizes(benchmark::internal::Benchmark* b) {
    for (int bits : {16, 15})
        for (int path = 0; path < 3; ++path) {
            b->Args({256, 256, bits, path, 0});
            for (const auto& s : kScreens)
                for (int cold = 0; cold < 2; ++cold) b->Args({s[0], s[1], bits, path, cold});
        }
    Paired(b);
}

void SkipShares(benchmark::internal::Benchmark* b) {
    for (int path = 0; path < 3; ++path)
        for (int scattered = 0; scattered < 2; ++scattered)
            for (int percent : {10, 25, 50, 90}) {
                b->Args({256, 256, percent, scattered, path, 0});
                for (int cold = 0; cold < 2; ++cold) b->Args({1920, 1080, percent, scattered, path, cold});
            }
    for (int percent : {10, 50, 90}) b->Args({3840, 2160, percent, 0, 2, 0});
    Paired(b);
}

void KernelsAndSizes(benchmark::internal::Benchmark* b) {
    for (int bits : {32, 16}) {
        b->Args({256, 256, bits, 0});
        for (const auto& s : kScreens)
            for (int cold = 0; cold < 2; ++cold) b->Args({s[0], s[1], bits, cold});
    }
    Paired(b);
}

void Screens(benchmark::internal::Benchmark* b) {
    for (const auto& s : kScreens) b->Args({s[0], s[1]});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PairTrueColorOverFloor)->Apply(PathsAndSizes);
BENCHMARK(BM_PairPackedOverFloor)->Apply(PackedPathsAndSizes);
BENCHMARK(BM_PairSkipOverNoSkip)->Apply(SkipShares);
BENCHMARK(BM_PairAvx512OverAvx2)->Apply(KernelsAndSizes);
BENCHMARK(BM_PairStreamingOverCachedFrame)->Apply(Screens)->UseManualTime()->Apply(MinMax);
BENCHMARK(BM_CountEqualWords)->Apply(Screens)->UseRealTime();

}  // namespace
}  // namespace blend_bench
