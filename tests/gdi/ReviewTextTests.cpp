// Font heights at the ends of their range: the most negative character height is as valid a
// request as any other (a very large em) and must not overflow while it is turned into pixels.
#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi/Gdi.h"
#include "tests/gdi/text_canvas.h"

namespace gdi {
namespace {

TEST(ReviewText, TheMostNegativeHeightMeasuresWithoutOverflow) {
    testing_canvas::Canvas canvas(4, 4, PixelFormat::Bgrx32, 0xFFFFFF);
    const HFONT font = CreateFontIndirect(LOGFONT{INT_MIN, 400, false, "DejaVu Sans"});
    const HFONT old = SelectObject(canvas.dc(), font);
    TEXTMETRIC huge{};
    EXPECT_TRUE(GetTextMetrics(canvas.dc(), &huge));
    EXPECT_GT(huge.tmHeight, 1000) << "a very large em, not a small or empty one";
    EXPECT_GT(huge.tmAveCharWidth, 100);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
}

}  // namespace
}  // namespace gdi
