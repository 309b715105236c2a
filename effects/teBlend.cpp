/*
 * Cross-fades two images by redrawing the whole frame at each step, with an 8x8 mask where the
 * screen is not direct colour. BeginRender picks the step count and prepares what BlendImages
 * needs, RenderFrame passes that on with the current step, and EndRender drops the mask.
 */
#include "effects/teBlend.h"

#include "capture/Bitmaps.h"
#include "capture/ScreenFormat.h"
#include "effects/BlendImages.h"
#include "effects/kernels/teBlndWk.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace effects {

using capture::TTEPixelFormat;

TBlendTransition::TBlendTransition(vcl::TComponent* owner) : TTimedTransitionEffect(owner) {}
TBlendTransition::~TBlendTransition() = default;

vcl::TClass TBlendTransition::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::ClassInfoBuilder<TBlendTransition, TTimedTransitionEffect>("TBlendTransition").Build();
    return &info;
}

TTEPixelFormat TBlendTransition::GetPixelFormat() { return capture::ScreenPixelFormat(false); }

bool TBlendTransition::WorkOnSrcImage() { return !capture::ScreenIsDirectColor(false); }

void TBlendTransition::BeginRender(TTETransitionData& data, int& stepCount) {
    TTimedTransitionEffect::BeginRender(data, stepCount);
    if (data.DirectColor) {
        const bool packed = data.PixelFormat == capture::tepf15Bit || data.PixelFormat == capture::tepf16Bit;
        stepCount = packed ? 32 : 255;
        if (packed) {
            // Widened to 64 bits before multiplying by the height, so a large image's byte count
            // cannot overflow an int.
            const auto bytes = std::int64_t(capture::ScanLineBytes(*data.WorkBitmap, data.PixelFormat, 32)) * data.Height;
            const auto words = bytes / 4;
            // Integer division rounds down: 399 equal words of 400 give 99, so 100 means that all
            // match. An empty image gives 0 instead of dividing by zero.
            EqualWordPercent =
                words == 0 ? 0
                           : int(CountEqualWords(capture::PixelBlock(*data.DstImage, data.Height),
                                                 capture::PixelBlock(*data.SrcImage, data.Height), words) *
                                 100 / words);
        }
    } else {
        // A new bitmap starts white: no cell shows the after image yet.
        DissolveMask = std::make_unique<vcl::TBitmap>();
        DissolveMask->SetMonochrome(true);
        DissolveMask->SetWidth(8);
        DissolveMask->SetHeight(8);
        // One step for each of the mask's 8 x 8 cells.
        stepCount = 64;
    }
    gdi::BitBlt(data.WorkBitmap->Canvas().Handle(), 0, 0, data.Width, data.Height, data.SrcImage->Canvas().Handle(), 0,
                0, gdi::SRCCOPY);
}

void TBlendTransition::EndRender(TTETransitionData& data) {
    // Also reached when BeginRender threw before making the mask; resetting an empty pointer does
    // nothing.
    DissolveMask.reset();
    TTimedTransitionEffect::EndRender(data);
}

void TBlendTransition::RenderFrame(TTETransitionData& data, int step, int stepDelta, int stepCount, int prevStep) {
    TTimedTransitionEffect::RenderFrame(data, step, stepDelta, stepCount, prevStep);
    // An abort noticed by the base call does not stop this blend; the frame loop tests Aborted
    // afterwards and leaves the frame unshown. The mask is null in direct colour.
    BlendImages(*data.WorkBitmap, *data.DstImage, *data.SrcImage, EqualWordPercent, step, data.PixelFormat,
                DissolveMask.get());
    UpdateRect = {0, 0, data.Width, data.Height};
}

void InitializeBlend() {
    transitions::RegisterTransitionEffect(TBlendTransition::StaticClass());
    vcl::RegisterClass(TBlendTransition::StaticClass());
}

}  // namespace effects
