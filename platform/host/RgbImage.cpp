#include "platform/host/RgbImage.h"

#include <cstdio>
#include <memory>

#include "platform/base/Exception.h"

namespace host {

RgbImage::RgbImage(int w, int h, std::uint32_t fill) : width(w), height(h) {
    if (w < 0 || h < 0) throw base::Exception("invalid image size " + std::to_string(w) + " x " + std::to_string(h));
    pixels.assign(std::size_t(w) * std::size_t(h), fill);
}

base::COLORREF RgbImage::Pixel(int x, int y) const { return ColorRefOf(Xrgb(x, y)); }

void RgbImage::SetPixel(int x, int y, base::COLORREF c) {
    pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = XrgbOf(c);
}

bool RgbImage::WritePpm(const std::string& path) const {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    std::fprintf(f.get(), "P6\n%d %d\n255\n", width, height);
    std::vector<std::uint8_t> row(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto p = Xrgb(x, y);
            row[std::size_t(x) * 3 + 0] = std::uint8_t(p >> 16);
            row[std::size_t(x) * 3 + 1] = std::uint8_t(p >> 8);
            row[std::size_t(x) * 3 + 2] = std::uint8_t(p);
        }
        if (std::fwrite(row.data(), 1, row.size(), f.get()) != row.size()) return false;
    }
    return true;
}

}  // namespace host
