#include "platform/gdi/detail/RowConvert.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/gdi/detail/PixelAccess.h"

namespace gdi::detail {
namespace {

template <PixelFormat S, PixelFormat D>
void ConvertRow(const std::uint8_t* from, std::uint8_t* to, int n) {
    constexpr const base::PixelFormatTraits& st = base::Traits(S);
    constexpr const base::PixelFormatTraits& dt = base::Traits(D);
    if constexpr (!st.indexed && !dt.indexed) {
        for (int i = 0; i < n; ++i) Px<D>::Store(to, i, DirectColorToValue(dt, DirectValueToColor(st, Px<S>::Load(from, i))));
    }
}

using base::kPixelFormatCount;

template <std::size_t... I>
constexpr std::array<ConvertRowFn, sizeof...(I)> MakeTable(std::index_sequence<I...>) {
    constexpr std::size_t N = kPixelFormatCount;
    return {&ConvertRow<static_cast<PixelFormat>(I / N), static_cast<PixelFormat>(I % N)>...};
}
constexpr auto kGeneric = MakeTable(std::make_index_sequence<std::size_t(kPixelFormatCount * kPixelFormatCount)>{});

std::uint32_t Bgr(const std::uint8_t* p) { return p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16; }

#if defined(__x86_64__)
// Each lane of four pixels spreads twelve bytes over sixteen, the fourth byte of each zero. The
// last load of a group of sixteen pixels starts four bytes early, so no load reads past it.
template <bool Streaming>
__attribute__((target("ssse3"))) void Bgr24ToBgrx32Vector(const std::uint8_t* from, std::uint8_t* to, int n) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i spreadLate = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    int i = 0;
    if constexpr (Streaming) {
        // Streaming stores go to whole aligned vectors: single pixels up to the boundary first.
        for (; i < n && (reinterpret_cast<std::uintptr_t>(to + 4 * std::size_t(i)) & 15) != 0; ++i)
            StreamWord(to + 4 * std::size_t(i), Bgr(from + 3 * std::size_t(i)));
    }
    const auto store = [](__m128i* at, __m128i v) {
        if constexpr (Streaming) _mm_stream_si128(at, v);
        else _mm_storeu_si128(at, v);
    };
    for (; i + 16 <= n; i += 16) {
        const std::uint8_t* s = from + 3 * std::size_t(i);
        auto* d = reinterpret_cast<__m128i*>(to + 4 * std::size_t(i));
        store(d + 0, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), spread));
        store(d + 1, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12)), spread));
        store(d + 2, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 24)), spread));
        store(d + 3, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32)), spreadLate));
    }
    if constexpr (Streaming) {
        for (; i < n; ++i) StreamWord(to + 4 * std::size_t(i), Bgr(from + 3 * std::size_t(i)));
    } else {
        Bgr24ToBgrx32Portable(from + 3 * std::size_t(i), to + 4 * std::size_t(i), n - i);
    }
}
#endif

// One cache line of `ahead` every eight pixels keeps pace with the row being copied.
template <bool Streaming>
void PickPortable(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to, const std::uint8_t* ahead) {
    for (int i = 0; i < n; ++i) {
        if (ahead && (i & 7) == 0) __builtin_prefetch(ahead + offsets[std::min(i + 8, n - 1)]);
        std::uint32_t v;
        std::memcpy(&v, from + offsets[i], 4);
        v &= 0xFFFFFFu;
        if constexpr (Streaming) StreamWord(to + 4 * std::size_t(i), v);
        else std::memcpy(to + 4 * std::size_t(i), &v, 4);
    }
}

#if defined(__x86_64__)
template <bool Streaming>
__attribute__((target("avx2"))) void PickAvx2(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to,
                                              const std::uint8_t* ahead) {
    int i = 0;
    if constexpr (Streaming) {
        // Streaming stores go to whole aligned vectors: single pixels up to the boundary first.
        for (; i < n && (reinterpret_cast<std::uintptr_t>(to + 4 * std::size_t(i)) & 31) != 0; ++i) {
            std::uint32_t v;
            std::memcpy(&v, from + offsets[i], 4);
            StreamWord(to + 4 * std::size_t(i), v & 0xFFFFFFu);
        }
    }
    const __m256i mask = _mm256_set1_epi32(0xFFFFFF);
    for (; i + 8 <= n; i += 8) {
        if (ahead) __builtin_prefetch(ahead + offsets[std::min(i + 8, n - 1)]);
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + i));
        const __m256i v = _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(from), at, 1), mask);
        auto* d = reinterpret_cast<__m256i*>(to + 4 * std::size_t(i));
        if constexpr (Streaming) _mm256_stream_si256(d, v);
        else _mm256_storeu_si256(d, v);
    }
    PickPortable<Streaming>(from, offsets + i, n - i, to + 4 * std::size_t(i), nullptr);
}
#endif

