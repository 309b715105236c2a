// Palettes on palette and direct-colour devices, fonts, system colours and stock objects, and
// the region handle calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Palette.h"
#include "tests/gdi/RasterSupport.h"

namespace gdi {
namespace {

using testing::FakeTarget;
using testing::MemDC;

// Exercises the GDI handle calls and checks return values, painted pixels and object lifetimes. A
// palette test fills a LOGPALETTE with MakeLog, creates a handle, selects it into a DC and
// realizes it, then reads the result back through the DC. The target holds a plain pointer to the
// SystemPalette, so that palette has to outlive the target and the DCs using it. Deleting a
// palette or font fails while a DC has it selected, so cleanup deselects it or deletes the DC
// first.
LOGPALETTE MakeLog(std::initializer_list<PALETTEENTRY> entries) {
    LOGPALETTE log;
    log.palNumEntries = std::uint16_t(entries.size());
    std::copy(entries.begin(), entries.end(), log.palPalEntry);
    return log;
}

// Compares the three channels and ignores peFlags. A DC without a system palette yields n = 0, and
// the search over an empty range is then false.
bool SystemHas(HDC dc, PALETTEENTRY e) {
    PALETTEENTRY all[256];
    const int n = GetSystemPaletteEntries(dc, 0, 256, all);
    return std::any_of(all, all + n, [&](const PALETTEENTRY& s) {
        return s.peRed == e.peRed && s.peGreen == e.peGreen && s.peBlue == e.peBlue;
    });
}

TEST(DcPalette, RealizeMapsIntoTheSystemPaletteOfAPaletteDevice) {
    SystemPalette system;
    auto target = std::make_shared<FakeTarget>(4, 4, PixelFormat::Indexed8, POINT{0, 0}, Region(RECT{0, 0, 4, 4}));
    target->palette = &system;
    HDC screen = CreateDeviceDC(target);
    EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
    // RASTERCAPS is a set of bits, so the mask keeps other capabilities out of the comparison.
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, RC_PALETTE);

    const PALETTEENTRY a{1, 2, 3, 0}, b{250, 10, 20, 0};
    // Static red sits between two new colours, so the expected count of 2 shows that matching
    // entries are reused rather than all 3 being written.
    HPALETTE pal = CreatePalette(MakeLog({a, {255, 0, 0, 0}, b}));
    // A new DC starts with the stock palette. Selecting alone must leave the system palette as it
    // was, which the next check confirms.
    EXPECT_EQ(SelectPalette(screen, pal, false), GetStockPalette());
    EXPECT_FALSE(SystemHas(screen, a));
    EXPECT_EQ(RealizePalette(screen), 2);  // red is a static colour already
    EXPECT_TRUE(SystemHas(screen, a));
    EXPECT_TRUE(SystemHas(screen, b));
    // The surface's colours follow the system palette, so drawing finds the new colours.
    EXPECT_TRUE(std::ranges::equal(target->Surface().Colors(), system.Colors()));
    // Before the realize, the nearest entry to (1,2,3) was black, at squared distance 1+4+9 = 14.
    // Reading the exact colour back therefore proves the surface uses the new entry.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(screen, RECT{0, 0, 1, 1}, brush);
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(screen, 0, 0), RGB(1, 2, 3));
    EXPECT_EQ(RealizePalette(screen), 0);  // nothing left to change

    // A memory DC compatible with the screen reads the same system palette, realizes nothing,
    // and makes 8-bit bitmaps with the system colours.
    HDC mem = CreateCompatibleDC(screen);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 8);
    EXPECT_TRUE(SystemHas(mem, b));
    // Keep the previous palette so pal can be taken out of mem again. After that only the screen
    // DC holds it, which the refused delete below relies on.
    HPALETTE previous = SelectPalette(mem, pal, true);
    EXPECT_EQ(RealizePalette(mem), 0);
    HBITMAP compatible = CreateCompatibleBitmap(mem, 2, 2);
    EXPECT_TRUE(std::ranges::equal(BitmapOf(compatible).Colors(), system.Colors()));
    DeleteObject(compatible);
    SelectPalette(mem, previous, true);
    DeleteDC(mem);

    EXPECT_FALSE(DeleteObject(pal));  // still selected into the screen DC
    DeleteDC(screen);
    // Deleting the DC ended the selection. The refused delete must have left the handle valid for
    // this one to succeed.
    EXPECT_TRUE(DeleteObject(pal));
}

