// TCustomForm: the top-level window of a form, its styles, closing and key preview.
#include <algorithm>
#include <cctype>
#include <map>

#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

namespace {
// Turns a form's property changes, window messages and calls to Close into work on its window, and
// calls the form's event handlers on the way. The style setters only store a value and rebuild the
// window; CreateParams then reads the stored styles, and ParentWindow chooses the window that
// holds or owns the new one. Showing runs through CMVisibleChanged, which applies the state and
// active control stored while the form was hidden. Freeing goes from Release through a posted
// CM_RELEASE to CMRelease, so OnDestroy runs before any destructor. The MDI functions search the
// current screen's form list.
constexpr std::initializer_list<const char*> kBorderStyleNames = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
// The name lists here keep the order of the enumerators in Forms.h: fsStayOnTop is entry 3 and
// enumerator 3. A new enumerator needs its name at the same place.
constexpr std::initializer_list<const char*> kFormStyleNames = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
constexpr std::initializer_list<const char*> kWindowStateNames = {"wsNormal", "wsMinimized", "wsMaximized"};
constexpr std::initializer_list<const char*> kPositionNames = {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter"};

// The map is made on the first call, so a registration during another file's static initialisation
// already finds it.
std::map<std::string, std::string>& Descriptions() {
    static std::map<std::string, std::string> d;
    return d;
}
// Lower-cases the name so that lookups ignore case: "TForm1" and "TFORM1" both give "tform1". The
// cast matters because tolower is undefined for negative char values.
std::string Key(const std::string& name) {
    std::string k = name;
    for (char& c : k) c = char(std::tolower(static_cast<unsigned char>(c)));
    return k;
}
}  // namespace

// Registering a name again replaces its text.
void RegisterFormDescription(const std::string& className, std::string text) { Descriptions()[Key(className)] = std::move(text); }

const std::string* FindFormDescription(TClass formClass) {
    // Only the class's own description: an ancestor's would name the wrong class at its top.
    auto it = Descriptions().find(Key(formClass->Name));
    // The pointer leads into the map, where entries stay put as others are added; registering the
    // same class again changes the text behind it.
    return it == Descriptions().end() ? nullptr : &it->second;
}

TClass TCustomForm::StaticClass() {
    // Built on the first call and then shared, so each call returns the same address. The message
    // handlers below pass it to DispatchInherited.
    static const TClassInfo info =
        ClassInfoBuilder<TCustomForm, TScrollingWinControl>("TCustomForm")
            .Enum("BorderStyle", "TFormBorderStyle", kBorderStyleNames, &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
            .Enum("FormStyle", "TFormStyle", kFormStyleNames, &TCustomForm::FormStyle, &TCustomForm::SetFormStyle)
            .Enum("WindowState", "TWindowState", kWindowStateNames, &TCustomForm::WindowState, &TCustomForm::SetWindowState)
            .Enum("Position", "TPosition", kPositionNames, &TCustomForm::Position, &TCustomForm::SetPosition)
            .Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview)
            .Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
            .Property("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight)
            .Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder)
            .Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
            .Event("OnCreate", &TCustomForm::OnCreate)
            .Event("OnDestroy", &TCustomForm::OnDestroy)
            .Event("OnShow", &TCustomForm::OnShow)
            .Event("OnHide", &TCustomForm::OnHide)
            .Event("OnActivate", &TCustomForm::OnActivate)
            .Event("OnClose", &TCustomForm::OnClose)
            .Event("OnCloseQuery", &TCustomForm::OnCloseQuery)
            .Message(user::WM_CLOSE, &TCustomForm::WMClose)
            .Message(user::WM_ACTIVATE, &TCustomForm::WMActivate)
            .Message(user::WM_NCDESTROY, &TCustomForm::WMNCDestroy)
            .Message(CM_VISIBLECHANGED, &TCustomForm::CMVisibleChanged)
            .Message(CM_RELEASE, &TCustomForm::CMRelease)
            .Build();
    return &info;
}

TClass TForm::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TForm, TCustomForm>("TForm").Build();
    return &info;
}

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner) {
    controlStyle_ += {TControlStyleFlag::csAcceptsControls, TControlStyleFlag::csSetCaption, TControlStyleFlag::csDoubleClicks};
    SetVisibleField(false);
    left_ = 0;
    top_ = 0;
    width_ = 320;
    height_ = 240;
    SetColor(clBtnFace);
    // Without a current screen the form is in no list, and the MDI functions can't find it.
    if (TScreen* screen = TScreen::CurrentOrNull()) screen->AddForm(this);
}

