/*
 * Turns the nanosecond reading of base::Clock() into 100 ns counts and wrapping milliseconds, and
 * keeps a tally of timer period requests. Both readings go through FloorDiv, so they step evenly
 * across zero. The tally stands apart: it changes no clock, and a begin must come before its
 * matching end.
 */
#include "platform/kernel/Clock.h"

#include <map>

#include "platform/base/Clock.h"

namespace kernel {

namespace {

constexpr std::uint32_t kMaxPeriodMs = 1'000'000;

std::map<std::uint32_t, int>& PeriodRequests() {
    static std::map<std::uint32_t, int> requests;
    return requests;
}

// Division that rounds towards minus infinity, so readings keep their order across a
// negative start of a simulated clock.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    // C++ division truncates towards zero, so a negative inexact quotient is one too high: -150 /
    // 100 gives -1 and becomes -2.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

bool QueryPerformanceFrequency(std::int64_t* frequency) {
    if (frequency == nullptr) return false;
    const bool has = base::Clock().HasPerformanceCounter();
    *frequency = has ? kPerformanceFrequency : 0;
    return has;
}

bool QueryPerformanceCounter(std::int64_t* count) {
    if (count == nullptr) return false;
    auto& clock = base::Clock();
    if (!clock.HasPerformanceCounter()) {
        *count = 0;
        return false;
    }
    *count = FloorDiv(clock.NowNs(), 1'000'000'000 / kPerformanceFrequency);
    return true;
}

std::uint32_t timeGetTime() {
    // The first cast lets a negative reading wrap and the second keeps the low 32 bits: -1 ms
    // becomes 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(FloorDiv(base::Clock().NowNs(), 1'000'000)));
}

std::uint32_t GetTickCount() { return timeGetTime(); }

MMRESULT timeBeginPeriod(std::uint32_t periodMs) {
    if (periodMs == 0 || periodMs > kMaxPeriodMs) return TIMERR_NOCANDO;
    ++PeriodRequests()[periodMs];
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(std::uint32_t periodMs) {
    auto& requests = PeriodRequests();
    const auto it = requests.find(periodMs);
    if (it == requests.end()) return TIMERR_NOCANDO;
    // Dropping the entry at zero makes a surplus release fail in the lookup above instead of
    // counting below zero.
    if (--it->second == 0) requests.erase(it);
    return TIMERR_NOERROR;
}

int ActiveTimerPeriodRequests(std::uint32_t periodMs) {
    const auto& requests = PeriodRequests();
    const auto it = requests.find(periodMs);
    return it == requests.end() ? 0 : it->second;
}

int ActiveTimerPeriodRequests() {
    int total = 0;
    for (const auto& [period, count] : PeriodRequests()) total += count;
    return total;
}

}  // namespace kernel
