// Ternary raster operations: all 256 codes against a per-bit reference in every format, and the
// dissolve operation with a monochrome pattern and a brush origin.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/detail/PixelAccess.h"
#include "platform/gdi/detail/Raster.h"
#include "platform/gdi/detail/RowConvert.h"
#include "tests/gdi/RasterSupport.h"

namespace gdi {
namespace {

using testing::FormatName;
using testing::MemDC;
using testing::Raw;
using testing::ReferenceRop;
using testing::SetRaw;

std::uint32_t Mask(PixelFormat f) { return detail::ValueMask(f); }



void FillRandom(Bitmap& b, std::mt19937& rng) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) SetRaw(b, x, y, std::uint32_t(rng()) & Mask(b.Format()));
}

// Pattern, source and destination all in one format (and colour table), so every value passes
// unconverted and the operation is purely bitwise on the stored values.
TEST(RasterRop, AllTernaryCodesMatchTheBitwiseReference) {
    const int W = 11, H = 5;
    const POINT brushOrg{3, 6};
    for (PixelFormat format : testing::AllFormats()) {
        SCOPED_TRACE(FormatName(format));
        std::mt19937 rng(1000 + int(format));
        const int bits = base::BitsPerPixel(format);
        MemDC pattern(8, 8, format), src(W, H, format), dst(W, H, format), original(W, H, format);
        FillRandom(pattern.bits(), rng);
        FillRandom(src.bits(), rng);
        FillRandom(original.bits(), rng);
        // A 1-bit pattern draws 0 in the text colour and 1 in the background colour; with the
        // defaults (black, white) its bits also arrive unchanged.
        HBRUSH brush = CreatePatternBrush(pattern.handle());
        ASSERT_NE(brush, nullptr);
        HBRUSH old = SelectObject(dst.dc(), brush);
        SetBrushOrgEx(dst.dc(), brushOrg.x, brushOrg.y, nullptr);
        for (int code = 0; code < 256; ++code) {
            ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, W, H, original.dc(), 0, 0, SRCCOPY));
            const DWORD rop = DWORD(code) << 16;
            ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, W, H, src.dc(), 0, 0, rop)) << code;
            ASSERT_TRUE(testing::SameValues("code_" + std::to_string(code), dst.bits(), [&](int x, int y) {
                const int px = ((x - brushOrg.x) % 8 + 8) % 8, py = ((y - brushOrg.y) % 8 + 8) % 8;
                const std::uint32_t p = Raw(pattern.bits(), px, py);
                return ReferenceRop(std::uint8_t(code), p, Raw(src.bits(), x, y), Raw(original.bits(), x, y), bits);
            }));
        }
        SelectObject(dst.dc(), old);
        DeleteObject(brush);
    }
}

TEST(RasterRop, NamedCodesAndIgnoredFlagBits) {
    MemDC src(2, 1, PixelFormat::Bgrx32), dst(2, 1, PixelFormat::Bgrx32);
    SetPixel(src.dc(), 0, 0, RGB(0x0F, 0xF0, 0x33));
    SetPixel(dst.dc(), 0, 0, RGB(0x55, 0x55, 0x55));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, SRCPAINT));
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(0x5F, 0xF5, 0x77));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, SRCAND));
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(0x0F, 0xF0, 0x33));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, SRCINVERT));
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(0, 0, 0));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, NOTSRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(0xF0, 0x0F, 0xCC));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, nullptr, 0, 0, DSTINVERT));
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(0x0F, 0xF0, 0x33));
    EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    SetPixel(src.dc(), 1, 0, RGB(7, 8, 9));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, SRCCOPY | CAPTUREBLT | NOMIRRORBITMAP));
    EXPECT_EQ(GetPixel(dst.dc(), 1, 0), RGB(7, 8, 9));
}

