/*
 * Supplies nanosecond time through one replaceable source, either the system's steady clock or a
 * simulated one that moves when read or slept on.
 */
#include "platform/base/Clock.h"

#include <chrono>
#include <thread>

namespace base {

std::int64_t SteadyClock::NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::SleepUntil(std::int64_t deadlineNs) {
    if (deadlineNs == kNoDeadline) return;  // nothing to wait for: callers loop on their own events
    const auto now = NowNs();
    if (deadlineNs > now) std::this_thread::sleep_for(std::chrono::nanoseconds(deadlineNs - now));
}

std::int64_t SimulatedClock::NowNs() {
    // Returns the time before stepping: from 100 with a step of 5, two reads give 100 and 105.
    const auto t = now_;
    now_ += autoStep_;
    return t;
}

void SimulatedClock::SleepUntil(std::int64_t deadlineNs) {
    if (deadlineNs != kNoDeadline) SetNow(deadlineNs);
}

namespace {
SteadyClock gSteady;
ClockSource* gCurrent = &gSteady;
}  // namespace

ClockSource& Clock() { return *gCurrent; }

// Scopes must end in reverse order of creation, since each restores the source it found.
ClockScope::ClockScope(ClockSource& clock) : previous_(gCurrent) { gCurrent = &clock; }
ClockScope::~ClockScope() { gCurrent = previous_; }

}  // namespace base
