#pragma once
// TTEPixelFormat: the engine's one-byte pixel format. It is numbered by base/PixelFormatCodes.h,
// as the bitmap object's own (vcl::TPixelFormat) is, so values pass between the two unchanged;
// every bitmap the engine makes is made in the screen's format.
#include <cstdint>
#include <optional>

#include "platform/base/PixelFormat.h"
#include "platform/base/PixelFormatCodes.h"

namespace capture {

enum class TTEPixelFormat : std::uint8_t {
    tepfDevice = 0,
    tepf1Bit = 1,
    tepf4Bit = 2,
    tepf8Bit = 3,
    tepf15Bit = 4,
    tepf16Bit = 5,
    tepf24Bit = 6,
    tepf32Bit = 7,
    tepfCustom = 8,
};
using enum TTEPixelFormat;
static_assert(base::NumbersPixelFormats<TTEPixelFormat>(
    {tepfDevice, tepf1Bit, tepf4Bit, tepf8Bit, tepf15Bit, tepf16Bit, tepf24Bit, tepf32Bit, tepfCustom}));

// Bits a pixel of the format takes in a bitmap row (0 for tepfDevice; tepfCustom has none and
// must not be asked).
int PixelFormatBits(TTEPixelFormat format);

// The storage layout of a concrete format; none for tepfDevice and tepfCustom.
constexpr std::optional<base::PixelFormat> StorageOf(TTEPixelFormat format) {
    return base::StorageOfFormatCode(std::uint8_t(format));
}

}  // namespace capture
