// Update regions and what showing, hiding, moving and destroying windows repaint.
#include <algorithm>

#include <ostream>

#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// Each window is filled with one of these colours, so a single screen pixel tells which window
// drew there last, or that nobody has drawn there since.
constexpr COLORREF kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0);

// Nothing in these tests empties the log, so the count covers all messages logged since the
// painter was made, creation included.
int Count(const Painter& p, UINT msg) { return int(std::count(p.log.begin(), p.log.end(), msg)); }

// The name is more than a label: the test searches it for "Popup" to decide what kind of overlay
// to build. Renaming a case can therefore change what it tests.
struct HideCase {
    const char* name;
    UINT flags;
    bool beneathRepaints;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct. It has to stay in the namespace of HideCase.
void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class HideOverlay : public ::testing::TestWithParam<HideCase> {};

TEST_P(HideOverlay, BeneathPixelsStayOrRepaint) {
    // A popup overlay is a second top-level window over the form; otherwise it is a child inside
    // it. Both sit at the same screen rectangle because the form starts at the origin, so the
    // pixel checks below serve both.
    const bool popup = std::string(GetParam().name).find("Popup") != std::string::npos;
    Stage st;
    Painter formP{kBlue}, overlayP{kGreen};
    HWND form = MakeWindow(formP, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60});
    HWND overlay = popup ? MakeWindow(overlayP, WS_POPUP | WS_VISIBLE, {10, 10, 40, 40})
                         : MakeWindow(overlayP, WS_CHILD | WS_VISIBLE, {10, 10, 40, 40}, form);
    st.Pump();
    ASSERT_EQ(st.ScreenPixel(20, 20), kGreen);
    // Taken after the first pump, so the form's initial paint does not count as a repaint caused
    // by hiding.
    const int paintsBefore = formP.paints;

    SetWindowPos(overlay, nullptr, 0, 0, 0, 0, GetParam().flags);
    EXPECT_FALSE(IsWindowVisible(overlay));
    RECT update;
    // Asked before pumping, because the pump paints the form and with that empties its update
    // region.
    EXPECT_EQ(GetUpdateRect(form, &update, false), GetParam().beneathRepaints);
    st.Pump();
    // The point (20, 20) lies in the overlay's former rectangle. If the form repaints, its blue
    // shows; if not, the hidden overlay's green stays on the screen although no visible window
    // owns it.
    EXPECT_EQ(st.ScreenPixel(20, 20), GetParam().beneathRepaints ? kBlue : kGreen);
    EXPECT_EQ(formP.paints - paintsBefore, GetParam().beneathRepaints ? 1 : 0);
    // The point (60, 50) was not covered by the overlay, which ended at 40, so it is blue in all
    // cases.
    EXPECT_EQ(st.ScreenPixel(60, 50), kBlue);
}

