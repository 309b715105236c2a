// Device contexts: creation, device caps, selected objects, the state stack, origins, modes,
// clipping and the palette calls.
#include <algorithm>
#include <utility>

#include "platform/gdi/Palette.h"
#include "platform/gdi/detail/DeviceAccess.h"

namespace gdi {

using detail::Live;
using detail::Objects;

namespace {

// Hands out the one slot that SetDisplay writes and CurrentDisplay reads. The pointer is borrowed
// and not deleted here, so a display has to outlive its registration.
Display*& DisplaySlot() {
    static Display* display = nullptr;
    return display;
}

// Counts registrations, not distinct displays: setting the same pointer again, or a new display
// that happens to reuse an old address, still moves it on.
std::uint64_t displayGeneration = 0;

// A device DC asks its target afresh each time; a memory DC answers with the caps copied into it
// when it was created.
DeviceCaps CapsOf(DC* dc) { return dc->target ? dc->target->Caps() : dc->caps; }
// Unlike the caps of a memory DC, its palette is looked up at each call: through the target it was
// made compatible with, or else through whichever display is registered now. The result is null
// when neither applies.
SystemPalette* PaletteOfDevice(DC* dc) {
    if (dc->target) return dc->target->Palette();
    if (dc->compatibleTarget) return dc->compatibleTarget->Palette();
    Display* display = dc->compatibleWithDisplay ? CurrentDisplay() : nullptr;
    return display ? display->Palette() : nullptr;
}

// Leaves the bitmap unset. CreateCompatibleDC fills it in, while a device DC needs none because
// SurfaceOf takes the target's surface.
DC* NewDC() {
    auto dc = std::make_unique<DC>();
    dc->state.brush = GetStockBrush(WHITE_BRUSH);
    dc->state.palette = GetStockPalette();
    dc->state.font = detail::DefaultFont();
    return Objects().Add(std::move(dc));
}

// Exchanges one selected object, named by a pointer to member, and returns the old one. The new
// object is retained before the old is released, so reselecting the current object takes its count
// from 1 to 2 and back to 1, without passing through 0.
template <class T>
T* Swap(DC* dc, T* DCState::*slot, T* value) {
    DCState& s = dc->state;
    T* previous = s.*slot;
    DCState only;  // selects nothing but the one object, so only its reference count moves
    only.*slot = value;
    detail::Retain(dc, only);
    only.*slot = previous;
    detail::Release(only);
    s.*slot = value;
    return previous;
}

// Accepts corners in either order: (10, 5, 2, 8) becomes (2, 5, 10, 8).
RECT NormalRect(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Passing a zero surface offset makes LogicalToSurface stop at device coordinates, which is what
// the DC's clip is kept in.
RECT LogicalRectToDevice(const DC* dc, int left, int top, int right, int bottom) {
    const RECT r = NormalRect(left, top, right, bottom);
    return detail::LogicalToSurface(dc, {0, 0}, r.left, r.top, r.right, r.bottom);
}

}  // namespace

void SetDisplay(Display* display) {
    DisplaySlot() = display;
    ++displayGeneration;
}
Display* CurrentDisplay() { return DisplaySlot(); }
std::uint64_t DisplayGeneration() { return displayGeneration; }

namespace detail {

// The offset is the surface position of device (0,0), zero for a memory DC. The pointers are
// borrowed from the DC, so the result must not be kept past a change of its bitmap or its
// deletion.
Surface SurfaceOf(DC* dc) {
    if (dc->target) return {&dc->target->Surface(), dc->target->DeviceOrigin(), dc->target.get()};
    return {dc->state.bitmap->bitmap.get(), {0, 0}, nullptr};
}

// The whole surface seen from the device. With an 800x600 surface and the device at (100, 50) this
// gives (-100, -50, 700, 550).
RECT DeviceBounds(DC*, const Surface& surface) {
    return OffsetRect(RECT{0, 0, surface.bitmap->Width(), surface.bitmap->Height()}, -surface.offset.x,
                      -surface.offset.y);
}

// The result is in surface coordinates. The visible region and the DC's clip are both in device
// coordinates, so they are intersected before the shift; the last intersection keeps drawing
// within the bitmap's pixels even if the target reports a larger region.
Region DrawClip(DC* dc, const Surface& surface) {
    Region r = dc->target ? dc->target->VisibleRegion() : Region(DeviceBounds(dc, surface));
    if (dc->state.clip) r = r.Intersect(*dc->state.clip);
    r.Offset(surface.offset.x, surface.offset.y);
    return r.Intersect(RECT{0, 0, surface.bitmap->Width(), surface.bitmap->Height()});
}

// Answers for one surface point what DrawClip answers for an area, without building the combined
// region. The cheap bounds test comes first and the target is asked for its visible region last.
bool DrawClipContains(DC* dc, const Surface& surface, POINT at) {
    if (!PtInRect(RECT{0, 0, surface.bitmap->Width(), surface.bitmap->Height()}, at)) return false;
    // Inside the surface, a memory DC's device bounds hold the point too.
    const POINT device{at.x - surface.offset.x, at.y - surface.offset.y};
    if (dc->state.clip && !dc->state.clip->Contains(device)) return false;
    return !dc->target || dc->target->VisibleRegion().Contains(device);
}

}  // namespace detail

// ---- Creation ------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC dc) {
    // A null handle means the display, but a handle that is no longer live is an error.
    if (dc && !Live(dc)) return nullptr;
    DC* made = NewDC();
    if (dc) {
        made->caps = CapsOf(dc);
        // A memory DC made from another memory DC inherits the first one's target. Holding it by
        // shared pointer keeps the palette reachable after the original device DC is deleted.
        made->compatibleTarget = dc->target ? dc->target : dc->compatibleTarget;
        made->compatibleWithDisplay = !dc->target && dc->compatibleWithDisplay;
    } else if (Display* display = CurrentDisplay()) {
        made->caps = display->Caps();
        made->compatibleWithDisplay = true;
    }
    // SurfaceOf dereferences the bitmap unchecked, so a memory DC must have one from the start.
    made->state.bitmap = detail::DefaultBitmap();
    return made;
}

HDC CreateDeviceDC(std::shared_ptr<DeviceTarget> target) {
    if (!target) return nullptr;
    DC* made = NewDC();
    made->target = std::move(target);
    return made;
}

// Saved states hold references of their own. Without releasing them too, their objects would still
// count as selected after the DC is gone.
bool DeleteDC(HDC dc) {
    if (!Live(dc)) return false;
    detail::Release(dc->state);
    for (const DCState& s : dc->saved) detail::Release(s);
    Objects().Destroy(dc);
    return true;
}

DeviceTarget* TargetOf(HDC dc) { return Live(dc) ? dc->target.get() : nullptr; }

int GetDeviceCaps(HDC dc, int index) {
    if (!Live(dc)) return 0;
    const DeviceCaps caps = CapsOf(dc);
    const detail::Surface surface = detail::SurfaceOf(dc);
    switch (index) {
    case PLANES: return caps.planes;
    case BITSPIXEL: return caps.bitsPixel;
    case SIZEPALETTE: return caps.sizePalette;
    case LOGPIXELSX: return caps.logPixelsX;
    case LOGPIXELSY: return caps.logPixelsY;
    case RASTERCAPS: return caps.rasterPalette() ? RC_PALETTE : 0;
    // The size is that of the surface: the selected bitmap for a memory DC, and the target's
    // entire surface for a device DC, however small its visible region.
    case HORZRES: return surface.bitmap->Width();
    case VERTRES: return surface.bitmap->Height();
    // A palette device reports only the 20 static colours. Otherwise the count is 2 to the number
    // of bits, so 4 bits give 16, and above 8 bits the answer is -1.
    case NUMCOLORS: {
        const int bits = caps.planes * caps.bitsPixel;
        if (bits > 8) return -1;
        return caps.rasterPalette() ? 20 : 1 << bits;
    }
    default: return 0;
    }
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (dc && !Live(dc)) return nullptr;
    if (width == 0 || height == 0) return CreateDIBitmap(1, 1, PixelFormat::Mono1);
    DeviceCaps caps;
    SystemPalette* palette = nullptr;
    if (dc) {
        caps = CapsOf(dc);
        palette = PaletteOfDevice(dc);
    } else if (Display* display = CurrentDisplay()) {
        caps = display->Caps();
        palette = display->Palette();
    }
    // A memory DC goes by its caps and not by its selected bitmap, so a fresh one holding the 1x1
    // monochrome default still yields bitmaps in the device's format.
    const PixelFormat format = dc && dc->target ? dc->target->Surface().Format() : caps.format;
    HBITMAP bitmap = CreateDIBitmap(width, height, format);
    // Indexed pixels mean nothing without a colour table, so the bitmap starts with the colours
    // the device palette has now.
    if (format == PixelFormat::Indexed8 && palette) bitmap->bitmap->SetColors(palette->Colors());
    return bitmap;
}

// ---- Selected objects ----------------------------------------------------------------------

HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    // A device DC draws on its target's surface, so no bitmap can be selected into it.
    if (!Live(dc) || dc->target || !Live(bitmap)) return nullptr;
    if (!bitmap->stock && bitmap->owner && bitmap->owner != dc) return nullptr;  // one memory DC at a time
    return Swap(dc, &DCState::bitmap, bitmap);
}

