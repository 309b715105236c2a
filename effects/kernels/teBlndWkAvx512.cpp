// The AVX-512 path: sixteen words a vector, masked loads and stores for the head, the tail and
// the skipped words. The head aligns Work to 64 bytes when its address allows it, so no store
// splits a cache line and a vector is a line. Runs only when the dispatcher has seen AVX-512 F
// and BW.
#include "effects/kernels/teBlndWkPaths.h"

#if defined(__x86_64__)
// GCC 12 reports its own AVX-512 intrinsics' placeholder operands as maybe uninitialized at -O3
// (GCC bug 105593); the warning says nothing about this code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#define TE_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace effects::detail {
namespace {

// The byte layout as on the AVX2 path (see teBlndWkAvx2.cpp).
template <int Shift>
struct BytesOp {
    static constexpr Lanes kLanes = Lanes::kBytes;
    __m512i pair;
    TE_AVX512 explicit BytesOp(std::uint32_t w)
        : pair(_mm512_set1_epi16(static_cast<short>((w & 0xFF) | ((0x100 - w) & 0xFF) << 8))) {}
    TE_AVX512 __m512i operator()(__m512i f, __m512i g) const {
        const __m512i lo = _mm512_srai_epi16(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(f, g), pair), Shift);
        const __m512i hi = _mm512_srai_epi16(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(f, g), pair), Shift);
        return _mm512_add_epi8(g, _mm512_packs_epi16(lo, hi));
    }
};

template <Lanes L>
struct PackedOp {
    static constexpr Lanes kLanes = L;
    using K = LaneMasks<L>;
    __m512i mul;
    TE_AVX512 explicit PackedOp(std::uint32_t multiplier) : mul(_mm512_set1_epi32(static_cast<int>(multiplier))) {}
    TE_AVX512 __m512i operator()(__m512i a, __m512i b) const {
        const __m512i low = _mm512_set1_epi32(static_cast<int>(K::kLow));
        const __m512i high = _mm512_set1_epi32(static_cast<int>(K::kHigh));
        const __m512i bL = _mm512_and_si512(b, low);
        const __m512i bH = _mm512_and_si512(b, high);
        const __m512i dL = _mm512_sub_epi32(_mm512_and_si512(a, low), bL);
        // The high group moved down by Shift leaves room for the product. Its difference fits
        // 32 signed bits when the group's top bit is clear (5-5-5): then one shift serves.
        __m512i dH;
        if constexpr ((K::kHigh >> 31) == 0)
            dH = _mm512_srai_epi32(_mm512_sub_epi32(_mm512_and_si512(a, high), bH), K::kShift);
        else
            dH = _mm512_sub_epi32(_mm512_srli_epi32(_mm512_and_si512(a, high), K::kShift), _mm512_srli_epi32(bH, K::kShift));
        const __m512i xL = _mm512_add_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(dL, mul), kPackedShift), bL);
        const __m512i xH = _mm512_add_epi32(_mm512_mullo_epi32(dH, mul), bH);
        // (xL and low) or (xH and high) in one more step.
        return _mm512_ternarylogic_epi32(_mm512_and_si512(xL, low), xH, high, 0xF8);
    }
};

inline constexpr __mmask16 kAllLanes = 0xFFFF;

inline __mmask16 FirstLanes(std::size_t n) { return static_cast<__mmask16>((1u << n) - 1); }

// The next n (1..16) words in one vector, moving past them. With Skip, only the words that
// differ are written.
template <bool Skip, class Op>
TE_AVX512 inline void BlendMasked(Cursor& c, std::size_t n, const Op& op) {
    __mmask16 lanes = FirstLanes(n);
    const __m512i x = _mm512_maskz_loadu_epi32(lanes, c.a);
    const __m512i y = _mm512_maskz_loadu_epi32(lanes, c.b);
    if constexpr (Skip) lanes = _mm512_mask_cmpneq_epi32_mask(lanes, x, y);
    _mm512_mask_storeu_epi32(c.w, lanes, op(x, y));
    c.Advance(n);
}

