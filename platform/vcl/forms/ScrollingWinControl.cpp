// TScrollingWinControl and its two scroll bars, and the scroll box.
#include <algorithm>

#include "platform/user/FlatScrollBar.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/forms/Forms.h"

namespace vcl {

namespace {
// Keeps a window's two scroll bars in step with the range, position and style stored for each, and
// moves the child controls when a position changes. The bar setters store a value and call
// UpdateScrollBars on their control, which pushes both bars to the window in one pass. Before the
// window exists that call does nothing, so CreateWnd repeats it once there is one. Resize runs it
// again because visibility and page size depend on the client area. The scroll box adds a border
// on top of this.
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

int TControlScrollBar::VisibleExtent() const {
    base::RECT r{};
    // Positions and ranges can be set before there is a window; the control's own client rectangle
    // stands in until then.
    if (control_.HandleAllocated()) user::GetClientRect(control_.HandleOrNull(), &r);
    else r = control_.ClientRect();
    return kind_ == TScrollBarKind::sbHorizontal ? r.width() : r.height();
}

int TControlScrollBar::FullExtent() const {
    // The other bar, when shown, takes client space of its own: measure as if it were not there.
    const user::HWND h = control_.HandleOrNull();
    // Without a window the style reads as 0, so neither bar counts as shown and nothing is added
    // below.
    const auto style = h ? user::DWORD(user::GetWindowLong(h, user::GWL_STYLE)) : 0;
    // With a client width of 183 beside a 17-pixel vertical bar the result is 200, the same as
    // with that bar hidden.
    if (kind_ == TScrollBarKind::sbHorizontal)
        return VisibleExtent() + ((style & user::WS_VSCROLL) ? user::GetSystemMetrics(user::SM_CXVSCROLL) : 0);
    return VisibleExtent() + ((style & user::WS_HSCROLL) ? user::GetSystemMetrics(user::SM_CYHSCROLL) : 0);
}

// Because FullExtent leaves the other bar out, the answer stays the same while UpdateScrollBars
// shows or hides the bars one after the other. A range equal to the extent needs no bar.
bool TControlScrollBar::IsScrollBarVisible() const { return visible_ && range_ > FullExtent(); }

void TControlScrollBar::SetVisible(bool v) {
    visible_ = v;
    control_.UpdateScrollBars();
}

void TControlScrollBar::SetRange(int r) {
    range_ = std::max(0, r);
    control_.UpdateScrollBars();
}

// Range has to be set before the position: while it is 0, any position is clamped to 0.
void TControlScrollBar::SetPosition(int p) {
    const int old = position_;
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow.
    // With range 500 and extent 200, a request for 400 ends at 300; coming from 100, the children
    // then move by -200.
    position_ = std::clamp(p, 0, std::max(0, range_ - VisibleExtent()));
    if (kind_ == TScrollBarKind::sbHorizontal) control_.ScrollBy(old - position_, 0);
    else control_.ScrollBy(0, old - position_);
    control_.UpdateScrollBars();
}

void TControlScrollBar::SetStyle(TScrollBarStyle s) {
    style_ = s;
    control_.UpdateScrollBars();
}

void TControlScrollBar::Assign(const TPersistent* source) {
    // The class check makes the static_cast below valid. The kind and the owning control are not
    // copied, so a horizontal bar can take its settings from a vertical one.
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

namespace {
std::intptr_t FlatMode(TScrollBarStyle s) {
    switch (s) {
        case TScrollBarStyle::ssFlat: return user::FSB_FLAT_MODE;
        case TScrollBarStyle::ssHotTrack: return user::FSB_ENCARTA_MODE;
        default: return user::FSB_REGULAR_MODE;
    }
}
}  // namespace

void TScrollingWinControl::UpdateScrollBars() {
    // Showing or hiding a bar changes the client area, which can lead back here through Resize;
    // the flag stops that nested call.
    if (!HandleAllocated() || updating_) return;
    updating_ = true;
    // Flat mode belongs to the window, not to one bar, so a single bar with another style is
    // enough to need it.
    if (horz_->Style() != TScrollBarStyle::ssRegular || vert_->Style() != TScrollBarStyle::ssRegular)
        user::InitializeFlatSB(HandleOrNull());
    for (TControlScrollBar* bar : {horz_.get(), vert_.get()}) {
        const int which = bar->Kind() == TScrollBarKind::sbHorizontal ? user::SB_HORZ : user::SB_VERT;
        const user::UINT styleProp = which == user::SB_HORZ ? user::WSB_PROP_HSTYLE : user::WSB_PROP_VSTYLE;
        // Once the window is in flat mode, a regular bar must be given its mode too, or it would
        // keep the look it had before.
        if (user::IsFlatSB(HandleOrNull())) user::FlatSB_SetScrollProp(HandleOrNull(), styleProp, FlatMode(bar->Style()), true);
        const bool show = bar->IsScrollBarVisible();
        user::ShowScrollBar(HandleOrNull(), which, show);
        if (show) {
            user::SCROLLINFO si;
            si.fMask = user::SIF_RANGE | user::SIF_PAGE | user::SIF_POS;
            si.nMin = 0;
            // The maximum is inclusive. Range 400 gives 0 to 399, and with a page of 100 the thumb
            // stops at 300, the same limit that SetPosition clamps to.
            si.nMax = bar->Range() - 1;
            si.nPage = user::UINT(std::max(0, bar->VisibleExtent()));
            si.nPos = bar->Position();
            user::SetScrollInfo(HandleOrNull(), which, si, true);
        }
    }
    updating_ = false;
}

void TScrollingWinControl::ScrollBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    // Holds back alignment until all children have moved, so that no half-moved layout is aligned.
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
    EnableAlign();
    Invalidate();
}

void TScrollingWinControl::CreateWnd() {
    TWinControl::CreateWnd();
    // The base call has to come first, as UpdateScrollBars returns at once without a handle.
    UpdateScrollBars();
}

void TScrollingWinControl::Resize() {
    UpdateScrollBars();
    TWinControl::Resize();
}

// ---- TScrollBox ----

TClass TScrollBox::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TScrollBox, TScrollingWinControl>("TScrollBox")
                                       .Enum("BorderStyle", "TBorderStyle", {"bsNone", "bsSingle"}, &TScrollBox::BorderStyle,
                                             &TScrollBox::SetBorderStyle)
                                       .Build();
    return &info;
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
    controlStyle_ += {TControlStyleFlag::csAcceptsControls};
    // The fields are written directly, so no bounds change runs during construction.
    width_ = 185;
    height_ = 41;
    SetColor(clBtnFace);
}

void TScrollBox::SetBorderStyle(TBorderStyle s) {
    if (s == borderStyle_) return;
    borderStyle_ = s;
    // The border is part of the window's creation parameters, see CreateParams, so an existing
    // window has to be made again.
    RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& p) {
    TScrollingWinControl::CreateParams(p);
    AddBorderStyle(p, borderStyle_, Ctl3D());
}

}  // namespace vcl
