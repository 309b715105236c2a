// Creating and destroying windows, showing them, their positions and the z-order.
#include <algorithm>

#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

bool IsTopmost(const Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

// Topmost windows stay in front of all others among the top-level windows.
void KeepBands(Window* parent) {
    // Only children of the desktop window have bands. The partition is stable, so the order inside
    // each band survives: A, T1, B, T2 with T1 and T2 topmost becomes T1, T2, A, B.
    if (!IsRoot(parent)) return;
    std::stable_partition(parent->children.begin(), parent->children.end(), IsTopmost);
}

// Takes w out of its parent's list but leaves w->parent set. The caller must insert it again, give
// it a new parent or free it.
void Unlink(Window* w) {
    auto& kids = w->parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), w), kids.end());
}

// Places w in its parent's z-order as SetWindowPos's insert-after value says.
void Reorder(Window* w, HWND after) {
    Window* parent = w->parent;
    auto& kids = parent->children;
    // Placing a window after itself must stop here: once unlinked, it could not be found again as
    // the insertion point.
    if (after == w) return;
    if (after == HWND_TOPMOST) {
        // The flag has to be set before KeepBands sorts by it. A child window gets no flag and
        // simply goes to the top of its siblings.
        if (IsRoot(parent)) w->exStyle |= WS_EX_TOPMOST;
        after = HWND_TOP;
    } else if (after == HWND_NOTOPMOST) {
        w->exStyle &= ~WS_EX_TOPMOST;
        after = HWND_TOP;
    }
    // The front of the list is only a first placement. With T topmost, raising B in T, A, B gives
    // B, T, A, and KeepBands then settles it as T, B, A.
    if (after == HWND_TOP) {
        Unlink(w);
        kids.insert(kids.begin(), w);
    } else if (after == HWND_BOTTOM) {
        // Were the topmost flag kept, KeepBands would lift the window back above the ordinary
        // ones.
        w->exStyle &= ~WS_EX_TOPMOST;
        Unlink(w);
        kids.push_back(w);
    } else {
        Window* a = Lookup(after);
        // An unknown window or one with another parent leaves the z-order as it was.
        if (!a || a->parent != parent) return;
        Unlink(w);
        // Searched only after Unlink, which shifts the list. The window a is still in it, since it
        // is a sibling and not w, so it + 1 is a valid place directly beneath it.
        auto it = std::find(kids.begin(), kids.end(), a);
        kids.insert(it + 1, w);
    }
    KeepBands(parent);
}

// Owned popups stay above their owner when it comes to the front.
void RaiseOwned(Window* w) {
    if (!IsTopLevel(w)) return;
    auto& kids = w->parent->children;
    // Gathered beforehand because the loop below rearranges the list being read. For the same
    // reason the position of w is looked up anew for each insertion.
    std::vector<Window*> owned;
    for (Window* k : kids)
        if (k->owner == w) owned.push_back(k);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        Window* o = *it;
        Unlink(o);
        auto pos = std::find(kids.begin(), kids.end(), w);
        kids.insert(pos, o);
    }
    KeepBands(w->parent);
}

