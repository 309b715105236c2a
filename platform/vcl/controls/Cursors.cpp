// The cursors controls show: the system cursor a TCursor stands for, and the refresh after a
// cursor changed while the pointer rested.
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Controls.h"

namespace vcl {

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

}  // namespace vcl
