/*
 * Sizes the pixel block and converts between its words and COLORREF. Pixel access checks no
 * bounds, so callers stay inside the image.
 */
#include "platform/host/RgbImage.h"

#include <string>

#include "platform/base/Exception.h"

namespace host {

RgbImage::RgbImage(int w, int h, std::uint32_t fill) : width(w), height(h) {
    // Must precede the casts, which would make a negative size huge.
    if (w < 0 || h < 0) throw base::Exception("invalid image size " + std::to_string(w) + " x " + std::to_string(h));
    pixels.assign(std::size_t(w) * std::size_t(h), fill);
}

base::COLORREF RgbImage::Pixel(int x, int y) const { return ColorRefOf(Xrgb(x, y)); }

void RgbImage::SetPixel(int x, int y, base::COLORREF c) {
    pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = XrgbOf(c);
}

}  // namespace host
