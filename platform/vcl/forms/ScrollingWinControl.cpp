// TScrollingWinControl and its two scroll bars.
#include <algorithm>

#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/forms/Forms.h"

namespace vcl {

namespace {
constexpr std::initializer_list<const char*> kKindNames = {"sbHorizontal", "sbVertical"};
constexpr std::initializer_list<const char*> kStyleNames = {"ssRegular", "ssFlat", "ssHotTrack"};
}  // namespace

TClass TControlScrollBar::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TControlScrollBar, TPersistent>("TControlScrollBar")
                                       .Enum("Kind", "TScrollBarKind", kKindNames, &TControlScrollBar::Kind)
                                       .Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible)
                                       .Enum("Style", "TScrollBarStyle", kStyleNames, &TControlScrollBar::Style, &TControlScrollBar::SetStyle)
                                       .Property("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange)
                                       .Property("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition)
                                       .Build();
    return &info;
}

int TControlScrollBar::Extent() const {
    base::RECT r{};
    if (control_.HandleAllocated()) user::GetClientRect(control_.HandleOrNull(), &r);
    else r = control_.ClientRect();
    // A bar shown takes client space of its own; measure as if it were not there.
    const user::HWND h = control_.HandleOrNull();
    const auto style = h ? user::DWORD(user::GetWindowLong(h, user::GWL_STYLE)) : 0;
    if (kind_ == TScrollBarKind::sbHorizontal)
        return r.width() + ((style & user::WS_VSCROLL) ? user::GetSystemMetrics(user::SM_CXVSCROLL) : 0);
    return r.height() + ((style & user::WS_HSCROLL) ? user::GetSystemMetrics(user::SM_CYHSCROLL) : 0);
}

bool TControlScrollBar::IsScrollBarVisible() const { return visible_ && range_ > Extent(); }

void TControlScrollBar::SetVisible(bool v) {
    visible_ = v;
    control_.UpdateScrollBars();
}

void TControlScrollBar::SetRange(int r) {
    range_ = std::max(0, r);
    control_.UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int p) {
    position_ = std::clamp(p, 0, std::max(0, range_ - Extent()));
    control_.UpdateScrollBars();
}

void TControlScrollBar::Assign(const TPersistent* source) {
    if (source && source->InheritsFrom(StaticClass())) {
        const auto* s = static_cast<const TControlScrollBar*>(source);
        visible_ = s->visible_;
        style_ = s->style_;
        range_ = s->range_;
        position_ = s->position_;
        control_.UpdateScrollBars();
        return;
    }
    TPersistent::Assign(source);
}

TClass TScrollingWinControl::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TScrollingWinControl, TWinControl>("TScrollingWinControl")
                                       .Property("HorzScrollBar", &TScrollingWinControl::HorzScrollBar, &TScrollingWinControl::SetHorzScrollBar)
                                       .Property("VertScrollBar", &TScrollingWinControl::VertScrollBar, &TScrollingWinControl::SetVertScrollBar)
                                       .Build();
    return &info;
}

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner),
      horz_(std::make_unique<TControlScrollBar>(*this, TScrollBarKind::sbHorizontal)),
      vert_(std::make_unique<TControlScrollBar>(*this, TScrollBarKind::sbVertical)) {}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::UpdateScrollBars() {
    if (!HandleAllocated() || updating_) return;
    updating_ = true;
    for (TControlScrollBar* bar : {horz_.get(), vert_.get()}) {
        const int which = bar->Kind() == TScrollBarKind::sbHorizontal ? user::SB_HORZ : user::SB_VERT;
        const bool show = bar->IsScrollBarVisible();
        user::ShowScrollBar(HandleOrNull(), which, show);
        if (show) {
            user::SCROLLINFO si;
            si.fMask = user::SIF_RANGE | user::SIF_PAGE | user::SIF_POS;
            si.nMin = 0;
            si.nMax = bar->Range() - 1;
            si.nPage = user::UINT(std::max(0, bar->Extent()));
            si.nPos = bar->Position();
            user::SetScrollInfo(HandleOrNull(), which, si, true);
        }
    }
    updating_ = false;
}

void TScrollingWinControl::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateScrollBars();
}

void TScrollingWinControl::Resize() {
    UpdateScrollBars();
    TWinControl::Resize();
}

}  // namespace vcl
