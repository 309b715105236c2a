// Device-context core: pixels in every format, fills under origin and clip, the state stack,
// object lifetime, device DCs over a target.
#include <gtest/gtest.h>

#include <set>

#include "platform/base/Exception.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"
#include "tests/gdi/RasterSupport.h"
#include "tests/support/Images.h"

namespace gdi {
namespace {

using testing::FakeTarget;
using testing::FormatName;
using testing::MemDC;

// ---- SetPixel / GetPixel ---------------------------------------------------------------------

struct PixelCase {
    PixelFormat format;
    // Colour passed to SetPixel; it may not be representable in the format.
    COLORREF set;
    COLORREF stored;  // what SetPixel returns and GetPixel reads back
};

// Checks that SetPixel reports the colour the format could hold, not the one asked for, and that
// GetPixel agrees with it.
TEST(DcPixels, SetPixelReturnsStoredColourAndGetPixelReadsIt) {
    // The 16-bit rows expect low bits to be dropped and then refilled from the top bits. For
    // Rgb565, red 200 becomes 200 >> 3 = 25 and reads back as (25 << 3) | (25 >> 2) = 206, while
    // green 100 keeps six bits and gives 101. Rgb555 keeps only five bits of green, so the same
    // 100 gives 99. Indexed and mono rows expect the closest available entry, so grey 100 becomes
    // 128 in Indexed8 but black in Mono1.
    const PixelCase cases[] = {
        {PixelFormat::Bgrx32, RGB(200, 100, 50), RGB(200, 100, 50)},
        {PixelFormat::Bgr24, RGB(1, 2, 3), RGB(1, 2, 3)},
        {PixelFormat::Rgb565, RGB(255, 255, 255), RGB(255, 255, 255)},
        {PixelFormat::Rgb565, RGB(200, 100, 50), RGB(206, 101, 49)},
        {PixelFormat::Rgb565, RGB(7, 3, 7), RGB(0, 0, 0)},
        {PixelFormat::Rgb565, RGB(8, 4, 8), RGB(8, 4, 8)},
        {PixelFormat::Rgb555, RGB(200, 100, 50), RGB(206, 99, 49)},
        {PixelFormat::Rgb555, RGB(255, 255, 255), RGB(255, 255, 255)},
        {PixelFormat::Rgb555, RGB(0, 7, 0), RGB(0, 0, 0)},
        {PixelFormat::Indexed8, RGB(250, 0, 0), RGB(255, 0, 0)},
        {PixelFormat::Indexed8, RGB(100, 100, 100), RGB(128, 128, 128)},
        {PixelFormat::Indexed8, RGB(192, 220, 192), RGB(192, 220, 192)},
        {PixelFormat::Indexed4, RGB(0, 0, 200), RGB(0, 0, 255)},
        {PixelFormat::Indexed4, RGB(100, 0, 0), RGB(128, 0, 0)},
        {PixelFormat::Mono1, RGB(200, 200, 200), RGB(255, 255, 255)},
        {PixelFormat::Mono1, RGB(100, 100, 100), RGB(0, 0, 0)},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(FormatName(c.format));
        // Only (3, 1) is written, so (4, 0) still holds the initial colour. Comparing neighbours
        // with it avoids assuming what that colour is in each format.
        MemDC m(5, 3, c.format);
        EXPECT_EQ(SetPixel(m.dc(), 3, 1, c.set), c.stored);
        EXPECT_EQ(GetPixel(m.dc(), 3, 1), c.stored);
        // Neighbours (same byte for the packed formats) are untouched.
        EXPECT_EQ(GetPixel(m.dc(), 2, 1), GetPixel(m.dc(), 4, 0));
        EXPECT_EQ(GetPixel(m.dc(), 4, 1), GetPixel(m.dc(), 4, 0));
    }
}

// The screen-format test: RGB(0, i, 0) for i = 0..255, counting changes of the green read back.
TEST(DcPixels, GreenReadBackTellsFiveFiveFiveFromFiveSixFive) {
    for (auto [format, changes] : {std::pair{PixelFormat::Rgb555, 32}, std::pair{PixelFormat::Rgb565, 64}}) {
        MemDC m(10, 10, format);
        // Starting at 255 makes the first reading, 0, count as a change. The total is therefore
        // the number of distinct green levels, 32 for five bits and 64 for six, rather than one
        // less.
        int previous = 255, counted = 0;
        for (int i = 0; i < 256; ++i) {
            SetPixel(m.dc(), 1, 1, RGB(0, std::uint8_t(i), 0));
            const int g = base::GetGValue(GetPixel(m.dc(), 1, 1));
            if (g != previous) ++counted;
            previous = g;
        }
        EXPECT_EQ(counted, changes) << FormatName(format);
    }
}

// Checks that a pixel outside the bitmap and a pixel outside the clip give the same CLR_INVALID
// answer, for reads as well as writes.
TEST(DcPixels, OutsideTheBitmapOrTheClipIsInvalid) {
    MemDC m(4, 4, PixelFormat::Bgrx32);
    EXPECT_EQ(GetPixel(m.dc(), 4, 0), base::CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc(), -1, 0), base::CLR_INVALID);
    EXPECT_EQ(SetPixel(m.dc(), 0, 4, RGB(1, 1, 1)), base::CLR_INVALID);
    // The clip's right and bottom edges are exclusive, so only x and y of 1 and 2 remain
    // reachable.
    ASSERT_EQ(IntersectClipRect(m.dc(), 1, 1, 3, 3), SIMPLEREGION);
    EXPECT_EQ(SetPixel(m.dc(), 0, 0, RGB(9, 9, 9)), base::CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc(), 0, 0), base::CLR_INVALID);
    EXPECT_EQ(SetPixel(m.dc(), 2, 2, RGB(9, 9, 9)), RGB(9, 9, 9));
    // A null region removes the clip. Reading black at (0, 0) then shows that the refused write
    // above left no trace.
    SelectClipRgn(m.dc(), nullptr);
    EXPECT_EQ(GetPixel(m.dc(), 0, 0), RGB(0, 0, 0));
}

