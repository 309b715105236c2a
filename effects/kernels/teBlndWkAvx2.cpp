// The AVX2 path: eight words a vector. The binary targets baseline x86-64, so the functions
// carry their own target attribute and run only when the dispatcher has seen the CPU has AVX2.
#include "effects/kernels/teBlndWkPaths.h"

#if defined(__x86_64__)
#include <immintrin.h>

#define TE_AVX2 __attribute__((target("avx2")))

namespace effects::detail {
namespace {

// The byte layout (see teBlndWkPaths.h): (f, g) byte pairs times (w, -w) in one vpmaddubsw,
// an arithmetic shift by Shift, and the quotients packed back to bytes and added to g.
template <int Shift>
struct BytesOp {
    static constexpr Lanes kLanes = Lanes::kBytes;
    __m256i pair;
    TE_AVX2 explicit BytesOp(std::uint32_t w)
        : pair(_mm256_set1_epi16(static_cast<short>((w & 0xFF) | ((0x100 - w) & 0xFF) << 8))) {}
    TE_AVX2 __m256i operator()(__m256i f, __m256i g) const {
        const __m256i lo = _mm256_srai_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(f, g), pair), Shift);
        const __m256i hi = _mm256_srai_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(f, g), pair), Shift);
        return _mm256_add_epi8(g, _mm256_packs_epi16(lo, hi));
    }
};

// The 15/16-bit layouts: the word rule with the multiplier and shift of teBlndWkPaths.h.
template <Lanes L>
struct PackedOp {
    static constexpr Lanes kLanes = L;
    using K = LaneMasks<L>;
    __m256i mul;
    TE_AVX2 explicit PackedOp(std::uint32_t multiplier) : mul(_mm256_set1_epi32(static_cast<int>(multiplier))) {}
    TE_AVX2 __m256i operator()(__m256i a, __m256i b) const {
        const __m256i low = _mm256_set1_epi32(static_cast<int>(K::kLow));
        const __m256i high = _mm256_set1_epi32(static_cast<int>(K::kHigh));
        const __m256i bL = _mm256_and_si256(b, low);
        const __m256i bH = _mm256_and_si256(b, high);
        const __m256i dL = _mm256_sub_epi32(_mm256_and_si256(a, low), bL);
        // The high group moved down by Shift leaves room for the product. Its difference fits
        // 32 signed bits when the group's top bit is clear (5-5-5): then one shift serves.
        __m256i dH;
        if constexpr ((K::kHigh >> 31) == 0)
            dH = _mm256_srai_epi32(_mm256_sub_epi32(_mm256_and_si256(a, high), bH), K::kShift);
        else
            dH = _mm256_sub_epi32(_mm256_srli_epi32(_mm256_and_si256(a, high), K::kShift), _mm256_srli_epi32(bH, K::kShift));
        const __m256i xL = _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(dL, mul), kPackedShift), bL);
        const __m256i xH = _mm256_add_epi32(_mm256_mullo_epi32(dH, mul), bH);
        return _mm256_or_si256(_mm256_and_si256(xL, low), _mm256_and_si256(xH, high));
    }
};

TE_AVX2 inline __m256i Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
TE_AVX2 inline void Store(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
TE_AVX2 inline void Stream(std::uint8_t* p, __m256i v) { _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v); }
TE_AVX2 inline int MaskBits(__m256i mask) { return _mm256_movemask_ps(_mm256_castsi256_ps(mask)); }

template <class Op>
TE_AVX2 void BlendAll(const PackedJob& job, const Op& op) {
    Cursor c(job);
    // Streaming stores need Work aligned to 32 bytes: a few scalar words first.
    const bool streaming = job.streamStores && c.WorkOnWord();
    if (streaming) BlendScalarToBoundary<Op::kLanes, false>(c, 32, job);
    // Four vectors a step keep more loads in flight than one.
    auto fourAtATime = [&](auto store) TE_AVX2 {
        for (; c.words >= 32; c.Advance(32)) {
            const __m256i x0 = Load(c.a), y0 = Load(c.b), x1 = Load(c.a + 32), y1 = Load(c.b + 32);
            const __m256i x2 = Load(c.a + 64), y2 = Load(c.b + 64), x3 = Load(c.a + 96), y3 = Load(c.b + 96);
            store(c.w, op(x0, y0));
            store(c.w + 32, op(x1, y1));
            store(c.w + 64, op(x2, y2));
            store(c.w + 96, op(x3, y3));
        }
    };
    if (streaming) {
        fourAtATime([](std::uint8_t* p, __m256i v) TE_AVX2 { Stream(p, v); });
        _mm_sfence();
    } else {
        fourAtATime([](std::uint8_t* p, __m256i v) TE_AVX2 { Store(p, v); });
    }
    for (; c.words >= 8; c.Advance(8)) Store(c.w, op(Load(c.a), Load(c.b)));
    BlendScalar<Op::kLanes, false>(c, c.words, job);
}

