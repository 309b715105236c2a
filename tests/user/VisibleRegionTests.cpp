// What a window DC may touch: siblings, children, windows above, hidden windows, window regions.
#include <ostream>

#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// Checks which screen pixels a window's DC can reach past siblings, children, parents, popups,
// hidden windows and window regions. A test builds a few windows in distinct colours on a Stage,
// usually pumps it so that they paint, then draws through a DC and reads single pixels back. Ink
// at a pixel means that the DC reached it; a window's or the desktop's colour means that it was
// clipped. Drawing comes after the pump, since a paint that was still pending could cover the ink.
constexpr COLORREF kInk = RGB(1, 2, 3);

// Fills everything a window DC lets through with kInk.
void Flood(HDC dc) {
    HBRUSH b = gdi::CreateSolidBrush(kInk);
    // Reaches far past the small test windows on every side, negative coordinates included, so
    // only the DC's clipping limits what is filled.
    gdi::FillRect(dc, {-1000, -1000, 1000, 1000}, b);
    gdi::DeleteObject(b);
}

// Gets its DC at the time of the call, so the clipping tested is that of the window's current
// state.
void FloodClient(HWND w) {
    HDC dc = GetDC(w);
    Flood(dc);
    ReleaseDC(w, dc);
}

// `lowerStyle` is added to the lower sibling only, as it is the clip style of the window being
// drawn on that decides the overlap.
struct SiblingCase {
    const char* name;
    DWORD lowerStyle;
    bool overlapInked;  // whether drawing on the lower sibling reaches the overlap
};
void PrintTo(const SiblingCase& c, std::ostream* os) { *os << c.name; }

class SiblingClip : public ::testing::TestWithParam<SiblingCase> {};

