#pragma once
// The memory floor of a frame: w[i] = a[i] ^ b[i], the least work that still reads two blocks
// and writes a third. Each floor is written like the blend kernels' loop on the same
// instruction-set path (vector width, vectors a step, the head that aligns Work) and writes
// with the store kind the kernels would use for a block of that size at that address, so that
// kernel / floor measures the kernel's arithmetic and nothing else.
#include <cstddef>
#include <cstdint>

#include "effects/kernels/teBlndWk.h"

namespace blend_bench {

using effects::detail::KernelPath;

enum class Stores : std::uint8_t { kCached, kStreaming };

// The store kind the kernels choose for a block of `bytes` at `work`: streaming from their
// threshold on when Work sits on a word boundary, cached otherwise.
Stores KernelStores(const void* work, std::size_t bytes);
const char* StoresName(Stores stores);

// w = a ^ b over `bytes / 4` words on `path` (which the CPU must have), stores as the kernels
// would choose.
void XorFloor(KernelPath path, void* w, const void* a, const void* b, std::size_t bytes);
// The same with the store kind forced.
void XorFloor(KernelPath path, Stores stores, void* w, const void* a, const void* b, std::size_t bytes);

// w ^= a over `bytes`, cached stores: the floor of an operation that reads its destination and
// one source and writes the destination in place, as the ordered dissolve does.
void XorInPlaceFloor(KernelPath path, void* w, const void* a, std::size_t bytes);

}  // namespace blend_bench
