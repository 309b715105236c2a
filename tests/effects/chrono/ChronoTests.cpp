#include <gtest/gtest.h>

#include <cstdint>

#include "effects/chrono/teChrono.h"
#include "platform/base/Clock.h"
#include "platform/kernel/Clock.h"

namespace effects {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// The state machine behaves the same on both clocks; whole milliseconds keep the values exact
// on the millisecond clock too.
class ChronoOnEitherClock : public ::testing::TestWithParam<bool> {
protected:
    base::SimulatedClock clock{1000 * kMs, /*hasCounter=*/GetParam()};
    base::ClockScope scope{clock};
};

TEST_P(ChronoOnEitherClock, NewOneIsStoppedAtZeroAndPauseOrResetChangeNothing) {
    TTEChrono chrono;
    EXPECT_EQ(chrono.HasCounter, GetParam());
    EXPECT_EQ(chrono.Frequency, GetParam() ? 10'000'000 : 0);
    clock.AdvanceMs(25);
    EXPECT_EQ(chrono.Elapsed(), 0.0);
    chrono.Pause();
    chrono.Reset();
    clock.AdvanceMs(25);
    EXPECT_EQ(chrono.Elapsed(), 0.0);
    EXPECT_TRUE(chrono.Stopped);
    EXPECT_FALSE(chrono.Paused);
    EXPECT_EQ(chrono.Accumulated, 0.0);
    EXPECT_EQ(chrono.StartReading, 0);
}

TEST_P(ChronoOnEitherClock, StartTwiceKeepsTheStartPoint) {
    TTEChrono chrono;
    chrono.Start();
    const auto startReading = chrono.StartReading;
    clock.AdvanceMs(10);
    chrono.Start();
    EXPECT_EQ(chrono.StartReading, startReading);
    clock.AdvanceMs(5);
    EXPECT_EQ(chrono.Elapsed(), 15.0);
}

TEST_P(ChronoOnEitherClock, ResetWhileRunningZeroesUntilTheNextStart) {
    TTEChrono chrono;
    chrono.Start();
    clock.AdvanceMs(40);
    chrono.Reset();
    EXPECT_EQ(chrono.Elapsed(), 0.0);
    clock.AdvanceMs(40);
    EXPECT_EQ(chrono.Elapsed(), 0.0);
    EXPECT_TRUE(chrono.Stopped);
    chrono.Start();
    clock.AdvanceMs(7);
    EXPECT_EQ(chrono.Elapsed(), 7.0);
}

TEST_P(ChronoOnEitherClock, PausedStaysConstantAndResumesFromThere) {
    TTEChrono chrono;
    chrono.Start();
    clock.AdvanceMs(30);
    chrono.Pause();
    EXPECT_TRUE(chrono.Paused);
    EXPECT_EQ(chrono.StartReading, 0);
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMs(1000);
        EXPECT_EQ(chrono.Elapsed(), 30.0);
    }
    chrono.Pause();  // a second pause keeps the value
    EXPECT_EQ(chrono.Elapsed(), 30.0);
    chrono.Start();
    clock.AdvanceMs(20);
    EXPECT_EQ(chrono.Elapsed(), 50.0);  // run, pause, run adds up
    chrono.Pause();
    chrono.Start();
    clock.AdvanceMs(1);
    EXPECT_EQ(chrono.Elapsed(), 51.0);
}

TEST_P(ChronoOnEitherClock, ResetAfterPauseBehavesAsStopped) {
    TTEChrono chrono;
    chrono.Start();
    clock.AdvanceMs(12);
    chrono.Pause();
    chrono.Reset();
    EXPECT_TRUE(chrono.Stopped);
    EXPECT_TRUE(chrono.Paused);  // left set; Stopped decides
    clock.AdvanceMs(12);
    EXPECT_EQ(chrono.Elapsed(), 0.0);
    chrono.Pause();
    EXPECT_EQ(chrono.Elapsed(), 0.0);
    chrono.Start();
    EXPECT_FALSE(chrono.Paused);
    clock.AdvanceMs(3);
    EXPECT_EQ(chrono.Elapsed(), 3.0);
}