// The dissolve: where the mask bit is 0 (drawn black) the source shows, elsewhere the
// destination stays. The tile repeats from the brush origin.
TEST(RasterRop, DissolveWithMonochromeMaskAndBrushOrigin) {
    struct Case {
        PixelFormat format;
        int width, height;
        POINT brushOrg;
    };
    const Case cases[] = {
        {PixelFormat::Indexed8, 19, 13, {0, 0}},   {PixelFormat::Indexed8, 16, 8, {3, 5}},
        {PixelFormat::Bgrx32, 21, 10, {-2, 7}},    {PixelFormat::Rgb565, 9, 9, {1, 1}},
        {PixelFormat::Bgr24, 10, 3, {0, 2}},       {PixelFormat::Indexed4, 13, 9, {5, 0}},
        {PixelFormat::Mono1, 17, 9, {2, 3}},
    };
    std::mt19937 rng(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatName(c.format));
        // Bits that carry no colour (bit 15 of 5-5-5, the fourth byte of 32-bit) take the
        // source's value everywhere: the white of the pattern has them clear.
        const auto& t = base::Traits(c.format);
        const std::uint32_t colorBits = t.indexed ? Mask(c.format) : (t.redMask | t.greenMask | t.blueMask);
        MemDC mask(8, 8, PixelFormat::Mono1);
        PatBlt(mask.dc(), 0, 0, 8, 8, WHITENESS);
        bool cell[8][8];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                cell[y][x] = rng() % 3 == 0;  // turned: black
                if (cell[y][x]) SetPixel(mask.dc(), x, y, RGB(0, 0, 0));
            }
        MemDC work(c.width, c.height, c.format), after(c.width, c.height, c.format), before(c.width, c.height, c.format);
        FillRandom(after.bits(), rng);
        FillRandom(before.bits(), rng);
        BitBlt(work.dc(), 0, 0, c.width, c.height, before.dc(), 0, 0, SRCCOPY);
        HBRUSH brush = CreatePatternBrush(mask.handle());
        HBRUSH old = SelectObject(work.dc(), brush);
        SetBrushOrgEx(work.dc(), c.brushOrg.x, c.brushOrg.y, nullptr);
        ASSERT_TRUE(BitBlt(work.dc(), 0, 0, c.width, c.height, after.dc(), 0, 0, ROP_DISSOLVE));
        ASSERT_TRUE(testing::SameValues("dissolve", work.bits(), [&](int x, int y) {
            const int px = ((x - c.brushOrg.x) % 8 + 8) % 8, py = ((y - c.brushOrg.y) % 8 + 8) % 8;
            return Raw(cell[py][px] ? after.bits() : before.bits(), x, y);
        }, colorBits));
        SelectObject(work.dc(), old);
        DeleteObject(brush);
    }
}

// 1- and 4-bit rows share bytes between pixels: a transfer that starts or ends inside a byte
// changes only its own pixels, whichever path it takes (same or different place in the byte).
TEST(RasterRop, SubBytePartialRowsKeepTheirNeighbours) {
    const int W = 21;
    const DWORD rops[] = {SRCCOPY, ROP_DISSOLVE, PATCOPY, SRCINVERT};
    struct Span {
        int left, width, srcX;
    };
    const Span spans[] = {{0, 21, 0}, {3, 5, 3}, {1, 1, 9}, {9, 10, 1}, {2, 13, 4}, {7, 2, 6}, {5, 16, 0}, {0, 3, 8}};
    std::mt19937 rng(5);
    for (PixelFormat format : {PixelFormat::Mono1, PixelFormat::Indexed4}) {
        for (DWORD rop : rops) {
            for (const Span& span : spans) {
                SCOPED_TRACE(::testing::Message() << FormatName(format) << " rop " << std::hex << rop << std::dec << " left "
                                                  << span.left << " width " << span.width << " from " << span.srcX);
                MemDC pattern(8, 1, format), src(W + 8, 2, format), dst(W, 2, format), before(W, 2, format);
                FillRandom(pattern.bits(), rng);
                FillRandom(src.bits(), rng);
                FillRandom(before.bits(), rng);
                BitBlt(dst.dc(), 0, 0, W, 2, before.dc(), 0, 0, SRCCOPY);
                HBRUSH brush = CreatePatternBrush(pattern.handle());
                HBRUSH old = SelectObject(dst.dc(), brush);
                ASSERT_TRUE(BitBlt(dst.dc(), span.left, 0, span.width, 2, src.dc(), span.srcX, 0, rop));
                const std::uint8_t code = std::uint8_t(rop >> 16);
                ASSERT_TRUE(testing::SameValues("span", dst.bits(), [&](int x, int y) {
                    const std::uint32_t d = Raw(before.bits(), x, y);
                    const bool inside = x >= span.left && x < span.left + span.width;
                    return inside ? ReferenceRop(code, Raw(pattern.bits(), x % 8, 0), Raw(src.bits(), x - span.left + span.srcX, y), d,
                                                 base::BitsPerPixel(format))
                                  : d;
                }));
                SelectObject(dst.dc(), old);
                DeleteObject(brush);
            }
        }
    }
}

