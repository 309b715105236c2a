// The window-tree painter's edges: what is left out (hidden windows, the stop window and what lies
// above it, render windows, children outside the rectangle), client coordinates, the DC put back,
// paint copy against the focus, and errors on their way out.
#include <gtest/gtest.h>

#include "platform/gdi/Guards.h"
#include "platform/user/FlatScrollBar.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "tests/capture/CaptureFixture.h"
#include "tests/capture/GalleryControls.h"
#include "tests/support/Gallery.h"

namespace capture::test {
namespace {

using namespace vcl;


// Logs the print requests it is sent, and fails its paint on request.
class TLoggingBox : public TTestBox {
public:
    using TTestBox::TTestBox;
    // The information is built once, on first use. RegisterCaptureClass is later given the class
    // by name, so that text and this one have to agree.
    static TClass StaticClass() {
        static const TClassInfo info = ClassInfoBuilder<TLoggingBox, TTestBox>("TLoggingBox").Build();
        return &info;
    }
    TClass ClassType() const override { return StaticClass(); }
    // The flags of each WM_PRINT in order of arrival, which tells a frame print from a print of
    // the client area.
    std::vector<std::intptr_t> Prints;
    // Paints counts completed calls of Paint up to the inherited drawing; CopyPaints counts those
    // among them that ran in paint-copy state, so it never exceeds Paints.
    int CopyPaints = 0, Paints = 0;
    bool Fail = false;

protected:
    // Logs the message before passing it on, so a request is recorded even if handling it throws.
    void WndProc(TMessage& m) override {
        if (m.Msg == user::WM_PRINT) Prints.push_back(m.LParam);
        TTestBox::WndProc(m);
    }
    void Paint() override {
        // Thrown before the counters move, so a failed paint is not counted.
        if (Fail) throw base::Exception("box paint failed");
        ++Paints;
        if (ControlState().Contains(TControlStateFlag::csPaintCopy)) ++CopyPaints;
        TTestBox::Paint();
    }
};

::testing::AssertionResult AllWhite(TBitmap& b, const base::RECT& r) {
    return support::SameImage("white", support::Crop(ImageOf(b), r),
                              support::MakeImage(r.width(), r.height(), [](int, int) { return base::RGB(255, 255, 255); }));
}

class WindowTree : public ::testing::Test {
protected:
    // The form is 160 by 120 and has no border, so window, client and bitmap coordinates coincide
    // and the tests can use one set of numbers for all three. It is shown at once, since a hidden
    // window is not painted.
    WindowTree() : st(ScreenOf(kDepths[6], 200, 150)) {
        form = st.MakeForm({10, 10, 170, 130}, TFormBorderStyle::bsNone, clBlack);
        form->Show();
    }
    // Captures the full window with its frame. The size is read from the window at each call,
    // because some tests change the border style first.
    std::unique_ptr<TBitmap> Whole(TWinControl* c) {
        const base::RECT w = WindowRectOf(c->Handle());
        return CaptureControl(c, {0, 0, w.width(), w.height()}, false, false, st.Format());
    }

