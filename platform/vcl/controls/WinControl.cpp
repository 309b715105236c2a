// TWinControl: the window behind a control, its children, alignment, bounds, the cursor, keys
// and focus. Its borders and its painting have files of their own.
#include <algorithm>
#include <set>

#include "platform/base/ScopeExit.h"
#include "platform/gdi/Guards.h"
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/core/EventErrors.h"
#include "platform/vcl/controls/Bevels.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

namespace {
// The window property that links a window to its control. StaticWndProc sets and removes it, and
// FindControl reads it.
constexpr const char* kControlProp = "vcl.TWinControl";

constexpr std::initializer_list<const char*> kBevelKindNames = {"bkNone", "bkTile", "bkSoft", "bkFlat"};
constexpr std::initializer_list<const char*> kBevelCutNames = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
constexpr std::initializer_list<const char*> kBevelEdgeNames = {"beLeft", "beTop", "beRight", "beBottom"};
}  // namespace

TClass TWinControl::StaticClass() {
    // The table is built on the first call and lives as long as the process, so the returned
    // pointer stays valid. WM_SYSKEYDOWN shares the handler of WM_KEYDOWN, so Alt combinations
    // take the same path through preview and OnKeyDown.
    static const TClassInfo info =
        ClassInfoBuilder<TWinControl, TControl>("TWinControl")
            .Enum("BevelKind", "TBevelKind", kBevelKindNames, &TWinControl::BevelKind, &TWinControl::SetBevelKind)
            .Enum("BevelInner", "TBevelCut", kBevelCutNames, &TWinControl::BevelInner, &TWinControl::SetBevelInner)
            .Enum("BevelOuter", "TBevelCut", kBevelCutNames, &TWinControl::BevelOuter, &TWinControl::SetBevelOuter)
            .Property("BevelWidth", &TWinControl::BevelWidth, &TWinControl::SetBevelWidth)
            .Set("BevelEdges", "TBevelEdges", kBevelEdgeNames, &TWinControl::BevelEdges, &TWinControl::SetBevelEdges)
            .Property("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth)
            .Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D)
            .Property("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::DoubleBuffered)
            .Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
            .Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
            .Property("Brush", &TWinControl::Brush)
            .Event("OnKeyDown", &TWinControl::OnKeyDown)
            .Event("OnKeyUp", &TWinControl::OnKeyUp)
            .Event("OnEnter", &TWinControl::OnEnter)
            .Event("OnExit", &TWinControl::OnExit)
            .Message(user::WM_PAINT, &TWinControl::WMPaint)
            .Message(user::WM_ERASEBKGND, &TWinControl::WMEraseBkgnd)
            .Message(user::WM_PRINTCLIENT, &TWinControl::WMPrintClient)
            .Message(user::WM_NCPAINT, &TWinControl::WMNCPaint)
            .Message(user::WM_NCCALCSIZE, &TWinControl::WMNCCalcSize)
            .Message(user::WM_SETCURSOR, &TWinControl::WMSetCursor)
            .Message(user::WM_KEYDOWN, &TWinControl::WMKeyDown)
            .Message(user::WM_SYSKEYDOWN, &TWinControl::WMKeyDown)
            .Message(user::WM_KEYUP, &TWinControl::WMKeyUp)
            .Message(user::WM_SIZE, &TWinControl::WMSize)
            .Message(user::WM_SETFOCUS, &TWinControl::WMSetFocus)
            .Message(user::WM_KILLFOCUS, &TWinControl::WMKillFocus)
            .Message(user::WM_NCDESTROY, &TWinControl::WMNCDestroy)
            .Message(CM_COLORCHANGED, &TWinControl::CMColorChanged)
            .Message(CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged)
            .Build();
    return &info;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner), brush_(std::make_unique<TBrush>()) {
    brush_->SetColor(Color());
}

TWinControl::~TWinControl() {
    // This comes before the children are detached, so that RemoveControl sees csDestroying and
    // does not realign a container that is going away.
    Destroying();
    // Children belong to their owner, not to us: they are only detached here.
    while (!controls_.empty()) controls_.back()->SetParent(nullptr);
    // Without a current desktop there is no window manager to call, so the handle is just dropped.
    if (handle_ && user::CurrentDesktopOrNull()) DestroyWnd();
    handle_ = nullptr;
}

// Returns null for a null or dead handle, and for a window that carries no control property.
TWinControl* TWinControl::FindControl(user::HWND hwnd) {
    if (!hwnd || !user::CurrentDesktopOrNull() || !user::IsWindow(hwnd)) return nullptr;
    return reinterpret_cast<TWinControl*>(user::GetProp(hwnd, kControlProp));
}

// ---- handle ----

user::HWND TWinControl::Handle() {
    if (!handle_) CreateHandle();
    return handle_;
}

// Reads the parent's handle as it is and does not create it. CreateHandle makes sure beforehand
// that the parent has its window.
user::HWND TWinControl::ParentWindow() const {
    if (Parent()) return Parent()->handle_;
    return nullptr;
}

// Resets the whole structure first, so an override must call this before it makes its own changes.
// ClientRect also calls it to work out the frame of a control without a window, so it can run many
// times and must not depend on a window being created next.
void TWinControl::CreateParams(TCreateParams& p) {
    p = TCreateParams{};
    // The qualified call takes the stored caption and bypasses overrides of Text, such as the
    // memo's, which builds its text from other data.
    p.Caption = TControl::Text();
    p.Style = user::WS_CHILD | user::WS_CLIPSIBLINGS;
    if (controlStyle_.Contains(TControlStyleFlag::csAcceptsControls)) {
        p.Style |= user::WS_CLIPCHILDREN;
        p.ExStyle |= user::WS_EX_CONTROLPARENT;
    }
    if (tabStop_) p.Style |= user::WS_TABSTOP;
    if (!TControl::Enabled()) p.Style |= user::WS_DISABLED;
    if (Visible()) p.Style |= user::WS_VISIBLE;
    p.X = left_;
    p.Y = top_;
    p.Width = width_;
    p.Height = height_;
    p.WndParent = ParentWindow();
    p.Param = this;
    p.ClassStyle = user::CS_VREDRAW | user::CS_HREDRAW | user::CS_DBLCLKS;
    p.WinClassName = ClassName();
}

// The window class is registered once per class name. The ClassStyle of the first control to
// arrive therefore holds for later ones of that name, and a different style in their params has no
// effect.
void TWinControl::RegisterWindowClass(const TCreateParams& params) {
    user::WNDCLASS existing;
    if (user::GetClassInfo(params.WinClassName.c_str(), &existing)) return;
    // The window manager may keep the name pointer; names live as long as the process.
    static std::set<std::string> names;
    // A std::set does not move its elements when others are added, so the c_str pointer given to
    // the window class stays good.
    const std::string& name = *names.insert(params.WinClassName).first;
    user::WNDCLASS wc;
    wc.style = params.ClassStyle;
    wc.lpfnWndProc = &TWinControl::StaticWndProc;
    wc.hCursor = user::LoadCursor(nullptr, user::IDC_ARROW);
    wc.lpszClassName = name.c_str();
    if (!user::RegisterClass(wc)) throw EInvalidOperation("Cannot register window class " + name);
}

// Creates windows from the top down: the parent's first, then this one, then those of the windowed
// children. If the parent had no window, its own child loop normally creates ours, and the second
// check of handle_ prevents making it twice.
void TWinControl::CreateHandle() {
    if (handle_) return;
    if (Parent() && !Parent()->handle_) {
        // The parent's creation makes ours too.
        Parent()->CreateHandle();
        if (handle_) return;
    }
    CreateWnd();
    UpdateZOrder();
    // Walks a copy of the list, because creating a window runs message handlers that could change
    // controls_ during the loop.
    for (TControl* c : std::vector<TControl*>(controls_))
        if (c->InheritsFrom(TWinControl::StaticClass())) static_cast<TWinControl*>(c)->CreateHandle();
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    // A child style needs a parent window. An override of CreateParams can satisfy this by
    // supplying WndParent itself or by dropping WS_CHILD.
    if ((params.Style & user::WS_CHILD) && !params.WndParent)
        throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    RegisterWindowClass(params);
    controlState_.Include(TControlStateFlag::csCreating);
    // params.Param carries the control pointer to StaticWndProc, which sets handle_ at
    // WM_NCCREATE. Handlers that run inside this call thus already see a valid handle_, while
    // csCreating tells them that creation is not finished.
    user::HWND h = user::CreateWindowEx(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style,
                                        params.X, params.Y, params.Width, params.Height, params.WndParent, 0, params.Param);
    controlState_.Exclude(TControlStateFlag::csCreating);
    if (!h) throw EInvalidOperation("Error creating window of class " + params.WinClassName);
    handle_ = h;
    // Our bounds follow what the window manager made of the request (a frame may impose a minimum).
    base::RECT r{};
    WindowBoundsInParent(r);
    StoreBounds(r);
}

// GetWindowRect gives screen coordinates, while the control's bounds are relative to its parent,
// so they are mapped. A top-level window keeps its screen coordinates. The result tells whether
// the window manager knew the rectangle.
bool TWinControl::WindowBoundsInParent(base::RECT& r) const {
    const bool known = user::GetWindowRect(handle_, &r);
    // A child window without a parent control (an MDI child) is placed in its parent window.
    if (Parent()) r = MapRect(nullptr, Parent()->handle_, r);
    else if (user::GetWindowLong(handle_, user::GWL_STYLE) & user::WS_CHILD) r = MapRect(nullptr, user::GetParent(handle_), r);
    return known;
}

void TWinControl::DestroyWnd() {
    user::HWND h = handle_;
    if (!h) return;
    controlState_.Include(TControlStateFlag::csDestroyingHandle);
    user::DestroyWindow(h);
    controlState_.Exclude(TControlStateFlag::csDestroyingHandle);
    handle_ = nullptr;
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    DestroyWnd();
}

// Destroying a window also destroys its child windows, and each child control loses its handle_
// through WM_NCDESTROY. CreateHandle then builds the children again along with this window.
// Without a window there is nothing to do, since the next creation reads the current properties
// anyway.
void TWinControl::RecreateWnd() {
    if (!handle_) return;
    DestroyHandle();
    CreateHandle();
}

// Keeps the window order equal to the list order, in which a later sibling lies above an earlier
// one. For the list A, B, C, with B being placed, C is the window above, so B goes right under C.
// If no later sibling has a window, ours goes to the top.
void TWinControl::UpdateZOrder() {
    if (!handle_ || !Parent()) return;
    // The window above ours is the next windowed sibling with a window; we go right under it.
    const auto& siblings = Parent()->controls_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    user::HWND above = nullptr;
    for (++it; it != siblings.end(); ++it)
        if ((*it)->InheritsFrom(TWinControl::StaticClass()))
            if (user::HWND h = static_cast<TWinControl*>(*it)->handle_) {
                above = h;
                break;
            }
    constexpr user::UINT flags = user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOACTIVATE;
    if (above) user::SetWindowPos(handle_, above, 0, 0, 0, 0, flags);
    else user::SetWindowPos(handle_, user::HWND_TOP, 0, 0, 0, 0, flags);
}

// Finds the control through the window property. Messages sent before WM_NCCREATE have no control
// yet and get the default treatment; WM_NCCREATE then makes the link from lpCreateParams, so that
// it and the messages after it reach the control.
std::intptr_t TWinControl::StaticWndProc(user::HWND hwnd, user::UINT msg, user::WPARAM wParam, user::LPARAM lParam) {
    auto* control = reinterpret_cast<TWinControl*>(user::GetProp(hwnd, kControlProp));
    if (!control && msg == user::WM_NCCREATE) {
        auto* cs = reinterpret_cast<const user::CREATESTRUCT*>(lParam);
        control = static_cast<TWinControl*>(cs->lpCreateParams);
        if (control) {
            control->handle_ = hwnd;
            user::SetProp(hwnd, kControlProp, reinterpret_cast<std::intptr_t>(control));
        }
    }
    if (!control) return user::DefWindowProc(hwnd, msg, wParam, lParam);
    TMessage m{msg, wParam, lParam, 0};
    control->MainWndProc(m);
    // The link is cut only after the control has handled its last message. This also covers
    // windows destroyed along with their parent, which do not pass through DestroyWnd. The
    // comparison protects a handle_ that already names another window.
    if (msg == user::WM_NCDESTROY) {
        user::RemoveProp(hwnd, kControlProp);
        if (control->handle_ == hwnd) control->handle_ = nullptr;
    }
    return m.Result;
}

void TWinControl::MainWndProc(TMessage& message) {
    CallReportingErrors(this, [&] { WndProc(message); });
}

void TWinControl::WndProc(TMessage& message) {
    if (message.Msg == user::WM_PRINT) {
        // Answered here rather than in the message table, like the library's other
        // before-dispatch handling: the classes still declare no print handler of their own.
        WMPrint(message);
        return;
    }
    if (message.Msg >= user::WM_MOUSEFIRST && message.Msg <= user::WM_MOUSELAST) {
        base::POINT p{user::GET_X_LPARAM(message.LParam), user::GET_Y_LPARAM(message.LParam)};
        // A child hit by the mouse gets the message in its own coordinates, and this control's
        // handlers do not see it. With the mouse at (50,30) and the child at (40,20), the child
        // receives (10,10). Disabled children are passed over.
        if (TControl* c = ControlAtPos(p, false)) {
            message.Result = c->Perform(message.Msg, message.WParam, user::MAKELPARAM(p.x - c->Left(), p.y - c->Top()));
            return;
        }
    }
    TControl::WndProc(message);
}

void TWinControl::DefaultHandler(TMessage& message) {
    if (handle_) message.Result = user::DefWindowProc(handle_, message.Msg, message.WParam, message.LParam);
    else TControl::DefaultHandler(message);
}

// ---- children ----

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) throw EComponentError(ListIndexMessage(index));
    return controls_[std::size_t(index)];
}