// The masked head up to Work's next 64-byte boundary, when Work sits on a word boundary.
template <bool Skip, class Op>
TE_AVX512 inline void AlignWork(Cursor& c, const Op& op) {
    const std::uintptr_t misalign = reinterpret_cast<std::uintptr_t>(c.w) & 63;
    if (misalign % 4 != 0 || misalign == 0) return;
    const std::size_t head = (64 - misalign) / 4;
    BlendMasked<Skip>(c, head < c.words ? head : c.words, op);
}

template <class Op>
TE_AVX512 void BlendAll(const PackedJob& job, const Op& op) {
    Cursor c(job);
    if (c.words > 0) AlignWork<false>(c, op);
    // Four vectors a step keep more loads in flight than one.
    auto fourAtATime = [&](auto store) TE_AVX512 {
        for (; c.words >= 64; c.Advance(64)) {
            const __m512i x0 = _mm512_loadu_si512(c.a), y0 = _mm512_loadu_si512(c.b);
            const __m512i x1 = _mm512_loadu_si512(c.a + 64), y1 = _mm512_loadu_si512(c.b + 64);
            const __m512i x2 = _mm512_loadu_si512(c.a + 128), y2 = _mm512_loadu_si512(c.b + 128);
            const __m512i x3 = _mm512_loadu_si512(c.a + 192), y3 = _mm512_loadu_si512(c.b + 192);
            store(c.w, op(x0, y0));
            store(c.w + 64, op(x1, y1));
            store(c.w + 128, op(x2, y2));
            store(c.w + 192, op(x3, y3));
        }
    };
    if (job.streamStores && (reinterpret_cast<std::uintptr_t>(c.w) & 63) == 0) {
        fourAtATime([](std::uint8_t* p, __m512i v) TE_AVX512 { _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v); });
        _mm_sfence();
    } else {
        fourAtATime([](std::uint8_t* p, __m512i v) TE_AVX512 { _mm512_storeu_si512(p, v); });
    }
    for (; c.words >= 16; c.Advance(16)) _mm512_storeu_si512(c.w, op(_mm512_loadu_si512(c.a), _mm512_loadu_si512(c.b)));
    if (c.words > 0) BlendMasked<false>(c, c.words, op);
}

// With the skip rule: four lines a step. A step whose words are all equal costs the loads and
// the compares; one with no equal word is written as without the rule (streamed when the block
// is large), since a masked store costs more than a plain one even with every lane set; the
// others store each line under its mask, which leaves a line of equal words alone.
template <class Op>
TE_AVX512 void BlendSkipping(const PackedJob& job, const Op& op) {
    Cursor c(job);
    if (c.words > 0) AlignWork<true>(c, op);
    const bool streaming = job.streamStores && (reinterpret_cast<std::uintptr_t>(c.w) & 63) == 0;
    bool streamed = false;
    for (; c.words >= 64; c.Advance(64)) {
        const __m512i x0 = _mm512_loadu_si512(c.a), y0 = _mm512_loadu_si512(c.b);
        const __m512i x1 = _mm512_loadu_si512(c.a + 64), y1 = _mm512_loadu_si512(c.b + 64);
        const __m512i x2 = _mm512_loadu_si512(c.a + 128), y2 = _mm512_loadu_si512(c.b + 128);
        const __m512i x3 = _mm512_loadu_si512(c.a + 192), y3 = _mm512_loadu_si512(c.b + 192);
        const __mmask16 d0 = _mm512_cmpneq_epi32_mask(x0, y0), d1 = _mm512_cmpneq_epi32_mask(x1, y1);
        const __mmask16 d2 = _mm512_cmpneq_epi32_mask(x2, y2), d3 = _mm512_cmpneq_epi32_mask(x3, y3);
        if ((d0 | d1 | d2 | d3) == 0) continue;
        if ((d0 & d1 & d2 & d3) == kAllLanes && streaming) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(c.w), op(x0, y0));
            _mm512_stream_si512(reinterpret_cast<__m512i*>(c.w + 64), op(x1, y1));
            _mm512_stream_si512(reinterpret_cast<__m512i*>(c.w + 128), op(x2, y2));
            _mm512_stream_si512(reinterpret_cast<__m512i*>(c.w + 192), op(x3, y3));
            streamed = true;
        } else if ((d0 & d1 & d2 & d3) == kAllLanes) {
            _mm512_storeu_si512(c.w, op(x0, y0)), _mm512_storeu_si512(c.w + 64, op(x1, y1));
            _mm512_storeu_si512(c.w + 128, op(x2, y2)), _mm512_storeu_si512(c.w + 192, op(x3, y3));
        } else {
            _mm512_mask_storeu_epi32(c.w, d0, op(x0, y0)), _mm512_mask_storeu_epi32(c.w + 64, d1, op(x1, y1));
            _mm512_mask_storeu_epi32(c.w + 128, d2, op(x2, y2)), _mm512_mask_storeu_epi32(c.w + 192, d3, op(x3, y3));
        }
    }
    if (streamed) _mm_sfence();
    while (c.words > 0) BlendMasked<true>(c, c.words < 16 ? c.words : 16, op);
}

