// The default window procedure: text, frame drawing from the styles, erasing with the class
// brush, painting, printing a window tree into a DC, closing, cursors and activation.
#include <algorithm>
#include <cstring>

#include "platform/gdi/Guards.h"
#include "platform/user/DesktopState.h"
#include "platform/user/FlatScrollBar.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

constexpr int COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3, COLOR_CAPTIONTEXT = 9,
              COLOR_INACTIVECAPTIONTEXT = 19;

// Compares the client rectangle, kept relative to the window's corner, with the whole window. The
// styles are not asked, so space that a window's own WM_NCCALCSIZE set aside counts as a frame
// too.
bool HasFrame(const Window* w) {
    return w->client.left != 0 || w->client.top != 0 || w->client.right != w->Width() ||
           w->client.bottom != w->Height();
}

void Fill(HDC dc, const RECT& r, int color) {
    if (!base::IsRectEmpty(r)) gdi::FillRect(dc, r, gdi::GetSysColorBrush(color));
}

// A small filled triangle pointing in `dir` (0 up, 1 down, 2 left, 3 right), centred in r.
void Arrow(HDC dc, const RECT& r, int dir) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    HBRUSH b = gdi::GetSysColorBrush(gdi::COLOR_BTNTEXT);
    // Each step paints a slice one pixel thick. The up arrow's rows are 1, 3, 5 and 7 pixels wide
    // from the top, the down arrow's 7, 5, 3 and 1; left and right do the same with columns.
    for (int i = 0; i < 4; ++i) {
        switch (dir) {
            case 0: gdi::FillRect(dc, {cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}, b); break;
            case 1: gdi::FillRect(dc, {cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, b); break;
            case 2: gdi::FillRect(dc, {cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}, b); break;
            default: gdi::FillRect(dc, {cx - 1 + i, cy - 3 + i, cx + i, cy + 4 - i}, b); break;
        }
    }
}

void Button(HDC dc, RECT r, bool flat = false) {
    gdi::DrawEdge(dc, &r, gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_MIDDLE | (flat ? gdi::BF_FLAT : 0));
}

// `flat`: the common controls' flat look (their hot-tracking style too, while nothing is hot).
void ScrollBar(HDC dc, RECT r, const ScrollBarState& s, bool vertical, bool flat) {
    Fill(dc, r, gdi::COLOR_SCROLLBAR);
    const int len = vertical ? r.bottom - r.top : r.right - r.left;
    const int thick = vertical ? r.right - r.left : r.bottom - r.top;
    // The end buttons are square until the bar gets too short, and then share its length: a bar 20
    // long and 16 thick gets two of 10 and no track.
    const int arrow = std::min(thick, len / 2);
    RECT first = vertical ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
    RECT last = vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom} : RECT{r.right - arrow, r.top, r.right, r.bottom};
    Button(dc, first, flat);
    Button(dc, last, flat);
    Arrow(dc, first, vertical ? 0 : 2);
    Arrow(dc, last, vertical ? 1 : 3);
    const int track = len - 2 * arrow;
    const int range = s.max - s.min;
    // With no room for the smallest thumb, or nothing to scroll, only the end buttons and the bare
    // track are drawn.
    if (track < 8 || range <= 0) return;
    // The thumb takes the page's share of the track. With a track of 100, a range of 0 to 99 and a
    // page of 25 it is 100 * 25 / 100 = 25 long. Without a page it is square.
    int thumb = s.page > 0 ? std::max(8, track * s.page / (range + 1)) : std::min(thick, track);
    thumb = std::min(thumb, track);
    // The last position that still shows a full page is max - page + 1, so the thumb's travel is
    // spread over that many steps. In the example span is 99 - 24 = 75, and position 75 puts the
    // thumb at offset 75, its end exactly on the track's end.
    const int span = range - std::max(s.page - 1, 0);
    const int offset = span > 0 ? (track - thumb) * (s.pos - s.min) / span : 0;
    const int start = (vertical ? r.top : r.left) + arrow + offset;
    Button(dc, vertical ? RECT{r.left, start, r.right, start + thumb} : RECT{start, r.top, start + thumb, r.bottom}, flat);
}

