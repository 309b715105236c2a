// Window classes, creation and destruction, showing, positions and the z-order.
#include <algorithm>
#include <cstring>

#include "platform/base/Exception.h"
#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

WindowClass* FindClass(const char* name) {
    if (!name) return nullptr;
    auto& classes = State().classes;
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second.get();
}

bool IsTopmost(const Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

// Topmost windows stay in front of all others among the top-level windows.
void KeepBands(Window* parent) {
    if (!IsRoot(parent)) return;
    std::stable_partition(parent->children.begin(), parent->children.end(), IsTopmost);
}

void Unlink(Window* w) {
    auto& kids = w->parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), w), kids.end());
}

// Places w in its parent's z-order as SetWindowPos's insert-after value says.
void Reorder(Window* w, HWND after) {
    Window* parent = w->parent;
    auto& kids = parent->children;
    if (after == w) return;
    if (after == HWND_TOPMOST) {
        if (IsRoot(parent)) w->exStyle |= WS_EX_TOPMOST;
        after = HWND_TOP;
    } else if (after == HWND_NOTOPMOST) {
        w->exStyle &= ~WS_EX_TOPMOST;
        after = HWND_TOP;
    }
    if (after == HWND_TOP) {
        Unlink(w);
        kids.insert(kids.begin(), w);
    } else if (after == HWND_BOTTOM) {
        w->exStyle &= ~WS_EX_TOPMOST;
        Unlink(w);
        kids.push_back(w);
    } else {
        Window* a = Lookup(after);
        if (!a || a->parent != parent) return;
        Unlink(w);
        auto it = std::find(kids.begin(), kids.end(), a);
        kids.insert(it + 1, w);
    }
    KeepBands(parent);
}

// Owned popups stay above their owner when it comes to the front.
void RaiseOwned(Window* w) {
    if (!IsTopLevel(w)) return;
    auto& kids = w->parent->children;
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

void RecalcFrame(Window* w) {
    RECT r = w->rect;
    Send(w, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
    RECT c{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    c.left = std::clamp(c.left, 0, std::max(0, w->Width()));
    c.top = std::clamp(c.top, 0, std::max(0, w->Height()));
    c.right = std::clamp(c.right, c.left, std::max(c.left, w->Width()));
    c.bottom = std::clamp(c.bottom, c.top, std::max(c.top, w->Height()));
    w->client = c;
    // The update region never reaches outside the client area.
    w->update = w->update.Intersect(RECT{0, 0, w->ClientWidth(), w->ClientHeight()});
}

void SendDestroy(Window* w) {
    Send(w, WM_DESTROY, 0, 0);
    std::vector<Window*> kids = w->children;
    for (Window* k : kids)
        if (Lookup(k)) {
            k->destroying = true;
            SendDestroy(k);
        }
}

void FreeTree(Window* w) {
    std::vector<Window*> kids = w->children;
    for (Window* k : kids)
        if (Lookup(k)) FreeTree(k);
    Send(w, WM_NCDESTROY, 0, 0);
    DestroyTimersOf(w);
    RemoveMessagesOf(w);
    ForgetWindow(w, true);
    DesktopState& s = State();
    for (auto& [key, other] : s.windows)
        if (other->owner == w) other->owner = nullptr;
    if (w->parent) Unlink(w);
    w->cls->windows--;
    s.windows.erase(w);
    Changed();
}

int Limit16(int v) { return std::clamp(v, -32768, 32767); }

}  // namespace

// ---- Classes ---------------------------------------------------------------------------------

std::uint16_t RegisterClass(const WNDCLASS& wc) {
    if (!wc.lpszClassName || !*wc.lpszClassName || !wc.lpfnWndProc) return 0;
    DesktopState& s = State();
    if (FindClass(wc.lpszClassName)) return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->background = wc.hbrBackground;
    cls->cursor = wc.hCursor;
    cls->atom = s.nextAtom++;
    const std::uint16_t atom = cls->atom;
    s.classes.emplace(cls->name, std::move(cls));
    return atom;
}

bool UnregisterClass(const char* className) {
    WindowClass* cls = FindClass(className);
    if (!cls || cls->windows > 0 || cls == State().root->cls) return false;
    State().classes.erase(cls->name);
    return true;
}

bool GetClassInfo(const char* className, WNDCLASS* out) {
    WindowClass* cls = FindClass(className);
    if (!cls || !out) return false;
    out->style = cls->style;
    out->lpfnWndProc = cls->proc;
    out->hbrBackground = cls->background;
    out->hCursor = cls->cursor;
    out->lpszClassName = cls->name.c_str();
    return true;
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    Window* w = Lookup(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    const int n = std::min<int>(int(w->cls->name.size()), size - 1);
    std::memcpy(buffer, w->cls->name.data(), std::size_t(n));
    buffer[n] = 0;
    return n;
}

std::string GetClassName(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w ? w->cls->name : std::string();
}

LONG_PTR GetClassLong(HWND hwnd, int index) {
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    switch (index) {
        case GCL_HBRBACKGROUND: return reinterpret_cast<LONG_PTR>(w->cls->background);
        case GCL_HCURSOR: return reinterpret_cast<LONG_PTR>(w->cls->cursor);
        case GCL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->cls->proc);
        case GCL_STYLE: return LONG_PTR(w->cls->style);
        default: return 0;
    }
}

LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    const LONG_PTR old = GetClassLong(hwnd, index);
    switch (index) {
        case GCL_HBRBACKGROUND: w->cls->background = reinterpret_cast<HBRUSH>(value); break;
        case GCL_HCURSOR: w->cls->cursor = reinterpret_cast<HCURSOR>(value); break;
        case GCL_WNDPROC: w->cls->proc = reinterpret_cast<WNDPROC>(value); break;
        case GCL_STYLE: w->cls->style = UINT(value); break;
        default: return 0;
    }
    return old;
}

// ---- Creation and destruction -----------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, std::intptr_t id, void* param) {
    DesktopState& s = State();
    WindowClass* cls = FindClass(className);
    if (!cls) return nullptr;
    Window* given = Lookup(parent);
    if (parent && !given) return nullptr;
    Window* realParent = s.root;
    Window* owner = nullptr;
    if (style & WS_CHILD) {
        if (!given) return nullptr;
        realParent = given;
    } else if (given && !IsRoot(given)) {
        owner = TopLevelOf(given);
    }
    const bool isTop = IsRoot(realParent);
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
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->exStyle = exStyle;
    w->id = (style & WS_CHILD) ? id : 0;
    w->proc = cls->proc;
    w->rect = {x, y, x + width, y + height};
    w->normal = w->rect;
    w->client = {0, 0, width, height};
    cls->windows++;
    s.windows.emplace(w, std::move(owned));
    realParent->children.insert(realParent->children.begin(), w);
    KeepBands(realParent);
    Changed();

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hMenu = id;
    cs.hwndParent = given;
    cs.cx = width, cs.cy = height, cs.x = x, cs.y = y;
    cs.style = style;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(w);
        return nullptr;
    }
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
        w->style |= WS_MINIMIZE;
    } else if (style & WS_MAXIMIZE) {
        w->style |= WS_MAXIMIZE;
    }
    return Lookup(w) ? w : nullptr;
}

