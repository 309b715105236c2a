// How windows stand to each other and to the screen: tree and z-order walks, visibility and
// state queries, coordinates and hit testing.
#include <algorithm>

#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

// Children are held from the top of the z-order down, so the front is the topmost and "next" means
// further beneath. The child and owner queries come before the parent test because they need no
// siblings and so also work for a window without a parent.
HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = LookupOrRoot(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER) return w->owner;
    if (!w->parent) return nullptr;
    const auto& kids = w->parent->children;
    // A window whose parent is set must also be in that parent's list: the cases below step from
    // this position without testing for end().
    auto it = std::find(kids.begin(), kids.end(), w);
    switch (cmd) {
        case GW_HWNDFIRST: return kids.front();
        case GW_HWNDLAST: return kids.back();
        case GW_HWNDNEXT: return (it + 1 == kids.end()) ? nullptr : *(it + 1);
        case GW_HWNDPREV: return it == kids.begin() ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : State().root, GW_CHILD); }

HWND GetParent(HWND hwnd) {
    Window* w = Lookup(hwnd);
    if (!w || IsRoot(w)) return nullptr;
    // The answer depends on the style, not on the links alone: a top-level window reports its
    // owner, or null, although its tree parent is the root. GA_PARENT below reports the tree
    // parent instead.
    if (w->style & WS_CHILD) return w->parent;
    return w->owner;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = Lookup(hwnd);
    if (!w || IsRoot(w)) return nullptr;
    switch (flags) {
        case GA_PARENT: return w->parent;
        case GA_ROOT: return TopLevelOf(w);
        case GA_ROOTOWNER: {
            // Only owner links are followed from here on, so the chain of owners must not form a
            // loop.
            Window* t = TopLevelOf(w);
            while (t->owner) t = t->owner;
            return t;
        }
        default: return nullptr;
    }
}

HWND GetDesktopWindow() { return State().root; }

bool IsWindow(HWND hwnd) { return Lookup(hwnd) != nullptr; }

bool IsWindowVisible(HWND hwnd) {
    Window* w = Lookup(hwnd);
    if (!w) return false;
    // The walk includes the root, so that too must carry WS_VISIBLE. Being covered or off the
    // screen plays no part.
    for (Window* a = w; a; a = a->parent)
        if (!(a->style & WS_VISIBLE)) return false;
    return true;
}

bool IsIconic(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

bool IsZoomed(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

bool IsChild(HWND parent, HWND hwnd) {
    Window* p = Lookup(parent);
    Window* w = Lookup(hwnd);
    if (!p || !w) return false;
    // The climb stops at the first window without WS_CHILD, so it never passes from a top-level
    // window to the root or to an owner. A window is not its own child.
    for (Window* a = w; a && (a->style & WS_CHILD); a = a->parent)
        if (a->parent == p) return true;
    return false;
}

// Returns whether the window was disabled before, not whether the call succeeded; false also
// stands for an unknown window.
bool EnableWindow(HWND hwnd, bool enable) {
    Window* w = Lookup(hwnd);
    if (!w) return false;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // No change of state means no WM_ENABLE: enabling an enabled window compares true with true
    // and leaves here with false.
    if (enable == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        DesktopState& s = State();
        // IsChild leaves out the window itself, hence the separate equality test here and for the
        // focus.
        if (s.capture && (s.capture == w || IsChild(w, s.capture))) ReleaseCapture();
        if (s.focus && (s.focus == w || IsChild(w, s.focus))) SetFocus(nullptr);
    }
    // Sent last, so the handler finds the style, capture and focus already settled.
    Send(w, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w && !(w->style & WS_DISABLED);
}

// ---- Geometry -----------------------------------------------------------------------------------

bool GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = LookupOrRoot(hwnd);
    if (!w || !rect) return false;
    *rect = ScreenRect(w);
    return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = LookupOrRoot(hwnd);
    if (!w || !rect) return false;
    *rect = {0, 0, w->ClientWidth(), w->ClientHeight()};
    return true;
}

bool ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = LookupOrRoot(hwnd);
    if (!w || !point) return false;
    const POINT o = ClientOrigin(w);
    point->x += o.x;
    point->y += o.y;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = LookupOrRoot(hwnd);
    if (!w || !point) return false;
    const POINT o = ClientOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
    return true;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, int count) {
    Window* a = LookupOrRoot(from);
    Window* b = LookupOrRoot(to);
    if (!a || !b) return 0;
    const POINT oa = ClientOrigin(a);
    const POINT ob = ClientOrigin(b);
    // With client origins (100, 50) and (30, 20) the shift is (70, 30), so point (5, 5) becomes
    // (75, 35).
    const int dx = oa.x - ob.x, dy = oa.y - ob.y;
    for (int i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Each shift is cut to 16 bits. Zero is ambiguous: an unknown window gives it, and so do two
    // equal origins.
    return int(MAKELPARAM(dx, dy));
}

namespace {
// Takes a screen point and returns the first hit from the top down, or null if no child of `w` is
// hit.
Window* Deepest(Window* w, POINT p) {
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE)) continue;
        if (IsTopLevel(c) && (c->style & WS_MINIMIZE)) continue;
        // A disabled child lets the point through to what lies beneath it or to its parent, while
        // a disabled top-level window is still hit.
        if (!IsTopLevel(c) && (c->style & WS_DISABLED)) continue;
        if (!Shape(c).Contains(p)) continue;
        // Descends only inside the client area; a point on the frame belongs to the window itself,
        // even where a child's shape would reach.
        if (base::PtInRect(ScreenClient(c), p))
            if (Window* d = Deepest(c, p)) return d;
        return c;
    }
    return nullptr;
}
}  // namespace

HWND WindowFromPoint(POINT p) {
    DesktopState& s = State();
    if (Window* w = Deepest(s.root, p)) return w;
    return s.root;
}

HWND ChildWindowFromPoint(HWND parent, POINT p) { return ChildWindowFromPointEx(parent, p, CWP_ALL); }

HWND ChildWindowFromPointEx(HWND parent, POINT p, UINT flags) {
    Window* w = LookupOrRoot(parent);
    if (!w) return nullptr;
    // The point is in client coordinates here. Outside the client area the answer is null; inside
    // it, but on no child, it is the parent itself.
    if (!base::PtInRect({0, 0, w->ClientWidth(), w->ClientHeight()}, p)) return nullptr;
    const POINT o = ClientOrigin(w);
    const POINT sp{p.x + o.x, p.y + o.y};
    for (Window* c : w->children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
        if (Shape(c).Contains(sp)) return c;
    }
    return w;
}

HWND FindWindow(const char* className, const char* windowName) {
    CaseInsensitiveLess less;
    for (Window* w : State().root->children) {
        // Neither name sorting before the other means they are equal apart from case. A null class
        // or title matches any window.
        if (className && (less(w->cls->name, className) || less(className, w->cls->name))) continue;
        if (windowName && w->text != windowName) continue;
        return w;
    }
    return nullptr;
}

std::vector<HWND> EnumTopLevelWindows() {
    const auto& kids = State().root->children;
    // A copy, so the caller's loop survives changes to the z-order, though a window in it may be
    // gone by the time it is reached.
    return {kids.begin(), kids.end()};
}

std::vector<HWND> EnumChildWindows(HWND parent) {
    Window* w = LookupOrRoot(parent);
    if (!w) return {};
    return {w->children.begin(), w->children.end()};
}

}  // namespace user
