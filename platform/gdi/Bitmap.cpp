// Pixel store of every bitmap: size checks before allocation, default colour tables, resizing.
#include "platform/gdi/Bitmap.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "platform/base/Exception.h"
#include "platform/gdi/Palette.h"

namespace gdi {
namespace {

// Colour-table versions are unique across all bitmaps, so a cache keyed by version alone can
// never confuse two bitmaps' tables.
std::uint32_t NextColorsVersion() {
    // The counter is raised before it is returned, so the first table gets version 1 and a cache
    // that starts at 0 does not match it by accident.
    static std::uint32_t counter = 0;
    return ++counter;
}

// Entries are in RGBQUAD order, blue first: {0, 0, 128, 0} is dark red, not dark blue.
constexpr std::array<RGBQUAD, 16> kVgaColors{{
    {0, 0, 0, 0},     {0, 0, 128, 0},     {0, 128, 0, 0},   {0, 128, 128, 0}, {128, 0, 0, 0},   {128, 0, 128, 0},
    {128, 128, 0, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}, {0, 0, 255, 0}, {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},   {255, 0, 255, 0},   {255, 255, 0, 0}, {255, 255, 255, 0},
}};

// The case is picked by table size rather than by format, so direct-colour formats, whose size is
// 0, fall through to an empty table.
std::vector<RGBQUAD> DefaultColors(PixelFormat format) {
    switch (base::PaletteSize(format)) {
    case 2:
        return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    case 16:
        return {kVgaColors.begin(), kVgaColors.end()};
    case 256: {
        std::vector<RGBQUAD> colors(256);
        const auto statics = StaticColors();
        for (int i = 0; i < 20; ++i) {
            const PALETTEENTRY& e = statics[std::size_t(i)];
            // The first ten static colours keep their index and the last ten move to the top end:
            // i = 10 lands at 246 and i = 19 at 255. Channels are assigned by name because
            // PALETTEENTRY starts with red and RGBQUAD with blue.
            colors[std::size_t(i < 10 ? i : 236 + i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
        return colors;
    }
    default:
        return {};
    }
}

[[noreturn]] void ThrowTooLarge(std::int64_t width, std::int64_t height) {
    throw base::EOutOfMemory("Not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                             " bitmap");
}

// Row size of a valid bitmap, or an exception; checked in 64 bits before anything is allocated.
int CheckedRowBytes(int width, int height, PixelFormat format) {
    if (width < 0 || height < 0)
        throw base::Exception("Invalid bitmap size " + std::to_string(width) + " x " + std::to_string(height));
    const std::int64_t rowBytes = base::RowBytes(format, width);
    // The row size must fit the int it is returned as. A 32-bit row of 600,000,000 pixels needs
    // 2,400,000,000 bytes and is refused here.
    if (rowBytes > INT_MAX) ThrowTooLarge(width, height);
    // Dividing the limit avoids forming the full product. With 4096-byte rows the limit allows
    // 2^31 / 4096 = 524288 rows. The first test keeps a zero-width bitmap from dividing by zero.
    if (rowBytes > 0 && height > kMaxBitmapBytes / rowBytes) ThrowTooLarge(width, height);
    return int(rowBytes);
}

PixelBlock AllocatePixels(std::size_t bytes, int width, int height, PixelBlock::Fill fill) {
    try {
        return PixelBlock(bytes, fill);
    } catch (const std::bad_alloc&) {
        ThrowTooLarge(width, height);
    }
}

}  // namespace

// The row size is computed in the initialiser list, so a bad size throws before the body allocates
// the pixels.
Bitmap::Bitmap(int width, int height, PixelFormat format, PixelBlock::Fill fill)
    : width_(width), height_(height), format_(format), rowBytes_(CheckedRowBytes(width, height, format)) {
    pixels_ = AllocatePixels(std::size_t(rowBytes_) * std::size_t(height), width, height, fill);
    colors_ = DefaultColors(format);
    colorsVersion_ = NextColorsVersion();
}

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height, PixelFormat format) {
    return std::unique_ptr<Bitmap>(new Bitmap(width, height, format, PixelBlock::Fill::Zero));
}

std::unique_ptr<Bitmap> Bitmap::CreateForOverwrite(int width, int height, PixelFormat format) {
    return std::unique_ptr<Bitmap>(new Bitmap(width, height, format, PixelBlock::Fill::Undefined));
}

void Bitmap::SetColors(std::span<const RGBQUAD> colors) {
    const std::size_t n = std::size_t(base::PaletteSize(format_));
    if (n == 0) return;
    // The new table starts black, which fills the entries a short input leaves out. Reserved bytes
    // are cleared before the comparison, so a difference there alone does not count as a new
    // table.
    std::vector<RGBQUAD> table(n);
    std::copy_n(colors.begin(), std::min(n, colors.size()), table.begin());
    for (RGBQUAD& q : table) q.rgbReserved = 0;
    // An unchanged table keeps its version, which spares the caches keyed by it a rebuild.
    if (table == colors_) return;
    colors_ = std::move(table);
    colorsVersion_ = NextColorsVersion();
}

void Bitmap::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    const int rowBytes = CheckedRowBytes(width, height, format_);
    // The new block is complete before any member changes, so a failed allocation leaves the
    // bitmap as it was.
    PixelBlock pixels = AllocatePixels(std::size_t(rowBytes) * std::size_t(height), width, height, PixelBlock::Fill::Zero);
    const int keepRows = std::min(height, height_);
    const std::int64_t keepBits = std::int64_t(std::min(width, width_)) * base::BitsPerPixel(format_);
    // Whole bytes are copied and the remaining bits masked. Keeping 13 Mono1 pixels gives one full
    // byte and 5 tail bits; 0xFF00 >> 5 ends in 0xF8, which keeps the five leftmost pixels.
    const std::size_t fullBytes = std::size_t(keepBits / 8);
    const int tailBits = int(keepBits % 8);
    for (int y = 0; y < keepRows; ++y) {
        // Row() still works with the old height and row size, so the members may only be updated
        // after this loop. The target address repeats its bottom-up formula with the new values.
        const std::uint8_t* from = Row(y);
        std::uint8_t* to = pixels.data() + std::size_t(height - 1 - y) * std::size_t(rowBytes);
        std::memcpy(to, from, fullBytes);
        // A partly kept byte keeps only its leading (leftmost) pixels; the rest start zero.
        if (tailBits) to[fullBytes] = std::uint8_t(from[fullBytes] & (0xFF00u >> tailBits));
    }
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    rowBytes_ = rowBytes;
}

std::unique_ptr<Bitmap> Bitmap::Clone() const {
    std::unique_ptr<Bitmap> copy = CreateForOverwrite(width_, height_, format_);
    if (pixels_.size()) std::memcpy(copy->pixels_.data(), pixels_.data(), pixels_.size());
    copy->colors_ = colors_;
    copy->colorsVersion_ = colorsVersion_;  // same table, so caches for it stay valid for both
    return copy;
}

}  // namespace gdi
