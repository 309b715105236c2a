#pragma once
// The desktop's one clock: a steady nanosecond counter. The performance counter, the millisecond
// clock and every wait for a deadline read it, so a test that installs a SimulatedClock controls
// all time the system sees. Install with ClockScope; Clock() is the one accessor.
#include <cstdint>
#include <limits>

namespace base {

inline constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Nanoseconds since an arbitrary start; never decreases.
    virtual std::int64_t NowNs() = 0;
    // Blocks (real clock) or jumps (simulated clock) until NowNs() >= deadlineNs.
    virtual void SleepUntil(std::int64_t deadlineNs) = 0;
    // False simulates a machine without a high-resolution performance counter.
    virtual bool HasPerformanceCounter() const { return true; }
    // True when time moves only when told: a waiting host jumps instead of sleeping.
    virtual bool IsSimulated() const { return false; }
};

// std::chrono::steady_clock.
class SteadyClock final : public ClockSource {
public:
    std::int64_t NowNs() override;
    void SleepUntil(std::int64_t deadlineNs) override;
};

// Time moves only when the test says (Advance, SetNow, SleepUntil), or by a fixed step on every
// reading when AutoStep is set.
class SimulatedClock final : public ClockSource {
public:
    explicit SimulatedClock(std::int64_t startNs = 0, bool hasCounter = true) : now_(startNs), hasCounter_(hasCounter) {}
    std::int64_t NowNs() override;
    void SleepUntil(std::int64_t deadlineNs) override;
    bool HasPerformanceCounter() const override { return hasCounter_; }
    bool IsSimulated() const override { return true; }

    void Advance(std::int64_t ns) { now_ += ns; }
    void AdvanceMs(double ms) { now_ += static_cast<std::int64_t>(ms * 1e6); }
    void SetNow(std::int64_t ns) { if (ns > now_) now_ = ns; }
    std::int64_t Peek() const { return now_; }  // reads without stepping
    void SetAutoStep(std::int64_t ns) { autoStep_ = ns; }
    void SetHasCounter(bool has) { hasCounter_ = has; }

private:
    std::int64_t now_;
    std::int64_t autoStep_ = 0;
    bool hasCounter_;
};

// The clock in force (a process-wide SteadyClock unless a ClockScope is active).
ClockSource& Clock();

// Installs a clock for its lifetime; scopes nest.
class [[nodiscard]] ClockScope {
public:
    explicit ClockScope(ClockSource& clock);
    ~ClockScope();
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;

private:
    ClockSource* previous_;
};

}  // namespace base
