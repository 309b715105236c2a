#pragma once
// Points, sizes and rectangles in the desktop's integer coordinates.
// A RECT is half-open: it covers left <= x < right, top <= y < bottom.
#include <algorithm>
#include <cstdint>

namespace base {

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    constexpr std::int32_t width() const { return right - left; }
    constexpr std::int32_t height() const { return bottom - top; }
    friend bool operator==(const RECT&, const RECT&) = default;
};

// No area (the Win32 meaning). Distinct from "all four values 0", which some callers test.
constexpr bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
constexpr bool IsRectZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Intersection; an empty result is returned as all zero (as IntersectRect does).
constexpr RECT IntersectRect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return IsRectEmpty(r) ? RECT{} : r;
}

// Smallest rectangle holding both; empty operands are ignored.
constexpr RECT UnionRect(const RECT& a, const RECT& b) {
    if (IsRectEmpty(a)) return IsRectEmpty(b) ? RECT{} : b;
    if (IsRectEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

constexpr RECT OffsetRect(RECT r, std::int32_t dx, std::int32_t dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
constexpr RECT InflateRect(RECT r, std::int32_t dx, std::int32_t dy) { return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }
constexpr bool PtInRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
// Both non-empty and sharing at least one pixel (rectangles that only touch do not intersect).
constexpr bool RectsIntersect(const RECT& a, const RECT& b) { return !IsRectEmpty(IntersectRect(a, b)); }
// a lies wholly inside b (an empty a lies inside anything).
constexpr bool RectInside(const RECT& a, const RECT& b) {
    return IsRectEmpty(a) || (a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom);
}

}  // namespace base
