// StretchBlt: which rows and columns COLORONCOLOR picks when enlarging and shrinking by
// non-integer factors, HALFTONE's coverage-weighted averages, clip and origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/gdi/Gdi.h"
#include "tests/gdi/RasterSupport.h"
#include "tests/support/Images.h"

namespace gdi {
namespace {

using testing::MemDC;

// Source pixel (x, y) gets a colour that names it.
COLORREF Named(int x, int y) { return RGB(std::uint8_t(10 + x), std::uint8_t(100 + y), 7); }

TEST(BlitStretch, ColorOnColorPicksWholeRowsAndColumns) {
    struct Case {
        int srcX, srcY, srcW, srcH;
        int dstW, dstH;
    };
    const Case cases[] = {
        {0, 0, 5, 3, 7, 8},    // enlarge by 1.4 and 2.67
        {2, 1, 5, 4, 3, 3},    // shrink by 0.6 and 0.75
        {1, 0, 7, 5, 13, 2},   // mixed
        {0, 2, 3, 2, 3, 5},    // only rows change
        {4, 0, 1, 1, 4, 3},    // one pixel spread out
    };
    const int SW = 12, SH = 8;
    // 24 bits onto 32 is a slide on a true-colour screen, with a kernel of its own.
    const std::pair<PixelFormat, PixelFormat> formats[] = {{PixelFormat::Bgrx32, PixelFormat::Bgrx32},
                                                           {PixelFormat::Bgr24, PixelFormat::Bgrx32},
                                                           {PixelFormat::Bgr24, PixelFormat::Bgr24}};
    for (const auto& [srcFormat, dstFormat] : formats) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << testing::FormatName(srcFormat) << " -> " << testing::FormatName(dstFormat));
            MemDC src(SW, SH, srcFormat);
            for (int y = 0; y < SH; ++y)
                for (int x = 0; x < SW; ++x) SetPixel(src.dc(), x, y, Named(x, y));
            const int DW = c.dstW + 4, DH = c.dstH + 3;
            MemDC dst(DW, DH, dstFormat);
            SetStretchBltMode(dst.dc(), COLORONCOLOR);
            ASSERT_TRUE(StretchBlt(dst.dc(), 2, 1, c.dstW, c.dstH, src.dc(), c.srcX, c.srcY, c.srcW, c.srcH, SRCCOPY));
            const support::Image expected = support::MakeImage(DW, DH, [&](int x, int y) {
                const int i = x - 2, j = y - 1;
                if (i < 0 || j < 0 || i >= c.dstW || j >= c.dstH) return RGB(0, 0, 0);
                return Named(c.srcX + i * c.srcW / c.dstW, c.srcY + j * c.srcH / c.dstH);
            });
            EXPECT_TRUE(support::SameImage("stretch_coc_" + std::to_string(c.dstW) + "x" + std::to_string(c.dstH),
                                           support::ReadImage(dst.dc(), DW, DH), expected));
        }
    }
}

TEST(BlitStretch, ColorOnColorHonoursClipOriginsAndFormats) {
    MemDC src(4, 2, PixelFormat::Indexed8);
    const COLORREF colors[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    for (int x = 0; x < 4; ++x) {
        SetPixel(src.dc(), x, 0, colors[x]);
        SetPixel(src.dc(), x, 1, colors[3 - x]);
    }
    MemDC dst(10, 4, PixelFormat::Rgb565);
    SetStretchBltMode(dst.dc(), COLORONCOLOR);
    SetWindowOrgEx(dst.dc(), -1, 0, nullptr);  // logical 0 is device 1
    SetWindowOrgEx(src.dc(), 1, 0, nullptr);   // logical 1 is source column 0
    IntersectClipRect(dst.dc(), -1, 0, 6, 3);  // device 0..7, rows 0..2
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 8, 4, src.dc(), 1, 0, 4, 2, SRCCOPY));
    SetWindowOrgEx(dst.dc(), 0, 0, nullptr);
    SelectClipRgn(dst.dc(), nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x) {
            COLORREF want = RGB(0, 0, 0);
            if (x >= 1 && x < 7 && y < 3) {
                const int col = (x - 1) / 2, row = y / 2;
                want = row == 0 ? colors[col] : colors[3 - col];
            }
            EXPECT_EQ(GetPixel(dst.dc(), x, y), want) << x << "," << y;
        }
}

// Stretched onto an overlapping part of its own bitmap, the source reads as it was before the
// transfer, not as the transfer has already changed it.
TEST(BlitStretch, WithinOneBitmapReadsTheSourceAsItWas) {
    MemDC dc(8, 2, PixelFormat::Bgrx32);
    for (int x = 0; x < 4; ++x) SetPixel(dc.dc(), x, 0, Named(x, 0));
    SetStretchBltMode(dc.dc(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dc.dc(), 0, 0, 8, 2, dc.dc(), 0, 0, 4, 1, SRCCOPY));
    EXPECT_TRUE(support::SameImage("within_one_bitmap", support::ReadImage(dc.dc(), 8, 2),
                                   support::MakeImage(8, 2, [](int x, int) { return Named(x / 2, 0); })));
}

