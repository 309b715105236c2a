// Region algebra by band sweep. Every operation walks the y-breakpoints of both operands; in each
// horizontal strip between two breakpoints the operands are constant, so the result there is a
// boolean combination of two sorted span lists. Strips are appended to the output in order and
// merged with the strip above when they touch it and carry the same spans, which is all it takes
// to keep the canonical form.
#include "platform/gdi/Region.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace gdi {
namespace {

struct Span {
    std::int32_t left;
    std::int32_t right;
};

// A view of one band of a region: rects_[begin, end) share top and bottom.
struct BandRef {
    std::size_t begin;
    std::size_t end;
};

enum class Op { And, Or, Diff, Xor };

constexpr bool Apply(Op op, bool a, bool b) {
    switch (op) {
    case Op::And: return a && b;
    case Op::Or: return a || b;
    case Op::Diff: return a && !b;
    case Op::Xor: return a != b;
    }
    return false;
}

std::vector<BandRef> BandsOf(const std::vector<RECT>& rects) {
    std::vector<BandRef> bands;
    std::size_t i = 0;
    while (i < rects.size()) {
        std::size_t j = i + 1;
        while (j < rects.size() && rects[j].top == rects[i].top) ++j;
        bands.push_back({i, j});
        i = j;
    }
    return bands;
}

// Combines two sorted, disjoint, non-touching span lists. The output changes state only where
// the combination does, so spans that would touch come out as one.
void CombineSpans(Op op, const RECT* a, std::size_t na, const RECT* b, std::size_t nb, std::vector<Span>& out) {
    out.clear();
    // Breakpoints of each list are strictly increasing: l0 < r0 < l1 < r1 ...
    std::size_t ia = 0, ib = 0;  // index into the breakpoint sequence (2 per span)
    const std::size_t ea = 2 * na, eb = 2 * nb;
    auto pointA = [&](std::size_t k) { return (k & 1) ? a[k / 2].right : a[k / 2].left; };
    auto pointB = [&](std::size_t k) { return (k & 1) ? b[k / 2].right : b[k / 2].left; };
    bool inOut = false;
    std::int32_t start = 0;
    while (ia < ea || ib < eb) {
        std::int32_t x;
        if (ib >= eb || (ia < ea && pointA(ia) <= pointB(ib))) x = pointA(ia);
        else x = pointB(ib);
        if (ia < ea && pointA(ia) == x) ++ia;
        if (ib < eb && pointB(ib) == x) ++ib;
        // After passing k breakpoints a list is inside a span exactly when k is odd.
        const bool now = Apply(op, ia & 1, ib & 1);
        if (now != inOut) {
            if (now) start = x;
            else out.push_back({start, x});
            inOut = now;
        }
    }
}

// Appends one strip to a canonical rect list, merging it into the band above when that band
// ends where the strip starts and has the same spans.
class BandWriter {
public:
    explicit BandWriter(std::vector<RECT>& out) : out_(out) {}

    void Add(std::int32_t top, std::int32_t bottom, const std::vector<Span>& spans) {
        if (spans.empty() || top >= bottom) return;
        const std::size_t n = spans.size();
        if (lastCount_ == n && lastBottom_ == top && !out_.empty()) {
            const std::size_t base = out_.size() - n;
            bool same = true;
            for (std::size_t i = 0; i < n && same; ++i)
                same = out_[base + i].left == spans[i].left && out_[base + i].right == spans[i].right;
            if (same) {
                for (std::size_t i = 0; i < n; ++i) out_[base + i].bottom = bottom;
                lastBottom_ = bottom;
                return;
            }
        }
        for (const Span& s : spans) out_.push_back({s.left, top, s.right, bottom});
        lastCount_ = n;
        lastBottom_ = bottom;
    }

private:
    std::vector<RECT>& out_;
    std::size_t lastCount_ = 0;
    std::int32_t lastBottom_ = 0;
};

RECT BoundsOf(const std::vector<RECT>& rects) {
    if (rects.empty()) return {};
    RECT b{rects.front().left, rects.front().top, rects.front().right, rects.back().bottom};
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
    }
    return b;
}

std::vector<RECT> Combine(Op op, const std::vector<RECT>& a, const std::vector<RECT>& b) {
    const std::vector<BandRef> bandsA = BandsOf(a);
    const std::vector<BandRef> bandsB = BandsOf(b);

    std::vector<std::int32_t> ys;
    ys.reserve(2 * (bandsA.size() + bandsB.size()));
    for (const BandRef& band : bandsA) {
        ys.push_back(a[band.begin].top);
        ys.push_back(a[band.begin].bottom);
    }
    for (const BandRef& band : bandsB) {
        ys.push_back(b[band.begin].top);
        ys.push_back(b[band.begin].bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<RECT> out;
    BandWriter writer(out);
    std::vector<Span> spans;
    std::size_t ka = 0, kb = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const std::int32_t y0 = ys[i], y1 = ys[i + 1];
        while (ka < bandsA.size() && a[bandsA[ka].begin].bottom <= y0) ++ka;
        while (kb < bandsB.size() && b[bandsB[kb].begin].bottom <= y0) ++kb;
        const RECT* pa = nullptr;
        const RECT* pb = nullptr;
        std::size_t na = 0, nb = 0;
        if (ka < bandsA.size() && a[bandsA[ka].begin].top <= y0) {
            pa = a.data() + bandsA[ka].begin;
            na = bandsA[ka].end - bandsA[ka].begin;
        }
        if (kb < bandsB.size() && b[bandsB[kb].begin].top <= y0) {
            pb = b.data() + bandsB[kb].begin;
            nb = bandsB[kb].end - bandsB[kb].begin;
        }
        if (na == 0 && nb == 0) continue;
        CombineSpans(op, pa, na, pb, nb, spans);
        writer.Add(y0, y1, spans);
    }
    return out;
}

// First band whose bottom lies below y (the only band that can hold row y).
std::vector<RECT>::const_iterator BandAtOrBelow(const std::vector<RECT>& rects, std::int32_t y) {
    return std::upper_bound(rects.begin(), rects.end(), y,
                            [](std::int32_t value, const RECT& r) { return value < r.bottom; });
}

}  // namespace

