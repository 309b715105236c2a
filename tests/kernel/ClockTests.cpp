/*
 * Checks the performance counter, the millisecond clocks and the timer period requests. The clock
 * tests put a simulated clock, counting in nanoseconds, in force through a ClockScope, so time
 * moves only when a test advances it and exact values can be expected. The timer period test uses
 * no clock; it works on a count of requests that outlives single calls, so it begins and ends at
 * zero.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/base/Clock.h"
#include "platform/kernel/Clock.h"

namespace kernel {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// One count is 100 ns, so a start of 5,000,000 ns reads as 50,000.
TEST(PerformanceCounter, CountsTenMillionPerSecondFromTheClock) {
    base::SimulatedClock clock(5 * kMs);
    base::ClockScope scope(clock);

    std::int64_t frequency = -1;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 10'000'000);

    std::int64_t a = -1, b = -1;
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    EXPECT_EQ(a, 50'000);
    clock.Advance(1'234'567);  // 12345 counts and 67 ns that do not make a count
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_EQ(b - a, 12'345);
}

// The outputs start at -1, so reading 0 afterwards proves that the failing calls wrote to them.
TEST(PerformanceCounter, WithoutCounterBothFailAndGiveZero) {
    base::SimulatedClock clock(123 * kMs, /*hasCounter=*/false);
    base::ClockScope scope(clock);

    std::int64_t frequency = -1, count = -1;
    EXPECT_FALSE(QueryPerformanceFrequency(&frequency));
    EXPECT_FALSE(QueryPerformanceCounter(&count));
    EXPECT_EQ(frequency, 0);
    EXPECT_EQ(count, 0);
    // The millisecond clock runs on regardless.
    EXPECT_EQ(timeGetTime(), 123u);
}

// The start is 7,999,999 ns, one short of 8 ms, so rounding to nearest would already give 8.
TEST(MillisecondClock, TruncatesToWholeMillisecondsAndMatchesTickCount) {
    base::SimulatedClock clock(7 * kMs + kMs - 1);
    base::ClockScope scope(clock);
    EXPECT_EQ(timeGetTime(), 7u);
    EXPECT_EQ(GetTickCount(), 7u);
    clock.Advance(1);
    EXPECT_EQ(timeGetTime(), 8u);
}

// The result is 32 bits wide: 2^32 - 3 ms reads as 0xFFFFFFFD, and three milliseconds later it is
// back at 0.
TEST(MillisecondClock, WrapsAtTwoToTheThirtyTwo) {
    const std::int64_t wrap = std::int64_t{1} << 32;
    base::SimulatedClock clock((wrap - 3) * kMs);
    base::ClockScope scope(clock);

    EXPECT_EQ(timeGetTime(), 0xFFFFFFFDu);
    clock.Advance(3 * kMs);
    EXPECT_EQ(timeGetTime(), 0u);
    clock.Advance(10 * kMs);
    EXPECT_EQ(timeGetTime(), 10u);
}

// Half a millisecond before zero must round down to -1, which reads as 0xFFFFFFFF; the step to 0
// is then 1 in unsigned arithmetic. Rounding towards zero would give 0 both times and lose the
// step.
TEST(MillisecondClock, KeepsOrderForANegativeStart) {
    base::SimulatedClock clock(-kMs / 2);  // half a millisecond before the clock's zero
    base::ClockScope scope(clock);
    const auto before = timeGetTime();
    clock.Advance(kMs / 2);
    EXPECT_EQ(static_cast<std::uint32_t>(timeGetTime() - before), 1u);
}

// Requests are counted separately for each period, and the call without an argument gives their
// total. A refused call must leave the counts as they were.
TEST(TimerPeriod, RequestsNestPerPeriodAndRejectBadCalls) {
    ASSERT_EQ(ActiveTimerPeriodRequests(), 0);

    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(5), TIMERR_NOERROR);
    EXPECT_EQ(ActiveTimerPeriodRequests(1), 2);
    EXPECT_EQ(ActiveTimerPeriodRequests(5), 1);
    EXPECT_EQ(ActiveTimerPeriodRequests(), 3);

    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
    EXPECT_EQ(timeEndPeriod(2), TIMERR_NOCANDO);  // never requested
    EXPECT_EQ(ActiveTimerPeriodRequests(), 3);

    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(ActiveTimerPeriodRequests(1), 1);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);  // one release per request
    EXPECT_EQ(timeEndPeriod(5), TIMERR_NOERROR);
    EXPECT_EQ(ActiveTimerPeriodRequests(), 0);
}

}  // namespace
}  // namespace kernel
