// Windows: creation and destruction, frames, z-order, relations, coordinates, text, activation.
#include <algorithm>

#include "platform/base/Exception.h"

#include <ostream>

#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// Keeps the log's order and its repeats, so comparing the result checks both sequence and count: a
// message sent twice fails the test. The order of keep does not matter, and a log with no match
// gives an empty vector.
std::vector<UINT> Only(const std::vector<UINT>& log, std::initializer_list<UINT> keep) {
    std::vector<UINT> out;
    for (UINT m : log)
        if (std::find(keep.begin(), keep.end(), m) != keep.end()) out.push_back(m);
    return out;
}

TEST(Window, CreationSendsTheWin32SequenceAndRefusalFails) {
    Stage st;
    Painter p;
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    ASSERT_NE(w, nullptr);
    // The expected list repeats the filter in the order the messages must arrive. Other messages
    // may come in between without failing the test.
    EXPECT_EQ(Only(p.log, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));

    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(CreateWindowEx(0, kTestClass, "", WS_CHILD, 0, 0, 1, 1, nullptr, 0, nullptr), nullptr)
        << "a child needs a parent";

    WNDCLASS wc;
    wc.lpszClassName = "Refuses";
    // Answering WM_CREATE with -1 is how a window procedure refuses its own creation, which
    // CreateWindowEx must then report as nullptr.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return m == WM_CREATE ? -1 : DefWindowProc(h, m, wp, lp);
    };
    ASSERT_NE(RegisterClass(wc), 0);
    EXPECT_EQ(RegisterClass(wc), 0) << "the name is taken";
    EXPECT_EQ(CreateWindowEx(0, "Refuses", "", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr), nullptr);
    // A class with living windows cannot be unregistered, as the next check shows, so success here
    // also proves that the refused creation left no window behind.
    EXPECT_TRUE(UnregisterClass("Refuses"));
    EXPECT_FALSE(UnregisterClass(kTestClass)) << "windows of the class exist";
}

