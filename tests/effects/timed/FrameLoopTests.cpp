// The paced frame loop against the simulated clock: which steps are drawn, when, and how a pass
// ends.
#include <gtest/gtest.h>

#include "effects/teTimed.h"
#include "tests/support/Images.h"
#include "tests/support/TransitionPass.h"

namespace {

using namespace effects;
using support::Stage;

// Draws nothing; records each frame's step and the time it was asked for, and lets a test give
// every frame a cost in simulated time.
class Recorder : public TTimedTransitionEffect {
public:
    // Only a reference to the stage is kept, so the stage must outlive the recorder.
    Recorder(Stage& stage, int steps) : TTimedTransitionEffect(nullptr), stage_(stage), steps_(steps) {}

    void BeginRender(TTETransitionData& data, int& stepCount) override {
        // The base runs first, so a failure thrown here comes after it has set up its own state,
        // which lets a test check that EndRender still frees it. The step count is then replaced
        // by the test's own.
        TTimedTransitionEffect::BeginRender(data, stepCount);
        if (failInBegin) throw base::Exception("no mask");
        stepCount = steps_;
    }
    void RenderFrame(TTETransitionData& data, int step, int stepDelta, int stepCount, int prevStep) override {
        // The base call comes before any recording, so an abort query made inside it still sees
        // only the earlier frames in steps.
        TTimedTransitionEffect::RenderFrame(data, step, stepDelta, stepCount, prevStep);
        steps.push_back(step);
        deltas.push_back(stepDelta);
        prevSteps.push_back(prevStep);
        // The clock counts nanoseconds. The time is taken before the cost is added, so it marks
        // the start of the frame.
        times.push_back(double(stage_.clock.Peek()) / 1e6);
        presentsBefore.push_back(stage_.host.PresentCount());
        stage_.clock.AdvanceMs(frameCostMs);
    }

    int StepGranularity() override { return granularity; }

    // By default frames take no simulated time, nothing fails and each step may be drawn. A test
    // changes these before Run.
    double frameCostMs = 0;
    bool failInBegin = false;
    int granularity = 1;
    std::vector<int> steps, deltas, prevSteps, presentsBefore;
    std::vector<double> times;

private:
    Stage& stage_;
    int steps_;
};

struct Pass {
    // The effect is built from stage, which is safe to use here because stage is declared, and so
    // constructed, before it.
    explicit Pass(int steps, int ms) : effect(stage, steps) {
        support::ReadyForPasses(stage);
        effect.SetMilliseconds(ms);
        window = support::PlaceRenderWindow(effect, {0, 0, 16, 8});
        // The source and work images are black while the after image has green at 200 everywhere,
        // so a screen that was never updated cannot match it.
        src = support::ScreenBitmap(16, 8, [](int, int) { return base::RGB(0, 0, 0); });
        dst = support::ScreenBitmap(16, 8, [](int x, int) { return base::RGB(std::uint8_t(x * 10), 200, 30); });
        work = support::ScreenBitmap(16, 8, [](int, int) { return base::RGB(0, 0, 0); });
        data = std::make_unique<transitions::TTETransitionData>(16, 8, src.get(), dst.get(), work.get(), window->Canvas(),
                                                               capture::ScreenPixelFormat(false));
        stage.host.ClearPresents();
        // Taken last, so that times measured from start leave out the setup.
        start = NowMs();
    }
    void Run() { effect.RenderTransition(*data); }
    // The simulated clock, in milliseconds.
    double NowMs() const { return double(stage.clock.Peek()) / 1e6; }
    ::testing::AssertionResult ShowsDst() {
        // The expected image is made afresh from the formula and not read from dst, so a pass that
        // damaged dst would be noticed.
        return support::SameImage("after", stage.ScreenImage({0, 0, 16, 8}),
                                  support::MakeImage(16, 8, [](int x, int) { return base::RGB(std::uint8_t(x * 10), 200, 30); }));
    }

