// What a window carries: styles, id, user data, procedure, properties, text, window region.
#include <algorithm>
#include <optional>

#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

// An unknown window and an unsupported index both answer 0, the same as a stored zero.
// GWL_HWNDPARENT goes through GetParent, so a popup reports its owner here.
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

// The old value is read through GetWindowLong before the switch writes. An unsupported index
// changes nothing and returns 0.
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    const LONG_PTR old = GetWindowLong(hwnd, index);
    switch (index) {
        case GWL_STYLE:
            // Clipping follows at once; the frame waits for SWP_FRAMECHANGED.
            w->style = DWORD(value);
            // Advancing the generation makes Refresh rebuild the cached visible regions at their
            // next use. Without it a window that just gained WS_CLIPCHILDREN would go on drawing
            // over its children.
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
            // Only the owner link of a top-level window changes here. For a child nothing is
            // written, yet its present parent is still returned; moving a child is SetParent's
            // work.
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

// A property stored as 0 reads the same as one never set.
std::intptr_t GetProp(HWND hwnd, const char* name) {
    Window* w = Lookup(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(name);
    return it == w->props.end() ? 0 : it->second;
}

// The value is handed back because the map does not own what it may point to; freeing that is the
// caller's job.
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
    // A string_view need not end in a zero, but WM_SETTEXT carries a bare char pointer, so a
    // terminated copy must live until Send returns.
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
    // The extra character is room for the terminator: for "Open" the length is 4, the buffer 5,
    // and the final resize brings it back to 4.
    std::string s(std::size_t(n) + 1, '\0');
    const int got = GetWindowText(hwnd, s.data(), n + 1);
    // The window procedure may copy less than it announced. A negative answer must become 0 before
    // the cast, or it would turn into a huge size.
    s.resize(std::size_t(std::max(0, got)));
    return s;
}

int GetWindowTextLength(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w ? int(Send(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// A null rgn leaves the optional empty, which removes the clipping. When 0 is returned, rgn has
// not been deleted and still belongs to the caller.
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
    // A window region that is present but empty gives NULLREGION, as distinct from ERROR for no
    // region at all.
    if (w->region->IsEmpty()) return NULLREGION;
    return w->region->IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace user