// The fast paths must agree with the generic path bit for bit, wherever they apply: sources
// offset as a block transfer has them, and stretched ones whose rows and columns are picked in
// any order, the source's last column and top row among them (where a wide load would run past
// the pixels of a bitmap without row padding: 24 source columns of 24 bits have none); the wide
// rows reach the vector loops and the repeated pattern bytes.
TEST(RasterRop, FastPathsAgreeWithTheGenericPath) {
    std::mt19937 rng(77);
    const std::uint8_t codes[] = {0xCC, 0xF0, 0x00, 0xFF, 0xAC, 0x66};
    for (bool stretched : {false, true}) {
        for (PixelFormat df : testing::AllFormats()) {
            for (PixelFormat sf : testing::AllFormats()) {
                for (std::uint8_t code : codes) {
                    for (const auto& [W, H] : {std::pair{19, 4}, std::pair{157, 3}}) {
                        SCOPED_TRACE(::testing::Message() << FormatName(sf) << " -> " << FormatName(df) << " code "
                                                          << int(code) << " width " << W << (stretched ? " stretched" : ""));
                        auto src = Bitmap::Create(W + 5, H + 2, sf);
                        auto a = Bitmap::Create(W, H, df);
                        FillRandom(*src, rng);
                        FillRandom(*a, rng);
                        auto b = a->Clone();
                        detail::Pattern pattern;
                        pattern.width = 1 + int(rng() % 8);
                        pattern.height = 1 + int(rng() % 8);
                        pattern.originX = int(rng() % 9) - 4;
                        pattern.originY = int(rng() % 9) - 4;
                        pattern.values.resize(std::size_t(pattern.width * pattern.height));
                        for (auto& v : pattern.values) v = std::uint32_t(rng()) & Mask(df);
                        const detail::ValueConverter convert(*src, *a, W * H);
                        const RECT r{int(rng() % 6), int(rng() % 2), W - int(rng() % 6), H};
                        detail::Picks picks{0, 0, std::vector<int>(W), std::vector<int>(H)};
                        for (int& c : picks.columns) c = int(rng() % std::uint32_t(src->Width()));
                        for (int& row : picks.rows) row = int(rng() % std::uint32_t(src->Height()));
                        picks.columns[std::size_t(r.right - 1)] = src->Width() - 1;
                        picks.rows[std::size_t(r.top)] = 0;
                        const detail::BlitSource source{src.get(), int(rng() % 5), int(rng() % 3), &convert,
                                                        stretched ? &picks : nullptr};
                        detail::RunRaster({a.get(), code, &source, &pattern}, r);
                        detail::RunRasterGeneric({b.get(), code, &source, &pattern}, r);
                        ASSERT_TRUE(testing::SameValues("fast_path", *a, [&](int x, int y) { return Raw(*b, x, y); }));
                        ASSERT_TRUE(std::equal(a->Bits(), a->Bits() + a->SizeBytes(), b->Bits())) << "row padding";
                    }
                }
            }
        }
    }
}