// Adding a control that is already a child here does nothing. The list entry and parent_ must be
// set before the later steps, because the colour and the window creation both look at the parent.
void TWinControl::InsertControl(TControl* control) {
    if (control->parent_ == this) return;
    if (control->InheritsFrom(TWinControl::StaticClass())) {
        // Climbs from this control to the top: if the new child is found on the way, the parent
        // chain would become a ring and loops such as TopLevel would not end.
        for (const TWinControl* p = this; p; p = p->Parent())
            if (p == control) throw EInvalidOperation("A control cannot have itself as its parent");
    }
    controls_.push_back(control);
    control->parent_ = this;
    if (control->ParentColor()) control->ParentColorChanged();
    if (control->InheritsFrom(TWinControl::StaticClass()) && handle_)
        static_cast<TWinControl*>(control)->CreateHandle();
    control->Invalidate();
    if (control->Align() != TAlign::alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    // Invalidated while the control still has its parent and its window, since both are gone
    // afterwards.
    control->Invalidate();
    if (control->InheritsFrom(TWinControl::StaticClass())) {
        auto* w = static_cast<TWinControl*>(control);
        if (w->handle_ && user::CurrentDesktopOrNull()) w->DestroyHandle();
    }
    // Searched again because destroying the window runs handlers that may change the list, which
    // would leave the first iterator invalid.
    controls_.erase(std::find(controls_.begin(), controls_.end(), control));
    control->parent_ = nullptr;
    if (control->Align() != TAlign::alNone && !ComponentState().Contains(TComponentStateFlag::csDestroying)) Realign();
}

// A control counts as containing itself, and null gives false.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

// Searches from the end of the list, where the topmost control is, so the front one of two
// overlapping controls wins. The point is in this control's client coordinates.
TControl* TWinControl::ControlAtPos(base::POINT p, bool allowDisabled, bool allowWinControls) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        bool windowed = c->InheritsFrom(TWinControl::StaticClass());
        if (windowed && !allowWinControls) continue;
        if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
        if (base::PtInRect(c->BoundsRect(), p)) return c;
    }
    return nullptr;
}

