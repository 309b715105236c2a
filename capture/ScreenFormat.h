#pragma once
// The screen's pixel format, measured once: the capture module's start-up calls
// ScreenPixelFormat(true); every later caller passes false and gets the cached answer, so a later
// change of display mode is not noticed. The caches belong to the desktop they were measured on:
// once another one is current (a desktop made or gone), the next reading measures it afresh, and
// without a desktop they read as never measured. Also the system-palette copy that 8-bit bitmaps
// start with.
#include <cstdint>

#include "capture/PixelFormat.h"
#include "platform/gdi/Gdi.h"

namespace capture {

// The caches; 0 and tepfDevice until the first measurement (read them through the functions:
// only those notice another desktop).
extern std::int32_t CachedScreenBits;
extern TTEPixelFormat CachedScreenFormat;

// Planes x bits per pixel of the screen (measured when refresh, else the cached value).
int ScreenBitsPerPixel(bool refresh);
// Tells 5-5-5 from 5-6-5 on a 16-bit screen by counting the distinct green levels a
// screen-compatible bitmap gives back.
TTEPixelFormat DetectHighColorFormat();
TTEPixelFormat ScreenPixelFormat(bool refresh);
bool ScreenIsPaletted(bool refresh);    // exactly 8 bits per pixel
bool ScreenIsDirectColor(bool refresh); // more than 8 bits per pixel
// A new palette holding the screen's system palette; the caller (or the bitmap it is given to)
// owns it.
gdi::HPALETTE CreateSystemPalette();

}  // namespace capture
