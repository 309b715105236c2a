// The MDI client window: its workspace, a maximized child filling it with the child's frame
// outside, and its client edge gone while a child is maximized.
#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// Each window has a colour of its own: blue for the frame, green for this child, red for the
// other. A single pixel therefore tells which one is on top at that point.
constexpr COLORREF kChild = RGB(0, 200, 0);

class MdiClient : public ::testing::Test {
protected:
    MdiClient() : st(TestScreen(base::PixelFormat::Bgrx32, 32, 120, 90)) {
        frame = MakeWindow(frameP, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 120, 90});
        // Position and size, not corners: the client window covers (10, 10) to (110, 80) in the
        // frame, and the frame starts at the screen's origin.
        client = CreateWindowEx(WS_EX_CLIENTEDGE, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 100, 70,
                                frame, 0, nullptr);
        child = MakeWindow(childP, WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_CLIPSIBLINGS, {5, 5, 55, 45}, client,
                        WS_EX_MDICHILD);
        // Created last and so on top of its sibling, which makes it the active child at the start.
        // Maximizing the first child therefore also has to bring it forward.
        other = MakeWindow(otherP, WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_BORDER | WS_CLIPSIBLINGS, {40, 20, 90, 60}, client,
                        WS_EX_MDICHILD);
        st.Pump();
    }
    bool HasEdge() const { return (GetWindowLong(client, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0; }
    // Screen coordinates make the client areas of different windows comparable, whatever their
    // parents are.
    RECT ClientOnScreen(HWND w) const {
        RECT r;
        GetClientRect(w, &r);
        POINT o{0, 0};
        ClientToScreen(w, &o);
        return base::OffsetRect(r, o.x, o.y);
    }

    Stage st;
    Painter frameP{RGB(0, 0, 255)}, childP{kChild}, otherP{RGB(200, 0, 0)};
    HWND frame, client, child, other;
};

TEST_F(MdiClient, PaintsTheWorkspaceWithItsEdgeAndTheChildrenAsPlaced) {
    EXPECT_EQ(GetClassName(client), "MDICLIENT");
    EXPECT_EQ(st.ScreenPixel(10, 10), gdi::GetSysColor(gdi::COLOR_BTNSHADOW)) << "the client edge";
    // The edge is two pixels wide, so the workspace starts at x = 12. The first child starts at 12
    // + 5 = 17, which leaves x = 13 uncovered.
    EXPECT_EQ(st.ScreenPixel(13, 60), gdi::GetSysColor(gdi::COLOR_APPWORKSPACE));
    const RECT c = ClientOnScreen(child);
    EXPECT_EQ(st.ScreenPixel(c.left + 2, c.top + 2), kChild);
    EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, 0), reinterpret_cast<LRESULT>(other)) << "the topmost child";
}

TEST_F(MdiClient, MaximizedChildFillsTheClientWithItsFrameOutsideAndTheEdgeGoes) {
    const RECT normal = [&] {
        RECT r;
        GetWindowRect(child, &r);
        return r;
    }();
    // Both ways to maximize must behave alike. The second round starts from the restored state, so
    // it also shows that the first one left nothing changed.
    for (const bool byMessage : {false, true}) {
        SCOPED_TRACE(byMessage ? "WM_MDIMAXIMIZE" : "ShowWindow");
        if (byMessage) SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
        else ShowWindow(child, SW_SHOWMAXIMIZED);
        st.Pump();
        EXPECT_TRUE(IsZoomed(child));
        EXPECT_FALSE(HasEdge());
        // Without its edge the client's client area is the whole client window, and the child's
        // client area is exactly that.
        EXPECT_EQ(ClientOnScreen(client), (RECT{10, 10, 110, 80}));
        EXPECT_EQ(ClientOnScreen(child), ClientOnScreen(client));
        EXPECT_EQ(GetWindow(client, GW_CHILD), child) << "on top of its siblings";
        EXPECT_EQ(st.ScreenPixel(10, 10), kChild);
        EXPECT_EQ(st.ScreenPixel(109, 79), kChild);
        // One pixel outside the client window. The maximized child's caption and border reach
        // beyond that window and must be clipped there.
        EXPECT_EQ(st.ScreenPixel(9, 9), RGB(0, 0, 255)) << "the frame's own client area around it";

        if (byMessage) SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
        else ShowWindow(child, SW_RESTORE);
        st.Pump();
        EXPECT_FALSE(IsZoomed(child));
        EXPECT_TRUE(HasEdge());
        RECT r;
        GetWindowRect(child, &r);
        EXPECT_EQ(r, normal);
        EXPECT_EQ(st.ScreenPixel(10, 10), gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
    }
}

TEST_F(MdiClient, EdgeComesBackWhenTheMaximizedChildGoesAndFollowsTheClientsSize) {
    ShowWindow(child, SW_SHOWMAXIMIZED);
    // The size is now 80 by 60, so the client ends at (90, 70).
    SetWindowPos(client, nullptr, 10, 10, 80, 60, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(ClientOnScreen(child), (RECT{10, 10, 90, 70})) << "the maximized child follows a new size";
    // Destroyed while still maximized, so no restore takes place that could bring the edge back.
    DestroyWindow(child);
    EXPECT_TRUE(HasEdge());
    // With the edge back, two pixels go on each side: (10, 10, 90, 70) becomes (12, 12, 88, 68).
    EXPECT_EQ(ClientOnScreen(client), (RECT{12, 12, 88, 68}));
    // A client that never had an edge is not given one.
    SetWindowLong(client, GWL_EXSTYLE, 0);
    // Changing the style does not recompute the client area. SWP_FRAMECHANGED does that, while the
    // other flags keep the position, size and order.
    SetWindowPos(client, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(other, SW_SHOWMAXIMIZED);
    ShowWindow(other, SW_RESTORE);
    EXPECT_FALSE(HasEdge());
}

}  // namespace
}  // namespace user::test
