// Each loop follows the kernel loop of its path (effects/kernels/teBlndWk*.cpp) step for step;
// only the arithmetic is a single xor.
#include "bench/blend/Floor.h"

// GCC 12 reports its own AVX-512 intrinsics' placeholder operands as maybe uninitialized at -O3
// (GCC bug 105593); the warning says nothing about this code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <cstring>

// Three xor loops, 128, 256 and 512 bits wide, sit behind one switch on the kernel path. Both the
// overload that lets KernelStores choose and XorInPlaceFloor go through the XorFloor that takes a
// store kind, which turns bytes into words and settles whether to stream. A loop then advances the
// three pointers and the word count together, from an aligning head where one is needed, through
// whole vectors, to the leftover words.
#define FLOOR_AVX2 __attribute__((target("avx2")))
#define FLOOR_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace blend_bench {
namespace {

using Byte = std::uint8_t;

// memcpy keeps the word accesses legal at any address. Both sources are read before the write, so
// w may be the same block as a.
inline void XorWords(Byte* w, const Byte* a, const Byte* b, std::size_t n) {
    for (; n > 0; --n, w += 4, a += 4, b += 4) {
        std::uint32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        x ^= y;
        std::memcpy(w, &x, 4);
    }
}

// The scalar words before Work's next `align`-byte boundary, as the kernels' heads do.
inline void XorToBoundary(Byte*& w, const Byte*& a, const Byte*& b, std::size_t& words, std::uintptr_t align) {
    // With align 16 and w 4 bytes past a boundary, (16 - 4) & 15 = 12 bytes, so 3 words. The outer
    // mask turns a full 16 into 0 when w is already aligned.
    std::size_t head = ((align - (reinterpret_cast<std::uintptr_t>(w) & (align - 1))) & (align - 1)) / 4;
    // A block that ends before the boundary is all head; without the clamp, words would wrap below
    // zero.
    if (head > words) head = words;
    XorWords(w, a, b, head);
    w += head * 4, a += head * 4, b += head * 4, words -= head;
}

void Xor128(Byte* w, const Byte* a, const Byte* b, std::size_t words, bool stream) {
    // The store comes in as a lambda, so both store kinds share one loop. Capturing by reference
    // leaves the pointers and count where the tail picks them up.
    auto one = [&](auto store) {
        for (; words >= 4; words -= 4, w += 16, a += 16, b += 16)
            store(w, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b))));
    };
    if (stream) {
        // The streaming store faults on an address that is not a multiple of 16, so the head has
        // to come first.
        XorToBoundary(w, a, b, words, 16);
        one([](Byte* p, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); });
        _mm_sfence();
    } else {
        one([](Byte* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); });
    }
    XorWords(w, a, b, words);
}

FLOOR_AVX2 void Xor256(Byte* w, const Byte* a, const Byte* b, std::size_t words, bool stream) {
    if (stream) XorToBoundary(w, a, b, words, 32);
    // A lambda is a function of its own and does not take over the target of the enclosing one, so
    // it repeats the attribute for the intrinsics.
    auto four = [&](auto store) FLOOR_AVX2 {
        for (; words >= 32; words -= 32, w += 128, a += 128, b += 128)
            for (int k = 0; k < 128; k += 32)
                store(w + k, _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k))));
    };
    if (stream) {
        four([](Byte* p, __m256i v) FLOOR_AVX2 { _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v); });
        // Streaming stores are weakly ordered; the fence puts them before any store that follows.
        _mm_sfence();
    } else {
        four([](Byte* p, __m256i v) FLOOR_AVX2 { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); });
    }
    // For 77 words, the loop above does 64, this one 8, and XorWords the last 5.
    for (; words >= 8; words -= 8, w += 32, a += 32, b += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w),
                            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b))));
    XorWords(w, a, b, words);
}