void TWinControl::SetChildOrder(TComponent* child, int order) {
    auto it = std::find(controls_.begin(), controls_.end(), child);
    if (it == controls_.end()) return;
    TControl* c = *it;
    controls_.erase(it);
    // Clamped after the erase, so the count is already one less: with three children, order 5
    // becomes 2, which puts the control last and therefore on top.
    order = std::clamp(order, 0, ControlCount());
    controls_.insert(controls_.begin() + order, c);
    if (c->InheritsFrom(TWinControl::StaticClass())) static_cast<TWinControl*>(c)->UpdateZOrder();
    c->Invalidate();
}

// Reports children in list order, and only those owned by root; a child with another owner is left
// out.
void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
    for (TControl* c : controls_)
        if (c->Owner() == root) proc(c);
}

// ---- alignment ----

void TWinControl::DisableAlign() { ++alignLevel_; }

// Calls nest, so two DisableAlign calls need two EnableAlign calls before a pending alignment
// runs. An extra call leaves the level at zero.
void TWinControl::EnableAlign() {
    if (alignLevel_ > 0) --alignLevel_;
    if (alignLevel_ == 0 && controlState_.Contains(TControlStateFlag::csAlignmentNeeded)) Realign();
}

// Placing children can lead back here, and such a nested call is dropped. While alignment is
// disabled, or during loading or destruction, the request is only noted in csAlignmentNeeded,
// which EnableAlign and Loaded check later.
void TWinControl::Realign() {
    if (inAlign_) return;
    if (alignLevel_ > 0 || ComponentState().Contains(TComponentStateFlag::csLoading) ||
        ComponentState().Contains(TComponentStateFlag::csDestroying)) {
        controlState_.Include(TControlStateFlag::csAlignmentNeeded);
        return;
    }
    controlState_.Exclude(TControlStateFlag::csAlignmentNeeded);
    base::RECT r = ClientRect();
    AdjustClientRect(r);
    inAlign_ = true;
    controlState_.Include(TControlStateFlag::csAligning);
    // Clears the marks even when AlignControls throws; otherwise inAlign_ would stay set and block
    // later alignments.
    const base::ScopeExit aligned([this] {
        inAlign_ = false;
        controlState_.Exclude(TControlStateFlag::csAligning);
    });
    AlignControls(nullptr, r);
}

