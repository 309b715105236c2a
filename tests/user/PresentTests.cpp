// Presenting the screen surface through the host, and what the screen device reports.
#include <ostream>

#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// A fresh stage with one blue popup at r, painted, and the presents counted from there on.
struct ShownPopup {
    // The members are built in declaration order, st, then p, then w, so the stage and the painter
    // both exist when the initialiser calls MakeWindow. Declaring w above them would use p before
    // it is built.
    explicit ShownPopup(RECT r) : w(MakeWindow(p, WS_POPUP | WS_VISIBLE, r)) {
        st.Pump();
        st.host.ClearPresents();
    }
    Stage st;
    Painter p{RGB(0, 0, 255)};  // after st: it lets go of the window first
    HWND w;
};

TEST(Present, BlockTransferOntoTheScreenIsPresentedBeforeItReturns) {
    ShownPopup shown({10, 10, 50, 50});
    Stage& st = shown.st;
    HWND w = shown.w;

    // The bitmap is made compatible with the screen DC and not with mem: in GDI a new memory DC
    // holds a monochrome bitmap, and a bitmap made to match it would be monochrome too.
    HDC mem = gdi::CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    gdi::HBITMAP bmp = gdi::CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    gdi::HBITMAP old = gdi::SelectObject(mem, bmp);
    gdi::PatBlt(mem, 0, 0, 8, 8, gdi::WHITENESS);

    HDC dc = GetDC(w);
    for (int frame = 1; frame <= 3; ++frame) {
        // The popup has no border, so client (0, 0) is screen (10, 10). Frame 1 copies to client
        // (4, 2), which is screen {14, 12, 22, 20}; frame 3 starts at screen x 22. No message call
        // comes between the transfer and the checks, so the present must come from BitBlt itself.
        ASSERT_TRUE(gdi::BitBlt(dc, 4 * frame, 2, 8, 8, mem, 0, 0, gdi::SRCCOPY));
        EXPECT_EQ(st.host.PresentCount(), frame) << "one present per transfer, before it returns";
        EXPECT_EQ(st.host.PresentedRects().back(), (RECT{10 + 4 * frame, 12, 18 + 4 * frame, 20}));
        EXPECT_EQ(st.host.LastFrame().Pixel(10 + 4 * frame, 12), RGB(255, 255, 255));
    }
    ReleaseDC(w, dc);
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    gdi::SelectObject(mem, old);
    gdi::DeleteObject(bmp);
    gdi::DeleteDC(mem);
}

TEST(Present, OtherDrawingIsPresentedWhenTheQueueIsNextLookedAt) {
    ShownPopup shown({10, 10, 50, 50});
    Stage& st = shown.st;
    HWND w = shown.w;
    HDC dc = GetDC(w);
    HBRUSH b = gdi::CreateSolidBrush(RGB(0, 255, 0));
    gdi::FillRect(dc, {0, 0, 5, 5}, b);
    gdi::FillRect(dc, {20, 20, 25, 25}, b);
    gdi::DeleteObject(b);
    ReleaseDC(w, dc);
    // At this point the fills are on the surface alone: the host has counted no present, and its
    // last frame lacks the green.
    EXPECT_EQ(st.host.PresentCount(), 0);
    EXPECT_NE(st.host.LastFrame().Pixel(10, 10), RGB(0, 255, 0));
    MSG m;
    // The peek is made for its side effect, so its result is ignored and PM_NOREMOVE leaves the
    // queue as it was.
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_EQ(st.host.PresentCount(), 1) << "both fills in one present";
    // The fills land on screen {10, 10, 15, 15} and {30, 30, 35, 35}; the one present carries the
    // rectangle that bounds both.
    EXPECT_EQ(st.host.PresentedRects().back(), (RECT{10, 10, 35, 35}));
    EXPECT_EQ(st.host.LastFrame().Pixel(10, 10), RGB(0, 255, 0));
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(st.host.PresentCount(), 1) << "nothing new, nothing presented";
}