bool DestroyWindow(HWND hwnd) {
    Window* w = Lookup(hwnd);
    if (!w || IsRoot(w) || w->destroying) return false;
    w->destroying = true;
    // Owned windows go first, as they would be left without an owner.
    std::vector<Window*> owned;
    for (auto& [key, other] : State().windows)
        if (other->owner == w) owned.push_back(other.get());
    for (Window* o : owned) DestroyWindow(o);

    const bool wasActive = State().active == w;
    // Hidden first, as Win32 does: the windows beneath repaint what it uncovers.
    if (w->style & WS_VISIBLE) WithExposure(true, nullptr, [&] { w->style &= ~WS_VISIBLE; });
    if (wasActive) ActivateNext(w);
    SendDestroy(w);
    if (!Lookup(w)) return true;
    FreeTree(w);
    return true;
}

// ---- Showing and placing ----------------------------------------------------------------------

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Lookup(hwnd);
    if (!w || IsRoot(w)) return false;
    WINDOWPOS wp{w, insertAfter, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING)) Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!Lookup(w)) return false;
    flags = wp.flags;
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) r = base::OffsetRect(r, wp.x - r.left, wp.y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, wp.cx);
        r.bottom = r.top + std::max(0, wp.cy);
    }
    const bool moved = r.left != w->rect.left || r.top != w->rect.top;
    const bool sized = r.right - r.left != w->Width() || r.bottom - r.top != w->Height();
    const bool show = (flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
    const bool hide = (flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
    const bool frame = (flags & SWP_FRAMECHANGED) != 0;
    const bool redrawAll = moved || frame || (sized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW)));
    const bool redraw = !(flags & SWP_NOREDRAW);
    const bool wasActive = State().active == w;

    WithExposure(redraw, redrawAll ? w : nullptr, [&] {
        if (!(flags & SWP_NOZORDER)) {
            Reorder(w, wp.hwndInsertAfter);
            if (wp.hwndInsertAfter == HWND_TOP && !(flags & SWP_NOOWNERZORDER)) RaiseOwned(w);
        }
        w->rect = r;
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = r;
        if (sized || frame) RecalcFrame(w);
        if (show) w->style |= WS_VISIBLE;
        if (hide) w->style &= ~WS_VISIBLE;
        if (frame && redraw) w->ncPaint = true;
    });
    if (!Lookup(w)) return true;
    if (hide) {
        ForgetWindow(w, false);
        if (wasActive) ActivateNext(w);
    }
    if (moved || sized || show || hide || frame || !(flags & SWP_NOZORDER)) {
        WINDOWPOS done{w, wp.hwndInsertAfter, w->rect.left, w->rect.top, w->Width(), w->Height(), flags};
        if (!moved) done.flags |= SWP_NOMOVE;
        if (!sized) done.flags |= SWP_NOSIZE;
        Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    }
    if (!Lookup(w)) return true;
    if (!(flags & SWP_NOACTIVATE) && IsTopLevel(w) && Showing(w) && !hide) Activate(w, false);
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool ShowWindow(HWND hwnd, int cmd) {
    Window* w = Lookup(hwnd);
    if (!w || IsRoot(w)) return false;
    const bool was = (w->style & WS_VISIBLE) != 0;
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE;
    const bool child = !IsTopLevel(w);

    auto showFlags = [&](bool activate) {
        UINT f = SWP_SHOWWINDOW | keep;
        if (!activate || child) f |= SWP_NOACTIVATE | SWP_NOZORDER;
        return f;
    };
    auto placeState = [&](DWORD state) {
        // Minimized and maximized windows keep the rectangle a restore goes back to.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = w->rect;
        RECT target = w->normal;
        if (state == WS_MAXIMIZE)
            target = child ? RECT{0, 0, w->parent->ClientWidth(), w->parent->ClientHeight()} : w->parent->rect;
        const DWORD before = w->style;
        w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state;
        if (before != w->style) Changed();
        return target;
    };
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
            WithExposure(true, nullptr, [&] {
                w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE | WS_VISIBLE;
            });
            if (!was && !child && cmd == SW_SHOWMINIMIZED) Activate(w, false);
            if (wasActive && cmd != SW_SHOWMINIMIZED) ActivateNext(w);
            Send(w, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        }
        case SW_SHOWMAXIMIZED: {
            sendShow(true);
            RECT t = placeState(WS_MAXIMIZE);
            SetWindowPos(w, HWND_TOP, t.left, t.top, t.right - t.left, t.bottom - t.top,
                         SWP_SHOWWINDOW | SWP_FRAMECHANGED | (child ? SWP_NOACTIVATE | SWP_NOZORDER : 0));
            break;
        }
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWNOACTIVATE: {
            sendShow(true);
            const bool activate = cmd != SW_SHOWNOACTIVATE;
            if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
                RECT t = placeState(0);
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
            SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, showFlags(false) | SWP_NOZORDER);
            break;
        default:
            return was;
    }
    return was;
}

