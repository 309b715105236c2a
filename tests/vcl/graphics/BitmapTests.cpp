// TBitmap: formats and conversion, rows, resizing, palettes; the canvas over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/graphics/Graphics.h"
#include "tests/support/Images.h"
#include "tests/vcl/graphics/JpegFiles.h"

namespace vcl {
namespace {

// Every test must give back every GDI object it made.
class BitmapTest : public ::testing::Test {
protected:
    // The counts are taken before the test body and compared after its locals are destroyed, so a
    // bitmap or canvas declared in a test has already given back its objects by then. A handle the
    // test owns itself must be deleted in the body, or the comparison fails.
    void SetUp() override { before_ = gdi::LiveObjects(); }
    void TearDown() override {
        const gdi::ObjectCounts after = gdi::LiveObjects();
        EXPECT_EQ(after.dcs, before_.dcs);
        EXPECT_EQ(after.bitmaps, before_.bitmaps);
        EXPECT_EQ(after.brushes, before_.brushes);
        EXPECT_EQ(after.palettes, before_.palettes);
        EXPECT_EQ(after.fonts, before_.fonts);
    }
    // Works only on a 32-bit bitmap, since it steps four bytes per pixel. The bytes lie as blue,
    // green, red, unused, which a little-endian read turns into 0xRRGGBB; the mask drops the
    // unused byte, so red compares as 0xFF0000 whatever that byte holds.
    static std::uint32_t Pixel32(TBitmap& b, int x, int y) {
        std::uint32_t v;
        std::memcpy(&v, b.ScanLine(y) + x * 4, 4);
        return v & 0xFFFFFF;
    }
    gdi::ObjectCounts before_{};
};

TEST_F(BitmapTest, PixelFormatsMapToTheirStorage) {
    struct Case { TPixelFormat format; gdi::PixelFormat storage; int value; };
    const Case cases[] = {
        {pf1bit, gdi::PixelFormat::Mono1, 1},     {pf4bit, gdi::PixelFormat::Indexed4, 2},
        {pf8bit, gdi::PixelFormat::Indexed8, 3},  {pf15bit, gdi::PixelFormat::Rgb555, 4},
        {pf16bit, gdi::PixelFormat::Rgb565, 5},   {pf24bit, gdi::PixelFormat::Bgr24, 6},
        {pf32bit, gdi::PixelFormat::Bgrx32, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(c.format), c.value);
        // The mapping is checked in both directions, then on a real bitmap, so the two conversion
        // functions cannot agree with each other while the pixel block is made in another format.
        EXPECT_EQ(StorageFormat(c.format), c.storage);
        EXPECT_EQ(PixelFormatOf(c.storage), c.format);
        TBitmap b;
        b.SetPixelFormat(c.format);
        b.SetSize(5, 3);
        EXPECT_EQ(b.PixelFormat(), c.format);
        EXPECT_EQ(gdi::BitmapOf(b.Handle()).Format(), c.storage);
    }
    // The device and custom formats lie on either side of the seven in the table, which take 1 to
    // 7. They have no fixed storage of their own, so they are left out of the loop.
    EXPECT_EQ(int(pfDevice), 0);
    EXPECT_EQ(int(pfCustom), 8);
    TBitmap b;
    EXPECT_THROW(b.SetPixelFormat(pfCustom), EInvalidGraphic);
}

TEST_F(BitmapTest, DeviceFormatIsTheScreensStorage) {
    {
        // The display lives only for this block. The bitmap after it is therefore made with no
        // display, which is the second case.
        const test::ScopedDisplay display(1, 16, gdi::PixelFormat::Rgb565);
        TBitmap b;
        b.SetSize(2, 2);
        EXPECT_EQ(b.PixelFormat(), pfDevice);
        EXPECT_EQ(gdi::BitmapOf(b.Handle()).Format(), gdi::PixelFormat::Rgb565);
    }
    TBitmap b;
    b.SetSize(2, 2);
    EXPECT_EQ(gdi::BitmapOf(b.Handle()).Format(), gdi::PixelFormat::Bgrx32) << "no display: 32 bits";
}

TEST_F(BitmapTest, DeviceFormatOnAPaletteScreenHoldsTheScreensColours) {
    test::ScopedDisplay display(1, 8, gdi::PixelFormat::Indexed8);
    // A PALETTEENTRY holds red, green, blue, while an RGBQUAD holds blue, green, red. The entry
    // 250, 120, 160 therefore reads back from the screen's table as 160, 120, 250, in slot 10.
    const base::PALETTEENTRY pink{250, 120, 160, 0};
    display.Palette()->Realize({&pink, 1}, false);
    const auto screen = display.Palette()->Colors();
    ASSERT_EQ(screen[10], (base::RGBQUAD{160, 120, 250, 0}));
    TBitmap made;
    made.SetSize(3, 2);
    TBitmap converted;
    converted.SetPixelFormat(pf24bit);
    converted.SetSize(3, 2);
    converted.SetPixelFormat(pfDevice);
    // One bitmap had the device format from the start, the other reached it by conversion from 24
    // bits. Both must end with the screen's table, entry for entry; the size is asserted first
    // because std::equal reads as many screen entries as the bitmap has colours.
    for (TBitmap* b : {&made, &converted}) {
        const auto colors = gdi::BitmapOf(b->Handle()).Colors();
        ASSERT_EQ(colors.size(), screen.size());
        EXPECT_TRUE(std::equal(colors.begin(), colors.end(), screen.begin()));
    }
    // An 8-bit bitmap of its own keeps the default table until it is given a palette.
    TBitmap own;
    own.SetPixelFormat(pf8bit);
    own.SetSize(3, 2);
    // Slot 10 is where the screen has its pink, so a table wrongly taken from the screen would
    // show here.
    EXPECT_EQ(gdi::BitmapOf(own.Handle()).Colors()[10], (base::RGBQUAD{0, 0, 0, 0}));
}

TEST_F(BitmapTest, ScanLinesRunTopDownOverABottomUpBlock) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(3, 4);
    const gdi::Bitmap& raw = gdi::BitmapOf(b.Handle());
    // Row numbers run down the picture while addresses run the other way: the higher the row
    // number, the lower its address. Code that walks from one row to the next must subtract the
    // row length or ask ScanLine again.
    EXPECT_EQ(b.ScanLine(3), raw.Bits()) << "the last row starts the pixel block";
    // Three pixels of 3 bytes make 9, rounded up to the next multiple of four, 12. Three such rows
    // lie between row 3 and row 0, hence the 36 below.
    EXPECT_EQ(b.ScanLine(2) - b.ScanLine(3), 12) << "rows padded to 32 bits";
    EXPECT_EQ(b.ScanLine(0) - b.ScanLine(3), 36);
    EXPECT_THROW(b.ScanLine(4), EInvalidGraphic);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphic);
    TBitmap empty;
    // An empty bitmap has no valid row at all, so even row 0 throws rather than returning null.
    EXPECT_THROW(empty.ScanLine(0), EInvalidGraphic);
    EXPECT_EQ(empty.Handle(), nullptr);
    EXPECT_TRUE(empty.Empty());
}