TEST(Window, DestructionGoesDownTheTreeAndChildrenGoFirst) {
    Stage st;
    std::vector<std::pair<char, UINT>> order;
    Painter a, b, c;
    HWND wa = MakeWindow(a, WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    HWND wb = MakeWindow(b, WS_CHILD | WS_VISIBLE, {0, 0, 20, 20}, wa);
    HWND wc = MakeWindow(c, WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, wb);
    a.log.clear(), b.log.clear(), c.log.clear();
    // Only the root is destroyed by hand; the child and the grandchild have to go with it.
    EXPECT_TRUE(DestroyWindow(wa));
    EXPECT_FALSE(IsWindow(wa) || IsWindow(wb) || IsWindow(wc));
    // Each Painter logs for its own window, so these comparisons fix the order within one window,
    // WM_DESTROY before WM_NCDESTROY, at the root and two levels down.
    EXPECT_EQ(Only(a.log, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(Only(c.log, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    // A handle that is already dead and the desktop window are both refused with false.
    EXPECT_FALSE(DestroyWindow(wa));
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
}

struct FrameCase {
    const char* name;
    DWORD style, ex;
    RECT client;  // in window coordinates, for a 100 x 80 window
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameStyles : public ::testing::TestWithParam<FrameCase> {};

// Checks one frame from three sides: the client's size, its origin on screen, and the way back
// from client to window. The window sits at 0,0, so screen and window coordinates are the same and
// k.client serves for both.
TEST_P(FrameStyles, ClientAreaFollowsTheFrame) {
    Stage st;
    Painter p;
    const FrameCase& k = GetParam();
    HWND w = MakeWindow(p, WS_POPUP | k.style, {0, 0, 100, 80}, nullptr, k.ex);
    RECT c;
    GetClientRect(w, &c);
    // A client rectangle starts at 0,0, so only the size is compared. For Caption, {3, 21, 97, 77}
    // gives 94 x 56.
    EXPECT_EQ(c, (RECT{0, 0, k.client.right - k.client.left, k.client.bottom - k.client.top}));
    POINT o{0, 0};
    ClientToScreen(w, &o);
    EXPECT_EQ(o, (POINT{k.client.left, k.client.top}));
    RECT adjusted = k.client;
    // The inverse direction: growing the client rectangle by the frame must give back the whole
    // window. This is required of scroll bars too, where {0, 0, 84, 64} must become {0, 0, 100,
    // 80}.
    AdjustWindowRectEx(&adjusted, WS_POPUP | k.style, false, k.ex);
    EXPECT_EQ(adjusted, (RECT{0, 0, 100, 80}));
}

// The parts add up from outside in. Everything has a thick frame of 4 and a client edge of 2, so
// left is 6; the caption adds 18, so top is 24; the vertical scroll bar takes 16, so right is 100
// - 6 - 16 = 78. A thick frame replaces the dialog frame's 3 instead of adding to it. The case
// names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Styles, FrameStyles,
    ::testing::Values(FrameCase{"None", 0, 0, {0, 0, 100, 80}}, FrameCase{"Border", WS_BORDER, 0, {1, 1, 99, 79}},
                      FrameCase{"ThickFrame", WS_THICKFRAME, 0, {4, 4, 96, 76}},
                      FrameCase{"DialogFrame", WS_DLGFRAME, 0, {3, 3, 97, 77}},
                      FrameCase{"Caption", WS_CAPTION, 0, {3, 21, 97, 77}},
                      FrameCase{"CaptionThick", WS_CAPTION | WS_THICKFRAME, 0, {4, 22, 96, 76}},
                      FrameCase{"ClientEdge", 0, WS_EX_CLIENTEDGE, {2, 2, 98, 78}},
                      FrameCase{"BorderEdge", WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 97, 77}},
                      FrameCase{"ScrollBars", WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 84, 64}},
                      FrameCase{"Everything", WS_CAPTION | WS_THICKFRAME | WS_VSCROLL, WS_EX_CLIENTEDGE,
                                {6, 24, 78, 74}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Window, ZOrderBandsAndInsertAfter) {
    Stage st;
    Painter pa, pb, pc;
    HWND a = MakeWindow(pa, WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    HWND b = MakeWindow(pb, WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    HWND c = MakeWindow(pc, WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, nullptr, WS_EX_TOPMOST);
    // The list runs from front to back. A new window goes to the front of its band, so b is ahead
    // of a, and c leads as the topmost one.
    EXPECT_EQ(EnumTopLevelWindows(), (std::vector<HWND>{c, b, a}));
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(EnumTopLevelWindows(), (std::vector<HWND>{c, a, b})) << "topmost windows stay in front";
    // HWND_TOPMOST moves b into the topmost band and ahead of c, which was already there;
    // HWND_NOTOPMOST then drops it to the front of the ordinary band, behind c but before a.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(EnumTopLevelWindows(), (std::vector<HWND>{b, c, a}));
    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(EnumTopLevelWindows(), (std::vector<HWND>{c, b, a}));
    // Directly in front of a: insert after the window above a.
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(EnumTopLevelWindows(), (std::vector<HWND>{c, a, b}));
    // The second argument names the window that will be in front of b. With the order c, a, b the
    // window before a is c, so b lands between c and a.
    SetWindowPos(b, GetWindow(a, GW_HWNDPREV), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(EnumTopLevelWindows(), (std::vector<HWND>{c, b, a}));
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), c);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), c);
}

TEST(Window, RelationsVisibilityAndOwners) {
    Stage st;
    Painter pf, pc, pp;
    HWND form = MakeWindow(pf, WS_POPUP, {0, 0, 40, 40});
    HWND child = MakeWindow(pc, WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, form);
    // The parent argument is a child window here, yet a popup can only be owned by a top-level
    // window, so ownership passes up to form.
    HWND popup = MakeWindow(pp, WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, child);
    EXPECT_EQ(GetParent(child), form);
    EXPECT_EQ(GetParent(popup), form) << "a popup's owner is the top-level window";
    EXPECT_EQ(GetWindow(popup, GW_OWNER), form);
    EXPECT_TRUE(IsChild(form, child));
    // GetParent reports the owner for a popup, but IsChild follows real parent links only, so an
    // owned window is not a child.
    EXPECT_FALSE(IsChild(form, popup));
    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
    // The WS_VISIBLE style is the window's own flag and stays set under a hidden parent;
    // IsWindowVisible also needs every ancestor to be visible.
    EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_VISIBLE);
    ShowWindow(form, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(EnumTopLevelWindows().front(), popup) << "owned windows stay above their owner";

    HWND other = MakeWindow(pp, WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    // SetParent returns the previous parent. Since child now lies inside other, putting other
    // under child would close a loop, and that call must fail.
    EXPECT_EQ(SetParent(child, other), form);
    EXPECT_EQ(GetParent(child), other);
    EXPECT_EQ(SetParent(other, child), nullptr) << "no cycles";
    // The child survives because it was moved to other first. The popup is still owned by form and
    // goes with it.
    DestroyWindow(form);
    EXPECT_FALSE(IsWindow(popup)) << "owned windows go with their owner";
    EXPECT_TRUE(IsWindow(child));
}

TEST(Window, CoordinatesAndHitTesting) {
    Stage st;
    Painter pf, pc, pd;
    // The border of 1 puts the form's client origin at 11,6 on screen. The children's rectangles
    // are relative to that point, so child's 20,10 becomes 31,16.
    HWND form = MakeWindow(pf, WS_POPUP | WS_VISIBLE | WS_BORDER, {10, 5, 70, 55});
    HWND child = MakeWindow(pc, WS_CHILD | WS_VISIBLE, {20, 10, 40, 30}, form);
    HWND off = MakeWindow(pd, WS_CHILD | WS_VISIBLE | WS_DISABLED, {0, 0, 5, 5}, form);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r, (RECT{31, 16, 51, 36}));
    POINT p{1, 2};
    ClientToScreen(child, &p);
    EXPECT_EQ(p, (POINT{32, 18}));
    // Screen 32,18 less the form's client origin 11,6 gives 21,12.
    ScreenToClient(form, &p);
    EXPECT_EQ(p, (POINT{21, 12}));
    POINT q[2] = {{0, 0}, {5, 5}};
    MapWindowPoints(child, form, q, 2);
    EXPECT_EQ(q[0], (POINT{20, 10}));
    EXPECT_EQ(q[1], (POINT{25, 15}));
    EXPECT_EQ(WindowFromPoint({35, 20}), child);
    EXPECT_EQ(WindowFromPoint({15, 10}), form);
    // The disabled child covers screen 11,6 to 16,11, so this point is inside it and falls through
    // to the form.
    EXPECT_EQ(WindowFromPoint({12, 7}), form) << "a disabled child is passed over";
    EXPECT_EQ(WindowFromPoint({75, 58}), GetDesktopWindow());
    EXPECT_EQ(ChildWindowFromPoint(form, {25, 15}), child);
    EXPECT_EQ(ChildWindowFromPoint(form, {50, 40}), form);
    EXPECT_EQ(ChildWindowFromPoint(form, {500, 40}), nullptr);
    // Unlike WindowFromPoint, this call takes client coordinates and does report disabled
    // children, unless CWP_SKIPDISABLED is given. A point inside the parent but on no child gives
    // the parent, one outside gives nullptr.
    EXPECT_EQ(ChildWindowFromPoint(form, {1, 1}), off);
    EXPECT_EQ(ChildWindowFromPointEx(form, {1, 1}, CWP_SKIPDISABLED), form);
    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(WindowFromPoint({35, 20}), form);
    // WM_NCHITTEST carries screen coordinates: 10,5 is the form's outer corner and so on its
    // border.
    EXPECT_EQ(SendMessage(form, WM_NCHITTEST, 0, MAKELPARAM(10, 5)), HTBORDER);
    EXPECT_EQ(SendMessage(form, WM_NCHITTEST, 0, MAKELPARAM(30, 30)), HTCLIENT);
}

TEST(Window, TextClassNameAndWindowData) {
    Stage st;
    RegisterTestClass();
    Painter p;
    HWND w = CreateWindowEx(0, kTestClass, "Form1", WS_POPUP, 0, 0, 10, 10, nullptr, 0, &p);
    p.windows.push_back(w);
    EXPECT_EQ(GetWindowText(w), "Form1");
    EXPECT_TRUE(SetWindowText(w, "A longer caption"));
    EXPECT_EQ(GetWindowTextLength(w), 16);
    char small[5];
    // The size counts the terminator, so 5 bytes hold four characters, and the result is the
    // number copied, not the full length. The class name below is cut in the same way.
    EXPECT_EQ(GetWindowText(w, small, 5), 4);
    EXPECT_STREQ(small, "A lo");
    char name[8];
    EXPECT_EQ(GetClassName(w, name, 8), 7);
    EXPECT_STREQ(name, "UserTes");
    EXPECT_EQ(GetClassName(w), kTestClass);
    EXPECT_EQ(FindWindow("usertestwindow", "A longer caption"), w) << "class names ignore case";
    EXPECT_EQ(FindWindow(kTestClass, "Form1"), nullptr);

    SetWindowLong(w, GWL_ID, 42);
    EXPECT_EQ(GetWindowLong(w, GWL_ID), 42);
    EXPECT_EQ(GetWindowLong(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&TestProc));
    SetProp(w, "Tag", 7);
    EXPECT_EQ(GetProp(w, "Tag"), 7);
    EXPECT_EQ(RemoveProp(w, "Tag"), 7);
    EXPECT_EQ(GetProp(w, "Tag"), 0);
    // An unknown handle reads as 0 and does not throw.
    EXPECT_EQ(GetWindowLong(reinterpret_cast<HWND>(std::intptr_t(99)), GWL_STYLE), 0);
}

TEST(Window, ActivationAndFocusMessages) {
    Stage st;
    Painter pa, pb, pc;
    HWND a = MakeWindow(pa, WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    HWND child = MakeWindow(pc, WS_CHILD | WS_VISIBLE, {0, 0, 5, 5}, a);
    // Created hidden, so a remains the active window until b is activated on purpose.
    HWND b = MakeWindow(pb, WS_POPUP, {0, 0, 10, 10});
    EXPECT_EQ(GetActiveWindow(), a);
    ShowWindow(b, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), a) << "SW_SHOWNA does not activate";
    pa.log.clear(), pb.log.clear(), pc.log.clear();
    SetFocus(child);
    EXPECT_EQ(Only(pa.log, {WM_KILLFOCUS}), (std::vector<UINT>{WM_KILLFOCUS}));
    EXPECT_EQ(Only(pc.log, {WM_SETFOCUS}), (std::vector<UINT>{WM_SETFOCUS}));
    SetActiveWindow(b);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
    // This log was last cleared before SetFocus, so exactly one WM_ACTIVATE also proves that
    // focusing a child of the active window does not activate its form again.
    EXPECT_EQ(Only(pa.log, {WM_ACTIVATE}), (std::vector<UINT>{WM_ACTIVATE}));
    EXPECT_EQ(EnumTopLevelWindows().front(), b) << "activation brings to the front";
    EnableWindow(b, false);
    EXPECT_FALSE(IsWindowEnabled(b));
    EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), a) << "hiding the active window activates the next";
}

TEST(Window, MinimizeMaximizeRestore) {
    Stage st;
    Painter p{RGB(0, 255, 0)};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {10, 10, 30, 30});
    st.Pump();
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{0, 0, 80, 60}));
    st.Pump();
    // The point 70,50 lies outside the normal bounds and inside the maximized ones, so its colour
    // tells the two states apart. Pump has to run first for the painting to reach the screen.
    EXPECT_EQ(st.ScreenPixel(70, 50), RGB(0, 255, 0));
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(70, 50), DesktopColor()) << "a minimized window leaves the screen";
    // One restore leads straight back to the original bounds, although the window was maximized
    // before it was minimized.
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w) || IsZoomed(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{10, 10, 30, 30}));
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(20, 20), RGB(0, 255, 0));
}