// ---- Fills under origin and clip -------------------------------------------------------------

// Every pixel is the fill colour exactly where it is inside the filled rectangle (moved by the
// window origin) and inside the clip region (device coordinates); black elsewhere.
TEST(DcFill, FillRectHonoursWindowOriginAndClipRegion) {
    const int W = 12, H = 9;
    struct Case {
        POINT org;
        RECT fill;  // logical
        std::vector<RECT> clip;  // device; empty = no clip
    };
    // With origin (3, 2) the second fill lands on device (-1, -1, 6, 6) and is cut at the bitmap
    // edge. The third lands on (2, 1, 8, 5) and its clip leaves (2, 1, 5, 5). The fourth covers
    // the whole bitmap, so the result is just the two clip rectangles.
    const Case cases[] = {
        {{0, 0}, {2, 1, 7, 5}, {}},
        {{3, 2}, {2, 1, 9, 8}, {}},
        {{-2, -1}, {0, 0, 6, 4}, {{1, 1, 5, 8}}},
        {{1, 1}, {-5, -5, 20, 20}, {{0, 0, 3, 3}, {6, 4, 12, 9}}},
        {{0, 0}, {3, 3, 3, 8}, {}},  // empty
    };
    for (PixelFormat format : testing::AllFormats()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(FormatName(format));
            MemDC m(W, H, format);
            SetWindowOrgEx(m.dc(), c.org.x, c.org.y, nullptr);
            Region clip = Region::FromRects(c.clip);
            if (!c.clip.empty()) {
                // The region handle can go as soon as it is selected, because the DC keeps its own
                // copy. The separate Region object stays around to compute the expected image.
                HRGN rgn = CreateRegion(clip);
                SelectClipRgn(m.dc(), rgn);
                DeleteObject(rgn);
            }
            HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            // FillRect is expected to return 1 for the empty rectangle too; drawing nothing is not
            // a failure.
            EXPECT_EQ(FillRect(m.dc(), c.fill, white), 1);
            DeleteObject(white);
            // Clip and origin also affect reading, so both are reset before the image is read.
            // Otherwise clipped pixels would come back as CLR_INVALID and the rest would be
            // shifted.
            SelectClipRgn(m.dc(), nullptr);
            SetWindowOrgEx(m.dc(), 0, 0, nullptr);
            const support::Image expected = support::MakeImage(W, H, [&](int x, int y) {
                // Logical position is device position plus window origin: with origin (3, 2),
                // device (0, 0) is logical (3, 2). The fill is tested in logical coordinates and
                // the clip in device ones.
                const POINT logical{x + c.org.x, y + c.org.y};
                const bool in = PtInRect(c.fill, logical) && (c.clip.empty() || clip.Contains({x, y}));
                return in ? RGB(255, 255, 255) : RGB(0, 0, 0);
            });
            EXPECT_TRUE(support::SameImage(std::string("fill_") + FormatName(format), support::ReadImage(m.dc(), W, H), expected));
        }
    }
}

TEST(DcFill, FrameRectDrawsOnePixelRing) {
    MemDC m(6, 5, PixelFormat::Rgb565);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_EQ(FrameRect(m.dc(), RECT{1, 1, 5, 5}, red), 1);
    DeleteObject(red);
    // Right and bottom of the frame are exclusive, so RECT{1, 1, 5, 5} gives a ring over columns
    // and rows 1 to 4, leaving column 5 and row 0 black.
    const std::vector<std::string> ring = {"......", ".RRRR.", ".R..R.", ".R..R.", ".RRRR."};
    EXPECT_TRUE(support::SameImage("ring", support::ReadImage(m.dc(), 6, 5),
                                   support::PictureImage(ring, {{'.', RGB(0, 0, 0)}, {'R', RGB(255, 0, 0)}})));
}

