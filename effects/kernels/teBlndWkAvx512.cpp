// The AVX-512 path: sixteen words a vector, masked loads and stores for the head, the tail and
// the skipped words. The head aligns Work to 64 bytes when its address allows it, so no store
// splits a cache line. Runs only when the dispatcher has seen AVX-512 F and BW.
#include "effects/kernels/teBlndWkPaths.h"

#if defined(__x86_64__)
// GCC 12 reports its own AVX-512 intrinsics' placeholder operands as maybe uninitialized at -O3
// (GCC bug 105593); the warning says nothing about this code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#define TE_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace effects::detail {
namespace {

template <Lanes L>
TE_AVX512 inline __m512i BlendVec(__m512i a, __m512i b, __m512i m, __m128i s) {
    using K = LaneMasks<L>;
    const __m512i low = _mm512_set1_epi32(static_cast<int>(K::kLow));
    const __m512i high = _mm512_set1_epi32(static_cast<int>(K::kHigh));
    const __m512i aL = _mm512_and_si512(a, low), bL = _mm512_and_si512(b, low);
    const __m512i aH = _mm512_srli_epi32(_mm512_and_si512(a, high), K::kShift);
    const __m512i bH = _mm512_srli_epi32(_mm512_and_si512(b, high), K::kShift);
    const __m512i rL = _mm512_srl_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(aL, bL), m), s);
    const __m512i rH = _mm512_srl_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(aH, bH), m), s);
    return _mm512_or_si512(_mm512_and_si512(_mm512_add_epi32(rL, bL), low),
                           _mm512_and_si512(_mm512_slli_epi32(_mm512_add_epi32(rH, bH), K::kShift), high));
}

// The byte layout per byte in 16-bit lanes (see teBlndWkPaths.h); w is the weight in every lane.
TE_AVX512 inline __m512i BlendBytesVec(__m512i f, __m512i g, __m512i w) {
    const __m512i lowBytes = _mm512_set1_epi16(0x00FF);
    const __m512i highBytes = _mm512_set1_epi16(static_cast<short>(0xFF00));
    const __m512i gl = _mm512_and_si512(g, lowBytes);
    const __m512i pl = _mm512_mullo_epi16(_mm512_sub_epi16(_mm512_and_si512(f, lowBytes), gl), w);
    const __m512i ph = _mm512_mullo_epi16(_mm512_sub_epi16(_mm512_srli_epi16(f, 8), _mm512_srli_epi16(g, 8)), w);
    const __m512i lo = _mm512_add_epi16(_mm512_srli_epi16(pl, 8), gl);
    const __m512i hi = _mm512_add_epi16(ph, _mm512_and_si512(g, highBytes));
    // High byte of each lane from hi, low byte from lo.
    return _mm512_ternarylogic_epi32(hi, lo, highBytes, 0xE4);
}

template <Lanes L>
TE_AVX512 inline __m512i BlendAny(__m512i a, __m512i b, __m512i m, __m128i s, __m512i w) {
    if constexpr (L == Lanes::kBytes) return BlendBytesVec(a, b, w);
    else return BlendVec<L>(a, b, m, s);
}

// One vector of up to 16 words; `lanes` selects the words that exist.
template <Lanes L, bool Skip>
TE_AVX512 inline void BlendMasked(std::uint8_t* w, const std::uint8_t* a, const std::uint8_t* b, __mmask16 lanes,
                                  __m512i m, __m128i s, __m512i wv) {
    const __m512i x = _mm512_maskz_loadu_epi32(lanes, a);
    const __m512i y = _mm512_maskz_loadu_epi32(lanes, b);
    if constexpr (Skip) lanes = _mm512_mask_cmpneq_epi32_mask(lanes, x, y);
    _mm512_mask_storeu_epi32(w, lanes, BlendAny<L>(x, y, m, s, wv));
}

template <Lanes L, bool Skip>
TE_AVX512 void BlendLoop(const PackedJob& job) {
    std::uint8_t* w = job.work;
    const std::uint8_t* a = job.first;
    const std::uint8_t* b = job.second;
    std::size_t left = job.words;
    const __m512i m = _mm512_set1_epi32(static_cast<int>(job.m));
    const __m128i s = _mm_cvtsi32_si128(static_cast<int>(job.s));
    const __m512i wv = _mm512_set1_epi16(static_cast<short>(job.weight));

    const std::uintptr_t misalign = reinterpret_cast<std::uintptr_t>(w) & 63;
    if (misalign % 4 == 0 && misalign != 0) {
        std::size_t head = (64 - misalign) / 4;
        if (head > left) head = left;
        BlendMasked<L, Skip>(w, a, b, static_cast<__mmask16>((1u << head) - 1), m, s, wv);
        w += head * 4, a += head * 4, b += head * 4, left -= head;
    }
    if constexpr (!Skip) {
        // Four vectors a step keep more loads in flight than one.
        auto fourAtATime = [&](auto store) TE_AVX512 {
            for (; left >= 64; left -= 64, w += 256, a += 256, b += 256) {
                const __m512i x0 = _mm512_loadu_si512(a), y0 = _mm512_loadu_si512(b);
                const __m512i x1 = _mm512_loadu_si512(a + 64), y1 = _mm512_loadu_si512(b + 64);
                const __m512i x2 = _mm512_loadu_si512(a + 128), y2 = _mm512_loadu_si512(b + 128);
                const __m512i x3 = _mm512_loadu_si512(a + 192), y3 = _mm512_loadu_si512(b + 192);
                store(w, BlendAny<L>(x0, y0, m, s, wv));
                store(w + 64, BlendAny<L>(x1, y1, m, s, wv));
                store(w + 128, BlendAny<L>(x2, y2, m, s, wv));
                store(w + 192, BlendAny<L>(x3, y3, m, s, wv));
            }
        };
        if (job.streamStores && (reinterpret_cast<std::uintptr_t>(w) & 63) == 0) {
            fourAtATime([](std::uint8_t* p, __m512i v) TE_AVX512 { _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v); });
            _mm_sfence();
        } else {
            fourAtATime([](std::uint8_t* p, __m512i v) TE_AVX512 { _mm512_storeu_si512(p, v); });
        }
    }
    for (; left >= 16; left -= 16, w += 64, a += 64, b += 64) {
        const __m512i x = _mm512_loadu_si512(a);
        const __m512i y = _mm512_loadu_si512(b);
        if constexpr (Skip) {
            const __mmask16 differ = _mm512_cmpneq_epi32_mask(x, y);
            if (differ == 0) continue;
            _mm512_mask_storeu_epi32(w, differ, BlendAny<L>(x, y, m, s, wv));
        } else {
            _mm512_storeu_si512(w, BlendAny<L>(x, y, m, s, wv));
        }
    }
    if (left > 0) BlendMasked<L, Skip>(w, a, b, static_cast<__mmask16>((1u << left) - 1), m, s, wv);
}

}  // namespace

TE_AVX512 void BlendAvx512(const PackedJob& job) {
    ForLayout(job, [&]<Lanes L, bool Skip>() { BlendLoop<L, Skip>(job); });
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
        const __mmask16 lanes = static_cast<__mmask16>((1u << tail) - 1);
        const __mmask16 e = _mm512_mask_cmpeq_epi32_mask(lanes, _mm512_maskz_loadu_epi32(lanes, a),
                                                         _mm512_maskz_loadu_epi32(lanes, b));
        equal += __builtin_popcount(static_cast<unsigned>(e));
    }
    return equal;
}

}  // namespace effects::detail

#endif
