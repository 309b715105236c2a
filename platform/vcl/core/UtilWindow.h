#pragma once
// A hidden window that hands its messages to a function: how a non-visual component (a timer)
// gets messages of the window manager. The function runs through the application's error
// handling, so an exception from it shows the error box and the loop goes on.
#include <functional>

#include "platform/user/Types.h"
#include "platform/vcl/core/Classes.h"

namespace vcl {

using TWndMethod = std::function<void(TMessage&)>;

// Makes the window (class "TPUtilWindow", WS_POPUP, never shown). The method is not copied: it
// must outlive the window. Messages the method does not handle go to DefaultUtilMessage.
user::HWND AllocateHWnd(const TWndMethod* method);
void DeallocateHWnd(user::HWND window);
void DefaultUtilMessage(user::HWND window, TMessage& message);

}  // namespace vcl