// Past kStreamingBytes of destination the 24-to-32-bit copies store past the caches; the values
// are the generic path's all the same, plain and stretched.
TEST(RasterRop, StreamedBlocksAgreeWithTheGenericPath) {
    std::mt19937 rng(78);
    const int W = 1030, H = 1024;  // a little over 4 MiB at 32 bits; rows not 16-byte aligned
    auto src = Bitmap::Create(W + 3, H + 1, PixelFormat::Bgr24);
    for (std::size_t i = 0; i < src->SizeBytes(); ++i) src->Bits()[i] = std::uint8_t(rng());
    auto a = Bitmap::Create(W + 1, H, PixelFormat::Bgrx32);
    ASSERT_GE(std::size_t(W) * H * 4, detail::kStreamingBytes);
    const detail::ValueConverter convert(*src, *a, std::int64_t(W) * H);
    detail::Picks picks{1, 0, std::vector<int>(W), std::vector<int>(H)};
    for (int x = 0; x < W; ++x) picks.columns[std::size_t(x)] = int(std::int64_t(x) * (W + 3) / W);
    for (int y = 0; y < H; ++y) picks.rows[std::size_t(y)] = int(std::int64_t(y) * (H + 1) / H);
    for (bool stretched : {false, true}) {
        SCOPED_TRACE(stretched ? "stretched" : "plain");
        auto b = a->Clone();
        const detail::BlitSource source{src.get(), 2, 1, &convert, stretched ? &picks : nullptr};
        const RECT r{1, 0, W + 1, H};
        detail::RunRaster({a.get(), 0xCC, &source, nullptr}, r);
        detail::RunRasterGeneric({b.get(), 0xCC, &source, nullptr}, r);
        ASSERT_TRUE(std::equal(a->Bits(), a->Bits() + a->SizeBytes(), b->Bits()));
    }
}

// The brush keeps its own copy: changing the pattern bitmap afterwards changes nothing.
TEST(RasterRop, PatternBrushOwnsItsBitsAndUsesDcColoursForMono) {
    MemDC pattern(2, 1, PixelFormat::Mono1), dst(4, 1, PixelFormat::Bgrx32);
    SetPixel(pattern.dc(), 1, 0, RGB(255, 255, 255));  // bits: 0 1
    HBRUSH brush = CreatePatternBrush(pattern.handle());
    PatBlt(pattern.dc(), 0, 0, 2, 1, BLACKNESS);
    SetTextColor(dst.dc(), RGB(10, 20, 30));
    SetBkColor(dst.dc(), RGB(200, 100, 0));
    EXPECT_EQ(FillRect(dst.dc(), RECT{0, 0, 4, 1}, brush), 1);
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dst.dc(), 1, 0), RGB(200, 100, 0));
    EXPECT_EQ(GetPixel(dst.dc(), 2, 0), RGB(10, 20, 30));
    // Brush origin in device coordinates: with the window origin moved, the tile does not move.
    SetWindowOrgEx(dst.dc(), 1, 0, nullptr);
    EXPECT_EQ(FillRect(dst.dc(), RECT{1, 0, 5, 1}, brush), 1);
    SetWindowOrgEx(dst.dc(), 0, 0, nullptr);
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(10, 20, 30));
    SetBrushOrgEx(dst.dc(), 1, 0, nullptr);
    EXPECT_EQ(FillRect(dst.dc(), RECT{0, 0, 4, 1}, brush), 1);
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(200, 100, 0));
    EXPECT_EQ(GetPixel(dst.dc(), 1, 0), RGB(10, 20, 30));
    DeleteObject(brush);
}

}  // namespace
}  // namespace gdi
