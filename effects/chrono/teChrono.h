#pragma once
// TTEChrono: the transition system's stopwatch. Milliseconds as a double, with pause and
// resume, read from the performance counter, or from the 32-bit multimedia millisecond clock on
// a machine without one (holding a 1 ms timer period request for the object's whole life).
//
// States: stopped (Stopped), running (neither Stopped nor Paused), paused (Paused only). Every
// operation treats "Stopped or Paused" as not running, so Paused left set after Reset behaves as
// stopped. Elapsed allocates nothing and reads the clock once; none of the operations fails.
#include <cstdint>

namespace effects {

class TTEChrono {
public:
    TTEChrono();
    ~TTEChrono();
    TTEChrono(const TTEChrono&) = delete;  // a copy would release the timer period twice
    TTEChrono& operator=(const TTEChrono&) = delete;

    // Begins or resumes; while running the start point stays where it is.
    void Start();
    // Freezes the elapsed time; nothing unless running.
    void Pause();
    // Stops and zeroes.
    void Reset();
    // Milliseconds run so far.
    double Elapsed() const;

    double Accumulated = 0.0;  // ms gathered before the last pause
    bool Paused = false;
    bool Stopped = true;       // not run since creation or the last Reset
    bool HasCounter = false;
    std::int64_t Frequency = 0;     // counts per second, 0 without a counter
    std::int64_t StartReading = 0;  // counter value, or zero-extended 32-bit ms, when the run began

private:
    std::int64_t Reading() const;
};

}  // namespace effects
