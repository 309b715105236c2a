// The panel on screen: bevels, border band and caption in its client area, its client edge, the
// windowed control's bevel-kind band around it, and its paint into a DC handed in.
#include <vector>

#include "platform/vcl/controls/ExtCtrls.h"
#include "tests/vcl/controls/ControlsFixture.h"

namespace vcl::test {
namespace {

constexpr TColor kFace = clSilver;

struct Look {
    const char* name;
    TBevelCut outer, inner;
    int bevelWidth, borderWidth;
    // From the left edge inwards along a middle row: the colours up to the face, one a pixel.
    std::vector<TColor> left;
    // From the bottom edge upwards along a middle column.
    std::vector<TColor> bottom;
};

class PanelLook : public ::testing::TestWithParam<Depth> {};

TEST_P(PanelLook, BevelsAndBandFromTheOutsideIn) {
    const TColor hi = clBtnHighlight, sh = clBtnShadow, f = kFace;
    const Look looks[] = {
        {"default: raised outer", TBevelCut::bvRaised, TBevelCut::bvNone, 1, 0, {hi, f}, {sh, f}},
        {"lowered outer, raised inner, width 2, band 3", TBevelCut::bvLowered, TBevelCut::bvRaised, 2, 3,
         {sh, sh, f, f, f, hi, hi, f}, {hi, hi, f, f, f, sh, sh, f}},
        {"space outer, lowered inner", TBevelCut::bvSpace, TBevelCut::bvLowered, 1, 1, {f, f, sh, f}, {f, f, hi, f}},
        {"no bevels, band 2", TBevelCut::bvNone, TBevelCut::bvNone, 1, 2, {f, f, f}, {f, f, f}},
    };
    for (const Look& k : looks) {
        SCOPED_TRACE(k.name);
        ControlsStage s(GetParam());
        auto* panel = s.Add<TPanel>(10, 10, 50, 40);
        panel->SetColor(kFace);
        panel->SetBevelOuter(k.outer);
        panel->SetBevelInner(k.inner);
        panel->SetBevelWidth(k.bevelWidth);
        panel->SetBorderWidth(k.borderWidth);
        s.ShowAndPaint();
        for (std::size_t i = 0; i < k.left.size(); ++i) EXPECT_EQ(s.Pixel(10 + int(i), 30), s.Stored(k.left[i])) << "left " << i;
        for (std::size_t i = 0; i < k.bottom.size(); ++i)
            EXPECT_EQ(s.Pixel(35, 49 - int(i)), s.Stored(k.bottom[i])) << "bottom " << i;
        // The bottom-right colour owns the bottom-left and top-right corners.
        EXPECT_EQ(s.Pixel(10, 49), s.Stored(k.bottom[0]));
        EXPECT_EQ(s.Pixel(59, 10), s.Stored(k.bottom[0]));
        EXPECT_EQ(s.Pixel(10, 10), s.Stored(k.left[0]));
        EXPECT_EQ(s.Pixel(9, 30), s.Stored(clTeal));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PanelLook, ::testing::Values(kDepth32, kDepth16, kDepth8));

// The bounding box of the pixels that differ from `face` inside r (the caption's ink).
base::RECT InkBox(ControlsStage& s, const base::RECT& r, base::COLORREF face) {
    base::RECT box{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (s.Pixel(x, y) != face) box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    return box;
}

TEST(PanelCaption, IsCentredVerticallyAndPlacedAsAlignmentSays) {
    for (const TAlignment a : {TAlignment::taCenter, TAlignment::taLeftJustify, TAlignment::taRightJustify}) {
        SCOPED_TRACE(int(a));
        ControlsStage s;
        auto* panel = s.Add<TPanel>(10, 10, 100, 40);
        panel->SetColor(kFace);
        panel->SetBevelOuter(TBevelCut::bvNone);
        panel->SetCaption("Caption");
        panel->SetAlignment(a);
        s.ShowAndPaint();
        const base::RECT ink = InkBox(s, {10, 10, 110, 50}, s.Stored(kFace));
        ASSERT_FALSE(base::IsRectEmpty(ink)) << "the caption is drawn";
        EXPECT_NEAR(ink.top - 10, 50 - ink.bottom, 5) << "centred vertically, give or take the descent";
        const int leftGap = ink.left - 10, rightGap = 110 - ink.right;
        switch (a) {
            case TAlignment::taCenter: EXPECT_NEAR(leftGap, rightGap, 2); break;
            case TAlignment::taLeftJustify: EXPECT_LE(leftGap, 2); break;
            case TAlignment::taRightJustify: EXPECT_LE(rightGap, 2); break;
        }
    }
}

TEST(PanelChildren, AreAlignedInsideTheBevelsAndTheBand) {
    ControlsStage s;
    auto* outer = s.Add<TPanel>(0, 0, 100, 80);
    outer->SetBevelInner(TBevelCut::bvLowered);
    outer->SetBevelWidth(2);
    outer->SetBorderWidth(3);
    auto* inner = s.Add<TPanel>(0, 0, 10, 10, outer);
    inner->SetAlign(TAlign::alClient);
    EXPECT_EQ(inner->BoundsRect(), (base::RECT{7, 7, 93, 73}));
    outer->SetBevelOuter(TBevelCut::bvNone);
    EXPECT_EQ(inner->BoundsRect(), (base::RECT{5, 5, 95, 75}));
}

TEST(PanelBorders, SingleBorderStyleIsAClientEdgeAndBevelKindAddsTheWindowedControlsBand) {
    ControlsStage s;
    auto* panel = s.Add<TPanel>(10, 10, 50, 40);
    panel->SetColor(kFace);
    panel->SetBorderStyle(TBorderStyle::bsSingle);
    s.ShowAndPaint();
    EXPECT_NE(user::GetWindowLong(panel->Handle(), user::GWL_EXSTYLE) & user::WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(s.Pixel(10, 30), s.System(gdi::COLOR_BTNSHADOW)) << "the sunken edge";
    EXPECT_EQ(s.Pixel(12, 30), s.Stored(clBtnHighlight)) << "then the panel's raised bevel";

    // The band of the windowed control comes outside the client area, from its own settings
    // (raised inner, lowered outer, one pixel each unless changed), whatever the panel's are.
    panel->SetBorderStyle(TBorderStyle::bsNone);
    auto& windowed = static_cast<TWinControl&>(*panel);
    windowed.SetBevelKind(TBevelKind::bkFlat);
    s.stage.Pump();
    EXPECT_EQ(ClientInWindow(panel->Handle()), (base::RECT{2, 2, 48, 38}));
    EXPECT_EQ(s.Pixel(10, 30), s.System(gdi::COLOR_BTNSHADOW)) << "flat outer ring";
    EXPECT_EQ(s.Pixel(11, 30), s.System(gdi::COLOR_BTNFACE)) << "flat inner ring";
    EXPECT_EQ(s.Pixel(12, 30), s.Stored(clBtnHighlight)) << "the panel's own bevel inside";
    EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvRaised);
    EXPECT_EQ(windowed.BevelOuter(), TBevelCut::bvLowered);
}

// Erase and paint messages that bring a DC paint the panel into it exactly as on screen.
TEST(PanelPaint, PaintMessagesWithADcGiveTheScreensClientArea) {
    for (const Depth d : {kDepth32, kDepth8}) {
        SCOPED_TRACE(d.bits);
        ControlsStage s(d);
        auto* panel = s.Add<TPanel>(10, 10, 60, 30);
        panel->SetColor(clOlive);
        panel->SetBevelInner(TBevelCut::bvLowered);
        panel->SetBorderWidth(2);
        panel->SetCaption("Hi");
        s.ShowAndPaint();
        ScreenBitmap bitmap(60, 30);
        user::SendMessage(panel->Handle(), user::WM_ERASEBKGND, bitmap.Param(), 0);
        user::SendMessage(panel->Handle(), user::WM_PAINT, bitmap.Param(), 0);
        EXPECT_TRUE(support::SameImage("bitmap", bitmap.Image(), bitmap.ScreenUnder(s.stage, {10, 10})));
    }
}

}  // namespace
}  // namespace vcl::test
