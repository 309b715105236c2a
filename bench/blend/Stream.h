#pragma once
// The memory floor of a frame: w[i] = a[i] ^ b[i], the least work that still reads two frames
// and writes a third, on the same instruction set the blend kernels chose.
#include <cstddef>
#include <cstdint>

namespace blend_bench {

void XorStream(std::uint32_t* w, const std::uint32_t* a, const std::uint32_t* b, std::size_t words);

}  // namespace blend_bench