TEST(DcFill, PatBltSolidOperationsAndHollowBrush) {
    MemDC m(4, 1, PixelFormat::Indexed8);
    EXPECT_TRUE(PatBlt(m.dc(), 0, 0, 4, 1, WHITENESS));
    EXPECT_EQ(GetPixel(m.dc(), 0, 0), RGB(255, 255, 255));
    EXPECT_TRUE(PatBlt(m.dc(), 1, 0, 2, 1, BLACKNESS));
    EXPECT_EQ(GetPixel(m.dc(), 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(m.dc(), 3, 0), RGB(255, 255, 255));
    // Negative extents run from the other corner.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH old = SelectObject(m.dc(), blue);
    // Starting at (3, 1) with extents of -1 covers x from 2 to 3 and y from 0 to 1, which is the
    // single pixel (2, 0). Pixel 3 must stay white.
    EXPECT_TRUE(PatBlt(m.dc(), 3, 1, -1, -1, PATCOPY));
    EXPECT_EQ(GetPixel(m.dc(), 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc(), 3, 0), RGB(255, 255, 255));
    // Selecting the null brush also takes blue out of the DC, which lets it be deleted at the end.
    // PATCOPY with the null brush succeeds but leaves the white pixel as it was.
    SelectObject(m.dc(), GetStockBrush(NULL_BRUSH));
    EXPECT_TRUE(PatBlt(m.dc(), 0, 0, 4, 1, PATCOPY));
    EXPECT_EQ(GetPixel(m.dc(), 0, 0), RGB(255, 255, 255));
    EXPECT_FALSE(PatBlt(m.dc(), 0, 0, 4, 1, SRCCOPY));  // needs a source
    SelectObject(m.dc(), old);
    DeleteObject(blue);
}

// Checks that a bitmap with no area works as destination and as source: every drawing call reports
// success, yet no pixel changes.
TEST(DcFill, ZeroSizedBitmapsDrawAndReadNothing) {
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 3}, std::pair{3, 0}}) {
        MemDC empty(w, h, PixelFormat::Rgb565), other(2, 2, PixelFormat::Rgb565);
        EXPECT_EQ(FillRect(empty.dc(), RECT{0, 0, 5, 5}, GetStockBrush(WHITE_BRUSH)), 1);
        EXPECT_TRUE(BitBlt(empty.dc(), 0, 0, 2, 2, other.dc(), 0, 0, SRCCOPY));
        EXPECT_TRUE(BitBlt(other.dc(), 0, 0, 2, 2, empty.dc(), 0, 0, SRCCOPY));
        // Both stretch modes are tried, since a source with no pixels must be handled whichever
        // scaling method is chosen.
        for (int mode : {COLORONCOLOR, HALFTONE}) {
            SetStretchBltMode(other.dc(), mode);
            EXPECT_TRUE(StretchBlt(other.dc(), 0, 0, 2, 2, empty.dc(), 0, 0, 4, 4, SRCCOPY));
        }
        EXPECT_EQ(GetPixel(empty.dc(), 0, 0), base::CLR_INVALID);
        // Neither the copies nor the stretches from the empty source may alter the real bitmap, so
        // it is still black.
        EXPECT_EQ(GetPixel(other.dc(), 1, 1), RGB(0, 0, 0));
        RECT box;
        EXPECT_EQ(GetClipBox(empty.dc(), &box), NULLREGION);
    }
}

// ---- Clip calls -------------------------------------------------------------------------------

TEST(DcClip, ClipCallsWorkInTheRightCoordinates) {
    // One DC is carried through the whole test, so each expected clip builds on the one before it.
    MemDC m(10, 10, PixelFormat::Bgrx32);
    HDC dc = m.dc();
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 0 when no clip is set and 1 when it has filled the region passed in. The
    // region must already exist, hence the empty one made here.
    EXPECT_EQ(GetClipRgn(dc, got), 0);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));

    // From here on, logical coordinates are device coordinates plus (2, 3).
    SetWindowOrgEx(dc, 2, 3, nullptr);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{2, 3, 12, 13}));  // logical
    // Logical rectangles; without a clip the device bounds are the start.
    EXPECT_EQ(ExcludeClipRect(dc, 2, 3, 4, 13), SIMPLEREGION);
    ASSERT_EQ(GetClipRgn(dc, got), 1);
    // The excluded logical rectangle (2, 3, 4, 13) is device (0, 0, 2, 10), so the two left
    // columns are gone.
    EXPECT_EQ(RegionOf(got), Region(RECT{2, 0, 10, 10}));  // device
    // Logical (0, 0, 9, 9) is device (-2, -3, 7, 6). Intersected with the clip (2, 0, 10, 10) it
    // leaves (2, 0, 7, 6).
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 9, 9), SIMPLEREGION);
    ASSERT_EQ(GetClipRgn(dc, got), 1);
    EXPECT_EQ(RegionOf(got), Region(RECT{2, 0, 7, 6}));
    // This removes the single device pixel (4, 2) from inside the clip. A rectangle with a hole is
    // no longer one rectangle, hence COMPLEXREGION. The box reported below stays the outer bounds:
    // device (2, 0, 7, 6) moved to logical (4, 3, 9, 9).
    EXPECT_EQ(ExcludeClipRect(dc, 6, 5, 7, 6), COMPLEXREGION);
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{4, 3, 9, 9}));

    // SelectClipRgn copies: changing the region afterwards does not change the clip.
    HRGN mine = CreateRectRgn(1, 1, 3, 3);
    // A region handle is taken in device coordinates, unlike the rectangle calls: (1, 1, 3, 3) is
    // stored unchanged although the window origin is (2, 3).
    EXPECT_EQ(SelectClipRgn(dc, mine), SIMPLEREGION);
    SetRectRgn(mine, 0, 0, 10, 10);
    ASSERT_EQ(GetClipRgn(dc, got), 1);
    EXPECT_EQ(RegionOf(got), Region(RECT{1, 1, 3, 3}));
    // Logical (0, 0, 1, 1) lies at negative device coordinates, so the intersection is empty. An
    // empty clip hides everything, which is the opposite of having no clip.
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 1, 1), NULLREGION);
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
    DeleteObject(mine);
    DeleteObject(got);
}

