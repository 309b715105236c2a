/*
 * Prepares bitmaps for drawing and measures their padded rows, with a guard object that pairs each
 * canvas lock with its unlock.
 */
#include "capture/Bitmaps.h"

#include "capture/ScreenFormat.h"
#include "platform/vcl/graphics/Graphics.h"

namespace capture {

int ScanLineBytes(const vcl::TBitmap& bitmap, TTEPixelFormat format, int alignBits) {
    if (format == tepfDevice || format == tepfCustom) return 0;
    const std::int64_t rowBits = std::int64_t(bitmap.Width()) * PixelFormatBits(format);
    // Adding alignBits - 1 and clearing the low bits rounds up: 5 pixels at 24 bits are 120 bits,
    // plus 31 gives 151, masked to 128, so 16 bytes.
    return int(((rowBits + alignBits - 1) & ~std::int64_t(alignBits - 1)) / 8);
}

void PrepareBitmap(vcl::TBitmap& bitmap, gdi::HPALETTE palette, int width, int height, TTEPixelFormat format) {
    // One numbering, checked where each enumeration is declared: the value passes unchanged.
    bitmap.SetPixelFormat(vcl::TPixelFormat(format));
    if (format == tepf1Bit) {
        bitmap.SetMonochrome(true);
    } else if (format == tepf8Bit) {
        bitmap.SetPalette(palette ? palette : CreateSystemPalette());
    }
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
}

// The height must be at least 1, since 0 would ask for row -1.
std::uint8_t* PixelBlock(vcl::TBitmap& bitmap, int height) { return bitmap.ScanLine(height - 1); }

LockedSurface::LockedSurface(vcl::TBitmap& bitmap) : bitmap_(bitmap) { bitmap_.Canvas().Lock(); }
LockedSurface::~LockedSurface() { bitmap_.Canvas().Unlock(); }

}  // namespace capture
