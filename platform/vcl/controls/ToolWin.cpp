#include "platform/vcl/controls/ToolWin.h"

#include "platform/user/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Bevels.h"
#include "platform/vcl/core/ClassBuilder.h"

namespace vcl {

namespace {
constexpr std::initializer_list<const char*> kBorderNames = {"ebLeft", "ebTop", "ebRight", "ebBottom"};
constexpr std::initializer_list<const char*> kStyleNames = {"esNone", "esRaised", "esLowered"};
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

void TToolWindow::FrameChanged() {
    if (HandleAllocated())
        user::SetWindowPos(HandleOrNull(), nullptr, 0, 0, 0, 0,
                           user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOZORDER | user::SWP_NOACTIVATE | user::SWP_FRAMECHANGED);
    Realign();
}

void TToolWindow::SetEdgeBorders(TEdgeBorders b) {
    if (b == edgeBorders_) return;
    edgeBorders_ = b;
    FrameChanged();
}

void TToolWindow::SetEdgeInner(TEdgeStyle s) {
    if (s == edgeInner_) return;
    edgeInner_ = s;
    FrameChanged();
}

void TToolWindow::SetEdgeOuter(TEdgeStyle s) {
    if (s == edgeOuter_) return;
    edgeOuter_ = s;
    FrameChanged();
}

void TToolWindow::WMNCCalcSize(TMessage& m) {
    DispatchInherited(StaticClass(), m);
    if (!m.LParam) return;
    auto* r = reinterpret_cast<base::RECT*>(m.LParam);
    const int e = EdgeWidth();
    if (edgeBorders_.Contains(TEdgeBorder::ebLeft)) r->left += e;
    if (edgeBorders_.Contains(TEdgeBorder::ebTop)) r->top += e;
    if (edgeBorders_.Contains(TEdgeBorder::ebRight)) r->right -= e;
    if (edgeBorders_.Contains(TEdgeBorder::ebBottom)) r->bottom -= e;
    if (r->right < r->left) r->right = r->left;
    if (r->bottom < r->top) r->bottom = r->top;
}

void TToolWindow::WMNCPaint(TMessage& m) {
    DispatchInherited(StaticClass(), m);
    if (!HandleAllocated() || EdgeWidth() == 0) return;
    user::WholeWindowDC dc(HandleOrNull());
    if (!dc.get()) return;
    base::RECT w{};
    user::GetWindowRect(HandleOrNull(), &w);
    base::RECT r{0, 0, w.width(), w.height()};
    gdi::DrawEdge(dc.get(), &r, Inner(edgeInner_) | Outer(edgeOuter_), edgeBorders_.Bits() | Ctl3DFlag(Ctl3D()));
}

}  // namespace vcl
