#pragma once
// Hand-made screen surfaces for host tests: rows are written top-down as plain bytes and laid out
// bottom-up with 32-bit padding here, the way the desktop's surface stores them.
#include <cstdint>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/PixelFormat.h"
#include "platform/host/Host.h"

namespace host::test {

struct HandSurface {
    int width = 0, height = 0;
    base::PixelFormat format = base::PixelFormat::Bgrx32;
    std::vector<std::uint8_t> bits;
    std::vector<base::RGBQUAD> colors;

    // `rows` top-down, each holding at least the bytes the format needs for `w` pixels. Padding
    // bytes are filled with 0xA5 so a converter that reads them shows up.
    HandSurface(int w, int h, base::PixelFormat f, const std::vector<std::vector<std::uint8_t>>& rows,
                std::vector<base::RGBQUAD> table = {})
        : width(w), height(h), format(f), colors(std::move(table)) {
        const auto rb = std::size_t(base::RowBytes(f, w));
        bits.assign(rb * std::size_t(h), 0xA5);
        for (int y = 0; y < h; ++y) {
            const auto& row = rows[std::size_t(y)];
            std::copy(row.begin(), row.end(), bits.begin() + std::ptrdiff_t(std::size_t(h - 1 - y) * rb));
        }
    }

    int RowBytes() const { return int(base::RowBytes(format, width)); }
    std::uint8_t* Row(int y) { return bits.data() + std::size_t(height - 1 - y) * std::size_t(RowBytes()); }

    SurfaceView View() const { return {bits.data(), RowBytes(), width, height, format, colors}; }
};

// One 32-bit row: B, G, R and a fourth byte that must be ignored.
inline std::vector<std::uint8_t> Bgrx(std::initializer_list<base::COLORREF> pixels) {
    std::vector<std::uint8_t> row;
    for (auto c : pixels) {
        row.push_back(base::GetBValue(c));
        row.push_back(base::GetGValue(c));
        row.push_back(base::GetRValue(c));
        row.push_back(0x5A);  // carries no colour
    }
    return row;
}

// Little-endian 16-bit words.
inline std::vector<std::uint8_t> Words(std::initializer_list<std::uint16_t> pixels) {
    std::vector<std::uint8_t> row;
    for (auto p : pixels) {
        row.push_back(std::uint8_t(p));
        row.push_back(std::uint8_t(p >> 8));
    }
    return row;
}

}  // namespace host::test