// OnDestroy is not fired here; DoDestroy has to be called before the delete.
TCustomForm::~TCustomForm() {
    Destroying();
    // The parts go while the form is still whole.
    DestroyComponents();
    if (TScreen* screen = TScreen::CurrentOrNull()) screen->RemoveForm(this);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s) {
    if (s == borderStyle_) return;
    borderStyle_ = s;
    // Border and form style are read in CreateParams, so an existing window can't take them on
    // without being made again.
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle s) {
    if (s == formStyle_) return;
    formStyle_ = s;
    RecreateWnd();
}

void TCustomForm::SetWindowState(TWindowState s) {
    if (s == windowState_) return;
    windowState_ = s;
    // A hidden form only stores the state; CMVisibleChanged applies it when the form is shown.
    if (HandleAllocated() && Visible()) {
        int cmd = s == TWindowState::wsMaximized ? user::SW_SHOWMAXIMIZED
                  : s == TWindowState::wsMinimized ? user::SW_SHOWMINIMIZED
                                                   : user::SW_SHOWNORMAL;
        user::ShowWindow(HandleOrNull(), cmd);
    }
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    activeControl_ = control;
    // While the form is hidden the control is just remembered, and CMVisibleChanged gives it the
    // focus later.
    if (control && HandleAllocated() && Visible() && control->CanFocus()) control->SetFocus();
}

int TCustomForm::MDIChildCount() const {
    if (formStyle_ != TFormStyle::fsMDIForm) return 0;
    int n = 0;
    if (TScreen* screen = TScreen::CurrentOrNull())
        for (int i = 0; i < screen->FormCount(); ++i)
            if (screen->Forms(i)->FormStyle() == TFormStyle::fsMDIChild && screen->Forms(i) != this) ++n;
    return n;
}

TCustomForm* TCustomForm::MDIChildren(int index) const {
    if (formStyle_ == TFormStyle::fsMDIForm)
        if (TScreen* screen = TScreen::CurrentOrNull())
            for (int i = 0; i < screen->FormCount(); ++i)
                if (screen->Forms(i)->FormStyle() == TFormStyle::fsMDIChild && screen->Forms(i) != this && index-- == 0)
                    return screen->Forms(i);
    throw EInvalidOperation("MDI child index out of range");
}

user::HWND TCustomForm::ParentWindow() const {
    if (Parent()) return TWinControl::ParentWindow();
    TApplication* app = TApplication::CurrentOrNull();
    if (formStyle_ == TFormStyle::fsMDIChild) {
        TCustomForm* frame = app ? app->MainForm() : nullptr;
        if (!frame || frame == this || frame->FormStyle() != TFormStyle::fsMDIForm)
            throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        // The frame's window must exist first, because its CreateWnd makes the MDI client whose
        // handle is returned next.
        frame->HandleNeeded();
        return frame->ClientHandle();
    }
    return app ? app->Handle() : nullptr;
}

void TCustomForm::CreateWnd() {
    TScrollingWinControl::CreateWnd();
    if (formStyle_ != TFormStyle::fsMDIForm) return;
    const base::RECT r = ClientRect();
    clientHandle_ = user::CreateWindowEx(user::WS_EX_CLIENTEDGE, "MDICLIENT", "",
                                         user::WS_CHILD | user::WS_VISIBLE | user::WS_CLIPCHILDREN | user::WS_CLIPSIBLINGS, 0, 0,
                                         r.right, r.bottom, HandleOrNull(), 0, nullptr);
    if (!clientHandle_) throw EInvalidOperation("Error creating window of class MDICLIENT");
    // The client was made at full size; aligning again lets AlignControls fit it around the
    // aligned controls.
    Realign();
}

