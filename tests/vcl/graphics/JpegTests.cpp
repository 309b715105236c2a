// JPEG pictures: header at load, decoding at the first draw, errors, colour handling.
#include <gtest/gtest.h>

#include <jerror.h>

#include <cstdlib>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/graphics/Jpeg.h"
#include "tests/vcl/graphics/JpegFiles.h"

namespace vcl {
namespace {

using test::EncodeJpeg;
using test::JpegRecipe;
using test::FlatJpeg;

// Without a display of its own a test sees a 32-bit screen.
class Jpeg : public ::testing::Test {
protected:
    // Pixels are stored blue, green, red while Rgb lists red first, so the indexes run backwards.
    // JPEG is lossy, so decoded pixels get a tolerance; callers pass 0 for pixels that no decoded
    // picture has touched.
    static void ExpectNear(const std::uint8_t* bgr, test::Rgb c, int tolerance, const std::string& where) {
        EXPECT_NEAR(bgr[2], c.r, tolerance) << where;
        EXPECT_NEAR(bgr[1], c.g, tolerance) << where;
        EXPECT_NEAR(bgr[0], c.b, tolerance) << where;
    }
    static int CodeOf(const EJPEG& e) { return e.MessageCode; }
};

struct HeaderCase {
    const char* name;
    int width, height, components;
    bool progressive;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// HeaderCase.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one that comes from Jpeg.
class JpegHeaderFields : public Jpeg, public ::testing::WithParamInterface<HeaderCase> {};

// Decoded() is asked last on purpose: it is still false after the size, colour and encoding
// getters have run, which shows that none of them set off decoding.
TEST_P(JpegHeaderFields, AreReadAtLoadWithoutDecoding) {
    const HeaderCase& c = GetParam();
    JpegRecipe recipe;
    recipe.width = c.width;
    recipe.height = c.height;
    recipe.components = c.components;
    recipe.progressive = c.progressive;
    // The products wrap in a byte, for instance 39 * 7 = 273 becomes 17 in the 40-pixel case. That
    // does no harm, as only header fields are compared here.
    recipe.pixel = [](int x, int y) { return std::array<std::uint8_t, 4>{std::uint8_t(x * 7), std::uint8_t(y * 5), 90, 20}; };
    TJPEGImage image;
    image.LoadFromData(EncodeJpeg(recipe));
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    EXPECT_EQ(image.Grayscale(), c.components == 1);
    EXPECT_EQ(image.ProgressiveEncoding(), c.progressive);
    EXPECT_FALSE(image.Empty());
    EXPECT_FALSE(image.Decoded());
}

// The names become part of the test names, so they have to be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, JpegHeaderFields, ::testing::Values(
    HeaderCase{"Rgb3x2", 3, 2, 3, false}, HeaderCase{"Gray16", 16, 16, 1, false},
    HeaderCase{"Progressive", 40, 30, 3, true}, HeaderCase{"GrayProgressive", 17, 9, 1, true},
    HeaderCase{"Cmyk", 8, 8, 4, false}, HeaderCase{"Tall", 6, 80, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

// 19 x 11 is no multiple of the 8-pixel JPEG block in either direction, so the last column and row
// come from blocks that are only partly used. Baseline and progressive files have to give the same
// result.
TEST_F(Jpeg, FlatColourDecodesTo24BitBgrRows) {
    for (bool progressive : {false, true}) {
        TJPEGImage image;
    image.LoadFromData(FlatJpeg(19, 11, {200, 100, 50}, progressive));
        TBitmap* bitmap = image.Bitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(image.Decoded());
        EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
        ASSERT_EQ(bitmap->Width(), 19);
        ASSERT_EQ(bitmap->Height(), 11);
        for (int y : {0, 5, 10})
            for (int x : {0, 9, 18})
                ExpectNear(bitmap->ScanLine(y) + x * 3, {200, 100, 50}, 2, "pixel " + std::to_string(x) + "," + std::to_string(y));
        // Compares pointers: a second call that decoded again into a new bitmap would normally
        // show up as a different address.
        EXPECT_EQ(image.Bitmap(), bitmap) << "decoded once and kept";
    }
}

// Rows 2 and 13 keep well away from the colour change at row 8, where compression may blend the
// two halves. Rows handed over bottom-up would swap red and blue.
TEST_F(Jpeg, RowsComeTopDown) {
    JpegRecipe recipe;
    recipe.width = 8;
    recipe.height = 16;
    recipe.pixel = [](int, int y) { return y < 8 ? std::array<std::uint8_t, 4>{255, 0, 0, 0} : std::array<std::uint8_t, 4>{0, 0, 255, 0}; };
    TJPEGImage image;
    image.LoadFromData(EncodeJpeg(recipe));
    TBitmap* bitmap = image.Bitmap();
    ExpectNear(bitmap->ScanLine(2), {255, 0, 0}, 3, "top is red");
    ExpectNear(bitmap->ScanLine(13), {0, 0, 255}, 3, "bottom is blue");
}

// The ramp runs from 0 in column 0 to 63 * 4 = 252 in column 63, so the picture needs a wide range
// of greys from its palette.
TEST_F(Jpeg, GrayscaleDecodesTo8BitsWithAtMost236Colours) {
    JpegRecipe recipe;
    recipe.width = 64;
    recipe.height = 8;
    recipe.components = 1;
    recipe.pixel = [](int x, int) { return std::array<std::uint8_t, 4>{std::uint8_t(x * 4), 0, 0, 0}; };
    TJPEGImage image;
    image.LoadFromData(EncodeJpeg(recipe));
    TBitmap* bitmap = image.Bitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
    gdi::HPALETTE palette = bitmap->Palette();
    ASSERT_NE(palette, nullptr);
    // The image hands out the bitmap's own palette handle and not a copy, so the two compare
    // equal.
    EXPECT_EQ(image.Palette(), palette);
    gdi::PALETTEENTRY entries[256];
    const int n = gdi::GetPaletteEntries(palette, 0, 256, entries);
    EXPECT_GT(n, 200);
    EXPECT_LE(n, 236);
    // Equal red, green and blue in an entry make it a pure grey; a tinted entry would colour a
    // grayscale picture.
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(entries[i].peRed, entries[i].peGreen);
        EXPECT_EQ(entries[i].peRed, entries[i].peBlue);
    }
    // The colour table follows the palette; the left end is dark, the right end light.
    const auto colors = gdi::BitmapOf(bitmap->Handle()).Colors();
    // An 8-bit pixel is an index, so its brightness has to be looked up in the colour table.
    // Column 1 was encoded as 4 and column 62 as 248, which leaves room on both sides for loss and
    // for rounding to the palette.
    EXPECT_LT(colors[bitmap->ScanLine(4)[1]].rgbRed, 16);
    EXPECT_GT(colors[bitmap->ScanLine(4)[62]].rgbRed, 230);
}

TEST_F(Jpeg, ColourFilesOnAPaletteScreenDecodeTo8Bits) {
    // The display has to be in place before Bitmap() is called, because the screen depth decides
    // the format the picture is decoded to. The same flat colour file gives 24 bits on the default
    // screen.
    const test::ScopedDisplay display(1, 8, gdi::PixelFormat::Indexed8);
    TJPEGImage image;
    image.LoadFromData(FlatJpeg(16, 16, {0, 0, 255}));
    TBitmap* bitmap = image.Bitmap();
    EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
    const auto colors = gdi::BitmapOf(bitmap->Handle()).Colors();
    EXPECT_LE(colors.size(), 256u);
    gdi::PALETTEENTRY entries[256];
    EXPECT_LE(gdi::GetPaletteEntries(bitmap->Palette(), 0, 256, entries), 236);
    // The limits are loose because the pixel takes a palette colour near pure blue, not the exact
    // value.
    const base::RGBQUAD c = colors[bitmap->ScanLine(8)[8]];
    EXPECT_GT(c.rgbBlue, 200);
    EXPECT_LT(c.rgbRed, 40);
}

// Follows the depth through three states: a display that goes away, no display, and a new display.
// Registering or removing one brings a fresh reading, while a change inside the registered one
// does not.
TEST_F(Jpeg, TheScreenDepthIsReadOncePerDisplay) {
    {
        // The inner scope matters: its end unregisters the display, so the next reading finds
        // none.
        const test::ScopedDisplay shallow(1, 8, gdi::PixelFormat::Indexed8);
        EXPECT_EQ(JpegScreenBits(), 8);
    }
    EXPECT_EQ(JpegScreenBits(), 32) << "no display: read afresh";
    test::ScopedDisplay planes(4, 1, gdi::PixelFormat::Indexed4);
    EXPECT_EQ(JpegScreenBits(), 4) << "planes times bits";
    // Changes only what the display reports and does not register it again, so the depth read
    // before, 4, still holds.
    planes.Report(1, 32);
    EXPECT_EQ(JpegScreenBits(), 4) << "kept, not read again, while the display stays";
}

struct ModeCase {
    int screenBits, bitmapBits, mode;
};

// Halftone needs both conditions. 16 against 24 is below the bitmap but not shallow, and 8 against
// 8 is shallow but not below the bitmap, so both keep COLORONCOLOR; 8 against 24 meets both.
TEST(JpegDrawMode, HalftoneOnlyOnShallowScreensBelowTheBitmap) {
    const ModeCase cases[] = {
        {32, 24, gdi::COLORONCOLOR}, {24, 24, gdi::COLORONCOLOR}, {16, 24, gdi::COLORONCOLOR},
        {16, 8, gdi::COLORONCOLOR},  {8, 8, gdi::COLORONCOLOR},   {8, 24, gdi::HALFTONE},
        {4, 8, gdi::HALFTONE},       {1, 8, gdi::HALFTONE},       {4, 24, gdi::HALFTONE},
    };
    for (const ModeCase& c : cases)
        EXPECT_EQ(JpegStretchMode(c.screenBits, c.bitmapBits), c.mode) << c.screenBits << " / " << c.bitmapBits;
    // With true as the second argument even a 32-bit screen gives 8 bits. With false the depth
    // decides: 15 is still too deep, 8 and 4 are not.
    EXPECT_TRUE(JpegDecodesTo8Bits(32, true));
    EXPECT_FALSE(JpegDecodesTo8Bits(32, false));
    EXPECT_FALSE(JpegDecodesTo8Bits(15, false));
    EXPECT_TRUE(JpegDecodesTo8Bits(8, false));
    EXPECT_TRUE(JpegDecodesTo8Bits(4, false));
}

// Halving a picture of alternating black and white columns: picking whole columns gives black
// or white, the halftone box filter gives grey.
TEST_F(Jpeg, DrawPicksHalftoneOnlyOnShallowScreens) {
    JpegRecipe recipe;
    recipe.width = 32;
    recipe.height = 8;
    recipe.components = 1;
    recipe.pixel = [](int x, int) { return std::array<std::uint8_t, 4>{std::uint8_t(x % 2 ? 255 : 0), 0, 0, 0}; };
    const std::vector<std::uint8_t> bytes = EncodeJpeg(recipe);
    struct Case { int planes, bits; gdi::PixelFormat storage; bool halftone; };
    // The picture is grayscale and so decodes to 8 bits. An 8-bit screen is not below that and
    // gets no halftone, whereas 4 planes of 1 bit and 1 plane of 4 bits both make a depth of 4 and
    // do.
    const Case cases[] = {
        {1, 32, gdi::PixelFormat::Bgrx32, false}, {1, 16, gdi::PixelFormat::Rgb565, false},
        {1, 8, gdi::PixelFormat::Indexed8, false}, {4, 1, gdi::PixelFormat::Indexed4, true},
        {1, 4, gdi::PixelFormat::Indexed4, true},
    };
    for (const Case& c : cases) {
        // A display and an image of its own for each case, so that neither the depth nor a decoded
        // bitmap is carried over from the case before.
        const test::ScopedDisplay display(c.planes, c.bits, c.storage);
        TJPEGImage image;
        image.LoadFromData(bytes);
        TBitmap target;
        // The target holds 24 bits whatever the display says, so a grey from the box filter is
        // stored as it is and not rounded to a small palette.
        target.SetPixelFormat(pf24bit);
        target.SetSize(16, 4);
        target.Canvas().StretchDraw({0, 0, 16, 4}, &image);
        // Reads the blue byte of column 7 in row 2. Going from 32 columns to 16, that column
        // covers one black and one white source column, whose mean is about 128.
        const std::uint8_t v = target.ScanLine(2)[7 * 3];
        if (c.halftone) EXPECT_NEAR(v, 128, 40) << c.planes * c.bits << " bits";
        else EXPECT_TRUE(v < 50 || v > 205) << c.planes * c.bits << " bits: " << int(v);
        // Drawing may switch the canvas to halftone for its own use only; a mode left behind would
        // alter later stretches on the same canvas.
        EXPECT_NE(gdi::GetStretchBltMode(target.Canvas().Handle()), gdi::HALFTONE) << "the mode is put back";
    }
}

TEST_F(Jpeg, DrawsScaledIntoTheRectangle) {
    JpegRecipe recipe;
    recipe.width = 16;
    recipe.height = 8;
    recipe.pixel = [](int x, int) { return x < 8 ? std::array<std::uint8_t, 4>{255, 0, 0, 0} : std::array<std::uint8_t, 4>{0, 0, 255, 0}; };
    TJPEGImage image;
    image.LoadFromData(EncodeJpeg(recipe));
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(40, 20);
    target.Canvas().Brush().SetColor(clLime);
    target.Canvas().FillRect({0, 0, 40, 20});
    // The 16 x 8 picture fills 32 x 16 pixels, twice its size, so its colour change at column 8
    // lands at 4 + 8 * 2 = 20. Columns 6 and 33 are well inside the red and blue halves.
    target.Canvas().StretchDraw({4, 2, 36, 18}, &image);
    ExpectNear(target.ScanLine(10) + 6 * 3, {255, 0, 0}, 3, "left half");
    ExpectNear(target.ScanLine(10) + 33 * 3, {0, 0, 255}, 3, "right half");
    // Row 1 lies above the top edge at 2, and column 37 lies past the right edge, which excludes
    // 36. These pixels must keep the exact fill colour, hence the tolerance of 0.
    ExpectNear(target.ScanLine(1) + 20 * 3, {0, 255, 0}, 0, "outside stays");
    ExpectNear(target.ScanLine(10) + 37 * 3, {0, 255, 0}, 0, "outside stays");
}

// No data at all is accepted at load and reported at the first draw. After that one error the
// image stays without a bitmap, and drawing it does nothing rather than raise again, so repeated
// painting does not repeat the error.
TEST_F(Jpeg, EmptyFileLoadsAndItsFirstDrawRaisesOnce) {
    TJPEGImage image;
    image.LoadFromData({});
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    TBitmap target;
    target.SetSize(4, 4);
    try {
        target.Canvas().StretchDraw({0, 0, 4, 4}, &image);
        // FAIL() records the failure and returns from the test, so the handler below sees only
        // what the draw itself raised.
        FAIL() << "no error";
    } catch (const EJPEG& e) {
        EXPECT_EQ(CodeOf(e), JERR_INPUT_EMPTY);
        EXPECT_EQ(std::string(e.what()), "JPEG error #" + std::to_string(JERR_INPUT_EMPTY));
    }
    EXPECT_NO_THROW(target.Canvas().StretchDraw({0, 0, 4, 4}, &image));
    EXPECT_EQ(image.Bitmap(), nullptr);
}

// Data that is present but wrong is refused at load, unlike an empty file. The good picture loaded
// first shows that a failed load changes neither the size nor the data to decode.
TEST_F(Jpeg, NotAJpegFailsAtLoadAndLeavesTheImageAlone) {
    TJPEGImage image;
    image.LoadFromData(FlatJpeg(5, 4, {1, 2, 3}));
    const std::string text = "This is a text file, not a picture.\n";
    try {
        image.LoadFromData(std::vector<std::uint8_t>(text.begin(), text.end()));
        FAIL() << "no error";
    } catch (const EJPEG& e) {
        EXPECT_EQ(CodeOf(e), JERR_NO_SOI);
    }
    EXPECT_EQ(image.Width(), 5);
    EXPECT_NE(image.Bitmap(), nullptr);
}

TEST_F(Jpeg, DamagedStartFailsAtLoad) {
    std::vector<std::uint8_t> bytes = FlatJpeg(8, 8, {9, 9, 9});
    const std::size_t sof = test::FindMarker(bytes, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    // Six bytes keep the marker (2), the segment length (2), the sample precision (1) and the
    // first of the two height bytes.
    bytes.resize(sof + 6);  // the frame header breaks off
    EXPECT_THROW(TJPEGImage().LoadFromData(bytes), EJPEG);
}

TEST_F(Jpeg, TruncatedFileDrawsAsFarAsItGoes) {
    JpegRecipe recipe;
    recipe.width = 64;
    recipe.height = 64;
    recipe.quality = 90;
    // A gradient is needed here: in a flat picture the rows the decoder fills in could look just
    // like the real ones.
    recipe.pixel = [](int x, int y) { return std::array<std::uint8_t, 4>{std::uint8_t(x * 4), std::uint8_t(y * 4), 128, 0}; };
    const std::vector<std::uint8_t> whole = EncodeJpeg(recipe);
    TJPEGImage full;
    full.LoadFromData(whole);
    // The pointer belongs to `full`, which therefore has to live until the rows have been
    // compared.
    TBitmap* reference = full.Bitmap();

    // Keeps the first 60 percent: enough for the header and the upper rows, too little for the
    // last ones.
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 6 / 10));
    TJPEGImage image;
    image.LoadFromData(cut);
    TBitmap* bitmap = nullptr;
    ASSERT_NO_THROW(bitmap = image.Bitmap()) << "a premature end is only a warning";
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Height(), 64);
    EXPECT_EQ(std::memcmp(bitmap->ScanLine(0), reference->ScanLine(0), 64 * 3), 0) << "rows before the cut are whole";
    EXPECT_NE(std::memcmp(bitmap->ScanLine(63), reference->ScanLine(63), 64 * 3), 0) << "rows after it are filled";
}

TEST_F(Jpeg, DecoderErrorIsRaisedOnceAndTheBitmapKept) {
    std::vector<std::uint8_t> bytes = FlatJpeg(16, 16, {10, 200, 30});
    // A second frame header after the scan: libjpeg stops with an error once the rows are out.
    const std::size_t sof = test::FindMarker(bytes, 0xC0);
    // The segment length is big-endian and counts its own two bytes but not the marker, hence the
    // + 2. A frame header with three components has length 17 and takes 19 bytes.
    const std::size_t length = std::size_t(bytes[sof + 2] << 8 | bytes[sof + 3]) + 2;
    // Copied out first, because a vector must not be given a range of itself to insert.
    const std::vector<std::uint8_t> frame(bytes.begin() + std::ptrdiff_t(sof), bytes.begin() + std::ptrdiff_t(sof + length));
    // The last two bytes are the end-of-image marker. The copy goes before it, since the decoder
    // stops reading there.
    bytes.insert(bytes.end() - 2, frame.begin(), frame.end());
    TJPEGImage image;
    image.LoadFromData(bytes);
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(16, 16);
    try {
        target.Canvas().StretchDraw({0, 0, 16, 16}, &image);
        FAIL() << "no error";
    } catch (const EJPEG& e) {
        EXPECT_EQ(CodeOf(e), JERR_SOF_DUPLICATE);
    }
    // Unlike the empty file, this one had delivered its rows before the error, so the bitmap stays
    // and later draws use it without raising.
    ASSERT_NE(image.Bitmap(), nullptr);
    EXPECT_NO_THROW(target.Canvas().StretchDraw({0, 0, 16, 16}, &image));
    ExpectNear(target.ScanLine(8) + 8 * 3, {10, 200, 30}, 3, "later draws show the kept bitmap");
}

// The bitmap is made for overwriting on whatever block a freed bitmap left: rows and their
// padding (a 1501-pixel row of 24 bits has one byte) show nothing of what the block held.
TEST_F(Jpeg, DecodedBitmapsShowNothingOfTheMemoryBefore) {
    JpegRecipe recipe;
    recipe.width = 1501;
    recipe.height = 1000;
    recipe.quality = 80;
    recipe.pixel = [](int x, int y) { return std::array<std::uint8_t, 4>{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 0}; };
    const std::vector<std::uint8_t> bytes = EncodeJpeg(recipe);
    const std::uint8_t* stale = nullptr;
    {
        // Leaves a block of exactly the size the decoded picture needs, filled with 0xAB, for the
        // allocator to hand out again. A row takes 1501 * 3 = 4503 bytes, rounded up to 4504.
        auto dirty = gdi::Bitmap::CreateForOverwrite(1501, 1000, gdi::PixelFormat::Bgr24);
        std::memset(dirty->Bits(), 0xAB, dirty->SizeBytes());
        // Kept only to compare addresses; the block is freed at the end of this scope, so it must
        // not be read through this pointer.
        stale = dirty->Bits();
    }
    TJPEGImage onStale, onFresh;
    onStale.LoadFromData(bytes);
    onFresh.LoadFromData(bytes);
    // The order matters: onStale has to decode first to get the freed block. Its bitmap stays
    // alive, so onFresh is forced into other memory.
    const gdi::Bitmap& a = gdi::BitmapOf(onStale.Bitmap()->Handle());
    // An assertion and not an expectation: if the allocator hands out another block, the
    // comparison below proves nothing.
    ASSERT_EQ(a.Bits(), stale) << "decoded into the block just freed";
    const gdi::Bitmap& b = gdi::BitmapOf(onFresh.Bitmap()->Handle());
    ASSERT_NE(b.Bits(), stale);
    ASSERT_EQ(a.SizeBytes(), b.SizeBytes());
    // Compares whole blocks, padding included. A byte the decoder left unwritten would be 0xAB in
    // one and most likely something else in the other.
    EXPECT_EQ(std::memcmp(a.Bits(), b.Bits(), a.SizeBytes()), 0);
    EXPECT_EQ(a.Row(500)[a.RowBytes() - 1], 0) << "padding";
}

// The sink hears how far the rows got however decoding ends.
TEST_F(Jpeg, TheSinkLearnsHowManyRowsAreComplete) {
    // Keeps the rows packed without padding and notes the count passed to End. The start value -1
    // tells a sink that was not ended from one that was ended after 0 rows.
    struct Recorder final : JpegRowSink {
        std::vector<std::uint8_t> rows;
        int width = 0, ended = -1;
        void Start(const JpegOutput& out) override {
            width = out.width;
            // The buffer gets its full size here and is not resized afterwards, so the pointers
            // handed out by Row stay valid while decoding runs.
            rows.assign(std::size_t(out.width) * 3 * std::size_t(out.height), 0);
        }
        std::uint8_t* Row(int y) override { return rows.data() + std::size_t(y) * std::size_t(width) * 3; }
        void End(int count) noexcept override { ended = count; }
    };
    std::vector<std::uint8_t> good = FlatJpeg(16, 24, {10, 200, 30});
    // A second frame header after the scan: the error comes once all rows are out.
    std::vector<std::uint8_t> late = good;
    const std::size_t sof = test::FindMarker(late, 0xC0);
    const std::size_t length = std::size_t(late[sof + 2] << 8 | late[sof + 3]) + 2;
    // `late` began as a copy of `good`, so the offset fits both. The range comes from the other
    // vector and can be inserted directly.
    late.insert(late.end() - 2, good.begin() + std::ptrdiff_t(sof), good.begin() + std::ptrdiff_t(sof + length));
    Recorder whole, failed, refused;
    DecodeJpeg(good, {}, whole);
    EXPECT_EQ(whole.ended, 24);
    EXPECT_THROW(DecodeJpeg(late, {}, failed), EJPEG);
    // The count is complete although the call throws, so a sink can keep its rows after a late
    // error.
    EXPECT_EQ(failed.ended, 24);
    // Four bytes from the marker keep only the marker and the segment length, so the header fails
    // before the sink is started.
    EXPECT_THROW(DecodeJpeg(std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(sof + 4)), {}, refused), EJPEG);
    EXPECT_EQ(refused.ended, -1) << "no Start, no End";
}