TEST_F(BitmapTest, ResizingKeepsTheTopLeftContent) {
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Each pixel gets its own value, and none is white: (1, 1) gets 0x10 * 2 + 1 = 0x21. A
            // pixel that moved during a resize is then told apart both from its neighbours and
            // from the added ones.
            const std::uint32_t v = std::uint32_t(0x10 * (y + 1) + x);
            std::memcpy(b.ScanLine(y) + x * 4, &v, 4);
        }
    const gdi::HBITMAP handle = b.Handle();
    // Two resizes in a row, to 6 x 3 and then 6 x 5, so the content has to survive being carried
    // over twice.
    b.SetWidth(6);
    b.SetHeight(5);
    EXPECT_EQ(b.Handle(), handle) << "the handle stays";
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel32(b, x, y), std::uint32_t(0x10 * (y + 1) + x)) << x << "," << y;
    // The three probes cover the corner added by both steps, a pixel in a new row under old
    // columns, and one in a new column beside an old row.
    EXPECT_EQ(Pixel32(b, 5, 4), 0xFFFFFFu) << "added pixels are white";
    EXPECT_EQ(Pixel32(b, 1, 4), 0xFFFFFFu);
    EXPECT_EQ(Pixel32(b, 5, 0), 0xFFFFFFu);
    b.SetSize(2, 2);
    EXPECT_EQ(Pixel32(b, 1, 1), 0x21u);
    // One side of zero is enough to empty the bitmap and drop its handle, while a negative side is
    // refused with an exception.
    b.SetHeight(0);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Handle(), nullptr);
    EXPECT_THROW(b.SetSize(-1, 2), EInvalidGraphic);
}

