// The scroll box: its bars shown by range, their styles (regular, or flat scroll bars for ssFlat
// and ssHotTrack), what the window manager's print makes of them, and scrolling its children.
#include "platform/user/FlatScrollBar.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "tests/vcl/controls/ControlsFixture.h"

namespace vcl::test {
namespace {

// A 60 x 50 box at (10, 10) whose content is larger than it both ways.
TScrollBox* MakeBox(ControlsStage& s, TScrollBarStyle horz, TScrollBarStyle vert) {
    auto* box = s.Add<TScrollBox>(10, 10, 60, 50);
    box->HorzScrollBar()->SetStyle(horz);
    box->VertScrollBar()->SetStyle(vert);
    box->HorzScrollBar()->SetRange(200);
    box->VertScrollBar()->SetRange(150);
    return box;
}

// The top-left pixel of a bar's first arrow, on screen: light for the regular raised edge, the
// shadow colour for the flat look.
base::COLORREF ArrowCorner(ControlsStage& s, user::HWND h, int bar) {
    const base::RECT c = ClientInWindow(h);
    const base::POINT o = WindowTopLeft(h);
    return bar == user::SB_VERT ? s.Pixel(o.x + c.right, o.y + c.top) : s.Pixel(o.x + c.left, o.y + c.bottom);
}

struct StyleCase {
    const char* name;
    TScrollBarStyle horz, vert;
    bool flatBars;
    bool flatH, flatV;  // drawn flat
};

class ScrollBoxStyles : public ::testing::TestWithParam<Depth> {};

TEST_P(ScrollBoxStyles, BarsLookAsTheirStylesSayAndThePrintKnowsOnlyRegularOnes) {
    const StyleCase cases[] = {
        {"regular", TScrollBarStyle::ssRegular, TScrollBarStyle::ssRegular, false, false, false},
        {"flat vertical", TScrollBarStyle::ssRegular, TScrollBarStyle::ssFlat, true, false, true},
        {"hot-track both", TScrollBarStyle::ssHotTrack, TScrollBarStyle::ssHotTrack, true, true, true},
    };
    for (const StyleCase& k : cases) {
        SCOPED_TRACE(k.name);
        ControlsStage s(GetParam());
        TScrollBox* box = MakeBox(s, k.horz, k.vert);
        s.ShowAndPaint();
        user::HWND h = box->Handle();
        const auto style = user::DWORD(user::GetWindowLong(h, user::GWL_STYLE));
        ASSERT_NE(style & user::WS_VSCROLL, 0u);
        ASSERT_NE(style & user::WS_HSCROLL, 0u);
        EXPECT_EQ(user::IsFlatSB(h), k.flatBars);
        const base::COLORREF regular = s.System(gdi::COLOR_3DLIGHT), flat = s.System(gdi::COLOR_BTNSHADOW);
        EXPECT_EQ(ArrowCorner(s, h, user::SB_HORZ), k.flatH ? flat : regular);
        EXPECT_EQ(ArrowCorner(s, h, user::SB_VERT), k.flatV ? flat : regular);

        // The print: the whole frame as on screen with regular bars; without the bars (the common
        // controls draw them) once they are flat scroll bars, whatever their style.
        const base::RECT client = ClientInWindow(h);
        ScreenBitmap print(60, 50);
        user::SendMessage(h, user::WM_PRINT, print.Param(), user::PRF_NONCLIENT);
        auto inClient = [&](int x, int y) { return base::PtInRect(client, {x, y}); };
        EXPECT_EQ(print.Image() == print.ScreenUnder(s.stage, {10, 10}, inClient), !k.flatBars);
        EXPECT_EQ(print.At(client.right, client.top) == print.Sentinel(), k.flatBars);
        EXPECT_EQ(print.At(0, 0), s.System(gdi::COLOR_BTNSHADOW)) << "the client edge is always printed";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ScrollBoxStyles, ::testing::Values(kDepth32, kDepth16, kDepth8));

// Uninitialised, flat scroll bars with the regular style go back to the window manager, whose
// print then matches the screen; the box does not make them flat again while no style asks.
TEST(ScrollBox, UninitialisedRegularBarsPrintAsOnScreen) {
    ControlsStage s;
    TScrollBox* box = MakeBox(s, TScrollBarStyle::ssFlat, TScrollBarStyle::ssRegular);
    box->HorzScrollBar()->SetVisible(false);
    s.ShowAndPaint();
    user::HWND h = box->Handle();
    ASSERT_TRUE(user::IsFlatSB(h));
    ASSERT_EQ(user::GetWindowLong(h, user::GWL_STYLE) & user::WS_HSCROLL, 0);
    EXPECT_TRUE(user::UninitializeFlatSB(h));
    box->HorzScrollBar()->SetStyle(TScrollBarStyle::ssRegular);
    box->VertScrollBar()->SetPosition(10);
    s.stage.Pump();
    EXPECT_FALSE(user::IsFlatSB(h));
    const base::RECT client = ClientInWindow(h);
    ScreenBitmap print(60, 50);
    user::SendMessage(h, user::WM_PRINT, print.Param(), user::PRF_NONCLIENT);
    EXPECT_TRUE(support::SameImage("print", print.Image(), print.ScreenUnder(s.stage, {10, 10}, [&](int x, int y) {
        return base::PtInRect(client, {x, y});
    })));
}

TEST(ScrollBox, PositionMovesTheChildrenAndStaysInRange) {
    ControlsStage s;
    TScrollBox* box = MakeBox(s, TScrollBarStyle::ssRegular, TScrollBarStyle::ssRegular);
    auto* child = s.Add<TPanel>(5, 8, 20, 20, box);
    s.ShowAndPaint();
    box->VertScrollBar()->SetPosition(30);
    box->HorzScrollBar()->SetPosition(12);
    EXPECT_EQ(child->BoundsRect(), (base::RECT{-7, -22, 13, -2}));
    EXPECT_EQ(user::GetScrollPos(box->Handle(), user::SB_VERT), 30);
    const int maxV = 150 - box->ClientHeight();
    box->VertScrollBar()->SetPosition(1000);
    EXPECT_EQ(box->VertScrollBar()->Position(), maxV);
    EXPECT_EQ(child->Top(), 8 - maxV);
    box->VertScrollBar()->SetPosition(-5);
    box->HorzScrollBar()->SetPosition(0);
    EXPECT_EQ(child->BoundsRect(), (base::RECT{5, 8, 25, 28}));
}

TEST(ScrollBox, SingleBorderIsAClientEdgeAndNoneIsNothing) {
    ControlsStage s;
    auto* box = s.Add<TScrollBox>(10, 10, 40, 30);
    EXPECT_NE(user::GetWindowLong(box->Handle(), user::GWL_EXSTYLE) & user::WS_EX_CLIENTEDGE, 0);
    box->SetBorderStyle(TBorderStyle::bsNone);
    EXPECT_EQ(user::GetWindowLong(box->Handle(), user::GWL_EXSTYLE) & user::WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(box->ClientRect(), (base::RECT{0, 0, 40, 30}));
}

}  // namespace
}  // namespace vcl::test
