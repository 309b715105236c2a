/*
 * Makes flat JPEG streams in memory, searches them for marker bytes, and stands in for the screen
 * while an object lives.
 */
#include "tests/vcl/graphics/JpegFiles.h"

#include <array>
#include <cstdio>

#include "platform/vcl/graphics/Jpeg.h"

namespace vcl::test {

std::vector<std::uint8_t> FlatJpeg(int width, int height, Rgb color, bool progressive) {
    JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.progressive = progressive;
    recipe.pixel = [color](int, int) { return std::array<std::uint8_t, 4>{color.r, color.g, color.b, 0}; };
    return EncodeJpeg(recipe);
}

std::size_t FindMarker(const std::vector<std::uint8_t>& bytes, std::uint8_t code) {
    // The bound i + 1 keeps the pair inside the buffer; an empty one skips the loop.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == code) return i;
    return std::string::npos;
}

ScopedDisplay::ScopedDisplay(int planes, int bitsPixel, gdi::PixelFormat storage) {
    caps_.planes = planes;
    caps_.bitsPixel = bitsPixel;
    caps_.format = storage;
    // Only a depth of 8 gets a palette; 4 x 1 gives 4, so Palette() is null.
    caps_.sizePalette = planes * bitsPixel == 8 ? 256 : 0;
    gdi::SetDisplay(this);
}

ScopedDisplay::~ScopedDisplay() { gdi::SetDisplay(nullptr); }

}  // namespace vcl::test
