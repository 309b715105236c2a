// Window geometry in screen coordinates, visible regions, and what a change exposes.
//
// Visible regions are built front to back by subtraction: start from the window's shape, cut it
// to every ancestor's client area, take away what lies above it at each level, and (for a
// window that clips them) its own children.
#include <algorithm>

#include "platform/user/DesktopState.h"

namespace user::detail {

bool IsRoot(const Window* w) { return w && !w->parent; }
bool IsTopLevel(const Window* w) { return w && w->parent && !w->parent->parent; }

Window* TopLevelOf(Window* w) {
    if (!w || IsRoot(w)) return nullptr;
    while (!IsTopLevel(w)) w = w->parent;
    return w;
}

POINT WindowOrigin(const Window* w) {
    POINT p{w->rect.left, w->rect.top};
    for (const Window* a = w->parent; a; a = a->parent) {
        p.x += a->rect.left + a->client.left;
        p.y += a->rect.top + a->client.top;
    }
    return p;
}

POINT ClientOrigin(const Window* w) {
    POINT p = WindowOrigin(w);
    return {p.x + w->client.left, p.y + w->client.top};
}

RECT ScreenRect(const Window* w) {
    POINT p = WindowOrigin(w);
    return {p.x, p.y, p.x + w->Width(), p.y + w->Height()};
}

RECT ScreenClient(const Window* w) {
    POINT p = ClientOrigin(w);
    return {p.x, p.y, p.x + w->ClientWidth(), p.y + w->ClientHeight()};
}

bool Showing(const Window* w) {
    for (const Window* a = w; a; a = a->parent) {
        if (!(a->style & WS_VISIBLE)) return false;
        if (IsTopLevel(a) && (a->style & WS_MINIMIZE)) return false;
    }
    return true;
}

// A sibling that hides what lies beneath it on screen.
static bool Covers(const Window* s) {
    if (!(s->style & WS_VISIBLE)) return false;
    if (IsTopLevel(s) && (s->style & WS_MINIMIZE)) return false;
    return true;
}

gdi::Region Shape(const Window* w) {
    const RECT r = ScreenRect(w);
    gdi::Region shape(r);
    if (w->region) {
        gdi::Region reg = *w->region;
        reg.Offset(r.left, r.top);
        shape = shape.Intersect(reg);
    }
    return shape;
}

// Children show only inside their parent's client area: beyond it (over the parent's frame, say)
// they cover nothing.
static gdi::Region SubtractChildren(gdi::Region r, const Window* w) {
    const RECT client = ScreenClient(w);
    for (const Window* c : w->children)
        if (Covers(c)) r = r.Subtract(Shape(c).Intersect(client));
    return r;
}

// The window's shape inside its ancestors, minus what lies above it. `allSiblings` takes away
// every sibling above at each level (the screen tiling); otherwise only where WS_CLIPSIBLINGS
// asks for it (top-level windows always clip each other).
static gdi::Region Base(const Window* w, bool allSiblings, bool forceOwnSiblings, bool parentClip) {
    if (!Showing(w)) return {};
    gdi::Region r = Shape(w);
    const Window* c = w;
    bool first = true;
    if (parentClip && w->parent) {
        // The parent's clipping stands in for the window's own sibling clipping.
        r = r.Intersect(ScreenClient(w->parent));
        if (w->parent->region) r = r.Intersect(Shape(w->parent));
        c = w->parent;
        first = false;
    }
    while (c->parent) {
        const Window* p = c->parent;
        r = r.Intersect(ScreenClient(p));
        if (p->region) r = r.Intersect(Shape(p));  // a window region clips the descendants too
        const bool clip = allSiblings || IsRoot(p) || (c->style & WS_CLIPSIBLINGS) || (first && forceOwnSiblings);
        if (clip) {
            for (const Window* s : p->children) {
                if (s == c) break;
                if (Covers(s)) r = r.Subtract(Shape(s));
            }
        }
        c = p;
        first = false;
        if (r.IsEmpty()) break;
    }
    return r;
}

gdi::Region ComputeVisible(Window* w, bool clientOnly, VisOptions o) {
    if (IsRoot(w)) {
        gdi::Region r(w->rect);
        return (o.clipChildren || (w->style & WS_CLIPCHILDREN)) ? SubtractChildren(r, w) : r;
    }
    gdi::Region r = Base(w, false, o.clipSiblings, o.parentClip);
    if (clientOnly) r = r.Intersect(ScreenClient(w));
    if (o.clipChildren || (w->style & WS_CLIPCHILDREN)) r = SubtractChildren(r, w);
    return r;
}

static void Refresh(Window* w) {
    DesktopState& s = State();
    if (w->visGeneration == s.generation) return;
    w->clientVis = ComputeVisible(w, true, {});
    w->windowVis = ComputeVisible(w, false, {});
    w->visGeneration = s.generation;
}

const gdi::Region& ClientVisible(Window* w) {
    Refresh(w);
    return w->clientVis;
}

const gdi::Region& WindowVisible(Window* w) {
    Refresh(w);
    return w->windowVis;
}

gdi::Region OwnArea(Window* w) {
    if (IsRoot(w)) return SubtractChildren(gdi::Region(w->rect), w);
    return SubtractChildren(Base(w, true, false, false), w);
}

void Changed() { ++State().generation; }

void CollectSubtree(Window* w, std::vector<Window*>& out) {
    out.push_back(w);
    // Bottom of the z-order first, so what lies above paints later.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) CollectSubtree(*it, out);
}

std::vector<Window*> PaintOrder() {
    std::vector<Window*> out;
    CollectSubtree(State().root, out);
    return out;
}

ExposureSnapshot TakeSnapshot() {
    ExposureSnapshot snap;
    const bool saving = !State().savedBits.empty();
    for (Window* w : PaintOrder()) {
        snap.own.emplace_back(w, OwnArea(w));
        if (!Showing(w)) continue;
        snap.showing.push_back(w);
        if (saving) snap.shapes.emplace_back(w, Shape(w));
    }
    return snap;
}

bool InSubtree(const Window* w, const Window* top) {
    for (; w; w = w->parent)
        if (w == top) return true;
    return false;
}

void ApplyExposure(const ExposureSnapshot& before, Window* moved) {
    const std::vector<SavedBits> putBack = TakeSavedBitsOfGone(before);
    for (Window* w : PaintOrder()) {
        gdi::Region now = OwnArea(w);
        if (now.IsEmpty()) continue;
        if (!(moved && InSubtree(w, moved))) {
            auto it = std::find_if(before.own.begin(), before.own.end(), [w](const auto& e) { return e.first == w; });
            if (it != before.own.end()) now = now.Subtract(it->second);
        }
        if (!putBack.empty() && !now.IsEmpty()) now = PutBackSavedBits(putBack, now);
        if (!now.IsEmpty()) InvalidateScreenArea(w, now, true);
    }
    SaveBitsOfShown(before);
}

void InvalidateScreenArea(Window* w, const gdi::Region& area, bool erase) {
    ForgetSavedBitsUnder(w, area);
    const RECT client = ScreenClient(w);
    gdi::Region inside = area.Intersect(client);
    if (!inside.IsEmpty()) {
        inside.Offset(-client.left, -client.top);
        w->update = w->update.Union(inside);
        if (erase) w->erase = true;
    }
    if (!area.Subtract(client).IsEmpty()) w->ncPaint = true;
}

}  // namespace user::detail
