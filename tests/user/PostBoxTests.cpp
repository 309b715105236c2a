// Messages from other threads: they arrive through the queue in the order posted, a window gone
// by then does not get them, and a box outlives its desktop without posting anywhere.
#include <gtest/gtest.h>

#include <thread>

#include "platform/user/PostBox.h"
#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

struct Seen {
    static std::vector<WPARAM>& List() {
        static std::vector<WPARAM> list;
        return list;
    }
    static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_APP) List().push_back(wp);
        return DefWindowProc(w, m, wp, lp);
    }
};

class PostBoxTest : public ::testing::Test {
protected:
    PostBoxTest() {
        WNDCLASS wc;
        wc.lpfnWndProc = Seen::Proc;
        wc.lpszClassName = "BoxSink";
        RegisterClass(wc);
        Seen::List().clear();
    }
    HWND Make() { return CreateWindowEx(0, "BoxSink", "", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr); }

    Stage stage{TestScreen(8, 8)};
};

TEST_F(PostBoxTest, PostsFromAnotherThreadWakeTheWaitAndArriveInOrder) {
    HWND w = Make();
    std::shared_ptr<PostBox> box = CurrentPostBox();
    std::thread([&] {
        for (WPARAM i = 1; i <= 3; ++i) EXPECT_TRUE(box->Post(w, WM_APP, i, 0));
    }).join();
    // Nothing else could wake this loop: without the box it would end as idle.
    MSG m;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
        DispatchMessage(&m);
    }
    EXPECT_EQ(Seen::List(), (std::vector<WPARAM>{1, 2, 3}));
}

TEST_F(PostBoxTest, AWindowGoneBeforeTheQueueTakesItGetsNothing) {
    HWND gone = Make(), stays = Make();
    std::shared_ptr<PostBox> box = CurrentPostBox();
    box->Post(gone, WM_APP, 1, 0);
    box->Post(stays, WM_APP, 2, 0);
    DestroyWindow(gone);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_EQ(Seen::List(), (std::vector<WPARAM>{2}));
}

TEST(PostBox, OutlivesItsDesktopAndThenRefuses) {
    base::SimulatedClock clock;
    base::ClockScope scope(clock);
    host::HeadlessHost host;
    std::shared_ptr<PostBox> box;
    {
        Desktop desktop(host);
        box = CurrentPostBox();
    }
    EXPECT_FALSE(box->Post(nullptr, WM_APP, 1, 0));
    EXPECT_FALSE(host.WaitForInput(base::kNoDeadline)) << "the gone desktop's host was not woken";
}

}  // namespace
}  // namespace user::test
