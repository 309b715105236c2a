// The shared surface-to-RGB conversion: every layout read from hand-made bottom-up surfaces, the
// headless display built from it, and sub-rectangles written at a pitch.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/host/SurfaceConvert.h"
#include "platform/host/headless/HeadlessHost.h"
#include "tests/host/SurfaceFixtures.h"
#include "tests/support/Images.h"

namespace host {
namespace {

using base::PixelFormat;
using base::RGB;
using test::Bgrx;
using test::HandSurface;
using test::Words;

// One pixel layout under test. The name becomes part of the test's own name, so it must be unique
// and hold only letters, digits or underscores, as GoogleTest requires.
struct FormatCase {
    std::string name;
    HandSurface surface;
    std::vector<std::vector<base::COLORREF>> expected;  // top-down
};

// Entries are blue, green, red and a spare byte, while RGB() takes red first. So entry 3, {0x10,
// 0x20, 0x30}, reads as RGB(0x30, 0x20, 0x10), and entry 1 is dark red, not dark blue. Entries 5
// to 14 are black fillers that no pixel uses.
const std::vector<base::RGBQUAD> kTable4 = {
    {0, 0, 0, 0}, {0, 0, 0x80, 0}, {0, 0x80, 0, 0}, {0x10, 0x20, 0x30, 0}, {0xFF, 0, 0, 0}, {0, 0, 0, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0},    {0, 0, 0, 0},    {0, 0, 0, 0},          {0, 0, 0, 0},    {0, 0, 0, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0},    {0, 0, 0, 0},    {0xFF, 0xFF, 0xFF, 0},
};

// Builds each case by hand, with its expected colours written out rather than computed, so the
// converter is not checked against a copy of its own arithmetic. The pixel rows and the expected
// rows are both top-down; HandSurface does the flip to bottom-up.
std::vector<FormatCase> FormatCases() {
    const auto white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    std::vector<FormatCase> cases;
    // Ten pixels of one bit, most significant bit leftmost; the table says 0 = dark blue, 1 = yellow.
    cases.push_back({"Mono1",
                     HandSurface(10, 2, PixelFormat::Mono1, {{0b1010'0000, 0b0100'0000}, {0b0000'0001, 0b1000'0000}},
                                 {{0x80, 0, 0, 0}, {0, 0xFF, 0xFF, 0}}),
                     {}});
    {
        const auto b = RGB(0, 0, 0x80), y = RGB(0xFF, 0xFF, 0);
        // This fills the case pushed last, so it has to stay directly behind the Mono1 push. The
        // first row's bits 1010'0000 01 give y b y b b b b b b y; the six low bits of the second
        // byte lie past the tenth pixel.
        cases.back().expected = {{y, b, y, b, b, b, b, b, b, y}, {b, b, b, b, b, b, b, y, y, b}};
    }
    // Nibbles, high one leftmost; the low half of the last byte of a row is not a pixel.
    cases.push_back({"Indexed4",
                     HandSurface(3, 2, PixelFormat::Indexed4, {{0x12, 0x30}, {0xF4, 0x00}}, kTable4),
                     {{RGB(0x80, 0, 0), RGB(0, 0x80, 0), RGB(0x30, 0x20, 0x10)}, {white, RGB(0, 0, 0xFF), black}}});
    // A table of three entries: index 200 is past its end and reads black.
    cases.push_back({"Indexed8",
                     HandSurface(3, 2, PixelFormat::Indexed8, {{0, 1, 2}, {2, 200, 0}},
                                 {{1, 2, 3, 0}, {0xFF, 0x80, 0x00, 0}, {0x00, 0x00, 0xFF, 0}}),
                     {{RGB(3, 2, 1), RGB(0, 0x80, 0xFF), RGB(0xFF, 0, 0)}, {RGB(0xFF, 0, 0), black, RGB(3, 2, 1)}}});
    // x RRRRR GGGGG BBBBB; bit 15 set must not matter.
    cases.push_back({"Rgb555",
                     HandSurface(3, 2, PixelFormat::Rgb555, {Words({0x7C00, 0x03E0, 0x001F}), Words({0xFFFF, 0x4210, 0x0000})}),
                     {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}, {white, RGB(132, 132, 132), black}}});
    // RRRRR GGGGGG BBBBB; a 6-bit green of 32 widens to 130, 5-bit 16 to 132, 1 to 8.
    cases.push_back({"Rgb565",
                     HandSurface(3, 2, PixelFormat::Rgb565, {Words({0xF800, 0x07E0, 0x001F}), Words({0x8410, 0x0821, 0xFFFF})}),
                     {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}, {RGB(132, 130, 132), RGB(8, 4, 8), white}}});
    // B, G, R bytes; three pixels leave three bytes of padding in each row.
    cases.push_back({"Bgr24",
                     HandSurface(3, 2, PixelFormat::Bgr24, {{1, 2, 3, 0xFF, 0, 0, 0, 0, 0xFF}, {0x10, 0x20, 0x30, 0, 0xFF, 0, 9, 9, 9}}),
                     {{RGB(3, 2, 1), RGB(0, 0, 0xFF), RGB(0xFF, 0, 0)}, {RGB(0x30, 0x20, 0x10), RGB(0, 0xFF, 0), RGB(9, 9, 9)}}});
    // Bgrx() takes colours and stores 0x5A in each fourth byte, which must not show in the result.
    cases.push_back({"Bgrx32",
                     HandSurface(3, 2, PixelFormat::Bgrx32, {Bgrx({RGB(1, 2, 3), RGB(255, 0, 0), RGB(0, 0, 255)}),
                                                             Bgrx({RGB(0, 255, 0), white, RGB(0x12, 0x34, 0x56)})}),
                     {{RGB(1, 2, 3), RGB(255, 0, 0), RGB(0, 0, 255)}, {RGB(0, 255, 0), white, RGB(0x12, 0x34, 0x56)}}});
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase. Failures then print the case's name instead of a dump of its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

// Takes the image size from the number of rows and the length of the first row, so `expected` must
// not be empty and its rows must be equally long; a shorter row would be read past its end.
void ExpectImage(const RgbImage& image, const std::vector<std::vector<base::COLORREF>>& expected, const std::string& name) {
    const auto want = support::MakeImage(int(expected.front().size()), int(expected.size()),
                                         [&](int x, int y) { return expected[std::size_t(y)][std::size_t(x)]; });
    EXPECT_TRUE(support::SameImage(name, image, want));
}

// Since the surface is stored bottom-up and the expected rows are top-down, this checks the row
// flip as well as the colours.
TEST_P(FormatTest, WholeSurfaceConvertsToItsColours) {
    const auto& c = GetParam();
    ExpectImage(ToRgbImage(c.surface.View()), c.expected, c.name);
}

// Sends the same surfaces through a host whose display has the surface's own size and format. The
// presented rectangle covers the whole surface, so the last frame must equal the direct conversion
// pixel for pixel.
TEST_P(FormatTest, HeadlessDisplayShowsAFullPresent) {
    const auto& c = GetParam();
    HeadlessHost h({c.surface.width, c.surface.height, c.surface.format, 1, base::BitsPerPixel(c.surface.format)});
    h.Present(c.surface.View(), {0, 0, c.surface.width, c.surface.height});
    ExpectImage(h.LastFrame(), c.expected, c.name);
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, FormatTest, ::testing::ValuesIn(FormatCases()),
                         [](const auto& info) { return info.param.name; });

// The rectangle {1, 1, 4, 3} excludes its right and bottom edges, so it covers 3 x 2 pixels. They
// land at the start of `dst`, not at their place in the surface, and successive rows are `pitch`
// elements apart.
TEST(ConvertRect, WritesOnlyTheRectangleAtThePitch) {
    // 5 x 3 Indexed8 whose index is 10 * y + x, a grey ramp table.
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < 3; ++y) rows.push_back({std::uint8_t(10 * y), std::uint8_t(10 * y + 1), std::uint8_t(10 * y + 2),
                                                std::uint8_t(10 * y + 3), std::uint8_t(10 * y + 4)});
    std::vector<base::RGBQUAD> grey(256);
    // With equal channels an index is its own brightness, so a wrong pixel's value tells which
    // source position it came from.
    for (int i = 0; i < 256; ++i) grey[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    const HandSurface s(5, 3, PixelFormat::Indexed8, rows, grey);

    // The top byte is set here but zero in each expected pixel, so a written pixel cannot pass for
    // an untouched one.
    const std::uint32_t kUntouched = 0xDEADBEEF;
    constexpr int pitch = 7;
    std::vector<std::uint32_t> dst(pitch * 3, kUntouched);
    ConvertRect(s.View(), {1, 1, 4, 3}, dst.data(), pitch);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < pitch; ++x) {
            const auto got = dst[std::size_t(y * pitch + x)];
            // Outside this block lie the four spare columns of the first two rows and the whole
            // third row, which catch writes that run too wide or too far down.
            if (y < 2 && x < 3) {
                // Adding 1 to both x and y undoes the rectangle's offset. For x = 2, y = 1 the
                // index is 10 * 2 + 2 + 1 = 23, or 0x17, so the pixel must be 0x171717.
                const std::uint32_t v = std::uint32_t(10 * (y + 1) + x + 1);
                EXPECT_EQ(got, v << 16 | v << 8 | v) << x << "," << y;
            } else {
                EXPECT_EQ(got, kUntouched) << x << "," << y;
            }
        }
}

