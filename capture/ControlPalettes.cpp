/*
 * Walks a control tree on a palette screen and realises the palettes it meets. The `background`
 * flag is handed down the recursion and turned on after the first success, so later palettes do
 * not compete for the foreground.
 */
#include "capture/ControlPalettes.h"

#include "capture/ScreenFormat.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"
#include "platform/user/Guards.h"
#include "platform/vcl/controls/Controls.h"

namespace capture {

bool RealizeControlPalettes(vcl::TControl* control, bool background) {
    if (!control || !ScreenIsPaletted(false)) return false;
    bool result = false;
    if (gdi::HPALETTE palette = control->GetPalette()) {
        // A control without a window of its own draws through its parent's.
        auto* windowed = dynamic_cast<vcl::TWinControl*>(control);
        if (!windowed) windowed = control->Parent();
        if (windowed) {
            const user::WindowDC dc(windowed->Handle());
            // Declared after the DC, so the selection ends before the DC is given back.
            const gdi::SelectedPalette selected(dc.get(), palette, background);
            gdi::RealizePalette(dc.get());
            background = true;
            result = true;
        }
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(control)) {
        for (int i = parent->ControlCount() - 1; i >= 0; --i) {
            vcl::TControl* child = parent->Controls(i);
            // A hidden child is skipped together with its whole subtree, and a success below
            // switches the remaining siblings to the background.
            if (child->Visible() && RealizeControlPalettes(child, background)) {
                background = true;
                result = true;
            }
        }
    }
    return result;
}

}  // namespace capture