TEST(BlitStretch, SourceOutsideItsBitmapIsNotDrawn) {
    MemDC src(2, 2, PixelFormat::Bgrx32), dst(8, 2, PixelFormat::Bgrx32);
    PatBlt(src.dc(), 0, 0, 2, 2, WHITENESS);
    SetStretchBltMode(dst.dc(), COLORONCOLOR);
    // Source columns -1..2 spread over 8 columns: the first two and last two have no source.
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 8, 2, src.dc(), -1, 0, 4, 2, SRCCOPY));
    const COLORREF w = RGB(255, 255, 255), k = RGB(0, 0, 0);
    const COLORREF want[8] = {k, k, w, w, w, w, k, k};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dst.dc(), x, 1), want[x]) << x;
}

// Shrinking in BLACKONWHITE (the default mode) ANDs the rows and columns that map onto one
// destination pixel, WHITEONBLACK ORs them; enlarging picks like COLORONCOLOR.
TEST(BlitStretch, BlackOnWhiteAndWhiteOnBlackCombineDroppedPixels) {
    MemDC src(6, 1, PixelFormat::Bgrx32);
    const COLORREF c[6] = {0xF0F0F0, 0x0FFF0F, 0xFFFFFF, 0x112233, 0x808080, 0x7F7F7F};
    for (int x = 0; x < 6; ++x) SetPixel(src.dc(), x, 0, c[x]);
    // 6 -> 4: destination i takes source k with floor(k * 4 / 6) == i: {0, 1}, {2}, {3, 4}, {5}.
    const std::vector<std::vector<int>> groups = {{0, 1}, {2}, {3, 4}, {5}};
    for (int mode : {BLACKONWHITE, WHITEONBLACK}) {
        MemDC dst(4, 1, PixelFormat::Bgrx32);
        EXPECT_EQ(GetStretchBltMode(dst.dc()), BLACKONWHITE);
        SetStretchBltMode(dst.dc(), mode);
        ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 6, 1, SRCCOPY));
        for (int i = 0; i < 4; ++i) {
            COLORREF want = mode == BLACKONWHITE ? 0xFFFFFF : 0;
            for (int k : groups[std::size_t(i)]) want = mode == BLACKONWHITE ? (want & c[k]) : (want | c[k]);
            EXPECT_EQ(GetPixel(dst.dc(), i, 0), want) << mode << " " << i;
        }
        MemDC big(9, 1, PixelFormat::Bgrx32);
        SetStretchBltMode(big.dc(), mode);
        ASSERT_TRUE(StretchBlt(big.dc(), 0, 0, 9, 1, src.dc(), 0, 0, 6, 1, SRCCOPY));
        for (int i = 0; i < 9; ++i) EXPECT_EQ(GetPixel(big.dc(), i, 0), c[i * 6 / 9]) << mode << " " << i;
    }
    // Rows combine too: a black line survives a 3:1 shrink on white.
    MemDC lines(2, 6, PixelFormat::Mono1), small(2, 2, PixelFormat::Mono1);
    PatBlt(lines.dc(), 0, 0, 2, 6, WHITENESS);
    PatBlt(lines.dc(), 0, 4, 2, 1, BLACKNESS);
    ASSERT_TRUE(StretchBlt(small.dc(), 0, 0, 2, 2, lines.dc(), 0, 0, 2, 6, SRCCOPY));
    EXPECT_EQ(GetPixel(small.dc(), 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(small.dc(), 1, 1), RGB(0, 0, 0));
}