// ---- State stack -----------------------------------------------------------------------------

TEST(DcState, SaveAndRestoreWithPositiveAndNegativeLevels) {
    // Builds three saved levels, each differing from the one below in a few settings, then unwinds
    // them once by relative and once by absolute level.
    MemDC m(4, 4, PixelFormat::Bgrx32);
    HDC dc = m.dc();
    HBRUSH b1 = CreateSolidBrush(RGB(1, 0, 0)), b2 = CreateSolidBrush(RGB(2, 0, 0)), b3 = CreateSolidBrush(RGB(3, 0, 0));
    HBITMAP other = CreateDIBitmap(2, 2, PixelFormat::Rgb565);

    SelectObject(dc, b1);
    SetWindowOrgEx(dc, 1, 1, nullptr);
    // Level 1 records b1, window origin (1, 1), the original bitmap and no clip. RestoreDC(dc, 1)
    // further down must bring back exactly this. SaveDC returns the new level, counted from 1.
    EXPECT_EQ(SaveDC(dc), 1);
    SelectObject(dc, b2);
    SetTextColor(dc, RGB(9, 9, 9));
    IntersectClipRect(dc, 1, 1, 2, 2);
    // SelectObject returns the bitmap it replaces, here the one MemDC had selected.
    HBITMAP mine = SelectObject(dc, other);
    EXPECT_EQ(mine, m.handle());
    EXPECT_EQ(SaveDC(dc), 2);
    SelectObject(dc, b3);
    SetBrushOrgEx(dc, 5, 6, nullptr);
    EXPECT_EQ(SaveDC(dc), 3);
    SetBkColor(dc, RGB(7, 7, 7));

    // Selected objects of saved states stay alive.
    EXPECT_FALSE(DeleteObject(b1));
    // This bitmap is current and also held by levels 2 and 3. A brush such as b1 that is held only
    // by a saved level is protected as well.
    EXPECT_FALSE(DeleteObject(other));

    // A negative argument counts back from the top, so -1 undoes the latest save; a positive one
    // names an absolute level.
    EXPECT_TRUE(RestoreDC(dc, -1));  // level 3
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetCurrentBrush(dc), b3);
    EXPECT_FALSE(RestoreDC(dc, 3));  // popped already
    // Two levels are left, so going back three is out of range. Zero names no level at all. These
    // failing calls must leave the stack intact for the restore to level 1.
    EXPECT_FALSE(RestoreDC(dc, -3));
    EXPECT_FALSE(RestoreDC(dc, 0));

    EXPECT_TRUE(RestoreDC(dc, 1));   // drops level 2 as well
    EXPECT_EQ(GetCurrentBrush(dc), b1);
    EXPECT_EQ(GetCurrentBitmap(dc), m.handle());
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    POINT org, brushOrg;
    GetWindowOrgEx(dc, &org);
    GetBrushOrgEx(dc, &brushOrg);
    EXPECT_EQ(org, (POINT{1, 1}));
    EXPECT_EQ(brushOrg, (POINT{0, 0}));
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, probe), 0);
    // Restoring level 1 also removed it, so the stack is empty and even -1 has nothing to restore.
    EXPECT_FALSE(RestoreDC(dc, -1));

    // Nothing refers to them now.
    EXPECT_TRUE(DeleteObject(other));
    EXPECT_TRUE(DeleteObject(b2));
    EXPECT_TRUE(DeleteObject(b3));
    // Restoring level 1 made b1 the current brush again, so another brush has to be selected
    // before it can be deleted.
    EXPECT_FALSE(DeleteObject(b1));  // still selected
    SelectObject(dc, GetStockBrush(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(b1));
    DeleteObject(probe);
}

// Checks that each guard undoes its change during stack unwinding, so an exception leaves the DC
// as it was and its objects free to be deleted.
TEST(DcState, GuardsPutStateBackWhenAnExceptionPasses) {
    MemDC m(4, 4, PixelFormat::Bgrx32);
    HDC dc = m.dc();
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HRGN clip = CreateRectRgn(0, 0, 2, 2);
    SelectClipRgn(dc, clip);
    // Counted before the palette is created, so the comparison at the end shows that the palette
    // was really destroyed.
    const int livePalettes = LiveObjects().palettes;
    LOGPALETTE log;
    log.palNumEntries = 1;
    HPALETTE pal = CreatePalette(log);
    try {
        // Guards are destroyed in reverse order of declaration. This one goes last, so the others
        // undo their changes while the saved level still exists, and then the level is popped.
        SavedDC saved(dc);
        SavedClipRegion savedClip(dc);
        SelectedObject<HBRUSH> brush(dc, red);
        SelectedPalette palette(dc, pal, false);
        WindowOrgShift shift(dc, 3, 4);
        EXPECT_EQ(GetCurrentBrush(dc), red);
        EXPECT_EQ(GetCurrentPalette(dc), pal);
        // These two changes are made directly on the DC. Only SavedDC covers the background
        // colour; the clip is also covered by SavedClipRegion.
        SelectClipRgn(dc, nullptr);
        SetBkColor(dc, RGB(1, 2, 3));
        throw base::Exception("boom");
    } catch (const base::Exception&) {
    }
    EXPECT_EQ(GetCurrentBrush(dc), GetStockBrush(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentPalette(dc), GetStockPalette());
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    POINT org;
    GetWindowOrgEx(dc, &org);
    EXPECT_EQ(org, (POINT{0, 0}));
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    // The clip set before the guards must be back, not merely some clip: a return of 1 and the
    // same 2x2 rectangle.
    ASSERT_EQ(GetClipRgn(dc, probe), 1);
    EXPECT_EQ(RegionOf(probe), Region(RECT{0, 0, 2, 2}));
    EXPECT_EQ(SaveDC(dc), 1);  // the guard's level is gone
    RestoreDC(dc, 1);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(pal));
    EXPECT_EQ(LiveObjects().palettes, livePalettes);
    DeleteObject(clip);
    DeleteObject(probe);
}

