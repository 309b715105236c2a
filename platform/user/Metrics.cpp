// System metrics of the classic look, frame thicknesses from the styles, and scroll bar state.
#include <algorithm>

#include "platform/user/DesktopState.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {
// Pixel sizes used both by GetSystemMetrics and by FrameInsets, so what is reported agrees with
// what a frame really takes. The menu height, 19, is written out in AdjustWindowRectEx and again
// under SM_CYMENU; change both together.
constexpr int kBorder = 1, kEdge = 2, kDlgFrame = 3, kFrame = 4, kCaption = 18, kSmallCaption = 16, kScroll = 16;

// Null for anything but SB_HORZ and SB_VERT, SB_BOTH included, and callers treat that as failure.
// The pointer goes into the window itself and lives no longer than it does.
ScrollBarState* Bar(Window* w, int bar) {
    if (bar == SB_HORZ) return &w->hscroll;
    if (bar == SB_VERT) return &w->vscroll;
    return nullptr;
}

// The last page must end at max, so the highest position is max - page + 1: range 0 to 100 with
// page 10 stops at 91. Pages 0 and 1 both let the position reach max. The inner std::max keeps the
// upper bound from falling below min, which std::clamp does not allow.
int Clamp(const ScrollBarState& s, int pos) {
    const int top = s.max - std::max(int(s.page) - 1, 0);
    return std::clamp(pos, s.min, std::max(s.min, top));
}

// Draws the whole frame, not just the bar. Without the bar's style bit, or while the window is not
// showing, nothing is drawn, though the callers have stored the new state by then.
void RedrawBar(Window* w, int bar, bool redraw) {
    const DWORD style = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    if (!redraw || !(w->style & style) || !Showing(w)) return;
    const WholeWindowDC dc(w, SystemImports());
    DrawFrame(dc.get(), w);
}
}  // namespace

namespace detail {

// The first matching style wins; thicknesses do not add up. A captioned window without
// WS_THICKFRAME gets 3, because WS_CAPTION contains WS_DLGFRAME.
int BorderThickness(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME) return kFrame;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return kDlgFrame;
    if (style & WS_BORDER) return kBorder;
    return 0;
}

// What the non-client area takes from each side. WS_CAPTION and WS_VSCROLL with WS_EX_CLIENTEDGE
// give left 3+2=5, top 3+18+2=23, right 3+2+16=21, bottom 5.
RECT FrameInsets(DWORD style, DWORD exStyle) {
    const int b = BorderThickness(style, exStyle);
    RECT in{b, b, b, b};
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain & would give
    // a caption to a window with only a border.
    if ((style & WS_CAPTION) == WS_CAPTION) in.top += (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
    const int edges = ((exStyle & WS_EX_CLIENTEDGE) ? kEdge : 0) + ((exStyle & WS_EX_STATICEDGE) ? kBorder : 0);
    in.left += edges, in.top += edges, in.right += edges, in.bottom += edges;
    if (style & WS_VSCROLL) in.right += kScroll;
    if (style & WS_HSCROLL) in.bottom += kScroll;
    return in;
}

}  // namespace detail

// Grows a client rectangle into its window rectangle. {0,0,100,100} with WS_CAPTION and a menu
// becomes {-3,-40,103,103}, the top being 3+18+19.
bool AdjustWindowRectEx(RECT* rect, DWORD style, bool menu, DWORD exStyle) {
    if (!rect) return false;
    const RECT in = FrameInsets(style, exStyle);
    rect->left -= in.left;
    rect->top -= in.top + (menu ? 19 : 0);
    rect->right += in.right;
    rect->bottom += in.bottom;
    return true;
}