// Takes n up to 16, one mask bit a word: n = 5 gives 0x1F. Lanes outside the mask are neither
// loaded nor stored, so nothing past the block is touched.
FLOOR_AVX512 inline void Xor512Masked(Byte* w, const Byte* a, const Byte* b, std::size_t n) {
    const __mmask16 k = static_cast<__mmask16>((1u << n) - 1);
    _mm512_mask_storeu_epi32(w, k, _mm512_xor_si512(_mm512_maskz_loadu_epi32(k, a), _mm512_maskz_loadu_epi32(k, b)));
}

FLOOR_AVX512 void Xor512(Byte* w, const Byte* a, const Byte* b, std::size_t words, bool stream) {
    const std::uintptr_t misalign = reinterpret_cast<std::uintptr_t>(w) & 63;
    // Unlike the narrower loops, this one aligns w for cached stores too. At misalign 20 the head
    // is (64 - 20) / 4 = 11 words. An address off a word boundary can't be aligned in whole words,
    // so it keeps unaligned stores.
    if (misalign % 4 == 0 && misalign != 0) {
        std::size_t head = (64 - misalign) / 4;
        if (head > words) head = words;
        Xor512Masked(w, a, b, head);
        w += head * 4, a += head * 4, b += head * 4, words -= head;
    }
    auto four = [&](auto store) FLOOR_AVX512 {
        for (; words >= 64; words -= 64, w += 256, a += 256, b += 256)
            for (int k = 0; k < 256; k += 64)
                store(w + k, _mm512_xor_si512(_mm512_loadu_si512(a + k), _mm512_loadu_si512(b + k)));
    };
    if (stream) {
        four([](Byte* p, __m512i v) FLOOR_AVX512 { _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v); });
        _mm_sfence();
    } else {
        four([](Byte* p, __m512i v) FLOOR_AVX512 { _mm512_storeu_si512(p, v); });
    }
    for (; words >= 16; words -= 16, w += 64, a += 64, b += 64)
        _mm512_storeu_si512(w, _mm512_xor_si512(_mm512_loadu_si512(a), _mm512_loadu_si512(b)));
    if (words > 0) Xor512Masked(w, a, b, words);
}

}  // namespace

Stores KernelStores(const void* work, std::size_t bytes) {
    const bool wordAligned = (reinterpret_cast<std::uintptr_t>(work) & 3) == 0;
    return bytes >= effects::detail::StreamingThreshold() && wordAligned ? Stores::kStreaming : Stores::kCached;
}

const char* StoresName(Stores stores) { return stores == Stores::kStreaming ? "streaming" : "cached"; }

void XorFloor(KernelPath path, void* w, const void* a, const void* b, std::size_t bytes) {
    XorFloor(path, KernelStores(w, bytes), w, a, b, bytes);
}

void XorFloor(KernelPath path, Stores stores, void* w, const void* a, const void* b, std::size_t bytes) {
    auto* wb = static_cast<Byte*>(w);
    const auto* ab = static_cast<const Byte*>(a);
    const auto* bb = static_cast<const Byte*>(b);
    // Even forced streaming falls back to cached stores when w is off a word boundary, because no
    // head of whole words could align it.
    const bool stream = stores == Stores::kStreaming && (reinterpret_cast<std::uintptr_t>(w) & 3) == 0;
    switch (path) {
    case KernelPath::kAvx512: return Xor512(wb, ab, bb, bytes / 4, stream);
    case KernelPath::kAvx2: return Xor256(wb, ab, bb, bytes / 4, stream);
    case KernelPath::kPortable: return Xor128(wb, ab, bb, bytes / 4, stream);
    }
}

void XorInPlaceFloor(KernelPath path, void* w, const void* a, std::size_t bytes) {
    // An in-place operation has no store to save by streaming: Work is read anyway.
    auto* wb = static_cast<Byte*>(w);
    XorFloor(path, Stores::kCached, wb, wb, a, bytes & ~std::size_t(3));
    // The word loops cover whole words only: of 10 bytes they do 8, and this loop does bytes 8 and
    // 9.
    for (std::size_t i = bytes & ~std::size_t(3); i < bytes; ++i) wb[i] ^= static_cast<const Byte*>(a)[i];
}

}  // namespace blend_bench