ConvertRowFn ChooseBgr24ToBgrx32(bool streaming) {
    if (!CpuHasSsse3()) return &Bgr24ToBgrx32Portable;
    return streaming ? &Bgr24ToBgrx32Ssse3Streaming : &Bgr24ToBgrx32Ssse3;
}

}  // namespace

bool CpuHasAvx2() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void PickBgr24ToBgrx32Portable(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to, const std::uint8_t* ahead) {
    PickPortable<false>(from, offsets, n, to, ahead);
}
void PickBgr24ToBgrx32PortableStreaming(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to,
                                        const std::uint8_t* ahead) {
    PickPortable<true>(from, offsets, n, to, ahead);
}
#if defined(__x86_64__)
void PickBgr24ToBgrx32Avx2(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to, const std::uint8_t* ahead) {
    PickAvx2<false>(from, offsets, n, to, ahead);
}
void PickBgr24ToBgrx32Avx2Streaming(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to,
                                    const std::uint8_t* ahead) {
    PickAvx2<true>(from, offsets, n, to, ahead);
}
#else
void PickBgr24ToBgrx32Avx2(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to, const std::uint8_t* ahead) {
    PickPortable<false>(from, offsets, n, to, ahead);
}
void PickBgr24ToBgrx32Avx2Streaming(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to,
                                    const std::uint8_t* ahead) {
    PickPortable<true>(from, offsets, n, to, ahead);
}
#endif

PickRowFn PickBgr24ToBgrx32For(bool streaming) {
    static const bool avx2 = CpuHasAvx2();
    if (avx2) return streaming ? &PickBgr24ToBgrx32Avx2Streaming : &PickBgr24ToBgrx32Avx2;
    return streaming ? &PickBgr24ToBgrx32PortableStreaming : &PickBgr24ToBgrx32Portable;
}

bool CpuHasSsse3() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

void Bgr24ToBgrx32Portable(const std::uint8_t* from, std::uint8_t* to, int n) {
    int i = 0;
    // Four pixels are three little-endian words: B0G0R0B1 G1R1B2G2 R2B3G3R3.
    for (; i + 4 <= n; i += 4) {
        std::uint32_t w[3], out[4];
        std::memcpy(w, from + 3 * std::size_t(i), 12);
        out[0] = w[0] & 0xFFFFFF;
        out[1] = (w[0] >> 24) | ((w[1] & 0xFFFF) << 8);
        out[2] = (w[1] >> 16) | ((w[2] & 0xFF) << 16);
        out[3] = w[2] >> 8;
        std::memcpy(to + 4 * std::size_t(i), out, 16);
    }
    for (; i < n; ++i) {
        const std::uint32_t v = Bgr(from + 3 * std::size_t(i));
        std::memcpy(to + 4 * std::size_t(i), &v, 4);
    }
}

#if defined(__x86_64__)
void Bgr24ToBgrx32Ssse3(const std::uint8_t* from, std::uint8_t* to, int n) { Bgr24ToBgrx32Vector<false>(from, to, n); }
void Bgr24ToBgrx32Ssse3Streaming(const std::uint8_t* from, std::uint8_t* to, int n) { Bgr24ToBgrx32Vector<true>(from, to, n); }
#else
void Bgr24ToBgrx32Ssse3(const std::uint8_t* from, std::uint8_t* to, int n) { Bgr24ToBgrx32Portable(from, to, n); }
void Bgr24ToBgrx32Ssse3Streaming(const std::uint8_t* from, std::uint8_t* to, int n) { Bgr24ToBgrx32Portable(from, to, n); }
#endif

ConvertRowFn ConvertRowFor(PixelFormat from, PixelFormat to, bool streaming) {
    if (from == to || base::IsIndexed(from) || base::IsIndexed(to)) return nullptr;
    if (from == PixelFormat::Bgr24 && to == PixelFormat::Bgrx32) {
        static const ConvertRowFn plain = ChooseBgr24ToBgrx32(false);
        static const ConvertRowFn streamed = ChooseBgr24ToBgrx32(true);
        return streaming ? streamed : plain;
    }
    return kGeneric[std::size_t(from) * kPixelFormatCount + std::size_t(to)];
}

}  // namespace gdi::detail
