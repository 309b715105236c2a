// The tool window: its edges and border band on screen, its frame into a DC handed in, and its
// edge properties read by name.
#include "platform/vcl/controls/ToolWin.h"
#include "tests/vcl/controls/ControlsFixture.h"

namespace vcl::test {
namespace {

TEST(ToolWindowProperties, EdgesReadByNameAsTheirOrdinals) {
    TToolWindow w(nullptr);
    struct Case {
        TEdgeStyle inner, outer;
        TEdgeBorders borders;
        std::int64_t innerOrd, outerOrd, bordersBits;
    };
    const Case cases[] = {
        {TEdgeStyle::esRaised, TEdgeStyle::esLowered, {TEdgeBorder::ebLeft, TEdgeBorder::ebTop, TEdgeBorder::ebRight, TEdgeBorder::ebBottom}, 1, 2, 0xF},
        {TEdgeStyle::esNone, TEdgeStyle::esRaised, {TEdgeBorder::ebTop}, 0, 1, 0x2},
        {TEdgeStyle::esLowered, TEdgeStyle::esNone, {TEdgeBorder::ebLeft, TEdgeBorder::ebBottom}, 2, 0, 0x9},
        {TEdgeStyle::esNone, TEdgeStyle::esNone, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        w.SetEdgeInner(c.inner);
        w.SetEdgeOuter(c.outer);
        w.SetEdgeBorders(c.borders);
        EXPECT_EQ(GetOrdProp(w, "EdgeInner"), c.innerOrd);
        EXPECT_EQ(GetOrdProp(w, "EdgeOuter"), c.outerOrd);
        EXPECT_EQ(GetOrdProp(w, "EdgeBorders"), c.bordersBits);
    }
    EXPECT_EQ(GetPropInfo(w, "EdgeInner")->TypeName, "TEdgeStyle");
}

// The edges take their pixels from the client area, each edge style and side by its own width.
TEST_F(VclTest, ToolWindowEdgesTakeTheirPixelsFromTheClient) {
    TForm* form = nullptr;
    app.CreateForm(TForm::StaticClass(), form);
    auto* tool = new TToolWindow(form);
    tool->SetParent(form);
    tool->SetBounds(0, 0, 50, 30);
    form->HandleNeeded();
    EXPECT_EQ(tool->ClientRect(), (base::RECT{0, 0, 46, 26}));  // raised inner + lowered outer
    SetPropValue(*tool, "EdgeInner", TValue::Ident("esNone"));
    SetPropValue(*tool, "EdgeBorders", TValue::Names({"ebLeft", "ebBottom"}));
    EXPECT_EQ(tool->ClientRect(), (base::RECT{0, 0, 49, 29}));
    EXPECT_EQ(GetPropInfo(*tool, "EdgeOuter")->Type(), "TEdgeStyle");
    EXPECT_EQ(GetPropValue(*tool, "EdgeOuter"), TValue::Ident("esLowered"));
    EXPECT_EQ(TToolWindow::StaticClass()->MessageHandlerClass(user::WM_NCPAINT), TToolWindow::StaticClass());
}

class ToolWindowLook : public ::testing::TestWithParam<Depth> {};

// Edges at the window's outer edge on the sides asked for, the border band inside them in the
// brush's colour, then the client area.
TEST_P(ToolWindowLook, EdgesOnTheChosenSidesThenTheBorderBand) {
    struct Case {
        const char* name;
        TEdgeBorders borders;
        bool ctl3D;
        int outerLeft, innerLeft;       // system colours of the left column's two edge pixels (-1: band)
        int outerBottom, innerBottom;   // and the bottom row's
    };
    const int band = -1;
    const TEdgeBorders all{TEdgeBorder::ebLeft, TEdgeBorder::ebTop, TEdgeBorder::ebRight, TEdgeBorder::ebBottom};
    const Case cases[] = {
        {"all sides", all, true, gdi::COLOR_BTNSHADOW, gdi::COLOR_BTNHIGHLIGHT, gdi::COLOR_BTNHIGHLIGHT, gdi::COLOR_BTNSHADOW},
        {"left and top", {TEdgeBorder::ebLeft, TEdgeBorder::ebTop}, true, gdi::COLOR_BTNSHADOW, gdi::COLOR_BTNHIGHLIGHT, band, band},
        {"flat", all, false, gdi::COLOR_WINDOWFRAME, gdi::COLOR_WINDOW, gdi::COLOR_WINDOWFRAME, gdi::COLOR_WINDOW},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ControlsStage s(GetParam());
        auto* tw = s.Add<TToolWindow>(10, 10, 40, 30);
        tw->SetColor(clYellow);
        tw->SetBorderWidth(2);
        tw->SetEdgeInner(TEdgeStyle::esRaised);
        tw->SetEdgeOuter(TEdgeStyle::esLowered);
        tw->SetEdgeBorders(k.borders);
        tw->SetCtl3D(k.ctl3D);
        s.ShowAndPaint();
        const base::RECT client = ClientInWindow(tw->Handle());
        const int left = k.borders.Contains(TEdgeBorder::ebLeft) ? 2 : 0;
        const int bottom = k.borders.Contains(TEdgeBorder::ebBottom) ? 2 : 0;
        EXPECT_EQ(client, (base::RECT{left + 2, 4, 40 - 2 - (k.borders.Contains(TEdgeBorder::ebRight) ? 2 : 0), 30 - 2 - bottom}));
        auto expect = [&](int color) { return color == band ? s.Stored(clYellow) : s.System(color); };
        EXPECT_EQ(s.Pixel(10, 20), expect(k.outerLeft));
        EXPECT_EQ(s.Pixel(11, 20), expect(k.innerLeft));
        EXPECT_EQ(s.Pixel(30, 39), expect(k.outerBottom));
        EXPECT_EQ(s.Pixel(30, 38), expect(k.innerBottom));
        EXPECT_EQ(s.Pixel(10 + client.left - 1, 10 + client.top), s.Stored(clYellow)) << "the band";
        EXPECT_EQ(s.Pixel(9, 20), s.Stored(clTeal));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ToolWindowLook, ::testing::Values(kDepth32, kDepth16, kDepth8));

// The frame is the tool window's own: WM_NCPAINT with a DC gives all of it, and so does a print
// of the frame (the window manager's print adds nothing of its own to it).
TEST(ToolWindowFrame, NcPaintWithADcAndThePrintGiveAllOfTheFrame) {
    ControlsStage s;
    auto* tw = s.Add<TToolWindow>(10, 10, 40, 30);
    tw->SetColor(clYellow);
    tw->SetBorderWidth(3);
    s.ShowAndPaint();
    const base::RECT client = ClientInWindow(tw->Handle());
    auto inClient = [&](int x, int y) { return base::PtInRect(client, {x, y}); };
    ScreenBitmap nc(40, 30);
    user::SendMessage(tw->Handle(), user::WM_NCPAINT, nc.Param(), 0);
    EXPECT_TRUE(support::SameImage("frame", nc.Image(), nc.ScreenUnder(s.stage, {10, 10}, inClient)));
    EXPECT_EQ(nc.At(client.left, client.top), nc.Sentinel());

    ScreenBitmap print(40, 30);
    user::SendMessage(tw->Handle(), user::WM_PRINT, print.Param(), user::PRF_NONCLIENT);
    EXPECT_TRUE(support::SameImage("print", print.Image(), print.ScreenUnder(s.stage, {10, 10}, inClient)));
    EXPECT_EQ(print.At(client.left, client.top), print.Sentinel());
}

}  // namespace
}  // namespace vcl::test
