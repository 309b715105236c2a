// Keyboard state, focus and activation, mouse capture, the cursor and the caret.
#include <algorithm>
#include <array>

#include "platform/user/DesktopState.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

// An HCURSOR from LoadCursor() is the address of an entry here, so it stays valid for the whole
// run and needs no release.
constexpr std::array<Cursor, 7> kCursors{Cursor(IDC_ARROW), Cursor(IDC_IBEAM), Cursor(IDC_WAIT), Cursor(IDC_CROSS),
                                         Cursor(IDC_SIZEALL), Cursor(IDC_NO), Cursor(IDC_HAND)};


// Inverting the same pixels twice restores them, so this one routine both draws and erases.
// Position and size must therefore not change while the caret is drawn, and c.drawn has to record
// which state the pixels are in.
void InvertCaret() {
    Caret& c = State().caret;
    const WindowDC dc(c.window, SystemImports());
    if (!dc.get()) return;
    gdi::PatBlt(dc.get(), c.pos.x, c.pos.y, c.width, c.height, gdi::DSTINVERT);
}

void DrawCaret() {
    Caret& c = State().caret;
    // The drawn test matters: a second inversion would wipe the caret out instead of drawing it.
    if (!c.window || c.drawn || c.hidden > 0) return;
    InvertCaret();
    c.drawn = true;
}

void EraseCaret() {
    Caret& c = State().caret;
    if (!c.window || !c.drawn) return;
    InvertCaret();
    c.drawn = false;
}

}  // namespace

namespace detail {

// Makes w's top-level window active, or with null leaves none active. A disabled window is refused
// before anything changes. If the window is already active, no activation messages are sent and at
// most its place in the z-order changes.
bool Activate(Window* w, bool bringToTop) {
    DesktopState& s = State();
    if (w && !IsTopLevel(w)) w = TopLevelOf(w);
    if (w && (w->style & WS_DISABLED)) return false;
    Window* old = Lookup(s.active);
    if (w == old) {
        if (w && bringToTop) SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return true;
    }
    // Stored before the messages, so handlers that ask for the active window already see the new
    // one.
    s.active = w;
    if (old) {
        Send(old, WM_NCACTIVATE, 0, 0);
        Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(w));
    }
    // The old window's handlers may have destroyed w, so it is looked up again. Either way focus
    // is dropped, but only a requested deactivation (w null) counts as success.
    if (!w || !Lookup(w)) {
        if (s.focus) SetFocus(nullptr);
        return w == nullptr;
    }
    if (bringToTop) SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Send(w, WM_NCACTIVATE, 1, 0);
    Send(w, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    return true;
}

// Prefers the owner of the leaving window, then the first eligible window in the root's child
// list. Hidden, minimized, disabled or dying windows are passed over.
void ActivateNext(Window* leaving) {
    DesktopState& s = State();
    auto eligible = [&](Window* w) {
        return w && w != leaving && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) &&
               !(w->style & WS_DISABLED);
    };
    Window* next = nullptr;
    if (leaving && eligible(leaving->owner)) next = leaving->owner;
    if (!next)
        for (Window* w : s.root->children)
            if (eligible(w)) {
                next = w;
                break;
            }
    // With active cleared first, Activate() finds no old window and sends the leaving one no
    // deactivation messages.
    if (s.active == leaving) s.active = nullptr;
    Activate(next, false);
}

// Drops the desktop's references to w, and for focus, capture and hover also those to its
// descendants. A destroyed window loses focus silently, whereas otherwise SetFocus(nullptr) sends
// WM_KILLFOCUS. Capture goes without a message in both cases.
void ForgetWindow(Window* w, bool destroyed) {
    DesktopState& s = State();
    if (s.focus && InSubtree(s.focus, w)) {
        if (destroyed) s.focus = nullptr;
        else SetFocus(nullptr);
    }
    if (s.capture && InSubtree(s.capture, w)) s.capture = nullptr;
    if (s.hover && InSubtree(s.hover, w)) s.hover = nullptr;
    if (s.locked == w) s.locked = nullptr;
    if (destroyed) {
        if (s.active == w) s.active = nullptr;
        if (s.caret.window == w) {
            // Must come before the reset, since erasing needs the caret's old position, size and
            // drawn flag.
            EraseCaret();
            s.caret = {};
        }
    }
}

void HideCaretFor(Window* w) {
    if (State().caret.window == w) HideCaret(w);
}

void ShowCaretFor(Window* w) {
    if (State().caret.window == w) ShowCaret(w);
}

void RefreshCursor() {
    DesktopState& s = State();
    // Showing needs both a cursor and a count of at least 0. The host is told only when the answer
    // changes.
    const bool visible = s.cursor != nullptr && s.showCount >= 0;
    if (s.host.CursorVisible() != visible) s.host.SetCursorVisible(visible);
}

}  // namespace detail

std::int16_t GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    // Only the top bit is reported, which makes the result negative for a key that is down. No
    // toggle state is given in the low bit.
    return State().keys[std::size_t(virtualKey)] ? std::int16_t(0x8000u) : std::int16_t(0);
}

