#include "effects/BlendImages.h"

#include "capture/Bitmaps.h"
#include "effects/kernels/teBlndWk.h"
#include "platform/vcl/graphics/Graphics.h"

namespace effects {

void DissolveFrame(vcl::TBitmap& work, vcl::TBitmap& dst, int level, vcl::TBitmap& mask) {
    // The mask is turned through a DC of its own, so no canvas may hold it.
    mask.FreeContext();
    DissolveFrameDC(work.Canvas().Handle(), dst.Canvas().Handle(), work.Width(), work.Height(), level, mask.Handle());
}

void BlendImages(vcl::TBitmap& work, vcl::TBitmap& dst, vcl::TBitmap& src, int equalPercent, int level,
                 capture::TTEPixelFormat format, vcl::TBitmap* mask) {
    if (mask) {
        DissolveFrame(work, dst, level, *mask);
        return;
    }
    const int height = work.Height();
    const std::ptrdiff_t byteCount = std::ptrdiff_t(capture::ScanLineBytes(dst, format, 32)) * height;
    // An image without pixels (zero width or height, or a format without a layout) has no pixel
    // block to ask for.
    const auto storage = capture::StorageOf(format);
    if (byteCount <= 0 || !storage) return;
    BlendPixelBlocks(capture::PixelBlock(work, height), capture::PixelBlock(dst, height), capture::PixelBlock(src, height),
                     byteCount, level, KernelFormatOf(*storage), equalPercent);
}

}  // namespace effects
