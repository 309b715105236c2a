// Seeded random block transfers over formats, raster operations, clip regions, window and brush
// origins, and overlapping copies inside one bitmap, checked pixel by pixel against a slow
// reference written from the rules (not from the kernels).
#include <gtest/gtest.h>

#include <random>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/detail/PixelAccess.h"
#include "tests/gdi/RasterSupport.h"

namespace gdi {
namespace {

using testing::FormatName;
using testing::MemDC;
using testing::Raw;
using testing::ReferenceRop;
using testing::SetRaw;


// Colour of a stored value, by the layout rules.
COLORREF ColorOf(const Bitmap& b, std::uint32_t v) {
    const auto& t = base::Traits(b.Format());
    if (t.indexed) return base::ToColorRef(b.Colors()[v]);
    // Widens a channel to 8 bits by repeating its top bits below, so full intensity stays 255:
    // 5-bit 31 gives 248 | 7 and 5-bit 16 gives 132.
    auto channel = [&](std::uint32_t mask, int shift, int bits) {
        const std::uint32_t c = (v & mask) >> shift;
        return bits == 8 ? c : (c << (8 - bits)) | (c >> (2 * bits - 8));
    };
    return RGB(std::uint8_t(channel(t.redMask, t.redShift, t.redBits)),
               std::uint8_t(channel(t.greenMask, t.greenShift, t.greenBits)),
               std::uint8_t(channel(t.blueMask, t.blueShift, t.blueBits)));
}

// Value for a colour: truncated channels, or the nearest table entry (lowest index on ties).
std::uint32_t ValueOf(const Bitmap& b, COLORREF c) {
    const auto& t = base::Traits(b.Format());
    const int r = base::GetRValue(c), g = base::GetGValue(c), bl = base::GetBValue(c);
    // Direct formats drop the low bits without rounding: 130 in 5 bits is 16, which ColorOf reads
    // back as 132. Bits outside the three channels stay zero.
    if (!t.indexed)
        return (std::uint32_t(r >> (8 - t.redBits)) << t.redShift) | (std::uint32_t(g >> (8 - t.greenBits)) << t.greenShift) |
               (std::uint32_t(bl >> (8 - t.blueBits)) << t.blueShift);
    int best = 0, bestDist = INT32_MAX;
    const auto colors = b.Colors();
    for (int i = 0; i < int(colors.size()); ++i) {
        const int dr = colors[std::size_t(i)].rgbRed - r, dg = colors[std::size_t(i)].rgbGreen - g,
                  db = colors[std::size_t(i)].rgbBlue - bl;
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison is what keeps the lowest index when entries are equally near.
        if (d < bestDist) best = i, bestDist = d;
    }
    return std::uint32_t(best);
}


// Raw stored values, top row first. `at` does no range check, so callers test the coordinates
// beforehand.
struct Snapshot {
    int w, h;
    std::vector<std::uint32_t> v;
    std::uint32_t at(int x, int y) const { return v[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
};
// Copies the values out, which lets the expected result be worked out from the state before a
// transfer, even when source and destination are one bitmap.
Snapshot Take(const Bitmap& b) {
    Snapshot s{b.Width(), b.Height(), {}};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) s.v.push_back(Raw(b, x, y));
    return s;
}



// Never empty, but free to hang over the edges or miss the area entirely: left runs from -2 to w +
// 1 and the width from 1 to w, and likewise vertically.
RECT RandomRect(std::mt19937& rng, int w, int h) {
    const int l = int(rng() % std::uint32_t(w + 4)) - 2, t = int(rng() % std::uint32_t(h + 4)) - 2;
    return {l, t, l + 1 + int(rng() % std::uint32_t(w)), t + 1 + int(rng() % std::uint32_t(h))};
}

TEST(BlitRandom, MatchesReferenceOverFormatsClipsAndOrigins) {
    // Middle bytes of the raster operation codes. 0xCC, plain copy, is listed three times so that
    // it comes up more often.
    const std::uint8_t codes[] = {0xCC, 0xCC, 0xCC, 0xEE, 0x88, 0x66, 0x33, 0xAC, 0xF0, 0x5A, 0x55, 0x00, 0xFF, 0xB8, 0x1D};
    std::mt19937 rng(20240601);
    for (int iteration = 0; iteration < 600; ++iteration) {
        const PixelFormat df = static_cast<PixelFormat>(rng() % 7), sf = static_cast<PixelFormat>(rng() % 7);
        // About one pass in six copies within a single bitmap. Size and origin are then shared,
        // `srcOwn` goes unused, and `sf` no longer describes the source.
        const bool sameBitmap = rng() % 6 == 0;
        const int dw = 1 + int(rng() % 23), dh = 1 + int(rng() % 11);
        const int sw = sameBitmap ? dw : 1 + int(rng() % 23), sh = sameBitmap ? dh : 1 + int(rng() % 11);
        MemDC dst(dw, dh, df);
        MemDC srcOwn(sw, sh, sameBitmap ? df : sf);
        HDC srcDc = sameBitmap ? dst.dc() : srcOwn.dc();
        Bitmap& sb = sameBitmap ? dst.bits() : srcOwn.bits();
        // Random pixels, and sometimes a random colour table.
        for (Bitmap* b : {&dst.bits(), &srcOwn.bits()}) {
            if (base::IsIndexed(b->Format()) && rng() % 2) {
                std::vector<RGBQUAD> table(std::size_t(base::PaletteSize(b->Format())));
                for (RGBQUAD& q : table) q = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 0};
                b->SetColors(table);
            }
            // The mask limits random values to what the format can store, which also keeps indexes
            // inside the colour table.
            for (int y = 0; y < b->Height(); ++y)
                for (int x = 0; x < b->Width(); ++x) SetRaw(*b, x, y, std::uint32_t(rng()) & detail::ValueMask(b->Format()));
        }
        const std::uint8_t code = codes[rng() % std::size(codes)];
        const POINT dOrg{int(rng() % 7) - 3, int(rng() % 7) - 3};
        const POINT sOrg = sameBitmap ? dOrg : POINT{int(rng() % 7) - 3, int(rng() % 7) - 3};
        const POINT brushOrg{int(rng() % 9) - 4, int(rng() % 9) - 4};
        SetWindowOrgEx(dst.dc(), dOrg.x, dOrg.y, nullptr);
        if (!sameBitmap) SetWindowOrgEx(srcDc, sOrg.x, sOrg.y, nullptr);
        SetBrushOrgEx(dst.dc(), brushOrg.x, brushOrg.y, nullptr);
        const COLORREF text = COLORREF(rng() & 0xFFFFFF), bk = COLORREF(rng() & 0xFFFFFF);
        SetTextColor(dst.dc(), text);
        SetBkColor(dst.dc(), bk);

        // Clip: none, or a union of up to three rectangles (device coordinates).
        std::optional<Region> clip;
        if (rng() % 3) {
            std::vector<RECT> rects;
            for (int i = 0, n = 1 + int(rng() % 3); i < n; ++i) rects.push_back(RandomRect(rng, dw, dh));
            clip = Region::FromRects(rects);
            HRGN rgn = CreateRegion(*clip);
            // SelectClipRgn takes a copy of the region, so the handle can be deleted straight
            // away.
            SelectClipRgn(dst.dc(), rgn);
            DeleteObject(rgn);
        }
        // Brush: solid, or an 8x8 monochrome pattern.
        const bool patterned = rng() % 2;
        const COLORREF solid = COLORREF(rng() & 0xFFFFFF);
        bool mono[8][8];
        HBRUSH brush;
        {
            // The pattern bitmap lives only inside this block. The brush must keep its own copy of
            // the pixels, and `mono` remembers them for the reference.
            MemDC pat(8, 8, PixelFormat::Mono1);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    mono[y][x] = rng() % 2;
                    SetRaw(pat.bits(), x, y, mono[y][x]);
                }
            brush = patterned ? CreatePatternBrush(pat.handle()) : CreateSolidBrush(solid);
        }
        HBRUSH oldBrush = SelectObject(dst.dc(), brush);