TEST(DcState, GuardsRestoreExactlyWhatTheyChanged) {
    MemDC a(2, 2, PixelFormat::Bgrx32), b(2, 2, PixelFormat::Bgrx32);
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    {
        // No clip before: none after, whatever happened in between.
        SavedClipRegion saved(a.dc());
        IntersectClipRect(a.dc(), 0, 0, 1, 1);
    }
    EXPECT_EQ(GetClipRgn(a.dc(), probe), 0);
    {
        // A bitmap that belongs to another DC is not selected, and nothing is put back.
        SelectedObject<HBITMAP> taken(a.dc(), b.handle());
        EXPECT_FALSE(taken.Selected());
        EXPECT_EQ(GetCurrentBitmap(a.dc()), a.handle());
    }
    EXPECT_EQ(GetCurrentBitmap(a.dc()), a.handle());
    {
        WindowOrgShift outer(a.dc(), 2, 0);
        {
            // Shifts add to the current origin: (2, 0) plus (0, 3) gives (2, 3). When the inner
            // guard ends, only its own part is undone.
            WindowOrgShift inner(a.dc(), 0, 3);
            POINT org;
            GetWindowOrgEx(a.dc(), &org);
            EXPECT_EQ(org, (POINT{2, 3}));
        }
        POINT org;
        GetWindowOrgEx(a.dc(), &org);
        EXPECT_EQ(org, (POINT{2, 0}));
    }
    {
        SavedDC outer(a.dc());
        // The inner guard ends first and pops level 2, then the outer one pops level 1. The later
        // SaveDC returning 1 confirms that both levels are gone.
        SavedDC inner(a.dc());
        EXPECT_EQ(outer.Level(), 1);
        EXPECT_EQ(inner.Level(), 2);
        SetBkMode(a.dc(), TRANSPARENT);
    }
    EXPECT_EQ(GetBkMode(a.dc()), OPAQUE);
    EXPECT_EQ(SaveDC(a.dc()), 1);
    DeleteObject(probe);
}

// ---- Object lifetime -------------------------------------------------------------------------

TEST(DcObjects, SelectedBitmapsAndPalettesCannotBeDeleted) {
    // The counts are taken before anything is created; after the cleanup they must match again.
    const ObjectCounts before = LiveObjects();
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBitmap(3, 3, PixelFormat::Indexed8);
    HBITMAP defaultBitmap = SelectObject(a, bmp);
    ASSERT_NE(defaultBitmap, nullptr);
    // The refused selection returns null and leaves b with its own bitmap. Once a has been
    // deleted, the same call succeeds.
    EXPECT_EQ(SelectObject(b, bmp), nullptr);  // one memory DC at a time
    EXPECT_FALSE(DeleteObject(bmp));

    LOGPALETTE log;
    log.palNumEntries = 2;
    HPALETTE pal = CreatePalette(log);
    EXPECT_EQ(SelectPalette(a, pal, false), GetStockPalette());
    EXPECT_FALSE(DeleteObject(pal));
    EXPECT_EQ(LiveObjects().dcs, before.dcs + 2);

    EXPECT_TRUE(DeleteDC(a));  // deselects
    EXPECT_FALSE(DeleteDC(a));
    EXPECT_NE(SelectObject(b, bmp), nullptr);
    // Selecting the other bitmap takes bmp out of b. Until then DeleteObject(bmp) would be
    // refused.
    SelectObject(b, defaultBitmap);
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(pal));
    EXPECT_FALSE(DeleteObject(pal));  // stale handle
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_TRUE(DeleteObject(GetStockBrush(BLACK_BRUSH)));  // harmless
    EXPECT_NE(GetStockBrush(BLACK_BRUSH), nullptr);

    const ObjectCounts after = LiveObjects();
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.palettes, before.palettes);
    EXPECT_EQ(after.brushes, before.brushes);
}

