// GDI objects: the handle table, stock objects, bitmaps, brushes, regions, palettes, fonts,
// system colours, deletion and live counts.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/base/Exception.h"
#include "platform/gdi/detail/Objects.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/detail/PixelAccess.h"

namespace gdi {
namespace detail {

// Owns GDI objects for the process in one table and implements the calls that make, read, combine
// and delete them. A Create function builds an object and hands it to the table; the returned
// pointer is the handle, and Live checks it before later calls read through it. Retain and Release
// count the DC states that hold an object, and DeleteObject refuses while that count is above
// zero. Stock objects are built on first use, shared by all callers and left out of both counting
// and deletion.
ObjectTable& Objects() {
    // Never destroyed: stock objects live for the whole process and stay reachable.
    static ObjectTable* table = new ObjectTable;
    return *table;
}

namespace {

template <class T>
T* AddStock(std::unique_ptr<T> object) {
    // The flag is set before the table takes the object, so it is never listed as an ordinary one.
    // It makes Retain and Release leave the count alone, DeleteAny report success without
    // destroying, and CountNonStock pass over it.
    object->stock = true;
    return Objects().Add(std::move(object));
}

template <class T>
void RetainObject(T* object) {
    // Null is allowed because a state may have nothing selected in that slot.
    if (object && !object->stock) ++object->refs;
}
template <class T>
void ReleaseObject(T* object) {
    if (object && !object->stock) --object->refs;
}

}  // namespace

// Counts every bitmap, brush, palette and font that one DC state names. An object named by two
// retained states counts twice and needs two Releases before it can be deleted. Bitmaps also
// record the DC that holds them; a stock bitmap gets no owner, so many DCs can share it.
void Retain(DC* dc, const DCState& state) {
    if (state.bitmap && !state.bitmap->stock) {
        ++state.bitmap->refs;
        state.bitmap->owner = dc;
    }
    RetainObject(state.brush);
    RetainObject(state.palette);
    RetainObject(state.font);
}

// Undoes one Retain. The count is not tested for zero here, so each call must pair with an earlier
// Retain of a state naming the same objects. The bitmap's owner is cleared only with the last
// reference: going from 2 to 1 keeps it, going from 1 to 0 drops it.
void Release(const DCState& state) {
    if (state.bitmap && !state.bitmap->stock && --state.bitmap->refs == 0) state.bitmap->owner = nullptr;
    ReleaseObject(state.brush);
    ReleaseObject(state.palette);
    ReleaseObject(state.font);
}

HBITMAP DefaultBitmap() {
    // Being stock, this one 1x1 bitmap can stand in any number of DCs at once.
    static HBITMAP bitmap = AddStock(std::make_unique<BitmapObject>(Bitmap::Create(1, 1, PixelFormat::Mono1)));
    return bitmap;
}

HFONT DefaultFont() { return GetStockFont(SYSTEM_FONT); }

// Never yields ERROR, so callers can keep that value for dead handles and unknown modes.
int RegionType(const Region& region) {
    return region.IsEmpty() ? NULLREGION : region.IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace detail

using detail::Live;
using detail::Objects;

// ---- Bitmaps -------------------------------------------------------------------------------

HBITMAP CreateDIBitmap(int width, int height, PixelFormat format) {
    return Objects().Add(std::make_unique<BitmapObject>(Bitmap::Create(width, height, format)));
}

HBITMAP CreateDIBitmapForOverwrite(int width, int height, PixelFormat format) {
    return Objects().Add(std::make_unique<BitmapObject>(Bitmap::CreateForOverwrite(width, height, format)));
}

HBITMAP CreateBitmap(int width, int height, int planes, int bitsPerPixel, const void* bits) {
    PixelFormat format;
    // Only the product counts: 1 plane of 24 bits and 3 planes of 8 both give Bgr24. A product
    // outside the list, such as 2, gives null before anything is allocated.
    switch (planes * bitsPerPixel) {
    case 1: format = PixelFormat::Mono1; break;
    case 4: format = PixelFormat::Indexed4; break;
    case 8: format = PixelFormat::Indexed8; break;
    case 16: format = PixelFormat::Rgb555; break;
    case 24: format = PixelFormat::Bgr24; break;
    case 32: format = PixelFormat::Bgrx32; break;
    default: return nullptr;
    }
    std::unique_ptr<Bitmap> bitmap = Bitmap::Create(width, height, format);
    if (bits) {
        // Caller rows run top-down and are padded to 16 bits.
        const std::size_t srcRow = std::size_t((std::int64_t(width) * base::BitsPerPixel(format) + 15) / 16 * 2);
        // For 3 pixels at 24 bits, srcRow is (72 + 15) / 16 * 2 = 10 bytes. If the bitmap's own
        // row is padded to 12, only 10 are copied. Taking the smaller size keeps memcpy inside
        // both rows.
        const std::size_t used = std::min(srcRow, std::size_t(bitmap->RowBytes()));
        const auto* from = static_cast<const std::uint8_t*>(bits);
        // The source steps by its full padded row, not by the bytes copied, so `bits` must hold
        // height * srcRow bytes.
        for (int y = 0; y < height; ++y) std::memcpy(bitmap->Row(y), from + std::size_t(y) * srcRow, used);
    }
    return Objects().Add(std::make_unique<BitmapObject>(std::move(bitmap)));
}

// Throws on a dead handle, as a reference cannot say "none". The result points into the object and
// must not be used after the bitmap is deleted.
Bitmap& BitmapOf(HBITMAP bitmap) {
    if (!Live(bitmap)) throw base::Exception("Invalid bitmap handle");
    return *bitmap->bitmap;
}

SIZE GetBitmapSize(HBITMAP bitmap) {
    // A dead handle reads as 0 by 0 instead of throwing, unlike BitmapOf.
    if (!Live(bitmap)) return {};
    return {bitmap->bitmap->Width(), bitmap->bitmap->Height()};
}

// ---- Brushes -------------------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_unique<BrushObject>();
    // Keeps the three colour bytes and drops the top one: 0x020000FF is stored as 0x0000FF.
    brush->color = color & 0xFFFFFF;
    return Objects().Add(std::move(brush));
}

HBRUSH CreatePatternBrush(HBITMAP pattern) {
    // Live has to come first, since the size tests read through the handle. Empty patterns are
    // refused because there would be nothing to tile.
    if (!Live(pattern) || pattern->bitmap->Width() == 0 || pattern->bitmap->Height() == 0) return nullptr;
    auto brush = std::make_unique<BrushObject>();
    // The brush keeps its own clone, so the caller may draw on or delete the pattern bitmap
    // afterwards without changing the brush.
    brush->pattern = pattern->bitmap->Clone();
    return Objects().Add(std::move(brush));
}

HBRUSH GetStockBrush(int which) {
    // The lambda runs once, on the first call. Slots 0 to 4 take the colours in the order listed,
    // so that order must match the stock brush numbers, and NULL_BRUSH must stay below 6.
    static const std::array<HBRUSH, 6> brushes = [] {
        std::array<HBRUSH, 6> made{};
        const std::array<COLORREF, 5> colors{RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                             RGB(64, 64, 64), RGB(0, 0, 0)};
        for (std::size_t i = 0; i < colors.size(); ++i) {
            auto brush = std::make_unique<BrushObject>();
            brush->color = colors[i];
            made[i] = detail::AddStock(std::move(brush));
        }
        auto hollow = std::make_unique<BrushObject>();
        hollow->hollow = true;
        made[NULL_BRUSH] = detail::AddStock(std::move(hollow));
        return made;
    }();
    return which >= 0 && which < int(brushes.size()) ? brushes[std::size_t(which)] : nullptr;
}

// ---- System colours ------------------------------------------------------------------------

namespace {
// The classic (pre-theme) Windows scheme, indexed by COLOR_*.
constexpr std::array<COLORREF, 25> kSysColors{
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop background
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3D dark shadow
    RGB(223, 223, 223),  // 3D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
};
}  // namespace

// An index outside the table gives 0, which is also black; GetSysColorBrush gives null for the
// same index and so lets a caller tell the two apart.
COLORREF GetSysColor(int index) {
    return index >= 0 && index < int(kSysColors.size()) ? kSysColors[std::size_t(index)] : 0;
}

HBRUSH GetSysColorBrush(int index) {
    static std::array<HBRUSH, kSysColors.size()> brushes{};
    if (index < 0 || index >= int(kSysColors.size())) return nullptr;
    HBRUSH& slot = brushes[std::size_t(index)];
    // Each brush is made when its index is first asked for and then kept in the slot, so repeated
    // calls return the same handle. It is stock, so a caller that deletes it does no harm to the
    // others.
    if (!slot) {
        auto brush = std::make_unique<BrushObject>();
        brush->color = kSysColors[std::size_t(index)];
        slot = detail::AddStock(std::move(brush));
    }
    return slot;
}

// ---- Regions -------------------------------------------------------------------------------

HRGN CreateRegion(const Region& region) {
    auto object = std::make_unique<RegionObject>();
    object->region = region;
    return Objects().Add(std::move(object));
}
// Corners may come in any order: (10, 20, 0, 5) becomes left 0, top 5, right 10, bottom 20. Four
// zeros make an empty region, which SavedClipRegion uses as the receiver for GetClipRgn.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return CreateRegion(Region(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                                    std::max(top, bottom)}));
}
HRGN CreateRectRgnIndirect(const RECT& r) { return CreateRectRgn(r.left, r.top, r.right, r.bottom); }

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    // src2 is not looked at for RGN_COPY, so it may be null there. In the other modes all three
    // handles must be live, and `dest` must already exist because its content is replaced.
    if (!Live(dest) || !Live(src1) || (mode != RGN_COPY && !Live(src2))) return ERROR;
    const Region& a = src1->region;
    switch (mode) {
    case RGN_AND: dest->region = a.Intersect(src2->region); break;
    case RGN_OR: dest->region = a.Union(src2->region); break;
    case RGN_XOR: dest->region = a.Xor(src2->region); break;
    // Operand order matters only here. (0,0,10,10) minus (0,0,10,4) leaves one rectangle,
    // (0,4,10,10); minus (2,2,4,4) it leaves a frame around a hole, which is a COMPLEXREGION.
    case RGN_DIFF: dest->region = a.Subtract(src2->region); break;
    case RGN_COPY: dest->region = a; break;
    // An unknown mode leaves `dest` as it was.
    default: return ERROR;
    }
    return detail::RegionType(dest->region);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    if (!Live(rgn)) return ERROR;
    rgn->region.Offset(dx, dy);
    return detail::RegionType(rgn->region);
}

