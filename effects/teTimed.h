#pragma once
// TTimedTransitionEffect: the base of effects whose animation is a row of numbered steps. The
// effect says how many steps a pass has (BeginRender) and how to draw any one (RenderFrame);
// this class decides which steps are drawn and when, so that a pass lasts Milliseconds. With
// Milliseconds <= 0 every step is drawn as fast as possible; otherwise a pacing loop measures
// each frame's cost, busy-waits when early and skips steps when late, and the last frame falls
// at the end of the duration. Step 0 is the before image and step StepCount the after image:
// neither is ever drawn by RenderFrame; the pass ends with a plain copy of the after image.
#include <functional>
#include <memory>

#include "effects/chrono/teChrono.h"
#include "transitions/TransEff.h"

namespace effects {

using transitions::TTETransitionData;

// A frame that reached the screen during a pass: when (ms on the pass's clock since the pass
// began), the step it shows (StepCount for the after image of the final copy) and the pass's
// step count.
struct TTEPresentedFrame {
    double elapsedMs = 0;
    int step = 0;
    int stepCount = 0;
};
using TTEFrameObserver = std::function<void(const TTEPresentedFrame&)>;

class TTimedTransitionEffect : public transitions::TTransitionEffect {
public:
    explicit TTimedTransitionEffect(vcl::TComponent* owner);
    ~TTimedTransitionEffect() override;

    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    void RenderTransition(TTETransitionData& data) override;

    // ---- Virtual operations added, in their fixed order ----
    // Must set stepCount. The base creates the pass's dirty-rectangle list.
    virtual void BeginRender(TTETransitionData& data, int& stepCount);
    // Runs after every BeginRender, also when the pass fails. The base frees the list.
    virtual void EndRender(TTETransitionData& data);
    // The paced frame loop; ends with the final copy.
    virtual void RenderTimed(int granularity, int stepCount, TTETransitionData& data);
    // Draws the frame of `step` into FrameBitmap and sets UpdateRect. The base only looks for an
    // abort (throttled); overrides call it first.
    virtual void RenderFrame(TTETransitionData& data, int step, int stepDelta, int stepCount, int prevStep);
    // Steps are whole multiples of it; the paced loop never advances by less.
    virtual int StepGranularity();

    // The waits between frames.
    std::unique_ptr<TTEChrono> WaitChrono;
    // Told of every frame right after it reached the screen (traces, tests); neither stored nor
    // assigned with the effect's properties.
    TTEFrameObserver FrameObserver;

protected:
    // Copies the after image onto the render window: the last look of every pass.
    void FinalCopy(TTETransitionData& data);
    // Spins on WaitChrono until `ms` have passed; never sleeps, never handles messages.
    void Wait(double ms);

private:
    std::unique_ptr<transitions::TFCDirtyRects> dirtyRects_;
};

}  // namespace effects