// With moving and sizing switched off, the zero position and size that the test passes to
// SetWindowPos have no effect.
constexpr UINT kHide = SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
// Each kind of overlay appears twice, and the two cases differ only in SWP_NOREDRAW, so that flag
// alone accounts for the change in the expected result.
INSTANTIATE_TEST_SUITE_P(Flags, HideOverlay,
                         ::testing::Values(HideCase{"Child", kHide, true},
                                           HideCase{"ChildNoRedraw", kHide | SWP_NOREDRAW, false},
                                           HideCase{"Popup", kHide, true},
                                           HideCase{"PopupNoRedraw", kHide | SWP_NOREDRAW, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The freeze: a child that neither erases nor paints keeps the old pixels while its parent
// repaints in a new colour, but only once the parent clips its children.
TEST(Painting, FrozenChildKeepsOldPixelsOnlyUnderAClippingParent) {
    // Each pass builds its own stage and windows, so the only difference between the two is the
    // parent's clipping style.
    for (const bool clip : {true, false}) {
        SCOPED_TRACE(clip ? "parent clips children" : "parent does not clip children");
        Stage st;
        Painter formP{kRed}, freezeP;
        freezeP.freeze = true;
        HWND form = MakeWindow(formP, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60});
        st.Pump();
        ASSERT_EQ(st.ScreenPixel(20, 20), kRed);

        // Created hidden, so that the clipping style is in place before the child first appears.
        HWND overlay = MakeWindow(freezeP, WS_CHILD, {10, 10, 50, 50}, form);
        if (clip) SetWindowLong(form, GWL_STYLE, GetWindowLong(form, GWL_STYLE) | WS_CLIPCHILDREN);
        ShowWindow(overlay, SW_SHOWNA);
        // Showing the child invalidates it. Dropping that region here keeps the paint out of the
        // count, which is why the clipping case can expect exactly 0 paints at the end.
        ValidateRect(overlay, nullptr);
        st.Pump();
        EXPECT_EQ(st.ScreenPixel(20, 20), kRed);

        formP.color = kBlue;
        InvalidateRect(form, nullptr, true);
        st.Pump();
        EXPECT_EQ(st.ScreenPixel(5, 5), kBlue);
        // The point (20, 20) is inside the child and (5, 5) outside it. With clipping, the form's
        // blue fill leaves the child's area out and the old red remains; without it, the fill runs
        // across the child, which draws nothing to cover it again.
        EXPECT_EQ(st.ScreenPixel(20, 20), clip ? kRed : kBlue);
        // The frozen child still counts the WM_PAINT it receives, though it draws nothing in
        // answer.
        EXPECT_EQ(freezeP.paints, clip ? 0 : 1) << "only a parent without clipping invalidates its children";
    }
}

// The life of a transition overlay: frozen over the form, the form changes unseen underneath,
// frames are copied onto the overlay, paints are drained, and it is hidden without a redraw.
TEST(Painting, OverlayFreezesTheOldLookAndLeavesTheLastFrameOnScreen) {
    Stage st;
    Painter formP{kRed}, overlayP;
    overlayP.freeze = true;
    HWND form = MakeWindow(formP, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60});
    st.Pump();
    // The overlay covers the whole form and starts hidden. The form must get its clipping style
    // before the overlay is shown, or a form paint could go straight over it.
    HWND overlay = MakeWindow(overlayP, WS_CHILD | WS_CLIPSIBLINGS, {0, 0, 80, 60}, form);
    const LONG_PTR saved = GetWindowLong(form, GWL_STYLE);
    SetWindowLong(form, GWL_STYLE, saved | WS_CLIPCHILDREN);
    ShowWindow(overlay, SW_SHOWNA);
    ValidateRect(overlay, nullptr);

    formP.color = kBlue;  // the new look, painted only off screen for now
    // This only marks the form as needing a paint. No message is dispatched before the next check,
    // so the screen still shows the old red.
    InvalidateRect(form, nullptr, false);
    EXPECT_EQ(st.ScreenPixel(40, 30), kRed);

    // Frames: a block transfer of a green frame onto the overlay.
    HDC mem = gdi::CreateCompatibleDC(nullptr);
    // The bitmap is made from the screen DC and not from the memory DC, because in GDI a new
    // memory DC holds a monochrome bitmap and one compatible with it would be monochrome too.
    HDC screen = GetDC(nullptr);
    gdi::HBITMAP bmp = gdi::CreateCompatibleBitmap(screen, 80, 60);
    ReleaseDC(nullptr, screen);
    // The previous bitmap is kept so that it can be selected back at the end; a bitmap should not
    // be deleted while a DC still holds it.
    gdi::HBITMAP old = gdi::SelectObject(mem, bmp);
    HBRUSH green = gdi::CreateSolidBrush(kGreen);
    gdi::FillRect(mem, {0, 0, 80, 60}, green);
    gdi::DeleteObject(green);
    HDC dc = GetDC(overlay);
    // Earlier presents are forgotten, so the count of 1 below belongs to the block transfer alone:
    // one copy, one present, with no message pumped in between.
    st.host.ClearPresents();
    gdi::BitBlt(dc, 0, 0, 80, 60, mem, 0, 0, gdi::SRCCOPY);
    EXPECT_EQ(st.host.PresentCount(), 1);
    ReleaseDC(overlay, dc);

    // Drain the paints: the form paints, but its clipping keeps it off the overlay.
    MSG m;
    while (PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&m);
    // The first paint came from the pump right after the form was created, the second from this
    // drain. The counter runs on through the test, so the later checks for 2 mean that no further
    // paint happened.
    EXPECT_EQ(formP.paints, 2);
    EXPECT_EQ(st.ScreenPixel(40, 30), kGreen);

    // The overlay is hidden first and the form's style put back afterwards. While the overlay is
    // visible, the clipping is what keeps the form from painting over the last frame.
    SetWindowPos(overlay, nullptr, 0, 0, 0, 0, 0x9F);
    SetWindowLong(form, GWL_STYLE, saved);
    st.Pump();
    EXPECT_EQ(formP.paints, 2) << "hiding without a redraw repaints nothing";
    EXPECT_EQ(st.ScreenPixel(40, 30), kGreen);
    // Checks the frame handed to the host as well as the screen contents, since the two are read
    // by different routes.
    EXPECT_EQ(st.host.LastFrame().Pixel(40, 30), kGreen);
    DestroyWindow(overlay);
    st.Pump();
    EXPECT_EQ(formP.paints, 2) << "destroying a hidden window uncovers nothing";
    gdi::SelectObject(mem, old);
    gdi::DeleteObject(bmp);
    gdi::DeleteDC(mem);
}

TEST(Painting, DestroyingAWindowRepaintsWhatItUncovered) {
    Stage st;
    Painter backP{kBlue}, frontP{kGreen};
    HWND back = MakeWindow(backP, WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    // The front window reaches past the back one. They share {30, 30, 50, 50}; the rest of the
    // front window lies over the desktop, so destroying it uncovers two different owners.
    HWND front = MakeWindow(frontP, WS_POPUP | WS_VISIBLE, {30, 30, 70, 60});
    st.Pump();
    ASSERT_EQ(st.ScreenPixel(40, 40), kGreen);
    DestroyWindow(front);
    EXPECT_FALSE(IsWindow(front));
    RECT r;
    // The update rectangle is in client coordinates, which equal screen coordinates here because
    // the back window has no frame and sits at the origin.
    ASSERT_TRUE(GetUpdateRect(back, &r, false));
    EXPECT_EQ(r, (RECT{30, 30, 50, 50}));
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(40, 40), kBlue);
    EXPECT_EQ(st.ScreenPixel(60, 55), DesktopColor());  // the desktop repainted its part
    (void)back;
}

// The desktop paints in the colour its host names (a real display names black), and in the
// system's desktop colour otherwise; also where a window went away.
TEST(Painting, TheDesktopHasTheHostsColourOrTheSystems) {
    // An empty optional means that the host names no colour, and the system's desktop colour is
    // expected.
    struct Case {
        std::optional<COLORREF> named;
        COLORREF shown;
    };
    for (const Case& c : {Case{std::nullopt, gdi::GetSysColor(gdi::COLOR_BACKGROUND)}, Case{RGB(0, 0, 0), RGB(0, 0, 0)},
                          Case{RGB(10, 200, 30), RGB(10, 200, 30)}}) {
        Stage st(TestScreen(), c.named);
        // Read before any message is pumped: the desktop already shows its colour once the stage
        // exists.
        EXPECT_EQ(st.ScreenPixel(5, 5), c.shown);
        Painter p{kBlue};
        HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
        st.Pump();
        ASSERT_EQ(st.ScreenPixel(5, 5), kBlue);
        DestroyWindow(w);
        st.Pump();
        EXPECT_EQ(st.ScreenPixel(5, 5), c.shown);
    }
}

TEST(Painting, MovingAWindowRepaintsItAndWhatItLeft) {
    Stage st;
    Painter backP{kBlue}, frontP{kGreen};
    HWND back = MakeWindow(backP, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60});
    HWND front = MakeWindow(frontP, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    st.Pump();
    MoveWindow(front, 40, 30, 20, 20, true);
    RECT r;
    ASSERT_TRUE(GetUpdateRect(back, &r, false));
    // The back window must repaint only the place the front one left. The new place, {40, 30, 60,
    // 50}, is covered by the front window and adds nothing to the region.
    EXPECT_EQ(r, (RECT{0, 0, 20, 20}));
    ASSERT_TRUE(GetUpdateRect(front, &r, false));
    // The same numbers as above, but in the front window's own client coordinates: its full 20 by
    // 20 area is to be painted at the new place.
    EXPECT_EQ(r, (RECT{0, 0, 20, 20}));
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(5, 5), kBlue);
    EXPECT_EQ(st.ScreenPixel(45, 35), kGreen);

    // Without redrawing, nothing is invalidated and the old pixels stay where they were.
    MoveWindow(front, 0, 0, 20, 20, false);
    EXPECT_FALSE(GetUpdateRect(back, nullptr, false));
    EXPECT_FALSE(GetUpdateRect(front, nullptr, false));
    st.Pump();
    // The screen is now out of step with the windows on purpose. The front window is back at the
    // origin, yet its green is still at (45, 35) and the back window's blue at (5, 5).
    EXPECT_EQ(st.ScreenPixel(45, 35), kGreen);
    EXPECT_EQ(st.ScreenPixel(5, 5), kBlue);
}