// A large block freed by one bitmap is handed to the next of about its size, bytes and all: the
// new bitmap must still be white in every pixel and zero past the last one of each row.
TEST_F(BitmapTest, ANewBitmapInTheMemoryOfAnOldOneIsWhiteWithZeroPadding) {
    struct Case {
        TPixelFormat format;
        int width;           // rows of about 4 KiB, a few bytes short of their padded length
        std::uint8_t last;   // the row's last pixel byte, when the last pixel fills only part of it
    };
    // The widths leave a gap at the row's end. 32767 one-bit pixels fill 4095 bytes and seven bits
    // of the next, giving 0xFE; 8191 four-bit pixels leave half a byte, 0xF0. The other two end on
    // a whole byte: 2047 * 2 = 4094 of 4096, and 1366 * 3 = 4098 of 4100.
    const Case cases[] = {{pf1bit, 32767, 0xFE}, {pf4bit, 8191, 0xF0}, {pf16bit, 2047, 0xFF}, {pf24bit, 1366, 0xFF}};
    constexpr int kHeight = 1100;  // over 4 MiB, so the block is kept when freed
    for (const Case& c : cases) {
        {
            // This bitmap must be gone before the next is made, or its memory could not be reused.
            // RowBytes counts the padding too, so the fill dirties the whole block.
            TBitmap dirty;
            dirty.SetPixelFormat(c.format);
            dirty.SetSize(c.width, kHeight);
            const int rowBytes = gdi::BitmapOf(dirty.Handle()).RowBytes();
            for (int y = 0; y < kHeight; ++y) std::memset(dirty.ScanLine(y), 0xA5, std::size_t(rowBytes));
        }
        TBitmap b;
        b.SetPixelFormat(c.format);
        b.SetSize(c.width, kHeight);
        const int rowBytes = gdi::BitmapOf(b.Handle()).RowBytes();
        const int bits = c.width * base::BitsPerPixel(gdi::BitmapOf(b.Handle()).Format());
        // Bytes below full hold only pixels, and the one between full and used, if there is one,
        // is shared by pixels and padding. For 32767 bits full is 4095 and used is 4096; for
        // whole-byte formats the two are equal and the last value is not consulted.
        const int full = bits / 8, used = (bits + 7) / 8;
        int bad = 0;
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* row = b.ScanLine(y);
            for (int i = 0; i < rowBytes; ++i) {
                const std::uint8_t want = i < full ? 0xFF : (i < used ? c.last : 0);
                // Every wrong byte is counted but only the first three are reported, since a block
                // left dirty could otherwise print millions of failures.
                if (row[i] != want && bad++ < 3) ADD_FAILURE() << int(c.format) << ": row " << y << " byte " << i << " is " << int(row[i]);
            }
        }
        EXPECT_EQ(bad, 0) << int(c.format);
    }
}

TEST_F(BitmapTest, NewBitmapsStartWhiteInEveryFormat) {
    for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap b;
        b.SetPixelFormat(f);
        // Nine pixels reach past the first byte even at one bit each, so the probe at x = 8 looks
        // into a second byte there.
        b.SetSize(9, 3);
        EXPECT_EQ(b.Canvas().Pixel(0, 0), TColor(clWhite)) << int(f);
        EXPECT_EQ(b.Canvas().Pixel(8, 2), TColor(clWhite)) << int(f);
    }
    TBitmap mask;
    mask.SetMonochrome(true);
    mask.SetSize(8, 8);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(mask.ScanLine(y)[0], 0xFF) << "a new mask is all 1 bits";
}

