// Written like the kernels' loops (same vector width, same Work alignment for the widest
// path), so that the ratio kernel / floor measures the arithmetic, not a different loop.
#include "bench/blend/Stream.h"

// GCC 12 reports its own AVX-512 intrinsics' placeholder operands as maybe uninitialized at -O3
// (GCC bug 105593); the warning says nothing about this code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "effects/kernels/teBlndWk.h"

namespace blend_bench {
namespace {

// Xors two blocks of 32-bit words into a third with the vector width of the active kernel path.
// XorStream picks the loop, and XorStreamStreaming has a loop of its own for AVX-512 only, handing
// the other paths back to XorStream. The loops work through the count in shrinking steps, and just
// the two 512-bit ones align w first; a and b are loaded unaligned throughout.
__attribute__((target("avx512f,avx512bw"))) void Xor512(std::uint32_t* w, const std::uint32_t* a,
                                                        const std::uint32_t* b, std::size_t n) {
    const std::size_t misalign = reinterpret_cast<std::uintptr_t>(w) & 63;
    // At misalign 48 the head is (64 - 48) / 4 = 4 words, mask 0xF. The head never exceeds 15
    // words, so its mask fits 16 bits.
    if (misalign % 4 == 0 && misalign != 0) {
        std::size_t head = (64 - misalign) / 4;
        if (head > n) head = n;
        const __mmask16 k = static_cast<__mmask16>((1u << head) - 1);
        _mm512_mask_storeu_epi32(w, k, _mm512_xor_si512(_mm512_maskz_loadu_epi32(k, a), _mm512_maskz_loadu_epi32(k, b)));
        w += head, a += head, b += head, n -= head;
    }
    // Offsets count words, so 16 is one 64-byte vector and a step covers four.
    for (; n >= 64; n -= 64, w += 64, a += 64, b += 64) {
        _mm512_storeu_si512(w, _mm512_xor_si512(_mm512_loadu_si512(a), _mm512_loadu_si512(b)));
        _mm512_storeu_si512(w + 16, _mm512_xor_si512(_mm512_loadu_si512(a + 16), _mm512_loadu_si512(b + 16)));
        _mm512_storeu_si512(w + 32, _mm512_xor_si512(_mm512_loadu_si512(a + 32), _mm512_loadu_si512(b + 32)));
        _mm512_storeu_si512(w + 48, _mm512_xor_si512(_mm512_loadu_si512(a + 48), _mm512_loadu_si512(b + 48)));
    }
    for (; n >= 16; n -= 16, w += 16, a += 16, b += 16)
        _mm512_storeu_si512(w, _mm512_xor_si512(_mm512_loadu_si512(a), _mm512_loadu_si512(b)));
    // Of 100 words left after the head, the loops above do 64 and 32, and this mask takes the last
    // 4 without touching memory beyond them.
    if (n > 0) {
        const __mmask16 k = static_cast<__mmask16>((1u << n) - 1);
        _mm512_mask_storeu_epi32(w, k, _mm512_xor_si512(_mm512_maskz_loadu_epi32(k, a), _mm512_maskz_loadu_epi32(k, b)));
    }
}

// The head goes word by word until w reaches a 64-byte boundary, which the streaming store
// requires. If n runs out first, the vector loop is skipped.
__attribute__((target("avx512f,avx512bw"))) void Xor512Streaming(std::uint32_t* w, const std::uint32_t* a,
                                                                 const std::uint32_t* b, std::size_t n) {
    while (n > 0 && (reinterpret_cast<std::uintptr_t>(w) & 63) != 0) *w++ = *a++ ^ *b++, --n;
    for (; n >= 64; n -= 64, w += 64, a += 64, b += 64) {
        for (int k = 0; k < 64; k += 16)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(w + k),
                                _mm512_xor_si512(_mm512_loadu_si512(a + k), _mm512_loadu_si512(b + k)));
    }
    // Orders the weakly ordered streaming stores before the tail's regular ones and whatever the
    // caller writes next.
    _mm_sfence();
    // There is no single-vector step here, so up to 63 words go one at a time.
    for (; n > 0; --n) *w++ = *a++ ^ *b++;
}

__attribute__((target("avx2"))) void Xor256(std::uint32_t* w, const std::uint32_t* a, const std::uint32_t* b,
                                            std::size_t n) {
    // No head is needed, since loads and stores all accept unaligned addresses. Of 45 words this
    // loop does 32, the next 8, and the scalar one 5.
    for (; n >= 32; n -= 32, w += 32, a += 32, b += 32) {
        for (int k = 0; k < 32; k += 8) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + k), _mm256_xor_si256(x, y));
        }
    }
    for (; n >= 8; n -= 8, w += 8, a += 8, b += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), _mm256_xor_si256(x, y));
    }
    for (; n > 0; --n) *w++ = *a++ ^ *b++;
}

void Xor128(std::uint32_t* w, const std::uint32_t* a, const std::uint32_t* b, std::size_t n) {
    for (; n >= 4; n -= 4, w += 4, a += 4, b += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_xor_si128(x, y));
    }
    // At most 3 words are left here.
    for (; n > 0; --n) *w++ = *a++ ^ *b++;
}

}  // namespace

void XorStream(std::uint32_t* w, const std::uint32_t* a, const std::uint32_t* b, std::size_t words) {
    switch (effects::detail::ActiveKernelPath()) {
    case effects::detail::KernelPath::kAvx512: return Xor512(w, a, b, words);
    case effects::detail::KernelPath::kAvx2: return Xor256(w, a, b, words);
    // The portable path lands here; its SSE2 loop needs no target attribute on x86-64.
    default: return Xor128(w, a, b, words);
    }
}

// Same result as XorStream on every path; only how the stores reach memory differs, and only with
// AVX-512.
void XorStreamStreaming(std::uint32_t* w, const std::uint32_t* a, const std::uint32_t* b, std::size_t words) {
    if (effects::detail::ActiveKernelPath() == effects::detail::KernelPath::kAvx512) return Xor512Streaming(w, a, b, words);
    XorStream(w, a, b, words);
}

}  // namespace blend_bench