// Without CS_HREDRAW / CS_VREDRAW only what changed is repainted, and that includes the places
// where the right and bottom frame was or now is.
TEST(Painting, ResizingRepaintsWhereTheFrameWasAndNowIs) {
    Stage st;
    Painter p{kBlue};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE | WS_BORDER, {10, 10, 40, 40});
    st.Pump();
    const COLORREF frame = gdi::GetSysColor(gdi::COLOR_WINDOWFRAME);
    // The right edge of a rectangle is exclusive: with right at 40 and a border one pixel wide,
    // the border is column 39.
    ASSERT_EQ(st.ScreenPixel(39, 20), frame);
    // The window grows from 30 by 30 to 50 by 45 with its corner fixed at (10, 10). Right becomes
    // 60 and bottom 55, so the new border lies at column 59 and row 54.
    SetWindowPos(w, nullptr, 0, 0, 50, 45, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(39, 20), kBlue) << "the old right edge is client now";
    EXPECT_EQ(st.ScreenPixel(20, 39), kBlue) << "the old bottom edge";
    EXPECT_EQ(st.ScreenPixel(59, 20), frame);
    EXPECT_EQ(st.ScreenPixel(20, 54), frame);
    // Now it shrinks to 20 by 20, which puts the border at column 29 and row 29, over pixels that
    // were client area. (28, 28) is then the last client pixel before the corner.
    SetWindowPos(w, nullptr, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(29, 20), frame) << "the new right edge over the old client";
    EXPECT_EQ(st.ScreenPixel(20, 29), frame);
    EXPECT_EQ(st.ScreenPixel(28, 28), kBlue);
}

