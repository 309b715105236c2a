// The marks a capture leaves on the controls it visits, and the restore that takes them off and
// repaints what they ask for.
#include <gtest/gtest.h>

#include "platform/vcl/core/ClassBuilder.h"
#include "tests/capture/CaptureFixture.h"
#include "tests/capture/GalleryControls.h"
#include "tests/support/Gallery.h"

namespace capture::test {
namespace {

using namespace vcl;

// Counts the frame repaints it is sent.
class TCountingBox : public TTestBox {
public:
    using TTestBox::TTestBox;
    static TClass StaticClass() {
        // The WM_NCPAINT entry is what routes the message to the counter. Without it the inherited
        // handler would run alone and NCPaints would stay 0.
        static const TClassInfo info = ClassInfoBuilder<TCountingBox, TTestBox>("TCountingBox")
                                           .Message(user::WM_NCPAINT, &TCountingBox::WMNCPaint)
                                           .Build();
        return &info;
    }
    // Makes a box report its own class, so that the rule registered under "TCountingBox" is the
    // one found for it.
    TClass ClassType() const override { return StaticClass(); }
    int NCPaints = 0;

private:
    void WMNCPaint(TMessage& m) {
        ++NCPaints;
        // Passes the message on to the handler above this class, so counting does not replace the
        // normal frame painting.
        DispatchInherited(StaticClass(), m);
    }
};

// With a null rectangle the call only tells whether anything is waiting to be painted, and with
// false it does not erase the background, so asking leaves the window's state as it was.
bool HasUpdate(TWinControl* c) { return user::GetUpdateRect(c->Handle(), nullptr, false); }

// The stage is declared before the form pointer and its application owns the form, so tests never
// delete the form themselves. Boxes belong to their parent control.
class CaptureMarks : public ::testing::Test {
protected:
    CaptureMarks() {
        // Registration has to follow the stage's construction, which starts the capture module.
        // Both after-capture switches are false, so in tests that keep this rule a repaint can
        // come only from a mark.
        form = st.MakeForm({0, 0, 200, 150});
        // The class's own rule, chosen per test.
        RegisterCaptureClass("TCountingBox", ncmPrint, cmPaint, false, false);
    }
    TCountingBox* Box(const base::RECT& r, TWinControl* parent = nullptr) {
        return AddControl<TCountingBox>(parent ? parent : form, r);
    }
    void Capture() { CaptureControl(form, {0, 0, 200, 150}, false, false, st.Format()); }
    // Pumping after Show works off the pending paints. Otherwise HasUpdate would report leftovers
    // from showing the form and not what the restore invalidated. NCPaints is not reset here, and
    // the tests compare it as a total.
    void ShowPainted() {
        form->Show();
        st.Pump();
    }