    CaptureStage st;
    TForm* form = nullptr;
};

TEST_F(WindowTree, NothingIsPaintedOfAHiddenWindowOrOfTheStopWindow) {
    auto* box = AddControl<TTestBox>(form, {0, 0, 50, 50});
    form->Hide();
    std::unique_ptr<TBitmap> hidden = Whole(form);
    EXPECT_TRUE(AllWhite(*hidden, {0, 0, 160, 120}));
    // The capture leaves a mark in the HelpContext of controls it visits, which IsCaptureMark
    // recognises. A value still at 0 therefore shows that the walk never reached the control,
    // which the pixels alone could not prove.
    EXPECT_EQ(box->HelpContext(), 0) << "not visited";
    form->Show();
    // The form is both the root and the stop window, so the walk ends before it paints anything,
    // although the form is visible again.
    std::unique_ptr<TBitmap> stopped = CaptureWindow(form->Handle(), form->Handle(), form, {0, 0, 160, 120}, false, false, st.Format());
    EXPECT_TRUE(AllWhite(*stopped, {0, 0, 160, 120}));
}

// Creation order is stacking order here: bottom, stop, top. The boxes do not overlap, so each
// probe at x 20, 70 and 120 answers for one box.
TEST_F(WindowTree, TheStopWindowAndTheSiblingsAboveItAreLeftOut) {
    auto* bottom = AddControl<TTestBox>(form, {0, 0, 40, 40});
    auto* stop = AddControl<TTestBox>(form, {50, 0, 90, 40});
    auto* top = AddControl<TTestBox>(form, {100, 0, 140, 40});
    bottom->SetColor(clRed);
    stop->SetColor(clGreen);
    top->SetColor(clBlue);
    std::unique_ptr<TBitmap> image = CaptureWindow(form->Handle(), stop->Handle(), form, {0, 0, 160, 120}, false, false, st.Format());
    EXPECT_EQ(image->Canvas().Pixel(20, 20), clRed);
    EXPECT_EQ(image->Canvas().Pixel(70, 20), clBlack) << "the form beneath the stop window";
    EXPECT_EQ(image->Canvas().Pixel(120, 20), clBlack);
    EXPECT_EQ(top->HelpContext(), 0);
}

TEST_F(WindowTree, RenderWindowsAreSkippedWithTheirChildren) {
    auto* under = AddControl<TTestBox>(form, {10, 10, 100, 100});
    under->SetColor(clMaroon);
    auto* render = AddControl<TRenderWindowStandIn>(form, {20, 20, 80, 80});
    render->SetColor(clLime);
    // Inside the render window at (20, 20), this box covers 25 to 50 of the form. The probe at
    // (28, 28) thus tests the child and the one at (50, 50), just past its exclusive edge, the
    // render window itself.
    auto* child = AddControl<TTestBox>(render, {5, 5, 30, 30});
    child->SetColor(clYellow);
    std::unique_ptr<TBitmap> image = Whole(form);
    EXPECT_EQ(image->Canvas().Pixel(50, 50), clMaroon) << "what lies beneath shows";
    EXPECT_EQ(image->Canvas().Pixel(28, 28), clMaroon);
    EXPECT_EQ(render->HelpContext(), 0);
    EXPECT_EQ(child->HelpContext(), 0);
}

TEST_F(WindowTree, ChildrenArePaintedOnlyWhereTheyMeetTheRectangle) {
    auto* partly = AddControl<TLoggingBox>(form, {30, 30, 90, 90});
    partly->SetColor(clRed);
    // Shares rows 80 to 100 with the captured rectangle but starts at x 120, past its right edge
    // at 110. Overlap in one direction alone must not count as meeting it.
    auto* outside = AddControl<TLoggingBox>(form, {120, 80, 150, 110});
    outside->SetColor(clBlue);
    std::unique_ptr<TBitmap> image = CaptureControl(form, {50, 50, 110, 100}, false, false, st.Format());
    ASSERT_EQ(image->Width(), 60);
    EXPECT_EQ(image->Canvas().Pixel(0, 0), clRed) << "(50, 50) of the form";
    // The red box ends at 90 in the form and the capture starts at 50, so 39 is its last column
    // and row in the bitmap and 40 the first of the form beneath.
    EXPECT_EQ(image->Canvas().Pixel(39, 39), clRed);
    EXPECT_EQ(image->Canvas().Pixel(40, 40), clBlack);
    EXPECT_TRUE(IsCaptureMark(partly->HelpContext()));
    EXPECT_EQ(outside->HelpContext(), 0) << "wholly outside: not visited";
    EXPECT_EQ(outside->Paints, 0);
}

// Takes the client area in two ways, directly and cut out of a capture of the whole window, and
// expects the same pixels. This ties the client origin to NonClientOffset.
TEST_F(WindowTree, ClientCoordinatesCaptureTheClientAreaAlone) {
    form->SetBorderStyle(TFormBorderStyle::bsSizeable);
    form->SetCaption("Client");
    AddControl<TTestBox>(form, {5, 5, 60, 60});
    form->Show();
    st.Pump();
    std::unique_ptr<TBitmap> whole = Whole(form);
    const base::POINT off = NonClientOffset(form);
    EXPECT_GT(off.y, off.x) << "a caption above";
    std::unique_ptr<TBitmap> client = CaptureControl(form, {0, 0, form->ClientWidth(), form->ClientHeight()}, true, false, st.Format());
    ASSERT_EQ(client->Width(), form->ClientWidth());
    ASSERT_EQ(client->Height(), form->ClientHeight());
    TBitmap cut;
    PrepareBitmap(cut, nullptr, client->Width(), client->Height(), st.Format());
    // The offset is where the client area starts in the window's picture: with an offset of (4,
    // 23), say, the client's (0, 0) is read from the window's (4, 23).
    gdi::BitBlt(cut.Canvas().Handle(), 0, 0, client->Width(), client->Height(), whole->Canvas().Handle(), off.x, off.y, gdi::SRCCOPY);
    EXPECT_TRUE(SameBitmap(*client, cut, "client_coordinates"));
}

TEST_F(WindowTree, AWindowWithoutAFrameGetsNoNonClientPaint) {
    auto* bare = AddControl<TLoggingBox>(form, {0, 0, 40, 40});
    auto* framed = AddControl<TLoggingBox>(form, {50, 0, 90, 40});
    framed->SetBorderWidth(2);
    Whole(form);
    EXPECT_TRUE(bare->Prints.empty());
    // Exactly one request, with the non-client flag and no other: the client area of the box is
    // not fetched by WM_PRINT.
    EXPECT_EQ(framed->Prints, (std::vector<std::intptr_t>{user::PRF_NONCLIENT}));
}

// The counters add up over the captures, so each step is judged by what it adds. No messages are
// pumped in between, which keeps queued screen paints out of the counts.
TEST_F(WindowTree, PaintCopyGivesWayToTheMethodsOfAFocusedControl) {
    RegisterCaptureClass("TLoggingBox", ncmPrint | rmPaintCopy, cmPaint | rmPaintCopy, false, false);
    auto* box = AddControl<TLoggingBox>(form, {0, 0, 40, 40});
    Whole(form);
    EXPECT_EQ(box->CopyPaints, 1) << "unfocused: one paint in paint-copy state";
    EXPECT_EQ(box->Paints, 1);
    box->SetFocus();
    Whole(form);
    EXPECT_EQ(box->CopyPaints, 1) << "focused: painted by its methods";
    EXPECT_EQ(box->Paints, 2);
    // The paint-copy state belongs to a single paint; left on, it would make later ordinary paints
    // count as copies.
    EXPECT_FALSE(box->ControlState().Contains(TControlStateFlag::csPaintCopy));
    // Without methods of its own the paint copy is the only way, focused or not.
    RegisterCaptureClass("TLoggingBox", rmPaintCopy, rmPaintCopy, false, false);
    // The box still has the focus from above, so the second copy paint shows that the new
    // registration replaced the old one and that focus no longer matters.
    Whole(form);
    EXPECT_EQ(box->CopyPaints, 2);
}

TEST_F(WindowTree, TheCaptureDcIsPutBackAndErrorsReachTheCaller) {
    auto* box = AddControl<TLoggingBox>(form, {0, 0, 40, 40});
    std::unique_ptr<TBitmap> image = Whole(form);
    gdi::HDC dc = image->Canvas().Handle();
    // Starts at a value other than the expected one, so a call that wrote nothing would be
    // noticed.
    base::POINT org{1, 1};
    gdi::GetWindowOrgEx(dc, &org);
    EXPECT_EQ(org, (base::POINT{0, 0}));
    const gdi::OwnedObject<gdi::HRGN> probe(gdi::CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 0 when the DC has no clip region, 1 when it has one and -1 on an error;
    // the probe merely receives the copy.
    EXPECT_EQ(gdi::GetClipRgn(dc, probe.get()), 0) << "no clip left";
    EXPECT_EQ(image->Canvas().LockCount(), 0);

    // Counted while the first image and the probe region exist. Both live to the end of the test,
    // so they appear in both counts and any difference comes from the failed capture.
    const gdi::ObjectCounts before = gdi::LiveObjects();
    box->Fail = true;
    EXPECT_THROW(Whole(form), base::Exception);
    const gdi::ObjectCounts after = gdi::LiveObjects();
    EXPECT_EQ(after.bitmaps, before.bitmaps) << "the capture's bitmap is freed";
    EXPECT_EQ(after.regions, before.regions);
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_TRUE(st.stage.answered.empty());
}

TEST_F(WindowTree, AnEmbeddedObjectDrawsItsContainerWhoseChildWindowsAreLeftOut) {
    auto* container = AddControl<gallery::TStripesOleControl>(form, {10, 10, 70, 50});
    // Lies over the second band on purpose: in the form it starts at (15, 15), so the probe at
    // (20, 15) hits its top row and would be lime if the child had been painted.
    auto* child = AddControl<TTestBox>(container, {5, 5, 30, 30});
    child->SetColor(clLime);
    std::unique_ptr<TBitmap> image = Whole(form);
    // Drawn once for the whole capture, not a second time for the frame or the child.
    EXPECT_EQ(container->Stripes()->draws, 1);
    EXPECT_EQ(ColorToRGB(image->Canvas().Pixel(10, 10)), base::RGB(0, 0, 255)) << "the object's edge";
    EXPECT_EQ(ColorToRGB(image->Canvas().Pixel(20, 12)), base::RGB(255, 0, 0)) << "its first band";
    EXPECT_EQ(ColorToRGB(image->Canvas().Pixel(20, 15)), base::RGB(255, 255, 0)) << "its second band, under the child";
    EXPECT_EQ(child->HelpContext(), 0) << "not visited";
    EXPECT_TRUE(IsCaptureMark(container->HelpContext()));
}

// The rule behind the table: flat bars are switched off when at least one bar is shown and no
// shown bar has a flat or hot-track style. In the third case the range of 400 exceeds the width of
// 160 and shows the regular bar, while the range of 0 hides the flat one, so they go.
TEST_F(WindowTree, FlatScrollBarsGoWhenTheShownBarsAreRegular) {
    struct Case {
        int hRange, vRange;
        TScrollBarStyle hStyle, vStyle;
        bool switchedOff;
    };
    using enum TScrollBarStyle;
    const Case cases[] = {
        {0, 400, ssRegular, ssRegular, true},   // the one shown bar is regular
        {400, 400, ssRegular, ssRegular, true},
        {400, 0, ssRegular, ssFlat, true},      // the flat one is not shown
        {0, 400, ssRegular, ssFlat, false},
        {400, 400, ssHotTrack, ssRegular, false},
        {0, 0, ssRegular, ssRegular, false},    // no bar shown
    };
    for (const Case& c : cases) {
        form->HorzScrollBar()->SetStyle(c.hStyle);
        form->VertScrollBar()->SetStyle(c.vStyle);
        form->HorzScrollBar()->SetRange(c.hRange);
        form->VertScrollBar()->SetRange(c.vRange);
        // Puts the window into the flat state before each capture, so that IsFlatSB afterwards
        // tells whether the capture took it out.
        user::InitializeFlatSB(form->Handle());
        Whole(form);
        EXPECT_EQ(!user::IsFlatSB(form->Handle()), c.switchedOff) << c.hRange << " " << c.vRange;
        // Leaves no flat state behind for the next case, also where the capture kept it on.
        user::UninitializeFlatSB(form->Handle());
    }
}

TEST_F(WindowTree, MdiQueriesAskTheMainFormAndTheClientLosesItsEdgeUnderAMaximizedChild) {
    form->SetFormStyle(TFormStyle::fsMDIForm);
    form->Hide();  // a new window for the new style: shown anew
    form->Show();
    const auto child = [&] {
        TForm* c = nullptr;
        st.app.CreateForm(TForm::StaticClass(), c);
        c->SetFormStyle(TFormStyle::fsMDIChild);
        c->SetBounds(5, 5, 60, 50);
        c->Show();
        return c;
    };
    TForm* one = child();
    TForm* two = child();
    TForm* plain = st.MakeForm({0, 0, 30, 30});
    EXPECT_FALSE(IsMaximizedMDIChildContext(one));
    // Takes only a class name, without a window, so the answer depends on the application's state.
    // The checks below show that case is ignored but the whole name has to match.
    EXPECT_FALSE(IsMDIClientWithMaximizedChild("MDICLIENT"));
    EXPECT_FALSE(IsMDIFormWithMaximizedChild(form));
    two->SetWindowState(TWindowState::wsMaximized);
    EXPECT_TRUE(IsMaximizedMDIChildContext(two));
    EXPECT_TRUE(IsMaximizedMDIChildContext(one)) << "a sibling is maximized";
    EXPECT_FALSE(IsMaximizedMDIChildContext(plain));
    // The frame is not itself a child, so the question about children is false for it, just as the
    // question about frames is false for "two".
    EXPECT_FALSE(IsMaximizedMDIChildContext(form));
    EXPECT_TRUE(IsMDIClientWithMaximizedChild("mdiclient"));
    EXPECT_FALSE(IsMDIClientWithMaximizedChild("MDICLIENTX"));
    EXPECT_TRUE(IsMDIFormWithMaximizedChild(form));
    EXPECT_FALSE(IsMDIFormWithMaximizedChild(two));

    // Where the system left the edge on, the capture takes it off, and it stays off.
    const user::HWND client = form->ClientHandle();
    user::SetWindowLong(client, user::GWL_EXSTYLE, user::GetWindowLong(client, user::GWL_EXSTYLE) | user::WS_EX_CLIENTEDGE);
    // Changing the style bits does not move the frame; SWP_FRAMECHANGED has it computed anew. The
    // other flags make the call ignore the zero position and size and the null window.
    user::SetWindowPos(client, nullptr, 0, 0, 0, 0, user::SWP_FRAMECHANGED | user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOZORDER);
    Whole(form);
    EXPECT_EQ(user::GetWindowLong(client, user::GWL_EXSTYLE) & user::WS_EX_CLIENTEDGE, 0);
    base::RECT r{}, w{};
    user::GetClientRect(client, &r);
    user::GetWindowRect(client, &w);
    // Widths are compared because the client rectangle starts at 0 while the window rectangle is
    // in screen coordinates. If the bit had been cleared without a new frame computation, the
    // client area would still be narrower by the edge on both sides.
    EXPECT_EQ(r.width(), w.width()) << "the frame was recomputed";
}

// By design not exact: flat scroll bars that show are the common controls' drawing, which a print
// of the frame leaves out; everything else of the box is as on screen.
TEST_F(WindowTree, AShownFlatScrollBarIsLeftOutOfTheCapture) {
    auto* box = AddControl<TScrollBox>(form, {10, 10, 110, 90});
    box->SetColor(clSilver);
    AddControl<TTestBox>(box, {4, 4, 60, 40});
    box->VertScrollBar()->SetRange(300);
    box->VertScrollBar()->SetStyle(TScrollBarStyle::ssFlat);
    // The screen is the reference here, so the box has to be fully painted before it is grabbed.
    st.Pump();
    std::unique_ptr<TBitmap> image = Whole(form);
    const std::unique_ptr<TBitmap> screen = CaptureScreenRect(WindowRectOf(form->Handle()), st.Format());
    EXPECT_TRUE(user::IsFlatSB(box->Handle())) << "a flat bar shown: the flat bars stay";
    base::RECT client{};
    user::GetClientRect(box->Handle(), &client);
    const base::POINT at = box->ClientToScreen({0, 0});
    const base::POINT formAt = form->ClientToScreen({0, 0});
    const int barWidth = user::GetSystemMetrics(user::SM_CXVSCROLL);
    // The vertical bar begins where the client area ends and has its height. Subtracting the two
    // client origins turns the box's coordinates into the form's, which are also the bitmap's
    // because the form has no border.
    const base::RECT bar = base::OffsetRect({client.right, 0, client.right + barWidth, client.bottom}, at.x - formAt.x, at.y - formAt.y);
    // Only the bar differs from the screen, and it does.
    const support::Image printed = ImageOf(*image), shown = ImageOf(*screen);
    // The reference is the screen with the bar's pixels taken from the capture, so the comparison
    // below can fail only outside the bar. What differs within it is counted separately, to prove
    // that the bar really is missing.
    support::Image expected = shown;
    int inBar = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (base::PtInRect(bar, {x, y})) {
                inBar += printed.Xrgb(x, y) != shown.Xrgb(x, y);
                expected.SetPixel(x, y, printed.Pixel(x, y));
            }
    EXPECT_TRUE(support::SameImage("outside_the_bar", printed, expected));
    EXPECT_GT(inBar, 0);
    EXPECT_EQ(image->Canvas().Pixel(bar.left + 3, bar.top + 30), clBlack) << "the parent's paint beneath shows";
}

TEST_F(WindowTree, AControlWithoutAWindowIsNotCaptured) {
    // Owned by the form, which frees it. It has a parent but no window handle, so the capture
    // returns null instead of an empty bitmap.
    auto* graphic = new TImage(form);
    graphic->SetParent(form);
    EXPECT_EQ(CaptureControl(graphic, {0, 0, 10, 10}, false, false, st.Format()), nullptr);
    EXPECT_EQ(NonClientOffset(graphic), (base::POINT{0, 0}));
}

}  // namespace
}  // namespace capture::test