HBRUSH SelectObject(HDC dc, HBRUSH brush) {
    if (!Live(dc) || !Live(brush)) return nullptr;
    return Swap(dc, &DCState::brush, brush);
}

HFONT SelectObject(HDC dc, HFONT font) {
    if (!Live(dc) || !Live(font)) return nullptr;
    return Swap(dc, &DCState::font, font);
}

// Null is an error here, whereas SelectClipRgn takes it as a request to remove the clip.
int SelectObject(HDC dc, HRGN rgn) { return rgn ? SelectClipRgn(dc, rgn) : ERROR; }

HBITMAP GetCurrentBitmap(HDC dc) { return Live(dc) ? dc->state.bitmap : nullptr; }
HBRUSH GetCurrentBrush(HDC dc) { return Live(dc) ? dc->state.brush : nullptr; }
HPALETTE GetCurrentPalette(HDC dc) { return Live(dc) ? dc->state.palette : nullptr; }
HFONT GetCurrentFont(HDC dc) { return Live(dc) ? dc->state.font : nullptr; }

// ---- State stack ---------------------------------------------------------------------------

int SaveDC(HDC dc) {
    if (!Live(dc)) return 0;
    dc->saved.push_back(dc->state);
    // The copy needs references of its own, since the current state keeps its set and either may
    // be released first.
    detail::Retain(dc, dc->saved.back());
    return int(dc->saved.size());
}