// Checks that sizes whose byte count is too large are refused with an exception naming the size,
// and that a failed call changes no object count.
TEST(DcObjects, TooLargeBitmapThrowsWithItsSizeAndLeaksNothing) {
    const ObjectCounts before = LiveObjects();
    struct Case {
        int w, h;
        PixelFormat f;
    };
    // The last case sits just past the signed 32-bit limit: 23171 x 23171 x 4 is 2,147,580,964
    // bytes, while 23170 squared times 4 would still fit. The INT32_MAX x 1 case overflows 32 bits
    // within a single row.
    for (const Case& c : {Case{100000, 100000, PixelFormat::Bgrx32}, Case{INT32_MAX, 1, PixelFormat::Bgrx32},
                          Case{INT32_MAX, INT32_MAX, PixelFormat::Mono1}, Case{23171, 23171, PixelFormat::Bgrx32}}) {
        try {
            CreateDIBitmap(c.w, c.h, c.f);
            ADD_FAILURE() << "no exception for " << c.w << " x " << c.h;
        } catch (const base::EOutOfMemory& e) {
            EXPECT_EQ(e.Message(), "Not enough memory for a " + std::to_string(c.w) + " x " + std::to_string(c.h) + " bitmap");
        }
    }
    // A negative size is an error of its own, so only the base exception type is required here.
    EXPECT_THROW(CreateDIBitmap(-1, 5, PixelFormat::Bgrx32), base::Exception);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_THROW(CreateCompatibleBitmap(dc, 100000, 100000), base::EOutOfMemory);
    DeleteDC(dc);
    // This bitmap is made directly, without a handle, and is still alive when the counts are
    // compared. The test therefore expects LiveObjects not to include it.
    auto small = Bitmap::Create(4, 4, PixelFormat::Bgr24);
    EXPECT_THROW(small->Resize(70000, 70000), base::EOutOfMemory);
    EXPECT_EQ(small->Width(), 4);  // unchanged after the failure
    const ObjectCounts after = LiveObjects();
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.dcs, before.dcs);
}

TEST(DcObjects, CompatibleDcReportsItsDeviceCaps) {
    HDC dc = CreateCompatibleDC(nullptr);
    // With no display registered, a DC compatible with nothing is expected to describe a 32-bit
    // device without a palette.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    HBITMAP defaultBitmap = GetCurrentBitmap(dc);
    EXPECT_EQ(GetBitmapSize(defaultBitmap), (SIZE{1, 1}));
    EXPECT_EQ(BitmapOf(defaultBitmap).Format(), PixelFormat::Mono1);
    // The format comes from the device the DC describes, not from its selected bitmap: the DC
    // holds a Mono1 bitmap, yet the new one is Bgrx32.
    HBITMAP made = CreateCompatibleBitmap(dc, 3, 2);
    EXPECT_EQ(BitmapOf(made).Format(), PixelFormat::Bgrx32);
    DeleteObject(made);

    auto target = std::make_shared<FakeTarget>(8, 8, PixelFormat::Rgb555, POINT{0, 0}, Region(RECT{0, 0, 8, 8}));
    HDC screen = CreateDeviceDC(target);
    HDC mem = CreateCompatibleDC(screen);
    // The memory DC takes its properties from the screen DC. Rgb555 counts as 16 bits per pixel
    // although 15 carry colour, so the exact format has to be checked on a bitmap.
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 16);
    HBITMAP compatible = CreateCompatibleBitmap(mem, 10, 10);
    EXPECT_EQ(BitmapOf(compatible).Format(), PixelFormat::Rgb555);
    DeleteObject(compatible);
    DeleteDC(mem);
    DeleteDC(screen);
    DeleteDC(dc);
}

TEST(DcObjects, ResizeKeepsTopLeftPixelsAndZeroesNewOnes) {
    for (PixelFormat format : testing::AllFormats()) {
        SCOPED_TRACE(FormatName(format));
        MemDC m(5, 3, format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) SetPixel(m.dc(), x, y, RGB(255, 255, 255));
        // Shrinking to three columns and then growing to six must not bring the old white columns
        // 3 and 4 back. In the packed formats a cut-off column can share a byte with column 2, so
        // clearing whole bytes alone would not be enough. The bitmap stays selected, and the DC
        // then reads its new size.
        m.bits().Resize(3, 4);
        m.bits().Resize(6, 4);
        EXPECT_TRUE(support::SameImage("resized", support::ReadImage(m.dc(), 6, 4), support::MakeImage(6, 4, [](int x, int y) {
            return (x < 3 && y < 3) ? RGB(255, 255, 255) : RGB(0, 0, 0);
        })));
    }
}

// ---- Device DCs ------------------------------------------------------------------------------