void TWinControl::AdjustClientRect(base::RECT&) const {}

void TWinControl::AlignControls(TControl*, base::RECT& rect) {
    // Top, bottom, left, right, then client, each kind in list order, as the library always did.
    const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};
    for (TAlign a : order) {
        // Each placed control takes its strip from rect, and the next one gets what remains. In a
        // 200 by 100 area, an alTop of height 20 gets (0,0,200,20), an alLeft of width 50 then
        // gets (0,20,50,100), and alClient gets (50,20,200,100). alClient takes nothing away, so
        // several such controls cover the same area.
        for (TControl* c : std::vector<TControl*>(controls_)) {
            if (c->Align() != a || !c->Visible()) continue;
            int w = c->Width(), h = c->Height();
            base::RECT r;
            switch (a) {
                case TAlign::alTop:
                    r = {rect.left, rect.top, rect.right, rect.top + h};
                    rect.top += h;
                    break;
                case TAlign::alBottom:
                    r = {rect.left, rect.bottom - h, rect.right, rect.bottom};
                    rect.bottom -= h;
                    break;
                case TAlign::alLeft:
                    r = {rect.left, rect.top, rect.left + w, rect.bottom};
                    rect.left += w;
                    break;
                case TAlign::alRight:
                    r = {rect.right - w, rect.top, rect.right, rect.bottom};
                    rect.right -= w;
                    break;
                default: r = rect; break;
            }
            // When earlier strips used up more than there was, the remaining rectangle is
            // inverted; it is cut to zero size so that no negative width or height reaches
            // SetBounds.
            if (r.right < r.left) r.right = r.left;
            if (r.bottom < r.top) r.bottom = r.top;
            c->SetBounds(r.left, r.top, r.width(), r.height());
        }
    }
}

