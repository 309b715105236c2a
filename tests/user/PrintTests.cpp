// WM_PRINT paints a window tree into a memory DC exactly as the screen shows it.
#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// Puts up a 140 by 100 form with a full frame and children that each bring one difficulty: a
// double border, an overlap, a grandchild, a window region and a hidden window. The tests print it
// through WM_PRINT and compare the canvas with the screen or with single probe points.
class PrintTree : public ::testing::Test {
protected:
    PrintTree() : st(TestScreen(base::PixelFormat::Bgrx32, 32, 160, 120)) {
        form = MakeWindow(formP, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VSCROLL,
                       {10, 10, 150, 110}, nullptr, WS_EX_CLIENTEDGE);
        SetWindowText(form, "Form");
        SetScrollRange(form, SB_VERT, 0, 50, false);
        SetScrollPos(form, SB_VERT, 20, false);
        boxed = MakeWindow(boxedP, WS_CHILD | WS_VISIBLE | WS_BORDER, {5, 5, 45, 45}, form, WS_EX_CLIENTEDGE);
        // In the form's client area this overlaps boxed in {30, 30, 45, 45}, so the print has to
        // settle which of the two shows there.
        upper = MakeWindow(upperP, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, {30, 30, 70, 60}, form);
        MakeWindow(innerP, WS_CHILD | WS_VISIBLE, {5, 5, 15, 15}, upper);
        shaped = MakeWindow(shapedP, WS_CHILD | WS_VISIBLE, {80, 5, 100, 25}, form);
        // The region is in window coordinates: of the 20 by 20 child only x 5 to 15 is left, which
        // is x 85 to 95 in the form's client area. The window owns the region from here on, so it
        // is not deleted.
        SetWindowRgn(shaped, gdi::CreateRectRgn(5, 0, 15, 20), true);
        // Without WS_VISIBLE this child must leave no trace, though it covers most of the form's
        // client area.
        MakeWindow(hiddenP, WS_CHILD, {0, 0, 100, 100}, form);
        st.Pump();
        GetWindowRect(form, &rect);
    }

    // The stage comes before the painters, so they are destroyed first and can let go of their
    // windows while it still exists.
    Stage st;
    Painter formP{RGB(0, 0, 255)}, boxedP{RGB(0, 255, 0)}, upperP{RGB(255, 0, 0)}, innerP{RGB(255, 255, 0)},
        shapedP{RGB(0, 255, 255)}, hiddenP{RGB(255, 0, 255)};
    HWND form, boxed, upper, shaped;
    RECT rect{};
    // PRF_OWNED and PRF_CHECKVISIBLE are left out; the tests that need them add them.
    static constexpr LPARAM kAll = PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN;
};

TEST_F(PrintTree, WholeTreeEqualsTheScreen) {
    // With PRF_NONCLIENT the window's own corner is printed at (0, 0), so the canvas has the size
    // of the window rectangle and compares with that part of the screen without an offset.
    Canvas c(rect.right - rect.left, rect.bottom - rect.top);
    EXPECT_NE(SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(c.dc()), kAll), 0);
    EXPECT_TRUE(support::SameImage("printed", c.Image(), st.ScreenImage(rect)));
}

TEST_F(PrintTree, CoveredTreePrintsAsItLookedUncovered) {
    Canvas before(rect.right - rect.left, rect.bottom - rect.top);
    SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(before.dc()), kAll);
    // Shown without activation: the form keeps its active caption.
    Painter coverP{RGB(9, 9, 9)};
    ShowWindow(MakeWindow(coverP, WS_POPUP, {0, 0, 160, 120}), SW_SHOWNA);
    st.Pump();
    Canvas covered(rect.right - rect.left, rect.bottom - rect.top);
    SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(covered.dc()), kAll);
    // Differing pixels are summed, a true comparison adding 1, so that a bad print gives one
    // failure and not thousands.
    int differ = 0;
    for (int y = 0; y < rect.bottom - rect.top; ++y)
        for (int x = 0; x < rect.right - rect.left; ++x) differ += covered.At(x, y) != before.At(x, y);
    EXPECT_EQ(differ, 0);
    // Proves that the cover really hid the form on screen; otherwise the comparison above would
    // show nothing.
    EXPECT_EQ(st.ScreenPixel(50, 50), RGB(9, 9, 9));
}