// Two overlapping children: the upper one at (30,10)-(60,40), the lower one at (10,10)-(40,40).
TEST_P(SiblingClip, LowerSiblingDrawsOverTheUpperOneOnlyWithoutClipSiblings) {
    Stage st;
    // Declared after the stage, so that they are destroyed before it and can still clear the
    // pointers that their windows hold to them.
    Painter parentP{RGB(0, 0, 255)}, lowerP{RGB(0, 255, 0)}, upperP{RGB(255, 0, 0)};
    HWND parent = MakeWindow(parentP, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60});
    HWND lower = MakeWindow(lowerP, WS_CHILD | WS_VISIBLE | GetParam().lowerStyle, {10, 10, 40, 40}, parent);
    HWND upper = MakeWindow(upperP, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, {30, 10, 60, 40}, parent);
    // Sets the order outright, so the test does not depend on where a new child is placed among
    // its siblings.
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    st.Pump();
    // The overlap must show the upper window's red beforehand, or finding red there after the
    // flood would prove nothing.
    ASSERT_EQ(st.ScreenPixel(35, 20), RGB(255, 0, 0));

    FloodClient(lower);
    EXPECT_EQ(st.ScreenPixel(15, 20), kInk);                                     // lower's own part
    EXPECT_EQ(st.ScreenPixel(35, 20), GetParam().overlapInked ? kInk : RGB(255, 0, 0));  // the overlap
    EXPECT_EQ(st.ScreenPixel(45, 20), RGB(255, 0, 0));                           // upper only
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(0, 0, 255));                             // parent only
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Styles, SiblingClip,
                         ::testing::Values(SiblingCase{"ClipSiblings", WS_CLIPSIBLINGS, false},
                                           SiblingCase{"NoClipSiblings", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VisibleRegion, ParentDrawsOverChildrenUnlessItClipsThem) {
    for (const bool clip : {false, true}) {
        SCOPED_TRACE(clip ? "WS_CLIPCHILDREN" : "no WS_CLIPCHILDREN");
        Stage st;
        Painter parentP{RGB(0, 0, 255)}, childP{RGB(0, 255, 0)};
        HWND parent = MakeWindow(parentP, WS_POPUP | WS_VISIBLE | (clip ? WS_CLIPCHILDREN : 0), {0, 0, 80, 60});
        MakeWindow(childP, WS_CHILD | WS_VISIBLE, {10, 10, 30, 30}, parent);
        st.Pump();
        ASSERT_EQ(st.ScreenPixel(20, 20), RGB(0, 255, 0));
        FloodClient(parent);
        EXPECT_EQ(st.ScreenPixel(20, 20), clip ? RGB(0, 255, 0) : kInk);
        // Lies outside the child, so it takes the ink in both rounds and shows that the flood
        // itself worked.
        EXPECT_EQ(st.ScreenPixel(50, 50), kInk);
    }
}

TEST(VisibleRegion, ChildIsClippedByTopLevelWindowAboveItsParent) {
    Stage st;
    Painter formP{RGB(0, 0, 255)}, childP{RGB(0, 255, 0)}, popupP{RGB(255, 255, 0)};
    HWND form = MakeWindow(formP, WS_POPUP | WS_VISIBLE, {0, 0, 60, 60});
    HWND child = MakeWindow(childP, WS_CHILD | WS_VISIBLE, {0, 0, 40, 40}, form);
    // Covers (20,20)-(70,50) and is no sibling of the child: it lies above the child's parent. The
    // child has no WS_CLIPSIBLINGS, yet it must be cut here, because the clipping at top level
    // does not depend on that style.
    MakeWindow(popupP, WS_POPUP | WS_VISIBLE, {20, 20, 70, 50});
    st.Pump();
    FloodClient(child);
    EXPECT_EQ(st.ScreenPixel(10, 10), kInk);
    EXPECT_EQ(st.ScreenPixel(30, 30), RGB(255, 255, 0));  // under the popup
    EXPECT_EQ(st.ScreenPixel(50, 10), RGB(0, 0, 255));    // the form, outside the child
}

TEST(VisibleRegion, ChildIsCutToItsParentsClientArea) {
    Stage st;
    Painter formP{RGB(0, 0, 255)}, childP{RGB(0, 255, 0)};
    // A 1-pixel border: the client area is (11,11)-(39,39) on screen.
    HWND form = MakeWindow(formP, WS_POPUP | WS_VISIBLE | WS_BORDER, {10, 10, 40, 40});
    // Placed relative to the form's client area, which starts at (11,11), so it covers
    // (31,31)-(71,71) on screen. (38,38) is thus inside both, (39,39) is on the form's border, and
    // (45,45) is in the child's rectangle but outside the form.
    HWND child = MakeWindow(childP, WS_CHILD | WS_VISIBLE, {20, 20, 60, 60}, form);
    st.Pump();
    FloodClient(child);
    EXPECT_EQ(st.ScreenPixel(38, 38), kInk);
    EXPECT_EQ(st.ScreenPixel(39, 39), gdi::GetSysColor(gdi::COLOR_WINDOWFRAME));  // the border stays
    EXPECT_EQ(st.ScreenPixel(45, 45), DesktopColor());
}

TEST(VisibleRegion, HiddenWindowsAndChildrenOfHiddenWindowsDrawNothing) {
    Stage st;
    Painter formP{RGB(0, 0, 255)}, childP{RGB(0, 255, 0)};
    HWND form = MakeWindow(formP, WS_POPUP, {0, 0, 40, 40});
    HWND child = MakeWindow(childP, WS_CHILD | WS_VISIBLE, {0, 0, 20, 20}, form);
    // The child has WS_VISIBLE itself, but a window counts as visible only if its parents are too.
    EXPECT_FALSE(IsWindowVisible(child));
    FloodClient(form);
    FloodClient(child);
    EXPECT_EQ(st.ScreenPixel(10, 10), DesktopColor());
    ShowWindow(form, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(child));
    // Nothing is pumped after this, so the paints that showing the form may have caused cannot
    // cover the ink before it is read.
    FloodClient(child);
    EXPECT_EQ(st.ScreenPixel(10, 10), kInk);
}

TEST(VisibleRegion, WindowRegionClipsTheWindowAndUncoversWhatLiesBeneath) {
    Stage st;
    Painter backP{RGB(0, 0, 255)}, frontP{RGB(0, 255, 0)};
    MakeWindow(backP, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60});
    HWND front = MakeWindow(frontP, WS_POPUP | WS_VISIBLE, {10, 10, 50, 50});
    st.Pump();
    ASSERT_EQ(st.ScreenPixel(45, 45), RGB(0, 255, 0));

    // Keep only the top-left quarter (window coordinates).
    ASSERT_EQ(SetWindowRgn(front, gdi::CreateRectRgn(0, 0, 20, 20), true), 1);
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(15, 15), RGB(0, 255, 0));
    EXPECT_EQ(st.ScreenPixel(45, 45), RGB(0, 0, 255));  // the window beneath repainted the rest
    FloodClient(front);
    EXPECT_EQ(st.ScreenPixel(15, 15), kInk);
    EXPECT_EQ(st.ScreenPixel(35, 35), RGB(0, 0, 255));

    // Starts out empty only because GetWindowRgn copies into a region that already exists; the
    // test keeps this one and deletes it itself.
    HRGN probe = gdi::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(front, probe), SIMPLEREGION);
    RECT box;
    gdi::GetRgnBox(probe, &box);
    EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
    SetWindowRgn(front, nullptr, true);
    // ERROR here means that the window has no region, the state that passing null restores.
    EXPECT_EQ(GetWindowRgn(front, probe), ERROR);
    gdi::DeleteObject(probe);
}

