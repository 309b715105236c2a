// The portable path: SSE2 (the x86-64 baseline) four words a vector, plain C++ elsewhere.
// SSE2 has neither the byte multiply-add of the wider paths nor a 32-bit low multiply: bytes
// are widened to 16 bits, and the 15/16-bit products are built from two 16-bit multiplies
// (the multiplier is at most 16, see teBlndWkPaths.h).
#include "effects/kernels/teBlndWkPaths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace effects::detail {

#if defined(__SSE2__)
namespace {

struct BytesOp {
    static constexpr Lanes kLanes = Lanes::kBytes;
    __m128i weight;
    explicit BytesOp(std::uint32_t w) : weight(_mm_set1_epi16(static_cast<short>(w))) {}
    __m128i operator()(__m128i f, __m128i g) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i gl = _mm_unpacklo_epi8(g, zero), gh = _mm_unpackhi_epi8(g, zero);
        const __m128i ql = _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(f, zero), gl), weight), 8);
        const __m128i qh = _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(f, zero), gh), weight), 8);
        return _mm_add_epi8(g, _mm_packs_epi16(ql, qh));
    }
};

template <Lanes L>
struct PackedOp {
    static constexpr Lanes kLanes = L;
    using K = LaneMasks<L>;
    __m128i mul;  // the multiplier in every 16-bit lane
    explicit PackedOp(std::uint32_t multiplier) : mul(_mm_set1_epi16(static_cast<short>(multiplier))) {}
    // x * multiplier modulo 2^32 in each 32-bit lane: the low half's product carries into the
    // high half, whose own product needs only its low 16 bits.
    __m128i Times(__m128i x) const {
        return _mm_add_epi32(_mm_mullo_epi16(x, mul), _mm_slli_epi32(_mm_mulhi_epu16(x, mul), 16));
    }
    __m128i operator()(__m128i a, __m128i b) const {
        const __m128i low = _mm_set1_epi32(static_cast<int>(K::kLow));
        const __m128i high = _mm_set1_epi32(static_cast<int>(K::kHigh));
        const __m128i bL = _mm_and_si128(b, low);
        const __m128i bH = _mm_and_si128(b, high);
        const __m128i dL = _mm_sub_epi32(_mm_and_si128(a, low), bL);
        // The high group moved down by Shift leaves room for the product. Its difference fits
        // 32 signed bits when the group's top bit is clear (5-5-5): then one shift serves.
        __m128i dH;
        if constexpr ((K::kHigh >> 31) == 0)
            dH = _mm_srai_epi32(_mm_sub_epi32(_mm_and_si128(a, high), bH), K::kShift);
        else
            dH = _mm_sub_epi32(_mm_srli_epi32(_mm_and_si128(a, high), K::kShift), _mm_srli_epi32(bH, K::kShift));
        const __m128i xL = _mm_add_epi32(_mm_srli_epi32(Times(dL), kPackedShift), bL);
        const __m128i xH = _mm_add_epi32(Times(dH), bH);
        return _mm_or_si128(_mm_and_si128(xL, low), _mm_and_si128(xH, high));
    }
};

inline __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void Stream(std::uint8_t* p, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }
inline int MaskBits(__m128i mask) { return _mm_movemask_ps(_mm_castsi128_ps(mask)); }

