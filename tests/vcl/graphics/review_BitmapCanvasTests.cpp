// A bitmap's canvas made while the bitmap was still empty must draw into the pixels the bitmap
// gets later, not into the placeholder the memory DC started with.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {
namespace {

std::uint32_t Pixel32(TBitmap& b, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, b.ScanLine(y) + x * 4, 4);
    return v & 0xFFFFFF;
}

TEST(ReviewBitmapCanvas, ACanvasMadeBeforeTheSizeDrawsIntoTheSizedBitmap) {
    const gdi::ObjectCounts before = gdi::LiveObjects();
    {
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        TCanvas& c = b.Canvas();
        ASSERT_NE(c.Handle(), nullptr);  // the DC exists before the bitmap has pixels
        b.SetSize(4, 3);
        EXPECT_EQ(gdi::GetCurrentBitmap(c.Handle()), b.Handle());
        c.Brush().SetColor(clRed);
        c.FillRect({0, 0, 4, 3});
        EXPECT_EQ(Pixel32(b, 0, 0), 0xFF0000u);
        EXPECT_EQ(Pixel32(b, 3, 2), 0xFF0000u);
        EXPECT_EQ(c.Pixel(2, 1), TColor(clRed));

        // Emptied and sized again: the same holds.
        b.SetSize(0, 0);
        ASSERT_NE(c.Handle(), nullptr);
        b.SetSize(2, 2);
        c.Brush().SetColor(clBlue);
        c.FillRect({0, 0, 2, 2});
        EXPECT_EQ(Pixel32(b, 1, 1), 0x0000FFu);
    }
    const gdi::ObjectCounts after = gdi::LiveObjects();
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.brushes, before.brushes);
}

}  // namespace
}  // namespace vcl