bool RestoreDC(HDC dc, int savedDC) {
    if (!Live(dc) || savedDC == 0) return false;
    const int depth = int(dc->saved.size());
    // Turns a relative level into an absolute one: at depth 3, -1 means state 3 and -3 means state
    // 1.
    const int level = savedDC > 0 ? savedDC : depth + savedDC + 1;
    if (level < 1 || level > depth) return false;
    detail::Release(dc->state);
    // Levels count from 1 and indexes from 0, so this starts just above the wanted state.
    // Restoring level 2 of 3 releases saved[2], moves saved[1] into place and leaves one state on
    // the stack.
    for (int i = level; i < depth; ++i) detail::Release(dc->saved[std::size_t(i)]);
    dc->state = std::move(dc->saved[std::size_t(level - 1)]);  // its references pass to the current state
    dc->saved.resize(std::size_t(level - 1));
    return true;
}

// ---- Origins and modes ---------------------------------------------------------------------

bool SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
    if (!Live(dc)) return false;
    if (previous) *previous = dc->state.windowOrg;
    dc->state.windowOrg = {x, y};
    return true;
}

bool GetWindowOrgEx(HDC dc, POINT* origin) {
    if (!Live(dc) || !origin) return false;
    *origin = dc->state.windowOrg;
    return true;
}