    CaptureStage st;
    TForm* form = nullptr;
};

TEST_F(CaptureMarks, MarkTableAndWhereTheMarkGoes) {
    struct Case {
        int helpContext;
        std::int64_t tag;
        std::uint32_t flags;
        bool focused;
        int helpContextAfter;
        std::int64_t tagAfter;
    };
    // The mark goes into HelpContext if that is 0, else into Tag if that is 0, else nowhere: {0,
    // 5} marks HelpContext and keeps the 5, {123, 0} marks Tag, {123, 7} changes neither. Flags of
    // 0 still leave kMarkNothing, which records the visit. The focused bits count only for the box
    // that has the focus.
    const Case cases[] = {
        {0, 0, 0, false, kMarkNothing, 0},
        {0, 0, rcNCRepaint | rcRedraw, false, kMarkRepaintAndRedraw, 0},
        {0, 0, rcNCRepaint, false, kMarkRepaint, 0},
        {0, 0, rcRedraw, false, kMarkRedraw, 0},
        {0, 5, rcRedraw, false, kMarkRedraw, 5},
        {123, 0, rcRedraw, false, 123, kMarkRedraw},
        {123, 7, rcNCRepaint | rcRedraw, false, 123, 7},
        {0, 0, rcFocusedNCRepaint | rcFocusedRedraw, false, kMarkNothing, 0},
        {0, 0, rcFocusedNCRepaint, true, kMarkRepaint, 0},
        {0, 0, rcFocusedRedraw, true, kMarkRedraw, 0},
        {0, 0, rcFocusedNCRepaint | rcRedraw, true, kMarkRepaintAndRedraw, 0},
    };
    // The form must be visible before the loop, since a control in a hidden window cannot take the
    // focus.
    ShowPainted();
    for (const Case& c : cases) {
        TCountingBox* box = Box({0, 0, 20, 20});
        box->SetHelpContext(c.helpContext);
        box->SetTag(c.tag);
        if (c.focused) box->SetFocus();
        MarkForRestore(*box, TTERegControl(c.flags));
        EXPECT_EQ(box->HelpContext(), c.helpContextAfter) << std::hex << c.flags;
        EXPECT_EQ(box->Tag(), c.tagAfter) << std::hex << c.flags;
        // Each row gets a new box, so no mark or focus carries over to the next.
        delete box;
    }
}

TEST_F(CaptureMarks, ACaptureMarksEveryControlItVisits) {
    TCountingBox* outer = Box({10, 10, 100, 100});
    // Its bounds are relative to outer, so on the form it covers 15 to 50 each way, well inside
    // the captured 120 by 120.
    TCountingBox* inner = Box({5, 5, 40, 40}, outer);
    // Outside the captured area: never visited, never marked.
    TCountingBox* beyond = Box({150, 100, 190, 140});
    ShowPainted();
    CaptureControl(form, {0, 0, 120, 120}, false, false, st.Format());
    EXPECT_TRUE(IsCaptureMark(form->HelpContext()));
    EXPECT_TRUE(IsCaptureMark(outer->HelpContext()));
    EXPECT_TRUE(IsCaptureMark(inner->HelpContext()));
    EXPECT_EQ(beyond->HelpContext(), 0);
}

TEST_F(CaptureMarks, RestoreTakesTheMarksOffAndRepaintsWhatTheyAsk) {
    TCountingBox* plain = Box({0, 0, 40, 40});
    TCountingBox* repaint = Box({50, 0, 90, 40});
    TCountingBox* redraw = Box({100, 0, 140, 40});
    TCountingBox* both = Box({150, 0, 190, 40});
    ShowPainted();
    // The marks as the rules would have set them.
    plain->SetHelpContext(kMarkNothing);
    repaint->SetHelpContext(kMarkRepaint);
    redraw->SetTag(kMarkRedraw);
    redraw->SetHelpContext(55);
    both->SetHelpContext(kMarkRepaintAndRedraw);
    // No capture runs in this test, so the restore has only the marks set by hand to go by.
    RestoreAfterCapture(form->Handle());
    struct Expect {
        TCountingBox* box;
        int ncPaints;
        bool redrawn;
    };
    for (const Expect& e : {Expect{plain, 0, false}, Expect{repaint, 1, false}, Expect{redraw, 0, true}, Expect{both, 1, true}}) {
        EXPECT_EQ(e.box->NCPaints, e.ncPaints) << e.box->Left();
        // No messages are pumped after the restore. The frame repaint has already been sent and
        // counted by then, while a redraw only invalidates the window and still shows as a pending
        // update.
        EXPECT_EQ(HasUpdate(e.box), e.redrawn) << e.box->Left();
        EXPECT_FALSE(IsCaptureMark(e.box->HelpContext()));
        EXPECT_FALSE(IsCaptureMark(e.box->Tag()));
    }
    EXPECT_EQ(redraw->HelpContext(), 55) << "a HelpContext in use stays";
    EXPECT_EQ(redraw->Tag(), 0);
    EXPECT_EQ(form->HelpContext(), 0);
}

TEST_F(CaptureMarks, ARedrawReachesChildWindowsOnlyWhenTheControlHasNoChildControls) {
    TCountingBox* parent = Box({0, 0, 90, 90});
    TCountingBox* childControl = Box({5, 5, 30, 30}, parent);
    TCountingBox* lone = Box({100, 0, 190, 90});
    // A plain window with no control behind it cannot carry a mark, so a redraw of its parent has
    // to include it.
    user::HWND rawChild = gallery::MakeForeignWindow(lone->Handle(), {5, 5, 30, 30}, base::RGB(1, 2, 3));
    ShowPainted();
    parent->SetHelpContext(kMarkRedraw);
    // Without a mark of its own the child would fall back on its class rule. This one asks for
    // nothing, so an update here could only have leaked down from the parent.
    childControl->SetHelpContext(kMarkNothing);
    lone->SetHelpContext(kMarkRedraw);
    RestoreAfterCapture(form->Handle());
    EXPECT_TRUE(HasUpdate(parent));
    EXPECT_FALSE(HasUpdate(childControl)) << "RDW_NOCHILDREN: the child decides by its own mark";
    EXPECT_TRUE(HasUpdate(lone));
    EXPECT_TRUE(user::GetUpdateRect(rawChild, nullptr, false)) << "RDW_ALLCHILDREN";
}

TEST_F(CaptureMarks, WithoutAMarkTheRulesDecide) {
    // Registering the class again replaces the fixture's rule with one that asks for both a frame
    // repaint and a redraw.
    RegisterCaptureClass("TCountingBox", ncmPrint, cmPaint, true, true);
    TCountingBox* busy = Box({0, 0, 40, 40});
    busy->SetHelpContext(12);
    busy->SetTag(34);
    ShowPainted();
    CaptureControl(form, {0, 0, 200, 150}, false, false, st.Format());
    EXPECT_EQ(busy->HelpContext(), 12) << "both in use: no mark";
    EXPECT_EQ(busy->Tag(), 34);
    RestoreAfterCapture(form->Handle());
    EXPECT_EQ(busy->NCPaints, 1);
    EXPECT_TRUE(HasUpdate(busy));
    EXPECT_EQ(busy->HelpContext(), 12);
}

TEST_F(CaptureMarks, AnyValueWithTheMarkBitsCountsAndAskForNothingUnlessItIsOneOfTheFour) {
    EXPECT_TRUE(IsCaptureMark(-1));
    EXPECT_TRUE(IsCaptureMark(-17));
    // -1, -17 and -241 all have their low four bits and everything above the low byte set, while
    // -2 lacks bit 0.
    EXPECT_TRUE(IsCaptureMark(-241));  // 0xFFFFFF0F
    EXPECT_FALSE(IsCaptureMark(-2));
    EXPECT_FALSE(IsCaptureMark(0));
    // The unsigned literal widens to the positive 64-bit value 4294967231, so the upper half is 0.
    // Cutting a Tag down to 32 bits before the check would wrongly take it for a mark.
    EXPECT_FALSE(IsCaptureMark(0xFFFFFFBF)) << "a positive Tag with those low bits is no mark";
    // The rule asks for both repaints, so the zero count below can come only from the mark.
    RegisterCaptureClass("TCountingBox", ncmPrint, cmPaint, true, true);
    TCountingBox* box = Box({0, 0, 40, 40});
    ShowPainted();
    box->SetHelpContext(-1);
    RestoreAfterCapture(form->Handle());
    EXPECT_EQ(box->HelpContext(), 0);
    EXPECT_EQ(box->NCPaints, 0) << "the mark, not the rules, decides";
    EXPECT_FALSE(HasUpdate(box));
}

TEST_F(CaptureMarks, HiddenWindowsKeepTheirMarksAndHideTheirChildren) {
    TCountingBox* hidden = Box({0, 0, 90, 90});
    TCountingBox* under = Box({5, 5, 30, 30}, hidden);
    ShowPainted();
    Capture();
    hidden->Hide();
    RestoreAfterCapture(form->Handle());
    EXPECT_EQ(form->HelpContext(), 0);
    EXPECT_TRUE(IsCaptureMark(hidden->HelpContext()));
    // This box is not hidden itself. It keeps its mark because the restore does not go below a
    // hidden parent.
    EXPECT_TRUE(IsCaptureMark(under->HelpContext()));
    hidden->Show();
    // Once the parent is visible again, a second restore reaches both boxes and clears what the
    // first one left.
    RestoreAfterCapture(form->Handle());
    EXPECT_EQ(hidden->HelpContext(), 0);
    EXPECT_EQ(under->HelpContext(), 0);
}

}  // namespace
}  // namespace capture::test
