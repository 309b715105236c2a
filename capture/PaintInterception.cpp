/*
 * Paints a control while the module's import slots point at replacement functions that answer with
 * one shared DC. Both hooked paints store that DC first, then redirect the slots through scope
 * guards, then send the paint messages. CaptureDC and the slots are shared by the whole module, so
 * one hooked paint must end before another begins.
 */
#include "capture/PaintInterception.h"

#include "capture/PaintMethods.h"
#include "platform/vcl/controls/Controls.h"

namespace capture {

gdi::HDC CaptureDC = nullptr;

gdi::HDC CaptureGetDC(user::HWND) { return CaptureDC; }
gdi::HDC CaptureGetDCEx(user::HWND, gdi::HRGN, user::DWORD) { return CaptureDC; }
gdi::HDC CaptureGetWindowDC(user::HWND) { return CaptureDC; }
int CaptureReleaseDC(user::HWND, gdi::HDC) { return 1; }

gdi::HDC CaptureBeginPaint(user::HWND, user::PAINTSTRUCT* paint) {
    if (paint) paint->hdc = CaptureDC;
    return CaptureDC;
}

bool CaptureEndPaint(user::HWND, const user::PAINTSTRUCT*) { return true; }

namespace {

// One slot redirected for the scope, put back when it ends; declared in the order of
// redirection, these undo in the reverse order.
template <class Fn>
class [[nodiscard]] Redirected {
public:
    // Fn is deduced from the slot as well as the replacement, so a replacement with a different
    // signature does not compile.
    Redirected(std::string_view procName, Fn& slot, Fn replacement) : slot_(slot) {
        RedirectImport("user32", procName, slot_, replacement, saved_);
    }
    ~Redirected() { RestoreImport(slot_, saved_); }
    // A copy would write the saved pointer back a second time, possibly over a later redirection.
    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;

private:
    Fn& slot_;
    Fn saved_ = nullptr;
};

}  // namespace

void PaintByMessagesHooked(gdi::HDC dc, vcl::TWinControl& control) {
    CaptureDC = dc;
    user::ImportTable& slots = user::ModuleImports();
    const Redirected getDC("GetDC", slots.GetDC, &CaptureGetDC);
    const Redirected getDCEx("GetDCEx", slots.GetDCEx, &CaptureGetDCEx);
    const Redirected releaseDC("ReleaseDC", slots.ReleaseDC, &CaptureReleaseDC);
    const Redirected beginPaint("BeginPaint", slots.BeginPaint, &CaptureBeginPaint);
    const Redirected endPaint("EndPaint", slots.EndPaint, &CaptureEndPaint);
    // The messages are sent, not posted, so the painting is over before the guards put the slots
    // back.
    PaintByMessages(dc, &control, control.Handle());
}

void PaintNonClientHooked(gdi::HDC dc, user::HWND wnd) {
    CaptureDC = dc;
    user::ImportTable& slots = user::ModuleImports();
    const Redirected getWindowDC("GetWindowDC", slots.GetWindowDC, &CaptureGetWindowDC);
    const Redirected getDCEx("GetDCEx", slots.GetDCEx, &CaptureGetDCEx);
    const Redirected releaseDC("ReleaseDC", slots.ReleaseDC, &CaptureReleaseDC);
    user::SendMessage(wnd, user::WM_NCPAINT, 0, 0);
}

}  // namespace capture