bool OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous) {
    if (!Live(dc)) return false;
    if (previous) *previous = dc->state.windowOrg;
    dc->state.windowOrg.x += dx;
    dc->state.windowOrg.y += dy;
    return true;
}

bool LPtoDP(HDC dc, POINT* points, int count) {
    if (!Live(dc) || (count > 0 && !points)) return false;
    for (int i = 0; i < count; ++i) points[i] = detail::LogicalToDevice(dc, points[i]);
    return true;
}

// Under MM_TEXT a unit is one pixel, so adding the window origin is the whole conversion: with
// origin (10, 20), device (5, 5) is logical (15, 25).
bool DPtoLP(HDC dc, POINT* points, int count) {
    if (!Live(dc) || (count > 0 && !points)) return false;
    for (int i = 0; i < count; ++i) {
        points[i].x += dc->state.windowOrg.x;
        points[i].y += dc->state.windowOrg.y;
    }
    return true;
}

bool SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
    if (!Live(dc)) return false;
    if (previous) *previous = dc->state.brushOrg;
    dc->state.brushOrg = {x, y};
    return true;
}

bool GetBrushOrgEx(HDC dc, POINT* origin) {
    if (!Live(dc) || !origin) return false;
    *origin = dc->state.brushOrg;
    return true;
}

int SetMapMode(HDC dc, int mode) {
    if (!Live(dc) || mode != MM_TEXT) return 0;
    return std::exchange(dc->state.mapMode, mode);
}
int GetMapMode(HDC dc) { return Live(dc) ? dc->state.mapMode : 0; }

COLORREF SetBkColor(HDC dc, COLORREF color) {
    // Only the low 24 bits are kept, so a flag in the top byte is dropped: 0x02FF0000 is stored as
    // 0x00FF0000.
    return Live(dc) ? std::exchange(dc->state.bkColor, color & 0xFFFFFF) : base::CLR_INVALID;
}
COLORREF GetBkColor(HDC dc) { return Live(dc) ? dc->state.bkColor : base::CLR_INVALID; }
COLORREF SetTextColor(HDC dc, COLORREF color) {
    return Live(dc) ? std::exchange(dc->state.textColor, color & 0xFFFFFF) : base::CLR_INVALID;
}
COLORREF GetTextColor(HDC dc) { return Live(dc) ? dc->state.textColor : base::CLR_INVALID; }

