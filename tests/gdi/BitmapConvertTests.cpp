// Format conversion through BitBlt: a round-trip matrix over every ordered pair of formats, and
// the index-preserving copy between identical colour tables.
#include <gtest/gtest.h>

#include <random>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Palette.h"
#include "tests/gdi/RasterSupport.h"
#include "tests/support/Images.h"

namespace gdi {
namespace {

using testing::FormatName;
using testing::MemDC;

// Whether `format` (with its default colour table) holds `c` exactly; written from the layouts,
// independently of the conversion code.
bool Holds(PixelFormat format, COLORREF c) {
    const int r = base::GetRValue(c), g = base::GetGValue(c), b = base::GetBValue(c);
    // Keeps the top `bits` bits and refills the low ones from the highest of them, so a value fits
    // only if that reproduces it. With 5 bits, 132 gives 16 and then 128 | 4 = 132, which fits,
    // while 130 also gives 132 and does not. With 6 bits, 130 gives 32 and then 128 | 2 = 130.
    auto fits = [](int v, int bits) {
        const int top = v >> (8 - bits);
        return ((top << (8 - bits)) | (top >> (2 * bits - 8))) == v;
    };
    switch (format) {
    case PixelFormat::Bgrx32:
    case PixelFormat::Bgr24: return true;
    case PixelFormat::Rgb565: return fits(r, 5) && fits(g, 6) && fits(b, 5);
    case PixelFormat::Rgb555: return fits(r, 5) && fits(g, 5) && fits(b, 5);
    default: {
        // The 1x1 bitmap exists only to supply the default colour table, which is searched for an
        // exact match.
        auto bitmap = Bitmap::Create(1, 1, format);
        for (const RGBQUAD& q : bitmap->Colors())
            if (base::ToColorRef(q) == c) return true;
        return false;
    }
    }
}

// Starts with the default tables so that indexed formats have colours in common with the others,
// then adds 120 generated ones. Duplicates stay in, since the default 8-bit table repeats black
// many times.
std::vector<COLORREF> CandidateColors() {
    std::vector<COLORREF> colors;
    for (PixelFormat f : {PixelFormat::Mono1, PixelFormat::Indexed4, PixelFormat::Indexed8}) {
        auto bitmap = Bitmap::Create(1, 1, f);
        for (const RGBQUAD& q : bitmap->Colors()) colors.push_back(base::ToColorRef(q));
    }
    // Colours on the 5-bit and 6-bit grids, and arbitrary ones.
    std::mt19937 rng(7);
    // Builds values that `fits` accepts, by the same bit replication: 5-bit 16 becomes 132 and 31
    // becomes 255.
    auto expand = [](int v, int bits) { return (v << (8 - bits)) | (v >> (2 * bits - 8)); };
    // Each pass adds one colour on the 5-5-5 grid, one on the 5-6-5 grid and one from the full
    // 24-bit range, which the narrower formats will mostly reject.
    for (int i = 0; i < 40; ++i) {
        colors.push_back(RGB(std::uint8_t(expand(int(rng() % 32), 5)), std::uint8_t(expand(int(rng() % 32), 5)),
                             std::uint8_t(expand(int(rng() % 32), 5))));
        colors.push_back(RGB(std::uint8_t(expand(int(rng() % 32), 5)), std::uint8_t(expand(int(rng() % 64), 6)),
                             std::uint8_t(expand(int(rng() % 32), 5))));
        colors.push_back(COLORREF(rng() & 0xFFFFFF));
    }
    return colors;
}

// For every ordered pair (A, B): colours both can hold go A -> B -> A unchanged, and B shows them.
TEST(BitmapConvert, RoundTripMatrixOverAllFormatPairs) {
    const std::vector<COLORREF> candidates = CandidateColors();
    for (PixelFormat a : testing::AllFormats()) {
        for (PixelFormat b : testing::AllFormats()) {
            std::vector<COLORREF> colors;
            for (COLORREF c : candidates)
                if (Holds(a, c) && Holds(b, c)) colors.push_back(c);
            // Keeps a pair from passing with next to nothing to compare. Repeated colours count
            // separately here, and the count becomes the bitmap width.
            ASSERT_GE(colors.size(), 2u);
            const int w = int(colors.size());
            // Two rows, with the colours only in row 1: row 0 stays black as created, so a
            // transfer that swapped or smeared rows would show.
            MemDC first(w, 2, a), middle(w, 2, b), back(w, 2, a);
            for (int x = 0; x < w; ++x) {
                // SetPixel returns the colour it actually stored, so this also checks `Holds`
                // against the format's real behaviour before any transfer is made.
                ASSERT_EQ(SetPixel(first.dc(), x, 1, colors[std::size_t(x)]), colors[std::size_t(x)]) << FormatName(a);
            }
            ASSERT_TRUE(BitBlt(middle.dc(), 0, 0, w, 2, first.dc(), 0, 0, SRCCOPY));
            ASSERT_TRUE(BitBlt(back.dc(), 0, 0, w, 2, middle.dc(), 0, 0, SRCCOPY));
            const support::Image expected =
                support::MakeImage(w, 2, [&](int x, int y) { return y == 0 ? RGB(0, 0, 0) : colors[std::size_t(x)]; });
            const std::string name = std::string("roundtrip_") + FormatName(a) + "_" + FormatName(b);
            EXPECT_TRUE(support::SameImage(name + "_middle", support::ReadImage(middle.dc(), w, 2), expected));
            EXPECT_TRUE(support::SameImage(name + "_back", support::ReadImage(back.dc(), w, 2), expected));
        }
    }
}

// Colours a format cannot hold land on its nearest colour (indexed) or are truncated (direct).
TEST(BitmapConvert, LossyConversionsFollowTheStoreRule) {
    // `from` is written to a 32-bit source, which holds it exactly, and `stored` is what the
    // target must read back after the transfer.
    struct Case {
        PixelFormat to;
        COLORREF from;
        COLORREF stored;
    };
    // Worked through: 130 keeps 5 bits as 16, which expands to 132, but 6 bits as 32, which
    // expands to 130; 9 keeps 5 bits as 1, giving 8. For (250, 250, 245) the squared distance to
    // (255, 251, 240) is 51, against 150 to white. Grey 128 is nearer to white (3 * 127²) than to
    // black (3 * 128²), and 127 is the reverse.
    const Case cases[] = {
        {PixelFormat::Rgb555, RGB(255, 130, 9), RGB(255, 132, 8)},
        {PixelFormat::Rgb565, RGB(255, 130, 9), RGB(255, 130, 8)},
        {PixelFormat::Indexed8, RGB(250, 250, 245), RGB(255, 251, 240)},
        {PixelFormat::Indexed4, RGB(90, 90, 90), RGB(128, 128, 128)},
        {PixelFormat::Mono1, RGB(128, 128, 128), RGB(255, 255, 255)},
        {PixelFormat::Mono1, RGB(127, 127, 127), RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatName(c.to));
        // The colour goes into the middle of three pixels, so in the packed formats it does not
        // start at the beginning of a byte.
        MemDC src(3, 1, PixelFormat::Bgrx32), dst(3, 1, c.to);
        SetPixel(src.dc(), 1, 0, c.from);
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY));
        EXPECT_EQ(GetPixel(dst.dc(), 1, 0), c.stored);
    }
}

