// Where a picture is drawn on the screen.
#include <gtest/gtest.h>

#include "platform/vcl/graphics/FitRect.h"

namespace vcl {
namespace {

struct FitCase {
    int W, H, w, h;
    base::RECT expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.w << "x" << c.h << " on " << c.W << "x" << c.H; }

class FitRule : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRule, GivesTheRectangleToThePixel) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitPictureRect(c.W, c.H, c.w, c.h), c.expected)
        << c.w << "x" << c.h << " on " << c.W << "x" << c.H;
}

INSTANTIATE_TEST_SUITE_P(Table, FitRule, ::testing::Values(
    FitCase{1920, 1080, 4000, 3000, {240, 0, 240 + 1439, 1080}},
    FitCase{1366, 768, 800, 600, {171, 0, 171 + 1023, 768}},
    FitCase{1920, 1080, 600, 800, {555, 0, 555 + 810, 1080}},
    FitCase{1920, 1080, 16, 16, {420, 0, 1500, 1080}},
    FitCase{1024, 768, 3, 2, {0, 43, 1024, 43 + 682}},
    // Wide picture on a tall client: the width fits, the height follows.
    FitCase{1080, 1920, 1920, 1080, {0, 656, 1080, 656 + 607}},
    // Tall picture on a narrow client: the second branch cuts the width back.
    FitCase{500, 1000, 600, 800, {0, 167, 500, 167 + 666}},
    // Exactly the client's shape.
    FitCase{1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
    // A panorama wider than the screen's shape.
    FitCase{1920, 1080, 3000, 800, {0, 284, 1920, 284 + 512}},
    // No size: the whole client.
    FitCase{800, 600, 0, 0, {0, 0, 800, 600}}, FitCase{800, 600, 100, 0, {0, 0, 800, 600}},
    FitCase{800, 600, -5, 10, {0, 0, 800, 600}}));

// 4000/3000 rounds to a double just below 4/3; 1080 times it is 1439.99999999999997...:
// extended precision keeps that below 1440, a plain double product rounds up to it.
TEST(FitRule, ExtendedPrecisionIsWhatGivesOnePixelLess) {
    const double a = 4000.0 / 3000.0;
    volatile double plain = 1080.0 * a;
    EXPECT_EQ(int(plain), 1440) << "the premise: plain double arithmetic overshoots";
    EXPECT_EQ(FitPictureRect(1920, 1080, 4000, 3000).right - FitPictureRect(1920, 1080, 4000, 3000).left, 1439);
}

}  // namespace
}  // namespace vcl