int SetBkMode(HDC dc, int mode) {
    if (!Live(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->state.bkMode, mode);
}
int GetBkMode(HDC dc) { return Live(dc) ? dc->state.bkMode : 0; }

int SetStretchBltMode(HDC dc, int mode) {
    // The range test works because the four modes are the consecutive values 1 to 4.
    if (!Live(dc) || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(dc->state.stretchMode, mode);
}
int GetStretchBltMode(HDC dc) { return Live(dc) ? dc->state.stretchMode : 0; }

// ---- Clipping ------------------------------------------------------------------------------

int SelectClipRgn(HDC dc, HRGN rgn) {
    if (!Live(dc) || (rgn && !Live(rgn))) return ERROR;
    if (!rgn) {
        dc->state.clip.reset();
        return SIMPLEREGION;
    }
    // The clip stays in device coordinates, so moving the window origin later does not shift it.
    dc->state.clip = rgn->region;
    return detail::RegionType(*dc->state.clip);
}

int GetClipRgn(HDC dc, HRGN rgn) {
    if (!Live(dc) || !Live(rgn)) return -1;
    if (!dc->state.clip) return 0;
    rgn->region = *dc->state.clip;
    return 1;
}

namespace {
// No clip means no restriction, which leaves nothing to subtract from, so the whole surface
// becomes the starting clip. The target's visible region is left out because DrawClip applies it
// afresh at each drawing. From then on GetClipRgn reports a clip.
Region& ClipOrDevice(DC* dc) {
    if (!dc->state.clip) dc->state.clip = Region(detail::DeviceBounds(dc, detail::SurfaceOf(dc)));
    return *dc->state.clip;
}
}  // namespace

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!Live(dc)) return ERROR;
    Region& clip = ClipOrDevice(dc);
    clip = clip.Subtract(LogicalRectToDevice(dc, left, top, right, bottom));
    // This is the type of the DC's own clip; GetClipBox reports that of the area that can really
    // be drawn.
    return detail::RegionType(clip);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!Live(dc)) return ERROR;
    Region& clip = ClipOrDevice(dc);
    // With no earlier clip on a 100x100 memory bitmap, (50, 50, 200, 200) leaves (50, 50, 100,
    // 100).
    clip = clip.Intersect(LogicalRectToDevice(dc, left, top, right, bottom));
    return detail::RegionType(clip);
}

int GetClipBox(HDC dc, RECT* box) {
    if (!Live(dc)) return ERROR;
    const detail::Surface surface = detail::SurfaceOf(dc);
    // DrawClip answers in surface coordinates, so the box is taken back by the surface offset and
    // then moved by the window origin: a left edge of 130 with offset 100 and origin 10 becomes
    // 40.
    const Region visible = detail::DrawClip(dc, surface);
    if (box) {
        *box = visible.IsEmpty() ? RECT{}
                                 : OffsetRect(visible.Bounds(), dc->state.windowOrg.x - surface.offset.x,
                                              dc->state.windowOrg.y - surface.offset.y);
    }
    return detail::RegionType(visible);
}

// ---- Palettes ------------------------------------------------------------------------------

HPALETTE SelectPalette(HDC dc, HPALETTE pal, bool forceBackground) {
    if (!Live(dc) || !Live(pal)) return nullptr;
    // Only remembered here and handed over by RealizePalette. Being part of the state, it is saved
    // and restored along with the palette.
    dc->state.paletteBackground = forceBackground;
    return Swap(dc, &DCState::palette, pal);
}

int RealizePalette(HDC dc) {
    if (!Live(dc) || !dc->target) return 0;
    SystemPalette* system = dc->target->Palette();
    if (!system || !dc->target->Caps().rasterPalette()) return 0;
    const int changed = system->Realize(dc->state.palette->entries, dc->state.paletteBackground);
    // The surface's indexes mean what the system palette says; keep its colour table in step.
    Bitmap& surface = dc->target->Surface();
    if (base::IsIndexed(surface.Format()) && base::PaletteSize(surface.Format()) == 256)
        surface.SetColors(system->Colors());
    return changed;
}

int GetSystemPaletteEntries(HDC dc, int start, int count, PALETTEENTRY* out) {
    if (!Live(dc)) return 0;
    // Works for memory DCs as well, through the device they are compatible with, though
    // RealizePalette does nothing for them.
    SystemPalette* system = PaletteOfDevice(dc);
    if (!system || !CapsOf(dc).rasterPalette()) return 0;
    // A null buffer asks for the size of the palette, whatever start and count say.
    if (!out) return 256;
    if (start < 0 || count <= 0 || start >= 256) return 0;
    // The count is cut at the palette's end: start 250 with count 20 asks for 6 entries.
    const auto entries = system->Entries(start, std::min(count, 256 - start));
    std::copy(entries.begin(), entries.end(), out);
    return int(entries.size());
}

}  // namespace gdi