void TCustomForm::DestroyWnd() {
    TScrollingWinControl::DestroyWnd();
    clientHandle_ = nullptr;
}

// Covers a window destroyed without DestroyWnd, which would otherwise leave a stale handle for
// AlignControls to use.
void TCustomForm::WMNCDestroy(TMessage& m) {
    // The MDI client went with the form's window.
    clientHandle_ = nullptr;
    DispatchInherited(StaticClass(), m);
}

void TCustomForm::AlignControls(TControl* control, base::RECT& rect) {
    TScrollingWinControl::AlignControls(control, rect);
    // The inherited call has cut rect down to what is left over. With a 320 by 240 client area and
    // a 40 pixel bar at the top, the MDI client goes to (0, 40) with size 320 by 200. The max
    // calls keep the size from going negative when the controls need more room than there is.
    if (clientHandle_)
        user::SetWindowPos(clientHandle_, nullptr, rect.left, rect.top, std::max(0, rect.width()), std::max(0, rect.height()),
                           user::SWP_NOZORDER | user::SWP_NOACTIVATE);
}

void TCustomForm::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    // A form is top-level unless it has a Parent, so WS_CHILD is put back only then. WS_VISIBLE
    // goes because CMVisibleChanged shows the window.
    p.Style &= ~(user::WS_CHILD | user::WS_VISIBLE | user::WS_TABSTOP);
    if (Parent()) p.Style |= user::WS_CHILD;
    switch (borderStyle_) {
        case TFormBorderStyle::bsNone: p.Style |= user::WS_POPUP; break;
        case TFormBorderStyle::bsSingle:
            p.Style |= user::WS_CAPTION | user::WS_BORDER | user::WS_SYSMENU | user::WS_MINIMIZEBOX | user::WS_MAXIMIZEBOX;
            break;
        case TFormBorderStyle::bsSizeable: p.Style |= user::WS_OVERLAPPEDWINDOW; break;
        case TFormBorderStyle::bsDialog:
            p.Style |= user::WS_POPUP | user::WS_CAPTION | user::WS_SYSMENU;
            p.ExStyle |= user::WS_EX_DLGMODALFRAME | user::WS_EX_WINDOWEDGE;
            break;
        case TFormBorderStyle::bsToolWindow:
            p.Style |= user::WS_CAPTION | user::WS_SYSMENU;
            p.ExStyle |= user::WS_EX_TOOLWINDOW;
            break;
        case TFormBorderStyle::bsSizeToolWin:
            p.Style |= user::WS_CAPTION | user::WS_THICKFRAME | user::WS_SYSMENU;
            p.ExStyle |= user::WS_EX_TOOLWINDOW;
            break;
    }
    if (formStyle_ == TFormStyle::fsMDIChild) {
        // An MDI child has to be a child window, and WS_POPUP can't be combined with WS_CHILD. The
        // bsNone and bsDialog cases above set WS_POPUP, so it is removed here.
        p.Style = (p.Style & ~user::WS_POPUP) | user::WS_CHILD | user::WS_CLIPSIBLINGS;
        p.ExStyle |= user::WS_EX_MDICHILD;
    }
    if (formStyle_ == TFormStyle::fsStayOnTop) p.ExStyle |= user::WS_EX_TOPMOST;
    // Throws for an MDI child when the main form is no MDI form.
    p.WndParent = ParentWindow();
}