// The procedure receives the window rectangle in parent coordinates and shrinks it to the client
// area, which is then made relative to the window. A rect of (100, 50, 400, 250) answered with
// (104, 73, 396, 246) gives the client (4, 23, 296, 196). w->rect must already hold the new size.
void RecalcFrame(Window* w) {
    RECT r = w->rect;
    Send(w, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
    RECT c{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    // Whatever the procedure answers, the client area ends up inside the window and never
    // inverted. Left and top come first, as they are the lower bounds for right and bottom.
    c.left = std::clamp(c.left, 0, std::max(0, w->Width()));
    c.top = std::clamp(c.top, 0, std::max(0, w->Height()));
    c.right = std::clamp(c.right, c.left, std::max(c.left, w->Width()));
    c.bottom = std::clamp(c.bottom, c.top, std::max(c.top, w->Height()));
    w->client = c;
    // The update region never reaches outside the client area.
    w->update = w->update.Intersect(RECT{0, 0, w->ClientWidth(), w->ClientHeight()});
}

// WM_DESTROY runs from parent to children, while the whole tree still exists. The child list is
// copied because handlers may destroy windows, and Lookup skips those already gone. Setting
// destroying first makes a DestroyWindow call from the child's own handler return false.
void SendDestroy(Window* w) {
    Send(w, WM_DESTROY, 0, 0);
    std::vector<Window*> kids = w->children;
    for (Window* k : kids)
        if (Lookup(k)) {
            k->destroying = true;
            SendDestroy(k);
        }
}

// The second pass runs the other way: children are freed before their parent gets WM_NCDESTROY.
// Timers and queued messages are dropped after that message, since its handler could still add
// some.
void FreeTree(Window* w) {
    std::vector<Window*> kids = w->children;
    for (Window* k : kids)
        if (Lookup(k)) FreeTree(k);
    Send(w, WM_NCDESTROY, 0, 0);
    DestroyTimersOf(w);
    RemoveMessagesOf(w);
    ForgetWindow(w, true);
    DesktopState& s = State();
    // Clears owner pointers that would otherwise dangle, for instance in a window that gained this
    // owner during the destroy messages.
    for (auto& [key, other] : s.windows)
        if (other->owner == w) other->owner = nullptr;
    if (w->parent) Unlink(w);
    // Erasing the map entry frees w, so the class count and the sibling list must be settled
    // before it. The count is what matches the increment in CreateWindowEx.
    w->cls->windows--;
    s.windows.erase(w);
    Changed();
}

// MAKELPARAM keeps 16 bits of each coordinate. Clamping turns 40000 into 32767, where plain
// truncation would read back as -25536.
int Limit16(int v) { return std::clamp(v, -32768, 32767); }

}  // namespace

// ---- Creation and destruction -----------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, std::intptr_t id, void* param) {
    DesktopState& s = State();
    WindowClass* cls = FindClass(className);
    if (!cls) return nullptr;
    Window* given = Lookup(parent);
    // A parent handle that is given but unknown fails the call instead of falling back to the
    // desktop.
    if (parent && !given) return nullptr;
    Window* realParent = s.root;
    Window* owner = nullptr;
    // A child needs a parent and lives in its client area. Any other window hangs under the
    // desktop, and the top-level window containing the given one becomes its owner, so a popup
    // created from a button belongs to the button's dialog.
    if (style & WS_CHILD) {
        if (!given) return nullptr;
        realParent = given;
    } else if (given && !IsRoot(given)) {
        owner = TopLevelOf(given);
    }
    const bool isTop = IsRoot(realParent);
    // The default marker in x also replaces y, and the one in width also replaces height. On a
    // 1024 by 768 desktop a top-level window gets 768 by 576; a child gets an empty size.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = isTop ? s.spec.width * 3 / 4 : 0;
        height = isTop ? s.spec.height * 3 / 4 : 0;
    }
    width = std::max(0, width);
    height = std::max(0, height);

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->serial = s.nextSerial++;
    w->cls = cls;
    w->parent = realParent;
    w->owner = owner;
    // The show states are held back so that the window stays hidden through its creation messages.
    // They are applied at the end from the style parameter, and ShowWindow then sees a real change
    // and sends WM_SHOWWINDOW.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->exStyle = exStyle;
    w->id = (style & WS_CHILD) ? id : 0;
    w->proc = cls->proc;
    w->rect = {x, y, x + width, y + height};
    w->normal = w->rect;
    // Provisional: the client area covers the whole window until RecalcFrame asks the procedure.
    w->client = {0, 0, width, height};
    cls->windows++;
    // The map owns the object from here on, and the raw pointer serves as the handle. This must
    // precede the first Send, so that handlers can already use the window.
    s.windows.emplace(w, std::move(owned));
    realParent->children.insert(realParent->children.begin(), w);
    KeepBands(realParent);
    Changed();

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hMenu = id;
    // Handlers see the window the caller passed, not the real parent, and below the full requested
    // style including the bits held back above.
    cs.hwndParent = given;
    cs.cx = width, cs.cy = height, cs.x = x, cs.y = y;
    cs.style = style;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // WM_NCCREATE refuses with 0, WM_CREATE with -1. Either way DestroyWindow undoes the
    // registration, and the window still receives its destroy messages.
    if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(w);
        return nullptr;
    }
    // A handler may have destroyed the window itself. The lookup is repeated after later messages
    // for the same reason.
    if (!Lookup(w)) return nullptr;
    RecalcFrame(w);
    Changed();
    if (Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    if (!Lookup(w)) return nullptr;
    Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->ClientWidth(), w->ClientHeight()));
    Send(w, WM_MOVE, 0, MAKELPARAM(Limit16(w->rect.left + w->client.left), Limit16(w->rect.top + w->client.top)));
    if (!Lookup(w)) return nullptr;
    if (style & WS_VISIBLE) {
        if (style & WS_MAXIMIZE) ShowWindow(w, SW_SHOWMAXIMIZED);
        else if (style & WS_MINIMIZE) ShowWindow(w, SW_SHOWMINIMIZED);
        else ShowWindow(w, SW_SHOW);
    } else if (style & WS_MINIMIZE) {
        // A window created hidden only remembers its state; its rectangle is not changed.
        w->style |= WS_MINIMIZE;
    } else if (style & WS_MAXIMIZE) {
        w->style |= WS_MAXIMIZE;
    }
    return Lookup(w) ? w : nullptr;
}

