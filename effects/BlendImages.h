#pragma once
// The per-frame entry of the blend kernels on bitmaps: the dissolve on palette screens (when a
// mask is given), the packed kernel in 15/16-bit colour, the true-colour kernel otherwise.
#include "capture/PixelFormat.h"

namespace vcl {
class TBitmap;
}

namespace effects {

// Work, Dst and Src are bitmaps of the same size, all of pixel format `format`; Level is
// 1 <= Level < the effect's step count (64, 32 or 255).
void BlendImages(vcl::TBitmap& work, vcl::TBitmap& dst, vcl::TBitmap& src, int equalPercent, int level,
                 capture::TTEPixelFormat format, vcl::TBitmap* mask);

// The ordered dissolve of Level 1..63: exactly Level cells of every 8x8 tile of Work show Dst.
// The mask keeps its turned cells for the whole pass.
void DissolveFrame(vcl::TBitmap& work, vcl::TBitmap& dst, int level, vcl::TBitmap& mask);

}  // namespace effects