TEST_F(BitmapTest, ChangingTheFormatConvertsThePixels) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(3, 1);
    b.Canvas().SetPixel(0, 0, clRed);
    b.Canvas().SetPixel(1, 0, clLime);
    b.Canvas().SetPixel(2, 0, clWhite);
    b.SetPixelFormat(pf16bit);
    std::uint16_t words[3];
    // Three pixels of two bytes each. Red fills the top five bits, 0xF800, and green the middle
    // six, 0x07E0.
    std::memcpy(words, b.ScanLine(0), 6);
    EXPECT_EQ(words[0], 0xF800);
    EXPECT_EQ(words[1], 0x07E0);
    EXPECT_EQ(words[2], 0xFFFF);
    // Going back up must stretch the short channels to the full range: a five-bit 31 becomes 255,
    // where a plain shift would give 248.
    b.SetPixelFormat(pf32bit);
    EXPECT_EQ(Pixel32(b, 0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel32(b, 1, 0), 0x00FF00u);
    b.SetMonochrome(true);
    EXPECT_TRUE(b.Monochrome());
    EXPECT_EQ(b.PixelFormat(), pf1bit);
    EXPECT_EQ(b.Canvas().Pixel(2, 0), TColor(clWhite));
    EXPECT_EQ(b.Canvas().Pixel(0, 0), TColor(clBlack)) << "red is nearer black than white";
    b.SetMonochrome(false);
    EXPECT_FALSE(b.Monochrome());
}

TEST_F(BitmapTest, APaletteGivenIsOwnedAndSetsTheColourTable) {
    gdi::LOGPALETTE log;
    log.palNumEntries = 3;
    log.palPalEntry[0] = {10, 20, 30, 0};
    log.palPalEntry[1] = {40, 50, 60, 0};
    log.palPalEntry[2] = {70, 80, 90, 0};
    const int palettes = gdi::LiveObjects().palettes;
    {
        TBitmap b;
        b.SetPixelFormat(pf8bit);
        // The palette arrives while the bitmap has no pixels, so it must be held until SetSize
        // makes the block and then fill its colour table.
        b.SetPalette(gdi::CreatePalette(log));
        b.SetSize(4, 4);
        const auto colors = gdi::BitmapOf(b.Handle()).Colors();
        // Red and blue change places between the two structures, so the entry 40, 50, 60 appears
        // as 60, 50, 40.
        EXPECT_EQ(colors[1], (base::RGBQUAD{60, 50, 40, 0}));
        EXPECT_EQ(colors[2], (base::RGBQUAD{90, 80, 70, 0}));
        b.SetPalette(gdi::CreatePalette(log));
        EXPECT_EQ(gdi::LiveObjects().palettes, palettes + 1) << "the old palette is deleted";
        TBitmap copy;
        copy.Assign(&b);
        EXPECT_EQ(gdi::LiveObjects().palettes, palettes + 2) << "a copy has its own";
        EXPECT_NE(copy.Palette(), b.Palette());
    }
    EXPECT_EQ(gdi::LiveObjects().palettes, palettes) << "freed with the bitmaps";

    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetSize(2, 2);
    // No palette was given here, so asking for one makes it from the colour table, and the bitmap
    // owns the result.
    gdi::HPALETTE made = b.Palette();
    ASSERT_NE(made, nullptr) << "made from the colour table";
    // Releasing passes ownership to the caller, who gets the same handle back. The test must
    // delete it, or the palette count in TearDown would be one too high.
    gdi::HPALETTE released = b.ReleasePalette();
    EXPECT_EQ(released, made);
    EXPECT_TRUE(gdi::DeleteObject(released));
    TBitmap direct;
    direct.SetPixelFormat(pf24bit);
    direct.SetSize(2, 2);
    EXPECT_EQ(direct.Palette(), nullptr);
}