    // The order matters at both ends: the effect needs the stage when it is built, and data, which
    // is given raw pointers to the bitmaps, is destroyed before them.
    Stage stage{support::PassScreen()};
    Recorder effect;
    transitions::TTERenderWindow* window;
    std::unique_ptr<vcl::TBitmap> src, dst, work;
    std::unique_ptr<transitions::TTETransitionData> data;
    double start;
};

TEST(FrameLoop, WithoutADurationEveryStepIsDrawnInOrderThenTheAfterImageIsCopied) {
    Pass pass(255, 0);
    pass.Run();
    // Step 255 is the after image itself and is copied, not drawn, which leaves steps 1 to 254 for
    // RenderFrame.
    ASSERT_EQ(pass.effect.steps.size(), 254u);
    for (int i = 0; i < 254; ++i) {
        EXPECT_EQ(pass.effect.steps[i], i + 1);
        EXPECT_EQ(pass.effect.deltas[i], 1);
        EXPECT_EQ(pass.effect.prevSteps[i], i);
        // Each frame was put on the screen before the next was drawn.
        EXPECT_EQ(pass.effect.presentsBefore[i], i);
    }
    EXPECT_EQ(pass.stage.host.PresentCount(), 255) << "254 frames and the final copy";
    EXPECT_TRUE(pass.ShowsDst());
    EXPECT_EQ(pass.effect.FrameBitmap, nullptr);
    EXPECT_EQ(pass.effect.DirtyRects, nullptr) << "EndRender freed the pass's list";
}

// Steps are whole multiples of the granularity, paced or not, and a pass never advances by less;
// the after image ends it all the same.
TEST(FrameLoop, AGranularityAboveOneDrawsOnlyItsMultiples) {
    struct Case {
        int ms;
        double frameCostMs;
    };
    // The three cases are an unpaced pass, a paced one that can draw each multiple, and a paced
    // one whose 30 ms frames force it to skip some.
    for (const Case c : {Case{0, 0}, Case{1000, 0}, Case{1000, 30}}) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms, frames of " << c.frameCostMs << " ms");
        Pass pass(255, c.ms);
        pass.effect.granularity = 4;
        pass.effect.frameCostMs = c.frameCostMs;
        pass.Run();
        const auto& steps = pass.effect.steps;
        ASSERT_FALSE(steps.empty());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i] % 4, 0) << "frame " << i << ": step " << steps[i];
            EXPECT_LT(steps[i], 255);
            // The delta is 4 when no multiple is skipped and a larger one when slow frames make
            // the loop jump ahead.
            EXPECT_GE(pass.effect.deltas[i], 4) << "frame " << i;
            EXPECT_EQ(pass.effect.prevSteps[i], i == 0 ? 0 : steps[i - 1]);
        }
        if (c.frameCostMs == 0) {
            EXPECT_EQ(steps.size(), 63u) << "4, 8, ... 252";
        }
        // The allowed miss is 0 + 15.7 + 1, about 16.7 ms, for free frames and about 46.7 ms for
        // frames of 30 ms.
        if (c.ms > 0) {
            // The last multiple drawn falls within one slot of four steps (or one frame) of the end.
            EXPECT_NEAR(pass.NowMs() - pass.start, c.ms, c.frameCostMs + 4 * 1000.0 / 255 + 1);
        }
        EXPECT_TRUE(pass.ShowsDst());
    }
}

TEST(FrameLoop, CheapFramesArePaddedSoEveryStepFillsTheDuration) {
    Pass pass(255, 1000);
    pass.Run();
    ASSERT_EQ(pass.effect.steps.size(), 254u) << "no step skipped when frames cost nothing";
    for (int i = 0; i < 254; ++i) EXPECT_EQ(pass.effect.steps[i], i + 1);
    const auto& t = pass.effect.times;
    // Each step has a slot of 1000 / 255, about 3.92 ms, and free frames must be held back to fill
    // it.
    for (std::size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], 1000.0 / 255, 0.1) << "frame " << i;
    // The first frame is drawn at once; waiting starts only after it.
    EXPECT_NEAR(t.front() - pass.start, 0.0, 0.1);
    const double end = pass.NowMs() - pass.start;
    // 8 ms is about two step slots.
    EXPECT_NEAR(end, 1000.0, 8.0);
    EXPECT_TRUE(pass.ShowsDst());
}

TEST(FrameLoop, ExpensiveFramesSkipStepsToEndOnTime) {
    Pass pass(255, 1000);
    pass.effect.frameCostMs = 40;
    pass.Run();
    const auto& steps = pass.effect.steps;
    // 1000 ms divided by frames of 40 ms leaves room for about 25 of them.
    EXPECT_NEAR(double(steps.size()), 25.0, 2.0);
    ASSERT_GE(steps.size(), 3u);
    // During a 40 ms frame about 40 / 3.92 = 10.2 steps fall due, so steps advance by about ten.
    // The loop starts at 2, leaving the gap between the first two frames out of this check.
    for (std::size_t i = 2; i < steps.size(); ++i) EXPECT_NEAR(steps[i] - steps[i - 1], 10, 2) << "frame " << i;
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]) << "never a step twice";
    EXPECT_LT(steps.back(), 255);
    const double end = pass.NowMs() - pass.start;
    // The pass may run over by one frame of 40 ms and a little more.
    EXPECT_NEAR(end, 1000.0, 45.0);
    EXPECT_TRUE(pass.ShowsDst());
}