TEST_P(ChronoOnEitherClock, ElapsedReadsTheClockOnce) {
    // Every reading of the simulated clock moves it 1 ms on, so a second reading inside Elapsed
    // (or inside Start) would show up in the result.
    TTEChrono chrono;
    clock.SetAutoStep(kMs);
    chrono.Start();
    EXPECT_EQ(chrono.Elapsed(), 1.0);
    EXPECT_EQ(chrono.Elapsed(), 2.0);
    chrono.Pause();  // reads once more: 3 ms
    EXPECT_EQ(chrono.Elapsed(), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Clocks, ChronoOnEitherClock, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Counter" : "MillisecondClock"; });

TEST(ChronoWithCounter, ResolvesCountsWithoutLosingTheLowBits) {
    // Counter values above 2^53 (a machine up for a long time): the difference must be taken on
    // 64 bits before the division, or one count would vanish in rounding.
    base::SimulatedClock clock(std::int64_t{9'000'000'000'000'000'000}, true);
    base::ClockScope scope(clock);
    TTEChrono chrono;
    chrono.Start();
    clock.Advance(100);  // one count
    EXPECT_DOUBLE_EQ(chrono.Elapsed(), 0.0001);
    clock.Advance(1'234'400);
    EXPECT_DOUBLE_EQ(chrono.Elapsed(), 1.2345);
    EXPECT_EQ(kernel::ActiveTimerPeriodRequests(1), 0);  // the counter needs no timer period
}

TEST(ChronoWithoutCounter, MovesInWholeMilliseconds) {
    base::SimulatedClock clock(5 * kMs, false);
    base::ClockScope scope(clock);
    TTEChrono chrono;
    chrono.Start();
    const std::pair<std::int64_t, double> steps[] = {
        {kMs - 1, 0.0}, {1, 1.0}, {kMs * 7 / 10, 1.0}, {kMs * 3 / 10, 2.0}, {kMs * 25 / 10, 4.0}};
    for (const auto& [advance, expected] : steps) {
        clock.Advance(advance);
        EXPECT_EQ(chrono.Elapsed(), expected);
    }
}

TEST(ChronoWithoutCounter, HoldsOneMillisecondPeriodForItsLife) {
    base::SimulatedClock clock(0, false);
    base::ClockScope scope(clock);
    const int before = kernel::ActiveTimerPeriodRequests(1);
    {
        TTEChrono a;
        EXPECT_EQ(kernel::ActiveTimerPeriodRequests(1), before + 1);
        {
            TTEChrono b;
            b.Start();
            b.Reset();
            EXPECT_EQ(kernel::ActiveTimerPeriodRequests(1), before + 2);  // one request per object
        }
        EXPECT_EQ(kernel::ActiveTimerPeriodRequests(1), before + 1);
    }
    EXPECT_EQ(kernel::ActiveTimerPeriodRequests(1), before);
    EXPECT_EQ(kernel::ActiveTimerPeriodRequests(), before);  // and no other period
}

TEST(ChronoWithoutCounter, ClockWrapBetweenStartAndReadingGivesTheTrueTime) {
    const std::int64_t wrap = std::int64_t{1} << 32;
    base::SimulatedClock clock((wrap - 5) * kMs, false);
    base::ClockScope scope(clock);
    TTEChrono chrono;
    chrono.Start();
    EXPECT_EQ(chrono.StartReading, wrap - 5);
    clock.AdvanceMs(4);
    EXPECT_EQ(chrono.Elapsed(), 4.0);
    clock.AdvanceMs(6);  // the 32-bit clock now reads 5
    EXPECT_EQ(kernel::timeGetTime(), 5u);
    EXPECT_EQ(chrono.Elapsed(), 10.0);
    chrono.Pause();
    EXPECT_EQ(chrono.Elapsed(), 10.0);
    chrono.Start();
    clock.AdvanceMs(2);
    EXPECT_EQ(chrono.Elapsed(), 12.0);
}

}  // namespace
}  // namespace effects