bool SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    if (!Live(rgn)) return false;
    // Replaces the content in place, so the handle stays valid for everyone who holds it. Corners
    // are put in order as in CreateRectRgn.
    rgn->region = Region(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    return true;
}

bool PtInRegion(HRGN rgn, int x, int y) { return Live(rgn) && rgn->region.Contains(POINT{x, y}); }
bool RectInRegion(HRGN rgn, const RECT& r) { return Live(rgn) && rgn->region.Intersects(r); }
// A dead handle equals nothing, not even itself.
bool EqualRgn(HRGN a, HRGN b) { return Live(a) && Live(b) && a->region == b->region; }

int GetRgnBox(HRGN rgn, RECT* box) {
    if (!Live(rgn)) return ERROR;
    // `box` may be null when only the region type is wanted. On ERROR it is left unwritten.
    if (box) *box = rgn->region.Bounds();
    return detail::RegionType(rgn->region);
}

// The reference shows later changes made through SetRegion, SetRectRgn, OffsetRgn or CombineRgn,
// and ends with the region. Copy it when the old shape is needed.
const Region& RegionOf(HRGN rgn) {
    if (!Live(rgn)) throw base::Exception("Invalid region handle");
    return rgn->region;
}

void SetRegion(HRGN rgn, const Region& region) {
    if (!Live(rgn)) throw base::Exception("Invalid region handle");
    rgn->region = region;
}