// A memory DC keeps its compatible device's target alive: it may outlive the device DC.
TEST(DcPalette, MemoryDcOutlivesTheDeviceDcItCameFrom) {
    SystemPalette system;
    HDC mem = nullptr;
    {
        // The local shared_ptr ends with this block and both other DCs are deleted in it, so only
        // what mem holds can keep the target alive. The system palette stays outside because the
        // target merely points to it.
        auto target = std::make_shared<FakeTarget>(4, 4, PixelFormat::Indexed8, POINT{0, 0}, Region(RECT{0, 0, 4, 4}));
        target->palette = &system;
        HDC screen = CreateDeviceDC(target);
        HDC first = CreateCompatibleDC(screen);
        DeleteDC(screen);
        // The screen DC is already gone, so the device has to be reached through first.
        mem = CreateCompatibleDC(first);  // compatible with a memory DC: the same device
        DeleteDC(first);
    }
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 8);
    PALETTEENTRY e[256];
    EXPECT_EQ(GetSystemPaletteEntries(mem, 0, 256, e), 256);
    // Slot 255 is static white, so this shows that real entries arrived and not just the right
    // count.
    EXPECT_EQ(e[255], (PALETTEENTRY{255, 255, 255, 0}));
    HBITMAP b = CreateCompatibleBitmap(mem, 2, 2);
    EXPECT_EQ(BitmapOf(b).Format(), PixelFormat::Indexed8);
    EXPECT_TRUE(std::ranges::equal(BitmapOf(b).Colors(), system.Colors()));
    DeleteObject(b);
    DeleteDC(mem);
}

TEST(DcPalette, DirectColourDevicesHaveNoSystemPalette) {
    auto target = std::make_shared<FakeTarget>(4, 4, PixelFormat::Bgrx32, POINT{0, 0}, Region(RECT{0, 0, 4, 4}));
    HDC screen = CreateDeviceDC(target);
    HPALETTE pal = CreatePalette(MakeLog({{1, 2, 3, 0}}));
    HPALETTE old = SelectPalette(screen, pal, false);
    // The palette holds a colour that is not a static, yet there is no system palette to write it
    // into, so nothing changes.
    EXPECT_EQ(RealizePalette(screen), 0);
    PALETTEENTRY out[4];
    EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 4, out), 0);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    // A depth above 8 bits has no colour table size to report, which GDI expresses as -1.
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
    // Put the old palette back first, because a selected palette cannot be deleted.
    SelectPalette(screen, old, false);
    DeleteObject(pal);
    DeleteDC(screen);
}

TEST(DcPalette, EntriesCopiesAndTheStockPalette) {
    HPALETTE pal = CreatePalette(MakeLog({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}));
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY out[3] = {};
    // Five entries are requested from index 1 of 3, so the count is cut to 3 - 1 = 2 and fits the
    // buffer.
    EXPECT_EQ(GetPaletteEntries(pal, 1, 5, out), 2);
    EXPECT_EQ(out[0], (PALETTEENTRY{4, 5, 6, 0}));
    EXPECT_EQ(out[1], (PALETTEENTRY{7, 8, 9, 0}));
    // A zero count with no buffer asks for the size of the palette.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3);
    HPALETTE copy = CopyPalette(pal);
    ASSERT_NE(copy, pal);
    // Delete the source before reading the copy, so entries shared with it would show up.
    DeleteObject(pal);
    EXPECT_EQ(GetPaletteEntries(copy, 2, 1, out), 1);
    EXPECT_EQ(out[0], (PALETTEENTRY{7, 8, 9, 0}));
    DeleteObject(copy);

    // The stock palette packs the statics without the free range between them: its index 10 is the
    // colour found at slot 246 of the system palette.
    PALETTEENTRY statics[20];
    ASSERT_EQ(GetPaletteEntries(GetStockPalette(), 0, 20, statics), 20);
    EXPECT_TRUE(std::ranges::equal(statics, StaticColors()));
    // A palette without entries is refused with a null handle.
    EXPECT_EQ(CreatePalette(MakeLog({})), nullptr);
}

