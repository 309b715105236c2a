/*
 * Converts and samples rows of pixels through plain function pointers. A table built at compile
 * time holds one per-pixel converter for each ordered pair of formats, while 24-bit to 32-bit BGR
 * has its own kernels, in portable and vector forms. The selectors at the end ask the processor
 * once, keep the best path and return a kernel. The vector kernels hand their leftover pixels to
 * the portable ones, so both must give identical output, with the fourth byte of each pixel zero.
 */
#include "platform/gdi/detail/RowConvert.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/gdi/detail/PixelAccess.h"

namespace gdi::detail {
namespace {

// Goes through a colour value for each pixel. A pair with an indexed side compiles to an empty
// body, which lets the table hold an entry for it; ConvertRowFor returns null before reaching such
// an entry.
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
    // The source format is the quotient and the destination the remainder, so the lookup in
    // ConvertRowFor must use source * N + destination. With N = 5, entry 7 would convert format 1
    // to format 2.
    return {&ConvertRow<static_cast<PixelFormat>(I / N), static_cast<PixelFormat>(I % N)>...};
}
constexpr auto kGeneric = MakeTable(std::make_index_sequence<std::size_t(kPixelFormatCount * kPixelFormatCount)>{});

// Reads exactly three bytes, so it can take the last pixel of a row without touching what follows.
std::uint32_t Bgr(const std::uint8_t* p) { return p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16; }

template <bool Streaming>
void StoreWord(std::uint8_t* to, std::uint32_t v) {
    if constexpr (Streaming) StreamWord(to, v);
    else std::memcpy(to, &v, 4);
}

template <bool Streaming>
void CopyPortable(const std::uint8_t* from, std::uint8_t* to, int n) {
    int i = 0;
    // Four pixels are three little-endian words: B0G0R0B1 G1R1B2G2 R2B3G3R3.
    for (; i + 4 <= n; i += 4) {
        std::uint32_t w[3];
        std::memcpy(w, from + 3 * std::size_t(i), 12);
        std::uint8_t* d = to + 4 * std::size_t(i);
        StoreWord<Streaming>(d, w[0] & 0xFFFFFF);
        // Pixel 1 straddles two words: its blue is the top byte of w[0], its green and red the low
        // half of w[1].
        StoreWord<Streaming>(d + 4, (w[0] >> 24) | ((w[1] & 0xFFFF) << 8));
        StoreWord<Streaming>(d + 8, (w[1] >> 16) | ((w[2] & 0xFF) << 16));
        // The shift itself clears the fourth byte, so no mask is needed.
        StoreWord<Streaming>(d + 12, w[2] >> 8);
    }
    for (; i < n; ++i) StoreWord<Streaming>(to + 4 * std::size_t(i), Bgr(from + 3 * std::size_t(i)));
}

// One cache line of `ahead` every eight pixels keeps pace with the row being copied.
template <bool Streaming>
void PickPortable(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to, const std::uint8_t* ahead) {
    for (int i = 0; i < n; ++i) {
        // The clamp keeps the index inside offsets near the row's end: with n = 10 and i = 8 it
        // prefetches for pixel 9.
        if (ahead && (i & 7) == 0) __builtin_prefetch(ahead + offsets[std::min(i + 8, n - 1)]);
        std::uint32_t v;
        // Offsets count bytes. Four are loaded for a three-byte pixel, so the byte after each
        // picked pixel must be readable; the mask then drops it.
        std::memcpy(&v, from + offsets[i], 4);
        StoreWord<Streaming>(to + 4 * std::size_t(i), v & 0xFFFFFFu);
    }
}

#if defined(__x86_64__)
// Each lane of four pixels spreads twelve bytes over sixteen, the fourth byte of each zero. The
// last load of a group of sixteen pixels starts four bytes early, so no load reads past it.
template <bool Streaming>
__attribute__((target("ssse3"))) void CopySsse3(const std::uint8_t* from, std::uint8_t* to, int n) {
    // A negative index makes the shuffle write a zero byte.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    // For the load at byte 32: pixel 12 starts at byte 36, four into the vector, and the load ends
    // at 48, exactly sixteen pixels.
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
    // Fewer than sixteen pixels remain.
    CopyPortable<Streaming>(from + 3 * std::size_t(i), to + 4 * std::size_t(i), n - i);
}

template <bool Streaming>
__attribute__((target("avx2"))) void PickAvx2(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to,
                                              const std::uint8_t* ahead) {
    int i = 0;
    if constexpr (Streaming) {
        // The 256-bit streaming store faults on an address that is not a multiple of 32. A row
        // starting 20 bytes past a boundary takes three single pixels first.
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
        // Scale 1 makes the gather treat offsets as bytes. Each lane reads four bytes, with the
        // same need for a readable byte after the pixel as the portable loop.
        const __m256i v = _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(from), at, 1), mask);
        auto* d = reinterpret_cast<__m256i*>(to + 4 * std::size_t(i));
        if constexpr (Streaming) _mm256_stream_si256(d, v);
        else _mm256_storeu_si256(d, v);
    }
    // No prefetch for the last seven or fewer pixels.
    PickPortable<Streaming>(from, offsets + i, n - i, to + 4 * std::size_t(i), nullptr);
}
#endif

}  // namespace

// The vector kernels are compiled by target attribute whatever the build's baseline, so running
// one without this check can hit an illegal instruction.
bool CpuHas(RowPath path) {
#if defined(__x86_64__)
    switch (path) {
    case RowPath::Portable: return true;
    case RowPath::Ssse3: return __builtin_cpu_supports("ssse3");
    case RowPath::Avx2: return __builtin_cpu_supports("avx2");
    }
    return false;
#else
    return path == RowPath::Portable;
#endif
}

// Null means the path has no kernel for this job, as with Avx2 here. The processor is not checked,
// so callers naming a path must ask CpuHas first.
ConvertRowFn Bgr24ToBgrx32On(RowPath path, bool streaming) {
#if defined(__x86_64__)
    if (path == RowPath::Ssse3) return streaming ? &CopySsse3<true> : &CopySsse3<false>;
#endif
    if (path == RowPath::Portable) return streaming ? &CopyPortable<true> : &CopyPortable<false>;
    return nullptr;
}

// Here Ssse3 is the path without a kernel.
PickRowFn PickBgr24ToBgrx32On(RowPath path, bool streaming) {
#if defined(__x86_64__)
    if (path == RowPath::Avx2) return streaming ? &PickAvx2<true> : &PickAvx2<false>;
#endif
    if (path == RowPath::Portable) return streaming ? &PickPortable<true> : &PickPortable<false>;
    return nullptr;
}

PickRowFn PickBgr24ToBgrx32For(bool streaming) {
    static const RowPath best = CpuHas(RowPath::Avx2) ? RowPath::Avx2 : RowPath::Portable;
    return PickBgr24ToBgrx32On(best, streaming);
}

ConvertRowFn ConvertRowFor(PixelFormat from, PixelFormat to, bool streaming) {
    // Callers must handle null: equal formats and indexed ones have no converter here.
    if (from == to || base::IsIndexed(from) || base::IsIndexed(to)) return nullptr;
    if (from == PixelFormat::Bgr24 && to == PixelFormat::Bgrx32) {
        static const RowPath best = CpuHas(RowPath::Ssse3) ? RowPath::Ssse3 : RowPath::Portable;
        return Bgr24ToBgrx32On(best, streaming);
    }
    // The generic converters have a single form, so streaming has no effect on them.
    return kGeneric[std::size_t(from) * kPixelFormatCount + std::size_t(to)];
}

}  // namespace gdi::detail
