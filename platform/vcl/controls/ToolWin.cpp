/*
 * Gives a container window a non-client frame of up to two one-pixel edges with a brush-filled
 * band inside them. WMNCCalcSize reserves the space and PaintNonClientFrame fills it, so both must
 * agree on the edge styles, sides and border width. A changed edge property goes through
 * SetEdgeField to FrameChanged, which makes the window manager compute the frame again.
 */
#include "platform/vcl/controls/ToolWin.h"

#include "platform/user/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Bevels.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

namespace {
constexpr std::initializer_list<const char*> kBorderNames = {"ebLeft", "ebTop", "ebRight", "ebBottom"};
constexpr std::initializer_list<const char*> kStyleNames = {"esNone", "esRaised", "esLowered"};
// Inner and Outer give flags for separate rings, so the two results can be combined with a bitwise
// or; esNone adds nothing.
unsigned Inner(TEdgeStyle s) { return s == TEdgeStyle::esRaised ? gdi::BDR_RAISEDINNER : s == TEdgeStyle::esLowered ? gdi::BDR_SUNKENINNER : 0; }
unsigned Outer(TEdgeStyle s) { return s == TEdgeStyle::esRaised ? gdi::BDR_RAISEDOUTER : s == TEdgeStyle::esLowered ? gdi::BDR_SUNKENOUTER : 0; }
}  // namespace

TClass TToolWindow::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TToolWindow, TWinControl>("TToolWindow")
                                       .Set("EdgeBorders", "TEdgeBorders", kBorderNames, &TToolWindow::EdgeBorders, &TToolWindow::SetEdgeBorders)
                                       .Enum("EdgeInner", "TEdgeStyle", kStyleNames, &TToolWindow::EdgeInner, &TToolWindow::SetEdgeInner)
                                       .Enum("EdgeOuter", "TEdgeStyle", kStyleNames, &TToolWindow::EdgeOuter, &TToolWindow::SetEdgeOuter)
                                       .Message(user::WM_NCCALCSIZE, &TToolWindow::WMNCCalcSize)
                                       .Message(user::WM_NCPAINT, &TToolWindow::WMNCPaint)
                                       .Build();
    return &info;
}

TToolWindow::TToolWindow(TComponent* owner) : TWinControl(owner) {
    controlStyle_.Include(TControlStyleFlag::csAcceptsControls);
}

// SWP_FRAMECHANGED forces a new WM_NCCALCSIZE although position and size stay the same. Realign
// comes last because the children must fit the new client area.
void TToolWindow::FrameChanged() {
    if (HandleAllocated())
        user::SetWindowPos(HandleOrNull(), nullptr, 0, 0, 0, 0,
                           user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOZORDER | user::SWP_NOACTIVATE | user::SWP_FRAMECHANGED);
    Realign();
}

template <class T>
void TToolWindow::SetEdgeField(T& field, T value) {
    if (value == field) return;
    field = value;
    FrameChanged();
}

void TToolWindow::SetEdgeBorders(TEdgeBorders b) { SetEdgeField(edgeBorders_, b); }
void TToolWindow::SetEdgeInner(TEdgeStyle s) { SetEdgeField(edgeInner_, s); }
void TToolWindow::SetEdgeOuter(TEdgeStyle s) { SetEdgeField(edgeOuter_, s); }

void TToolWindow::WMNCCalcSize(TMessage& m) {
    // The tool window's own frame replaces the windowed control's band, so the window manager's
    // default comes next, not the inherited handler.
    if (m.LParam) {
        // The RECT comes first in NCCALCSIZE_PARAMS too, so this cast serves both forms of the
        // message.
        auto* r = reinterpret_cast<base::RECT*>(m.LParam);
        *r = base::InflateRect(*r, -BorderWidth(), -BorderWidth());
        // With BorderWidth 3 and both edges on, e is 2: a window rectangle of (0,0,100,60) becomes
        // (3,3,97,57), then (5,5,95,55) with all four sides.
        const int e = EdgeWidth();
        if (edgeBorders_.Contains(TEdgeBorder::ebLeft)) r->left += e;
        if (edgeBorders_.Contains(TEdgeBorder::ebTop)) r->top += e;
        if (edgeBorders_.Contains(TEdgeBorder::ebRight)) r->right -= e;
        if (edgeBorders_.Contains(TEdgeBorder::ebBottom)) r->bottom -= e;
        // A window smaller than its frame gets an empty client area instead of an inverted one.
        if (r->right < r->left) r->right = r->left;
        if (r->bottom < r->top) r->bottom = r->top;
    }
    DefaultHandler(m);
}

void TToolWindow::WMNCPaint(TMessage& m) {
    if (!HandleAllocated()) return;
    user::NonClientDC dc(HandleOrNull(), m.WParam);
    if (dc.get()) PaintNonClientFrame(dc.get());
}

void TToolWindow::PaintNonClientFrame(gdi::HDC dc) {
    base::RECT rc{}, rw{};
    user::GetClientRect(HandleOrNull(), &rc);
    user::GetWindowRect(HandleOrNull(), &rw);
    rw = MapRect(nullptr, HandleOrNull(), rw);
    // The DC counts from the window's corner, not the client's. If rw starts at (-5,-5) in client
    // coordinates, the client area moves to (5,5), where it is excluded from painting.
    rc = base::OffsetRect(rc, -rw.left, -rw.top);
    gdi::ExcludeClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    rw = base::OffsetRect(rw, -rw.left, -rw.top);
    // BF_ADJUST shrinks rw to what lies inside the drawn edges, and the fill below relies on that.
    gdi::DrawEdge(dc, &rw, Inner(edgeInner_) | Outer(edgeOuter_), edgeBorders_.Bits() | Ctl3DFlag(Ctl3D()) | gdi::BF_ADJUST);
    // What the edges leave of the frame is the border band.
    gdi::IntersectClipRect(dc, rw.left, rw.top, rw.right, rw.bottom);
    gdi::FillRect(dc, rw, Brush()->Handle());
}

}  // namespace vcl