TEST(DcObjects2, FontsAreSelectedAndKeptAliveWhileSelected) {
    // Compare with a starting count, since other fonts may already be alive.
    const int before = LiveObjects().fonts;
    LOGFONT lf;
    lf.lfHeight = -20;
    lf.lfWeight = 700;
    lf.lfFaceName = "DejaVu Serif";
    HFONT font = CreateFontIndirect(lf);
    EXPECT_EQ(FontOf(font).lfHeight, -20);
    EXPECT_EQ(FontOf(font).lfFaceName, "DejaVu Serif");
    EXPECT_EQ(LiveObjects().fonts, before + 1);
    MemDC m(2, 2, PixelFormat::Bgrx32);
    HFONT old = SelectObject(m.dc(), font);
    EXPECT_EQ(old, GetStockFont(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentFont(m.dc()), font);
    EXPECT_FALSE(DeleteObject(font));
    // Selecting the old font releases the new one, so the delete that was just refused now
    // succeeds and the count returns to its start.
    SelectObject(m.dc(), old);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(LiveObjects().fonts, before);
    EXPECT_EQ(FontOf(GetStockFont(DEFAULT_GUI_FONT)).lfHeight, -11);
}

TEST(DcObjects2, SystemColoursAndStockBrushes) {
    struct Case {
        int index;
        COLORREF color;
    };
    const Case cases[] = {{COLOR_BTNFACE, RGB(192, 192, 192)},  {COLOR_BTNSHADOW, RGB(128, 128, 128)},
                          {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
                          {COLOR_3DLIGHT, RGB(223, 223, 223)},  {COLOR_WINDOW, RGB(255, 255, 255)},
                          {COLOR_WINDOWFRAME, RGB(0, 0, 0)},    {COLOR_WINDOWTEXT, RGB(0, 0, 0)}};
    // Taken before the loops so the last check can show that system and stock brushes leave the
    // live brush count unchanged.
    const ObjectCounts before = LiveObjects();
    MemDC m(1, 1, PixelFormat::Bgrx32);
    for (const Case& c : cases) {
        EXPECT_EQ(GetSysColor(c.index), c.color) << c.index;
        HBRUSH brush = GetSysColorBrush(c.index);
        ASSERT_NE(brush, nullptr);
        // Asking again must return the same shared handle, not a second brush.
        EXPECT_EQ(GetSysColorBrush(c.index), brush);
        FillRect(m.dc(), RECT{0, 0, 1, 1}, brush);
        EXPECT_EQ(GetPixel(m.dc(), 0, 0), c.color) << c.index;
        EXPECT_TRUE(DeleteObject(brush));  // harmless: it stays
    }
    const std::pair<int, COLORREF> stock[] = {{WHITE_BRUSH, RGB(255, 255, 255)}, {LTGRAY_BRUSH, RGB(192, 192, 192)},
                                              {GRAY_BRUSH, RGB(128, 128, 128)},  {DKGRAY_BRUSH, RGB(64, 64, 64)},
                                              {BLACK_BRUSH, RGB(0, 0, 0)}};
    for (auto [which, color] : stock) {
        FillRect(m.dc(), RECT{0, 0, 1, 1}, GetStockBrush(which));
        EXPECT_EQ(GetPixel(m.dc(), 0, 0), color) << which;
    }
    // An unknown index gives null instead of a fallback brush.
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);
    EXPECT_EQ(GetStockBrush(99), nullptr);
    EXPECT_EQ(LiveObjects().brushes, before.brushes);
}

TEST(DcRegions, RegionHandleCalls) {
    // The squares a and b overlap in (2,2)-(4,4). AND leaves that one rectangle, while OR covers
    // 16 + 16 - 4 = 28 pixels in a shape no single rectangle can describe, hence COMPLEXREGION.
    // CombineRgn writes into an existing region, so d starts out empty.
    HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), d = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int type;
        Region want;
    };
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, Region(RECT{2, 2, 4, 4})},
        {RGN_OR, COMPLEXREGION, Region(RECT{0, 0, 4, 4}).Union(Region(RECT{2, 2, 6, 6}))},
        {RGN_DIFF, COMPLEXREGION, Region(RECT{0, 0, 4, 4}).Subtract(RECT{2, 2, 6, 6})},
        {RGN_XOR, COMPLEXREGION, Region(RECT{0, 0, 4, 4}).Xor(Region(RECT{2, 2, 6, 6}))},
        {RGN_COPY, SIMPLEREGION, Region(RECT{0, 0, 4, 4})},
    };
    // The same d is the destination each time, so every mode must replace the earlier result.
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.type) << c.mode;
        EXPECT_EQ(RegionOf(d), c.want) << c.mode;
    }
    EXPECT_EQ(CombineRgn(d, a, b, 77), ERROR);
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), ERROR);
    // RGN_COPY reads only the first source, so a null second one is accepted here but not for
    // RGN_AND.
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), SIMPLEREGION);

    EXPECT_TRUE(PtInRegion(a, 3, 3));
    // Right and bottom edges are exclusive: a covers x from 0 to 3, so 4 is outside.
    EXPECT_FALSE(PtInRegion(a, 4, 3));
    // Sharing the single pixel (3,3) is enough, whereas the rectangle starting at x = 4 only
    // touches the edge.
    EXPECT_TRUE(RectInRegion(a, RECT{3, 3, 9, 9}));
    EXPECT_FALSE(RectInRegion(a, RECT{4, 0, 9, 9}));
    // Moves a in place from (0,0)-(4,4) to (2,2)-(6,6). EqualRgn then compares the areas, not the
    // handles.
    EXPECT_EQ(OffsetRgn(a, 2, 2), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(a, b));
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{2, 2, 6, 6}));
    EXPECT_TRUE(SetRectRgn(a, 5, 5, 1, 1));  // corners in any order
    EXPECT_EQ(RegionOf(a), Region(RECT{1, 1, 5, 5}));
    SetRegion(a, Region());
    EXPECT_EQ(GetRgnBox(a, &box), NULLREGION);
    HRGN fromRegion = CreateRegion(Region(RECT{0, 0, 1, 1}));
    EXPECT_EQ(GetRgnBox(fromRegion, &box), SIMPLEREGION);

    for (HRGN r : {a, b, d, fromRegion}) EXPECT_TRUE(DeleteObject(r));
    EXPECT_FALSE(DeleteObject(a));
    EXPECT_EQ(CombineRgn(a, b, d, RGN_OR), ERROR);  // stale handles are refused
}