TEST(Painting, ShowingInvalidatesOnlyWhatBecomesVisible) {
    Stage st;
    Painter backP{kBlue}, frontP{kGreen};
    HWND back = MakeWindow(backP, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60});
    HWND front = MakeWindow(frontP, WS_POPUP, {20, 20, 40, 40});
    st.Pump();
    EXPECT_FALSE(GetUpdateRect(front, nullptr, false)) << "hidden windows have nothing to paint";
    ShowWindow(front, SW_SHOWNA);
    RECT r;
    ASSERT_TRUE(GetUpdateRect(front, &r, false));
    // In client coordinates: the window at {20, 20, 40, 40} is 20 by 20 and wholly visible, so all
    // of it needs painting. The back window loses area and uncovers none, so its region stays
    // empty.
    EXPECT_EQ(r, (RECT{0, 0, 20, 20}));
    EXPECT_FALSE(GetUpdateRect(back, nullptr, false));
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(30, 30), kGreen);
}

TEST(Painting, BeginPaintErasesWhenAskedClipsToTheUpdateRegionAndValidates) {
    Stage st;
    Painter p{kBlue};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60});
    st.Pump();

    for (const bool erase : {false, true}) {
        SCOPED_TRACE(erase ? "erase" : "no erase");
        const int erases = p.erases;
        RECT part{10, 10, 20, 20};
        InvalidateRect(w, &part, erase);
        PAINTSTRUCT ps;
        // The test calls BeginPaint itself, outside the window procedure and without pumping, so
        // it can look at the state between BeginPaint and EndPaint.
        HDC dc = BeginPaint(w, &ps);
        EXPECT_EQ(ps.hdc, dc);
        EXPECT_EQ(ps.rcPaint, part);
        EXPECT_EQ(p.erases - erases, erase ? 1 : 0);
        // The update region is already empty here, before EndPaint: BeginPaint is the step that
        // validates.
        EXPECT_FALSE(GetUpdateRect(w, nullptr, false));
        HBRUSH b = gdi::CreateSolidBrush(kRed);
        // The fill covers the whole client area on purpose. Only the clipping of the paint DC
        // confines the red to {10, 10, 20, 20}, which the two pixel checks below tell apart.
        gdi::FillRect(dc, {0, 0, 80, 60}, b);
        gdi::DeleteObject(b);
        EndPaint(w, &ps);
        EXPECT_EQ(st.ScreenPixel(15, 15), kRed);
        EXPECT_EQ(st.ScreenPixel(25, 25), kBlue) << "outside the update region";
        // Paints the red square over in blue, so the second pass starts from the same picture as
        // the first.
        InvalidateRect(w, nullptr, false);
        st.Pump();
    }
}

