#pragma once
// Inside the block kernels: the lane layouts, one frame's blend job, and the entry points of
// each instruction-set path. Every path implements the same word rule on the same job, so the
// public entries (teBlndWk.cpp) decide operand order, weight and skip once and any path may run it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "effects/kernels/teBlndWk.h"

namespace effects::detail {

// A word's low and high lane groups: fields kept apart by gaps wide enough for the signed
// product, so one subtraction, multiplication and shift mixes all fields of a group.
enum class Lanes : std::uint8_t { kBytes, k555, k565 };

template <Lanes L> struct LaneMasks;
template <> struct LaneMasks<Lanes::kBytes> {
    static constexpr std::uint32_t kLow = 0x00FF00FF, kHigh = 0xFF00FF00;
    static constexpr unsigned kShift = 8;
};
template <> struct LaneMasks<Lanes::k555> {
    static constexpr std::uint32_t kLow = 0x03E07C1F, kHigh = 0x7C1F03E0;
    static constexpr unsigned kShift = 5;
};
template <> struct LaneMasks<Lanes::k565> {
    static constexpr std::uint32_t kLow = 0x07E0F81F, kHigh = 0xF81F07E0;
    static constexpr unsigned kShift = 5;
};

// One frame over one block: Work word k = rule(first word k, second word k), the weight being
// m / 2^s with m odd. `first`/`second` are already in the operand order of the level.
struct PackedJob {
    std::uint8_t* work;
    const std::uint8_t* first;
    const std::uint8_t* second;
    std::size_t words;
    std::uint32_t m;
    unsigned s;
    std::uint32_t weight;  // m << (8 - s), the weight out of 256 (1..128)
    Lanes lanes;
    bool skipEqual;
    bool streamStores;  // the block is past the streaming threshold (see below)
};

// From this block size on the vector paths write Work with streaming stores, which skip reading
// each line before overwriting it. A frame's working set is four such blocks (Src, Dst, Work and
// the screen Work is copied to next); past 4 MiB a block that set outgrows common last-level
// caches, and the blend-and-copy frame measured faster streamed (blend_bench,
// BM_PairStreamingOverCachedFrame). Smaller frames keep Work in the cache for that copy.
inline constexpr std::size_t kStreamingBytes = std::size_t(4) << 20;

// The word rule, for the scalar loops and the tails of the vector ones.
template <Lanes L>
inline std::uint32_t BlendWord(std::uint32_t a, std::uint32_t b, std::uint32_t m, unsigned s) {
    using K = LaneMasks<L>;
    const std::uint32_t aL = a & K::kLow, bL = b & K::kLow;
    const std::uint32_t aH = (a & K::kHigh) >> K::kShift, bH = (b & K::kHigh) >> K::kShift;
    const std::uint32_t rL = ((aL - bL) * m) >> s;
    const std::uint32_t rH = ((aH - bH) * m) >> s;
    return ((rL + bL) & K::kLow) | (((rH + bH) << K::kShift) & K::kHigh);
}

// The vector paths compute the same words in forms that suit their instruction sets.
// Bytes: per byte, g + floor((f - g) * w / 256), which is what the word rule yields for every
// byte; the signed product of a byte difference and a weight of at most 128 fits 16 bits. The
// paths with a byte multiply-add take (f, g) times (w, -w) and shift by 8 for an odd w; an even
// w is halved and shifted by 7, since 128 is no signed byte.
// 15/16-bit: the weight is 8 * L (L = 1..16), so the lane groups are multiplied by L and shifted
// by kPackedShift, constants of the loop instead of m and s; the bits the masks keep are the
// same (the products stay below bit 32 for both forms), and the high group is put back with its
// shift folded into the product. Every scalar word uses BlendWord; the tests hold all forms to
// the per-field mix.
inline constexpr unsigned kPackedShift = 5;
inline std::uint32_t PackedMultiplier(const PackedJob& job) { return job.weight >> 3; }

// Blocks may sit at any byte address, so words are moved with memcpy.
inline std::uint32_t LoadWord(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreWord(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

template <Lanes L, bool Skip>
inline void BlendWordsScalar(std::uint8_t* w, const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
                             std::uint32_t m, unsigned s) {
    for (std::size_t k = 0; k < n; ++k, w += 4, a += 4, b += 4) {
        const std::uint32_t x = LoadWord(a), y = LoadWord(b);
        if (Skip && x == y) continue;
        StoreWord(w, BlendWord<L>(x, y, m, s));
    }
}

// Where a loop over a job stands: Work and the two sources at the next word, and the words left.
struct Cursor {
    std::uint8_t* w;
    const std::uint8_t* a;
    const std::uint8_t* b;
    std::size_t words;
    explicit Cursor(const PackedJob& job) : w(job.work), a(job.first), b(job.second), words(job.words) {}
    void Advance(std::size_t n) { w += 4 * n, a += 4 * n, b += 4 * n, words -= n; }
    bool WorkOnWord() const { return (reinterpret_cast<std::uintptr_t>(w) & 3) == 0; }
};

// Blends the next n words in scalar and moves past them.
template <Lanes L, bool Skip>
inline void BlendScalar(Cursor& c, std::size_t n, const PackedJob& job) {
    BlendWordsScalar<L, Skip>(c.w, c.a, c.b, n, job.m, job.s);
    c.Advance(n);
}

// Blends in scalar the words before Work's next `align`-byte boundary (all of them when fewer),
// so that the vector loop after it may store aligned.
template <Lanes L, bool Skip>
inline void BlendScalarToBoundary(Cursor& c, std::uintptr_t align, const PackedJob& job) {
    const std::size_t head = ((align - (reinterpret_cast<std::uintptr_t>(c.w) & (align - 1))) & (align - 1)) / 4;
    BlendScalar<L, Skip>(c, head < c.words ? head : c.words, job);
}

inline std::ptrdiff_t CountEqualScalar(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::ptrdiff_t equal = 0;
    for (std::size_t k = 0; k < n; ++k, a += 4, b += 4) equal += LoadWord(a) == LoadWord(b);
    return equal;
}

// Runs fn as fn.template operator()<Lanes, Skip>() for the job's layout and skip flag: one
// compiled loop per combination, m and s staying run-time constants of the frame.
template <class Fn>
inline void ForLayout(const PackedJob& job, Fn&& fn) {
    switch (job.lanes) {
    case Lanes::kBytes:
        job.skipEqual ? fn.template operator()<Lanes::kBytes, true>() : fn.template operator()<Lanes::kBytes, false>();
        break;
    case Lanes::k555:
        job.skipEqual ? fn.template operator()<Lanes::k555, true>() : fn.template operator()<Lanes::k555, false>();
        break;
    case Lanes::k565:
        job.skipEqual ? fn.template operator()<Lanes::k565, true>() : fn.template operator()<Lanes::k565, false>();
        break;
    }
}

void BlendPortable(const PackedJob& job);
std::ptrdiff_t CountEqualPortable(const std::uint8_t* a, const std::uint8_t* b, std::size_t words);
#if defined(__x86_64__)
void BlendAvx2(const PackedJob& job);
std::ptrdiff_t CountEqualAvx2(const std::uint8_t* a, const std::uint8_t* b, std::size_t words);
void BlendAvx512(const PackedJob& job);
std::ptrdiff_t CountEqualAvx512(const std::uint8_t* a, const std::uint8_t* b, std::size_t words);
#endif

// The path's entries, for the public functions.
void RunBlend(const PackedJob& job);
std::ptrdiff_t RunCountEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t words);

}  // namespace effects::detail
