// The portable path: SSE2 (the x86-64 baseline) four words at a time, plain C++ elsewhere.
// SSE2 has no 32-bit low multiply, so the 15/16-bit layouts build the product from the two
// 32x32->64 multiplies; the byte layout needs only the 16-bit one (see teBlndWkPaths.h).
#include "effects/kernels/teBlndWkPaths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace effects::detail {

#if defined(__SSE2__)
namespace {

inline __m128i MulLo32(__m128i x, __m128i m) {
    const __m128i even = _mm_mul_epu32(x, m);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), m);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

template <Lanes L>
inline __m128i BlendVec(__m128i a, __m128i b, __m128i m, __m128i s) {
    using K = LaneMasks<L>;
    const __m128i low = _mm_set1_epi32(static_cast<int>(K::kLow));
    const __m128i high = _mm_set1_epi32(static_cast<int>(K::kHigh));
    const __m128i aL = _mm_and_si128(a, low), bL = _mm_and_si128(b, low);
    const __m128i aH = _mm_srli_epi32(_mm_and_si128(a, high), K::kShift);
    const __m128i bH = _mm_srli_epi32(_mm_and_si128(b, high), K::kShift);
    const __m128i rL = _mm_srl_epi32(MulLo32(_mm_sub_epi32(aL, bL), m), s);
    const __m128i rH = _mm_srl_epi32(MulLo32(_mm_sub_epi32(aH, bH), m), s);
    return _mm_or_si128(_mm_and_si128(_mm_add_epi32(rL, bL), low),
                        _mm_and_si128(_mm_slli_epi32(_mm_add_epi32(rH, bH), K::kShift), high));
}

inline __m128i BlendBytesVec(__m128i f, __m128i g, __m128i w) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i gl = _mm_and_si128(g, lowBytes);
    const __m128i pl = _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(f, lowBytes), gl), w);
    const __m128i ph = _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(f, 8), _mm_srli_epi16(g, 8)), w);
    const __m128i lo = _mm_add_epi16(_mm_srli_epi16(pl, 8), gl);
    const __m128i hi = _mm_add_epi16(ph, _mm_andnot_si128(lowBytes, g));
    return _mm_or_si128(_mm_and_si128(lo, lowBytes), _mm_andnot_si128(lowBytes, hi));
}

template <Lanes L>
inline __m128i BlendAny(__m128i a, __m128i b, __m128i m, __m128i s, __m128i w) {
    if constexpr (L == Lanes::kBytes) return BlendBytesVec(a, b, w);
    else return BlendVec<L>(a, b, m, s);
}

template <Lanes L, bool Skip>
void BlendLoop(const PackedJob& job) {
    std::uint8_t* w = job.work;
    const std::uint8_t* a = job.first;
    const std::uint8_t* b = job.second;
    const __m128i m = _mm_set1_epi32(static_cast<int>(job.m));  // _mm_mul_epu32 reads lanes 0 and 2
    const __m128i s = _mm_cvtsi32_si128(static_cast<int>(job.s));
    const __m128i wv = _mm_set1_epi16(static_cast<short>(job.weight));
    std::size_t words = job.words;
    if constexpr (!Skip) {
        // Streaming stores need Work aligned to 16 bytes: a few scalar words first.
        const bool streaming = job.streamStores && (reinterpret_cast<std::uintptr_t>(w) & 3) == 0;
        if (streaming) {
            BlendScalarToBoundary<L, 16>(w, a, b, words, job.m, job.s);
            for (; words >= 4; words -= 4, w += 16, a += 16, b += 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
                const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
                _mm_stream_si128(reinterpret_cast<__m128i*>(w), BlendAny<L>(x, y, m, s, wv));
            }
            _mm_sfence();
        }
    }
    const std::size_t vectors = words / 4;
    for (std::size_t v = 0; v < vectors; ++v, w += 16, a += 16, b += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        if constexpr (Skip) {
            const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y)));
            if (equal == 0xF) continue;
            if (equal != 0) {
                // Mixed: only the differing words may be written.
                BlendWordsScalar<L, true>(w, a, b, 4, job.m, job.s);
                continue;
            }
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), BlendAny<L>(x, y, m, s, wv));
    }
    BlendWordsScalar<L, Skip>(w, a, b, words % 4, job.m, job.s);
}

}  // namespace

void BlendPortable(const PackedJob& job) {
    ForLayout(job, [&]<Lanes L, bool Skip>() { BlendLoop<L, Skip>(job); });
}

std::ptrdiff_t CountEqualPortable(const std::uint8_t* a, const std::uint8_t* b, std::size_t words) {
    std::ptrdiff_t equal = 0;
    std::size_t vectors = words / 4;
    // Each lane counts down by one per equal word; flushed before a lane could wrap.
    constexpr std::size_t kChunk = std::size_t(1) << 30;
    while (vectors > 0) {
        const std::size_t n = vectors < kChunk ? vectors : kChunk;
        __m128i acc = _mm_setzero_si128();
        for (std::size_t v = 0; v < n; ++v, a += 16, b += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            acc = _mm_sub_epi32(acc, _mm_cmpeq_epi32(x, y));
        }
        alignas(16) std::uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
        equal += std::ptrdiff_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
        vectors -= n;
    }
    return equal + CountEqualScalar(a, b, words % 4);
}

#else

void BlendPortable(const PackedJob& job) {
    ForLayout(job, [&]<Lanes L, bool Skip>() {
        BlendWordsScalar<L, Skip>(job.work, job.first, job.second, job.words, job.m, job.s);
    });
}

std::ptrdiff_t CountEqualPortable(const std::uint8_t* a, const std::uint8_t* b, std::size_t words) {
    return CountEqualScalar(a, b, words);
}

#endif

}  // namespace effects::detail
