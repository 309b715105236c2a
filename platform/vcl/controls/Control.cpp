// TControl: bounds, alignment requests, visibility, colour, cursor, messages.
#include <algorithm>

#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/controls/Controls.h"

namespace vcl {

namespace {
// Holds a control's bounds, text, colour and flags, and spreads changes outward. A typical setter
// returns early on an equal value, stores the new one, tells the class through a CM_ message, then
// marks the area in the parent's window for repainting or asks the parent to realign. Messages go
// from Perform through WndProc to Dispatch, which uses the handler table built in StaticClass; the
// mouse handlers there call the virtual methods that fire the events. While csLoading is set,
// realigning and OnResize are held back and client sizes wait for Loaded.
constexpr std::initializer_list<const char*> kAlignNames = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
}

TClass TControl::StaticClass() {
    static const TClassInfo info =
        ClassInfoBuilder<TControl, TComponent>("TControl")
            .Property("Left", &TControl::Left, &TControl::SetLeft)
            .Property("Top", &TControl::Top, &TControl::SetTop)
            .Property("Width", &TControl::Width, &TControl::SetWidth)
            .Property("Height", &TControl::Height, &TControl::SetHeight)
            .Property("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth)
            .Property("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight)
            .Enum("Align", "TAlign", kAlignNames, &TControl::Align, &TControl::SetAlign)
            .Property("Visible", &TControl::Visible, &TControl::SetVisible)
            .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
            .Property("Cursor", &TControl::Cursor, &TControl::SetCursor)
            .Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext)
            .Property("Caption", &TControl::Caption, &TControl::SetCaption)
            .Event("OnMouseDown", &TControl::OnMouseDown)
            .Event("OnMouseUp", &TControl::OnMouseUp)
            .Event("OnClick", &TControl::OnClick)
            .Event("OnResize", &TControl::OnResize)
            .Message(user::WM_LBUTTONDOWN, &TControl::WMLButtonDown)
            .Message(user::WM_LBUTTONUP, &TControl::WMLButtonUp)
            .Message(user::WM_RBUTTONDOWN, &TControl::WMRButtonDown)
            .Message(CM_COLORCHANGED, &TControl::CMColorChanged)
            .Build();
    return &info;
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
    controlStyle_ = {TControlStyleFlag::csCaptureMouse, TControlStyleFlag::csClickEvents, TControlStyleFlag::csSetCaption,
                     TControlStyleFlag::csDoubleClicks};
}

TControl::~TControl() {
    Destroying();
    // Leaves the parent's list, which would otherwise keep a pointer to a destroyed control.
    if (parent_) parent_->RemoveControl(this);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
    if (!parent) {
        SetParent(nullptr);
        return;
    }
    // The class check must come before the static_cast below, which would accept any component
    // without a test at run time.
    if (!parent->InheritsFrom(TWinControl::StaticClass()))
        throw EInvalidOperation("Control '" + Name() + "' cannot have " + parent->ClassName() + " as its parent");
    SetParent(static_cast<TWinControl*>(parent));
}

// parent_ is not written here: RemoveControl and InsertControl keep it in step with the parents'
// lists. The old parent is left before the new one is joined, so the control is not in two lists
// at once.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // The old area is marked while the fields still hold it, the new one after they change; with
    // one call alone, either the vacated or the newly covered part would stay unpainted.
    InvalidateControl(visible_, false);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    InvalidateControl(visible_, false);
    BoundsChanged();
    RequestAlign();
    if (!ComponentState().Contains(TComponentStateFlag::csLoading)) Resize();
}

// Unlike SetBounds this does not call RequestAlign, so a parent that is placing its children is
// not asked to realign by each one it moves.
void TControl::UpdateBoundsRect(const base::RECT& r) {
    if (r == BoundsRect()) return;
    InvalidateControl(visible_, false);
    StoreBounds(r);
    InvalidateControl(visible_, false);
    BoundsChanged();
    if (!ComponentState().Contains(TComponentStateFlag::csLoading)) Resize();
}

base::RECT TControl::ClientRect() const { return {0, 0, width_, height_}; }

void TControl::SetClientWidth(int v) {
    if (ComponentState().Contains(TComponentStateFlag::csLoading)) {
        pendingClientWidth_ = v;
        return;
    }
    // Keeps the frame's share of the width: at width 200 with a client width of 190, asking for
    // 300 gives 200 - 190 + 300 = 310.
    SetWidth(width_ - ClientWidth() + v);
}

void TControl::SetClientHeight(int v) {
    if (ComponentState().Contains(TComponentStateFlag::csLoading)) {
        pendingClientHeight_ = v;
        return;
    }
    SetHeight(height_ - ClientHeight() + v);
}

void TControl::Loaded() {
    TComponent::Loaded();
    // -1 means no size is waiting, so 0 still counts as one. csLoading has to be clear by now, or
    // the setter would only store the value again.
    if (pendingClientWidth_ >= 0) SetClientWidth(pendingClientWidth_);
    if (pendingClientHeight_ >= 0) SetClientHeight(pendingClientHeight_);
    pendingClientWidth_ = pendingClientHeight_ = -1;
}

base::POINT TControl::ClientOrigin() const {
    if (!parent_) return {left_, top_};
    // Recursion adds up the offsets: a control at (10, 20) in a parent whose client origin is
    // (100, 50) starts at (110, 70). Without a parent its own position is taken as the screen
    // position.
    base::POINT p = parent_->ClientOrigin();
    return {p.x + left_, p.y + top_};
}

base::POINT TControl::ClientToScreen(base::POINT p) const {
    base::POINT o = ClientOrigin();
    return {p.x + o.x, p.y + o.y};
}

base::POINT TControl::ScreenToClient(base::POINT p) const {
    base::POINT o = ClientOrigin();
    return {p.x - o.x, p.y - o.y};
}

void TControl::SetAlign(TAlign a) {
    if (a == align_) return;
    align_ = a;
    RequestAlign();
}

void TControl::RequestAlign() {
    if (parent_ && !ComponentState().Contains(TComponentStateFlag::csLoading)) parent_->Realign();
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    VisibleChanging();
    visible_ = v;
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
    // Passes true instead of visible_, because when hiding the flag is already false and the area
    // left behind would not be repainted.
    InvalidateControl(true, false);
    RequestAlign();
}

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Perform(CM_ENABLEDCHANGED);
    Invalidate();
}