// ---- Palettes ------------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE& log) {
    // 256 is the most an 8-bit index can address. palPalEntry must really hold palNumEntries
    // entries, since that many are read.
    if (log.palNumEntries == 0 || log.palNumEntries > 256) return nullptr;
    auto pal = std::make_unique<PaletteObject>();
    pal->entries.assign(log.palPalEntry, log.palPalEntry + log.palNumEntries);
    return Objects().Add(std::move(pal));
}

int GetPaletteEntries(HPALETTE pal, int start, int count, PALETTEENTRY* out) {
    if (!Live(pal)) return 0;
    const int size = int(pal->entries.size());
    if (!out) return size;  // Win32: a null buffer asks for the entry count
    if (start < 0 || count <= 0 || start >= size) return 0;
    // Clips the request to what exists: with 20 entries, start 16 and count 10 copy 4. The return
    // value tells how much of `out` was written.
    const int n = std::min(count, size - start);
    std::copy_n(pal->entries.begin() + start, n, out);
    return n;
}

HPALETTE GetStockPalette() {
    static HPALETTE pal = [] {
        auto made = std::make_unique<PaletteObject>();
        const auto statics = StaticColors();
        made->entries.assign(statics.begin(), statics.end());
        return detail::AddStock(std::move(made));
    }();
    return pal;
}

