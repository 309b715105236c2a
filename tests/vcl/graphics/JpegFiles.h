#pragma once
// JPEG files made in the test with libjpeg, and a display stand-in of any depth.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Device.h"
#include "platform/gdi/Palette.h"

namespace vcl::test {

struct Rgb {
    std::uint8_t r, g, b;
};

struct JpegRecipe {
    int width = 8;
    int height = 8;
    int components = 3;  // 1 gray, 3 RGB, 4 CMYK (values as stored)
    bool progressive = false;
    int quality = 100;
    // Component values of pixel (x, y); for 1 component only [0] is used.
    std::function<std::array<std::uint8_t, 4>(int x, int y)> pixel;
};

std::vector<std::uint8_t> EncodeJpeg(const JpegRecipe& recipe);
// The same with one flat colour.
std::vector<std::uint8_t> FlatJpeg(int width, int height, Rgb color, bool progressive = false);

// Offset of the first marker `code` (0xC0 for SOF0 ...) in a JPEG stream; npos when absent.
std::size_t FindMarker(const std::vector<std::uint8_t>& bytes, std::uint8_t code);

// A display of the given depth, registered for its lifetime (and the JPEG depth cache reset on
// both ends).
class [[nodiscard]] ScopedDisplay : public gdi::Display {
public:
    ScopedDisplay(int planes, int bitsPixel, gdi::PixelFormat storage);
    ~ScopedDisplay() override;
    gdi::DeviceCaps Caps() override { return caps_; }
    gdi::SystemPalette* Palette() override { return caps_.sizePalette ? &palette_ : nullptr; }

private:
    gdi::DeviceCaps caps_;
    gdi::SystemPalette palette_;
};

std::string WriteTempFile(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes);

}  // namespace vcl::test
