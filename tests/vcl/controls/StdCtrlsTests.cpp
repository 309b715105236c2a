// Edits, memos and list boxes on screen: the client edge, themed or classic, and how they answer
// WM_PRINT and a WM_NCPAINT that brings its own DC.
#include "platform/vcl/controls/Bevels.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "tests/vcl/controls/ControlsFixture.h"

namespace vcl::test {
namespace {

// The outer two rings of a 60 x 21 field at (10, 10), and a pixel of its client area.
struct EdgeLook {
    base::COLORREF outerTopLeft, innerTopLeft, outerBottomRight;
};

EdgeLook ReadEdge(ControlsStage& s) { return {s.Pixel(10, 10), s.Pixel(11, 11), s.Pixel(69, 30)}; }

class EditFields : public ::testing::TestWithParam<Depth> {};

TEST_P(EditFields, ClientEdgeIsTheThemedBorderWhileThemesAreOnAndTheSunkenEdgeOtherwise) {
    struct Field {
        const char* name;
        TWinControl* (*make)(ControlsStage&);
    };
    const Field fields[] = {
        {"TEdit", [](ControlsStage& s) -> TWinControl* { return s.Add<TEdit>(10, 10, 60, 21); }},
        {"TMemo", [](ControlsStage& s) -> TWinControl* { return s.Add<TMemo>(10, 10, 60, 21); }},
        {"TListBox", [](ControlsStage& s) -> TWinControl* { return s.Add<TListBox>(10, 10, 60, 21); }},
    };
    for (const Field& f : fields)
        for (const bool themed : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (themed ? " themed" : " classic"));
            ControlsStage s(GetParam());
            user::SetThemeActive(themed);
            TWinControl* field = f.make(s);
            s.ShowAndPaint();
            ASSERT_NE(user::GetWindowLong(field->Handle(), user::GWL_EXSTYLE) & user::WS_EX_CLIENTEDGE, 0);
            const EdgeLook look = ReadEdge(s);
            if (themed) {
                const user::OpenedThemeData theme(nullptr, "Edit");
                base::COLORREF border = 0;
                user::GetThemeColor(theme.get(), user::EP_EDITTEXT, user::ETS_NORMAL, user::TMT_BORDERCOLOR, &border);
                EXPECT_EQ(look.outerTopLeft, s.Stored(border));
                EXPECT_EQ(look.innerTopLeft, s.System(gdi::COLOR_WINDOW));
                EXPECT_EQ(look.outerBottomRight, s.Stored(border));
            } else {
                EXPECT_EQ(look.outerTopLeft, s.System(gdi::COLOR_BTNSHADOW));
                EXPECT_EQ(look.innerTopLeft, s.System(gdi::COLOR_3DDKSHADOW));
                EXPECT_EQ(look.outerBottomRight, s.System(gdi::COLOR_BTNHIGHLIGHT));
            }
            EXPECT_EQ(s.Pixel(12, 12), s.Stored(clWindow)) << "the client area";
            EXPECT_EQ(s.Pixel(9, 9), s.Stored(clTeal)) << "the form around it";
        }
}

INSTANTIATE_TEST_SUITE_P(Depths, EditFields, ::testing::Values(kDepth32, kDepth16, kDepth8));

// The print request draws the window manager's frame (the sunken edge) and the client as on
// screen; the themed border on top of it is what an engine that wants the screen's look adds.
TEST(EditPrint, PrintGivesTheClientAsOnScreenAndTheClassicEdgeUnderTheThemedBorder) {
    ControlsStage s;
    auto* memo = s.Add<TMemo>(10, 10, 60, 40);
    memo->Lines()->Add("Lines");
    memo->Lines()->Add("of text");
    s.ShowAndPaint();
    user::HWND h = memo->Handle();
    ScreenBitmap print(60, 40);
    user::SendMessage(h, user::WM_PRINT, print.Param(), user::PRF_NONCLIENT | user::PRF_CLIENT | user::PRF_ERASEBKGND);
    auto ring = [](int x, int y) { return x < 2 || y < 2 || x >= 58 || y >= 38; };
    EXPECT_TRUE(support::SameImage("print", print.Image(), print.ScreenUnder(s.stage, {10, 10}, ring)));
    EXPECT_EQ(print.At(0, 0), s.System(gdi::COLOR_BTNSHADOW));
    EXPECT_NE(print.At(0, 0), s.Pixel(10, 10));
    PaintThemedBorder(h, print.dc());
    EXPECT_TRUE(support::SameImage("print", print.Image(), print.ScreenUnder(s.stage, {10, 10})));
}

// A control of no edit kind gets the themed border when it says it needs its border painted.
class TBorderedControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

protected:
    void CreateParams(TCreateParams& p) override {
        TCustomControl::CreateParams(p);
        p.ExStyle |= user::WS_EX_CLIENTEDGE;
    }
};

TClass TBorderedControl::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TBorderedControl, TCustomControl>("TBorderedControl").Build();
    return &info;
}

TEST(ThemedBorder, NeedsBorderPaintFlagAsksForIt) {
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        ControlsStage s;
        auto* c = s.Add<TBorderedControl>(10, 10, 60, 21);
        if (flag) c->SetControlStyle(c->ControlStyle() + TControlStyle{TControlStyleFlag::csNeedsBorderPaint});
        s.ShowAndPaint();
        EXPECT_EQ(s.Pixel(10, 10) == s.System(gdi::COLOR_BTNSHADOW), !flag);
    }
}

// The windowed control's band (bevel kind and border width) and the window manager's frame both
// come into a DC that WM_NCPAINT hands in, exactly as on screen.
TEST(BorderBand, NcPaintWithADcDrawsTheWholeFrameAsOnScreen) {
    for (const Depth d : {kDepth32, kDepth16}) {
        SCOPED_TRACE(d.bits);
        ControlsStage s(d);
        auto* box = s.Add<TListBox>(10, 10, 70, 50);
        box->Items()->Add("one");
        box->SetBevelKind(TBevelKind::bkSoft);
        box->SetBorderWidth(2);
        box->SetColor(clYellow);
        s.ShowAndPaint();
        user::HWND h = box->Handle();
        const base::RECT client = ClientInWindow(h);
        ScreenBitmap nc(70, 50);
        user::SendMessage(h, user::WM_NCPAINT, nc.Param(), 0);
        EXPECT_TRUE(support::SameImage("frame", nc.Image(), nc.ScreenUnder(s.stage, {10, 10}, [&](int x, int y) {
            return base::PtInRect(client, {x, y});
        })));
        EXPECT_EQ(nc.At(client.left + 1, client.top + 1), nc.Sentinel()) << "the client area is left alone";
        EXPECT_EQ(nc.At(client.left - 1, client.top), s.Stored(clYellow)) << "the band";
    }
}

TEST(ListControls, ListBoxIsAListControlAsInTheComponentLibrary) {
    EXPECT_TRUE(TListBox::StaticClass()->InheritsFrom(TCustomMultiSelectListControl::StaticClass()));
    EXPECT_TRUE(TListBox::StaticClass()->InheritsFrom(TCustomListControl::StaticClass()));
    EXPECT_EQ(TCustomListControl::StaticClass()->Parent, TWinControl::StaticClass());
}

}  // namespace
}  // namespace vcl::test
