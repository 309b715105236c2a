#pragma once
// TTETransitionData: what RunTransition hands an effect for one pass — the look to leave, the
// look to reach, where to compose and where to show, the size of the render window, and the pixel
// format of every bitmap the framework made for the pass. It owns nothing.
#include <cstdint>

#include "capture/PixelFormat.h"

namespace vcl {
class TBitmap;
class TCanvas;
}  // namespace vcl

namespace transitions {

using capture::TTEPixelFormat;

class TTETransitionData {
public:
    // DirectColor is read from the screen (the cached format) by the constructor itself.
    TTETransitionData(int width, int height, vcl::TBitmap* srcImage, vcl::TBitmap* dstImage, vcl::TBitmap* workBitmap,
                      vcl::TCanvas* canvas, TTEPixelFormat pixelFormat);

    // The work bitmap's canvas when there is one, otherwise the render window's. Every pass ends
    // with its final image on this canvas.
    vcl::TCanvas* TargetCanvas() const;

    vcl::TBitmap* WorkBitmap;
    vcl::TBitmap* SrcImage;
    vcl::TBitmap* DstImage;
    vcl::TCanvas* Canvas;      // the render window's
    std::int32_t Width;        // the render window's, not the bitmaps' (those may be wider)
    std::int32_t Height;
    TTEPixelFormat PixelFormat;
    bool DirectColor;          // the screen has more than 8 bits per pixel
};

}  // namespace transitions