// One way of invalidating a parent, and whether its child is expected to be invalidated with it.
struct ChildReach {
    const char* name;
    DWORD parentStyle;
    UINT flags;  // 0: InvalidateRect
    bool childInvalidated;
};
void PrintTo(const ChildReach& c, std::ostream* os) { *os << c.name; }

class InvalidateChildren : public ::testing::TestWithParam<ChildReach> {};

TEST_P(InvalidateChildren, ReachesChildrenAsTheFlagsAndStylesSay) {
    Stage st;
    Painter parentP{kBlue}, childP{kGreen};
    HWND parent = MakeWindow(parentP, WS_POPUP | WS_VISIBLE | GetParam().parentStyle, {0, 0, 80, 60});
    HWND child = MakeWindow(childP, WS_CHILD | WS_VISIBLE, {10, 10, 30, 30}, parent);
    st.Pump();
    // A flags value of 0 selects InvalidateRect; any other value goes to RedrawWindow unchanged,
    // so those cases must include RDW_INVALIDATE themselves.
    if (GetParam().flags == 0) InvalidateRect(parent, nullptr, true);
    else RedrawWindow(parent, nullptr, nullptr, GetParam().flags);
    // The parent is invalidated in each case; only the child's state varies. Both are read before
    // any pump, which would empty the regions.
    EXPECT_TRUE(GetUpdateRect(parent, nullptr, false));
    EXPECT_EQ(GetUpdateRect(child, nullptr, false), GetParam().childInvalidated);
}

