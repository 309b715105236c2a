// Flat scroll bars: the per-window switch and styles; the drawing is the frame's (DefWindowProc).
#include "platform/user/FlatScrollBar.h"

#include "platform/user/DesktopState.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

// The bars show their new look at once.
void RedrawBars(Window* w) {
    if (!Showing(w) || !(w->style & (WS_HSCROLL | WS_VSCROLL))) return;
    // Fetched through the system table, so replaced import slots cannot divert this drawing away
    // from the window.
    const WholeWindowDC dc(w, SystemImports());
    DrawFrame(dc.get(), w);
}

// Null for an unknown property, which both FlatSB_SetScrollProp and FlatSB_GetScrollProp turn into
// false.
int* StyleSlot(Window* w, UINT index) {
    if (index == WSB_PROP_HSTYLE) return &w->flat.hstyle;
    if (index == WSB_PROP_VSTYLE) return &w->flat.vstyle;
    return nullptr;
}

}  // namespace

bool InitializeFlatSB(HWND hwnd) {
    Window* w = Lookup(hwnd);
    if (!w) return false;
    // A repeated call succeeds without touching the styles already chosen; only a window whose
    // bars were off starts again from regular.
    if (w->flat.on) return true;
    w->flat = FlatBars{true, FSB_REGULAR_MODE, FSB_REGULAR_MODE};
    RedrawBars(w);
    return true;
}

bool UninitializeFlatSB(HWND hwnd) {
    Window* w = Lookup(hwnd);
    if (!w || !w->flat.on) return false;
    w->flat = FlatBars{};
    RedrawBars(w);
    return true;
}

bool IsFlatSB(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w && w->flat.on;
}

bool FlatSB_SetScrollProp(HWND hwnd, UINT index, std::intptr_t value, bool redraw) {
    Window* w = Lookup(hwnd);
    if (!w || !w->flat.on) return false;
    int* slot = StyleSlot(w, index);
    // The range is checked at full width, before the cast to int. Modes 0 to 2 pass, while -1 and
    // 3 fail; a 64-bit value such as 0x100000001 fails too, though the cast could cut it down to
    // 1.
    if (!slot || value < FSB_REGULAR_MODE || value > FSB_FLAT_MODE) return false;
    *slot = int(value);
    if (redraw) RedrawBars(w);
    return true;
}

bool FlatSB_GetScrollProp(HWND hwnd, UINT index, std::intptr_t* value) {
    Window* w = Lookup(hwnd);
    if (!w || !w->flat.on || !value) return false;
    int* slot = StyleSlot(w, index);
    if (!slot) return false;
    *value = *slot;
    return true;
}

}  // namespace user
