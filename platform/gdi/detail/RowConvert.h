#pragma once
// Whole rows from one direct-colour format to another, pixel values as the store rule makes
// them (narrow channels keep their top bits, wide ones bit-replicate). One instantiation per
// pair; B,G,R to B,G,R,x, the conversion a 24-bit picture on a 32-bit screen takes, has vector
// code of its own, chosen once by what the CPU has, and a streaming form for blocks larger than
// the caches hold (kStreamingBytes), whose stores skip reading the destination in first.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/base/PixelFormat.h"

namespace gdi::detail {

// n pixels from `from` (its pixel 0) to `to`; the two never overlap.
using ConvertRowFn = void (*)(const std::uint8_t* from, std::uint8_t* to, int n);

// From this many destination bytes on, converting copies stream their stores past the caches,
// as the blend kernels do: a block this large outgrows what the caches keep for its reader.
inline constexpr std::size_t kStreamingBytes = std::size_t(4) << 20;

// Null unless both formats are direct colour and differ. `streaming` asks for the streaming
// form where there is one; its caller ends the block with StreamFence.
ConvertRowFn ConvertRowFor(base::PixelFormat from, base::PixelFormat to, bool streaming = false);

// B,G,R to B,G,R,x with the pixels picked, for stretches: pixel i comes from byte offsets[i] of
// `from` (three times its column). Four bytes are read there, the fourth dropped, so a caller
// keeps the last pixel of a bitmap's block out (the top row's last, when rows have no padding).
// `ahead`, when not null, is another row brought into the caches meanwhile, at the same offsets.
using PickRowFn = void (*)(const std::uint8_t* from, const int* offsets, int n, std::uint8_t* to, const std::uint8_t* ahead);
// The best the CPU has: AVX2 gathers eight pixels at a time.
PickRowFn PickBgr24ToBgrx32For(bool streaming);

// The paths of the two B,G,R to B,G,R,x kernels, for tests that check each one the machine has:
// the copy has a portable and an SSSE3 path, the picking form a portable and an AVX2 one (null
// for a path a kernel does not have).
enum class RowPath { Portable, Ssse3, Avx2 };
bool CpuHas(RowPath path);
ConvertRowFn Bgr24ToBgrx32On(RowPath path, bool streaming);
PickRowFn PickBgr24ToBgrx32On(RowPath path, bool streaming);

// Stores four bytes past the caches where the CPU can; StreamFence orders them before what
// follows.
inline void StreamWord(std::uint8_t* to, std::uint32_t value) {
#if defined(__x86_64__)
    _mm_stream_si32(reinterpret_cast<int*>(to), int(value));
#else
    std::memcpy(to, &value, 4);
#endif
}
inline void StreamFence() {
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

}  // namespace gdi::detail