template <class Op>
TE_AVX512 void BlendWith(const PackedJob& job, const Op& op) {
    if (job.skipEqual)
        BlendSkipping(job, op);
    else
        BlendAll(job, op);
}

}  // namespace

TE_AVX512 void BlendAvx512(const PackedJob& job) {
    switch (job.lanes) {
    case Lanes::kBytes:
        if (job.weight % 2 == 1) return BlendWith(job, BytesOp<8>(job.weight));
        return BlendWith(job, BytesOp<7>(job.weight / 2));
    case Lanes::k555: return BlendWith(job, PackedOp<Lanes::k555>(PackedMultiplier(job)));
    case Lanes::k565: return BlendWith(job, PackedOp<Lanes::k565>(PackedMultiplier(job)));
    }
}

TE_AVX512 std::ptrdiff_t CountEqualAvx512(const std::uint8_t* a, const std::uint8_t* b, std::size_t words) {
    std::ptrdiff_t equal = 0;
    std::size_t vectors = words / 16;
    const __m512i one = _mm512_set1_epi32(1);
    // Flushed often enough that neither a lane nor the sum of a vector's lanes can wrap.
    constexpr std::size_t kChunk = std::size_t(1) << 24;
    while (vectors > 0) {
        const std::size_t n = vectors < kChunk ? vectors : kChunk;
        __m512i acc0 = _mm512_setzero_si512(), acc1 = _mm512_setzero_si512();
        std::size_t v = 0;
        for (; v + 2 <= n; v += 2, a += 128, b += 128) {
            const __mmask16 e0 = _mm512_cmpeq_epi32_mask(_mm512_loadu_si512(a), _mm512_loadu_si512(b));
            const __mmask16 e1 = _mm512_cmpeq_epi32_mask(_mm512_loadu_si512(a + 64), _mm512_loadu_si512(b + 64));
            acc0 = _mm512_mask_add_epi32(acc0, e0, acc0, one);
            acc1 = _mm512_mask_add_epi32(acc1, e1, acc1, one);
        }
        if (v < n) {
            const __mmask16 e = _mm512_cmpeq_epi32_mask(_mm512_loadu_si512(a), _mm512_loadu_si512(b));
            acc0 = _mm512_mask_add_epi32(acc0, e, acc0, one);
            a += 64;
            b += 64;
        }
        equal += static_cast<std::uint32_t>(_mm512_reduce_add_epi32(acc0));
        equal += static_cast<std::uint32_t>(_mm512_reduce_add_epi32(acc1));
        vectors -= n;
    }
    const std::size_t tail = words % 16;
    if (tail > 0) {
        const __mmask16 lanes = FirstLanes(tail);
        const __mmask16 e = _mm512_mask_cmpeq_epi32_mask(lanes, _mm512_maskz_loadu_epi32(lanes, a),
                                                         _mm512_maskz_loadu_epi32(lanes, b));
        equal += __builtin_popcount(static_cast<unsigned>(e));
    }
    return equal;
}

}  // namespace effects::detail

#endif
