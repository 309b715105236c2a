#pragma once
// TFlickerFreeTransition: the simplest complete effect. It captures no before image and replaces
// the frozen old look by the new one in a single copy, so the control's own repainting is never
// seen. The framework keeps one shared instance (FlickerFreeTransition) for any caller.
#include "transitions/TransEff.h"

namespace transitions {

class TFlickerFreeTransition : public TTransitionEffect {
public:
    explicit TFlickerFreeTransition(vcl::TComponent* owner);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    void RenderTransition(TTETransitionData& data) override;
    TTEPixelFormat GetPixelFormat() override { return capture::tepfDevice; }
    bool NeedSrcImage() override { return false; }
    std::string GetDescription() const override { return "Flicker free cut"; }
};

// The shared instance: created by InitializeTransitions with no owner and
// FlickerFreeWhenDisabled True, freed by FinalizeTransitions.
extern TFlickerFreeTransition* FlickerFreeTransition;

}  // namespace transitions