// By default the parent's clipping style decides whether the child is reached. The last two cases
// show the RedrawWindow flags overruling it in both directions: RDW_NOCHILDREN spares the child of
// a plain parent, RDW_ALLCHILDREN reaches that of a clipping one.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidateChildren,
    ::testing::Values(ChildReach{"PlainParent", 0, 0, true}, ChildReach{"ClippingParent", WS_CLIPCHILDREN, 0, false},
                      ChildReach{"NoChildren", 0, RDW_INVALIDATE | RDW_NOCHILDREN, false},
                      ChildReach{"AllChildren", WS_CLIPCHILDREN, RDW_INVALIDATE | RDW_ALLCHILDREN, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Painting, RedrawWindowValidatesAndPaintsNow) {
    Stage st;
    Painter p{kBlue};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    st.Pump();
    // The two squares do not touch, so their union cannot be a single rectangle and the region is
    // complex. Validating the first leaves just the second, which makes it simple again.
    RECT a{0, 0, 10, 10}, b{20, 20, 30, 30};
    InvalidateRect(w, &a, false);
    InvalidateRect(w, &b, false);
    // GetUpdateRgn writes into an existing region, so an empty one is made to receive the result.
    HRGN rgn = gdi::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(w, rgn, false), COMPLEXREGION);
    ValidateRect(w, &a);
    EXPECT_EQ(GetUpdateRgn(w, rgn, false), SIMPLEREGION);
    RECT r;
    gdi::GetRgnBox(rgn, &r);
    EXPECT_EQ(r, b);
    gdi::DeleteObject(rgn);

    const int paints = p.paints;
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_EQ(p.paints, paints + 1);
    // UpdateWindow reports success even when there is nothing to paint; only the counter shows
    // that no WM_PAINT was sent.
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_EQ(p.paints, paints + 1) << "nothing left to paint";
    // No pump follows: RDW_UPDATENOW has to deliver the paint before the call returns.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(p.paints, paints + 2);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, false));
}

// RDW_ERASENOW erases the update region at once and leaves the paint for later; the erase is
// not sent again when the paint comes.
TEST(Painting, RedrawWindowErasesNowAndPaintsLater) {
    Stage st;
    Painter p{kBlue};
    // Erasing in green and painting in blue lets the pixels show which of the two happened last.
    p.eraseColor = kGreen;
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    st.Pump();
    const int erases = p.erases, paints = p.paints;
    RedrawWindow(w, nullptr, nullptr, RDW_ERASENOW);
    EXPECT_EQ(p.erases, erases) << "nothing to erase";

    RECT part{10, 10, 20, 30};
    InvalidateRect(w, &part, true);
    RedrawWindow(w, nullptr, nullptr, RDW_ERASENOW);
    EXPECT_EQ(p.erases, erases + 1);
    EXPECT_EQ(p.paints, paints);
    // At this point only the erase has run: green inside the invalid part, blue from the first
    // paint everywhere else.
    EXPECT_TRUE(support::SameImage("erased", st.ScreenImage({0, 0, 40, 40}), support::MakeImage(40, 40, [&](int x, int y) {
        return base::PtInRect(part, {x, y}) ? kGreen : kBlue;
    })));
    RECT pending{};
    EXPECT_TRUE(GetUpdateRect(w, &pending, false));
    EXPECT_EQ(pending, part) << "the paint is still to come";
    st.Pump();
    EXPECT_EQ(p.paints, paints + 1);
    // One erase in total. The blue at (15, 15) then comes from the paint, which covered the green
    // left by the early erase.
    EXPECT_EQ(p.erases, erases + 1);
    EXPECT_EQ(st.ScreenPixel(15, 15), kBlue);
}