TEST_F(BitmapTest, CanvasDrawsIntoTheBitmap) {
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(8, 6);
    int changes = 0;
    // Set after SetSize, so sizing is not counted. Of what follows, only FillRect and FrameRect
    // count as changes, giving 2; setting the brush colour and reading pixels do not.
    b.OnChange = [&](TObject*) { ++changes; };
    TCanvas& c = b.Canvas();
    c.Brush().SetColor(clBlue);
    c.FillRect({0, 0, 8, 6});
    c.Brush().SetColor(clRed);
    // Right and bottom are exclusive and the frame is one pixel wide, so its far corner is (6, 4)
    // and (3, 3) stays blue.
    c.FrameRect({1, 1, 7, 5});
    EXPECT_EQ(Pixel32(b, 0, 0), 0x0000FFu);
    EXPECT_EQ(Pixel32(b, 1, 1), 0xFF0000u);
    EXPECT_EQ(Pixel32(b, 6, 4), 0xFF0000u);
    EXPECT_EQ(Pixel32(b, 3, 3), 0x0000FFu);
    EXPECT_EQ(c.Pixel(3, 3), TColor(clBlue));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(gdi::GetCurrentBitmap(c.Handle()), b.Handle());

    TBitmap copy;
    copy.Assign(&b);
    EXPECT_EQ(copy.Width(), 8);
    EXPECT_EQ(Pixel32(copy, 1, 1), 0xFF0000u);
    copy.Canvas().SetPixel(1, 1, clLime);
    EXPECT_EQ(Pixel32(b, 1, 1), 0xFF0000u) << "the copy has pixels of its own";

    TBitmap small;
    small.SetPixelFormat(pf32bit);
    small.SetSize(2, 2);
    small.Canvas().Brush().SetColor(clYellow);
    small.Canvas().FillRect({0, 0, 2, 2});
    // The 2 x 2 picture covers columns 3 to 4 and rows 2 to 3, so (4, 3) is its last pixel and (5,
    // 3) is just outside.
    c.Draw(3, 2, &small);
    EXPECT_EQ(Pixel32(b, 4, 3), 0xFFFF00u);
    EXPECT_EQ(Pixel32(b, 5, 3), 0x0000FFu);
    c.CopyRect({0, 0, 4, 4}, small.Canvas(), {0, 0, 2, 2});
    EXPECT_EQ(Pixel32(b, 3, 3), 0xFFFF00u);
}