TEST_F(Jpeg, AdobeCmykIsConvertedToRgb) {
    JpegRecipe recipe;
    recipe.components = 4;
    // Stored inverted, as Adobe writes it: 255 - ink. No cyan, full magenta, no yellow, no black.
    recipe.pixel = [](int, int) { return std::array<std::uint8_t, 4>{255, 0, 255, 255}; };
    const std::vector<std::uint8_t> bytes = EncodeJpeg(recipe);
    TJPEGImage image;
    image.LoadFromData(bytes);
    // Both flags are needed: cmyk asks for the conversion, and adobeInverted says that 255 means
    // no ink. Read the other way round, these samples would come out black.
    EXPECT_TRUE(ReadJpegHeader(bytes).cmyk);
    EXPECT_TRUE(ReadJpegHeader(bytes).adobeInverted);
    TBitmap* bitmap = image.Bitmap();
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    ExpectNear(bitmap->ScanLine(3) + 3 * 3, {255, 0, 255}, 3, "magenta");
}

TEST(CmykToRgb, InvertedAndPlainValues) {
    struct Case { std::uint8_t c, m, y, k; bool inverted; std::uint8_t r, g, b; };
    // The expected values agree with sample times black over 255 for inverted input: in the fourth
    // case red is 255 * 128 / 255 = 128 and green is 128 * 128 / 255 = 64.25, cut to 64. For plain
    // input both factors are first subtracted from 255.
    const Case cases[] = {
        {255, 255, 255, 255, true, 255, 255, 255},  // no ink: white
        {255, 255, 255, 0, true, 0, 0, 0},          // full black
        {0, 255, 255, 255, true, 0, 255, 255},      // full cyan
        {255, 128, 255, 128, true, 128, 64, 128},
        {0, 0, 0, 0, false, 255, 255, 255},
        {0, 0, 0, 255, false, 0, 0, 0},
        {255, 0, 0, 0, false, 0, 255, 255},
    };
    for (const Case& c : cases) {
        const base::RGBQUAD q = CmykToRgb(c.c, c.m, c.y, c.k, c.inverted);
        EXPECT_EQ(q.rgbRed, c.r);
        EXPECT_EQ(q.rgbGreen, c.g);
        EXPECT_EQ(q.rgbBlue, c.b);
    }
}

