// The capture oracle: a window tree captured while it is covered by another top-level window,
// while it lies off the screen, and before it ever painted equals, bit for bit, the screen grab of
// the same tree shown uncovered and fully painted, on screens of all seven depths.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "platform/vcl/controls/ComCtrls.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/controls/ToolWin.h"
#include "tests/capture/CaptureFixture.h"
#include "tests/capture/GalleryControls.h"
#include "tests/support/Gallery.h"

namespace capture::test {
namespace {

using namespace vcl;

// Left, top, right and bottom, the last two exclusive: a window 200 wide and 150 high. The
// covering form in the test spans 0 to 240 by 0 to 180 and so reaches past these bounds on every
// side.
constexpr base::RECT kFormBounds{10, 10, 210, 160};

// The build function gets a form that is not shown yet, so it may still change the form's own
// style and frame. The name becomes part of a test name and therefore has to be unique and made of
// letters, digits and underscores.
struct Tree {
    const char* name;
    std::function<void(TForm&)> build;
};

// What varies here is the frame, which lies outside the client area and is printed separately from
// it: the default edge, the flat one without Ctl3D, none at all, and bevels with a border band.
void Edits(TForm& f) {
    AddControl<TEdit>(&f, {4, 4, 90, 25})->SetText("Hello");
    auto* flat = AddControl<TEdit>(&f, {4, 30, 90, 50});
    flat->SetCtl3D(false);
    flat->SetText("Flat");
    auto* bare = AddControl<TEdit>(&f, {4, 55, 90, 72});
    bare->SetBorderStyle(TBorderStyle::bsNone);
    bare->SetText("Bare");
    auto* banded = AddControl<TEdit>(&f, {4, 76, 96, 110});
    banded->SetText("Banded");
    banded->SetColor(clYellow);
    banded->SetBorderWidth(2);
    banded->SetBevelKind(TBevelKind::bkSoft);
    banded->SetBevelWidth(2);
    auto* memo = AddControl<TMemo>(&f, {100, 4, 196, 70});
    memo->Lines()->SetText("one\ntwo\nthree\nfour");
    memo->SetScrollBars(TScrollStyle::ssVertical);
    auto* bevelled = AddControl<TMemo>(&f, {100, 76, 196, 146});
    bevelled->Lines()->SetText("bevelled\nmemo");
    bevelled->SetScrollBars(TScrollStyle::ssVertical);
    bevelled->SetBevelKind(TBevelKind::bkFlat);
    // With a bevel on two sides only, the frame is lopsided: the bevel moves the client area to
    // the right and shortens it at the bottom, but takes nothing at the top or right. A capture
    // that assumed equal sides would shift the text.
    bevelled->SetBevelEdges(TBevelEdges{TBevelEdge::beLeft, TBevelEdge::beBottom});
}

void ListBoxes(TForm& f) {
    auto* list = AddControl<TListBox>(&f, {4, 4, 96, 100});
    list->Items()->SetText("alpha\nbeta\ngamma\ndelta");
    // The index counts from zero, so "beta" is selected and its highlight is part of the
    // comparison.
    list->SetItemIndex(1);
    auto* banded = AddControl<TListBox>(&f, {100, 4, 196, 140});
    banded->Items()->SetText("x\ny");
    banded->SetBorderStyle(TBorderStyle::bsNone);
    banded->SetBorderWidth(3);
    banded->SetBevelKind(TBevelKind::bkTile);
    banded->SetBevelInner(TBevelCut::bvLowered);
    banded->SetColor(clAqua);
}

void ToolWindows(TForm& f) {
    auto* plain = AddControl<TToolWindow>(&f, {4, 4, 96, 60});
    plain->SetColor(clSilver);
    AddControl<TEdit>(plain, {4, 4, 70, 24})->SetText("in tool");
    auto* odd = AddControl<TToolWindow>(&f, {100, 4, 196, 60});
    odd->SetEdgeInner(TEdgeStyle::esLowered);
    odd->SetEdgeOuter(TEdgeStyle::esRaised);
    // The right edge is left out, so the insets at the left and right differ and a frame treated
    // as symmetrical would show up as a difference.
    odd->SetEdgeBorders(TEdgeBorders{TEdgeBorder::ebLeft, TEdgeBorder::ebTop, TEdgeBorder::ebBottom});
    odd->SetBorderWidth(2);
    odd->SetColor(clLime);
    auto* framed = AddControl<TFramedToolWindow>(&f, {4, 70, 96, 140});
    framed->SetColor(clFuchsia);
    framed->SetCtl3D(false);
    AddControl<TTestBox>(framed, {6, 6, 50, 40});
    auto* hooked = AddControl<THookedToolWindow>(&f, {100, 70, 196, 140});
    hooked->SetColor(clYellow);
    hooked->SetBorderWidth(1);
}

// Four boxes, one inside the other, so that an error in one level's frame width shifts everything
// deeper down.
void NestedBoxes(TForm& f) {
    struct Level {
        TBevelKind kind;
        int border;
        TColor color;
        bool ctl3D;
    };
    const Level levels[] = {{TBevelKind::bkTile, 1, clTeal, true},
                            {TBevelKind::bkSoft, 3, clMaroon, true},
                            {TBevelKind::bkFlat, 0, clGreen, false},
                            {TBevelKind::bkNone, 2, clPurple, true}};
    TWinControl* parent = &f;
    base::RECT r{6, 6, 190, 140};
    for (const Level& l : levels) {
        auto* box = AddControl<TTestBox>(parent, r);
        box->SetBevelKind(l.kind);
        box->SetBevelInner(TBevelCut::bvRaised);
        box->SetBevelOuter(TBevelCut::bvLowered);
        box->SetBevelWidth(2);
        box->SetBorderWidth(l.border);
        box->SetColor(l.color);
        box->SetCtl3D(l.ctl3D);
        parent = box;
        // Read after the bevel, border and Ctl3D are set, since frames take their width from the
        // client area. A client area of 174 by 124 would give the next box {8, 6, 164, 120}:
        // margins of 8 and 6 at the left and top, 10 and 4 at the right and bottom, unequal so
        // that mixed-up sides show.
        r = {8, 6, box->ClientWidth() - 10, box->ClientHeight() - 4};
    }
}

// A sibling created later lies above the earlier ones, and the capture has to paint them in that
// order. The point (60, 70), for instance, lies in "low", "mid" and "high" and must come out as
// "high".
void OverlappingSiblings(TForm& f) {
    auto* low = AddControl<TTestBox>(&f, {10, 10, 100, 80});
    low->Label = "low";
    auto* mid = AddControl<TTestBox>(&f, {50, 40, 150, 110});
    mid->SetColor(clMaroon);
    mid->Label = "mid";
    auto* high = AddControl<TTestBox>(&f, {30, 60, 120, 140});
    high->SetColor(clNavy);
    high->Mark = clYellow;
    high->Label = "high";
    // Reaches past its parent's client area: clipped there, on screen and in the capture.
    auto* spill = AddControl<TTestBox>(mid, {60, 40, 160, 120});
    // "mid" is 100 by 70, so of this 100 by 80 box placed at (60, 40) no more than 40 by 30 pixels
    // can show.
    spill->SetColor(clOlive);
    // An image has no window of its own: the form paints it, beneath the windowed siblings. "mid"
    // therefore hides its part from x 140 to 150 and y 90 to 110.
    auto* image = AddControl<TImage>(&f, {140, 90, 190, 140});
    TBitmap* picture = image->Picture()->Bitmap();
    picture->SetSize(12, 9);
    picture->Canvas().Brush().SetColor(clRed);
    picture->Canvas().FillRect({0, 0, 12, 9});
    picture->Canvas().Brush().SetColor(clBlue);
    picture->Canvas().FillRect({3, 2, 9, 6});
    // Stretching 12 by 9 to 50 by 50 means factors of about 4.17 and 5.56, so the capture must
    // round the edges of the blue block exactly as the screen does.
    image->SetStretch(true);
}

void WindowRegion(TForm& f) {
    auto* shaped = AddControl<TTestBox>(&f, {20, 20, 160, 130});
    shaped->SetColor(clRed);
    AddControl<TTestBox>(shaped, {30, 30, 130, 100})->SetColor(clBlue);
    // Relative to the 140 by 110 box. Together they make a rectangle with stepped corners: row 5
    // runs from 20 to 120, row 20 from 10 to 130, row 50 from 0 to 140. In the cut corners the
    // form must show.
    const base::RECT parts[] = {{20, 0, 120, 110}, {0, 30, 140, 80}, {10, 10, 130, 100}};
    gdi::HRGN rgn = gdi::CreateRegion(gdi::Region::FromRects(parts));
    // Once the call succeeds the region belongs to the window system, which is why it is not
    // deleted here.
    user::SetWindowRgn(shaped->Handle(), rgn, true);
    // Meets the shaped box's bounding rectangle between (150, 100) and (160, 130), which is one of
    // the corners its region cuts away.
    AddControl<TTestBox>(&f, {150, 100, 196, 146})->SetColor(clGreen);
}

// One painter sits on the form and one inside a box, so the second comes out in the right place
// only if the positions of both parents are added up.
void SelfPainting(TForm& f) {
    AddControl<TSelfPainter>(&f, {10, 10, 90, 70});
    auto* box = AddControl<TTestBox>(&f, {100, 10, 190, 140});
    AddControl<TSelfPainter>(box, {10, 20, 70, 100});
}

// Windows that belong to no control of this process.
void ForeignWindows(TForm& f) {
    // Attached by window handle alone, so the capture can find them by walking the windows but not
    // by walking the parent's list of controls.
    gallery::MakeForeignWindow(f.Handle(), {10, 10, 90, 70}, base::RGB(0, 128, 255));
    auto* box = AddControl<TTestBox>(&f, {100, 10, 190, 140});
    gallery::MakeForeignWindow(box->Handle(), {5, 30, 80, 90}, base::RGB(255, 128, 0));
}

// The test calls RegisterGalleryClasses before it builds a tree, so what is registered for these
// classes is in force when the capture runs.
void RegisteredMethods(TForm& f) {
    AddControl<TBufferedBox>(&f, {4, 4, 60, 50})->SetBorderWidth(2);
    AddControl<gallery::TPaintCopyEdit>(&f, {64, 4, 130, 50});
    AddControl<TProcBox>(&f, {134, 4, 196, 50})->SetColor(clMaroon);
    AddControl<TSplitProcBox>(&f, {4, 60, 80, 110})->SetColor(clGreen);
    AddControl<TStripedFrame>(&f, {90, 60, 190, 140})->SetColor(clGray);
}

void FramedForm(TForm& f) {
    f.SetBorderStyle(TFormBorderStyle::bsSizeable);
    f.SetCaption("Framed");
    // More than the 150 pixels of the form's height can show, so a vertical bar appears and
    // becomes part of the frame to be captured.
    f.VertScrollBar()->SetRange(400);
    AddControl<TTestBox>(&f, {4, 4, 100, 60});
    AddControl<TEdit>(&f, {4, 70, 100, 90})->SetText("on a framed form");
}

// Pattern brushes line up with each window on screen; the capture must line them up the same.
void PatternBrushes(TForm& f) {
    // Static because the brushes are given its address and the boxes paint after this function has
    // returned. Each build sets it up again from the start.
    static TBitmap pattern;
    pattern.SetPixelFormat(pf24bit);
    pattern.SetSize(5, 3);
    pattern.Canvas().Brush().SetColor(clYellow);
    pattern.Canvas().FillRect({0, 0, 5, 3});
    pattern.Canvas().Brush().SetColor(clNavy);
    // Two pixels wide, one high and off centre across the tile, so a shift in either direction or
    // a mirrored tile changes the picture.
    pattern.Canvas().FillRect({1, 1, 3, 2});
    // The positions are not multiples of the 5 by 3 tile: 7 leaves 2 when divided by 5, so a
    // pattern lined up with the form instead of this box would be two columns off.
    auto* outer = AddControl<TTestBox>(&f, {7, 9, 150, 120});
    outer->Brush()->SetBitmap(&pattern);
    outer->SetBorderWidth(1);
    auto* inner = AddControl<TTestBox>(outer, {13, 11, 97, 83});
    inner->Brush()->SetBitmap(&pattern);
    inner->SetBevelKind(TBevelKind::bkFlat);
    inner->SetBorderWidth(3);
}

// Panels of every bevel cut inside and out, widths and border bands, captions, a client edge.
void Panels(TForm& f) {
    struct Level {
        TBevelCut outer, inner;
        int bevelWidth, border;
        TColor color;
        TBorderStyle style;
        const char* caption;
    };
    const Level levels[] = {{TBevelCut::bvRaised, TBevelCut::bvLowered, 2, 1, clBtnFace, TBorderStyle::bsNone, ""},
                            {TBevelCut::bvLowered, TBevelCut::bvRaised, 1, 3, clTeal, TBorderStyle::bsSingle, ""},
                            {TBevelCut::bvSpace, TBevelCut::bvNone, 2, 0, clSilver, TBorderStyle::bsNone, ""},
                            {TBevelCut::bvNone, TBevelCut::bvSpace, 1, 2, clYellow, TBorderStyle::bsNone, "Inner"}};
    TWinControl* parent = &f;
    base::RECT r{4, 4, 196, 146};
    for (const Level& l : levels) {
        auto* panel = AddControl<TPanel>(parent, r);
        panel->SetBevelOuter(l.outer);
        panel->SetBevelInner(l.inner);
        panel->SetBevelWidth(l.bevelWidth);
        panel->SetBorderWidth(l.border);
        panel->SetColor(l.color);
        panel->SetBorderStyle(l.style);
        panel->SetCaption(l.caption);
        parent = panel;
        // The margins are wider than both bevels of a panel together (4 pixels at the widest, from
        // two cuts of width 2), so the bevels stay in view around the panel inside. The client
        // size is read after the border settings, which can reduce it.
        r = {12, 10, panel->ClientWidth() - 14, panel->ClientHeight() - 8};
    }
    // After the loop, parent is the innermost panel, so this one is a fifth level.
    auto* side = AddControl<TPanel>(parent, {2, 2, 40, 30});
    side->SetCaption("L");
    side->SetAlignment(TAlignment::taLeftJustify);
}

// An embedded object draws its container's client area.
void OleContainer(TForm& f) {
    AddControl<gallery::TStripesOleControl>(&f, {10, 10, 110, 90});
    auto* box = AddControl<TTestBox>(&f, {120, 10, 190, 140});
    AddControl<gallery::TStripesOleControl>(box, {5, 40, 60, 100});
}

// Rich edits, wrapped and not, scrolled both ways: their text rendered at the view's place.
void RichEdits(TForm& f) {
    const auto edit = [&](const base::RECT& r, bool wrap, TScrollStyle bars) {
        auto* e = AddControl<TRichEdit>(&f, r);
        e->SetWordWrap(wrap);
        e->SetScrollBars(bars);
        for (const char* p : {"The quick brown fox jumps over the lazy dog", "", "Second paragraph", "x", "y", "z", "last"})
            e->Lines()->Add(p);
        return e;
    };
    edit({4, 4, 96, 70}, true, TScrollStyle::ssNone);
    auto* scrolled = edit({100, 4, 196, 70}, true, TScrollStyle::ssVertical);
    // Sent after the lines were added, as an empty edit would have nothing to scroll.
    user::SendMessage(scrolled->Handle(), user::WM_VSCROLL, user::SB_LINEDOWN, 0);
    auto* wide = edit({4, 76, 130, 146}, false, TScrollStyle::ssBoth);
    user::SendMessage(wide->Handle(), user::WM_VSCROLL, user::SB_LINEDOWN, 0);
    // The low word holds the request and the high word the position, here 13, which is what
    // MAKELPARAM packs.
    user::SendMessage(wide->Handle(), user::WM_HSCROLL, user::WPARAM(user::MAKELPARAM(user::SB_THUMBPOSITION, 13)), 0);
    auto* coloured = edit({134, 76, 196, 146}, false, TScrollStyle::ssNone);
    coloured->SetColor(clYellow);
    coloured->Font()->SetColor(clNavy);
}

// An MDI frame (the main form) with a tool bar and child forms in its client, one of them
// maximized when asked.
void MDIFrame(TForm& f, bool maximize) {
    // Set before the children are made, because they need the frame's MDI client window to live
    // in.
    f.SetFormStyle(TFormStyle::fsMDIForm);
    auto* bar = AddControl<TPanel>(&f, {0, 0, 10, 24});
    // Aligned to the top, the bar takes the form's full width, so only the height of 24 in its
    // rectangle matters; the MDI client gets the space below.
    bar->SetAlign(TAlign::alTop);
    bar->SetCaption("Tools");
    const auto child = [](const base::RECT& r, TColor color, const char* caption) {
        TForm* c = nullptr;
        Application().CreateForm(TForm::StaticClass(), c);
        c->SetFormStyle(TFormStyle::fsMDIChild);
        c->SetColor(color);
        c->SetCaption(caption);
        c->SetBoundsRect(r);
        AddControl<TEdit>(c, {4, 4, 60, 24})->SetText(caption);
        c->Show();
        return c;
    };
    TForm* one = child({4, 4, 110, 80}, clLime, "One");
    // A shaped child: its frame is printed into a bitmap of its own first.
    const base::RECT parts[] = {{0, 0, 106, 60}, {10, 60, 96, 76}};
    user::SetWindowRgn(one->Handle(), gdi::CreateRegion(gdi::Region::FromRects(parts)), true);
    TForm* two = child({60, 30, 180, 110}, clAqua, "Two");
    // Comes last, so that the maximized child already has a shown sibling behind it.
    if (maximize) two->SetWindowState(TWindowState::wsMaximized);
}
void MDI(TForm& f) { MDIFrame(f, false); }
void MDIMaximized(TForm& f) { MDIFrame(f, true); }

// Scroll boxes with regular bars, scrolled, and with a flat style only on a bar not shown (the
// capture switches the flat bars off and prints the regular ones, which look the same).
void ScrollBoxes(TForm& f) {
    // A range larger than the visible extent brings up a bar and a range of 0 leaves it out. The
    // first box, 92 by 92, gets both bars from ranges of 200 and 150.
    const auto box = [&](const base::RECT& r, int hRange, int vRange) {
        auto* b = AddControl<TScrollBox>(&f, r);
        b->SetColor(clSilver);
        AddControl<TTestBox>(b, {4, 4, 60, 40});
        AddControl<TEdit>(b, {10, 50, 80, 70})->SetText("scrolled");
        b->HorzScrollBar()->SetRange(hRange);
        b->VertScrollBar()->SetRange(vRange);
        return b;
    };
    TScrollBox* both = box({4, 4, 96, 96}, 200, 150);
    // Positions are set after the ranges, which limit them: without a range there is nothing to
    // scroll and the position would stay 0.
    both->VertScrollBar()->SetPosition(12);
    both->HorzScrollBar()->SetPosition(7);
    TScrollBox* flatHidden = box({100, 4, 196, 96}, 0, 300);
    flatHidden->HorzScrollBar()->SetStyle(TScrollBarStyle::ssFlat);
    box({4, 100, 196, 146}, 0, 0)->SetBorderStyle(TBorderStyle::bsNone);
}

// The tests address this table by index and take its size for their range, so a new entry is
// picked up without further changes.
const Tree kTrees[] = {
    {"Edits", Edits},
    {"ListBoxes", ListBoxes},
    {"ToolWindows", ToolWindows},
    {"NestedBoxes", NestedBoxes},
    {"OverlappingSiblings", OverlappingSiblings},
    {"WindowRegion", WindowRegion},
    {"SelfPainting", SelfPainting},
    {"ForeignWindows", ForeignWindows},
    {"RegisteredMethods", RegisteredMethods},
    {"FramedForm", FramedForm},
    {"PatternBrushes", PatternBrushes},
    {"Panels", Panels},
    {"OleContainer", OleContainer},
    {"RichEdits", RichEdits},
    {"MDI", MDI},
    {"MDIMaximized", MDIMaximized},
    {"ScrollBoxes", ScrollBoxes},
};

enum class State { Covered, OffScreen, NeverPainted };
// Indexed by the value of State, so the order has to match the enumeration.
constexpr const char* kStateNames[] = {"Covered", "OffScreen", "NeverPainted"};

using OracleParam = std::tuple<int /*tree*/, int /*depth*/, State>;

class CaptureOracle : public ::testing::TestWithParam<OracleParam> {};

// The two pictures are taken in an order that depends on the state. The screen can serve as the
// reference only while the form is uncovered and painted, so the grab comes before covering or
// moving the form, but after the capture when the form must not have painted yet.
TEST_P(CaptureOracle, CaptureEqualsTheUncoveredScreen) {
    const auto [treeIndex, depthIndex, state] = GetParam();
    const Tree& tree = kTrees[treeIndex];
    CaptureStage st(ScreenOf(kDepths[depthIndex]));
    RegisterGalleryClasses();
    TForm* form = st.MakeForm(kFormBounds);
    tree.build(*form);
    // Measures the window at the time of the call, so the rectangle fits whatever frame the build
    // function gave the form. The origin is the window's corner, not that of the client area.
    const auto captureForm = [&] {
        const base::RECT window = WindowRectOf(form->Handle());
        return CaptureControl(form, {0, 0, window.width(), window.height()}, false, false, st.Format());
    };

    std::unique_ptr<TBitmap> captured, expected;
    form->Show();
    if (state == State::NeverPainted) {
        // No messages have been pumped since Show, so queued paints are still waiting; pumping
        // first would turn this into an ordinary capture of a painted window.
        captured = captureForm();
        st.Pump();
        expected = CaptureScreenRect(WindowRectOf(form->Handle()), st.Format());
    } else {
        st.Pump();
        expected = CaptureScreenRect(WindowRectOf(form->Handle()), st.Format());
        if (state == State::Covered) {
            auto* cover = st.MakeForm({0, 0, 240, 180}, TFormBorderStyle::bsNone, clRed);
            // Shown without activation: if the cover became active, the form could lose its focus
            // and active caption and would no longer look as it did in the grab.
            user::ShowWindow(cover->Handle(), user::SW_SHOWNA);
        } else {
            // A form 200 wide at -500 ends at -300, wholly to the left of the screen. Its size is
            // kept, so the two bitmaps stay comparable.
            form->SetBounds(-500, 300, form->Width(), form->Height());
        }
        st.Pump();
        captured = captureForm();
    }
    // A capture can return null, and the comparison below dereferences the pointer.
    ASSERT_TRUE(captured);
    EXPECT_TRUE(SameBitmap(*captured, *expected,
                           std::string(tree.name) + "_" + kDepths[depthIndex].name + "_" + kStateNames[int(state)]));
}

// Builds the same text as the label of the comparison, for example "Edits_", the depth's name and
// "_Covered", so a reported image can be matched to its test.
std::string OracleName(const ::testing::TestParamInfo<OracleParam>& info) {
    const int tree = std::get<0>(info.param), depth = std::get<1>(info.param);
    return std::string(kTrees[tree].name) + "_" + kDepths[depth].name + "_" + kStateNames[int(std::get<2>(info.param))];
}

// 17 trees, 7 depths and 3 states make 357 tests. Range leaves out its end, so the depth index
// runs from 0 to 6.
INSTANTIATE_TEST_SUITE_P(Gallery, CaptureOracle,
                         ::testing::Combine(::testing::Range(0, int(std::size(kTrees))), ::testing::Range(0, 7),
                                            ::testing::Values(State::Covered, State::OffScreen, State::NeverPainted)),
                         OracleName);

}  // namespace
}  // namespace capture::test