// What the dissolve relies on: a monochrome mask as the brush pattern, tiled from the top-left,
// and the ternary operation that takes the source where the mask is black.
// A canvas made while the bitmap was still empty draws into the pixels the bitmap gets later, not
// into the placeholder its memory DC started with.
TEST_F(BitmapTest, ACanvasMadeBeforeTheSizeDrawsIntoTheSizedBitmap) {
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    // This one reference is used to the end of the test, so the canvas has to stay valid while the
    // bitmap is sized, emptied and sized again.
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

TEST_F(BitmapTest, MonochromeBrushPatternWithTheDissolveOperation) {
    TBitmap mask;
    mask.SetMonochrome(true);
    mask.SetSize(8, 8);
    mask.Canvas().Brush().SetColor(clWhite);
    mask.Canvas().FillRect({0, 0, 8, 8});
    mask.Canvas().SetPixel(4, 4, clBlack);
    // The second black cell is off the diagonal, at the top: a pattern turned upside down or with
    // x and y swapped would put it elsewhere.
    mask.Canvas().SetPixel(1, 0, clBlack);

    TBitmap work, dst;
    for (TBitmap* b : {&work, &dst}) {
        b->SetPixelFormat(pf24bit);
        b->SetSize(12, 10);
    }
    work.Canvas().Brush().SetColor(clWhite);
    work.Canvas().FillRect({0, 0, 12, 10});
    dst.Canvas().Brush().SetColor(clRed);
    dst.Canvas().FillRect({0, 0, 12, 10});

    work.Canvas().Brush().SetBitmap(&mask);
    // Three inputs meet here: the mask as pattern, the red picture as source and the white one as
    // destination. Black mask cells take the source, and white ones leave the destination as it
    // was.
    gdi::BitBlt(work.Canvas().Handle(), 0, 0, 12, 10, dst.Canvas().Handle(), 0, 0, gdi::ROP_DISSOLVE);
    work.Canvas().Brush().SetBitmap(nullptr);
    EXPECT_TRUE(support::SameImage("dissolved", support::ReadImage(work.Canvas().Handle(), 12, 10),
                                   support::MakeImage(12, 10, [](int x, int y) {
                                       // The mask repeats every 8 pixels over 12 x 10. Cell (4, 4)
                                       // shows once, as its next copies fall outside; cell (1, 0)
                                       // shows at (1, 0), (9, 0), (1, 8) and (9, 8).
                                       const bool turned = (x % 8 == 4 && y % 8 == 4) || (x % 8 == 1 && y % 8 == 0);
                                       return turned ? base::RGB(255, 0, 0) : base::RGB(255, 255, 255);
                                   })));

    // Cells turned later show up once the brush is given the mask again.
    mask.Canvas().SetPixel(0, 0, clBlack);
    work.Canvas().Brush().SetBitmap(&mask);
    gdi::BitBlt(work.Canvas().Handle(), 0, 0, 12, 10, dst.Canvas().Handle(), 0, 0, gdi::ROP_DISSOLVE);
    // Pixel (8, 8) is the repeat of mask cell (0, 0), the one just turned black.
    EXPECT_EQ(work.Canvas().Pixel(8, 8), TColor(clRed));
    work.Canvas().Brush().SetBitmap(nullptr);
}

TEST_F(BitmapTest, CanvasOverAForeignDcPutsItsObjectsBack) {
    {
        TCanvas canvas;
        gdi::HDC own = gdi::CreateCompatibleDC(nullptr);
        const gdi::HBRUSH before = gdi::GetCurrentBrush(own);
        const gdi::HFONT fontBefore = gdi::GetCurrentFont(own);
        canvas.SetHandle(own);
        canvas.Brush().SetColor(clGreen);
        // Asking the canvas for its handle is what selects its brush into the DC, so the
        // comparison goes through Handle() and not the raw DC.
        EXPECT_NE(gdi::GetCurrentBrush(canvas.Handle()), before);
        // Detaching puts the DC's first brush and font back. It has to happen before DeleteDC,
        // which stays the test's job because the canvas does not own a DC it was handed.
        canvas.SetHandle(nullptr);
        EXPECT_EQ(gdi::GetCurrentBrush(own), before);
        EXPECT_EQ(gdi::GetCurrentFont(own), fontBefore);
        gdi::DeleteDC(own);
        EXPECT_THROW(canvas.FillRect({0, 0, 1, 1}), EInvalidOperation) << "a bare canvas cannot make a DC";
    }
}

TEST_F(BitmapTest, LoadsUncompressedBmpFiles) {
    // 2 x 2, 24 bits, bottom-up: bottom row blue, white; top row red, green.
    std::vector<std::uint8_t> f(54 + 16, 0);
    // In order: signature, file size, offset of the pixels, info header size, width, height,
    // planes, bits per pixel. The fields are little-endian and each value fits its lowest byte;
    // the rest stay zero, which also means no compression.
    f[0] = 'B', f[1] = 'M', f[2] = std::uint8_t(f.size()), f[10] = 54, f[14] = 40, f[18] = 2, f[22] = 2, f[26] = 1, f[28] = 24;
    const std::uint8_t rows[16] = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    std::memcpy(f.data() + 54, rows, 16);
    TBitmap b;
    b.LoadFromData(f);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    ASSERT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Canvas().Pixel(0, 0), TColor(clRed));
    EXPECT_EQ(b.Canvas().Pixel(1, 0), TColor(clLime));
    EXPECT_EQ(b.Canvas().Pixel(0, 1), TColor(clBlue));
    EXPECT_EQ(b.Canvas().Pixel(1, 1), TColor(clWhite));

    std::vector<std::uint8_t> rle = f;
    rle[30] = 1;  // compressed
    EXPECT_THROW(b.LoadFromData(rle), EInvalidGraphic);
    // Twelve of the sixteen pixel bytes remain, so the headers are sound and only the data runs
    // short.
    std::vector<std::uint8_t> cut(f.begin(), f.end() - 4);
    EXPECT_THROW(b.LoadFromData(cut), EInvalidGraphic);
    EXPECT_THROW(b.LoadFromData({'B', 'M'}), EInvalidGraphic);
    EXPECT_EQ(b.Canvas().Pixel(1, 1), TColor(clWhite)) << "a failed load keeps the picture";
}

