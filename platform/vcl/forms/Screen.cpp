// TScreen: the primary screen, the forms, the active form and control, the cursors.
#include <algorithm>

#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/forms/Forms.h"

namespace vcl {

namespace {
// Keeps a chain of screen objects with the newest as the current one, and a list of forms that
// each form joins in its constructor and leaves in its destructor. The active form and control are
// not stored but worked out from the window manager's state on each call.
TScreen* g_screen = nullptr;
}

TClass TScreen::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TScreen, TComponent>("TScreen").Build();
    return &info;
}

TScreen::TScreen(TComponent* owner) : TComponent(owner), previous_(g_screen) { g_screen = this; }

TScreen::~TScreen() {
    Destroying();
    // Screens must be destroyed in reverse order of construction, or this would make the wrong one
    // current.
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
    // Adding a form twice keeps one entry, so MDI counts stay right.
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) { forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end()); }

TCustomForm* TScreen::ActiveForm() const {
    // Without a desktop there is no active window to ask for.
    if (!user::CurrentDesktopOrNull()) return nullptr;
    user::HWND active = user::GetActiveWindow();
    for (TCustomForm* f : forms_)
        if (f->HandleAllocated() && f->HandleOrNull() == active) return f;
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const {
    if (!user::CurrentDesktopOrNull()) return nullptr;
    return TWinControl::FindControl(user::GetFocus());
}

void TScreen::SetCursor(TCursor c) {
    // Stored even without a desktop, since TCustomForm::ForcedCursor reads it later.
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