void Caption(HDC dc, RECT r, Window* w) {
    const bool active = State().active == w;
    Fill(dc, r, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    RECT text = r;
    text.left += 2;
    if (w->style & WS_SYSMENU) {
        // The close box.
        const int h = r.bottom - r.top - 4;
        // The box is two pixels wider than high and keeps two pixels from the caption's edges: a
        // caption 18 high gives a box of 16 by 14.
        RECT box{r.right - 2 - (h + 2), r.top + 2, r.right - 2, r.top + 2 + h};
        Button(dc, box);
        HBRUSH b = gdi::GetSysColorBrush(gdi::COLOR_BTNTEXT);
        const int size = std::min(box.right - box.left, box.bottom - box.top) - 6;
        // Draws the cross row by row, two pixels wide in each stroke, one stroke running right and
        // the other left. The box of 16 by 14 gets 14 - 6 = 8 rows.
        for (int i = 0; i < size; ++i) {
            gdi::FillRect(dc, {box.left + 3 + i, box.top + 3 + i, box.left + 5 + i, box.top + 4 + i}, b);
            gdi::FillRect(dc, {box.left + 3 + size - 1 - i, box.top + 3 + i, box.left + 5 + size - 1 - i, box.top + 4 + i}, b);
        }
        // The title must end before the box, so a long one is cut with an ellipsis instead of
        // running under it.
        text.right = box.left - 2;
    }
    if (w->text.empty() || base::IsRectEmpty(text)) return;
    const gdi::SavedDC saved(dc);
    gdi::SelectObject(dc, gdi::GetStockFont(gdi::DEFAULT_GUI_FONT));
    gdi::SetTextColor(dc, gdi::GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    // DT_NOPREFIX keeps an ampersand in the title as a character instead of an underline mark.
    gdi::DrawText(dc, w->text, &text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_LEFT | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS);
}

// Draws the frame at once, without waiting for a paint message, for changes that show only there,
// such as the title or the active state.
void RedrawFrameNow(Window* w) {
    if (!HasFrame(w) || !Showing(w)) return;
    const WholeWindowDC dc(w, SystemImports());
    DrawFrame(dc.get(), w);
}

void PrintClientAndChildren(Window* w, HDC dc, LPARAM flags);

// Paints the frame first, then the client area with the children, then the owned popups over them.
// The handlers reached through Send may destroy windows, so w and the collected pointers are
// looked up again before they are used.
LRESULT Print(Window* w, HDC dc, LPARAM flags) {
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(w)) return 0;
    if ((flags & PRF_NONCLIENT) && HasFrame(w)) DrawFrame(dc, w, FrameFor::Print);
    if (flags & (PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN)) PrintClientAndChildren(w, dc, flags);
    if ((flags & PRF_OWNED) && Lookup(w)) {
        // Owned popups at their place relative to this window, the lowest first.
        const RECT mine = ScreenRect(w);
        std::vector<Window*> owned;
        // The list is copied before anything is sent, because a handler may add, remove or reorder
        // the root's children during the loop.
        for (auto it = State().root->children.rbegin(); it != State().root->children.rend(); ++it)
            if ((*it)->owner == w && ((*it)->style & WS_VISIBLE)) owned.push_back(*it);
        for (Window* o : owned) {
            if (!Lookup(o)) continue;
            const gdi::SavedDC saved(dc);
            // Moving the origin one way shifts the drawing the other way. For a window at x 100
            // and a popup at 130 the origin moves by -30, so the popup's own 0 lands 30 to the
            // right.
            gdi::OffsetWindowOrgEx(dc, mine.left - o->rect.left, mine.top - o->rect.top, nullptr);
            gdi::IntersectClipRect(dc, 0, 0, o->Width(), o->Height());
            Send(o, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags);
        }
    }
    return 1;
}

// The DC stands for the whole window when the frame is printed too, else for the client area
// alone (a capture that paints the frame its own way prints the client part at its place).
void PrintClientAndChildren(Window* w, HDC dc, LPARAM flags) {
    const gdi::SavedDC saved(dc);
    const bool wholeWindow = (flags & PRF_NONCLIENT) != 0;
    if (wholeWindow) gdi::OffsetWindowOrgEx(dc, -w->client.left, -w->client.top, nullptr);
    // Clips to the client area after the shift, so neither the client's painting nor a child that
    // sticks out can cover the frame.
    gdi::IntersectClipRect(dc, 0, 0, w->ClientWidth(), w->ClientHeight());
    if (flags & PRF_ERASEBKGND) Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if ((flags & PRF_CLIENT) && Lookup(w)) Send(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    if ((flags & PRF_CHILDREN) && Lookup(w)) {
        // Bottom of the z-order first, so what lies above ends on top, as on the screen.
        std::vector<Window*> kids(w->children.rbegin(), w->children.rend());
        for (Window* c : kids) {
            if (!Lookup(c) || !(c->style & WS_VISIBLE)) continue;
            const gdi::SavedDC inner(dc);
            gdi::OffsetWindowOrgEx(dc, -c->rect.left, -c->rect.top, nullptr);
            gdi::IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
            if (c->region) {
                // The child's window region, in device coordinates, on top of the clip so far.
                POINT o{0, 0};
                // The child's corner, after all the shifts so far, tells how far its region has to
                // be moved.
                gdi::LPtoDP(dc, &o, 1);
                gdi::Region shape = *c->region;
                shape.Offset(o.x, o.y);
                const gdi::OwnedObject<HRGN> clip(gdi::CreateRectRgn(0, 0, 0, 0));
                const gdi::OwnedObject<HRGN> rgn(gdi::CreateRegion(shape));
                // SelectClipRgn replaces the clip instead of narrowing it, so the present clip is
                // worked into the region first; otherwise the child could paint outside its
                // parent. A result of 1 means that the DC has a clip.
                if (gdi::GetClipRgn(dc, clip.get()) == 1) gdi::CombineRgn(rgn.get(), rgn.get(), clip.get(), gdi::RGN_AND);
                gdi::SelectClipRgn(dc, rgn.get());
            }
            // Without PRF_NONCLIENT the child also takes the DC's origin for the corner of its
            // client area and makes no shift itself, so its frame is skipped here.
            if (!wholeWindow) gdi::OffsetWindowOrgEx(dc, -c->client.left, -c->client.top, nullptr);
            Send(c, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags);
        }
    }
}

// Takes p in screen coordinates. The client area is tested before the caption and the bars, so it
// wins where a window's own WM_NCCALCSIZE has stretched it over the usual frame.
LRESULT HitTest(Window* w, POINT p) {
    if (!Shape(w).Contains(p)) return HTNOWHERE;
    if (base::PtInRect(ScreenClient(w), p)) return HTCLIENT;
    const POINT o = WindowOrigin(w);
    const POINT local{p.x - o.x, p.y - o.y};
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        const int b = BorderThickness(w->style, w->exStyle);
        const int h = (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
        if (local.y >= b && local.y < b + h && local.x >= b && local.x < w->Width() - b) return HTCAPTION;
    }
    // The bars are looked for beside the client area, where DrawFrame puts them. The corner
    // between two bars belongs to neither and ends as HTBORDER.
    if ((w->style & WS_VSCROLL) && local.x >= w->client.right && local.x < w->client.right + 16 &&
        local.y >= w->client.top && local.y < w->client.bottom)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && local.y >= w->client.bottom && local.y < w->client.bottom + 16 &&
        local.x >= w->client.left && local.x < w->client.right)
        return HTHSCROLL;
    return HTBORDER;
}

}  // namespace

