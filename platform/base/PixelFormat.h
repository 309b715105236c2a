#pragma once
// The seven pixel layouts of the desktop's bitmaps and screens, and one constexpr table of what
// each one is. Format knowledge lives here; code elsewhere asks the table instead of switching.
//
// Byte order inside a pixel is little-endian: 24-bit pixels are B,G,R; 32-bit pixels B,G,R,x.
// 16-bit pixels are words: 5-5-5 = x RRRRR GGGGG BBBBB, 5-6-5 = RRRRR GGGGGG BBBBB.
// Indexed formats keep their most significant bits for the leftmost pixel of a byte.
#include <array>
#include <cstdint>

namespace base {

enum class PixelFormat : std::uint8_t {
    Mono1,     // 1 bit, 2-entry colour table
    Indexed4,  // 4 bits, 16-entry colour table
    Indexed8,  // 8 bits, 256-entry colour table
    Rgb555,    // 16 bits, bit 15 unused
    Rgb565,    // 16 bits
    Bgr24,     // 24 bits
    Bgrx32,    // 32 bits, fourth byte carries no colour
};

inline constexpr int kPixelFormatCount = 7;

struct PixelFormatTraits {
    PixelFormat format;
    int bits;            // storage bits per pixel
    bool indexed;        // pixels are colour-table indexes
    int paletteSize;     // entries in the colour table (0 for direct colour)
    // Direct colour: mask and shift of each channel inside the pixel value; width = bit count.
    std::uint32_t redMask, greenMask, blueMask;
    int redShift, greenShift, blueShift;
    int redBits, greenBits, blueBits;
};

inline constexpr std::array<PixelFormatTraits, kPixelFormatCount> kPixelFormatTable{{
    {PixelFormat::Mono1, 1, true, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {PixelFormat::Indexed4, 4, true, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {PixelFormat::Indexed8, 8, true, 256, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {PixelFormat::Rgb555, 16, false, 0, 0x7C00, 0x03E0, 0x001F, 10, 5, 0, 5, 5, 5},
    {PixelFormat::Rgb565, 16, false, 0, 0xF800, 0x07E0, 0x001F, 11, 5, 0, 5, 6, 5},
    {PixelFormat::Bgr24, 24, false, 0, 0xFF0000, 0x00FF00, 0x0000FF, 16, 8, 0, 8, 8, 8},
    {PixelFormat::Bgrx32, 32, false, 0, 0xFF0000, 0x00FF00, 0x0000FF, 16, 8, 0, 8, 8, 8},
}};

constexpr const PixelFormatTraits& Traits(PixelFormat f) { return kPixelFormatTable[static_cast<std::size_t>(f)]; }
constexpr int BitsPerPixel(PixelFormat f) { return Traits(f).bits; }
constexpr bool IsIndexed(PixelFormat f) { return Traits(f).indexed; }
constexpr int PaletteSize(PixelFormat f) { return Traits(f).paletteSize; }

// Bytes in one row of `width` pixels, padded to a whole number of 32-bit words.
constexpr std::int64_t RowBytes(PixelFormat f, std::int64_t width) { return ((width * BitsPerPixel(f) + 31) / 32) * 4; }

static_assert([] {
    for (std::size_t i = 0; i < kPixelFormatTable.size(); ++i)
        if (static_cast<std::size_t>(kPixelFormatTable[i].format) != i) return false;
    return true;
}(), "kPixelFormatTable is indexed by PixelFormat");
static_assert(RowBytes(PixelFormat::Mono1, 10) == 4 && RowBytes(PixelFormat::Bgr24, 3) == 12 &&
              RowBytes(PixelFormat::Rgb565, 5) == 12 && RowBytes(PixelFormat::Bgrx32, 0) == 0);

}  // namespace base
