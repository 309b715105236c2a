/*
 * Cuts to the new look with one unscaled blit of the destination image onto the pass's target
 * canvas, both from their top left corner.
 */
#include "transitions/FlickerFree.h"

#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace transitions {

TFlickerFreeTransition* FlickerFreeTransition = nullptr;

TFlickerFreeTransition::TFlickerFreeTransition(vcl::TComponent* owner) : TTransitionEffect(owner) {}

vcl::TClass TFlickerFreeTransition::StaticClass() {
    // Built once on the first call, so each call returns the same address and class records can be
    // compared by pointer.
    static const vcl::TClassInfo info =
        vcl::ClassInfoBuilder<TFlickerFreeTransition, TTransitionEffect>("TFlickerFreeTransition").Build();
    return &info;
}

void TFlickerFreeTransition::RenderTransition(TTETransitionData& data) {
    gdi::BitBlt(data.TargetCanvas()->Handle(), 0, 0, data.Width, data.Height, data.DstImage->Canvas().Handle(), 0, 0,
                gdi::SRCCOPY);
}

}  // namespace transitions