// A window procedure that fails while it erases or prints: the error reaches the caller and the
// DC the window manager took for it is given back.
TEST(Painting, AFailingEraseGivesItsDcBack) {
    Stage st;
    Painter p{kBlue};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    st.Pump();
    // Set only after the first pump, so that the window is created and painted normally and the
    // failure hits just the erase requested below.
    p.failOn = WM_ERASEBKGND;
    const int dcs = gdi::LiveObjects().dcs;
    InvalidateRect(w, nullptr, true);
    EXPECT_THROW(RedrawWindow(w, nullptr, nullptr, RDW_ERASENOW), base::Exception);
    // The count of live DCs must match the one taken before the call, although the exception left
    // RedrawWindow halfway through the erase.
    EXPECT_EQ(gdi::LiveObjects().dcs, dcs);
    // The window outlives the check, and any later erase would throw again while this is set.
    p.failOn = 0;
}

TEST(Painting, InvalidateRgnAndValidateRgnAddAndRemoveRegions) {
    Stage st;
    Painter p{kBlue};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    st.Pump();
    const gdi::OwnedObject<HRGN> two(gdi::CreateRectRgn(0, 0, 10, 10));
    const gdi::OwnedObject<HRGN> second(gdi::CreateRectRgn(20, 20, 30, 30));
    // The first region becomes the union of both squares. The second stays as it was, so it can be
    // taken out again on its own below.
    gdi::CombineRgn(two.get(), two.get(), second.get(), gdi::RGN_OR);
    const gdi::OwnedObject<HRGN> update(gdi::CreateRectRgn(0, 0, 0, 0));

    EXPECT_TRUE(InvalidateRgn(w, two.get(), false));
    EXPECT_EQ(GetUpdateRgn(w, update.get(), false), COMPLEXREGION);
    EXPECT_TRUE(gdi::EqualRgn(update.get(), two.get()));
    EXPECT_TRUE(ValidateRgn(w, second.get()));
    EXPECT_EQ(GetUpdateRgn(w, update.get(), false), SIMPLEREGION);
    RECT box{};
    gdi::GetRgnBox(update.get(), &box);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
    // Without an erase request the paint comes without one.
    const int erases = p.erases;
    st.Pump();
    EXPECT_EQ(p.erases, erases);

    // No region: the whole window; the erase request holds until everything is valid.
    EXPECT_TRUE(InvalidateRgn(w, nullptr, true));
    EXPECT_TRUE(GetUpdateRect(w, &box, false));
    EXPECT_EQ(box, (RECT{0, 0, 40, 40}));
    // Validating everything drops the pending erase as well as the region, so the pump that
    // follows finds nothing to do.
    EXPECT_TRUE(ValidateRgn(w, nullptr));
    EXPECT_EQ(GetUpdateRgn(w, update.get(), false), NULLREGION);
    st.Pump();
    EXPECT_EQ(p.erases, erases) << "validated: no erase left";
    EXPECT_TRUE(InvalidateRgn(w, second.get(), true));
    st.Pump();
    EXPECT_EQ(p.erases, erases + 1);
}