bool DestroyWindow(HWND hwnd) {
    Window* w = Lookup(hwnd);
    // The destroying flag stops a second run when a handler calls DestroyWindow on the same window
    // again.
    if (!w || IsRoot(w) || w->destroying) return false;
    w->destroying = true;
    // Owned windows go first, as they would be left without an owner.
    std::vector<Window*> owned;
    // Collected first because each DestroyWindow erases entries from this map.
    for (auto& [key, other] : State().windows)
        if (other->owner == w) owned.push_back(other.get());
    for (Window* o : owned) DestroyWindow(o);

    // Read before the window is hidden, then used to pass the activation on.
    const bool wasActive = State().active == w;
    // Hidden first, as Win32 does: the windows beneath repaint what it uncovers.
    if (w->style & WS_VISIBLE) WithExposure(true, nullptr, [&] { w->style &= ~WS_VISIBLE; });
    if (wasActive) ActivateNext(w);
    // Kept aside because w no longer exists after FreeTree. The MDI client is told only once the
    // child has left its list.
    Window* mdiClient = IsMdiChild(w) ? w->parent : nullptr;
    SendDestroy(w);
    if (!Lookup(w)) return true;
    FreeTree(w);
    if (mdiClient) MdiChildrenChanged(mdiClient);
    return true;
}

