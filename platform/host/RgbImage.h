#pragma once
// A plain top-down RGB image: what a display shows, independent of the surface's layout.
// Pixels are 0x00RRGGBB words (the byte order B,G,R,0 in memory, which is also the layout of a
// 32-bit surface row and of an XRGB8888 texture). Tests read and compare it.
#include <cstdint>
#include <vector>

#include "platform/base/Color.h"

namespace host {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, row 0 at the top

    RgbImage() = default;
    RgbImage(int w, int h, std::uint32_t fill = 0);

    std::uint32_t Xrgb(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    base::COLORREF Pixel(int x, int y) const;
    void SetPixel(int x, int y, base::COLORREF c);

    friend bool operator==(const RgbImage&, const RgbImage&) = default;
};

constexpr std::uint32_t XrgbOf(base::COLORREF c) {
    return (std::uint32_t(base::GetRValue(c)) << 16) | (std::uint32_t(base::GetGValue(c)) << 8) | base::GetBValue(c);
}
constexpr base::COLORREF ColorRefOf(std::uint32_t xrgb) {
    return base::RGB(std::uint8_t(xrgb >> 16), std::uint8_t(xrgb >> 8), std::uint8_t(xrgb));
}

}  // namespace host
