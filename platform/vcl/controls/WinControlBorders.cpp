// TWinControl's borders: the bevel and the border band around the client area, which the
// control computes (WM_NCCALCSIZE) and draws itself (WM_NCPAINT, on screen or into a DC handed in,
// and for a print of its frame), and the themed border an edit field draws over its client edge.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Bevels.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

// The result is half of a DrawEdge code: DrawBorderBand ORs it with BevelOuterEdge's half, so a
// raised outer and a lowered inner cut give BDR_RAISEDOUTER | BDR_SUNKENINNER. A cut without a
// ring contributes 0.
unsigned BevelInnerEdge(TBevelCut c) {
    switch (c) {
        case TBevelCut::bvLowered: return gdi::BDR_SUNKENINNER;
        case TBevelCut::bvRaised: return gdi::BDR_RAISEDINNER;
        default: return 0;
    }
}

unsigned BevelOuterEdge(TBevelCut c) {
    switch (c) {
        case TBevelCut::bvLowered: return gdi::BDR_SUNKENOUTER;
        case TBevelCut::bvRaised: return gdi::BDR_RAISEDOUTER;
        default: return 0;
    }
}

// Kinds other than soft and flat add no bit, which leaves DrawEdge its ordinary edge.
unsigned BevelKindFlag(TBevelKind k) {
    switch (k) {
        case TBevelKind::bkSoft: return gdi::BF_SOFT;
        case TBevelKind::bkFlat: return gdi::BF_FLAT;
        default: return 0;
    }
}

