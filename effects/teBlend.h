#pragma once
// TBlendTransition: the alpha-blend cross-fade. On screens of more than 8 bits per pixel every
// frame is a smooth mix of the before and after images (32 steps in 15/16-bit colour, 255 in
// true colour); on palette screens an ordered 8x8 dissolve with 64 steps. The before image is
// always copied from the screen, and the work bitmap starts as a copy of it.
#include <memory>

#include "effects/teTimed.h"

namespace effects {

class TBlendTransition : public TTimedTransitionEffect {
public:
    explicit TBlendTransition(vcl::TComponent* owner);
    ~TBlendTransition() override;

    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    transitions::TTEPixelFormat GetPixelFormat() override;
    bool CanPaintSrcImage() override { return false; }
    bool NeedWorkBitmap() override { return true; }
    bool WorkOnSrcImage() override;
    std::string GetDescription() const override { return "Alpha blend"; }

    void BeginRender(TTETransitionData& data, int& stepCount) override;
    void EndRender(TTETransitionData& data) override;
    void RenderFrame(TTETransitionData& data, int step, int stepDelta, int stepCount, int prevStep) override;

    // The dissolve's 8x8 mask: only during a pass on a palette screen.
    std::unique_ptr<vcl::TBitmap> DissolveMask;
    // Share of 32-bit words equal in the before and after images, whole per cent (15/16-bit).
    int EqualWordPercent = 0;
};

// The module's start-up: registers TBlendTransition with the framework and the class registry.
void InitializeBlend();

}  // namespace effects