TEST(DcObjects2, ObjectTypeTellsHandlesApartAndKnowsNoStaleOrForeignOne) {
    HDC mem = CreateCompatibleDC(nullptr);
    HDC device = CreateDeviceDC(std::make_shared<FakeTarget>(4, 4, PixelFormat::Bgrx32, POINT{}, Region(RECT{0, 0, 4, 4})));
    HRGN rgn = CreateRectRgn(0, 0, 1, 1);
    HBITMAP bmp = CreateDIBitmap(1, 1, PixelFormat::Bgrx32);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPALETTE pal = CopyPalette(GetStockPalette());
    HFONT font = CreateFontIndirect(LOGFONT{});
    // The address of a plain int is a non-null pointer that was never a handle, and the lookup
    // must answer 0 for it.
    const int notAHandle = 0;
    const std::pair<const void*, int> cases[] = {{mem, OBJ_MEMDC},     {device, OBJ_DC},  {rgn, OBJ_REGION},
                                                 {bmp, OBJ_BITMAP},    {brush, OBJ_BRUSH}, {pal, OBJ_PAL},
                                                 {font, OBJ_FONT},     {nullptr, 0},       {&notAHandle, 0}};
    for (auto [handle, type] : cases) EXPECT_EQ(GetObjectType(handle), type) << type;
    // These two go early to show that a deleted object or DC reports type 0 through its old
    // handle.
    DeleteObject(rgn);
    DeleteDC(device);
    EXPECT_EQ(GetObjectType(rgn), 0);
    EXPECT_EQ(GetObjectType(device), 0);
    DeleteDC(mem);
    DeleteObject(bmp);
    DeleteObject(brush);
    DeleteObject(pal);
    DeleteObject(font);
}

}  // namespace
}  // namespace gdi
