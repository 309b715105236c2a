// DrawEdge: the classic two-ring 3-D border. The outer ring takes the outermost pixel line of
// each chosen side and the inner ring the line inside it; each ring paints its top and left
// lines in one colour and then its bottom and right lines in another, so the bottom-right
// colour owns the top-right and bottom-left corners. Everything goes through FillRect with the
// system-colour brushes, so window origin and clip apply as to any drawing.
#include "platform/gdi/Gdi.h"

namespace gdi {
namespace {

constexpr unsigned kOuterBits = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
constexpr unsigned kInnerBits = BDR_RAISEDINNER | BDR_SUNKENINNER;
constexpr int kNone = -1;

// One ring's colours (system-colour indices, kNone when the ring is not drawn).
struct RingColors {
    int topLeft = kNone;
    int bottomRight = kNone;
    bool Drawn() const { return topLeft != kNone; }
};

RingColors OuterColors(unsigned edge, unsigned flags) {
    const unsigned bits = edge & kOuterBits;
    if (bits == 0) return {};
    if (flags & BF_MONO) return {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
    if (flags & BF_FLAT) return {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
    const bool soft = (flags & BF_SOFT) != 0;
    switch (bits) {
    case BDR_RAISEDOUTER: return {soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    case BDR_SUNKENOUTER: return {soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    default: return {};  // raised and sunken at once: nothing to draw
    }
}

RingColors InnerColors(unsigned edge, unsigned flags) {
    const unsigned bits = edge & kInnerBits;
    if (bits == 0) return {};
    if (flags & BF_MONO) return {COLOR_WINDOW, COLOR_WINDOW};
    if (flags & BF_FLAT) return {COLOR_BTNFACE, COLOR_BTNFACE};
    const bool soft = (flags & BF_SOFT) != 0;
    switch (bits) {
    case BDR_RAISEDINNER: return {soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    case BDR_SUNKENINNER: return {soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    default: return {};
    }
}

void Strip(HDC dc, const RECT& strip, int color) {
    if (!base::IsRectEmpty(strip)) FillRect(dc, strip, GetSysColorBrush(color));
}

// Draws one ring on the chosen sides of `r` and returns the rectangle inside it.
RECT DrawRing(HDC dc, RECT r, const RingColors& ring, unsigned flags) {
    if (!ring.Drawn() || base::IsRectEmpty(r)) return r;
    if (flags & BF_TOP) Strip(dc, {r.left, r.top, r.right, r.top + 1}, ring.topLeft);
    if (flags & BF_LEFT) Strip(dc, {r.left, r.top, r.left + 1, r.bottom}, ring.topLeft);
    if (flags & BF_BOTTOM) Strip(dc, {r.left, r.bottom - 1, r.right, r.bottom}, ring.bottomRight);
    if (flags & BF_RIGHT) Strip(dc, {r.right - 1, r.top, r.right, r.bottom}, ring.bottomRight);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
    return r;
}

}  // namespace

bool DrawEdge(HDC dc, RECT* r, unsigned edge, unsigned flags) {
    // Diagonal edges (the slanted lines of BF_DIAGONAL) are not drawn by this desktop.
    if (dc == nullptr || r == nullptr || (flags & BF_DIAGONAL)) return false;
    const RingColors outer = OuterColors(edge, flags);
    const RingColors inner = InnerColors(edge, flags);

    RECT inside = DrawRing(dc, *r, outer, flags);
    inside = DrawRing(dc, inside, inner, flags);
    if (flags & BF_MIDDLE) Strip(dc, inside, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);

    if (flags & BF_ADJUST) {
        // By the rings there are, whether or not the rectangle had room for them.
        const int rings = (outer.Drawn() ? 1 : 0) + (inner.Drawn() ? 1 : 0);
        if (flags & BF_LEFT) r->left += rings;
        if (flags & BF_TOP) r->top += rings;
        if (flags & BF_RIGHT) r->right -= rings;
        if (flags & BF_BOTTOM) r->bottom -= rings;
    }
    return true;
}

}  // namespace gdi
