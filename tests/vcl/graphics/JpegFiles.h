#pragma once
// JPEG files made in the test with libjpeg, and a display stand-in of any depth.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Device.h"
#include "platform/gdi/Palette.h"
#include "tests/support/JpegEncoder.h"

namespace vcl::test {

struct Rgb {
    std::uint8_t r, g, b;
};

using support::EncodeJpeg;
using support::JpegRecipe;

// A JPEG of one flat colour.
std::vector<std::uint8_t> FlatJpeg(int width, int height, Rgb color, bool progressive = false);

// Offset of the first marker `code` (0xC0 for SOF0 ...) in a JPEG stream; npos when absent.
std::size_t FindMarker(const std::vector<std::uint8_t>& bytes, std::uint8_t code);

// A display of the given depth, registered for its lifetime.
class [[nodiscard]] ScopedDisplay : public gdi::Display {
public:
    ScopedDisplay(int planes, int bitsPixel, gdi::PixelFormat storage);
    ~ScopedDisplay() override;
    // From now on the display says it has this depth, as after a change of display mode.
    void Report(int planes, int bitsPixel) {
        caps_.planes = planes;
        caps_.bitsPixel = bitsPixel;
    }
    gdi::DeviceCaps Caps() override { return caps_; }
    gdi::SystemPalette* Palette() override { return caps_.sizePalette ? &palette_ : nullptr; }

private:
    gdi::DeviceCaps caps_;
    gdi::SystemPalette palette_;
};

}  // namespace vcl::test
