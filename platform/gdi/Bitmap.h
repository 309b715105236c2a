#pragma once
// A device-independent bitmap: rows stored bottom-up, each padded to a whole number of 32-bit
// words, pixels in one of the seven layouts of base::PixelFormat, a colour table for the indexed
// ones. The pixel block is one allocation; Bits() is its lowest address, which holds the bottom
// row. This is the pixel store under every memory bitmap and under the screen surface.
//
// Not for drawing: draw through a device context (Gdi.h). Kernels that need raw speed take
// Bits()/RowBytes() and never clip.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/PixelFormat.h"
#include "platform/gdi/PixelBlock.h"

namespace gdi {

using base::PixelFormat;
using base::RGBQUAD;

// Largest pixel block a bitmap may have; past it, creation fails with EOutOfMemory.
inline constexpr std::int64_t kMaxBitmapBytes = std::int64_t(2) << 30;

class Bitmap {
public:
    // Pixels start zero. Indexed formats get a default colour table: black/white for Mono1, the
    // 16 VGA colours for Indexed4, the default 256-colour halftone-free palette for Indexed8
    // (the 20 static colours at 0..9 and 246..255, black elsewhere).
    // Throws base::EOutOfMemory ("Not enough memory for a W x H bitmap") when the block would
    // exceed kMaxBitmapBytes or cannot be allocated, base::Exception for a negative size.
    static std::unique_ptr<Bitmap> Create(int width, int height, PixelFormat format);
    // The same with pixels undefined, for a caller that writes every row before anything reads
    // one (a decoder): a large block then costs neither clearing nor fresh pages.
    static std::unique_ptr<Bitmap> CreateForOverwrite(int width, int height, PixelFormat format);

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    int RowBytes() const { return rowBytes_; }
    std::size_t SizeBytes() const { return pixels_.size(); }

    std::uint8_t* Bits() { return pixels_.data(); }
    const std::uint8_t* Bits() const { return pixels_.data(); }
    // Row y counted from the top of the image.
    std::uint8_t* Row(int y) { return pixels_.data() + std::size_t(height_ - 1 - y) * rowBytes_; }
    const std::uint8_t* Row(int y) const { return pixels_.data() + std::size_t(height_ - 1 - y) * rowBytes_; }

    std::span<const RGBQUAD> Colors() const { return colors_; }
    // Replaces the colour table (indexed formats; extra entries are ignored, missing ones black).
    void SetColors(std::span<const RGBQUAD> colors);
    // Changes whenever the colour table changes, so inverse-colour caches know when to rebuild.
    std::uint32_t ColorsVersion() const { return colorsVersion_; }

    // New size; the overlapping top-left part keeps its pixels, new pixels are zero.
    void Resize(int width, int height);

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    std::unique_ptr<Bitmap> Clone() const;

private:
    Bitmap(int width, int height, PixelFormat format, PixelBlock::Fill fill);

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_;
    int rowBytes_ = 0;
    PixelBlock pixels_;
    std::vector<RGBQUAD> colors_;
    std::uint32_t colorsVersion_ = 0;
};

}  // namespace gdi
