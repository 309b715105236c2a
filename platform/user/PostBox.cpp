/*
 * Carries messages from any thread to the GUI thread under one mutex: Post appends, Take empties
 * the list in one go, and Close makes later posts fail.
 */
#include "platform/user/PostBox.h"

#include <utility>

#include "platform/host/Host.h"
#include "platform/user/DesktopState.h"

namespace user {

bool PostBox::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const std::lock_guard lock(mutex_);
    if (!host_) return false;
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    waiting_.push_back(m);
    // Waking under the lock keeps Close from returning while the host is still in use here.
    host_->Wake();
    return true;
}

std::vector<MSG> PostBox::Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(waiting_, {});
}

void PostBox::Close() {
    const std::lock_guard lock(mutex_);
    host_ = nullptr;
    waiting_.clear();
}

std::shared_ptr<PostBox> CurrentPostBox() { return detail::State().postBox; }

}  // namespace user
