// Running a prepared transition: the events and passes in their order, the intermediate image,
// the split duration, the flicker-free cut of a disabled effect, handing the screen back, and
// leaving nothing behind when anything fails.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/user/Guards.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "tests/transitions/TransitionStage.h"

namespace transitions::test {
namespace {

using Log = std::vector<std::string>;
// In the form's client coordinates. The form is 100 by 70, so the area leaves a strip of it free
// at the right and the bottom. On the screen the area is (10, 8) to (90, 68), because kFormBounds
// starts at (10, 8).
const base::RECT kArea{0, 0, 80, 60};

// Prepares over the form's area, changes the form's colour, runs.
void PrepareChangeRun(TransitionStage& st, ProbeEffect& effect, const base::RECT& area = kArea) {
    // A fatal assertion in a helper returns from the helper alone: the colour change and the run
    // are skipped, and the calling test goes on to its own checks.
    ASSERT_TRUE(effect.PrepareTransition(st.form, area));
    // The change must come after the preparation. The old look is frozen by then, so this colour
    // is what the run has to reach.
    st.form->SetColor(kNewColor);
    effect.RunTransition();
}

TEST(RunTransition, EventsAndPassesComeInTheirOrder) {
    struct Case {
        const char* what;
        TTEPassSettingType passes;
        bool animateFirst;
        Log log;
    };
    // In the last case AnimateFirstPass() returns false, so RenderTransition is not called for
    // pass 1 and the log goes straight to "pass 2". SecondPass is already true in that call, which
    // is where the probe takes the name from.
    const Case cases[] = {
        {"one pass", teOnePass, true, {"before", "start", "pass 1", "end", "after"}},
        {"two passes", teTwoPasses, true, {"before", "start", "pass 1", "pass 2", "end", "after"}},
        {"two passes, a plain cut first", teTwoPasses, false, {"before", "start", "pass 2", "end", "after"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new stage for each case: its constructor clears the global TransitionPrepared and
        // TransitionsDisabled. The effect is declared after it and so is destroyed first, while
        // the form still exists.
        TransitionStage st;
        ProbeEffect effect;
        effect.PassSetting = c.passes;
        effect.animateFirst = c.animateFirst;
        PrepareChangeRun(st, effect);
        EXPECT_EQ(effect.log, c.log);
        // The probe notes the state of AbortChrono on entry to each pass, because after the run it
        // can be seen only as stopped.
        for (const PassSeen& p : effect.passes) EXPECT_TRUE(p.abortChronoRunning) << "timed for the abort checks";
        EXPECT_TRUE(effect.AbortChrono->Stopped);
        EXPECT_FALSE(effect.Prepared);
        EXPECT_FALSE(effect.Executing);
        EXPECT_FALSE(effect.SecondPass);
        EXPECT_FALSE(TransitionPrepared);
        EXPECT_EQ(effect.SrcImage, nullptr);
        EXPECT_EQ(effect.Pass2Image, nullptr);
        EXPECT_EQ(effect.DstImage, nullptr);
        EXPECT_EQ(RenderWindowCount(), 0);
        // (70, 50) lies inside kArea but outside the panel at (20, 15, 60, 45), so the form's own
        // colour shows there.
        EXPECT_EQ(st.FormPixel(70, 50), st.Shown(kNewColor)) << "the screen ends on the new look";
    }
}

// A two-pass run goes through an intermediate image: by default a solid image in the control's
// own colour, which pass 1 reaches and pass 2 leaves.
TEST(RunTransition, PaletteDependentRunsTwoPassesOnlyOnAPaletteScreen) {
    for (const Depth& depth : {kTrueColour, kPalette}) {
        SCOPED_TRACE(depth.name);
        TransitionStage st(depth);
        ProbeEffect effect;
        effect.PassSetting = tePaletteDependent;
        vcl::TColor intermediate = 0;
        vcl::TBitmap* pass1Dst = nullptr;
        // This replaces the probe's own "start" logger, which does no harm as the log is not read
        // here. The image has to be examined during the run, since Pass2Image is null again
        // afterwards.
        effect.OnStartTransition = vcl::TNotifyEvent([&](vcl::TObject*) {
            // A one-pass run has no intermediate image. pass1Dst then stays null, and the loop
            // leaves that case before comparing it.
            if (!effect.Pass2Image) return;
            // Kept for comparing addresses and not for use: the bitmap does not outlive the run.
            // The src and dst pointers in PassSeen are of the same kind.
            pass1Dst = effect.Pass2Image.get();
            intermediate = effect.Pass2Image->Canvas().Pixel(5, 5);
        });
        PrepareChangeRun(st, effect);
        const bool palette = depth.bitsPixel == 8;
        ASSERT_EQ(effect.passes.size(), palette ? 2u : 1u);
        if (!palette) continue;
        EXPECT_EQ(effect.passes[0].dst, pass1Dst);
        EXPECT_EQ(effect.passes[1].src, pass1Dst) << "pass 2 leaves the intermediate image";
        // Shown() gives the colour as this screen stores it, so the comparison also holds where
        // the palette cannot represent kNewColor exactly.
        EXPECT_EQ(base::COLORREF(intermediate), st.Shown(kNewColor)) << "the control's own colour as the run starts";
    }
}

TEST(RunTransition, DistributedTimeGivesEachPassHalfAndPutsTheDurationBack) {
    struct Case {
        std::int32_t ms;
        bool distributed;
        int failInPass;
        std::int32_t perPass;
    };
    // The half is a whole number cut towards zero: 1001 gives 500 and -3 gives -1. Without
    // distribution each pass gets the full 1001. The last case raises in pass 2, to see that the
    // halved duration is undone on the error path too.
    const Case cases[] = {{1001, true, 0, 500}, {-3, true, 0, -1}, {1001, false, 0, 1001}, {1001, true, 2, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << (c.distributed ? " distributed" : "") << " fail " << c.failInPass);
        TransitionStage st;
        ProbeEffect effect;
        effect.PassSetting = teTwoPasses;
        effect.Pass2Options().DistributedTime = c.distributed;
        effect.SetMilliseconds(c.ms);
        effect.failInPass = c.failInPass;
        if (c.failInPass)
            EXPECT_THROW(PrepareChangeRun(st, effect), base::Exception);
        else
            PrepareChangeRun(st, effect);
        // The probe records a pass before it raises, so the failing case has two entries as well.
        ASSERT_EQ(effect.passes.size(), 2u);
        EXPECT_EQ(effect.passes[0].milliseconds, c.perPass);
        EXPECT_EQ(effect.passes[1].milliseconds, c.perPass);
        EXPECT_EQ(effect.Milliseconds(), c.ms) << "also after a failed pass";
    }
}

TEST(RunTransition, WithoutAPreparationOrInactiveOnlyTheOuterEventsFire) {
    {
        TransitionStage st;
        ProbeEffect effect;
        // Placed but never prepared: the run takes the window away.
        ASSERT_TRUE(effect.CreateRenderWindow(st.form, kArea));
        // There is nothing to animate, but the run still clears up the window that was placed by
        // hand.
        effect.RunTransition();
        EXPECT_EQ(effect.log, (Log{"before", "after"}));
        EXPECT_EQ(RenderWindowCount(), 0);
        EXPECT_FALSE(effect.RenderWindowCreated);
    }
    {
        TransitionStage st;
        ProbeEffect effect;
        effect.SetEnabled(false);
        // A disabled effect refuses to prepare here. With FlickerFreeWhenDisabled set it accepts,
        // as the flicker-free test below shows.
        EXPECT_FALSE(effect.PrepareTransition(st.form, kArea));
        effect.RunTransition();
        EXPECT_EQ(effect.log, (Log{"before", "after"}));
        EXPECT_TRUE(effect.passes.empty());
    }
    {
        // Switched off between preparing and running: no pass, and the frozen look goes too,
        // so the screen does not keep the old look for good.
        TransitionStage st;
        ProbeEffect effect;
        ASSERT_TRUE(effect.PrepareTransition(st.form, kArea));
        st.form->SetColor(kNewColor);
        // This is a global switch, so it is put back directly after the run, before any check. The
        // stage's constructor clears it as well for the next test.
        TransitionsDisabled = true;
        effect.RunTransition();
        TransitionsDisabled = false;
        EXPECT_EQ(effect.log, (Log{"before", "after"}));
        EXPECT_TRUE(effect.passes.empty());
        EXPECT_EQ(RenderWindowCount(), 0);
        EXPECT_FALSE(effect.Prepared);
        EXPECT_FALSE(TransitionPrepared);
        // No pass has drawn the new look, so the form needs its turn to paint before the pixel is
        // read.
        st.Pump();
        EXPECT_EQ(st.FormPixel(70, 50), st.Shown(kNewColor));
    }
}

TEST(RunTransition, ADisabledFlickerFreeEffectReplacesTheOldLookInOneCopy) {
    TransitionStage st;
    ProbeEffect effect;
    effect.SetEnabled(false);
    effect.FlickerFreeWhenDisabled = true;
    ASSERT_TRUE(effect.PrepareTransition(st.form, kArea));
    // Nothing will be animated from the old look, so no image of it is kept.
    EXPECT_EQ(effect.SrcImage, nullptr);
    st.form->SetColor(kNewColor);
    std::vector<base::RECT> shown;
    // The list is copied in the last event of the run, so later paints cannot add to it. Taking
    // over this event also removes the "after" logger, which is why the log below holds just
    // "before".
    effect.OnAfterTransition = vcl::TNotifyEvent([&](vcl::TObject*) { shown = st.stage.host.PresentedRects(); });
    // Drops what the stage and the preparation presented, so that the count covers the run alone.
    st.stage.host.ClearPresents();
    effect.RunTransition();
    EXPECT_EQ(effect.log, (Log{"before"}));
    EXPECT_TRUE(effect.passes.empty());
    // The presented rectangles are in screen coordinates: (0, 0, 80, 60) moved by (10, 8) is (10,
    // 8, 90, 68). The count needs an exact match, so a copy made in strips would give 0.
    const base::RECT whole = base::OffsetRect(kArea, kFormBounds.left, kFormBounds.top);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), whole), 1) << "the new look in one copy over the whole area";
    EXPECT_EQ(st.FormPixel(1, 1), st.Shown(kNewColor));
    // The right and bottom bounds are exclusive, so (79, 59) is the last pixel of the area.
    EXPECT_EQ(st.FormPixel(79, 59), st.Shown(kNewColor));
    EXPECT_EQ(RenderWindowCount(), 0);
}

TEST(RunTransition, AHiddenControlGetsNoImagesAndIsLeftIdle) {
    TransitionStage st;
    ProbeEffect effect;
    ASSERT_TRUE(effect.PrepareTransition(st.panel, {0, 0, 20, 20}));
    // The panel itself is not hidden. It disappears with its parent, and the run has to notice
    // that too.
    st.form->Hide();
    effect.RunTransition();
    EXPECT_EQ(effect.log, (Log{"before", "after"}));
    EXPECT_TRUE(effect.passes.empty());
    EXPECT_FALSE(effect.Prepared);
    EXPECT_EQ(RenderWindowCount(), 0);
}

TEST(RunTransition, APaintOfTheRenderWindowAtTheEndShowsTheNewLookAgain) {
    TransitionStage st;
    ProbeEffect effect;
    effect.OnEndTransition = vcl::TNotifyEvent([&](vcl::TObject*) {
        // Something drew over the frame and asked the render window to repaint.
        const user::WindowDC screen;
        // The DC covers the whole screen, so the square starts at the form's screen origin and
        // blackens form pixels (0, 0) to (9, 9). The pixel (2, 2) checked below stays black unless
        // the repaint happens.
        gdi::PatBlt(screen.get(), kFormBounds.left, kFormBounds.top, 10, 10, gdi::BLACKNESS);
        // The render window still exists in this event, and the null rectangle invalidates all of
        // it.
        user::InvalidateRect(effect.RenderWindow->Handle(), nullptr, true);
    });
    PrepareChangeRun(st, effect);
    EXPECT_EQ(st.FormPixel(2, 2), st.Shown(kNewColor));
}

int g_stubbornPaints = 0;
user::LRESULT StubbornProc(user::HWND hwnd, user::UINT msg, user::WPARAM wParam, user::LPARAM lParam) {
    // Everything but WM_PAINT gets the default treatment. A paint that is not validated leaves the
    // update region in place, so the system goes on producing WM_PAINT for as long as messages are
    // fetched. A run that waited for an empty queue would not return.
    if (msg != user::WM_PAINT) return user::DefWindowProc(hwnd, msg, wParam, lParam);
    ++g_stubbornPaints;  // and never validates
    return 0;
}

TEST(RunTransition, AWindowThatNeverValidatesDoesNotHoldTheRunUp) {
    TransitionStage st;
    user::WNDCLASS wc;
    wc.lpszClassName = "StubbornPainter";
    wc.lpfnWndProc = StubbornProc;
    user::RegisterClass(wc);
    const user::HWND stubborn = user::CreateWindowEx(0, "StubbornPainter", "", user::WS_POPUP | user::WS_VISIBLE, 0, 0, 5, 5,
                                                     nullptr, 0, nullptr);
    // Counting starts before the preparation, so the single paint expected below covers preparing
    // and running together.
    g_stubbornPaints = 0;
    ProbeEffect effect;
    ASSERT_TRUE(effect.PrepareTransition(st.form, kArea));
    effect.RunTransition();
    EXPECT_EQ(g_stubbornPaints, 1) << "painted once, then left to the event loop";
    EXPECT_EQ(effect.log, (Log{"before", "start", "pass 1", "end", "after"}));
    EXPECT_EQ(RenderWindowCount(), 0);
    user::DestroyWindow(stubborn);
}

TEST(RunTransition, TheCaretIsHiddenForTheRunAndShownAgain) {
    TransitionStage st;
    auto* edit = AddControl<vcl::TEdit>(st.form, {2, 2, 40, 16});
    st.Pump();
    edit->SetFocus();
    ASSERT_EQ(vcl::Screen().ActiveControl(), edit);
    ASSERT_TRUE(user::CreateCaret(edit->Handle(), nullptr, 2, 10));
    user::SetCaretPos(4, 2);
    // A new caret is hidden until it is shown once.
    user::ShowCaret(edit->Handle());
    // A shown caret inverts its pixels: hiding it puts them back.
    const auto caretShown = [&] {
        base::POINT p{4, 2};
        user::ClientToScreen(edit->Handle(), &p);
        const base::COLORREF with = st.ScreenPixel(p.x, p.y);
        // Hiding and showing are counted in pairs, so this probe leaves the count as it found it.
        // If the caret is already hidden, another hide changes no pixel, both readings agree and
        // the result is false.
        user::HideCaret(edit->Handle());
        const base::COLORREF without = st.ScreenPixel(p.x, p.y);
        user::ShowCaret(edit->Handle());
        return with != without;
    };
    ASSERT_TRUE(caretShown());
    ProbeEffect effect;
    std::optional<bool> shownDuring;
    // The optional stays empty if the event does not fire, and an empty optional differs from
    // false, so the check below fails in that case too.
    effect.OnStartTransition = vcl::TNotifyEvent([&](vcl::TObject*) { shownDuring = caretShown(); });
    // Away from the edit, so that its caret can be seen during the run.
    ASSERT_TRUE(effect.PrepareTransition(st.form, {50, 20, 80, 60}));
    effect.RunTransition();
    EXPECT_EQ(shownDuring, std::optional<bool>(false));
    st.Pump();
    EXPECT_TRUE(caretShown()) << "shown again after the run";
}

// Errors from anywhere inside the run: the error reaches the caller after the clean-up, and
// nothing is left behind: no render window, no redirected paint call, no object, the parent's
// style, the caret and the idle state all back.
TEST(RunTransition, AnErrorInsideTheRunLeavesNothingBehind) {
    struct Case {
        const char* what;
        TTEPassSettingType passes;
        int failInPass;
        const char* failAt;
        bool brokenControl;
        Log log;
    };
    // A handler logs its name before it raises, hence "start" and "end" in their own cases.
    // "after" fires in every row. With the broken control the error comes while the new look is
    // captured, before "start".
    const Case cases[] = {
        {"in the pass", teOnePass, 1, "", false, {"before", "start", "pass 1", "after"}},
        {"in pass 2", teTwoPasses, 2, "", false, {"before", "start", "pass 1", "pass 2", "after"}},
        {"in OnStartTransition", teOnePass, 0, "start", false, {"before", "start", "after"}},
        {"in OnEndTransition", teOnePass, 0, "end", false, {"before", "start", "pass 1", "end", "after"}},
        {"capturing the new look", teOnePass, 0, "", true, {"before", "after"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransitionStage st;
        class Broken : public vcl::TPanel {
        public:
            using vcl::TPanel::TPanel;
            bool broken = false;

        protected:
            void Paint() override {
                if (broken) throw base::Exception("cannot paint");
                vcl::TPanel::Paint();
            }
        };
        // It lies inside kArea and clear of the other panel, so capturing the new look has to
        // paint it.
        auto* broken = AddControl<Broken>(st.form, {62, 2, 72, 12});
        st.Pump();
        // The bit is cleared first so that a run which sets it and does not put it back shows up
        // in the comparison below.
        const user::DWORD style = user::DWORD(user::GetWindowLong(st.form->Handle(), user::GWL_STYLE)) & ~user::WS_CLIPCHILDREN;
        user::SetWindowLong(st.form->Handle(), user::GWL_STYLE, user::LONG_PTR(style));
        // Taken before the effect exists. The effect is still alive at the second count, so
        // anything it holds on to after the failure shows as a difference.
        const gdi::ObjectCounts before = gdi::LiveObjects();

        ProbeEffect effect;
        effect.PassSetting = c.passes;
        effect.failInPass = c.failInPass;
        effect.failAt = c.failAt;
        ASSERT_TRUE(effect.PrepareTransition(st.form, kArea));
        // Set after the preparation, so that the old look is captured without trouble and the
        // error falls into the run.
        broken->broken = c.brokenControl;
        st.form->SetColor(kNewColor);
        EXPECT_THROW(effect.RunTransition(), base::Exception);
        // Any later paint of the form, such as one while the stage is taken down, must not raise
        // again.
        broken->broken = false;

        EXPECT_EQ(effect.log, c.log);
        EXPECT_FALSE(effect.Prepared);
        EXPECT_FALSE(effect.Executing);
        EXPECT_FALSE(effect.SecondPass);
        EXPECT_FALSE(TransitionPrepared);
        EXPECT_TRUE(effect.AbortChrono->Stopped);
        EXPECT_EQ(RenderWindowCount(), 0);
        EXPECT_EQ(user::DWORD(user::GetWindowLong(st.form->Handle(), user::GWL_STYLE)), style);
        EXPECT_TRUE(ImportsAreTheSystems());
        EXPECT_TRUE(SameCounts(gdi::LiveObjects(), before));
    }
}

// The outer events: OnBeforeTransition fails before anything is done (the effect stays
// prepared), OnAfterTransition once everything is idle.
TEST(RunTransition, AnErrorFromAnOuterEventReachesTheCaller) {
    struct Case {
        const char* failAt;
        Log log;
        bool stillPrepared;
    };
    const Case cases[] = {{"before", {"before"}, true}, {"after", {"before", "start", "pass 1", "end", "after"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        TransitionStage st;
        ProbeEffect effect;
        effect.failAt = c.failAt;
        ASSERT_TRUE(effect.PrepareTransition(st.form, kArea));
        EXPECT_THROW(effect.RunTransition(), base::Exception);
        EXPECT_EQ(effect.log, c.log);
        EXPECT_EQ(effect.Prepared, c.stillPrepared);
        // A run that fails in "before" has not started, so the render window from the preparation
        // is still up. In the "after" case the clean-up is already done.
        EXPECT_EQ(RenderWindowCount(), c.stillPrepared ? 1 : 0);
    }
}

}  // namespace
}  // namespace transitions::test