TEST(DcDevice, DrawingClipsToVisibleRegionAndReportsTouches) {
    // The device sits at (2, 1) on a 10x8 surface; only an L-shape of it is visible.
    const Region visible = Region(RECT{0, 0, 4, 2}).Union(Region(RECT{0, 2, 2, 5}));
    auto target = std::make_shared<FakeTarget>(10, 8, PixelFormat::Bgrx32, POINT{2, 1}, visible);
    HDC dc = CreateDeviceDC(target);
    EXPECT_EQ(TargetOf(dc), target.get());
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Only device (1, 1, 4, 2) and (1, 2, 2, 5) of this rectangle are visible. They are reported
    // as one touch with their common bounds, (1, 1, 4, 5), which is (3, 2, 6, 6) on the surface.
    EXPECT_EQ(FillRect(dc, RECT{1, 1, 6, 6}, red), 1);
    ASSERT_EQ(target->touched.size(), 1u);
    EXPECT_FALSE(target->touched[0].transfer);
    EXPECT_EQ(target->touched[0].rect, (RECT{3, 2, 6, 6}));  // surface coordinates of what was drawn

    Bitmap& s = target->Surface();
    auto surfaceColor = [&](int x, int y) {
        // Bgrx32 stores four bytes per pixel in the order blue, green, red, unused, hence the
        // reversed indexes.
        const std::uint8_t* p = s.Row(y) + 4 * x;
        return RGB(p[2], p[1], p[0]);
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // Surface position minus the device's place at (2, 1) gives the device position in
            // which the fill and the visible region are expressed.
            const POINT device{x - 2, y - 1};
            const bool in = PtInRect(RECT{1, 1, 6, 6}, device) && visible.Contains(device);
            EXPECT_EQ(surfaceColor(x, y), in ? RGB(255, 0, 0) : RGB(0, 0, 0)) << x << "," << y;
        }

    // Block transfers report transfer = true; a fully clipped one reports nothing.
    MemDC src(3, 3, PixelFormat::Bgrx32);
    PatBlt(src.dc(), 0, 0, 3, 3, WHITENESS);
    target->touched.clear();
    EXPECT_TRUE(BitBlt(dc, 0, 0, 3, 3, src.dc(), 0, 0, SRCCOPY));
    ASSERT_EQ(target->touched.size(), 1u);
    EXPECT_TRUE(target->touched[0].transfer);
    // The transfer covers device (0, 0, 3, 3). The L-shape hides its pixel (2, 2), but the bounds
    // of the visible part are still the full square, moved by (2, 1).
    EXPECT_EQ(target->touched[0].rect, (RECT{2, 1, 5, 4}));
    // PatBlt counts as a transfer even without a source, whereas FillRect above reported transfer
    // = false.
    EXPECT_TRUE(PatBlt(dc, 0, 0, 1, 1, BLACKNESS));
    EXPECT_TRUE(target->touched.back().transfer);
    target->touched.clear();
    EXPECT_TRUE(BitBlt(dc, 5, 5, 3, 3, src.dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(target->touched.empty());

    // Reading ignores visibility (the surface is what it is) but stops at the surface bounds.
    std::uint8_t* hidden = s.Row(6) + 4 * 7;  // device (5, 5), not visible
    // Written straight into the surface as blue, green, red, because drawing through the DC would
    // be clipped at this hidden spot.
    hidden[0] = 30, hidden[1] = 20, hidden[2] = 10;
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dc, 8, 0), base::CLR_INVALID);  // surface x = 10
    // Visibility limits a device DC only as a destination; as the source of a copy it delivers
    // hidden pixels too.
    MemDC copy(1, 1, PixelFormat::Bgrx32);
    EXPECT_TRUE(BitBlt(copy.dc(), 0, 0, 1, 1, dc, 5, 5, SRCCOPY));
    EXPECT_EQ(GetPixel(copy.dc(), 0, 0), RGB(10, 20, 30));
    DeleteObject(red);
    DeleteDC(dc);
}