// Source greys 0, 40, 80, 120 shrunk from 4 to 3 columns: each destination column covers 4/3
// of a source column, so the weights are (3, 1), (2, 2), (1, 3) quarters.
TEST(BlitStretch, HalftoneAveragesCoveredSourceArea) {
    MemDC src(4, 2, PixelFormat::Bgr24);
    const int grey[4] = {0, 40, 80, 120};
    for (int x = 0; x < 4; ++x) {
        SetPixel(src.dc(), x, 0, RGB(std::uint8_t(grey[x]), std::uint8_t(grey[x]), 0));
        SetPixel(src.dc(), x, 1, RGB(std::uint8_t(grey[x]), std::uint8_t(grey[x]), 200));
    }
    MemDC dst(3, 1, PixelFormat::Bgrx32);
    ASSERT_EQ(SetStretchBltMode(dst.dc(), HALFTONE), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(10, 10, 100));
    EXPECT_EQ(GetPixel(dst.dc(), 1, 0), RGB(60, 60, 100));
    EXPECT_EQ(GetPixel(dst.dc(), 2, 0), RGB(110, 110, 100));

    // 2x2 into 1x1: plain mean, rounded.
    MemDC quad(2, 2, PixelFormat::Bgrx32), one(1, 1, PixelFormat::Bgrx32);
    SetPixel(quad.dc(), 0, 0, RGB(255, 0, 0));
    SetPixel(quad.dc(), 1, 0, RGB(0, 255, 0));
    SetPixel(quad.dc(), 0, 1, RGB(0, 0, 255));
    SetPixel(quad.dc(), 1, 1, RGB(255, 255, 255));
    SetStretchBltMode(one.dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(one.dc(), 0, 0, 1, 1, quad.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(one.dc(), 0, 0), RGB(128, 128, 128));

    // Enlarging by 2 keeps every source colour (each destination pixel covers one source cell).
    MemDC big(8, 4, PixelFormat::Bgrx32);
    SetStretchBltMode(big.dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(big.dc(), 0, 0, 8, 4, src.dc(), 0, 0, 4, 2, SRCCOPY));
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(GetPixel(big.dc(), x, 1), GetPixel(src.dc(), x / 2, 0)) << x;
        EXPECT_EQ(GetPixel(big.dc(), x, 2), GetPixel(src.dc(), x / 2, 1)) << x;
    }
}

// Random sizes, offsets and mirroring against a pixel-by-pixel reference: each destination
// pixel is the coverage-weighted mean of the source cells under it (cells past the source
// bitmap's edge count as the edge cell), rounded to nearest.
TEST(BlitStretch, HalftoneMatchesAnAreaReference) {
    std::mt19937 rng(99);
    for (int iteration = 0; iteration < 60; ++iteration) {
        const int SW = 1 + int(rng() % 12), SH = 1 + int(rng() % 9);
        MemDC src(SW, SH, PixelFormat::Bgrx32);
        for (int y = 0; y < SH; ++y)
            for (int x = 0; x < SW; ++x) SetPixel(src.dc(), x, y, COLORREF(rng() & 0xFFFFFF));
        const int dw = 1 + int(rng() % 14), dh = 1 + int(rng() % 10);
        const int sx = int(rng() % std::uint32_t(SW)) - 1, sy = int(rng() % std::uint32_t(SH)) - 1;
        const int sw = 1 + int(rng() % std::uint32_t(SW + 1)), sh = 1 + int(rng() % std::uint32_t(SH + 1));
        const bool flipX = rng() % 4 == 0;
        if (dw == sw && dh == sh) continue;  // that is a plain copy
        MemDC dst(dw, dh, PixelFormat::Bgrx32);
        SetStretchBltMode(dst.dc(), HALFTONE);
        ASSERT_TRUE(StretchBlt(dst.dc(), flipX ? dw : 0, 0, flipX ? -dw : dw, dh, src.dc(), sx, sy, sw, sh, SRCCOPY));
        support::Image expected(dw, dh);
        for (int j = 0; j < dh; ++j)
            for (int i0 = 0; i0 < dw; ++i0) {
                const int i = flipX ? dw - 1 - i0 : i0;
                std::int64_t acc[3] = {0, 0, 0};
                for (int l = 0; l < sh; ++l)
                    for (int k = 0; k < sw; ++k) {
                        // Overlap of destination [i, i+1) and source [k, k+1), in 1/dw (1/dh) units.
                        const std::int64_t ox = std::max<std::int64_t>(0, std::min<std::int64_t>((i + 1) * sw, (k + 1) * dw) -
                                                                              std::max<std::int64_t>(i * sw, k * dw));
                        const std::int64_t oy = std::max<std::int64_t>(0, std::min<std::int64_t>((j + 1) * sh, (l + 1) * dh) -
                                                                              std::max<std::int64_t>(j * sh, l * dh));
                        if (!ox || !oy) continue;
                        const COLORREF c = GetPixel(src.dc(), std::clamp(sx + k, 0, SW - 1), std::clamp(sy + l, 0, SH - 1));
                        acc[0] += ox * oy * base::GetRValue(c);
                        acc[1] += ox * oy * base::GetGValue(c);
                        acc[2] += ox * oy * base::GetBValue(c);
                    }
                // The overlaps of one destination pixel add up to sw * sh (in units of 1/(dw*dh)).
                const std::int64_t all = std::int64_t(sw) * sh;
                expected.SetPixel(i0, j, RGB(std::uint8_t((acc[0] + all / 2) / all), std::uint8_t((acc[1] + all / 2) / all),
                                             std::uint8_t((acc[2] + all / 2) / all)));
            }
        ASSERT_TRUE(support::SameImage("halftone_" + std::to_string(iteration), support::ReadImage(dst.dc(), dw, dh), expected));
    }
}

