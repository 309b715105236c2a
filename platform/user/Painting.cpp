// Update regions: invalidating, validating, and painting now.
#include <optional>

#include "platform/user/DesktopState.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

// RDW_ALLCHILDREN overrides the rest. With neither child flag, the parent's style decides: one
// with WS_CLIPCHILDREN keeps the operation to itself.
bool Reaches(const Window* w, UINT flags) {
    return (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
}

// `area` is in the window's client coordinates; none = the whole window.
void Apply(Window* w, const std::optional<gdi::Region>& area, UINT flags) {
    // Returning here also ends the recursion, so nothing below a hidden window is marked.
    if (!Showing(w)) return;
    const RECT cr{0, 0, w->ClientWidth(), w->ClientHeight()};
    const gdi::Region inside = area ? area->Intersect(cr) : gdi::Region(cr);
    // The whole window in client coordinates. With the client area at (4,22) inside a 100 by 80
    // window this is {-4,-22,96,58}.
    const RECT frame{-w->client.left, -w->client.top, w->Width() - w->client.left, w->Height() - w->client.top};
    // No area means the frame too; otherwise some part must lie inside the window but outside the
    // client rectangle.
    const bool touchesFrame = !area || !area->Intersect(frame).Subtract(cr).IsEmpty();

    if (flags & RDW_INVALIDATE) {
        if (!State().savedBits.empty()) {
            gdi::Region screenArea = inside;
            // The saved bits are looked up by screen area, so the client region is moved to the
            // screen first. The full window rectangle joins it when the frame is to be redrawn.
            const RECT client = ScreenClient(w);
            screenArea.Offset(client.left, client.top);
            if ((flags & RDW_FRAME) && touchesFrame) screenArea = screenArea.Union(gdi::Region(ScreenRect(w)));
            ForgetSavedBitsUnder(w, screenArea);
        }
        if (!inside.IsEmpty()) {
            // Invalidations pile up in one region, so several of them can be answered by a single
            // WM_PAINT.
            w->update = w->update.Union(inside);
            if (flags & RDW_ERASE) w->erase = true;
        }
        if ((flags & RDW_FRAME) && touchesFrame) w->ncPaint = true;
    }
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_VALIDATE) {
        w->update = w->update.Subtract(inside);
        // The erase mark outlives a partial validation and goes when the region is empty, unless
        // RDW_NOERASE drops it at once.
        if (w->update.IsEmpty() || (flags & RDW_NOERASE)) w->erase = false;
        if ((flags & RDW_NOFRAME) && touchesFrame) w->ncPaint = false;
    }
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;

    if (!Reaches(w, flags)) return;
    for (Window* c : w->children) {
        if (!Showing(c)) continue;
        std::optional<gdi::Region> sub;
        if (area) {
            gdi::Region r = inside;
            // A child's rect is in its parent's client coordinates and its client area is offset
            // within that rect, so both are taken off. With the child at (10,20) and its client at
            // (2,2), the parent's (50,60) becomes (38,38).
            r.Offset(-(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
            sub = r;
        }
        // What covers a child's frame reaches its frame as well.
        UINT childFlags = flags;
        if (flags & RDW_INVALIDATE) childFlags |= RDW_FRAME;
        Apply(c, sub, childFlags);
    }
}

// Frame first, then background. Each mark is cleared before its message goes out, so a handler
// that invalidates again leaves a new mark instead of having it wiped afterwards.
void EraseNow(Window* w) {
    if (w->ncPaint) {
        w->ncPaint = false;
        Send(w, WM_NCPAINT, 1, 0);
        // The handler may have destroyed the window; w must not be read before this check.
        if (!Lookup(w)) return;
    }
    if (w->erase) {
        w->erase = false;
        const WindowDCEx dc(w, nullptr, DCX_INTERSECTUPDATE, SystemImports());
        Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0);
    }
}

// Parents come before their children, and siblings from the end of the list to its start. The list
// is complete before the first message is sent, so handlers may change the tree without upsetting
// the walk.
void CollectReached(Window* w, UINT flags, std::vector<Window*>& out) {
    out.push_back(w);
    if (!Reaches(w, flags)) return;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) CollectReached(*it, flags, out);
}

void PaintNow(Window* w, UINT flags) {
    std::vector<Window*> order;
    CollectReached(w, flags, order);
    for (Window* x : order) {
        // An earlier handler may have destroyed or hidden a window that was collected.
        if (!Lookup(x) || !Showing(x)) continue;
        // With both flags set, RDW_UPDATENOW wins and WM_PAINT is sent straight to the window
        // procedure, past the queue.
        if (flags & RDW_UPDATENOW) {
            if (x->NeedsPaint()) Send(x, WM_PAINT, 0, 0);
        } else {
            EraseNow(x);
        }
    }
    Flush();
}

int RegionType(const gdi::Region& r) {
    if (r.IsEmpty()) return NULLREGION;
    return r.IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

bool RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
    Window* w = LookupOrRoot(hwnd);
    if (!w) return false;
    std::optional<gdi::Region> area;
    // A region takes precedence over a rectangle; with neither, the area stays empty and Apply
    // takes the whole window.
    if (rgn) area = gdi::RegionOf(rgn);
    else if (rect) area = gdi::Region(*rect);
    Apply(w, area, flags);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(w, flags);
    return true;
}

// Without a window, everything under the root is redrawn with frames and background, whatever
// `erase` says.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
    if (!hwnd)
        return RedrawWindow(nullptr, rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

bool InvalidateRgn(HWND hwnd, HRGN rgn, bool erase) {
    if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
    return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

bool ValidateRect(HWND hwnd, const RECT* rect) { return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE); }

bool ValidateRgn(HWND hwnd, HRGN rgn) {
    if (!rgn) return ValidateRect(hwnd, nullptr);
    return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE);
}

bool GetUpdateRect(HWND hwnd, RECT* rect, bool erase) {
    Window* w = Lookup(hwnd);
    if (!w) return false;
    // Erasing runs window procedures, so the window is looked up again before its region is read.
    // What is returned is the region as it stands after them.
    if (erase && w->erase && !w->update.IsEmpty()) EraseNow(w);
    if (!Lookup(w)) return false;
    if (rect) *rect = w->update.IsEmpty() ? RECT{} : w->update.Bounds();
    return !w->update.IsEmpty();
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, bool erase) {
    Window* w = Lookup(hwnd);
    if (!w || !rgn) return ERROR;
    if (erase && w->erase && !w->update.IsEmpty()) EraseNow(w);
    if (!Lookup(w)) return ERROR;
    // Fills the caller's existing region instead of creating one.
    gdi::SetRegion(rgn, w->update);
    return RegionType(w->update);
}

bool UpdateWindow(HWND hwnd) {
    Window* w = Lookup(hwnd);
    if (!w) return false;
    // Invalidates nothing: windows that have no need to paint get no message.
    PaintNow(w, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return true;
}

bool LockWindowUpdate(HWND hwnd) {
    DesktopState& s = State();
    if (!hwnd) {
        Window* was = Lookup(s.locked);
        s.locked = nullptr;
        // What was drawn while locked never reached the screen: paint it all anew.
        if (was) RedrawWindow(was, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return true;
    }
    Window* w = Lookup(hwnd);
    // One window can be locked at a time, but a lock left by a destroyed window does not stand in
    // the way.
    if (!w || (s.locked && Lookup(s.locked))) return false;
    s.locked = w;
    return true;
}

}  // namespace user