// ---- Showing and placing ----------------------------------------------------------------------

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Lookup(hwnd);
    if (!w || IsRoot(w)) return false;
    WINDOWPOS wp{w, insertAfter, x, y, cx, cy, flags};
    // The handler may edit wp, so everything below works from wp and its flags rather than from
    // the parameters.
    if (!(flags & SWP_NOSENDCHANGING)) Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!Lookup(w)) return false;
    flags = wp.flags;
    RECT r = w->rect;
    // Moving keeps the size: (10, 10, 110, 60) sent to 30, 15 is shifted by 20, 5 to (30, 15, 130,
    // 65). It comes before sizing, which measures from the new left and top.
    if (!(flags & SWP_NOMOVE)) r = base::OffsetRect(r, wp.x - r.left, wp.y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, wp.cx);
        r.bottom = r.top + std::max(0, wp.cy);
    }
    // Compared with the old rectangle, so asking for the present position or size does not count
    // as a change.
    const bool moved = r.left != w->rect.left || r.top != w->rect.top;
    const bool sized = r.right - r.left != w->Width() || r.bottom - r.top != w->Height();
    const bool show = (flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
    const bool hide = (flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
    const bool frame = (flags & SWP_FRAMECHANGED) != 0;
    // In these cases the contents cannot be kept and the window repaints whole. Either redraw
    // style of the class counts for a change in either dimension.
    const bool redrawAll = moved || frame || (sized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW)));
    const bool redraw = !(flags & SWP_NOREDRAW);
    const bool wasActive = State().active == w;
    const RECT oldClient = ScreenClient(w);

    // Z-order, rectangle, frame and visibility change within one exposure step, so the windows
    // around are compared once, before and after everything.
    WithExposure(redraw, redrawAll ? w : nullptr, [&] {
        if (!(flags & SWP_NOZORDER)) {
            Reorder(w, wp.hwndInsertAfter);
            if (wp.hwndInsertAfter == HWND_TOP && !(flags & SWP_NOOWNERZORDER)) RaiseOwned(w);
        }
        w->rect = r;
        // The restore rectangle follows ordinary moves only; a minimized or maximized window keeps
        // its earlier one.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = r;
        if (sized || frame) RecalcFrame(w);
        if (show) w->style |= WS_VISIBLE;
        if (hide) w->style &= ~WS_VISIBLE;
        if (frame && redraw) w->ncPaint = true;
    });
    // RecalcFrame sends a message, whose handler may have destroyed the window.
    if (!Lookup(w)) return true;
    if (sized && redraw && !redrawAll && Showing(w)) {
        // The frame moved with the edges: what was frame and is client now, and what was client
        // and is frame now, show something new although they stayed the window's.
        const RECT newClient = ScreenClient(w);
        // Take a 4 pixel frame and a client from 4 to 196 across. Widening the window from 200 to
        // 250 repaints 196 to 246, once frame and now client; narrowing it to 150 repaints 146 to
        // 150, once client and now frame.
        const gdi::Region area = gdi::Region(newClient).Subtract(oldClient).Union(
            gdi::Region(ScreenRect(w)).Subtract(newClient).Intersect(oldClient));
        if (!area.IsEmpty()) InvalidateScreenArea(w, area, true);
    }
    if (hide) {
        ForgetWindow(w, false);
        if (wasActive) ActivateNext(w);
    }
    // A call that leaves SWP_NOZORDER out is always reported, even if the order came out the same.
    // The flags sent are adjusted to tell what really moved or resized.
    if (moved || sized || show || hide || frame || !(flags & SWP_NOZORDER)) {
        WINDOWPOS done{w, wp.hwndInsertAfter, w->rect.left, w->rect.top, w->Width(), w->Height(), flags};
        if (!moved) done.flags |= SWP_NOMOVE;
        if (!sized) done.flags |= SWP_NOSIZE;
        Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    }
    if (!Lookup(w)) return true;
    // Without SWP_NOACTIVATE even a plain move activates a showing top-level window. It comes
    // last, after the new placement has been announced.
    if (!(flags & SWP_NOACTIVATE) && IsTopLevel(w) && Showing(w) && !hide) Activate(w, false);
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is left out, so a showing top-level window also becomes active.
bool BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool ShowWindow(HWND hwnd, int cmd) {
    Window* w = Lookup(hwnd);
    if (!w || IsRoot(w)) return false;
    const bool was = (w->style & WS_VISIBLE) != 0;
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE;
    const bool child = !IsTopLevel(w);

    // Children are shown in place: for them activation and z-order are always left alone, whatever
    // the command.
    auto showFlags = [&](bool activate) {
        UINT f = SWP_SHOWWINDOW | keep;
        if (!activate || child) f |= SWP_NOACTIVATE | SWP_NOZORDER;
        return f;
    };
    // Switches the state bits and returns the rectangle to use; the caller applies it. The bits
    // must change before SetWindowPos, which would otherwise record the maximized rectangle as the
    // one to restore.
    auto placeState = [&](DWORD state) {
        // Minimized and maximized windows keep the rectangle a restore goes back to.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = w->rect;
        RECT target = w->normal;
        if (state == WS_MAXIMIZE)
            target = IsMdiChild(w) ? MaximizedMdiRect(w)
                     : child       ? RECT{0, 0, w->parent->ClientWidth(), w->parent->ClientHeight()}
                                   : w->parent->rect;
        const DWORD before = w->style;
        w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state;
        if (before != w->style) Changed();
        return target;
    };
    // WM_SHOWWINDOW goes out before the change, and only when the visibility really differs from
    // what it was on entry.
    auto sendShow = [&](bool on) {
        if (on != was) Send(w, WM_SHOWWINDOW, on ? 1 : 0, 0);
    };

    switch (cmd) {
        case SW_HIDE:
            if (!was) return false;
            sendShow(false);
            SetWindowPos(w, nullptr, 0, 0, 0, 0, keep | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: {
            sendShow(true);
            const bool wasActive = State().active == w;
            if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = w->rect;
            // Minimizing leaves the rectangle alone. A top-level window vanishes because Showing
            // treats WS_MINIMIZE as hidden.
            WithExposure(true, nullptr, [&] {
                w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE | WS_VISIBLE;
            });
            if (!was && !child && cmd == SW_SHOWMINIMIZED) Activate(w, false);
            // SW_SHOWMINIMIZED lets the window stay active; the other two commands hand the
            // activation on.
            if (wasActive && cmd != SW_SHOWMINIMIZED) ActivateNext(w);
            // Sent by hand, since this path does not go through SetWindowPos.
            Send(w, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        }
        case SW_SHOWMAXIMIZED: {
            sendShow(true);
            RECT t = placeState(WS_MAXIMIZE);
            // A maximized MDI child comes to the top of its siblings, as the active one does.
            const UINT z = IsMdiChild(w) ? 0 : SWP_NOZORDER;
            SetWindowPos(w, HWND_TOP, t.left, t.top, t.right - t.left, t.bottom - t.top,
                         SWP_SHOWWINDOW | SWP_FRAMECHANGED | (child ? SWP_NOACTIVATE | z : 0));
            break;
        }
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWNOACTIVATE: {
            sendShow(true);
            const bool activate = cmd != SW_SHOWNOACTIVATE;
            if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
                RECT t = placeState(0);
                // Removing the keep flags lets the restored position and size take effect;
                // showFlags would otherwise suppress both.
                SetWindowPos(w, HWND_TOP, t.left, t.top, t.right - t.left, t.bottom - t.top,
                             showFlags(activate) & ~keep);
                // A restored window shows wholly anew.
                RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            } else {
                SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, showFlags(activate));
            }
            break;
        }
        case SW_SHOW:
            sendShow(true);
            SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, showFlags(true));
            break;
        case SW_SHOWNA:
            sendShow(true);
            // Unlike SW_SHOWNOACTIVATE, this does not restore a minimized or maximized window.
            SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, showFlags(false) | SWP_NOZORDER);
            break;
        default:
            return was;
    }
    // The messages above may have destroyed the window, hence the lookup.
    if (Lookup(w) && IsMdiChild(w)) MdiChildrenChanged(w->parent);
    return was;
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = Lookup(child);
    Window* p = LookupOrRoot(newParent);
    if (!w || !p || IsRoot(w) || w == p) return nullptr;
    // Walks up from the new parent; meeting w there means it lies inside w's own subtree.
    for (Window* a = p; a; a = a->parent)
        if (a == w) return nullptr;  // would make a cycle
    Window* old = w->parent;
    if (old == p) return old;
    const bool wasActive = State().active == w;
    // The rectangle keeps its numbers but now counts from the new parent's client area, so the
    // window usually shifts on screen and is passed as the moved one. Its styles are not touched.
    WithExposure(true, w, [&] {
        Unlink(w);
        w->parent = p;
        p->children.insert(p->children.begin(), w);
        KeepBands(p);
        // Owners belong to top-level windows, so one that moves inside another window loses its
        // owner, and below it gives up the activation.
        if (!IsRoot(p)) w->owner = nullptr;
    });
    if (wasActive && !IsTopLevel(w)) ActivateNext(w);
    return old;
}

}  // namespace user
