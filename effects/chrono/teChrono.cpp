/*
 * Measures running time by adding the span since the last start to the total kept from earlier
 * runs; one clock, chosen at construction, serves every reading.
 */
#include "effects/chrono/teChrono.h"

#include "platform/kernel/Clock.h"

namespace effects {

TTEChrono::TTEChrono() {
    HasCounter = kernel::QueryPerformanceFrequency(&Frequency);
    if (!HasCounter) kernel::timeBeginPeriod(1);
}

TTEChrono::~TTEChrono() {
    if (!HasCounter) kernel::timeEndPeriod(1);
}

std::int64_t TTEChrono::Reading() const {
    if (HasCounter) {
        std::int64_t count = 0;
        kernel::QueryPerformanceCounter(&count);
        return count;
    }
    return static_cast<std::int64_t>(kernel::timeGetTime());
}

void TTEChrono::Start() {
    if (!Stopped && !Paused) return;
    // Accumulated is left alone, so a resumed run adds to it.
    StartReading = Reading();
    Stopped = false;
    Paused = false;
}

void TTEChrono::Pause() {
    if (Stopped || Paused) return;
    // Has to precede setting Paused, after which Elapsed would return the old total.
    Accumulated = Elapsed();
    Paused = true;
    StartReading = 0;
}

void TTEChrono::Reset() {
    // Leaves Paused set if the watch was running; Start clears both flags.
    Pause();
    Accumulated = 0.0;
    Stopped = true;
}

double TTEChrono::Elapsed() const {
    if (Stopped || Paused) return Accumulated;
    const std::int64_t now = Reading();
    if (HasCounter) {
        const long double ticks = static_cast<long double>(now - StartReading);
        return static_cast<double>(ticks * 1000.0L / static_cast<long double>(Frequency) + Accumulated);
    }
    // Both readings are 32-bit clock values; a reading below the start means the clock wrapped
    // in between, and the true distance is the difference modulo 2^32.
    std::int64_t ms = now - StartReading;
    // A start of 4294967290 and a reading of 10 differ by -4294967280; adding 2^32 gives 16 ms.
    if (ms < 0) ms += std::int64_t{1} << 32;
    return static_cast<double>(ms) + Accumulated;
}

}  // namespace effects