TEST(Painting, FrameIsDrawnFromTheStylesAndOnlyChangesAfterFrameChanged) {
    Stage st;
    Painter p{kBlue};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE | WS_BORDER, {10, 10, 40, 40}, nullptr, WS_EX_CLIENTEDGE);
    st.Pump();
    RECT c;
    GetClientRect(w, &c);
    // The window is 30 pixels wide and high, and 3 go on each side: 30 - 6 = 24.
    EXPECT_EQ(c, (RECT{0, 0, 24, 24}));  // 1 border + 2 edge each side
    EXPECT_EQ(st.ScreenPixel(10, 10), gdi::GetSysColor(gdi::COLOR_WINDOWFRAME));
    EXPECT_EQ(st.ScreenPixel(11, 11), gdi::GetSysColor(gdi::COLOR_BTNSHADOW));   // sunken outer ring
    EXPECT_EQ(st.ScreenPixel(12, 12), gdi::GetSysColor(gdi::COLOR_3DDKSHADOW));  // sunken inner ring
    EXPECT_EQ(st.ScreenPixel(13, 13), kBlue);
    EXPECT_EQ(Count(p, WM_NCPAINT), 1);

    // A region in wParam redraws only that part of the frame.
    HDC screen = GetDC(nullptr);
    // Blackens the window's whole rectangle through the screen DC, behind the window's back.
    // Whatever is not black afterwards was redrawn by the message under test.
    gdi::PatBlt(screen, 10, 10, 30, 30, gdi::BLACKNESS);
    ReleaseDC(nullptr, screen);
    // The region is in screen coordinates: (10, 10) is the window's own top-left corner. It takes
    // in that corner of the frame but not the opposite one at (39, 39).
    HRGN part = gdi::CreateRectRgn(10, 10, 20, 20);
    SendMessage(w, WM_NCPAINT, reinterpret_cast<WPARAM>(part), 0);
    gdi::DeleteObject(part);
    EXPECT_EQ(st.ScreenPixel(10, 10), gdi::GetSysColor(gdi::COLOR_WINDOWFRAME));
    EXPECT_EQ(st.ScreenPixel(11, 11), gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
    EXPECT_EQ(st.ScreenPixel(39, 39), RGB(0, 0, 0)) << "outside the region";
    // The value 1 in place of a region handle asks for the whole frame, so the far corner comes
    // back too.
    SendMessage(w, WM_NCPAINT, 1, 0);
    EXPECT_EQ(st.ScreenPixel(39, 39), gdi::GetSysColor(gdi::COLOR_WINDOWFRAME));

    SetWindowLong(w, GWL_EXSTYLE, 0);
    GetClientRect(w, &c);
    EXPECT_EQ(c, (RECT{0, 0, 24, 24})) << "the frame waits for SWP_FRAMECHANGED";
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(w, &c);
    // Without the client edge only the border is left, one pixel on each side: 30 - 2 = 28.
    EXPECT_EQ(c, (RECT{0, 0, 28, 28}));
    st.Pump();
    // This pixel belonged to the edge's outer ring and is client area now, so the frame change
    // must also have made the window repaint it.
    EXPECT_EQ(st.ScreenPixel(11, 11), kBlue);
}

TEST(Painting, CaretInvertsItsRectangleWhileShownAndNests) {
    Stage st;
    // On a black window the inverted caret is pure white, so each check is a plain black or white
    // one.
    Painter p{RGB(0, 0, 0)};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    st.Pump();
    ASSERT_TRUE(CreateCaret(w, nullptr, 2, 10));
    // The caret is 2 wide and 10 high, so at (5, 5) it covers columns 5 to 6 and rows 5 to 14.
    // That makes (6, 14) its last pixel and (7, 5) the first one beside it.
    SetCaretPos(5, 5);
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(0, 0, 0)) << "a new caret is hidden";
    ShowCaret(w);
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(st.ScreenPixel(6, 14), RGB(255, 255, 255));
    EXPECT_EQ(st.ScreenPixel(7, 5), RGB(0, 0, 0));
    // Hiding is counted: two calls here need two calls of ShowCaret before the caret is seen
    // again.
    HideCaret(w);
    HideCaret(w);
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(0, 0, 0));
    ShowCaret(w);
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(0, 0, 0)) << "still hidden once";
    ShowCaret(w);
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(255, 255, 255));
    // Moving a shown caret has to restore the old place as well as invert the new one, or a white
    // bar would be left behind at (5, 5).
    SetCaretPos(20, 20);
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(st.ScreenPixel(20, 20), RGB(255, 255, 255));
    // A paint hides the caret and shows it again afterwards: it survives the repaint.
    InvalidateRect(w, nullptr, true);
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(20, 20), RGB(255, 255, 255));
    // Destroyed while still shown, the caret must take its inversion back, so the black underneath
    // returns.
    DestroyCaret();
    EXPECT_EQ(st.ScreenPixel(20, 20), RGB(0, 0, 0));
}

}  // namespace
}  // namespace user::test
