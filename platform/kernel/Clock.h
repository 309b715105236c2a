#pragma once
// The system's clocks, Win32-shaped, all read from base::Clock(): the performance counter
// (10 MHz: one count every 100 ns), and the multimedia millisecond clock, an unsigned 32-bit
// count that wraps every 2^32 ms. A clock source that reports no performance counter makes the
// counter calls fail; the millisecond clock always runs.
//
// The timer period requests are counted as the system does (they nest, one release per
// request), so tests can check that every request is released.
#include <cstdint>

namespace kernel {

using MMRESULT = std::uint32_t;
inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;

inline constexpr std::int64_t kPerformanceFrequency = 10'000'000;

// True and the counts per second; false and 0 without a performance counter.
bool QueryPerformanceFrequency(std::int64_t* frequency);
// True and the counter now; false and 0 without a performance counter.
bool QueryPerformanceCounter(std::int64_t* count);

// Milliseconds of the clock, modulo 2^32.
std::uint32_t timeGetTime();
std::uint32_t GetTickCount();

// Periods from 1 to 1'000'000 ms are accepted and counted (TIMERR_NOERROR); 0 or a larger
// one, or a release without a matching request, is TIMERR_NOCANDO.
MMRESULT timeBeginPeriod(std::uint32_t periodMs);
MMRESULT timeEndPeriod(std::uint32_t periodMs);

// Requests made and not yet released, for one period or for all.
int ActiveTimerPeriodRequests(std::uint32_t periodMs);
int ActiveTimerPeriodRequests();

}  // namespace kernel
