// The AVX2 path: eight words a vector. The binary targets baseline x86-64, so the functions
// carry their own target attribute and run only when the dispatcher has seen the CPU has AVX2.
#include "effects/kernels/teBlndWkPaths.h"

#if defined(__x86_64__)
#include <immintrin.h>

#define TE_AVX2 __attribute__((target("avx2")))

namespace effects::detail {
namespace {

template <Lanes L>
TE_AVX2 inline __m256i BlendVec(__m256i a, __m256i b, __m256i m, __m128i s) {
    using K = LaneMasks<L>;
    const __m256i low = _mm256_set1_epi32(static_cast<int>(K::kLow));
    const __m256i high = _mm256_set1_epi32(static_cast<int>(K::kHigh));
    const __m256i aL = _mm256_and_si256(a, low), bL = _mm256_and_si256(b, low);
    const __m256i aH = _mm256_srli_epi32(_mm256_and_si256(a, high), K::kShift);
    const __m256i bH = _mm256_srli_epi32(_mm256_and_si256(b, high), K::kShift);
    const __m256i rL = _mm256_srl_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(aL, bL), m), s);
    const __m256i rH = _mm256_srl_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(aH, bH), m), s);
    return _mm256_or_si256(_mm256_and_si256(_mm256_add_epi32(rL, bL), low),
                           _mm256_and_si256(_mm256_slli_epi32(_mm256_add_epi32(rH, bH), K::kShift), high));
}

// The byte layout per byte in 16-bit lanes (see teBlndWkPaths.h); w is the weight in every lane.
TE_AVX2 inline __m256i BlendBytesVec(__m256i f, __m256i g, __m256i w) {
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i gl = _mm256_and_si256(g, lowBytes);
    const __m256i pl = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(f, lowBytes), gl), w);
    const __m256i ph = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(f, 8), _mm256_srli_epi16(g, 8)), w);
    const __m256i lo = _mm256_add_epi16(_mm256_srli_epi16(pl, 8), gl);
    const __m256i hi = _mm256_add_epi16(ph, _mm256_andnot_si256(lowBytes, g));
    return _mm256_or_si256(_mm256_and_si256(lo, lowBytes), _mm256_andnot_si256(lowBytes, hi));
}

template <Lanes L>
TE_AVX2 inline __m256i BlendAny(__m256i a, __m256i b, __m256i m, __m128i s, __m256i w) {
    if constexpr (L == Lanes::kBytes) return BlendBytesVec(a, b, w);
    else return BlendVec<L>(a, b, m, s);
}

template <Lanes L, bool Skip>
TE_AVX2 void BlendLoop(const PackedJob& job) {
    std::uint8_t* w = job.work;
    const std::uint8_t* a = job.first;
    const std::uint8_t* b = job.second;
    const __m256i m = _mm256_set1_epi32(static_cast<int>(job.m));
    const __m128i s = _mm_cvtsi32_si128(static_cast<int>(job.s));
    const __m256i wv = _mm256_set1_epi16(static_cast<short>(job.weight));
    std::size_t words = job.words;
    if constexpr (!Skip) {
        // Streaming stores need Work aligned to 32 bytes: a few scalar words first.
        const bool streaming = job.streamStores && (reinterpret_cast<std::uintptr_t>(w) & 3) == 0;
        if (streaming) BlendScalarToBoundary<L, 32>(w, a, b, words, job.m, job.s);
        // Four vectors a step keep more loads in flight than one.
        auto fourAtATime = [&](auto store) TE_AVX2 {
            for (; words >= 32; words -= 32, w += 128, a += 128, b += 128) {
                const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
                const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
                const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32));
                const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32));
                const __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 64));
                const __m256i y2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 64));
                const __m256i x3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 96));
                const __m256i y3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 96));
                store(w, BlendAny<L>(x0, y0, m, s, wv));
                store(w + 32, BlendAny<L>(x1, y1, m, s, wv));
                store(w + 64, BlendAny<L>(x2, y2, m, s, wv));
                store(w + 96, BlendAny<L>(x3, y3, m, s, wv));
            }
        };
        if (streaming) {
            fourAtATime([](std::uint8_t* p, __m256i v) TE_AVX2 { _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v); });
            _mm_sfence();
        } else {
            fourAtATime([](std::uint8_t* p, __m256i v) TE_AVX2 { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); });
        }
    }
    std::size_t v = 0;
    const std::size_t vectors = words / 8;
    for (; v < vectors; ++v, w += 32, a += 32, b += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
        if constexpr (Skip) {
            const __m256i equal = _mm256_cmpeq_epi32(x, y);
            const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(equal));
            if (bits == 0xFF) continue;
            if (bits != 0) {
                // Only the differing words may be written.
                const __m256i differ = _mm256_xor_si256(equal, _mm256_set1_epi32(-1));
                _mm256_maskstore_epi32(reinterpret_cast<int*>(w), differ, BlendAny<L>(x, y, m, s, wv));
                continue;
            }
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), BlendAny<L>(x, y, m, s, wv));
    }
    BlendWordsScalar<L, Skip>(w, a, b, words % 8, job.m, job.s);
}

}  // namespace

TE_AVX2 void BlendAvx2(const PackedJob& job) {
    ForLayout(job, [&]<Lanes L, bool Skip>() { BlendLoop<L, Skip>(job); });
}

TE_AVX2 std::ptrdiff_t CountEqualAvx2(const std::uint8_t* a, const std::uint8_t* b, std::size_t words) {
    std::ptrdiff_t equal = 0;
    std::size_t vectors = words / 8;
    // Each lane counts down by one per equal word; flushed before a lane could wrap.
    constexpr std::size_t kChunk = std::size_t(1) << 30;
    while (vectors > 0) {
        const std::size_t n = vectors < kChunk ? vectors : kChunk;
        __m256i acc0 = _mm256_setzero_si256(), acc1 = _mm256_setzero_si256();
        std::size_t v = 0;
        for (; v + 2 <= n; v += 2, a += 64, b += 64) {
            const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
            const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
            const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32));
            const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32));
            acc0 = _mm256_sub_epi32(acc0, _mm256_cmpeq_epi32(x0, y0));
            acc1 = _mm256_sub_epi32(acc1, _mm256_cmpeq_epi32(x1, y1));
        }
        if (v < n) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
            acc0 = _mm256_sub_epi32(acc0, _mm256_cmpeq_epi32(x, y));
            a += 32;
            b += 32;
        }
        alignas(32) std::uint32_t lanes[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc0);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 8), acc1);
        for (std::uint32_t lane : lanes) equal += lane;
        vectors -= n;
    }
    return equal + CountEqualScalar(a, b, words % 8);
}

}  // namespace effects::detail

#endif