template <class Op>
void BlendAll(const PackedJob& job, const Op& op) {
    Cursor c(job);
    // Streaming stores need Work aligned to 16 bytes: a few scalar words first.
    const bool streaming = job.streamStores && c.WorkOnWord();
    if (streaming) BlendScalarToBoundary<Op::kLanes, false>(c, 16, job);
    // Four vectors a step keep more loads in flight than one.
    auto fourAtATime = [&](auto store) {
        for (; c.words >= 16; c.Advance(16)) {
            const __m128i x0 = Load(c.a), y0 = Load(c.b), x1 = Load(c.a + 16), y1 = Load(c.b + 16);
            const __m128i x2 = Load(c.a + 32), y2 = Load(c.b + 32), x3 = Load(c.a + 48), y3 = Load(c.b + 48);
            store(c.w, op(x0, y0));
            store(c.w + 16, op(x1, y1));
            store(c.w + 32, op(x2, y2));
            store(c.w + 48, op(x3, y3));
        }
    };
    if (streaming) {
        fourAtATime([](std::uint8_t* p, __m128i v) { Stream(p, v); });
        _mm_sfence();
    } else {
        fourAtATime([](std::uint8_t* p, __m128i v) { Store(p, v); });
    }
    for (; c.words >= 4; c.Advance(4)) Store(c.w, op(Load(c.a), Load(c.b)));
    BlendScalar<Op::kLanes, false>(c, c.words, job);
}

// With the skip rule: a cache line a step once Work is aligned to 64 bytes, decided as on the
// AVX2 path (teBlndWkAvx2.cpp). The vectors are loaded again for the arithmetic (from L1)
// rather than kept: sixteen registers do not hold a line's inputs, masks and constants.
template <class Op>
void BlendSkipping(const PackedJob& job, const Op& op) {
    Cursor c(job);
    const bool streaming = job.streamStores && c.WorkOnWord();
    if (streaming) BlendScalarToBoundary<Op::kLanes, true>(c, 64, job);
    bool streamed = false;
    auto equalBits = [&](std::size_t at) { return unsigned(MaskBits(_mm_cmpeq_epi32(Load(c.a + at), Load(c.b + at)))); };
    for (; c.words >= 16; c.Advance(16)) {
        const unsigned equal = equalBits(0) | equalBits(16) << 4 | equalBits(32) << 8 | equalBits(48) << 12;
        if (equal == 0xFFFFu) continue;
        if (equal == 0 && streaming) {
            for (std::size_t at = 0; at < 64; at += 16) Stream(c.w + at, op(Load(c.a + at), Load(c.b + at)));
            streamed = true;
        } else if (equal == 0) {
            for (std::size_t at = 0; at < 64; at += 16) Store(c.w + at, op(Load(c.a + at), Load(c.b + at)));
        } else {
            for (std::size_t at = 0; at < 64; at += 16) {
                const __m128i x = Load(c.a + at), y = Load(c.b + at), e = _mm_cmpeq_epi32(x, y);
                Store(c.w + at, _mm_or_si128(_mm_and_si128(e, Load(c.w + at)), _mm_andnot_si128(e, op(x, y))));
            }
        }
    }
    if (streamed) _mm_sfence();
    BlendScalar<Op::kLanes, true>(c, c.words, job);
}

template <class Op>
void BlendWith(const PackedJob& job, const Op& op) {
    if (job.skipEqual)
        BlendSkipping(job, op);
    else
        BlendAll(job, op);
}

}  // namespace

void BlendPortable(const PackedJob& job) {
    switch (job.lanes) {
    case Lanes::kBytes: return BlendWith(job, BytesOp(job.weight));
    case Lanes::k555: return BlendWith(job, PackedOp<Lanes::k555>(PackedMultiplier(job)));
    case Lanes::k565: return BlendWith(job, PackedOp<Lanes::k565>(PackedMultiplier(job)));
    }
}

std::ptrdiff_t CountEqualPortable(const std::uint8_t* a, const std::uint8_t* b, std::size_t words) {
    std::ptrdiff_t equal = 0;
    std::size_t vectors = words / 4;
    // Each lane counts down by one per equal word; flushed before a lane could wrap.
    constexpr std::size_t kChunk = std::size_t(1) << 30;
    while (vectors > 0) {
        const std::size_t n = vectors < kChunk ? vectors : kChunk;
        __m128i acc = _mm_setzero_si128();
        for (std::size_t v = 0; v < n; ++v, a += 16, b += 16) acc = _mm_sub_epi32(acc, _mm_cmpeq_epi32(Load(a), Load(b)));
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
