// The screen's pixel format as the engine measures it, on headless screens of every depth, and
// the bitmap preparation rules that follow from it.
#include <gtest/gtest.h>

#include "capture/teRender.h"
#include "platform/vcl/graphics/Graphics.h"
#include "tests/support/Stage.h"

namespace {

using namespace capture;
using base::PixelFormat;

// One pretended screen and the answers expected of it. The storage is how pixels are really kept,
// while planes and bitsPixel are what the device reports; the two may disagree, as in the row that
// stores 555 and says 16.
struct Screen {
    const char* name;
    PixelFormat storage;
    int planes;
    int bitsPixel;
    TTEPixelFormat expected;
    bool paletted;
    bool directColor;
};

class ScreenFormat : public ::testing::TestWithParam<Screen> {};

TEST_P(ScreenFormat, IsMeasuredFromTheScreenDevice) {
    const Screen& s = GetParam();
    // The stage makes its desktop the current one for as long as it lives, so it has to exist
    // before the first reading.
    const support::Stage stage(support::TestScreen(64, 48, s.storage, s.bitsPixel, s.planes));
    // This must be the first reading of the test. It asks for no refresh and still has to get a
    // measured answer, which a refresh made earlier would hide.
    EXPECT_EQ(ScreenPixelFormat(false), s.expected) << "a new desktop is measured at its first reading";

    // Depth is the product of both reported numbers: the planar screen has 4 planes of 1 bit and
    // counts as 4 bits, like the one with 1 plane of 4.
    EXPECT_EQ(ScreenBitsPerPixel(true), s.planes * s.bitsPixel);
    EXPECT_EQ(ScreenPixelFormat(true), s.expected);
    EXPECT_EQ(CachedScreenFormat, s.expected);
    EXPECT_EQ(ScreenIsPaletted(false), s.paletted);
    EXPECT_EQ(ScreenIsDirectColor(false), s.directColor);
    // Later callers get the cached answer without measuring again.
    EXPECT_EQ(ScreenPixelFormat(false), s.expected);
}

// The last two rows share a format and differ in direct colour (2 bits no, 48 bits yes), so that
// flag can't be worked out from the format alone.
INSTANTIATE_TEST_SUITE_P(
    EveryDepth, ScreenFormat,
    ::testing::Values(Screen{"mono", PixelFormat::Mono1, 1, 1, tepf1Bit, false, false},
                      Screen{"vga", PixelFormat::Indexed4, 1, 4, tepf4Bit, false, false},
                      Screen{"vga_planes", PixelFormat::Indexed4, 4, 1, tepf4Bit, false, false},
                      Screen{"palette", PixelFormat::Indexed8, 1, 8, tepf8Bit, true, false},
                      Screen{"rgb555_says_15", PixelFormat::Rgb555, 1, 15, tepf15Bit, false, true},
                      // A 16-bit answer is decided by the pixel test alone.
                      Screen{"rgb555_says_16", PixelFormat::Rgb555, 1, 16, tepf15Bit, false, true},
                      Screen{"rgb565", PixelFormat::Rgb565, 1, 16, tepf16Bit, false, true},
                      Screen{"bgr24", PixelFormat::Bgr24, 1, 24, tepf24Bit, false, true},
                      Screen{"bgrx32", PixelFormat::Bgrx32, 1, 32, tepf32Bit, false, true},
                      // Depths no format describes are taken as true colour.
                      Screen{"two_bits", PixelFormat::Indexed4, 1, 2, tepf24Bit, false, false},
                      Screen{"forty_eight", PixelFormat::Bgrx32, 1, 48, tepf24Bit, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenFormatCache, SixteenBitsWithoutRefreshKeepsTheLastDecision) {
    const support::Stage rgb555(support::TestScreen(PixelFormat::Rgb555, 16, 16, 16));
    ASSERT_EQ(ScreenPixelFormat(true), tepf15Bit);
    // Plants an answer that contradicts the 555 screen. Whichever value comes back then shows
    // whether the cache or the pixels were consulted.
    CachedScreenFormat = tepf16Bit;  // as an earlier pixel test might have decided
    // Refreshing the depth alone must leave the planted format as it is.
    ScreenBitsPerPixel(true);
    EXPECT_EQ(ScreenPixelFormat(false), tepf16Bit) << "no pixel test without a refresh";
    EXPECT_EQ(ScreenPixelFormat(true), tepf15Bit);
}

// What one desktop's screen is says nothing of another's: a desktop made (or one current again)
// is measured at its first reading, the pixel test included; without one the caches read as
// never measured.
TEST(ScreenFormatCache, BelongsToTheDesktopThatMeasuredIt) {
    {
        const support::Stage rgb565(support::TestScreen(PixelFormat::Rgb565, 16, 16, 16));
        ASSERT_EQ(ScreenPixelFormat(true), tepf16Bit);
        {
            // Inner stages take over as the current desktop and hand it back at the end of their
            // block, so the nesting here is what the test depends on.
            const support::Stage palette(support::TestScreen(PixelFormat::Indexed8, 8, 16, 16));
            EXPECT_TRUE(ScreenIsPaletted(false));
            EXPECT_EQ(ScreenPixelFormat(false), tepf8Bit);
        }
        {
            const support::Stage rgb555(support::TestScreen(PixelFormat::Rgb555, 16, 16, 16));
            // The depth is read first on purpose: measuring it must not make the format count as
            // measured too, or the 555 pixels would go untested.
            EXPECT_EQ(ScreenBitsPerPixel(false), 16);
            EXPECT_EQ(ScreenPixelFormat(false), tepf15Bit);
        }
        // The outer desktop's answer has outlived two others measured in between.
        EXPECT_EQ(ScreenPixelFormat(false), tepf16Bit) << "the first desktop again";
        EXPECT_EQ(CachedScreenBits, 16);
    }
    // No stage is left here, so the readings fall back to a depth of 0, no direct colour and the
    // 24-bit format.
    EXPECT_EQ(ScreenBitsPerPixel(false), 0);
    EXPECT_FALSE(ScreenIsDirectColor(false));
    EXPECT_EQ(ScreenPixelFormat(false), tepf24Bit) << "nothing measured";
}

TEST(ScanLineBytes, PadsRowsToTheAlignment) {
    struct Case {
        int width;
        TTEPixelFormat format;
        int bytes;
    };
    // Rows round up to whole 32-bit units. 33 pixels at 1 bit need 33 bits, so 64 are used, or 8
    // bytes; 3 pixels at 24 bits need 72, so 96 are used, or 12 bytes. A width of 0 gives 0.
    const Case cases[] = {{10, tepf1Bit, 4}, {3, tepf24Bit, 12}, {5, tepf16Bit, 12}, {0, tepf32Bit, 0},
                          {33, tepf1Bit, 8}, {7, tepf4Bit, 4},   {9, tepf4Bit, 8},   {5, tepf8Bit, 8},
                          {3, tepf15Bit, 8}, {1, tepf32Bit, 4}};
    for (const Case& c : cases) {
        vcl::TBitmap bitmap;
        // The bitmap stays at 24 bits in every row, which shows that the bytes follow the format
        // passed in and that the bitmap supplies just the width.
        bitmap.SetPixelFormat(vcl::pf24bit);
        bitmap.SetSize(c.width, 1);
        EXPECT_EQ(ScanLineBytes(bitmap, c.format, 32), c.bytes) << c.width << " pixels at format " << int(c.format);
    }
    vcl::TBitmap bitmap;
    bitmap.SetSize(100, 2);
    // These two formats have no fixed number of bits per pixel, so the answer is 0 whatever the
    // width; callers must not take it for a usable row size.
    EXPECT_EQ(ScanLineBytes(bitmap, tepfDevice, 32), 0);
    EXPECT_EQ(ScanLineBytes(bitmap, tepfCustom, 32), 0);
}

TEST(PrepareBitmap, GivesEightBitBitmapsACopyOfTheSystemPalette) {
    support::Stage stage(support::TestScreen(PixelFormat::Indexed8, 8, 32, 32));

    vcl::TBitmap bitmap;
    PrepareBitmap(bitmap, nullptr, 20, 10, tepf8Bit);
    EXPECT_EQ(bitmap.PixelFormat(), vcl::pf8bit);
    EXPECT_EQ(bitmap.Width(), 20);
    EXPECT_EQ(bitmap.Height(), 10);
    ASSERT_NE(bitmap.Palette(), nullptr);
    gdi::PALETTEENTRY entries[256];
    ASSERT_EQ(gdi::GetPaletteEntries(bitmap.Palette(), 0, 256, entries), 256);
    // Compared channel by channel under their names, since the two entry types keep red, green and
    // blue in a different order.
    const auto system = stage.desktop.SystemPalette().Colors();
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(entries[i].peRed, system[i].rgbRed) << i;
        EXPECT_EQ(entries[i].peGreen, system[i].rgbGreen) << i;
        EXPECT_EQ(entries[i].peBlue, system[i].rgbBlue) << i;
    }
}

TEST(PrepareBitmap, TakesTheGivenPaletteOnlyForEightBits) {
    const support::Stage stage(support::TestScreen(PixelFormat::Indexed8, 8, 32, 32));
    gdi::LOGPALETTE log;
    log.palNumEntries = 2;
    log.palPalEntry[0] = {10, 20, 30, 0};
    log.palPalEntry[1] = {40, 50, 60, 0};

    vcl::TBitmap eight;
    gdi::HPALETTE given = gdi::CreatePalette(log);
    // Ownership passes to the bitmap here, so the test doesn't delete this palette itself.
    PrepareBitmap(eight, given, 4, 4, tepf8Bit);
    EXPECT_EQ(eight.Palette(), given) << "the bitmap takes the palette over";

    vcl::TBitmap four;
    gdi::HPALETTE ignored = gdi::CreatePalette(log);
    PrepareBitmap(four, ignored, 4, 4, tepf4Bit);
    EXPECT_NE(four.Palette(), ignored);
    EXPECT_EQ(four.PixelFormat(), vcl::pf4bit);
    // At 4 bits the palette was not taken over, so it still belongs to the caller and has to be
    // deleted here.
    gdi::DeleteObject(ignored);

    vcl::TBitmap mono;
    PrepareBitmap(mono, nullptr, 9, 3, tepf1Bit);
    EXPECT_TRUE(mono.Monochrome());
    EXPECT_EQ(mono.Width(), 9);
}

}  // namespace