HPALETTE CopyPalette(HPALETTE pal) {
    if (!Live(pal)) return nullptr;
    auto copy = std::make_unique<PaletteObject>();
    // Only the colours are taken. The copy of a stock palette is therefore an ordinary object that
    // the caller must delete.
    copy->entries = pal->entries;
    return Objects().Add(std::move(copy));
}

// ---- Fonts ---------------------------------------------------------------------------------

HFONT CreateFontIndirect(const LOGFONT& lf) {
    auto font = std::make_unique<FontObject>();
    font->font = lf;
    return Objects().Add(std::move(font));
}

// A null or dead handle falls back to the GUI font instead of throwing as BitmapOf and RegionOf
// do, so text code always has a font to work with.
const LOGFONT& FontOf(HFONT font) {
    if (Live(font)) return font->font;
    return GetStockFont(DEFAULT_GUI_FONT)->font;
}

HFONT GetStockFont(int which) {
    // Both fonts are built on the first call, whichever one is asked for.
    static HFONT gui = [] {
        auto f = std::make_unique<FontObject>();  // LOGFONT's defaults: 11 pixels, regular
        return detail::AddStock(std::move(f));
    }();
    static HFONT system = [] {
        auto f = std::make_unique<FontObject>();
        // A negative lfHeight asks for a character height of 13, without the internal leading a
        // positive cell height includes. Weight 700 is bold.
        f->font.lfHeight = -13;
        f->font.lfWeight = 700;
        return detail::AddStock(std::move(f));
    }();
    if (which == DEFAULT_GUI_FONT) return gui;
    if (which == SYSTEM_FONT) return system;
    return nullptr;
}

// ---- Deletion and counts -------------------------------------------------------------------

namespace {
// Stock objects are not deleted (and deleting one is harmless); selected objects stay alive.
template <class T>
bool DeleteAny(T* object) {
    // The liveness test precedes any read through the pointer, so deleting the same handle twice
    // just returns false.
    if (!Live(object)) return false;
    if (object->stock) return true;
    // The refusal is not remembered: the caller has to delete again once the last DC state lets
    // go, or the object stays in the table.
    if (object->refs > 0) return false;
    Objects().Destroy(object);
    return true;
}

template <class T>
int CountNonStock() {
    auto& set = Objects().Set<T>();
    return int(std::count_if(set.begin(), set.end(), [](const T* o) { return !o->stock; }));
}
}  // namespace

bool DeleteObject(HBITMAP bitmap) { return DeleteAny(bitmap); }
bool DeleteObject(HBRUSH brush) { return DeleteAny(brush); }
bool DeleteObject(HRGN rgn) { return DeleteAny(rgn); }
bool DeleteObject(HPALETTE pal) { return DeleteAny(pal); }
bool DeleteObject(HFONT font) { return DeleteAny(font); }

// Tries each type's set in turn. A DC reports OBJ_DC when it has a target and OBJ_MEMDC when it
// has none; `target` is read only after the DC is known to be live.
int GetObjectType(const void* handle) {
    // Membership tests only: an unknown pointer is never followed.
    if (!handle) return 0;
    if (Live(static_cast<const DC*>(handle))) return static_cast<const DC*>(handle)->target ? OBJ_DC : OBJ_MEMDC;
    if (Live(static_cast<const RegionObject*>(handle))) return OBJ_REGION;
    if (Live(static_cast<const BitmapObject*>(handle))) return OBJ_BITMAP;
    if (Live(static_cast<const BrushObject*>(handle))) return OBJ_BRUSH;
    if (Live(static_cast<const PaletteObject*>(handle))) return OBJ_PAL;
    if (Live(static_cast<const FontObject*>(handle))) return OBJ_FONT;
    return 0;
}

// Stock objects are left out so that a first use of GetStockBrush or GetSysColorBrush does not
// look like a leak when counts are compared. DCs have no such filter and are all counted.
ObjectCounts LiveObjects() {
    return {int(Objects().Set<DC>().size()), CountNonStock<BitmapObject>(), CountNonStock<BrushObject>(),
            CountNonStock<RegionObject>(), CountNonStock<PaletteObject>(), CountNonStock<FontObject>()};
}

}  // namespace gdi
