#pragma once
// The memory floor of a frame: w[i] = a[i] ^ b[i], the least work that still reads two frames
// and writes a third, on the same instruction set the blend kernels chose.
#include <cstddef>
#include <cstdint>

namespace blend_bench {

void XorStream(std::uint32_t* w, const std::uint32_t* a, const std::uint32_t* b, std::size_t words);

// The same with streaming stores (Work not read before it is overwritten, not kept in cache), as
// the kernels write blocks past their streaming threshold. Regular stores without AVX-512.
void XorStreamStreaming(std::uint32_t* w, const std::uint32_t* a, const std::uint32_t* b, std::size_t words);

}  // namespace blend_bench
