#include "capture/PixelFormat.h"

#include <cassert>

namespace capture {

int PixelFormatBits(TTEPixelFormat format) {
    switch (format) {
        case tepfDevice: return 0;
        case tepfCustom: break;
        default: return base::BitsPerPixel(*StorageOf(format));
    }
    assert(!"tepfCustom has no bit count");
    return 0;
}

std::optional<base::PixelFormat> StorageOf(TTEPixelFormat format) {
    using base::PixelFormat;
    switch (format) {
        case tepf1Bit: return PixelFormat::Mono1;
        case tepf4Bit: return PixelFormat::Indexed4;
        case tepf8Bit: return PixelFormat::Indexed8;
        case tepf15Bit: return PixelFormat::Rgb555;
        case tepf16Bit: return PixelFormat::Rgb565;
        case tepf24Bit: return PixelFormat::Bgr24;
        case tepf32Bit: return PixelFormat::Bgrx32;
        case tepfDevice:
        case tepfCustom: break;
    }
    return std::nullopt;
}

TTEPixelFormat FromStorage(base::PixelFormat storage) {
    // The base enumeration lists the same seven layouts in the same order, one below ours.
    static_assert(int(base::PixelFormat::Mono1) + 1 == int(tepf1Bit) &&
                  int(base::PixelFormat::Bgrx32) + 1 == int(tepf32Bit));
    return TTEPixelFormat(int(storage) + 1);
}

}  // namespace capture
