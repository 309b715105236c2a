#pragma once
// What blend_bench's benchmarks share: the Src (before), Dst (after) and Work frames of one size,
// made once and reused by every benchmark of that size, and the two cache states a frame is
// measured in. Hot: the frames stay where the previous frame left them, as during a fade.
// Cold: every line of the frames is flushed from the caches first, as on the first frame of a
// pass or on a machine whose caches other work has filled.
#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "effects/kernels/teBlndWk.h"

namespace blend_bench {

// 32 bits a pixel; the 16-bit benchmarks use the first half of each buffer.
struct Frames {
    int width = 0, height = 0;
    std::vector<std::uint32_t> src, dst, work;
    std::size_t Pixels() const { return std::size_t(width) * std::size_t(height); }
    std::size_t Bytes32() const { return Pixels() * 4; }
    std::size_t Bytes16() const { return Pixels() * 2; }
};

inline Frames& FramesOf(int width, int height) {
    static std::map<std::pair<int, int>, std::unique_ptr<Frames>> cache;
    auto& slot = cache[{width, height}];
    if (!slot) {
        slot = std::make_unique<Frames>();
        slot->width = width;
        slot->height = height;
        const std::size_t n = slot->Pixels();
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
inline Frames& FramesOf(const benchmark::State& state) { return FramesOf(int(state.range(0)), int(state.range(1))); }

// Flushes every cache line of a block from all cache levels.
inline void Evict(const void* p, std::size_t bytes) {
    const auto* c = static_cast<const char*>(p);
    for (std::size_t i = 0; i < bytes; i += 64) _mm_clflush(c + i);
    if (bytes > 0) _mm_clflush(c + bytes - 1);
    _mm_mfence();
}

inline void EvictFrames(const Frames& f) {
    Evict(f.src.data(), f.Bytes32());
    Evict(f.dst.data(), f.Bytes32());
    Evict(f.work.data(), f.Bytes32());
}

inline const char* PathName(effects::detail::KernelPath path) {
    switch (path) {
    case effects::detail::KernelPath::kPortable: return "portable";
    case effects::detail::KernelPath::kAvx2: return "avx2";
    case effects::detail::KernelPath::kAvx512: return "avx512";
    }
    return "?";
}

// Forces a kernel path for a benchmark's lifetime. When the CPU lacks it the benchmark is
// skipped with a message that says so.
class [[nodiscard]] ForcedPath : public effects::detail::ScopedKernelPath {
public:
    ForcedPath(benchmark::State& state, effects::detail::KernelPath path) : ScopedKernelPath(path) {
        if (!Forced()) state.SkipWithError((std::string("CPU lacks the ") + PathName(path) + " path").c_str());
    }
};

}  // namespace blend_bench
