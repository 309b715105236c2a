// TTimer against the simulated clock: when writes restart the count, when there are no ticks at
// all, errors from a tick, and a system timer that cannot be made.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/kernel/Paths.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "tests/vcl/VclFixture.h"

namespace vcl::test {
namespace {

// The tests give a timer a handler that notes the simulated time of each tick, let the stage's
// clock run on and compare the times or the number of ticks. A count runs only while the timer is
// enabled, has an interval other than 0 and has a handler, so setting the handler is what starts
// it. Errors thrown by a handler are followed to the application's message box, and a limit on the
// desktop's timers brings about the failure to make one.
class TimerTest : public VclTest {
protected:
    TimerTest() : timer(&app) {}
    void Count() {
        timer.SetOnTimer(TNotifyEvent([this](TObject* sender) {
            EXPECT_EQ(sender, &timer);
            ticks.push_back(stage.NowMs());
        }));
    }
    TTimer timer;
    std::vector<double> ticks;
};

TEST_F(TimerTest, ClassDefaultsAndNoTimerWithoutAHandler) {
    // Enabled is true from the start, yet nothing runs: without a handler no system timer is made.
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
    stage.RunFor(2500);
    EXPECT_EQ(stage.desktop.TimerCount(), 0);
}

TEST_F(TimerTest, TicksEveryInterval) {
    // The start is read before Count, since setting the handler begins the first interval.
    const double start = stage.NowMs();
    Count();
    EXPECT_TRUE(timer.Running());
    // The fourth tick would come at 4000 ms, so exactly three fall into this time.
    stage.RunFor(3500);
    EXPECT_EQ(ticks, (std::vector<double>{start + 1000, start + 2000, start + 3000}));
}

// Each write happens 600 ms after the timer was started with 1000 ms; the first tick after it
// tells whether the count restarted.
TEST_F(TimerTest, WritesActOnlyWhenTheValueChanges) {
    struct Case {
        const char* what;
        std::function<void(TTimer&)> write;
        double firstTick;  // ms after the start; 0: no tick within 3 s
    };
    // A restarted count adds the full interval to the 600 ms already gone: 600 + 800 = 1400 for
    // the new interval, 600 + 1000 = 1600 after switching off and on. A write of the value already
    // there leaves the first tick at 1000.
    const Case cases[] = {
        {"same interval", [](TTimer& t) { t.SetInterval(1000); }, 1000},
        {"new interval", [](TTimer& t) { t.SetInterval(800); }, 1400},
        {"interval 0", [](TTimer& t) { t.SetInterval(0); }, 0},
        {"enabled again", [](TTimer& t) { t.SetEnabled(true); }, 1000},
        {"disabled", [](TTimer& t) { t.SetEnabled(false); }, 0},
        {"disabled and enabled", [](TTimer& t) { t.SetEnabled(false); t.SetEnabled(true); }, 1600},
        {"handler removed", [](TTimer& t) { t.SetOnTimer(TNotifyEvent()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTimer t(&app);
        std::vector<double> seen;
        const double start = stage.NowMs();
        TNotifyEvent handler([&](TObject*) { seen.push_back(stage.NowMs() - start); });
        t.SetOnTimer(handler);
        stage.RunFor(600);
        c.write(t);
        if (!t.OnTimer() && std::string(c.what) != "handler removed") t.SetOnTimer(handler);
        // With the 600 ms before the write this makes the 3 s in which a tick may come.
        stage.RunFor(2400);
        if (c.firstTick == 0) {
            EXPECT_TRUE(seen.empty());
        } else {
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.front(), c.firstTick);
        }
        // The handler refers to seen, which is destroyed before t, so the timer is stopped while
        // both exist.
        t.SetEnabled(false);
    }
}

TEST_F(TimerTest, AnErrorInATickIsShownAndTheTimerGoesOn) {
    // The message box takes its caption from this path: the file name without its extension, with
    // only the first letter in upper case.
    kernel::ModuleFileNameScope exe("/opt/show/SlideShow.exe");
    int calls = 0;
    timer.SetInterval(100);
    timer.SetOnTimer(TNotifyEvent([&](TObject*) {
        ++calls;
        // The text has no full stop at its end; the box shows it with one added.
        if (calls == 2) throw base::Exception("Cannot open file \"/x/b.jpg\". No such file");
    }));
    // Ticks fall at 100, 200, 300 and 400 ms. The second one throws, and the two after it show
    // that the timer survived.
    stage.RunFor(450);
    EXPECT_EQ(calls, 4);
    ASSERT_EQ(stage.answered.size(), 1u);
    EXPECT_EQ(stage.answered[0].caption, "Slideshow");
    EXPECT_EQ(stage.answered[0].text, "Cannot open file \"/x/b.jpg\". No such file.");
    EXPECT_EQ(app.ErrorBoxCount(), 1);
    EXPECT_TRUE(timer.Running());
}

TEST_F(TimerTest, AnAbortInATickIsSilent) {
    int calls = 0;
    timer.SetInterval(100);
    timer.SetOnTimer(TNotifyEvent([&](TObject*) {
        ++calls;
        // EAbort ends the handler like any exception but brings up no box, and the ticks go on.
        throw base::EAbort();
    }));
    stage.RunFor(350);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(stage.answered.empty());
    EXPECT_EQ(app.ErrorBoxCount(), 0);
}

TEST_F(TimerTest, NoSystemTimerLeft) {
    stage.desktop.SetTimerLimit(0);
    try {
        // The system timer is made while the handler is being set, so the error comes out of this
        // call.
        Count();
        FAIL() << "a timer past the limit was made";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Not enough timers available");
    }
    EXPECT_FALSE(timer.Running());
    stage.desktop.SetTimerLimit(1000);
    // The handler was kept in spite of the error: without one, the new interval could not start
    // the timer.
    timer.SetInterval(50);  // a change tries again
    EXPECT_TRUE(timer.Running());
}

}  // namespace
}  // namespace vcl::test
