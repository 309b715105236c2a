#pragma once
// The one door into the GUI thread's queue from other threads (a sound device telling a window
// that its track has ended). The desktop is single-threaded; its post box is the only part of it
// other threads touch: they leave messages in it and wake the host, and the queue takes them in,
// in the order they came, whenever the GUI thread looks at it (after the host's input).
//
// A box outlives its desktop: the desktop closes it on its way out, and what is posted after that
// is dropped. A message for a window that is gone by the time the queue takes it is dropped too.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/user/Types.h"

namespace host {
class Host;
}

namespace user {

class PostBox {
public:
    explicit PostBox(host::Host& host) : host_(&host) {}
    PostBox(const PostBox&) = delete;
    PostBox& operator=(const PostBox&) = delete;

    // Any thread. False once the desktop has gone.
    bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The queue's: the messages waiting, oldest first.
    std::vector<MSG> Take();
    // The desktop's, as it goes: no more posts, no more wakes of its host.
    void Close();

private:
    std::mutex mutex_;
    std::vector<MSG> waiting_;
    host::Host* host_;
};

// The current desktop's box, for a thread about to work on the GUI thread's behalf. GUI thread;
// throws base::Exception without a desktop.
std::shared_ptr<PostBox> CurrentPostBox();

}  // namespace user