// ---- Relations ----------------------------------------------------------------------------------

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = LookupOrRoot(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER) return w->owner;
    if (!w->parent) return nullptr;
    const auto& kids = w->parent->children;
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
            Window* t = TopLevelOf(w);
            while (t->owner) t = t->owner;
            return t;
        }
        default: return nullptr;
    }
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = Lookup(child);
    Window* p = LookupOrRoot(newParent);
    if (!w || !p || IsRoot(w) || w == p) return nullptr;
    for (Window* a = p; a; a = a->parent)
        if (a == w) return nullptr;  // would make a cycle
    Window* old = w->parent;
    if (old == p) return old;
    const bool wasActive = State().active == w;
    WithExposure(true, w, [&] {
        Unlink(w);
        w->parent = p;
        p->children.insert(p->children.begin(), w);
        KeepBands(p);
        if (!IsRoot(p)) w->owner = nullptr;
    });
    if (wasActive && !IsTopLevel(w)) ActivateNext(w);
    return old;
}

HWND GetDesktopWindow() { return State().root; }

bool IsWindow(HWND hwnd) { return Lookup(hwnd) != nullptr; }

bool IsWindowVisible(HWND hwnd) {
    Window* w = Lookup(hwnd);
    if (!w) return false;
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
    for (Window* a = w; a && (a->style & WS_CHILD); a = a->parent)
        if (a->parent == p) return true;
    return false;
}

