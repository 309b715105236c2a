#pragma once
// Whole rows from one direct-colour format to another, pixel values as the store rule makes
// them (narrow channels keep their top bits, wide ones bit-replicate). One instantiation per
// pair; B,G,R to B,G,R,x, the conversion a 24-bit picture on a 32-bit screen takes, has vector
// code of its own, chosen once by what the CPU has.
#include <cstdint>

#include "platform/base/PixelFormat.h"

namespace gdi::detail {

// n pixels from `from` (its pixel 0) to `to`; the two never overlap.
using ConvertRowFn = void (*)(const std::uint8_t* from, std::uint8_t* to, int n);

// Null unless both formats are direct colour and differ.
ConvertRowFn ConvertRowFor(base::PixelFormat from, base::PixelFormat to);

// The paths of the B,G,R to B,G,R,x conversion, for tests that check each one the machine has.
void Bgr24ToBgrx32Portable(const std::uint8_t* from, std::uint8_t* to, int n);
void Bgr24ToBgrx32Ssse3(const std::uint8_t* from, std::uint8_t* to, int n);
bool CpuHasSsse3();

}  // namespace gdi::detail
