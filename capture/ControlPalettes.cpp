#include "capture/ControlPalettes.h"

#include "capture/ScreenFormat.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/vcl/Controls.h"

namespace capture {

namespace {

// A window's DC, released also when an error passes.
class WindowDC {
public:
    explicit WindowDC(user::HWND wnd) : wnd_(wnd), dc_(user::GetDC(wnd)) {}
    ~WindowDC() { user::ReleaseDC(wnd_, dc_); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    gdi::HDC get() const { return dc_; }

private:
    user::HWND wnd_;
    gdi::HDC dc_;
};

}  // namespace

bool RealizeControlPalettes(vcl::TControl* control, bool background) {
    if (!control || !ScreenIsPaletted(false)) return false;
    bool result = false;
    if (gdi::HPALETTE palette = control->GetPalette()) {
        // A control without a window of its own draws through its parent's.
        auto* windowed = dynamic_cast<vcl::TWinControl*>(control);
        if (!windowed) windowed = control->Parent();
        if (windowed) {
            WindowDC dc(windowed->Handle());
            gdi::HPALETTE previous = gdi::SelectPalette(dc.get(), palette, background);
            gdi::RealizePalette(dc.get());
            gdi::SelectPalette(dc.get(), previous, true);
            background = true;
            result = true;
        }
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(control)) {
        for (int i = parent->ControlCount() - 1; i >= 0; --i) {
            vcl::TControl* child = parent->Controls(i);
            if (child->Visible() && RealizeControlPalettes(child, background)) {
                background = true;
                result = true;
            }
        }
    }
    return result;
}

}  // namespace capture
