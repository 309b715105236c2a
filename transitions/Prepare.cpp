// Laying the render window over a control, and taking it away again.
#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Controls.h"
#include "transitions/RenderWindow.h"
#include "transitions/TransEff.h"

namespace transitions {

void TTransitionEffect::DestroyRenderWindow() {
    if (RenderWindow) {
        if (WindowRegion) {
            gdi::DeleteObject(WindowRegion);
            WindowRegion = nullptr;
        }
        vcl::TWinControl* parent = RenderWindow->Parent();
        if (parent) parent->DisableAlign();
        if (SavedParentStyle != 0) {
            if (parent) user::SetWindowLong(parent->Handle(), user::GWL_STYLE, user::LONG_PTR(SavedParentStyle));
            SavedParentStyle = 0;
        }
        TTERenderWindow* window = RenderWindow;
        RenderWindow = nullptr;
        delete window;
        if (parent) {
            // The removal must not re-align the parent's children.
            auto state = parent->ControlState();
            state.Exclude(vcl::TControlStateFlag::csAlignmentNeeded);
            parent->SetControlState(state);
            parent->EnableAlign();
        }
    }
    RenderWindowCreated = false;
    Control = nullptr;
}

}  // namespace transitions