namespace detail {

// A background of 6 gives the brush of system colour 5. A null one stays null, and WM_ERASEBKGND
// then leaves the client area as it is.
HBRUSH ClassBrush(const WindowClass* cls) {
    const auto v = reinterpret_cast<std::intptr_t>(cls->background);
    // Small values name a system colour plus one, as Win32 classes do.
    if (v > 0 && v <= 31) return gdi::GetSysColorBrush(int(v - 1));
    return cls->background;
}

// Works from the outside inwards: each part drawn takes its thickness off r, and the next one
// starts there. WM_NCCALCSIZE takes the client area from FrameInsets, so a thickness changed here
// has to change there too.
void DrawFrame(HDC dc, Window* w, FrameFor purpose) {
    RECT r{0, 0, w->Width(), w->Height()};
    const DWORD style = w->style, ex = w->exStyle;
    // Only the first matching border is drawn. A thick frame takes 4 pixels a side (2 of edge, 2
    // of face colour), a dialog frame 3 and a plain border 1.
    if (style & WS_THICKFRAME) {
        gdi::DrawEdge(dc, &r, gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_ADJUST);
        for (int i = 0; i < 2; ++i) {
            gdi::FrameRect(dc, r, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
            r = base::InflateRect(r, -1, -1);
        }
    } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
        gdi::DrawEdge(dc, &r, gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_ADJUST);
        gdi::FrameRect(dc, r, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
        r = base::InflateRect(r, -1, -1);
    } else if (style & WS_BORDER) {
        gdi::FrameRect(dc, r, gdi::GetSysColorBrush(gdi::COLOR_WINDOWFRAME));
        r = base::InflateRect(r, -1, -1);
    }
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; testing for
    // either would give a plain bordered window a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const int h = (ex & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
        Caption(dc, {r.left, r.top, r.right, r.top + h}, w);
        r.top += h;
    }
    if (ex & WS_EX_CLIENTEDGE) gdi::DrawEdge(dc, &r, gdi::EDGE_SUNKEN, gdi::BF_RECT | gdi::BF_ADJUST);
    if (ex & WS_EX_STATICEDGE) gdi::DrawEdge(dc, &r, gdi::BDR_SUNKENOUTER, gdi::BF_RECT | gdi::BF_ADJUST);
    // The bars border the client area, also when a window's own WM_NCCALCSIZE put more frame
    // between them and the edges above.
    if (w->flat.on && purpose == FrameFor::Print) return;
    const int sb = GetSystemMetrics(SM_CXVSCROLL);
    const bool v = style & WS_VSCROLL, h = style & WS_HSCROLL;
    const RECT& c = w->client;
    // Flat mode is switched on for the whole window, but each bar has its own style and may keep
    // the regular look.
    const bool flatV = w->flat.on && w->flat.vstyle != FSB_REGULAR_MODE;
    const bool flatH = w->flat.on && w->flat.hstyle != FSB_REGULAR_MODE;
    if (v) ScrollBar(dc, {c.right, c.top, c.right + sb, c.bottom}, w->vscroll, true, flatV);
    if (h) ScrollBar(dc, {c.left, c.bottom, c.right, c.bottom + sb}, w->hscroll, false, flatH);
    // Neither bar covers the square where they meet, so it is filled apart.
    if (v && h) Fill(dc, {c.right, c.bottom, c.right + sb, c.bottom + sb}, gdi::COLOR_BTNFACE);
}

}  // namespace detail

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Gives the standard answer to messages a window's own procedure passes on. A window that no
// longer exists, or a message not listed, gets 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            if (cs && cs->lpszName) w->text = cs->lpszName;
            // A 0 here would tell the creator to give the window up.
            return 1;
        }
        case WM_NCCALCSIZE: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return 0;
            const RECT in = FrameInsets(w->style, w->exStyle);
            r->left += in.left;
            r->top += in.top;
            // Keeps the rectangle from turning inside out: 5 pixels of width with insets of 4 on
            // both sides give a client width of 0, not -3.
            r->right = std::max(r->left, r->right - in.right);
            r->bottom = std::max(r->top, r->bottom - in.bottom);
            return 0;
        }
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            w->text = text ? text : "";
            if ((w->style & WS_CAPTION) == WS_CAPTION) RedrawFrameNow(w);
            return 1;
        }
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0) return 0;
            // The zero size was turned away above because wParam - 1 would wrap round to a huge
            // count. A size of 4 copies at most 3 characters and the terminator.
            const std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return LRESULT(n);
        }
        case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // A window that paints nothing must still begin and end the paint, since Win32 repeats
            // WM_PAINT until the update region has been validated.
            RealBeginPaint(w, &ps);
            RealEndPaint(w, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH brush = ClassBrush(w->cls);
            HDC dc = reinterpret_cast<HDC>(wParam);
            // The 0 tells the sender that the background has not been erased.
            if (!brush || !dc) return 0;
            gdi::FillRect(dc, {0, 0, w->ClientWidth(), w->ClientHeight()}, brush);
            return 1;
        }
        case WM_NCPAINT:
            if (HasFrame(w)) {
                NonClientDC dc(w, wParam, SystemImports());
                if (dc.get()) DrawFrame(dc.get(), w);
            }
            return 0;
        case WM_NCACTIVATE:
            // Caption takes its colours from State().active, not from wParam, so the active window
            // must have been switched before this message is sent.
            if ((w->style & WS_CAPTION) == WS_CAPTION) RedrawFrameNow(w);
            return 1;
        case WM_PRINT: return Print(w, reinterpret_cast<HDC>(wParam), lParam);
        case WM_CLOSE: DestroyWindow(w); return 0;
        case WM_SYSCOMMAND:
            // The low four bits are not part of the command: 0xF062 counts as 0xF060.
            switch (wParam & 0xFFF0) {
                // Goes through WM_CLOSE, so the window's procedure can ask the user or refuse
                // before anything is destroyed.
                case SC_CLOSE: Send(w, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(w, SW_MINIMIZE); break;
                case SC_MAXIMIZE: ShowWindow(w, SW_MAXIMIZE); break;
                case SC_RESTORE: ShowWindow(w, SW_RESTORE); break;
                default: break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // A negative key state means that Alt is held down. The command goes to the top-level
            // window, because the focus may be in a child, and it is posted, so the key is dealt
            // with before the window closes.
            if (wParam == 0x73 && GetKeyState(VK_MENU) < 0) PostMessage(TopLevelOf(w), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SETCURSOR: {
            // The parent is asked first, and a nonzero answer means it has chosen the cursor. Each
            // parent does the same in turn, so the outermost window below the root decides first.
            if ((w->style & WS_CHILD) && w->parent && !IsRoot(w->parent))
                if (Send(w->parent, WM_SETCURSOR, wParam, lParam)) return 1;
            // The hit code is read as signed because some are negative: a low word of 0xFFFE is
            // -2, which is HTERROR.
            const int hit = std::int16_t(LOWORD(std::uintptr_t(lParam)));
            if (hit == HTCLIENT) {
                // A class without a cursor leaves the choice to the program, so the present cursor
                // stays.
                if (!w->cls->cursor) return 0;
                SetCursor(w->cls->cursor);
                return 1;
            }
            if (hit == HTERROR) return 0;
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            return 1;
        }
        case WM_NCHITTEST: return HitTest(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        case WM_MOUSEACTIVATE: return 1;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
                HWND f = GetFocus();
                // Focus already on the window or on one of its descendants is left there, so
                // activation does not take it from a child.
                if (f != w && !IsChild(w, f)) SetFocus(w);
            }
            return 0;
        case WM_CANCELMODE:
            if (GetCapture() == w) ReleaseCapture();
            return 0;
        // WM_MOVE and WM_SIZE come from here, so a procedure that keeps this message to itself has
        // to do their work. The flags say what did not change: a missing SWP_NOMOVE means that the
        // window moved.
        case WM_WINDOWPOSCHANGED: {
            const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!wp) return 0;
            if (!(wp->flags & SWP_NOMOVE))
                Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
            // The WM_MOVE handler may have destroyed the window, hence the lookup. A changed frame
            // counts as a new size, since the client area can change while the outer size stays
            // the same.
            if (Lookup(w) && (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED))) {
                const WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
                Send(w, WM_SIZE, kind, MAKELPARAM(w->ClientWidth(), w->ClientHeight()));
            }
            return 0;
        }
        default: return 0;
    }
}

}  // namespace user