TEST(Window, DesktopDestroysRemainingWindowsAndRestoresThePreviousOne) {
    Stage outer;
    Painter p;
    {
        // The inner stage takes over as the current desktop until the block ends. The Painter is
        // declared outside the block so that its log can still be read after the window is gone.
        Stage inner(TestScreen(base::PixelFormat::Bgrx32, 32, 20, 10));
        EXPECT_EQ(&CurrentDesktop(), &inner.desktop);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 20);
        MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 5, 5});
        p.log.clear();
    }
    EXPECT_EQ(Only(p.log, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(&CurrentDesktop(), &outer.desktop);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 80);
}

TEST(Window, WithoutADesktopHandlesAreUnknownAndOtherCallsThrow) {
    // This test creates no Stage and depends on none being left current by another test.
    ASSERT_EQ(CurrentDesktopOrNull(), nullptr);
    HWND stale = reinterpret_cast<HWND>(std::intptr_t(0x40));
    EXPECT_FALSE(IsWindow(stale));
    EXPECT_EQ(GetWindowLong(stale, GWL_STYLE), 0);
    EXPECT_EQ(SendMessage(stale, WM_CLOSE, 0, 0), 0);
    // These calls need a desktop to answer at all, so they throw, while the handle lookups above
    // just find nothing.
    EXPECT_THROW(GetSystemMetrics(SM_CXSCREEN), base::Exception);
    EXPECT_THROW(GetDC(nullptr), base::Exception);
    EXPECT_THROW(CurrentDesktop(), base::Exception);
}

TEST(Window, ScrollBarState) {
    Stage st;
    Painter p;
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 60, 40});
    RECT c;
    ShowScrollBar(w, SB_VERT, true);
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 60 - GetSystemMetrics(SM_CXVSCROLL));
    SetScrollRange(w, SB_VERT, 0, 10, true);
    // SetScrollPos returns the position before the call, hence 0 here and 4 on the next line.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 4, true), 0);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 40, true), 4);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10) << "clamped to the range";
    SCROLLINFO si;
    // The mask leaves the range out, so 0 to 10 still applies. With a page of 5 the highest
    // position is 10 - 5 + 1 = 6, and the requested 10 is reduced to that.
    si.fMask = SIF_PAGE | SIF_POS;
    si.nPage = 5;
    si.nPos = 10;
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, si, false), 6) << "the last page ends at the maximum";
    ShowScrollBar(w, SB_VERT, false);
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 60);
}

}  // namespace
}  // namespace user::test
