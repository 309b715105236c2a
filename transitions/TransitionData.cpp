/*
 * Bundles one pass's bitmaps, canvas and size, and picks the canvas to draw on.
 */
#include "transitions/TransitionData.h"

#include "capture/ScreenFormat.h"
#include "platform/vcl/graphics/Graphics.h"

namespace transitions {

// Pointers are stored unchecked, so the caller must keep them alive; DirectColor is fixed here.
TTETransitionData::TTETransitionData(int width, int height, vcl::TBitmap* srcImage, vcl::TBitmap* dstImage,
                                     vcl::TBitmap* workBitmap, vcl::TCanvas* canvas, TTEPixelFormat pixelFormat)
    : WorkBitmap(workBitmap), SrcImage(srcImage), DstImage(dstImage), Canvas(canvas), Width(width), Height(height),
      PixelFormat(pixelFormat), DirectColor(capture::ScreenIsDirectColor(false)) {}

// Tests WorkBitmap on each call, so reassigning it redirects later drawing.
vcl::TCanvas* TTETransitionData::TargetCanvas() const { return WorkBitmap ? &WorkBitmap->Canvas() : Canvas; }

}  // namespace transitions