TEST(Present, PaintIsPresentedWhenItEnds) {
    ShownPopup shown({0, 0, 20, 20});
    Stage& st = shown.st;
    HWND w = shown.w;
    InvalidateRect(w, nullptr, false);
    // UpdateWindow sends WM_PAINT straight to the window procedure, so the present checked next
    // does not depend on a look at the queue.
    UpdateWindow(w);
    EXPECT_EQ(st.host.PresentCount(), 1);
    EXPECT_EQ(st.host.LastFrame().Pixel(5, 5), RGB(0, 0, 255));
}

// storage, planes and bits shape the host's screen; planes, bits and sizePalette are then the
// values GetDeviceCaps must give back.
struct CapsCase {
    base::PixelFormat storage;
    int planes, bits, sizePalette;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of CapsCase.
void PrintTo(const CapsCase& c, std::ostream* os) { *os << c.bits << " bits, " << c.planes << " planes"; }

class ScreenCaps : public ::testing::TestWithParam<CapsCase> {};

TEST_P(ScreenCaps, ScreenAndCompatibleDcsReportTheHostsDevice) {
    host::ScreenSpec spec = TestScreen(GetParam().storage, GetParam().bits);
    // The planes must be set before the stage is built from the spec.
    spec.planes = GetParam().planes;
    Stage st(spec);
    EXPECT_EQ(st.desktop.Screen().Format(), GetParam().storage);
    HDC screen = GetDC(nullptr);
    HDC mem = gdi::CreateCompatibleDC(nullptr);
    // A memory DC created from a null DC is compatible with the screen, so both must report the
    // same device.
    for (HDC dc : {screen, mem}) {
        EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::PLANES), GetParam().planes);
        EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::BITSPIXEL), GetParam().bits);
        EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::SIZEPALETTE), GetParam().sizePalette);
    }
    // TestScreen gets no size here, so these are its default 80 by 60.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 80);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 60);
    gdi::DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

// The last case has 4 planes of 1 bit, which makes 4 bits a pixel. It is indexed like the 8-bit
// case but reports a palette size of 0, not 16.
INSTANTIATE_TEST_SUITE_P(Depths, ScreenCaps,
                         ::testing::Values(CapsCase{base::PixelFormat::Bgrx32, 1, 32, 0},
                                           CapsCase{base::PixelFormat::Rgb565, 1, 16, 0},
                                           CapsCase{base::PixelFormat::Rgb555, 1, 15, 0},
                                           CapsCase{base::PixelFormat::Indexed8, 1, 8, 256},
                                           CapsCase{base::PixelFormat::Indexed4, 4, 1, 0}));

TEST(Present, SystemPaletteChangeRepresentsTheWholeScreen) {
    Stage st(TestScreen(base::PixelFormat::Indexed8, 8));
    st.host.ClearPresents();
    gdi::LOGPALETTE log;
    log.palNumEntries = 1;
    log.palPalEntry[0] = {10, 200, 30, 0};
    gdi::HPALETTE pal = gdi::CreatePalette(log);
    HDC dc = GetDC(nullptr);
    gdi::SelectPalette(dc, pal, false);
    // A result above 0 means that entries were mapped into the system palette. With 0 there would
    // be no change to present, so the test stops here.
    ASSERT_GT(gdi::RealizePalette(dc), 0);
    // The stock palette takes the place of pal in the DC, so that pal can be deleted at the end.
    gdi::SelectPalette(dc, gdi::GetStockPalette(), false);
    ReleaseDC(nullptr, dc);
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_GE(st.host.PresentCount(), 1);
    // Nothing was drawn, yet the last present covers all 80 by 60 pixels, since a new colour table
    // can change how any of them looks.
    EXPECT_EQ(st.host.PresentedRects().back(), (RECT{0, 0, 80, 60}));
    // The surface's colour table follows: the realised colour is there now.
    const auto colors = st.desktop.Screen().Colors();
    // A palette entry starts with red and an RGBQUAD with blue, so the entry {10, 200, 30} is
    // looked for as {30, 200, 10}.
    EXPECT_TRUE(std::find(colors.begin(), colors.end(), base::RGBQUAD{30, 200, 10, 0}) != colors.end());
    gdi::DeleteObject(pal);
}

}  // namespace
}  // namespace user::test