// ---- bounds ----

void TWinControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // The fields are stored before the window moves. SetWindowPos sends WM_SIZE at once, and
    // WMSize then finds matching bounds and does not call Resize a second time, unless the window
    // manager changed the request.
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (handle_) user::SetWindowPos(handle_, nullptr, left, top, width, height, user::SWP_NOZORDER | user::SWP_NOACTIVATE);
    BoundsChanged();
    RequestAlign();
    if (!ComponentState().Contains(TComponentStateFlag::csLoading)) Resize();
}

void TWinControl::BoundsChanged() {
    if (handle_) {
        // The window manager may have adjusted the request; the window is the truth.
        base::RECT r{};
        if (WindowBoundsInParent(r)) StoreBounds(r);
    }
    Realign();
}

base::RECT TWinControl::ClientRect() const {
    if (handle_) {
        base::RECT r{};
        user::GetClientRect(handle_, &r);
        return r;
    }
    // No window yet: the frame the styles would give, less the border band.
    TCreateParams p;
    // Uses the virtual CreateParams, so the border styles of subclasses count. The cast is needed
    // because that method is not const.
    const_cast<TWinControl*>(this)->CreateParams(p);
    base::RECT frame{0, 0, 0, 0};
    if (user::CurrentDesktopOrNull()) user::AdjustWindowRectEx(&frame, p.Style, false, p.ExStyle);
    // Adjusting an empty rectangle leaves just the frame: 2 pixels on each side give a width of 4.
    // With width_ 100, borderWidth_ 3 and no bevels, the client width is 100 - 4 - 6 = 90.
    int w = width_ - frame.width() - 2 * borderWidth_ - BevelBand(TBevelEdge::beLeft) - BevelBand(TBevelEdge::beRight);
    int h = height_ - frame.height() - 2 * borderWidth_ - BevelBand(TBevelEdge::beTop) - BevelBand(TBevelEdge::beBottom);
    return {0, 0, std::max(0, w), std::max(0, h)};
}

