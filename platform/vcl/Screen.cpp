// TScreen: the primary screen, the forms, the active form and control, the cursors.
#include <algorithm>

#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/ClassBuilder.h"
#include "platform/vcl/Forms.h"

namespace vcl {

namespace {
// Keeps the current screen object in one pointer and answers for the active form and control by
// asking the window manager at each call, so no focus state is stored here. The form list serves
// as a lookup that ActiveForm matches against the active window. A cursor change goes straight to
// the window manager or, for crDefault, back to the window under the pointer as a WM_SETCURSOR
// message.
TScreen* g_screen = nullptr;
}

// crDefault, crArrow and values without a case of their own all give the arrow.
user::HCURSOR CursorHandle(TCursor cursor) {
    int id = user::IDC_ARROW;
    switch (cursor) {
        case crNone: return nullptr;
        case crCross: id = user::IDC_CROSS; break;
        case crIBeam: id = user::IDC_IBEAM; break;
        case crHourGlass: id = user::IDC_WAIT; break;
        case crNo: id = user::IDC_NO; break;
        case crHandPoint: id = user::IDC_HAND; break;
        case crSizeAll: id = user::IDC_SIZEALL; break;
        default: break;
    }
    return user::LoadCursor(nullptr, id);
}

void RefreshCursorUnderPointer() {
    if (!user::CurrentDesktopOrNull()) return;
    base::POINT p{};
    if (!user::GetCursorPos(&p)) return;
    user::HWND under = user::WindowFromPoint(p);
    if (under && TWinControl::FindControl(under))
        user::SendMessage(under, user::WM_SETCURSOR, user::WPARAM(under), user::MAKELPARAM(int(user::HTCLIENT), int(user::WM_MOUSEMOVE)));
}

TClass TScreen::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TScreen, TComponent>("TScreen").Build();
    return &info;
}

// Screens nest: each remembers the one before it, and its destructor puts that one back. With A
// made first and then B, destroying B makes A current again, so they must go in reverse order of
// creation.
TScreen::TScreen(TComponent* owner) : TComponent(owner), previous_(g_screen) { g_screen = this; }

TScreen::~TScreen() {
    Destroying();
    g_screen = previous_;
}

TScreen& TScreen::Current() {
    if (!g_screen) throw base::Exception("There is no screen object");
    return *g_screen;
}

TScreen* TScreen::CurrentOrNull() { return g_screen; }

int TScreen::Width() const { return user::GetSystemMetrics(user::SM_CXSCREEN); }
int TScreen::Height() const { return user::GetSystemMetrics(user::SM_CYSCREEN); }

void TScreen::AddForm(TCustomForm* form) {
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) { forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end()); }

TCustomForm* TScreen::ActiveForm() const {
    if (!user::CurrentDesktopOrNull()) return nullptr;
    user::HWND active = user::GetActiveWindow();
    // Without the allocation test, a form that has no window yet would match a null active window.
    for (TCustomForm* f : forms_)
        if (f->HandleAllocated() && f->HandleOrNull() == active) return f;
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const {
    if (!user::CurrentDesktopOrNull()) return nullptr;
    return TWinControl::FindControl(user::GetFocus());
}

void TScreen::SetCursor(TCursor c) {
    cursor_ = c;
    if (!user::CurrentDesktopOrNull()) return;
    if (c != crDefault) {
        user::SetCursor(CursorHandle(c));
        return;
    }
    // Back to the controls' own cursors: let the window under the pointer choose again.
    RefreshCursorUnderPointer();
}

}  // namespace vcl
