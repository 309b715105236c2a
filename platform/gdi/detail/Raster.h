#pragma once
// The kernels under BitBlt, PatBlt and the brush fills: a ternary raster operation over pattern,
// source and destination on one plain rectangle of the destination bitmap. Kernels never clip and
// never fail; callers (Blit.cpp) clip and hand over rectangles that lie inside both bitmaps.
//
// Two tiers: a table of fast paths, searched first (same-format copy, solid fills, pattern copy
// and the dissolve 0xAC, byte-wide also for 1- and 4-bit rows; converting copies between
// direct-colour formats; stretched copies, same-format and converting), and the generic path for
// every pair of formats and every source: fetch rows as destination pixel values, combine
// bitwise, store. Every fast path gives exactly what the generic path gives.
#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/detail/PixelConvert.h"

namespace gdi::detail {

using base::RECT;

constexpr bool RopUsesPattern(std::uint8_t rop) { return ((rop >> 4) ^ rop) & 0x0F; }
constexpr bool RopUsesSource(std::uint8_t rop) { return ((rop >> 2) ^ rop) & 0x33; }
constexpr bool RopUsesDest(std::uint8_t rop) { return ((rop >> 1) ^ rop) & 0x55; }

// Bit i of the code is the result for P = bit 2 of i, S = bit 1, D = bit 0, applied to every bit.
constexpr std::uint32_t ApplyRop(std::uint8_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((rop >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}
static_assert(ApplyRop(0xAC, 0x0F, 0x33, 0x55) == (0x33 ^ (0x0F & (0x55 ^ 0x33))));
static_assert(ApplyRop(0xCC, 1, 0x1234, 9) == 0x1234 && ApplyRop(0xF0, 7, 1, 9) == 7);

// A brush as destination pixel values, tiled over the destination surface: the value for surface
// pixel (x, y) is values[((y - originY) mod height) * width + (x - originX) mod width].
struct Pattern {
    std::vector<std::uint32_t> values{0};
    int width = 1;
    int height = 1;
    int originX = 0;
    int originY = 0;
    bool Solid() const { return width == 1 && height == 1; }
    std::uint32_t At(int x, int y) const {
        int px = (x - originX) % width, py = (y - originY) % height;
        if (px < 0) px += width;
        if (py < 0) py += height;
        return values[std::size_t(py) * std::size_t(width) + std::size_t(px)];
    }
};

// A stretched source, rows and columns picked: destination pixel (x, y) takes source pixel
// (columns[x - left], rows[y - top]). Every index lies inside the source bitmap.
struct Picks {
    int left = 0;
    int top = 0;
    std::vector<int> columns;
    std::vector<int> rows;
};

// Source pixel for destination pixel (x, y) is (x + dx, y + dy) of `bitmap`, or the one `picks`
// names when set. The bitmap must not be the destination bitmap (the caller copies an
// overlapping source first).
struct BlitSource {
    const Bitmap* bitmap = nullptr;
    int dx = 0;
    int dy = 0;
    const ValueConverter* converter = nullptr;
    const Picks* picks = nullptr;
};

struct RasterJob {
    Bitmap* dst = nullptr;
    std::uint8_t rop = 0xCC;
    const BlitSource* src = nullptr;  // required when the code uses S
    const Pattern* pattern = nullptr; // required when the code uses P
};

// `rect` in destination pixels, top-down rows; non-empty and inside every bitmap involved.
void RunRaster(const RasterJob& job, const RECT& rect);

// The generic path alone, for tests that check the fast paths against it.
void RunRasterGeneric(const RasterJob& job, const RECT& rect);

}  // namespace gdi::detail
