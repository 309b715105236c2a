// TControlCanvas, TGraphicControl and TCustomControl: controls that paint on a canvas.
#include "platform/base/ScopeExit.h"
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/controls/ControlCanvas.h"
#include "platform/vcl/controls/Controls.h"

namespace vcl {

namespace {
// Lends dc to the canvas for one paint and takes it back, also when the paint throws; a DC the
// canvas held of its own is given back first.
template <class PaintFn>
void PaintOnCanvas(TControlCanvas& canvas, gdi::HDC dc, PaintFn paint) {
    // Has to come before SetHandle: FreeHandle sets the canvas handle to null, so run later it
    // would drop the lent dc whenever an own one was still held.
    canvas.FreeHandle();
    canvas.Lock();
    canvas.SetHandle(dc);
    const base::ScopeExit giveBack([&canvas] {
        canvas.SetHandle(nullptr);
        canvas.Unlock();
    });
    paint();
}
}  // namespace

// ---- TControlCanvas ----

TClass TControlCanvas::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TControlCanvas, TCanvas>("TControlCanvas").Build();
    return &info;
}

TControlCanvas::~TControlCanvas() { FreeHandle(); }

// An own DC belongs to the former control's window, so it goes back before the switch and the next
// CreateHandle takes one for the new control.
void TControlCanvas::SetControl(TControl* control) {
    if (control == control_) return;
    FreeHandle();
    control_ = control;
}

// Releases only a DC that CreateHandle stored in ownDC_. One lent for a paint is never stored
// there, so it stays with its lender. With no current desktop the DC is forgotten without a
// release call.
void TControlCanvas::FreeHandle() {
    gdi::HDC dc = ownDC_;
    if (!dc) return;
    SetHandle(nullptr);
    ownDC_ = nullptr;
    if (user::CurrentDesktopOrNull()) user::ReleaseDC(ownWindow_, dc);
    ownWindow_ = nullptr;
}

void TControlCanvas::CreateHandle() {
    if (!control_) {
        TCanvas::CreateHandle();
        return;
    }
    // A windowed control draws on its own window; a graphic one on its parent's, moved and
    // clipped to its place.
    user::HWND window = nullptr;
    base::POINT origin{};
    if (control_->InheritsFrom(TWinControl::StaticClass())) {
        window = static_cast<TWinControl*>(control_)->Handle();
    } else if (TWinControl* parent = control_->Parent()) {
        window = parent->Handle();
        origin = {control_->Left(), control_->Top()};
    }
    if (!window) throw EInvalidOperation("Control '" + control_->Name() + "' has no parent window");
    gdi::HDC dc = user::GetDCEx(window, nullptr, user::DCX_CACHE | user::DCX_CLIPSIBLINGS);
    if (!dc) throw EInvalidOperation("Cannot get a device context for '" + control_->Name() + "'");
    if (origin.x || origin.y) {
        // For a control at Left 40, Top 25 the origin becomes (-40, -25), so the canvas point (0,
        // 0) lands on (40, 25) in the parent's window. The clip rectangle is in these moved
        // coordinates, so the origin must be set first.
        gdi::SetWindowOrgEx(dc, -origin.x, -origin.y, nullptr);
        gdi::IntersectClipRect(dc, 0, 0, control_->Width(), control_->Height());
    }
    ownDC_ = dc;
    ownWindow_ = window;
    SetHandle(dc);
}

// ---- TGraphicControl ----

TClass TGraphicControl::StaticClass() {
    static const TClassInfo info =
        ClassInfoBuilder<TGraphicControl, TControl>("TGraphicControl").Message(user::WM_PAINT, &TGraphicControl::WMPaint).Build();
    return &info;
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() const { return canvas_.get(); }

// The DC to draw on arrives in WParam. A message without one, or one that comes during
// destruction, is dropped before Paint is called.
void TGraphicControl::WMPaint(TMessage& m) {
    if (m.WParam == 0 || ComponentState().Contains(TComponentStateFlag::csDestroying)) return;
    PaintOnCanvas(*canvas_, reinterpret_cast<gdi::HDC>(m.WParam), [this] { Paint(); });
}

// ---- TCustomControl ----

TClass TCustomControl::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TCustomControl, TWinControl>("TCustomControl").Build();
    return &info;
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

// Gives an own DC back before the TWinControl destructor runs.
TCustomControl::~TCustomControl() { canvas_->FreeHandle(); }

TCanvas* TCustomControl::Canvas() const { return canvas_.get(); }

// The windowed counterpart of WMPaint: the dc is lent to the canvas for this one Paint and remains
// the caller's.
void TCustomControl::PaintWindow(gdi::HDC dc) { PaintOnCanvas(*canvas_, dc, [this] { Paint(); }); }

}  // namespace vcl