// r moved from one window's client coordinates to another's (null: the screen).
base::RECT MapRect(user::HWND from, user::HWND to, const base::RECT& r) {
    base::POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
    user::MapWindowPoints(from, to, pts, 2);
    return {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

void PaintThemedBorder(user::HWND wnd, gdi::HDC dc) {
    // The themed border replaces the client edge, so a window without that extended style has
    // nothing to paint over.
    if (!(user::GetWindowLong(wnd, user::GWL_EXSTYLE) & user::WS_EX_CLIENTEDGE)) return;
    const user::OpenedThemeData theme(wnd, "Edit");
    if (!theme.get()) return;
    base::RECT w{};
    user::GetWindowRect(wnd, &w);
    // A window DC has its origin at the window's top left corner, so only the size of the screen
    // rectangle is used.
    const base::RECT r{0, 0, w.width(), w.height()};
    gdi::SavedDC saved(dc);
    // Clipping out the inside keeps the theme's background to a ring two pixels wide: in a 100 by
    // 20 window the area from (2,2) to (98,18) stays untouched.
    gdi::ExcludeClipRect(dc, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    user::DrawThemeBackground(theme.get(), dc, user::EP_EDITTEXT, user::ETS_NORMAL, &r, nullptr);
}

void AddBorderStyle(TCreateParams& p, TBorderStyle style, bool ctl3D) {
    if (style != TBorderStyle::bsSingle) return;
    if (ctl3D) p.ExStyle |= user::WS_EX_CLIENTEDGE;
    else p.Style |= user::WS_BORDER;
}

// Gives the thickness of the bevel on one edge: one bevelWidth_ for each cut that is set, so width
// 3 with both cuts gives 6 and with one cut 3. WMNCCalcSize reserves this space and DrawBorderBand
// paints it, so both must go on using this method or the drawing no longer fits the client area.
int TWinControl::BevelBand(TBevelEdge edge) const {
    if (bevelKind_ == TBevelKind::bkNone || !bevelEdges_.Contains(edge)) return 0;
    return (bevelInner_ != TBevelCut::bvNone ? bevelWidth_ : 0) + (bevelOuter_ != TBevelCut::bvNone ? bevelWidth_ : 0);
}

namespace {
void FrameChanged(user::HWND h) {
    // The size and position stay as they are; SWP_FRAMECHANGED is what makes the window manager
    // send WM_NCCALCSIZE again. Without a window there is no frame to recompute.
    if (h)
        user::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                           user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOZORDER | user::SWP_NOACTIVATE | user::SWP_FRAMECHANGED);
}
}  // namespace

template <class T>
void TWinControl::SetBorderField(T& field, T value) {
    if (value == field) return;
    field = value;
    // The value must be stored before this call, because WMNCCalcSize reads the fields while the
    // call runs. Realign comes last, once the client area has changed.
    FrameChanged(handle_);
    Realign();
}

void TWinControl::SetBevelKind(TBevelKind k) { SetBorderField(bevelKind_, k); }
void TWinControl::SetBevelInner(TBevelCut c) { SetBorderField(bevelInner_, c); }
void TWinControl::SetBevelOuter(TBevelCut c) { SetBorderField(bevelOuter_, c); }
// The clamped width is what gets compared and stored, so asking for 0 when the width is already 1
// changes nothing.
void TWinControl::SetBevelWidth(int w) { SetBorderField(bevelWidth_, std::max(w, 1)); }
void TWinControl::SetBevelEdges(TBevelEdges e) { SetBorderField(bevelEdges_, e); }
void TWinControl::SetBorderWidth(int w) { SetBorderField(borderWidth_, std::max(w, 0)); }
void TWinControl::SetCtl3D(bool v) {
    if (v == ctl3D_) return;
    // Stored before the window is recreated, so that the new window is made with the new value.
    ctl3D_ = v;
    RecreateWnd();
}

void TWinControl::WMNCCalcSize(TMessage& m) {
    // The inherited handling runs first and takes off the system's own frame; the bevel and border
    // are then taken from what remains.
    DispatchInherited(StaticClass(), m);
    // lParam's first rectangle is the new client area, in the parent's coordinates.
    if (!m.LParam) return;
    // Both forms of the message fit this cast: lParam points either to a single RECT or to a
    // structure that begins with one.
    auto* r = reinterpret_cast<base::RECT*>(m.LParam);
    r->left += BevelBand(TBevelEdge::beLeft) + borderWidth_;
    r->top += BevelBand(TBevelEdge::beTop) + borderWidth_;
    r->right -= BevelBand(TBevelEdge::beRight) + borderWidth_;
    r->bottom -= BevelBand(TBevelEdge::beBottom) + borderWidth_;
    // A window smaller than its borders gets an empty client area instead of an inverted one: with
    // bands of 6, left 10 and right 20 become 16 and 14, and right is then set to 16.
    if (r->right < r->left) r->right = r->left;
    if (r->bottom < r->top) r->bottom = r->top;
}

void TWinControl::DrawBorderBand(gdi::HDC dc) {
    base::RECT rc{}, rw{};
    user::GetClientRect(handle_, &rc);
    user::GetWindowRect(handle_, &rw);
    // In client coordinates the window's corner is the negative frame thickness. If the client
    // area starts 6 pixels in, rw.left is -6, and the offset below moves rc.left from 0 to 6, its
    // place in the window DC.
    rw = MapRect(nullptr, handle_, rw);
    rc = base::OffsetRect(rc, -rw.left, -rw.top);
    // Keeps the edge and the fill out of the client area. This clip and the one set below stay on
    // the DC, so a caller that goes on using it must save it first.
    gdi::ExcludeClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    base::RECT saved = rw;
    base::RECT r = base::InflateRect(rc, borderWidth_, borderWidth_);
    if (bevelKind_ != TBevelKind::bkNone) {
        auto style = user::DWORD(user::GetWindowLong(handle_, user::GWL_STYLE));
        r.left -= BevelBand(TBevelEdge::beLeft);
        r.top -= BevelBand(TBevelEdge::beTop);
        r.right += BevelBand(TBevelEdge::beRight);
        if (style & user::WS_VSCROLL) r.right += user::GetSystemMetrics(user::SM_CYVSCROLL);
        r.bottom += BevelBand(TBevelEdge::beBottom);
        if (style & user::WS_HSCROLL) r.bottom += user::GetSystemMetrics(user::SM_CXHSCROLL);
        // BF_ADJUST shrinks r to the inside of the edge just drawn, and the clip below relies on
        // that to keep the fill off the bevel.
        gdi::DrawEdge(dc, &r, BevelInnerEdge(bevelInner_) | BevelOuterEdge(bevelOuter_),
                      bevelEdges_.Bits() | BevelKindFlag(bevelKind_) | Ctl3DFlag(ctl3D_) | gdi::BF_ADJUST);
    }
    gdi::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    // The fill spans the whole window, but the clip leaves only the band between the bevel and the
    // client area.
    base::RECT fill{0, 0, saved.width(), saved.height()};
    gdi::FillRect(dc, fill, brush_->Handle());
}

void TWinControl::PaintNonClientFrame(gdi::HDC dc) {
    if (bevelKind_ != TBevelKind::bkNone || borderWidth_ > 0) DrawBorderBand(dc);
}

void TWinControl::WMNCPaint(TMessage& m) {
    if (handle_) {
        // This DC is released before the inherited painting starts, so its narrowed clip does not
        // carry over; the themed border gets a fresh one.
        user::NonClientDC dc(handle_, m.WParam);
        if (dc.get()) PaintNonClientFrame(dc.get());
    }
    DispatchInherited(StaticClass(), m);
    // The themed border comes last because the inherited handling draws the client edge that it
    // covers. The handle is tested again after that dispatch.
    if (handle_ && user::IsThemeActive() && (controlStyle_.Contains(TControlStyleFlag::csNeedsBorderPaint) || ThemedBorder())) {
        user::NonClientDC dc(handle_, m.WParam);
        if (dc.get()) PaintThemedBorder(handle_, dc.get());
    }
}

void TWinControl::WMPrint(TMessage& m) {
    // The frame the library draws itself first, then the window manager's print over it, in the
    // order WM_NCPAINT draws them; the themed border and flat scroll bars belong to other
    // libraries and are not printed.
    auto dc = reinterpret_cast<gdi::HDC>(m.WParam);
    const bool checkFails = (m.LParam & user::PRF_CHECKVISIBLE) && !user::IsWindowVisible(handle_);
    if (dc && handle_ && (m.LParam & user::PRF_NONCLIENT) && !checkFails) {
        // The caller's DC is used again by the print below, so the clip DrawBorderBand leaves
        // behind must be undone first.
        const gdi::SavedDC saved(dc);
        PaintNonClientFrame(dc);
    }
    TControl::WndProc(m);
}

}  // namespace vcl