        const RECT r = RandomRect(rng, dw, dh);
        const int sx = int(rng() % std::uint32_t(sw + 4)) - 2, sy = int(rng() % std::uint32_t(sh + 4)) - 2;
        // Taken after all the setup and just before the transfer; both snapshots must predate it
        // for overlapping copies to be judged correctly.
        const Snapshot d0 = Take(dst.bits()), s0 = Take(sb);

        SCOPED_TRACE(::testing::Message() << "iteration " << iteration << " " << FormatName(sf) << " -> " << FormatName(df)
                                          << " code " << int(code) << (sameBitmap ? " same bitmap" : ""));
        ASSERT_TRUE(BitBlt(dst.dc(), r.left, r.top, r.width(), r.height(), srcDc, sx, sy, DWORD(code) << 16));

        // With equal formats and tables the raw value is carried over unchanged. Going through
        // colours could pick another index wherever a table repeats a colour.
        const bool identical = sf == df && (!base::IsIndexed(df) || std::ranges::equal(sb.Colors(), dst.bits().Colors()));
        const int bits = base::BitsPerPixel(df);
        // Bits of the code that lie two apart differ only in the source input, so the code ignores
        // the source if all such pairs match. For 0xF0, 0x3C ^ 0xF0 = 0xCC and the mask leaves 0;
        // for 0xCC, 0x33 ^ 0xCC = 0xFF leaves 0x33.
        const bool usesSource = ((code >> 2) ^ code) & 0x33;
        Snapshot expected{dw, dh, {}};
        for (int y = 0; y < dh; ++y) {
            for (int x = 0; x < dw; ++x) {
                std::uint32_t want = d0.at(x, y);
                // Logical minus origin gives device: with left 1 and origin -2 the transfer starts
                // at device column 3, so x = 3 has offset 0.
                const int i = x - (r.left - dOrg.x), j = y - (r.top - dOrg.y);  // offset inside the transfer
                const int srcX = sx - sOrg.x + i, srcY = sy - sOrg.y + j;
                // Without a source in the code, where the source would lie does not matter.
                const bool sourceOk = !usesSource || (srcX >= 0 && srcY >= 0 && srcX < sw && srcY < sh);
                const bool inside = i >= 0 && j >= 0 && i < r.width() && j < r.height() &&
                                    (!clip || clip->Contains({x, y})) && sourceOk;
                if (inside) {
                    std::uint32_t sv = 0;
                    if (usesSource)
                        sv = identical || sameBitmap ? s0.at(srcX, srcY) : ValueOf(dst.bits(), ColorOf(sb, s0.at(srcX, srcY)));
                    // The second % keeps the remainder in 0..7 when the difference is negative: x
                    // = 0 with origin 4 gives -4, then 4. Brush origins are in device coordinates
                    // and ignore the window origin.
                    const int px = ((x - brushOrg.x) % 8 + 8) % 8, py = ((y - brushOrg.y) % 8 + 8) % 8;
                    // Set pattern bits take the background colour and clear bits the text colour.
                    const std::uint32_t pv = ValueOf(dst.bits(), patterned ? (mono[py][px] ? bk : text) : solid);
                    want = ReferenceRop(code, pv, sv, d0.at(x, y), bits);
                }
                expected.v.push_back(want);
            }
        }
        // Compares the whole bitmap, so a write outside the clip or the rectangle fails as surely
        // as a wrong value inside.
        ASSERT_TRUE(testing::SameValues("random_" + std::to_string(iteration), dst.bits(),
                                        [&](int x, int y) { return expected.at(x, y); }));
        // The brush must be deselected before it can be deleted.
        SelectObject(dst.dc(), oldBrush);
        DeleteObject(brush);
    }
}

}  // namespace
}  // namespace gdi
