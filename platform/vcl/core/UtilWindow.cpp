/*
 * Ties a window to a callback by keeping the callback's address in a window property, which the
 * shared window procedure looks up for each message. Allocation registers the class when needed,
 * creates the window and then stores the property; release undoes the last two steps in reverse
 * order.
 */
#include "platform/vcl/core/UtilWindow.h"

#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/core/EventErrors.h"

namespace vcl {

namespace {
constexpr const char* kUtilClass = "TPUtilWindow";
constexpr const char* kMethodProp = "vcl.TWndMethod";

std::intptr_t UtilWndProc(user::HWND hwnd, user::UINT msg, user::WPARAM wParam, user::LPARAM lParam) {
    auto* method = reinterpret_cast<const TWndMethod*>(user::GetProp(hwnd, kMethodProp));
    // Messages arriving before the property is set or after it is removed get default handling.
    if (!method) return user::DefWindowProc(hwnd, msg, wParam, lParam);
    // Result stays 0 if the method sets nothing.
    TMessage m{msg, wParam, lParam, 0};
    CallReportingErrors(nullptr, [&] { (*method)(m); });
    return m.Result;
}
}  // namespace

user::HWND AllocateHWnd(const TWndMethod* method) {
    user::WNDCLASS existing;
    if (!user::GetClassInfo(kUtilClass, &existing)) {
        user::WNDCLASS wc;
        wc.lpfnWndProc = &UtilWndProc;
        wc.lpszClassName = kUtilClass;
        if (!user::RegisterClass(wc)) throw EInvalidOperation("Cannot register window class TPUtilWindow");
    }
    user::HWND h = user::CreateWindowEx(0, kUtilClass, "", user::WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
    if (!h) throw EInvalidOperation("Cannot create a utility window");
    user::SetProp(h, kMethodProp, reinterpret_cast<std::intptr_t>(method));
    return h;
}

void DeallocateHWnd(user::HWND window) {
    // Accepts a null or already destroyed window, and a call made after the desktop is gone.
    if (!window || !user::CurrentDesktopOrNull() || !user::IsWindow(window)) return;
    // Removed first so that messages sent during destruction no longer reach the method.
    user::RemoveProp(window, kMethodProp);
    user::DestroyWindow(window);
}

void DefaultUtilMessage(user::HWND window, TMessage& message) {
    message.Result = user::DefWindowProc(window, message.Msg, message.WParam, message.LParam);
}

}  // namespace vcl