// With the skip rule: two cache lines (four vectors) a step, once Work is aligned to 64 bytes.
// A step whose words are all equal costs the loads and the compares; one with no equal word is
// written as without the rule (streamed when the block is large). In a step that mixes the two,
// the equal words are stored back with the value Work holds, so they stay as they are: cheaper
// than vpmaskmovd, which some CPUs run slowly when the line is not in the cache. The mixed
// steps load their vectors again: sixteen registers hold one step's inputs and constants only.
template <class Op>
TE_AVX2 void BlendSkipping(const PackedJob& job, const Op& op) {
    Cursor c(job);
    const bool streaming = job.streamStores && c.WorkOnWord();
    if (streaming) BlendScalarToBoundary<Op::kLanes, true>(c, 64, job);
    bool streamed = false;
    for (; c.words >= 32; c.Advance(32)) {
        const __m256i x0 = Load(c.a), y0 = Load(c.b), x1 = Load(c.a + 32), y1 = Load(c.b + 32);
        const __m256i x2 = Load(c.a + 64), y2 = Load(c.b + 64), x3 = Load(c.a + 96), y3 = Load(c.b + 96);
        const unsigned equal = unsigned(MaskBits(_mm256_cmpeq_epi32(x0, y0))) |
                               unsigned(MaskBits(_mm256_cmpeq_epi32(x1, y1))) << 8 |
                               unsigned(MaskBits(_mm256_cmpeq_epi32(x2, y2))) << 16 |
                               unsigned(MaskBits(_mm256_cmpeq_epi32(x3, y3))) << 24;
        if (equal == 0xFFFFFFFFu) continue;
        if (equal == 0 && streaming) {
            Stream(c.w, op(x0, y0)), Stream(c.w + 32, op(x1, y1)), Stream(c.w + 64, op(x2, y2)), Stream(c.w + 96, op(x3, y3));
            streamed = true;
        } else if (equal == 0) {
            Store(c.w, op(x0, y0)), Store(c.w + 32, op(x1, y1)), Store(c.w + 64, op(x2, y2)), Store(c.w + 96, op(x3, y3));
        } else {
            for (std::size_t at = 0; at < 128; at += 32) {
                const __m256i x = Load(c.a + at), y = Load(c.b + at);
                Store(c.w + at, _mm256_blendv_epi8(op(x, y), Load(c.w + at), _mm256_cmpeq_epi32(x, y)));
            }
        }
    }
    if (streamed) _mm_sfence();
    BlendScalar<Op::kLanes, true>(c, c.words, job);
}

template <class Op>
TE_AVX2 void BlendWith(const PackedJob& job, const Op& op) {
    if (job.skipEqual)
        BlendSkipping(job, op);
    else
        BlendAll(job, op);
}

}  // namespace

TE_AVX2 void BlendAvx2(const PackedJob& job) {
    switch (job.lanes) {
    case Lanes::kBytes:
        if (job.weight % 2 == 1) return BlendWith(job, BytesOp<8>(job.weight));
        return BlendWith(job, BytesOp<7>(job.weight / 2));
    case Lanes::k555: return BlendWith(job, PackedOp<Lanes::k555>(PackedMultiplier(job)));
    case Lanes::k565: return BlendWith(job, PackedOp<Lanes::k565>(PackedMultiplier(job)));
    }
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
            acc0 = _mm256_sub_epi32(acc0, _mm256_cmpeq_epi32(Load(a), Load(b)));
            acc1 = _mm256_sub_epi32(acc1, _mm256_cmpeq_epi32(Load(a + 32), Load(b + 32)));
        }
        if (v < n) {
            acc0 = _mm256_sub_epi32(acc0, _mm256_cmpeq_epi32(Load(a), Load(b)));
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