std::int16_t GetAsyncKeyState(int virtualKey) {
    // Takes in waiting input first; GetKeyState() alone reads the table as it stands.
    PumpInput();
    return GetKeyState(virtualKey);
}

HWND SetFocus(HWND hwnd) {
    DesktopState& s = State();
    Window* target = nullptr;
    if (hwnd) {
        target = Lookup(hwnd);
        if (!target) return nullptr;
        Window* top = TopLevelOf(target);
        // Activation comes first and runs handlers that may move the focus or destroy the target.
        // That is why the target is checked again and the old focus is read only afterwards.
        if (top && s.active != top) Activate(top, true);
        if (!Lookup(target)) return nullptr;
    }
    Window* old = Lookup(s.focus);
    if (old == target) return old;
    s.focus = target;
    if (old) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(target), 0);
    // A WM_KILLFOCUS handler may have set the focus elsewhere; this window must then not be told
    // that it has it.
    if (target && s.focus == target) Send(target, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return Lookup(State().focus); }

HWND SetActiveWindow(HWND hwnd) {
    Window* old = Lookup(State().active);
    Window* w = Lookup(hwnd);
    if (hwnd && !w) return nullptr;
    Activate(w, true);
    return old;
}

HWND GetActiveWindow() { return Lookup(State().active); }

bool SetForegroundWindow(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w && Activate(w, true);
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
    DesktopState& s = State();
    Window* w = Lookup(hwnd);
    Window* old = Lookup(s.capture);
    // A null or unknown handle ends the capture. The new holder is stored before the old one hears
    // of it, so its handler sees the change already made.
    s.capture = w;
    if (old && old != w) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(w));
    return old;
}

bool ReleaseCapture() {
    DesktopState& s = State();
    Window* old = Lookup(s.capture);
    s.capture = nullptr;
    if (old) Send(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture() { return Lookup(State().capture); }

bool GetCursorPos(POINT* point) {
    if (!point) return false;
    PumpInput();
    *point = State().cursorPos;
    return true;
}

bool SetCursorPos(int x, int y) {
    DesktopState& s = State();
    // Keeps the position on the screen: at a width of 800, x = 900 becomes 799 and x = -5 becomes
    // 0.
    s.cursorPos = {std::clamp(x, 0, s.spec.width - 1), std::clamp(y, 0, s.spec.height - 1)};
    return true;
}

HCURSOR LoadCursor(void*, int id) {
    for (const Cursor& c : kCursors)
        if (c.Id() == id) return &c;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    DesktopState& s = State();
    HCURSOR old = s.cursor;
    s.cursor = cursor;
    RefreshCursor();
    return old;
}

HCURSOR GetCursor() { return State().cursor; }

int ShowCursor(bool show) {
    DesktopState& s = State();
    // Calls nest: from 0, two hides give -2, and the cursor needs two shows to return to 0 and
    // appear again.
    s.showCount += show ? 1 : -1;
    RefreshCursor();
    return s.showCount;
}

bool CreateCaret(HWND hwnd, gdi::HBITMAP bitmap, int width, int height) {
    Window* w = Lookup(hwnd);
    if (!w) return false;
    // The desktop has a single caret, so the previous one is erased and dropped first, whichever
    // window owned it.
    DestroyCaret();
    Caret& c = State().caret;
    // Handles 0 and 1 stand for solid and grey carets; a real bitmap gives its size.
    if (reinterpret_cast<std::intptr_t>(bitmap) > 1) {
        const SIZE sz = gdi::GetBitmapSize(bitmap);
        width = sz.cx;
        height = sz.cy;
    }
    c.window = w;
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.pos = {0, 0};
    // A new caret starts hidden once, so nothing appears until the first ShowCaret() brings the
    // count to 0.
    c.hidden = 1;
    c.drawn = false;
    return true;
}

bool DestroyCaret() {
    Caret& c = State().caret;
    if (!c.window) return false;
    // Erasing needs a DC on the window, so it is skipped when the window is gone.
    if (Lookup(c.window)) EraseCaret();
    c = {};
    return true;
}

bool SetCaretPos(int x, int y) {
    Caret& c = State().caret;
    if (!c.window) return false;
    const bool was = c.drawn;
    // Erased at the old position before pos changes, or the inverted pixels would be left behind
    // there.
    EraseCaret();
    c.pos = {x, y};
    if (was || c.hidden == 0) DrawCaret();
    return true;
}

bool GetCaretPos(POINT* point) {
    const Caret& c = State().caret;
    if (!c.window || !point) return false;
    *point = c.pos;
    return true;
}

bool HideCaret(HWND hwnd) {
    Caret& c = State().caret;
    // A null handle means whichever window has the caret; any other must be its owner.
    if (!c.window || (hwnd && c.window != hwnd)) return false;
    EraseCaret();
    ++c.hidden;
    return true;
}

bool ShowCaret(HWND hwnd) {
    Caret& c = State().caret;
    if (!c.window || (hwnd && c.window != hwnd)) return false;
    // Undoes one HideCaret(): from 2 the count drops to 1 and DrawCaret() still declines. It stops
    // at 0, so extra calls store up no credit.
    if (c.hidden > 0) --c.hidden;
    DrawCaret();
    return true;
}

}  // namespace user