// Large transfers into 8 bits go through the inverse table; it must agree with the small path.
TEST(BitmapConvert, LargeAndSmallTransfersIntoEightBitsAgree) {
    const int W = 200, H = 100;
    MemDC src(W, H, PixelFormat::Bgr24), big(W, H, PixelFormat::Indexed8), small(1, 1, PixelFormat::Indexed8);
    std::mt19937 rng(3);
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = src.bits().Row(y);
        for (int i = 0; i < W * 3; ++i) row[i] = std::uint8_t(rng());
    }
    ASSERT_TRUE(BitBlt(big.dc(), 0, 0, W, H, src.dc(), 0, 0, SRCCOPY));
    // The strides sample 15 rows by 67 columns, 1005 pixels, each converted again on its own
    // through a 1x1 transfer.
    for (int y = 0; y < H; y += 7) {
        for (int x = 0; x < W; x += 3) {
            ASSERT_TRUE(BitBlt(small.dc(), 0, 0, 1, 1, src.dc(), x, y, SRCCOPY));
            // Compares stored indexes rather than colours: with black repeated in the table, two
            // paths could agree on the colour and still choose different entries.
            ASSERT_EQ(big.bits().Row(y)[x], small.bits().Row(0)[0]) << x << "," << y;
        }
    }
}