TEST_F(PrintTree, FlagsChooseTheParts) {
    struct Case {
        LPARAM flags;
        bool frame, client, children;
    };
    const Case cases[] = {
        {PRF_NONCLIENT, true, false, false},
        {PRF_CLIENT, false, true, false},
        {PRF_CLIENT | PRF_CHILDREN, false, true, true},
        {PRF_NONCLIENT | PRF_CHILDREN, true, false, true},
        {PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN, true, true, true},
    };
    RECT client;
    GetClientRect(form, &client);
    POINT org{0, 0};
    // The client origin on screen, less the window's corner, gives the offset of the client area
    // when the frame is printed too.
    ClientToScreen(form, &org);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        // The DC stands for the whole window with the frame, else for the client area alone.
        const int cx = k.frame ? org.x - rect.left : 0, cy = k.frame ? org.y - rect.top : 0;
        Canvas c(rect.right - rect.left, rect.bottom - rect.top);
        SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(c.dc()), k.flags);
        // The bottom-right corner lies on the frame, and outside a client area printed at (0, 0).
        EXPECT_EQ(c.At(rect.right - rect.left - 1, rect.bottom - rect.top - 1) != kSentinel, k.frame);
        // Children get the same flags: their client paint shows only with PRF_CLIENT.
        const bool childPaint = k.children && k.client;
        // The probe points are client coordinates, moved by (cx, cy). (60, 65) lies below upper,
        // which ends at y 60; (50, 40) is in upper but clear of boxed and of the grandchild, which
        // spans 35 to 45 both ways; (85, 10) is the first column the window region lets through,
        // and (81, 10) is cut off by it.
        EXPECT_EQ(c.At(cx + 60, cy + 65) == RGB(0, 0, 255), k.client) << "the form's own client paint";
        EXPECT_EQ(c.At(cx + 50, cy + 40) == RGB(255, 0, 0), childPaint) << "the upper child";
        EXPECT_EQ(c.At(cx + 37, cy + 37) == RGB(255, 255, 0), childPaint) << "the grandchild";
        EXPECT_EQ(c.At(cx + 85, cy + 10) == RGB(0, 255, 255), childPaint) << "inside the window region";
        // (5, 5) is the outer corner of boxed, which belongs to its frame, so it needs
        // PRF_CHILDREN to reach the child and PRF_NONCLIENT to draw the border.
        EXPECT_EQ(c.At(cx + 5, cy + 5) == gdi::GetSysColor(gdi::COLOR_WINDOWFRAME), k.children && k.frame) << "a child's border";
        EXPECT_NE(c.At(cx + 81, cy + 10), RGB(0, 255, 255)) << "outside the window region";
        EXPECT_NE(c.At(cx + 95, cy + 95), RGB(255, 0, 255)) << "hidden children are not printed";
    }
}

TEST_F(PrintTree, OwnedPopupsPrintWithPrfOwned) {
    Painter popupP{RGB(128, 0, 128)};
    // For a WS_POPUP window the form is the owner, not the parent, so PRF_CHILDREN does not cover
    // it.
    ShowWindow(MakeWindow(popupP, WS_POPUP | WS_BORDER, {100, 20, 140, 50}, form), SW_SHOWNA);
    st.Pump();
    // The popup must be on screen inside the form's rectangle, or the two prints below could not
    // differ.
    ASSERT_EQ(st.ScreenPixel(120, 30), RGB(128, 0, 128));
    Canvas without(rect.right - rect.left, rect.bottom - rect.top);
    SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(without.dc()), kAll);
    // Screen (120, 30) is canvas (110, 20), as the form starts at (10, 10).
    EXPECT_NE(without.At(120 - rect.left, 30 - rect.top), RGB(128, 0, 128));
    Canvas with(rect.right - rect.left, rect.bottom - rect.top);
    SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(with.dc()), kAll | PRF_OWNED);
    EXPECT_TRUE(support::SameImage("with_owned", with.Image(), st.ScreenImage(rect)));
}

TEST_F(PrintTree, CheckVisibleSkipsHiddenWindows) {
    ShowWindow(form, SW_HIDE);
    Canvas c(rect.right - rect.left, rect.bottom - rect.top);
    // A result of 0 and untouched sentinel pixels show that the print was refused before anything
    // was drawn.
    EXPECT_EQ(SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(c.dc()), kAll | PRF_CHECKVISIBLE), 0);
    EXPECT_EQ(c.At(0, 0), kSentinel);
    EXPECT_EQ(c.At(50, 50), kSentinel);
    // Without the check a hidden tree prints all the same, as it would look when shown.
    SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(c.dc()), kAll);
    // The form is shown after the print, just to get the screen image to compare with; SW_SHOWNA
    // shows it without activating it.
    ShowWindow(form, SW_SHOWNA);
    st.Pump();
    EXPECT_TRUE(support::SameImage("printed_hidden", c.Image(), st.ScreenImage(rect)));
}

TEST_F(PrintTree, PrintLeavesTheDcStateAsItWas) {
    Canvas c(rect.right - rect.left, rect.bottom - rect.top);
    // With the window origin at (-3, -4), logical (0, 0) falls on device pixel (3, 4). The print
    // must start there and leave logical (-3, -4), the first device pixel, untouched.
    gdi::SetWindowOrgEx(c.dc(), -3, -4, nullptr);
    SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(c.dc()), kAll);
    POINT org;
    gdi::GetWindowOrgEx(c.dc(), &org);
    EXPECT_EQ(org, (POINT{-3, -4}));
    HRGN probe = gdi::CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 0 when the DC has no clip region; probe is there because the call needs
    // an existing region to fill.
    EXPECT_EQ(gdi::GetClipRgn(c.dc(), probe), 0) << "no clip left behind";
    gdi::DeleteObject(probe);
    EXPECT_EQ(c.At(0, 0), st.ScreenPixel(rect.left, rect.top)) << "drawn at the DC's origin";
    EXPECT_EQ(c.At(-3, -4), kSentinel);
}

TEST_F(PrintTree, AChildThatFailsToPrintLeavesTheDcAsItWas) {
    Canvas c(rect.right - rect.left, rect.bottom - rect.top);
    gdi::SetWindowOrgEx(c.dc(), -3, -4, nullptr);
    // upper is a child, so the exception leaves from inside the nested print, and each level it
    // passes through has to undo its changes to the DC.
    upperP.failOn = WM_PRINTCLIENT;
    EXPECT_THROW(SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(c.dc()), kAll), base::Exception);
    // Switched off again so that the painter no longer fails on this message.
    upperP.failOn = 0;
    POINT org;
    gdi::GetWindowOrgEx(c.dc(), &org);
    EXPECT_EQ(org, (POINT{-3, -4}));
    const gdi::OwnedObject<HRGN> probe(gdi::CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(gdi::GetClipRgn(c.dc(), probe.get()), 0) << "no clip left behind";
}

}  // namespace
}  // namespace user::test
