#pragma once
// The one-byte numbering of pixel formats that the bitmap object (vcl::TPixelFormat) and the
// transition engine (capture::TTEPixelFormat) share, so that values pass between the two
// unchanged: 0 is the device's own format, 1..7 are the seven storage layouts of
// PixelFormat.h, 8 is a layout none of them describes. This table is the one place that says
// which number is which layout; an enumeration that uses the numbering checks itself against it
// with NumbersPixelFormats where it is declared.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/base/PixelFormat.h"

namespace base {

inline constexpr std::uint8_t kDeviceFormatCode = 0;
inline constexpr std::uint8_t kCustomFormatCode = 8;

// kFormatCodeStorage[code]: the layout a code stands for; none for the device's and the custom
// format.
inline constexpr std::array<std::optional<PixelFormat>, 9> kFormatCodeStorage{{
    std::nullopt,
    PixelFormat::Mono1,
    PixelFormat::Indexed4,
    PixelFormat::Indexed8,
    PixelFormat::Rgb555,
    PixelFormat::Rgb565,
    PixelFormat::Bgr24,
    PixelFormat::Bgrx32,
    std::nullopt,
}};

// The layout of a code (none for the device's, the custom and unknown codes).
constexpr std::optional<PixelFormat> StorageOfFormatCode(std::uint8_t code) {
    return code < kFormatCodeStorage.size() ? kFormatCodeStorage[code] : std::nullopt;
}

// The code of a layout.
constexpr std::uint8_t FormatCodeOf(PixelFormat storage) {
    for (std::size_t code = 0; code < kFormatCodeStorage.size(); ++code)
        if (kFormatCodeStorage[code] == storage) return std::uint8_t(code);
    return kCustomFormatCode;
}

// True when `members` (the device's format, the seven layouts from 1 bit up to 32, and the custom
// format, in that order) carry this table's codes: E numbers pixel formats as the table does.
template <class E>
constexpr bool NumbersPixelFormats(const std::array<E, 9>& members) {
    for (std::size_t code = 0; code < members.size(); ++code)
        if (std::size_t(members[code]) != code) return false;
    return true;
}

static_assert(kFormatCodeStorage[kDeviceFormatCode] == std::nullopt && kFormatCodeStorage[kCustomFormatCode] == std::nullopt);
static_assert([] {
    for (int i = 0; i < kPixelFormatCount; ++i)
        if (StorageOfFormatCode(FormatCodeOf(PixelFormat(i))) != PixelFormat(i)) return false;
    return true;
}(), "every layout has exactly one code");
static_assert(BitsPerPixel(*StorageOfFormatCode(4)) == 16 && Traits(*StorageOfFormatCode(4)).greenBits == 5 &&
              Traits(*StorageOfFormatCode(5)).greenBits == 6);

}  // namespace base