int GetSystemMetrics(int index) {
    const DesktopState& s = State();
    switch (index) {
        case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXVIRTUALSCREEN: return s.spec.width;
        case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return s.spec.height;
        case SM_CYFULLSCREEN: return s.spec.height - kCaption;
        case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
        case SM_CYVTHUMB: case SM_CXHTHUMB: return kScroll;
        case SM_CYCAPTION: return kCaption;
        case SM_CYSMCAPTION: return kSmallCaption;
        case SM_CXBORDER: case SM_CYBORDER: return kBorder;
        case SM_CXDLGFRAME: case SM_CYDLGFRAME: return kDlgFrame;
        case SM_CXFRAME: case SM_CYFRAME: return kFrame;
        case SM_CXEDGE: case SM_CYEDGE: return kEdge;
        case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
        case SM_CYMENU: return 19;
        case SM_CXMIN: return 112;
        case SM_CYMIN: return 27;
        case SM_CXSIZE: case SM_CYSIZE: return kCaption;
        // A maximized window's frame hangs over the screen on both sides: width 640 gives 648.
        case SM_CXMAXIMIZED: return s.spec.width + 2 * kFrame;
        case SM_CYMAXIMIZED: return s.spec.height + 2 * kFrame;
        case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: return 0;
        case SM_CMONITORS: return 1;
        default: return 0;
    }
}

int GetScrollPos(HWND hwnd, int bar) {
    Window* w = Lookup(hwnd);
    ScrollBarState* s = w ? Bar(w, bar) : nullptr;
    return s ? s->pos : 0;
}

int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw) {
    Window* w = Lookup(hwnd);
    ScrollBarState* s = w ? Bar(w, bar) : nullptr;
    if (!s) return 0;
    const int old = s->pos;
    // The clamped position is stored, but the caller gets the earlier one back, and 0 also stands
    // for a missing window or bar.
    s->pos = Clamp(*s, pos);
    RedrawBar(w, bar, redraw);
    return old;
}

bool SetScrollRange(HWND hwnd, int bar, int min, int max, bool redraw) {
    Window* w = Lookup(hwnd);
    ScrollBarState* s = w ? Bar(w, bar) : nullptr;
    if (!s) return false;
    s->min = min;
    // A reversed range collapses onto its minimum: 10 to 5 becomes 10 to 10.
    s->max = std::max(min, max);
    s->pos = Clamp(*s, s->pos);
    RedrawBar(w, bar, redraw);
    return true;
}

bool GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    Window* w = Lookup(hwnd);
    ScrollBarState* s = w ? Bar(w, bar) : nullptr;
    if (!s) return false;
    if (min) *min = s->min;
    if (max) *max = s->max;
    return true;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw) {
    Window* w = Lookup(hwnd);
    ScrollBarState* s = w ? Bar(w, bar) : nullptr;
    if (!s) return 0;
    if (info.fMask & SIF_RANGE) {
        s->min = info.nMin;
        s->max = std::max(info.nMin, info.nMax);
    }
    // The range must be stored before this line: the page is capped at the number of positions,
    // 100 for a range of 0 to 99.
    if (info.fMask & SIF_PAGE) s->page = int(std::min<UINT>(info.nPage, UINT(s->max - s->min + 1)));
    if (info.fMask & SIF_POS) s->pos = info.nPos;
    // Clamps even when no position was given, since a new range or page can leave the old one
    // outside. Unlike SetScrollPos, the result is the new position.
    s->pos = Clamp(*s, s->pos);
    RedrawBar(w, bar, redraw);
    return s->pos;
}

bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    Window* w = Lookup(hwnd);
    ScrollBarState* s = w ? Bar(w, bar) : nullptr;
    if (!s || !info) return false;
    if (info->fMask & SIF_RANGE) info->nMin = s->min, info->nMax = s->max;
    if (info->fMask & SIF_PAGE) info->nPage = UINT(s->page);
    if (info->fMask & SIF_POS) info->nPos = s->pos;
    // No separate thumb position is kept, so tracking reports the current one.
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->pos;
    return true;
}

bool ShowScrollBar(HWND hwnd, int bar, bool show) {
    Window* w = Lookup(hwnd);
    if (!w) return false;
    DWORD bits = 0;
    if (bar == SB_HORZ || bar == SB_BOTH) bits |= WS_HSCROLL;
    if (bar == SB_VERT || bar == SB_BOTH) bits |= WS_VSCROLL;
    if (!bits) return false;
    const DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    // Leaves early when the bars are already as asked, which spares the frame change below.
    if (style == w->style) return true;
    w->style = style;
    Changed();
    // The style is stored first, so the frame is worked out with the new bars. The other flags
    // make the zero position and size count for nothing.
    return SetWindowPos(w, nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace user