bool EnableWindow(HWND hwnd, bool enable) {
    Window* w = Lookup(hwnd);
    if (!w) return false;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        DesktopState& s = State();
        if (s.capture && (s.capture == w || IsChild(w, s.capture))) ReleaseCapture();
        if (s.focus && (s.focus == w || IsChild(w, s.focus))) SetFocus(nullptr);
    }
    Send(w, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w && !(w->style & WS_DISABLED);
}

// ---- Window data --------------------------------------------------------------------------------

LONG_PTR GetWindowLong(HWND hwnd, int index) {
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE: return LONG_PTR(w->style);
        case GWL_EXSTYLE: return LONG_PTR(w->exStyle);
        case GWL_ID: return w->id;
        case GWLP_USERDATA: return w->userData;
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(static_cast<HWND>(GetParent(w)));
        default: return 0;
    }
}

LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    const LONG_PTR old = GetWindowLong(hwnd, index);
    switch (index) {
        case GWL_STYLE:
            // Clipping follows at once; the frame waits for SWP_FRAMECHANGED.
            w->style = DWORD(value);
            Changed();
            break;
        case GWL_EXSTYLE:
            // The topmost band is changed only through SetWindowPos.
            w->exStyle = (DWORD(value) & ~WS_EX_TOPMOST) | (w->exStyle & WS_EX_TOPMOST);
            Changed();
            break;
        case GWL_ID: w->id = value; break;
        case GWLP_USERDATA: w->userData = value; break;
        case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
        case GWL_HWNDPARENT:
            if (IsTopLevel(w)) w->owner = Lookup(reinterpret_cast<HWND>(value));
            break;
        default: return 0;
    }
    return old;
}

bool SetProp(HWND hwnd, const char* name, std::intptr_t value) {
    Window* w = Lookup(hwnd);
    if (!w || !name) return false;
    w->props[name] = value;
    return true;
}

std::intptr_t GetProp(HWND hwnd, const char* name) {
    Window* w = Lookup(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(name);
    return it == w->props.end() ? 0 : it->second;
}

std::intptr_t RemoveProp(HWND hwnd, const char* name) {
    Window* w = Lookup(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(name);
    if (it == w->props.end()) return 0;
    const std::intptr_t v = it->second;
    w->props.erase(it);
    return v;
}

bool SetWindowText(HWND hwnd, std::string_view text) {
    Window* w = Lookup(hwnd);
    if (!w) return false;
    const std::string copy(text);
    return Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) != 0;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    Window* w = Lookup(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    return int(Send(w, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

std::string GetWindowText(HWND hwnd) {
    const int n = GetWindowTextLength(hwnd);
    if (n <= 0) return {};
    std::string s(std::size_t(n) + 1, '\0');
    const int got = GetWindowText(hwnd, s.data(), n + 1);
    s.resize(std::size_t(std::max(0, got)));
    return s;
}

int GetWindowTextLength(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w ? int(Send(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

int SetWindowRgn(HWND hwnd, HRGN rgn, bool redraw) {
    Window* w = Lookup(hwnd);
    if (!w || IsRoot(w)) return 0;
    std::optional<gdi::Region> region;
    if (rgn) {
        region = gdi::RegionOf(rgn);
        gdi::DeleteObject(rgn);  // the window owns it now
    }
    WithExposure(redraw, nullptr, [&] { w->region = std::move(region); });
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
    Window* w = Lookup(hwnd);
    if (!w || !rgn || !w->region) return ERROR;
    gdi::SetRegion(rgn, *w->region);
    if (w->region->IsEmpty()) return NULLREGION;
    return w->region->IsRect() ? SIMPLEREGION : COMPLEXREGION;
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
    const int dx = oa.x - ob.x, dy = oa.y - ob.y;
    for (int i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return int(MAKELPARAM(dx, dy));
}

namespace {
Window* Deepest(Window* w, POINT p) {
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE)) continue;
        if (IsTopLevel(c) && (c->style & WS_MINIMIZE)) continue;
        if (!IsTopLevel(c) && (c->style & WS_DISABLED)) continue;
        if (!Shape(c).Contains(p)) continue;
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
        if (className && (less(w->cls->name, className) || less(className, w->cls->name))) continue;
        if (windowName && w->text != windowName) continue;
        return w;
    }
    return nullptr;
}

std::vector<HWND> EnumTopLevelWindows() {
    const auto& kids = State().root->children;
    return {kids.begin(), kids.end()};
}

std::vector<HWND> EnumChildWindows(HWND parent) {
    Window* w = LookupOrRoot(parent);
    if (!w) return {};
    return {w->children.begin(), w->children.end()};
}

}  // namespace user