void TCustomForm::CMVisibleChanged(TMessage&) {
    if (Visible()) {
        // Handle is used here because showing needs a window; the hiding branch uses HandleOrNull
        // so that none is made just to be hidden.
        user::HWND h = Handle();
        int cmd = windowState_ == TWindowState::wsMaximized ? user::SW_SHOWMAXIMIZED
                  : windowState_ == TWindowState::wsMinimized ? user::SW_SHOWMINIMIZED
                                                              : user::SW_SHOWNORMAL;
        user::ShowWindow(h, cmd);
        user::SetActiveWindow(h);
        if (activeControl_ && activeControl_->CanFocus()) user::SetFocus(activeControl_->Handle());
        else user::SetFocus(h);
        RefreshCursorUnderPointer();
        // Comes last, so the handler finds the window already shown and the focus set.
        if (OnShow) OnShow(this);
    } else {
        if (HandleAllocated()) user::ShowWindow(HandleOrNull(), user::SW_HIDE);
        if (OnHide) OnHide(this);
    }
}

void TCustomForm::WMActivate(TMessage& m) {
    // The low word holds the activation state; the high word tells whether the window is
    // minimized.
    if (user::LOWORD(m.WParam) != user::WA_INACTIVE && OnActivate) OnActivate(this);
    DispatchInherited(StaticClass(), m);
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    if (!CloseQuery()) return;
    // The default action, which OnClose may change through its reference. An MDI child starts with
    // caNone, so it stays open unless a handler picks another action.
    TCloseAction action = formStyle_ == TFormStyle::fsMDIChild ? TCloseAction::caNone : TCloseAction::caHide;
    if (OnClose) OnClose(this, action);
    if (action == TCloseAction::caNone) return;
    TApplication* app = TApplication::CurrentOrNull();
    // For the main form, any action other than caNone terminates, even caMinimize.
    if (app && app->MainForm() == this) {
        app->Terminate();
    } else if (action == TCloseAction::caHide) {
        Hide();
    } else if (action == TCloseAction::caMinimize) {
        SetWindowState(TWindowState::wsMinimized);
    } else {
        Release();
    }
}

void TCustomForm::Release() {
    // Freed once the messages in flight for it are done.
    Hide();
    // Posted rather than deleted at once, since the caller may be one of the form's own handlers.
    // Handle gives the message a target even if the form was never shown.
    user::PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) {
    // Must precede the delete, while the derived form its handler may belong to is still whole. No
    // member may be touched afterwards.
    DoDestroy();
    delete this;
}

void TCustomForm::WMClose(TMessage&) { Close(); }

bool TCustomForm::DoKeyDown(TMessage& m) { return TWinControl::DoKeyDown(m); }

void TCustomForm::KeyUp(std::uint16_t& key, TShiftState shift) { TWinControl::KeyUp(key, shift); }

bool TCustomForm::PreviewKeyDown(TMessage& m) { return keyPreview_ && DoKeyDown(m); }

bool TCustomForm::PreviewKeyUp(std::uint16_t& key) {
    if (!keyPreview_) return false;
    // The key goes by reference, so a handler's change reaches the caller. The true result means
    // that the preview ran, whatever the handler did.
    KeyUp(key, KeyboardState());
    return true;
}

TCursor TCustomForm::ForcedCursor() const {
    TScreen* screen = TScreen::CurrentOrNull();
    return screen ? screen->Cursor() : crDefault;
}

// Climbs to the very top, so a form placed inside another parent is passed over. A null control
// gives null.
TCustomForm* GetParentForm(const TControl* control) {
    const TControl* c = control;
    while (c && c->Parent()) c = c->Parent();
    if (c && c->InheritsFrom(TCustomForm::StaticClass())) return const_cast<TCustomForm*>(static_cast<const TCustomForm*>(c));
    return nullptr;
}

void TCustomForm::DoCreate() {
    if (!OnCreate) return;
    CallReportingErrors(this, [&] { OnCreate(this); });
}

void TCustomForm::DoDestroy() {
    if (destroyFired_) return;
    // Set before the handler runs, so a nested call, or a later one after the handler raised, does
    // not fire it again.
    destroyFired_ = true;
    if (!OnDestroy) return;
    CallReportingErrors(this, [&] { OnDestroy(this); });
}

void TCustomForm::Loaded() { TWinControl::Loaded(); }

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // Without this, the next show would use a pointer to a removed control.
    if (operation == TOperation::opRemove && component == activeControl_) activeControl_ = nullptr;
}

}  // namespace vcl