// A picture too large to decode is refused as out of memory, naming its size, not as a fault in
// the picture data: one whose bitmap alone would not fit, and a progressive one whose bitmap
// would fit but whose whole-image coefficient buffers (about 1.2 GB here) do not.
TEST_F(Jpeg, APictureTooLargeToDecodeIsOutOfMemory) {
    struct Case {
        bool progressive;
        int side;
    };
    // 65500 is the largest side libjpeg accepts; at 3 bytes a pixel that makes about 12.9 GB. A
    // side of 14000 needs only 588 MB for the bitmap, so there the coefficient buffers are what
    // does not fit.
    for (const Case c : {Case{false, 65500}, Case{true, 14000}}) {
        SCOPED_TRACE(c.side);
        // A tiny real file whose header is patched to claim the large size, so the test needs no
        // large input. 65500 is written as the bytes 0xFF 0xDC. Loading works, as it reads only
        // the header.
        std::vector<std::uint8_t> bytes = FlatJpeg(8, 8, {1, 1, 1}, c.progressive);
        // Progressive files carry their frame header under SOF2 (0xC2), baseline ones under SOF0
        // (0xC0); the fields behind the marker have the same layout.
        const std::size_t sof = test::FindMarker(bytes, c.progressive ? 0xC2 : 0xC0);
        ASSERT_NE(sof, std::string::npos);
        // Height and width of the frame header.
        bytes[sof + 5] = std::uint8_t(c.side >> 8), bytes[sof + 6] = std::uint8_t(c.side & 0xFF);
        bytes[sof + 7] = std::uint8_t(c.side >> 8), bytes[sof + 8] = std::uint8_t(c.side & 0xFF);
        TJPEGImage image;
        image.LoadFromData(bytes);
        ASSERT_EQ(image.ProgressiveEncoding(), c.progressive);
        EXPECT_EQ(image.Width(), c.side);
        EXPECT_EQ(image.Height(), c.side);
        try {
            image.Bitmap();
            FAIL() << "no error";
        } catch (const base::EOutOfMemory& e) {
            const std::string size = std::to_string(c.side) + " x " + std::to_string(c.side);
            EXPECT_NE(std::string(e.what()).find(size), std::string::npos) << e.what();
        } catch (const EJPEG& e) {
            FAIL() << "reported as a decoder fault: " << e.what();
        }
        EXPECT_EQ(image.Bitmap(), nullptr) << "raised once; nothing to draw afterwards";
    }
}

// A clone shares the encoded data's content but not the decoded state, even when the original has
// been decoded already.
TEST_F(Jpeg, CopiesDecodeForThemselves) {
    TJPEGImage image;
    image.LoadFromData(FlatJpeg(6, 6, {50, 60, 70}));
    image.Bitmap();
    std::unique_ptr<TGraphic> copy = image.Clone();
    auto* jpeg = dynamic_cast<TJPEGImage*>(copy.get());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_FALSE(jpeg->Decoded());
    EXPECT_EQ(jpeg->Data(), image.Data());
    TBitmap bitmap;
    bitmap.Assign(&image);
    EXPECT_EQ(bitmap.Width(), 6);
    // Six bytes into the row is column 2 at 3 bytes a pixel.
    ExpectNear(bitmap.ScanLine(2) + 6, {50, 60, 70}, 2, "assigned to a bitmap");
}

}  // namespace
}  // namespace vcl