// The averaged colour is mapped into the destination afterwards: nearest palette entry.
TEST(BlitStretch, HalftoneIntoEightBitsTakesTheNearestEntry) {
    MemDC src(2, 1, PixelFormat::Bgrx32), dst(1, 1, PixelFormat::Indexed8);
    SetPixel(src.dc(), 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc(), 1, 0, RGB(255, 0, 8));
    SetStretchBltMode(dst.dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(255, 0, 0));
}

// A negative extent runs from the other corner; differing signs mirror that axis, so the
// result is the unmirrored one flipped.
TEST(BlitStretch, NegativeExtentsMirror) {
    MemDC src(4, 3, PixelFormat::Bgrx32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) SetPixel(src.dc(), x, y, Named(x, y));
    struct Case {
        int x, y, w, h, sx, sy, sw, sh;
        bool flipX, flipY;
    };
    const Case cases[] = {
        {4, 0, -4, 3, 0, 0, 4, 3, true, false},
        {0, 0, 4, 3, 0, 3, 4, -3, false, true},
        {4, 3, -4, -3, 0, 0, 4, 3, true, true},
        {4, 3, -4, -3, 4, 3, -4, -3, false, false},
    };
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        for (const Case& c : cases) {
            MemDC dst(4, 3, PixelFormat::Bgrx32);
            SetStretchBltMode(dst.dc(), mode);
            ASSERT_TRUE(StretchBlt(dst.dc(), c.x, c.y, c.w, c.h, src.dc(), c.sx, c.sy, c.sw, c.sh, SRCCOPY));
            SCOPED_TRACE(::testing::Message() << mode << " " << c.w << "," << c.h << "," << c.sw << "," << c.sh);
            EXPECT_TRUE(support::SameImage("mirrored", support::ReadImage(dst.dc(), 4, 3), support::MakeImage(4, 3, [&](int x, int y) {
                return Named(c.flipX ? 3 - x : x, c.flipY ? 2 - y : y);
            })));
        }
    }
    // Shrinking mirrored: the halftone averages of 0, 40, 80, 120 appear in reverse order.
    MemDC greys(4, 1, PixelFormat::Bgrx32), out(3, 1, PixelFormat::Bgrx32);
    for (int x = 0; x < 4; ++x) SetPixel(greys.dc(), x, 0, RGB(std::uint8_t(40 * x), 0, 0));
    SetStretchBltMode(out.dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(out.dc(), 3, 0, -3, 1, greys.dc(), 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(out.dc(), 0, 0), RGB(110, 0, 0));
    EXPECT_EQ(GetPixel(out.dc(), 1, 0), RGB(60, 0, 0));
    EXPECT_EQ(GetPixel(out.dc(), 2, 0), RGB(10, 0, 0));
}

TEST(BlitStretch, OntoADeviceClipsToItsVisibleRegionAndReportsATransfer) {
    auto target = std::make_shared<testing::FakeTarget>(10, 6, PixelFormat::Rgb565, POINT{4, 1}, Region(RECT{0, 0, 3, 4}));
    HDC dc = CreateDeviceDC(target);
    MemDC src(2, 2, PixelFormat::Bgrx32);
    PatBlt(src.dc(), 0, 0, 2, 2, WHITENESS);
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        target->touched.clear();
        SetStretchBltMode(dc, mode);
        ASSERT_TRUE(StretchBlt(dc, 1, 1, 5, 5, src.dc(), 0, 0, 2, 2, SRCCOPY));
        ASSERT_EQ(target->touched.size(), 1u);
        EXPECT_TRUE(target->touched[0].transfer);
        EXPECT_EQ(target->touched[0].rect, (RECT{5, 2, 7, 5}));  // device (1,1)-(3,4) on the surface
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                const std::uint8_t* p = target->Surface().Row(y) + 2 * x;
                const bool lit = p[0] | p[1];
                EXPECT_EQ(lit, x >= 5 && x < 7 && y >= 2 && y < 5) << mode << " " << x << "," << y;
            }
        PatBlt(dc, 0, 0, 3, 4, BLACKNESS);
    }
    DeleteDC(dc);
}

TEST(BlitStretch, RejectsBadArgumentsAndEqualSizesAreBitBlt) {
    MemDC src(4, 4, PixelFormat::Bgrx32), dst(4, 4, PixelFormat::Bgrx32);
    EXPECT_FALSE(StretchBlt(dst.dc(), 0, 0, 2, 2, nullptr, 0, 0, 4, 4, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 0, 4, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst.dc(), 0, 0, 0, 2, src.dc(), 0, 0, 4, 4, SRCCOPY));
    SetPixel(src.dc(), 1, 1, RGB(1, 2, 3));
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc(), 1, 1), RGB(1, 2, 3));
}

}  // namespace
}  // namespace gdi
