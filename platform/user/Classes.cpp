// Window classes: registration, lookup and the class data of a window.
#include <cstring>

#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace detail {

// The pointer is borrowed from the class table and is good until UnregisterClass erases the class.
WindowClass* FindClass(const char* name) {
    if (!name) return nullptr;
    auto& classes = State().classes;
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second.get();
}

}  // namespace detail

// Answers the new class's atom, or 0 when the name is missing, empty or taken, or there is no
// procedure. A class already registered under the name stays as it was.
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
    // Copied out first, because cls is null once it has been moved into the table.
    const std::uint16_t atom = cls->atom;
    s.classes.emplace(cls->name, std::move(cls));
    return atom;
}

bool UnregisterClass(const char* className) {
    WindowClass* cls = FindClass(className);
    // Windows point straight at their class, so it must outlive the last of them. The root
    // window's class is never removed.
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
    // Points into the class's own string, so the caller may use it only while the class stays
    // registered.
    out->lpszClassName = cls->name.c_str();
    return true;
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    Window* w = Lookup(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // One byte is kept for the terminator: with size 4, "Button" becomes "But" and the result is
    // 3.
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

// The value goes into the class that w shares with its other windows, so it holds for them too.
// Nothing is repainted here; a new background brush shows at the next erase. The result is the old
// value, which may itself be 0, as it is for an unknown window or index.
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

}  // namespace user