// Several 8-bit targets with different tables, used in turn (more than the inverse tables kept
// at once): every large transfer must use its own target's table.
TEST(BitmapConvert, InverseTablesAreKeptApartPerColourTable) {
    const int W = 160, H = 120;  // large enough for the table path
    MemDC src(W, H, PixelFormat::Bgrx32);
    std::mt19937 rng(11);
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = src.bits().Row(y);
        // Four bytes a pixel, so the unused fourth byte is random too and must not influence the
        // result.
        for (int i = 0; i < W * 4; ++i) row[i] = std::uint8_t(rng());
    }
    std::vector<std::unique_ptr<MemDC>> targets;
    // Each target gets its own random 256-entry table, all six drawn from one seeded generator so
    // that a failure repeats.
    for (int t = 0; t < 6; ++t) {
        targets.push_back(std::make_unique<MemDC>(W, H, PixelFormat::Indexed8));
        std::vector<RGBQUAD> table(256);
        for (RGBQUAD& q : table) q = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 0};
        targets.back()->bits().SetColors(table);
    }
    // The second round returns to each table after the other five have been used, so a lookup
    // wrongly kept from another target would show up as a wrong index.
    for (int round = 0; round < 2; ++round) {
        for (auto& t : targets) {
            ASSERT_TRUE(BitBlt(t->dc(), 0, 0, W, H, src.dc(), 0, 0, SRCCOPY));
            // Checks 200 random positions out of the 19200 pixels of each transfer.
            for (int k = 0; k < 200; ++k) {
                const int x = int(rng() % W), y = int(rng() % H);
                const COLORREF c = GetPixel(src.dc(), x, y);
                // The expected index comes from a direct search of this target's current table, so
                // the test relies on no inverse table for its answer.
                ASSERT_EQ(t->bits().Row(y)[x], NearestColorIndex(t->bits().Colors(), c)) << x << "," << y;
            }
        }
    }
}

