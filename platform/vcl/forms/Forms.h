#pragma once
// Forms, the application and the screen.
//
// TCustomForm is a top-level windowed control built from its form description (FormReader.h)
// when the application creates it. TApplication runs the one event loop, owns the forms it
// creates, and turns every exception that leaves an event handler into the standard error box.
// TScreen answers what the primary screen is and which form and control are active.
//
// TApplication and TScreen are "current" objects: constructing one makes it current until it is
// destroyed (they nest, as desktops do), so a test builds its own and the program builds one.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/user/Types.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/core/EventErrors.h"

namespace vcl {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };

using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;

enum class TScrollBarKind { sbHorizontal, sbVertical };
enum class TScrollBarStyle { ssRegular, ssFlat, ssHotTrack };

// One scroll bar of a scrolling container. It shows (the window's WS_HSCROLL / WS_VSCROLL) while
// Visible and Range is larger than the client extent it scrolls; Position is kept in 0 .. Range
// less that extent, and the container's children move with it. A bar of the ssFlat or ssHotTrack
// style makes the window's bars flat scroll bars (FlatScrollBar.h), each bar in its style; once
// made, they stay flat scroll bars (regular-looking where the style is ssRegular) until something
// uninitialises them.
class TControlScrollBar : public TPersistent {
public:
    TControlScrollBar(class TScrollingWinControl& control, TScrollBarKind kind) : control_(control), kind_(kind) {}
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TScrollBarKind Kind() const { return kind_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    TScrollBarStyle Style() const { return style_; }
    void SetStyle(TScrollBarStyle s);
    int Range() const { return range_; }
    void SetRange(int r);
    int Position() const { return position_; }
    void SetPosition(int p);
    // Whether the window shows this bar now.
    bool IsScrollBarVisible() const;
    void Assign(const TPersistent* source) override;

private:
    friend class TScrollingWinControl;
    // The client extent the bar scrolls by: as it shows now, and as it would be without the
    // other bar (whether this one must show).
    int VisibleExtent() const;
    int FullExtent() const;
    TScrollingWinControl& control_;
    TScrollBarKind kind_;
    bool visible_ = true;
    TScrollBarStyle style_ = TScrollBarStyle::ssRegular;
    int range_ = 0;
    int position_ = 0;
};

// A windowed control whose client area can be larger than its window (forms are these).
class TScrollingWinControl : public TWinControl {
public:
    explicit TScrollingWinControl(TComponent* owner);
    ~TScrollingWinControl() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
    TControlScrollBar* VertScrollBar() const { return vert_.get(); }
    void SetHorzScrollBar(TControlScrollBar* bar) { horz_->Assign(bar); }
    void SetVertScrollBar(TControlScrollBar* bar) { vert_->Assign(bar); }
    // Shows or hides the bars as their ranges and the client size ask.
    void UpdateScrollBars();
    // Moves every child by (dx, dy) and repaints.
    void ScrollBy(int dx, int dy);

protected:
    void CreateWnd() override;
    void Resize() override;

private:
    std::unique_ptr<TControlScrollBar> horz_;
    std::unique_ptr<TControlScrollBar> vert_;
    bool updating_ = false;
};

// A scrolling container with a client edge (BorderStyle bsSingle, WS_BORDER without Ctl3D).
class TScrollBox : public TScrollingWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
};

class TCustomForm : public TScrollingWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle s);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle s);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState s);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    // Design-time values the description carries; kept, not acted on.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int v) { textHeight_ = v; }
    bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }

    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    // Records the control that took the focus (no focus change).
    void SetActiveControlField(TWinControl* control) { activeControl_ = control; }

    // MDI: an fsMDIForm's client area holds a window of the window manager's "MDICLIENT" class
    // (no control of this library: ClientHandle, null for other forms), filling what its aligned
    // controls leave. fsMDIChild forms are windows inside it, placed in its client coordinates;
    // the application's main form must be the fsMDIForm ("Cannot create form. No MDI forms are
    // currently active" otherwise). A maximized child fills the MDI client with its frame outside.
    user::HWND ClientHandle() const { return clientHandle_; }
    int MDIChildCount() const;
    TCustomForm* MDIChildren(int index) const;

    // Asks OnCloseQuery, then OnClose; the main form's close terminates the application, any
    // other form is hidden (caHide) or freed later (caFree).
    void Close();
    bool CloseQuery();
    void Release();

    // Key handling as a child forwards it with KeyPreview; true when the key was consumed.
    bool DoKeyDown(TMessage& message) override;
    using TWinControl::KeyUp;
    void KeyUp(std::uint16_t& key, TShiftState shift) override;

    // Fires OnCreate (through the application's error handling when it raises).
    virtual void DoCreate();
    // Fires OnDestroy once; the application calls it before it frees its forms (a handler of
    // the derived form must not run from inside the base's destructor).
    void DoDestroy();
    void Loaded() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    user::HWND ParentWindow() const override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void AlignControls(TControl* control, base::RECT& rect) override;
    void Notification(TComponent* component, TOperation operation) override;
    bool PreviewKeyDown(TMessage& message) override;
    bool PreviewKeyUp(std::uint16_t& key) override;
    void ChildFocused(TWinControl* control) override { activeControl_ = control; }
    TCursor ForcedCursor() const override;

    void WMClose(TMessage& m);
    void CMRelease(TMessage& m);
    void CMVisibleChanged(TMessage& m);
    void WMActivate(TMessage& m);
    void WMNCDestroy(TMessage& m);