Region::Region(const RECT& r) {
    if (base::IsRectEmpty(r)) return;
    rects_.push_back(r);
    bounds_ = r;
}

Region Region::FromRects(std::span<const RECT> rects) {
    // Sweep down the y-breakpoints with the set of rectangles covering the current strip; the
    // strip's spans are the merged x-intervals of that set.
    std::vector<RECT> input;
    input.reserve(rects.size());
    for (const RECT& r : rects)
        if (!base::IsRectEmpty(r)) input.push_back(r);
    std::sort(input.begin(), input.end(), [](const RECT& p, const RECT& q) { return p.top < q.top; });

    std::vector<std::int32_t> ys;
    ys.reserve(2 * input.size());
    for (const RECT& r : input) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    Region result;
    BandWriter writer(result.rects_);
    std::vector<const RECT*> active;
    std::vector<Span> xs;
    std::vector<Span> spans;
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const std::int32_t y0 = ys[i], y1 = ys[i + 1];
        std::erase_if(active, [y0](const RECT* r) { return r->bottom <= y0; });
        while (next < input.size() && input[next].top <= y0) active.push_back(&input[next++]);
        if (active.empty()) continue;
        xs.clear();
        for (const RECT* r : active) xs.push_back({r->left, r->right});
        std::sort(xs.begin(), xs.end(), [](const Span& p, const Span& q) { return p.left < q.left; });
        spans.clear();
        for (const Span& s : xs) {
            if (!spans.empty() && s.left <= spans.back().right) spans.back().right = std::max(spans.back().right, s.right);
            else spans.push_back(s);
        }
        writer.Add(y0, y1, spans);
    }
    result.bounds_ = BoundsOf(result.rects_);
    return result;
}

Region Region::Intersect(const Region& other) const {
    Region r;
    if (IsEmpty() || other.IsEmpty() || !base::RectsIntersect(bounds_, other.bounds_)) return r;
    r.rects_ = Combine(Op::And, rects_, other.rects_);
    r.bounds_ = BoundsOf(r.rects_);
    return r;
}

Region Region::Union(const Region& other) const {
    if (other.IsEmpty()) return *this;
    if (IsEmpty()) return other;
    Region r;
    r.rects_ = Combine(Op::Or, rects_, other.rects_);
    r.bounds_ = BoundsOf(r.rects_);
    return r;
}

Region Region::Subtract(const Region& other) const {
    if (IsEmpty() || other.IsEmpty() || !base::RectsIntersect(bounds_, other.bounds_)) return *this;
    Region r;
    r.rects_ = Combine(Op::Diff, rects_, other.rects_);
    r.bounds_ = BoundsOf(r.rects_);
    return r;
}

Region Region::Xor(const Region& other) const {
    if (other.IsEmpty()) return *this;
    if (IsEmpty()) return other;
    Region r;
    r.rects_ = Combine(Op::Xor, rects_, other.rects_);
    r.bounds_ = BoundsOf(r.rects_);
    return r;
}

void Region::Offset(int dx, int dy) {
    if (IsEmpty()) return;
    for (RECT& r : rects_) r = base::OffsetRect(r, dx, dy);
    bounds_ = base::OffsetRect(bounds_, dx, dy);
}

bool Region::Contains(POINT p) const {
    if (!base::PtInRect(bounds_, p)) return false;
    for (auto it = BandAtOrBelow(rects_, p.y); it != rects_.end() && it->top <= p.y; ++it) {
        if (p.x < it->left) return false;
        if (p.x < it->right) return true;
    }
    return false;
}

bool Region::Intersects(const RECT& r) const {
    if (base::IsRectEmpty(r) || !base::RectsIntersect(bounds_, r)) return false;
    for (auto it = BandAtOrBelow(rects_, r.top); it != rects_.end() && it->top < r.bottom; ++it)
        if (it->left < r.right && it->right > r.left) return true;
    return false;
}

bool Region::ContainsRect(const RECT& r) const {
    if (base::IsRectEmpty(r)) return true;
    if (!base::RectInside(r, bounds_)) return false;
    // Walk the bands down from r.top; they must follow each other without a gap and each must
    // hold r's x-range in one span (spans of a band never touch, so one span is the only way).
    std::int32_t covered = r.top;
    auto it = BandAtOrBelow(rects_, r.top);
    while (it != rects_.end() && covered < r.bottom) {
        if (it->top > covered) return false;
        const std::int32_t bandTop = it->top;
        const std::int32_t bandBottom = it->bottom;
        bool held = false;
        for (; it != rects_.end() && it->top == bandTop; ++it)
            if (it->left <= r.left && it->right >= r.right) held = true;
        if (!held) return false;
        covered = bandBottom;
    }
    return covered >= r.bottom;
}

}  // namespace gdi
