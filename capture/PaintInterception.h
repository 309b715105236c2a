#pragma once
// Paint-call interception. Some controls ignore the DC a paint message hands them and fetch their
// own (GetDC, GetDCEx, GetWindowDC or BeginPaint, given back with ReleaseDC or EndPaint); painted
// that way they would draw on the screen. For the time of one such paint the six entry points are
// redirected, in the module's import slots (user::ModuleImports), to replacements that hand out
// CaptureDC and give nothing back to the window manager. The window manager's own drawing goes
// through the real entry points and is not affected. Redirections never nest.
#include <string_view>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"

namespace vcl {
class TWinControl;
}

namespace capture {

// The DC the replacements hand out: set at the start of each hooked paint, left as it was after.
extern gdi::HDC CaptureDC;

// Saves what the slot holds in `saved` and writes `replacement` into it. The module and function
// names only say which import this is.
template <class Fn>
void RedirectImport(std::string_view /*moduleName*/, std::string_view /*procName*/, Fn& slot, Fn replacement, Fn& saved) {
    saved = slot;
    slot = replacement;
}
template <class Fn>
void RestoreImport(Fn& slot, Fn saved) {
    slot = saved;
}

// The replacements: every window's DC is CaptureDC; nothing is released or validated.
gdi::HDC CaptureGetDC(user::HWND wnd);
gdi::HDC CaptureGetDCEx(user::HWND wnd, gdi::HRGN clipRgn, user::DWORD flags);
gdi::HDC CaptureGetWindowDC(user::HWND wnd);
int CaptureReleaseDC(user::HWND wnd, gdi::HDC dc);
gdi::HDC CaptureBeginPaint(user::HWND wnd, user::PAINTSTRUCT* paint);  // sets only paint->hdc
bool CaptureEndPaint(user::HWND wnd, const user::PAINTSTRUCT* paint);

// The client method rcClientPaintHooked: PaintByMessages with GetDC, GetDCEx, ReleaseDC,
// BeginPaint and EndPaint redirected; put back in reverse order, also when an error passes.
void PaintByMessagesHooked(gdi::HDC dc, vcl::TWinControl& control);
// The second half of rcNCPrintHooked: WM_NCPAINT with GetWindowDC, GetDCEx and ReleaseDC
// redirected.
void PaintNonClientHooked(gdi::HDC dc, user::HWND wnd);

}  // namespace capture
