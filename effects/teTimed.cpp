#include "effects/teTimed.h"

#include <cmath>

#include "platform/base/Exception.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace effects {

namespace {

// Nearest integer, ties to even (the rounding mode in force is round-to-nearest).
int RoundEven(float x) { return int(std::nearbyint(x)); }

// A frame cost of 0 (possible on a millisecond clock) would divide by zero; take the smallest
// time the clocks can tell apart instead.
constexpr float kSmallestCost = 1e-4f;

}  // namespace

TTimedTransitionEffect::TTimedTransitionEffect(vcl::TComponent* owner)
    : transitions::TTransitionEffect(owner), WaitChrono(std::make_unique<TTEChrono>()) {}

TTimedTransitionEffect::~TTimedTransitionEffect() { WaitChrono.reset(); }

vcl::TClass TTimedTransitionEffect::StaticClass() {
    using T = TTimedTransitionEffect;
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<T, transitions::TTransitionEffect>("TTimedTransitionEffect")
                                            .Property("Milliseconds", &T::Milliseconds, &T::SetMilliseconds)
                                            .Build();
    return &info;
}

void TTimedTransitionEffect::RenderTransition(TTETransitionData& data) {
    CheckAbort(false);
    if (Aborted) return;
    int stepCount = 0;
    // EndRender also follows a BeginRender that failed half-way: it frees whatever was made.
    struct EndGuard {
        TTimedTransitionEffect& self;
        TTETransitionData& data;
        ~EndGuard() {
            self.EndRender(data);
            self.FrameBitmap = nullptr;
        }
    } guard{*this, data};
    BeginRender(data, stepCount);

    CheckAbort(false);
    if (Aborted) return;
    const int granularity = StepGranularity();
    if (stepCount <= 0) throw base::EAbort();
    FrameBitmap = data.WorkBitmap;
    if (Milliseconds() > 0) {
        RenderTimed(granularity, stepCount, data);
        return;
    }
    // Only a trace needs the time of an unpaced pass.
    TTEChrono clock;
    if (FrameObserver) clock.Start();
    const auto shown = [&](int step) {
        if (FrameObserver) FrameObserver({clock.Elapsed(), step, stepCount});
    };
    for (int step = granularity; step < stepCount; step += granularity) {
        RenderFrame(data, step, granularity, stepCount, step - granularity);
        if (Aborted) break;
        UpdateRenderWindow(false);
        shown(step);
    }
    FinalCopy(data);
    shown(stepCount);
}

void TTimedTransitionEffect::BeginRender(TTETransitionData& data, int&) {
    dirtyRects_ = std::make_unique<transitions::TFCDirtyRects>();
    dirtyRects_->Bounds = {0, 0, data.Width, data.Height};
    DirtyRects = dirtyRects_.get();
}

void TTimedTransitionEffect::EndRender(TTETransitionData&) {
    DirtyRects = nullptr;
    dirtyRects_.reset();
}

void TTimedTransitionEffect::RenderFrame(TTETransitionData&, int, int, int, int) { CheckAbort(true); }

int TTimedTransitionEffect::StepGranularity() { return 1; }

void TTimedTransitionEffect::RenderTimed(int granularity, int stepCount, TTETransitionData& data) {
    const float g = float(granularity);
    const float n = float(stepCount);
    const float total = float(Milliseconds());
    float budget = total / n;
    float inc = n / (total / budget);
    if (g > inc) inc = g;
    if (n < inc) inc = n;
    float presentTime = 0;
    float mark = 0;

    TTEChrono passClock;
    struct ClockGuard {
        TTEChrono& clock;
        TTimedTransitionEffect& self;
        ~ClockGuard() {
            clock.Pause();
            self.FrameBitmap = nullptr;
        }
    } clockGuard{passClock, *this};
    auto reading = [&passClock] { return float(passClock.Elapsed()); };

    int step = RoundEven(inc);
    int prevStep = 0;
    passClock.Start();
    while (step < stepCount) {
        RenderFrame(data, step, step - prevStep, stepCount, prevStep);
        if (Aborted) break;
        prevStep = step;

        // Put the frame on the screen, then wait out what is left of its slot.
        const float t0 = reading();
        UpdateRenderWindow(false);
        const float shownAt = reading();
        const float newPresent = shownAt - t0;
        if (FrameObserver) FrameObserver({shownAt, step, stepCount});
        const float t1 = reading();
        const float wait = (budget - presentTime) - (t1 - mark);
        presentTime = newPresent;
        if (wait > 0) Wait(wait);
        const float waitTime = reading() - t1;
        const float oldMark = mark;
        mark = reading();

        // Adapt the increment to what this frame cost, so the last step falls at the end.
        const float now = reading();
        float frameCost = now - oldMark - waitTime;
        if (frameCost < kSmallestCost) frameCost = kSmallestCost;
        const float rem = float(stepCount - step);
        const float remTime = total - now;
        if (remTime > 0) {
            inc = rem / (remTime / frameCost);
            if (g > inc) {
                inc = g;
            } else if (granularity > 1 && RoundEven(inc) % granularity != 0) {
                inc = float((RoundEven(inc) / granularity + 1) * granularity);
            }
            if (rem < inc) inc = rem;
        } else {
            inc = rem;
        }
        budget = remTime / (rem / inc);

        step = RoundEven(float(step) + inc);
    }
    // The last frame's slot ends one slot before the duration does: the after image waits for
    // it, so the pass lasts Milliseconds rather than one slot less.
    if (!Aborted) {
        const float left = total - presentTime - reading();
        if (left > 0) Wait(left);
    }
    FinalCopy(data);
    if (FrameObserver) FrameObserver({reading(), stepCount, stepCount});
}

void TTimedTransitionEffect::FinalCopy(TTETransitionData& data) {
    const base::RECT all{0, 0, data.Width, data.Height};
    CopyToRenderWindow(data.DstImage->Canvas().Handle(), {&all, 1});
}

void TTimedTransitionEffect::Wait(double ms) {
    WaitChrono->Start();
    while (WaitChrono->Elapsed() < ms) {
    }
    WaitChrono->Reset();
}

}  // namespace effects
