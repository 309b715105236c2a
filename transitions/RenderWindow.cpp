/*
 * Provides a window that leaves the screen beneath it as it was: it reports erasing as done,
 * paints nothing itself, and becomes a bare popup when it has no parent.
 */
#include "transitions/RenderWindow.h"

#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/forms/Forms.h"

namespace transitions {

TTERenderWindow::TTERenderWindow(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
    // Shown by a direct window call, so the control's own flag stays False.
    SetVisible(false);
    SetText("teRenderWindow");
    SetColor(vcl::clPurple);
}

vcl::TClass TTERenderWindow::StaticClass() {
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TTERenderWindow, vcl::TCustomControl>("TTERenderWindow")
                                            .Message(user::WM_ERASEBKGND, &TTERenderWindow::WMEraseBkgnd)
                                            .Build();
    return &info;
}

void TTERenderWindow::CreateParams(vcl::TCreateParams& params) {
    vcl::TCustomControl::CreateParams(params);
    if (!Parent() && !params.WndParent) {
        // Assigned rather than combined, so none of the base's style bits remain. For a popup,
        // WndParent names the owner, which keeps it above the application window.
        params.Style = user::WS_POPUP;
        if (vcl::TApplication* app = vcl::TApplication::CurrentOrNull()) params.WndParent = app->Handle();
    }
}

void TTERenderWindow::PaintWindow(gdi::HDC) {}

// A nonzero result tells Windows the background is already erased.
void TTERenderWindow::WMEraseBkgnd(vcl::TMessage& message) { message.Result = 1; }

}  // namespace transitions