TEST(VisibleRegion, DcHeldAcrossAMoveDrawsAtTheNewPlace) {
    Stage st;
    Painter p{RGB(0, 255, 0)};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    st.Pump();
    HDC dc = GetDC(w);
    MoveWindow(w, 40, 30, 20, 20, true);
    // Lets the window paint at its new place and the desktop at the old one before the ink is
    // drawn.
    st.Pump();
    // The DC was taken while the window was at (0,0), but its origin has to follow the move: (1,1)
    // now means (41,31) on screen.
    gdi::SetPixel(dc, 1, 1, kInk);
    ReleaseDC(w, dc);
    EXPECT_EQ(st.ScreenPixel(41, 31), kInk);
    EXPECT_EQ(st.ScreenPixel(1, 1), DesktopColor());
}

TEST(VisibleRegion, DcOfADestroyedWindowDrawsNothing) {
    Stage st;
    Painter p{RGB(0, 255, 0)};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    HDC dc = GetDC(w);
    DestroyWindow(w);
    st.Pump();
    // The DC is still held, but its window is gone, so nothing may reach the screen where the
    // window used to be.
    Flood(dc);
    EXPECT_EQ(st.ScreenPixel(5, 5), DesktopColor());
    // Released with a null window because w no longer exists; 1 means that the DC was released.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST(VisibleRegion, ScreenDcAndWindowDcReachWhatAClientDcDoesNot) {
    Stage st;
    Painter p{RGB(0, 255, 0)}, topP{RGB(255, 0, 0)};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE | WS_BORDER, {0, 0, 20, 20});
    MakeWindow(topP, WS_POPUP | WS_VISIBLE, {10, 10, 30, 30});
    st.Pump();

    HDC client = GetDC(w);
    // With a border of one pixel, (-1,-1) in client coordinates is the window's corner, (0,0) on
    // screen.
    gdi::SetPixel(client, -1, -1, kInk);  // the border is outside the client area
    ReleaseDC(w, client);
    EXPECT_NE(st.ScreenPixel(0, 0), kInk);

    // A window DC has its origin at the window's corner, so the border can be reached, but windows
    // above still clip it.
    HDC whole = GetWindowDC(w);
    gdi::SetPixel(whole, 0, 0, kInk);
    gdi::SetPixel(whole, 15, 15, kInk);  // under the popup
    ReleaseDC(w, whole);
    EXPECT_EQ(st.ScreenPixel(0, 0), kInk);
    EXPECT_EQ(st.ScreenPixel(15, 15), RGB(255, 0, 0));

    HDC screen = GetDC(nullptr);
    // The screen DC is not clipped by windows, so it draws over the popup at the point that the
    // window DC could not reach.
    gdi::SetPixel(screen, 15, 15, kInk);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(st.ScreenPixel(15, 15), kInk);
}

TEST(VisibleRegion, GetDCExFlagsForceClippingAndCombineARegion) {
    Stage st;
    Painter parentP{RGB(0, 0, 255)}, childP{RGB(0, 255, 0)};
    HWND parent = MakeWindow(parentP, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60});
    MakeWindow(childP, WS_CHILD | WS_VISIBLE, {10, 10, 30, 30}, parent);
    st.Pump();

    // The parent lacks WS_CLIPCHILDREN, so it is the flag alone that keeps the child's pixels.
    HDC dc = GetDCEx(parent, nullptr, DCX_CLIPCHILDREN);
    Flood(dc);
    ReleaseDC(parent, dc);
    EXPECT_EQ(st.ScreenPixel(20, 20), RGB(0, 255, 0));
    EXPECT_EQ(st.ScreenPixel(50, 50), kInk);

    HRGN keep = gdi::CreateRectRgn(60, 0, 80, 10);  // screen coordinates
    dc = GetDCEx(parent, keep, DCX_INTERSECTRGN);
    // A second colour, because the flood above left kInk at (50,50), and filling with kInk again
    // would hide a region that did not clip.
    HBRUSH b = gdi::CreateSolidBrush(RGB(9, 9, 9));
    gdi::FillRect(dc, {0, 0, 80, 60}, b);
    gdi::DeleteObject(b);
    ReleaseDC(parent, dc);
    gdi::DeleteObject(keep);
    EXPECT_EQ(st.ScreenPixel(70, 5), RGB(9, 9, 9));
    EXPECT_EQ(st.ScreenPixel(50, 50), kInk);
}

}  // namespace
}  // namespace user::test
