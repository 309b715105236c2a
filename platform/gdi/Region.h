#pragma once
// An exact set of pixels, kept as non-overlapping rectangles in y-x bands (the classic banded
// form: rectangles sorted by top, then left; rectangles of one band share top and bottom; no
// two rectangles of a band touch). Value type; every operation gives the canonical form, so two
// regions covering the same pixels compare equal.
#include <span>
#include <vector>

#include "platform/base/Geometry.h"

namespace gdi {

using base::POINT;
using base::RECT;

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);
    static Region FromRects(std::span<const RECT> rects);  // union of any rectangles

    bool IsEmpty() const { return rects_.empty(); }
    bool IsRect() const { return rects_.size() == 1; }
    RECT Bounds() const { return bounds_; }
    const std::vector<RECT>& Rects() const { return rects_; }

    Region Intersect(const Region& other) const;
    Region Union(const Region& other) const;
    Region Subtract(const Region& other) const;
    Region Xor(const Region& other) const;
    Region Intersect(const RECT& r) const { return Intersect(Region(r)); }
    Region Subtract(const RECT& r) const { return Subtract(Region(r)); }

    void Offset(int dx, int dy);
    bool Contains(POINT p) const;
    bool Intersects(const RECT& r) const;     // shares at least one pixel with r
    bool ContainsRect(const RECT& r) const;   // every pixel of r is inside

    friend bool operator==(const Region& a, const Region& b) { return a.rects_ == b.rects_; }

private:
    std::vector<RECT> rects_;
    RECT bounds_{};
};

}  // namespace gdi