// Equal tables let a transfer copy raw indexes, while tables that differ force a search by colour.
// Repeated blacks make the two visible: index 100 survives the first but turns into 0 in the
// second.
TEST(BitmapConvert, IdenticalColourTablesKeepIndexes) {
    // The default 8-bit table has black at index 0 and at 10..245: a copy keeps which one it was.
    MemDC src(4, 1, PixelFormat::Indexed8), dst(4, 1, PixelFormat::Indexed8);
    const std::uint8_t indexes[4] = {100, 0, 245, 255};
    std::copy(indexes, indexes + 4, src.bits().Row(0));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(std::equal(indexes, indexes + 4, dst.bits().Row(0)));

    // Tables that differ map through colours: the nearest (lowest) black is index 0.
    std::vector<RGBQUAD> shifted(src.bits().Colors().begin(), src.bits().Colors().end());
    // No pixel uses entry 1; changing it only makes the two tables unequal. The source pixels are
    // still 100, 0, 245, 255.
    shifted[1] = RGBQUAD{1, 1, 1, 0};
    src.bits().SetColors(shifted);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(dst.bits().Row(0)[0], 0);
    EXPECT_EQ(dst.bits().Row(0)[3], 255);

    // 4-bit to 4-bit with identical tables, at odd pixel offsets.
    MemDC a(5, 1, PixelFormat::Indexed4), b(5, 1, PixelFormat::Indexed4);
    // The high nibble is the left pixel, so the source reads 1, 2, 3, 4, 5. Copying three pixels
    // to x = 1 leaves pixel 0 at zero and gives 0, 1, 2, 3, that is 0x01 0x23: every nibble
    // changes its half of the byte.
    a.bits().Row(0)[0] = 0x12, a.bits().Row(0)[1] = 0x34, a.bits().Row(0)[2] = 0x50;
    ASSERT_TRUE(BitBlt(b.dc(), 1, 0, 3, 1, a.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(b.bits().Row(0)[0], 0x01);
    EXPECT_EQ(b.bits().Row(0)[1], 0x23);
}

// The version stands for the table's contents: setting equal colours keeps it, a real change
// replaces it. Code that caches by version depends on both unequal tables and separate bitmaps
// having different numbers.
TEST(BitmapConvert, ColourTableChangesBumpTheVersion) {
    auto bitmap = Bitmap::Create(2, 2, PixelFormat::Indexed4);
    const auto v0 = bitmap->ColorsVersion();
    std::vector<RGBQUAD> same(bitmap->Colors().begin(), bitmap->Colors().end());
    bitmap->SetColors(same);
    EXPECT_EQ(bitmap->ColorsVersion(), v0);
    same[3] = RGBQUAD{1, 2, 3, 0};
    bitmap->SetColors(same);
    EXPECT_NE(bitmap->ColorsVersion(), v0);
    EXPECT_EQ(bitmap->Colors()[3], (RGBQUAD{1, 2, 3, 0}));
    // Missing entries become black, extra ones are ignored.
    const RGBQUAD two[2] = {{9, 9, 9, 0}, {8, 8, 8, 0}};
    // Only two of the sixteen entries are supplied; the table keeps its full size and the rest is
    // filled with black.
    bitmap->SetColors(two);
    EXPECT_EQ(bitmap->Colors().size(), 16u);
    EXPECT_EQ(bitmap->Colors()[1], (RGBQUAD{8, 8, 8, 0}));
    EXPECT_EQ(bitmap->Colors()[15], (RGBQUAD{0, 0, 0, 0}));
    // Two bitmaps never share a version unless one is a clone of the other.
    auto other = Bitmap::Create(2, 2, PixelFormat::Indexed4);
    EXPECT_NE(other->ColorsVersion(), bitmap->ColorsVersion());
    // A clone has the same colours, so it can share the version until one of the two is changed.
    EXPECT_EQ(bitmap->Clone()->ColorsVersion(), bitmap->ColorsVersion());
}

TEST(BitmapConvert, RowsAreStoredBottomUpAndPaddedToWords) {
    struct Case {
        PixelFormat format;
        int width;
        int rowBytes;
    };
    // Row size is width times bits per pixel, rounded up to 4 bytes: 33 one-bit pixels need 5
    // bytes and take 8, three 24-bit pixels need 9 and take 12, and two 16-bit pixels fill 4
    // exactly.
    const Case cases[] = {{PixelFormat::Mono1, 33, 8}, {PixelFormat::Indexed4, 9, 8},  {PixelFormat::Indexed8, 5, 8},
                          {PixelFormat::Rgb555, 3, 8}, {PixelFormat::Rgb565, 2, 4},    {PixelFormat::Bgr24, 3, 12},
                          {PixelFormat::Bgrx32, 3, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatName(c.format));
        MemDC m(c.width, 3, c.format);
        EXPECT_EQ(m.bits().RowBytes(), c.rowBytes);
        EXPECT_EQ(m.bits().SizeBytes(), std::size_t(c.rowBytes) * 3);
        SetPixel(m.dc(), 0, 2, RGB(255, 255, 255));  // bottom row, first pixel: the lowest bytes
        EXPECT_NE(m.bits().Bits()[0], 0);
        // Row numbers count from the top while memory starts at the bottom, so with three rows,
        // row 2 is at offset 0 and row 0 is two row lengths further on.
        EXPECT_EQ(m.bits().Row(2), m.bits().Bits());
        EXPECT_EQ(m.bits().Row(0), m.bits().Bits() + 2 * c.rowBytes);
        // Starts at 4 because the widest pixel takes four bytes. From there on everything, row
        // padding included, must still be zero.
        for (int i = 4; i < 3 * c.rowBytes; ++i) EXPECT_EQ(m.bits().Bits()[i], 0) << i;  // past the first pixel
    }
    // 24-bit pixels are B, G, R; 5-6-5 words are RRRRRGGGGGGBBBBB.
    MemDC rgb(1, 1, PixelFormat::Bgr24), word(1, 1, PixelFormat::Rgb565);
    SetPixel(rgb.dc(), 0, 0, RGB(1, 2, 3));
    EXPECT_EQ(rgb.bits().Bits()[0], 3);
    EXPECT_EQ(rgb.bits().Bits()[2], 1);
    // Red 255 becomes 31 in the top five bits (0xF800) and blue 8 becomes 1 in the lowest, giving
    // 0xF801. The word is put together low byte first.
    SetPixel(word.dc(), 0, 0, RGB(255, 0, 8));
    EXPECT_EQ(word.bits().Bits()[0] | (word.bits().Bits()[1] << 8), 0xF801);
}

TEST(BitmapConvert, CloneCopiesPixelsAndColoursAndIsIndependent) {
    for (PixelFormat format : testing::AllFormats()) {
        SCOPED_TRACE(FormatName(format));
        auto original = Bitmap::Create(7, 3, format);
        std::mt19937 rng(static_cast<unsigned>(format));
        // Runs over SizeBytes, so row padding is random as well and the later comparison covers
        // it.
        for (std::size_t i = 0; i < original->SizeBytes(); ++i) original->Bits()[i] = std::uint8_t(rng());
        if (base::IsIndexed(format)) {
            std::vector<RGBQUAD> table(original->Colors().begin(), original->Colors().end());
            // Moves the table away from its default, so a clone that merely rebuilt the default
            // colours would fail.
            table[1] = RGBQUAD{1, 2, 3, 0};
            original->SetColors(table);
        }
        auto copy = original->Clone();
        EXPECT_EQ(copy->Width(), 7);
        EXPECT_EQ(copy->Height(), 3);
        EXPECT_EQ(copy->Format(), format);
        EXPECT_TRUE(std::equal(original->Bits(), original->Bits() + original->SizeBytes(), copy->Bits()));
        EXPECT_TRUE(std::ranges::equal(original->Colors(), copy->Colors()));
        // Flipping all the bits of one byte in the copy would change the original too if they
        // shared a buffer.
        copy->Bits()[0] ^= 0xFF;
        EXPECT_NE(copy->Bits()[0], original->Bits()[0]);
    }
}

// Spot checks on table sizes and positions. Other tests rely on these: black in the middle of the
// 8-bit table, white at 255 and (255, 251, 240) at 246. Direct-colour formats have an empty table.
TEST(BitmapConvert, DefaultColourTables) {
    auto mono = Bitmap::Create(1, 1, PixelFormat::Mono1);
    ASSERT_EQ(mono->Colors().size(), 2u);
    EXPECT_EQ(base::ToColorRef(mono->Colors()[1]), RGB(255, 255, 255));
    auto vga = Bitmap::Create(1, 1, PixelFormat::Indexed4);
    ASSERT_EQ(vga->Colors().size(), 16u);
    EXPECT_EQ(base::ToColorRef(vga->Colors()[1]), RGB(128, 0, 0));
    EXPECT_EQ(base::ToColorRef(vga->Colors()[7]), RGB(192, 192, 192));
    EXPECT_EQ(base::ToColorRef(vga->Colors()[12]), RGB(0, 0, 255));
    auto eight = Bitmap::Create(1, 1, PixelFormat::Indexed8);
    ASSERT_EQ(eight->Colors().size(), 256u);
    EXPECT_EQ(base::ToColorRef(eight->Colors()[8]), RGB(192, 220, 192));
    EXPECT_EQ(base::ToColorRef(eight->Colors()[128]), RGB(0, 0, 0));
    EXPECT_EQ(base::ToColorRef(eight->Colors()[246]), RGB(255, 251, 240));
    EXPECT_EQ(base::ToColorRef(eight->Colors()[255]), RGB(255, 255, 255));
    EXPECT_TRUE(Bitmap::Create(1, 1, PixelFormat::Rgb565)->Colors().empty());
}

TEST(BitmapConvert, CreateBitmapTakesTopDownWordPaddedRows) {
    // 10 pixels of 1 bit: 2 bytes a row. Top row 1100000000, bottom row 0000000001.
    const std::uint8_t bits[] = {0xC0, 0x00, 0x00, 0x40};
    HBITMAP h = CreateBitmap(10, 2, 1, 1, bits);
    ASSERT_NE(h, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(dc, h);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 9, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 8, 1), RGB(0, 0, 0));
    // The bitmap has to be out of the DC before it is deleted, so the previous one is selected
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(h);
    // Seven bits per pixel matches no format, so creation fails with a null handle.
    EXPECT_EQ(CreateBitmap(2, 2, 1, 7, nullptr), nullptr);
}

}  // namespace
}  // namespace gdi