private:
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TFormStyle formStyle_ = TFormStyle::fsNormal;
    bool keyPreview_ = false;
    TWindowState windowState_ = TWindowState::wsNormal;
    TPosition position_ = TPosition::poDesigned;
    int pixelsPerInch_ = 96;
    int textHeight_ = 13;
    bool oldCreateOrder_ = false;
    TWinControl* activeControl_ = nullptr;
    bool destroyFired_ = false;
    user::HWND clientHandle_ = nullptr;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
};

// Registers the library's component classes (forms, timer, image, edit, memo, rich edit, list
// boxes, tool window, panel, scroll box) for the form reader; the application does this when it
// is made. Repeating it does nothing.
void RegisterStandardClasses();

// The form descriptions of form classes: the reader builds a form of class C from the text
// registered under C's name (or, failing that, under the nearest ancestor's).
void RegisterFormDescription(const std::string& className, std::string text);
const std::string* FindFormDescription(TClass formClass);

using TExceptionEvent = TEvent<TObject*, const std::exception&>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner = nullptr);
    ~TApplication() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    static TApplication& Current();  // throws when there is none
    static TApplication* CurrentOrNull();

    void Initialize();
    // Creates a form of the class, owned by the application, builds it from its description,
    // makes the first form created the main form, then runs its OnCreate. `reference` is set
    // as soon as the form exists (before OnCreate runs).
    template <class T>
    void CreateForm(TClass formClass, T*& reference) {
        TComponent* made = nullptr;
        CreateFormImpl(formClass, made, [&](TComponent* c) { reference = static_cast<T*>(c); });
    }
    // Shows the main form, then dispatches messages until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Dispatches everything waiting, without waiting.
    void ProcessMessages();
    // One message, waiting for it (false: the quit message).
    bool HandleMessage();

    // Called inside a catch block: shows the exception in flight in the error box (EAbort is
    // silent), or passes it to OnException when set.
    void HandleException(TObject* sender);
    void ShowException(const std::exception& e);
    // The error box's caption (Title) and text for a message, as the error box shows them.
    static std::string ErrorBoxCaption(const std::string& exeFileName);
    static std::string ErrorBoxText(const std::string& message);

    TCustomForm* MainForm() const { return mainForm_; }
    // The hidden window that owns the forms and the message boxes.
    user::HWND Handle();
    // Title: the executable's name as the error box shows it, unless set.
    std::string Title() const;
    void SetTitle(const std::string& t) { title_ = t; }
    bool ShowMainForm = true;

    // How many error boxes were shown (all of them, also ones still open).
    int ErrorBoxCount() const { return errorBoxes_; }

    TExceptionEvent OnException;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void CreateFormImpl(TClass formClass, TComponent*& made, const std::function<void(TComponent*)>& setReference);

    TApplication* previous_ = nullptr;
    TEventErrorHandler previousErrorHandler_;
    TCustomForm* mainForm_ = nullptr;
    bool terminated_ = false;
    std::string title_;
    user::HWND handle_ = nullptr;
    int errorBoxes_ = 0;
};

// Shortcut for the current application.
inline TApplication& Application() { return TApplication::Current(); }

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner = nullptr);
    ~TScreen() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    static TScreen& Current();
    static TScreen* CurrentOrNull();

    int Width() const;
    int Height() const;
    int FormCount() const { return int(forms_.size()); }
    TCustomForm* Forms(int index) const { return forms_.at(std::size_t(index)); }
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    // A cursor for the whole application; crDefault lets each control choose.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);

    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);

private:
    TScreen* previous_ = nullptr;
    std::vector<TCustomForm*> forms_;
    TCursor cursor_ = crDefault;
};

inline TScreen& Screen() { return TScreen::Current(); }

// The form a control sits on (the top of its parent chain, when that is a form); null when it
// has none.
TCustomForm* GetParentForm(const TControl* control);

}  // namespace vcl