void TControl::SetColor(TColor c) {
    if (c == color_) {
        // Assigning even the same colour makes it the control's own, so later changes of the
        // parent's colour no longer replace it.
        parentColor_ = false;
        return;
    }
    color_ = c;
    parentColor_ = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    if (v) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (parentColor_ && parent_) {
        color_ = parent_->Color();
        Perform(CM_COLORCHANGED);
        // A handler of the message that calls SetColor clears the flag, so it is set again here.
        parentColor_ = true;
    }
}

void TControl::CMColorChanged(TMessage&) { ColorChanged(); }

void TControl::SetCursor(TCursor c) {
    if (c == cursor_) return;
    cursor_ = c;
    Perform(CM_CURSORCHANGED);
    // The window under the pointer picks its cursor again now, not at the next mouse move.
    if (Showing()) RefreshCursorUnderPointer();
}

void TControl::SetText(const std::string& s) {
    if (s == text_) return;
    text_ = s;
    Perform(CM_TEXTCHANGED);
    Invalidate();
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

// The visibility comes as an argument so that callers can ask for an area that the control has
// just left. The background is erased unless isOpaque is true.
void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
    if (!parent_ || !parent_->HandleAllocated() || !isVisible || !parent_->Showing()) return;
    base::RECT r = BoundsRect();
    user::InvalidateRect(parent_->HandleOrNull(), &r, !isOpaque);
}