// On a display synchronised to 60 Hz every present waits for the next refresh; frames costing
// 2.3 ms then reach the screen at every refresh of the second, the after image at its end.
TEST(FrameLoop, OnARefreshSynchronisedDisplayEveryRefreshGetsANewFrame) {
    Pass pass(255, 1000);
    constexpr std::int64_t kRefreshNs = 16'666'667;
    pass.stage.host.SetRefreshPeriod(kRefreshNs);
    // At 2.3 ms a frame is ready well before the next refresh 16.7 ms away, so the display sets
    // the rhythm and about four steps pass per refresh.
    pass.effect.frameCostMs = 2.3;
    std::vector<double> shown;
    std::vector<int> steps;
    // The observer is called for the final copy as well, which is why the last recorded step is
    // 255 although RenderFrame never gets it.
    pass.effect.FrameObserver = [&](const TTEPresentedFrame& f) {
        shown.push_back(double(pass.stage.clock.Peek()) / 1e6);
        steps.push_back(f.step);
    };
    pass.Run();
    ASSERT_EQ(shown.size(), 60u) << "a frame at each of the second's 60 refreshes";
    // Presents wait for a refresh, so the first one falls on refresh 1 and not at the start.
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i] - pass.start, double(i + 1) * kRefreshNs / 1e6, 0.01) << "refresh " << i + 1;
    EXPECT_EQ(steps.back(), 255);
    EXPECT_TRUE(pass.ShowsDst());
}

TEST(FrameLoop, AFrameEndingAfterTheDeadlineEndsThePass) {
    Pass pass(255, 100);
    // The first frame alone takes longer than the whole 100 ms, so no second one may follow.
    pass.effect.frameCostMs = 150;
    pass.Run();
    EXPECT_EQ(pass.effect.steps.size(), 1u);
    EXPECT_EQ(pass.stage.host.PresentCount(), 2) << "the one frame and the final copy";
    EXPECT_TRUE(pass.ShowsDst());
}

TEST(FrameLoop, OneStepDrawsNothingButTheFinalCopy) {
    // The drawn steps run from 1 to the count minus one, which is an empty range here, with or
    // without a duration.
    for (int ms : {0, 500}) {
        Pass pass(1, ms);
        pass.Run();
        EXPECT_TRUE(pass.effect.steps.empty()) << ms;
        EXPECT_EQ(pass.stage.host.PresentCount(), 1) << ms;
        EXPECT_TRUE(pass.ShowsDst()) << ms;
    }
}

TEST(FrameLoop, NoStepsEndsWithTheSilentAbort) {
    Pass pass(0, 0);
    // A count of zero leaves RenderTransition by an exception, and the cleanup checked below must
    // have happened on the way out.
    EXPECT_THROW(pass.Run(), base::EAbort);
    EXPECT_EQ(pass.effect.FrameBitmap, nullptr);
    EXPECT_EQ(pass.effect.DirtyRects, nullptr);
}

TEST(FrameLoop, AnAbortInsideAFrameStopsBeforeItIsShown) {
    for (int ms : {0, 1000}) {
        Pass pass(255, ms);
        // An interval of zero lets the query run at each frame instead of only after some time has
        // passed.
        pass.effect.AbortCheckInterval = 0;
        pass.effect.OnAbortQuery = [&pass](vcl::TObject*, transitions::TTransitionEffect*, bool& abort) {
            // The answer is true only while four frames are recorded. Once the fifth is added it
            // is false again, so the pass must remember the abort.
            abort = pass.effect.steps.size() == 4;  // the check of the fifth frame
        };
        pass.effect.AbortChrono->Start();
        pass.Run();
        ASSERT_EQ(pass.effect.steps.size(), 5u) << ms;
        EXPECT_TRUE(pass.effect.Aborted);
        EXPECT_EQ(pass.stage.host.PresentCount(), 4 + 1) << "frame 5 drawn, not shown; then the final copy";
        EXPECT_TRUE(pass.ShowsDst());
    }
}

TEST(FrameLoop, AnErrorInBeginRenderStillEndsThePass) {
    Pass pass(255, 0);
    pass.effect.failInBegin = true;
    // BeginRender throws after its base call, so there is something to free, and the exception
    // must still reach the caller.
    EXPECT_THROW(pass.Run(), base::Exception);
    EXPECT_EQ(pass.effect.DirtyRects, nullptr) << "EndRender freed what BeginRender made";
    EXPECT_EQ(pass.effect.FrameBitmap, nullptr);
    EXPECT_TRUE(pass.effect.steps.empty());
}

TEST(FrameLoop, AnAbortBeforeTheFirstFrameDrawsNothing) {
    Pass pass(255, 0);
    pass.effect.OnAbortQuery = [](vcl::TObject*, transitions::TTransitionEffect*, bool& abort) { abort = true; };
    pass.Run();
    EXPECT_TRUE(pass.effect.steps.empty());
    // Unlike an abort in the middle of a pass, this one does not even copy the after image to the
    // screen.
    EXPECT_EQ(pass.stage.host.PresentCount(), 0);
}

TEST(FrameLoop, AMillisecondClockWithZeroCostFramesStillEnds) {
    Pass pass(255, 300);
    pass.stage.clock.SetHasCounter(false);
    // The chrono is replaced after the counter is switched off, so the new one is built with only
    // the millisecond clock available.
    pass.effect.WaitChrono = std::make_unique<TTEChrono>();
    pass.Run();
    // A step's slot is 300 / 255, about 1.2 ms, close to one tick of this clock, so the test
    // leaves the number of frames open and asks only that some are drawn and the pass ends.
    EXPECT_FALSE(pass.effect.steps.empty());
    EXPECT_TRUE(pass.ShowsDst());
}

}  // namespace