base::POINT TWinControl::ClientOrigin() const {
    if (handle_) {
        base::POINT p{0, 0};
        user::ClientToScreen(handle_, &p);
        return p;
    }
    return TControl::ClientOrigin();
}

void TWinControl::Invalidate() {
    // The last argument asks for the background to be erased, which a csOpaque control does not
    // want because it covers its whole area itself.
    if (handle_) user::InvalidateRect(handle_, nullptr, !controlStyle_.Contains(TControlStyleFlag::csOpaque));
}

void TWinControl::Update() {
    if (handle_) user::UpdateWindow(handle_);
}

void TWinControl::SetText(const std::string& s) {
    TControl::SetText(s);
    // The text is compared first, so an unchanged caption sends no needless message to the window.
    if (handle_ && user::GetWindowText(handle_) != s) user::SetWindowText(handle_, s);
}

std::string TWinControl::Text() const { return TControl::Text(); }

void TWinControl::SetEnabled(bool v) {
    TControl::SetEnabled(v);
    if (handle_) user::EnableWindow(handle_, v);
}

void TWinControl::CMColorChanged(TMessage& m) {
    // The brush is updated before the children are told, so it already has the new colour when
    // they react.
    brush_->SetColor(Color());
    for (TControl* c : std::vector<TControl*>(controls_)) c->ParentColorChanged();
    DispatchInherited(StaticClass(), m);
}

void TWinControl::CMVisibleChanged(TMessage&) {
    if (handle_) {
        user::UINT flags = user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOZORDER | user::SWP_NOACTIVATE;
        // An existing window is only shown or hidden, with its place, size and order kept. A
        // control that becomes visible without a window gets one now, provided its parent has one.
        user::SetWindowPos(handle_, nullptr, 0, 0, 0, 0, flags | (Visible() ? user::SWP_SHOWWINDOW : user::SWP_HIDEWINDOW));
    } else if (Visible() && Parent() && Parent()->handle_) {
        CreateHandle();
    }
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Catches up on an alignment that was put off during loading. The inherited call comes first
    // because Realign would defer again while csLoading is set.
    if (controlState_.Contains(TControlStateFlag::csAlignmentNeeded)) Realign();
    if (Parent()) Parent()->Realign();
}