TEST_F(BitmapTest, TextIsDrawnInTheFontColourOverTheBrush) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(60, 30);
    TCanvas& c = b.Canvas();
    c.Font().SetColor(clBlue);
    c.Font().SetHeight(-16);
    const base::SIZE extent = c.TextExtent("Hg");
    EXPECT_GT(extent.cx, 5);
    EXPECT_GT(extent.cy, 10);
    c.Brush().SetColor(clYellow);
    c.TextOut(2, 2, "Hg");
    int blue = 0, yellow = 0, white = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const TColor p = c.Pixel(x, y);
            const bool inCell = x >= 2 && x < 2 + extent.cx && y >= 2 && y < 2 + extent.cy;
            // A coloured pixel outside the text cell counts 1000, so a single stray one breaks the
            // limit below. White is counted only outside the cell, and other colours are ignored.
            if (p == TColor(clBlue)) blue += inCell ? 1 : 1000;
            else if (p == TColor(clYellow)) yellow += inCell ? 1 : 1000;
            else if (p == TColor(clWhite)) white += inCell ? 0 : 1;
        }
    EXPECT_GT(blue, 10);
    EXPECT_LT(blue, 1000) << "only inside the text cell";
    EXPECT_GT(yellow, 10) << "an opaque brush fills the cell";
    EXPECT_LT(yellow, 1000);
    EXPECT_GT(white, 0);

    // A clear brush leaves the cell's background alone.
    c.Brush().SetColor(clWhite);
    c.FillRect({0, 0, 60, 30});
    // The style goes last: setting a colour makes the brush solid again, and the white fill above
    // needs a solid brush.
    c.Brush().SetStyle(bsClear);
    c.TextOut(2, 2, "Hg");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_NE(c.Pixel(x, y), TColor(clYellow));
}

TEST_F(BitmapTest, FontAndBrushHandlesFollowTheirProperties) {
    TFont font;
    EXPECT_EQ(font.Size(), 8);
    font.SetSize(12);
    // At 96 pixels per inch 12 points are 12 * 96 / 72 = 16 pixels; the minus sign asks for
    // character height rather than cell height.
    EXPECT_EQ(font.Height(), -16);
    const gdi::HFONT h = font.Handle();
    EXPECT_EQ(gdi::FontOf(h).lfHeight, -16);
    // A changed property calls for a new look at Handle(), so the handle fetched earlier is not
    // used again from here on.
    font.SetStyle({TFontStyle::fsBold});
    EXPECT_EQ(gdi::FontOf(font.Handle()).lfWeight, 700);
    EXPECT_EQ(GetPropValue(font, "Size").AsInteger(), 12);
    SetPropValue(font, "Name", TValue::String("DejaVu Serif"));
    EXPECT_EQ(gdi::FontOf(font.Handle()).lfFaceName, "DejaVu Serif");

    TBrush brush;
    EXPECT_EQ(brush.Color(), clWhite);
    brush.SetStyle(bsClear);
    EXPECT_EQ(brush.Handle(), gdi::GetStockBrush(gdi::NULL_BRUSH));
    brush.SetColor(clRed);
    EXPECT_EQ(brush.Style(), bsSolid) << "a colour makes the brush solid again";
}

}  // namespace
}  // namespace vcl