void TControl::Invalidate() {
    InvalidateControl(visible_, controlStyle_.Contains(TControlStyleFlag::csOpaque));
}

void TControl::Update() {
    if (parent_) parent_->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::BringToFront() {
    if (parent_) parent_->SetChildOrder(this, parent_->ControlCount() - 1);
}

void TControl::SendToBack() {
    if (parent_) parent_->SetChildOrder(this, 0);
}

std::intptr_t TControl::Perform(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    TMessage m{msg, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message) { Dispatch(message); }

void TControl::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
        case user::WM_GETTEXTLENGTH: message.Result = std::intptr_t(text_.size()); break;
        case user::WM_SETTEXT:
            // A null pointer empties the text. The field is written directly, so this path sends
            // no CM_TEXTCHANGED and does not repaint.
            text_ = message.LParam ? reinterpret_cast<const char*>(message.LParam) : "";
            message.Result = 1;
            break;
        default: break;
    }
}

namespace {
TShiftState MouseShift(std::uintptr_t keys) {
    TShiftState s;
    if (keys & user::MK_SHIFT) s.Include(TShiftStateFlag::ssShift);
    if (keys & user::MK_CONTROL) s.Include(TShiftStateFlag::ssCtrl);
    if (keys & user::MK_LBUTTON) s.Include(TShiftStateFlag::ssLeft);
    if (keys & user::MK_RBUTTON) s.Include(TShiftStateFlag::ssRight);
    if (keys & user::MK_MBUTTON) s.Include(TShiftStateFlag::ssMiddle);
    // The message's key flags have no bit for Alt, so it is read from the key state, where the
    // high bit means down.
    if (user::CurrentDesktopOrNull() && (user::GetKeyState(user::VK_MENU) & 0x8000)) s.Include(TShiftStateFlag::ssAlt);
    return s;
}
}  // namespace

void TControl::WMLButtonDown(TMessage& m) {
    controlState_.Include(TControlStateFlag::csLButtonDown);
    MouseDown(TMouseButton::mbLeft, MouseShift(m.WParam), user::GET_X_LPARAM(m.LParam), user::GET_Y_LPARAM(m.LParam));
    DispatchInherited(StaticClass(), m);
}

void TControl::WMLButtonUp(TMessage& m) {
    // Read before the flag is cleared: a click needs a press that began on this control. A release
    // at x = -5 still calls MouseUp but not Click.
    bool wasDown = controlState_.Contains(TControlStateFlag::csLButtonDown);
    controlState_.Exclude(TControlStateFlag::csLButtonDown);
    int x = user::GET_X_LPARAM(m.LParam), y = user::GET_Y_LPARAM(m.LParam);
    MouseUp(TMouseButton::mbLeft, MouseShift(m.WParam), x, y);
    if (wasDown && base::PtInRect(ClientRect(), {x, y})) Click();
    DispatchInherited(StaticClass(), m);
}

void TControl::WMRButtonDown(TMessage& m) {
    MouseDown(TMouseButton::mbRight, MouseShift(m.WParam), user::GET_X_LPARAM(m.LParam), user::GET_Y_LPARAM(m.LParam));
    DispatchInherited(StaticClass(), m);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// Reports only Shift, Ctrl and Alt, never the mouse buttons, and gives an empty set when there is
// no desktop.
TShiftState KeyboardState() {
    TShiftState s;
    if (!user::CurrentDesktopOrNull()) return s;
    if (user::GetKeyState(user::VK_SHIFT) & 0x8000) s.Include(TShiftStateFlag::ssShift);
    if (user::GetKeyState(user::VK_CONTROL) & 0x8000) s.Include(TShiftStateFlag::ssCtrl);
    if (user::GetKeyState(user::VK_MENU) & 0x8000) s.Include(TShiftStateFlag::ssAlt);
    return s;
}

}  // namespace vcl
