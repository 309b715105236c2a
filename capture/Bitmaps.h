#pragma once
// The routines that give the engine's bitmaps their format, palette and size, and tell how their
// pixel rows are laid out.
#include <cstdint>

#include "capture/PixelFormat.h"
#include "platform/gdi/Gdi.h"

namespace vcl {
class TBitmap;
class TControl;
}  // namespace vcl

namespace capture {

// Bytes in one row of `bitmap` at `format`, rows padded to `alignBits` (a power of two; the
// engine always passes 32). 0 for tepfDevice and tepfCustom.
int ScanLineBytes(const vcl::TBitmap& bitmap, TTEPixelFormat format, int alignBits);

// Gives a new bitmap, in this order, its pixel format, its palette (8-bit: `palette`, or a copy
// of the system palette when none is passed; 1-bit: black and white; other formats: none) and
// its size. Pixels are not cleared.
void PrepareBitmap(vcl::TBitmap& bitmap, gdi::HPALETTE palette, int width, int height, TTEPixelFormat format);

// The start of a bitmap's pixel block: row height - 1 (rows are stored bottom-up).
std::uint8_t* PixelBlock(vcl::TBitmap& bitmap, int height);

// Keeps a bitmap's drawing surface locked while the scope draws on it, also when an error passes.
class [[nodiscard]] LockedSurface {
public:
    explicit LockedSurface(vcl::TBitmap& bitmap);
    ~LockedSurface();
    LockedSurface(const LockedSurface&) = delete;
    LockedSurface& operator=(const LockedSurface&) = delete;

private:
    vcl::TBitmap& bitmap_;
};

}  // namespace capture