// Coordinates near the ends of the integer range are clipped like any others (no wrap-around).
TEST(DcFill, ExtremeCoordinatesClipInsteadOfWrapping) {
    MemDC m(4, 3, PixelFormat::Bgrx32), src(4, 3, PixelFormat::Bgrx32);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // The fill's left edge becomes INT32_MAX - 3 - (INT32_MIN + 5) = 4,294,967,287 in device
    // coordinates. That does not fit in 32 bits, and it lies far to the right of the bitmap, so
    // nothing may be drawn.
    SetWindowOrgEx(m.dc(), INT32_MIN + 5, 0, nullptr);
    EXPECT_EQ(FillRect(m.dc(), RECT{INT32_MAX - 3, 0, INT32_MAX, 3}, white), 1);
    SetWindowOrgEx(m.dc(), 0, 0, nullptr);
    EXPECT_EQ(GetPixel(m.dc(), 0, 0), RGB(0, 0, 0));
    // The width of this rectangle exceeds INT32_MAX as well. Its exclusive bottom edge of 1 means
    // only row 0 turns white.
    EXPECT_EQ(FillRect(m.dc(), RECT{INT32_MIN, INT32_MIN, INT32_MAX, 1}, white), 1);
    EXPECT_EQ(GetPixel(m.dc(), 3, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc(), 3, 1), RGB(0, 0, 0));
    EXPECT_TRUE(BitBlt(m.dc(), INT32_MAX - 1, 0, INT32_MAX, 3, src.dc(), INT32_MIN, 0, SRCCOPY));
    // The source is black and the destination starts at row 1, so the white row 0 must survive.
    EXPECT_TRUE(BitBlt(m.dc(), 0, 1, INT32_MAX, 3, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(m.dc(), 3, 0), RGB(255, 255, 255));
    EXPECT_EQ(ExcludeClipRect(m.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), NULLREGION);
    SetStretchBltMode(m.dc(), HALFTONE);
    // The exclusion above left an empty clip. It has to be removed, or the stretch below would be
    // clipped away before its coordinates mattered.
    SelectClipRgn(m.dc(), nullptr);
    // The destination ends at INT32_MIN + INT32_MAX = -1, left of the bitmap, so the call succeeds
    // without touching a pixel.
    EXPECT_TRUE(StretchBlt(m.dc(), INT32_MIN, 0, INT32_MAX, 3, src.dc(), 0, 0, 4, 3, SRCCOPY));
    EXPECT_EQ(SetPixel(m.dc(), INT32_MAX, INT32_MIN, RGB(1, 1, 1)), base::CLR_INVALID);
    DeleteObject(white);
}


// Two device DCs on one surface (a window scrolling its own pixels): the source is read as it
// was before the transfer, in both directions of overlap.
TEST(DcDevice, OverlappingTransferOnOneSurface) {
    // A shift of 2 copies columns 2 to 5 onto 4 to 7, and -2 copies them onto 0 to 3; each
    // overlaps its source by two columns. Copying in place from left to right would break the
    // first case: column 6 would get the 20 just written to column 4 instead of the original 40.
    for (int shift : {2, -2}) {
        auto target = std::make_shared<FakeTarget>(8, 1, PixelFormat::Bgr24, POINT{0, 0}, Region(RECT{0, 0, 8, 1}));
        HDC dc = CreateDeviceDC(target);
        // Each column gets its own red value, ten times its index, so a wrong pixel shows which
        // column it came from.
        for (int x = 0; x < 8; ++x) SetPixel(dc, x, 0, RGB(std::uint8_t(x * 10), 0, 0));
        EXPECT_TRUE(BitBlt(dc, 2 + shift, 0, 4, 1, dc, 2, 0, SRCCOPY));
        EXPECT_TRUE(support::SameImage("shift_" + std::to_string(shift), support::ReadImage(dc, 8, 1),
                                       support::MakeImage(8, 1, [&](int x, int) {
                                           const bool moved = x >= 2 + shift && x < 6 + shift;
                                           return RGB(std::uint8_t((moved ? x - shift : x) * 10), 0, 0);
                                       })));
        DeleteDC(dc);
    }
}

// Display reporting a 16-bit Rgb565 screen at 120 dots per inch without a palette. Its depth
// differs from the 32 bits used when nothing is registered, so the test can tell which source was
// consulted.
class FakeDisplay : public Display {
public:
    DeviceCaps Caps() override {
        DeviceCaps caps;
        caps.bitsPixel = 16;
        caps.format = PixelFormat::Rgb565;
        caps.logPixelsX = caps.logPixelsY = 120;
        return caps;
    }
    SystemPalette* Palette() override { return nullptr; }
};

TEST(DcDevice, CompatibleWithNothingMeansTheRegisteredDisplay) {
    FakeDisplay display;
    // The display is registered by pointer to a local object, so it must be unregistered before
    // this test returns.
    SetDisplay(&display);
    EXPECT_EQ(CurrentDisplay(), &display);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 120);
    // Passing the DC and passing null must both lead to the registered display's format.
    HBITMAP a = CreateCompatibleBitmap(dc, 4, 4), b = CreateCompatibleBitmap(nullptr, 4, 4);
    EXPECT_EQ(BitmapOf(a).Format(), PixelFormat::Rgb565);
    EXPECT_EQ(BitmapOf(b).Format(), PixelFormat::Rgb565);
    // Zero size gives the classic 1x1 monochrome bitmap.
    HBITMAP none = CreateCompatibleBitmap(dc, 0, 5);
    EXPECT_EQ(BitmapOf(none).Format(), PixelFormat::Mono1);
    for (HBITMAP h : {a, b, none}) DeleteObject(h);
    DeleteDC(dc);
    // Null unregisters the display, and new DCs go back to 32 bits. Leaving this out would keep a
    // pointer to a destroyed object and affect later tests.
    SetDisplay(nullptr);
    HDC plain = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(plain, BITSPIXEL), 32);
    DeleteDC(plain);
}

// On a device DC the pattern is tiled from the brush origin in device coordinates, wherever the
// device lies on the surface; the window origin does not move it.
TEST(DcDevice, PatternTilesFromTheBrushOriginInDeviceCoordinates) {
    // The device offset (3, 2) has an odd sum, so tiling the checkerboard from the surface corner
    // instead of the device corner would swap black and white and fail the comparison.
    auto target = std::make_shared<FakeTarget>(12, 6, PixelFormat::Indexed8, POINT{3, 2}, Region(RECT{0, 0, 8, 4}));
    HDC dc = CreateDeviceDC(target);
    MemDC mask(2, 2, PixelFormat::Mono1);
    SetPixel(mask.dc(), 0, 0, RGB(255, 255, 255));
    SetPixel(mask.dc(), 1, 1, RGB(255, 255, 255));  // a checkerboard: white where (x + y) is even
    HBRUSH brush = CreatePatternBrush(mask.handle());
    HBRUSH old = SelectObject(dc, brush);
    SetBrushOrgEx(dc, 1, 0, nullptr);
    // With this origin, the logical position (5, 7) passed to PatBlt is device (0, 0), so the fill
    // covers the whole 8x4 device.
    SetWindowOrgEx(dc, 5, 7, nullptr);
    EXPECT_TRUE(PatBlt(dc, 5, 7, 8, 4, PATCOPY));
    SetWindowOrgEx(dc, 0, 0, nullptr);
    EXPECT_TRUE(support::SameImage("pattern", support::ReadImage(dc, 8, 4), support::MakeImage(8, 4, [](int x, int y) {
        // Brush origin (1, 0) puts the tile's white corner at device (1, 0), so device (0, 0) is
        // black. There x - 1 is -1 and the remainder is -1, which is still unequal to 0 and so
        // gives the right colour.
        return ((x - 1) + y) % 2 == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    })));
    // The brush must leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteDC(dc);
}

}  // namespace
}  // namespace gdi