// ---- cursor ----

void TWinControl::WMSetCursor(TMessage& m) {
    // WParam names the window under the mouse, and a child window's message can travel up to its
    // parent, so messages about other windows or about the frame are left to the inherited
    // handler.
    if (reinterpret_cast<user::HWND>(m.WParam) == handle_ && std::int16_t(m.LParam & 0xFFFF) == user::HTCLIENT) {
        // The first cursor other than crDefault wins: the one forced by the top-level control,
        // then that of the child under the mouse, then our own. Result 1 stops further processing,
        // so the window class's arrow does not replace it.
        TCursor cursor = TopLevel()->ForcedCursor();
        if (cursor == crDefault) {
            base::POINT p{};
            user::GetCursorPos(&p);
            if (TControl* c = ControlAtPos(ScreenToClient(p), false)) cursor = c->Cursor();
            if (cursor == crDefault) cursor = TControl::Cursor();
        }
        if (cursor != crDefault) {
            user::SetCursor(CursorHandle(cursor));
            m.Result = 1;
            return;
        }
    }
    DispatchInherited(StaticClass(), m);
}

// ---- keys and focus ----

TWinControl* TWinControl::TopLevel() {
    TWinControl* c = this;
    while (c->Parent()) c = c->Parent();
    return c;
}

// Returns true when the key is used up. The top-level control sees it first and can end the
// matter; after that the key event may change it or set it to 0. A changed key is written back to
// WParam, so later handling sees the new one.
bool TWinControl::DoKeyDown(TMessage& m) {
    if (TWinControl* top = TopLevel(); top != this && top->PreviewKeyDown(m)) return true;
    auto key = std::uint16_t(m.WParam);
    KeyDown(key, KeyboardState());
    m.WParam = key;
    return key == 0;
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::WMKeyDown(TMessage& m) {
    if (!DoKeyDown(m)) DispatchInherited(StaticClass(), m);
}

void TWinControl::WMKeyUp(TMessage& m) {
    auto key = std::uint16_t(m.WParam);
    // Unlike for key down, a true preview result is not enough here: the key must also have been
    // set to 0. Otherwise this control's own KeyUp still runs.
    if (TWinControl* top = TopLevel(); top != this && top->PreviewKeyUp(key) && key == 0) return;
    KeyUp(key, KeyboardState());
    if (key != 0) DispatchInherited(StaticClass(), m);
}

void TWinControl::WMSize(TMessage& m) {
    // Handles size changes that did not come from SetBounds: the stored bounds follow the window,
    // and Resize runs only if they really differ. While children are being aligned, nothing is
    // done after the inherited call.
    DispatchInherited(StaticClass(), m);
    if (!handle_ || inAlign_) return;
    base::RECT r{};
    WindowBoundsInParent(r);
    if (r != BoundsRect()) {
        StoreBounds(r);
        if (!ComponentState().Contains(TComponentStateFlag::csLoading)) Resize();
    }
    Realign();
}

bool TWinControl::Focused() const { return handle_ && user::CurrentDesktopOrNull() && user::GetFocus() == handle_; }

// One hidden or disabled ancestor is enough to refuse the focus, so the whole parent chain is
// checked.
bool TWinControl::CanFocus() const {
    const TControl* c = this;
    for (; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    // Handle() creates the window if there is none yet, which throws if a child control has no
    // parent window.
    user::SetFocus(Handle());
}

void TWinControl::WMSetFocus(TMessage& m) {
    // The top-level control learns of the new focus before OnEnter runs, so the event handler
    // already finds it informed.
    if (TWinControl* top = TopLevel(); top != this) top->ChildFocused(this);
    if (OnEnter) OnEnter(this);
    DispatchInherited(StaticClass(), m);
}

void TWinControl::WMKillFocus(TMessage& m) {
    if (OnExit) OnExit(this);
    DispatchInherited(StaticClass(), m);
}

void TWinControl::WMNCDestroy(TMessage& m) {
    DispatchInherited(StaticClass(), m);
}

}  // namespace vcl