// Only the surface's 4 x 3 size matters here, not its pixels. The first rectangle overhangs on the
// left, top and bottom and is cut to the edges. The second starts at x = 4, just past the last
// column, and must come back as the default rectangle rather than an empty one at x = 4.
TEST(ConvertRect, ClipToSurfaceKeepsThePartOnScreen) {
    const HandSurface s(4, 3, PixelFormat::Bgrx32, {Bgrx({0, 0, 0, 0}), Bgrx({0, 0, 0, 0}), Bgrx({0, 0, 0, 0})});
    EXPECT_EQ(ClipToSurface(s.View(), {-2, -1, 2, 9}), (base::RECT{0, 0, 2, 3}));
    EXPECT_EQ(ClipToSurface(s.View(), {4, 0, 8, 3}), (base::RECT{}));
}

TEST(CheckSurface, RejectsUnusableViews) {
    std::vector<std::uint8_t> bits(64);
    struct Bad {
        const char* what;
        SurfaceView view;
    };
    // A view lists its bits, bytes per row, width, height, format and colours. Four Bgrx32 pixels
    // need 16 bytes, so 12 is too short; three Indexed8 pixels fit in 3 bytes, but rows are padded
    // to a multiple of 4, so 3 is refused too.
    const Bad cases[] = {
        {"negative width", {bits.data(), 16, -1, 2, PixelFormat::Bgrx32, {}}},
        {"no bits", {nullptr, 16, 4, 2, PixelFormat::Bgrx32, {}}},
        {"short rows", {bits.data(), 12, 4, 2, PixelFormat::Bgrx32, {}}},
        {"rows unpadded", {bits.data(), 3, 3, 2, PixelFormat::Indexed8, {}}},
        {"bad format", {bits.data(), 16, 4, 2, static_cast<PixelFormat>(7), {}}},
    };
    for (const auto& c : cases) EXPECT_THROW(CheckSurface(c.view), base::Exception) << c.what;
    // Null bits are accepted when the surface has no pixels to read.
    EXPECT_NO_THROW(CheckSurface({nullptr, 0, 0, 0, PixelFormat::Bgrx32, {}}));
    // The same three-pixel rows as in "rows unpadded", now with their padding byte, pass.
    EXPECT_NO_THROW(CheckSurface({bits.data(), 4, 3, 2, PixelFormat::Indexed8, {}}));
}

}  // namespace
}  // namespace host
