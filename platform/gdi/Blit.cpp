// Block transfers and brush drawing: BitBlt, PatBlt, FillRect, FrameRect, SetPixel, GetPixel.
// Here the requests are validated, mapped from logical to surface coordinates and clipped; the
// kernels (RasterKernels.cpp) only move pixels inside the rectangles they are given.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/detail/DeviceAccess.h"
#include "platform/gdi/detail/PixelAccess.h"

namespace gdi {

using detail::Live;

namespace detail {

// Builds the brush as pixel values already in the destination's format, so the kernels need no
// conversion per pixel. An empty result means a hollow brush, which callers treat as success with
// nothing drawn.
std::optional<Pattern> MakePattern(const DC* dc, const BrushObject& brush, const Bitmap& dst, POINT surfaceOffset) {
    if (brush.hollow) return std::nullopt;
    Pattern p;
    // The origin is tied to the surface offset and the brush origin, not to the rectangle being
    // filled, so neighbouring fills through the same DC continue one pattern without a seam.
    p.originX = surfaceOffset.x + dc->state.brushOrg.x;
    p.originY = surfaceOffset.y + dc->state.brushOrg.y;
    if (!brush.pattern) {
        p.values = {ColorToValue(dst, brush.color)};
        return p;
    }
    const Bitmap& bits = *brush.pattern;
    p.width = bits.Width();
    p.height = bits.Height();
    p.values.assign(std::size_t(p.width) * std::size_t(p.height), 0);
    const LoadRowFn load = LoadRowFor(bits.Format());
    std::vector<std::uint32_t> raw(std::size_t(p.width));
    // A monochrome brush ignores its own colour table: 0 bits take the DC's text colour and 1 bits
    // its background colour, both read at the time of drawing.
    if (bits.Format() == PixelFormat::Mono1) {
        const std::uint32_t fore = ColorToValue(dst, dc->state.textColor);
        const std::uint32_t back = ColorToValue(dst, dc->state.bkColor);
        for (int y = 0; y < p.height; ++y) {
            load(bits.Row(y), 0, p.width, raw.data());
            for (int x = 0; x < p.width; ++x)
                p.values[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] = raw[std::size_t(x)] ? back : fore;
        }
        return p;
    }
    const ValueConverter convert(bits, dst, std::int64_t(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        load(bits.Row(y), 0, p.width, raw.data());
        convert.Convert(raw.data(), p.values.data() + std::size_t(y) * std::size_t(p.width), p.width);
    }
    return p;
}

}  // namespace detail

namespace {

using detail::Pattern;
using detail::RasterJob;
using detail::Surface;

// The operation code sits in bits 16 to 23 of the raster operation: PATCOPY, 0x00F00021, gives
// 0xF0.
std::uint8_t RopCode(DWORD rop) { return std::uint8_t(rop >> 16); }

// The 64-bit extents make x + width and y + height 64-bit sums, which cannot overflow for int
// arguments.
RECT SurfaceRect(const DC* dc, const Surface& s, int x, int y, std::int64_t width, std::int64_t height) {
    return detail::LogicalToSurface(dc, s.offset, x, y, x + width, y + height);
}

// A copy of part of a bitmap (same format and colours), for transfers whose source and
// destination share pixels.
std::unique_ptr<Bitmap> CopyPart(const Bitmap& from, const RECT& part) {
    // The part must lie inside the bitmap, since nothing is clipped here. Pixels travel as raw
    // values, so a part that starts in the middle of a byte is realigned to column 0 of the copy.
    auto copy = Bitmap::Create(part.width(), part.height(), from.Format());
    copy->SetColors(from.Colors());
    std::vector<std::uint32_t> row(std::size_t(part.width()));
    const detail::LoadRowFn load = detail::LoadRowFor(from.Format());
    const detail::StoreRowFn store = detail::StoreRowFor(from.Format());
    for (int y = 0; y < part.height(); ++y) {
        load(from.Row(part.top + y), part.left, part.width(), row.data());
        store(copy->Row(y), 0, part.width(), row.data());
    }
    return copy;
}

// Runs a pattern/destination operation over `area` (surface coordinates, unclipped).
bool FillArea(DC* dc, const Region& area, const BrushObject* brush, std::uint8_t code, bool transfer) {
    const Surface s = detail::SurfaceOf(dc);
    const Region clip = detail::DrawClip(dc, s).Intersect(area);
    // Nothing visible counts as success, and it is decided before the brush is looked at.
    if (clip.IsEmpty()) return true;
    std::optional<Pattern> pattern;
    if (detail::RopUsesPattern(code)) {
        if (!brush) return false;
        pattern = detail::MakePattern(dc, *brush, *s.bitmap, s.offset);
        if (!pattern) return true;  // a hollow brush draws nothing
    }
    // The job points into the local pattern, so it must not outlive this call.
    const RasterJob job{s.bitmap, code, nullptr, pattern ? &*pattern : nullptr};
    for (const RECT& r : clip.Rects()) detail::RunRaster(job, r);
    // The target is told once, after drawing, with the bounding box of the clip, which can cover
    // more than the pixels drawn.
    if (s.target) s.target->Touched(clip.Bounds(), transfer);
    return true;
}

}  // namespace

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    if (!Live(dest)) return false;
    const std::uint8_t code = RopCode(rop);
    const bool usesS = detail::RopUsesSource(code);
    // The source DC is checked only when the operation reads it, so a plain fill may pass a null
    // source.
    if (usesS && !Live(src)) return false;
    // This test comes before the hand-over to PatBlt, so a negative extent fails here even for
    // operations where PatBlt itself would accept it.
    if (width < 0 || height < 0) return false;
    if (!usesS) return PatBlt(dest, x, y, width, height, rop);

    const Surface ds = detail::SurfaceOf(dest);
    const RECT rect = SurfaceRect(dest, ds, x, y, width, height);
    Region clip = detail::DrawClip(dest, ds).Intersect(rect);

    const Surface ss = detail::SurfaceOf(src);
    // The difference is source minus destination in surface pixels: the pixel drawn at column c is
    // read from column c + dx. Copying from source column 3 to destination column 10 gives dx =
    // -7.
    const std::int64_t dx64 = detail::SurfaceX(src, ss.offset, srcX) - detail::SurfaceX(dest, ds.offset, x);
    const std::int64_t dy64 = detail::SurfaceY(src, ss.offset, srcY) - detail::SurfaceY(dest, ds.offset, y);
    // The range is tested while the values are still 64-bit, before they are narrowed to int.
    if (std::abs(dx64) > detail::kCoordLimit || std::abs(dy64) > detail::kCoordLimit) return true;  // no source there
    const int dx = int(dx64), dy = int(dy64);
    // Only destination pixels whose source pixel exists are drawn.
    clip = clip.Intersect(RECT{detail::ClampCoord(-dx64), detail::ClampCoord(-dy64),
                               detail::ClampCoord(ss.bitmap->Width() - dx64), detail::ClampCoord(ss.bitmap->Height() - dy64)});
    // With dx = -7 and a source 100 pixels wide, the clip now spans at most columns 7 to 107. All
    // later reads rely on this, as neither CopyPart nor the kernels check bounds.
    if (clip.IsEmpty()) return true;

    std::optional<Pattern> pattern;
    if (detail::RopUsesPattern(code)) {
        pattern = detail::MakePattern(dest, *dest->state.brush, *ds.bitmap, ds.offset);
        if (!pattern) return true;
    }

    detail::BlitSource source{ss.bitmap, dx, dy, nullptr};
    std::unique_ptr<Bitmap> separate;
    // When both DCs share one bitmap, writing could overwrite pixels not yet read, as in a scroll
    // by a few rows. The needed part is therefore copied first, and the transfer reads from the
    // copy.
    if (ss.bitmap == ds.bitmap) {
        const RECT from = OffsetRect(clip.Bounds(), dx, dy);
        separate = CopyPart(*ss.bitmap, from);
        // The offsets are rebased to the copy's corner. With a clip starting at column 20 and dx =
        // 5, the copy starts at source column 25, so the new dx is -20 and column 20 reads column
        // 0 of the copy.
        source = {separate.get(), dx - from.left, dy - from.top, nullptr};
    }
    const RECT bounds = clip.Bounds();
    // The converter is built after the source is settled, so that it matches the bitmap really
    // read.
    const detail::ValueConverter convert(*source.bitmap, *ds.bitmap, std::int64_t(bounds.width()) * bounds.height());
    source.converter = &convert;
    const RasterJob job{ds.bitmap, code, &source, pattern ? &*pattern : nullptr};
    for (const RECT& r : clip.Rects()) detail::RunRaster(job, r);
    if (ds.target) ds.target->Touched(bounds, true);
    return true;
}

bool PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (!Live(dc)) return false;
    const std::uint8_t code = RopCode(rop);
    if (detail::RopUsesSource(code)) return false;
    // A negative extent runs from the other corner, as Win32 allows for PatBlt.
    if (width < 0) x += width, width = -width;
    // The corner moves before the sign is flipped: y = 50 with height = -10 becomes y = 40 with
    // height = 10.
    if (height < 0) y += height, height = -height;
    const Surface s = detail::SurfaceOf(dc);
    return FillArea(dc, Region(SurfaceRect(dc, s, x, y, width, height)), dc->state.brush, code, true);
}

int FillRect(HDC dc, const RECT& r, HBRUSH brush) {
    if (!Live(dc) || !Live(brush)) return 0;
    if (IsRectEmpty(r)) return 1;
    const Surface s = detail::SurfaceOf(dc);
    // Code 0xF0 writes the pattern alone, whatever the destination held.
    return FillArea(dc, Region(detail::LogicalToSurface(dc, s.offset, r.left, r.top, r.right, r.bottom)), brush, 0xF0, false)
               ? 1
               : 0;
}

int FrameRect(HDC dc, const RECT& r, HBRUSH brush) {
    if (!Live(dc) || !Live(brush)) return 0;
    if (IsRectEmpty(r)) return 1;
    const Surface s = detail::SurfaceOf(dc);
    const RECT outer = detail::LogicalToSurface(dc, s.offset, r.left, r.top, r.right, r.bottom);
    // The inset is taken after mapping, so the frame is one surface pixel thick at any scale. A 10
    // x 6 rectangle loses its 8 x 4 inside and leaves 28 pixels.
    const Region frame = Region(outer).Subtract(InflateRect(outer, -1, -1));
    return FillArea(dc, frame, brush, 0xF0, false) ? 1 : 0;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    if (!Live(dc)) return base::CLR_INVALID;
    const Surface s = detail::SurfaceOf(dc);
    const POINT at{detail::ClampCoord(detail::SurfaceX(dc, s.offset, x)), detail::ClampCoord(detail::SurfaceY(dc, s.offset, y))};
    if (!detail::DrawClipContains(dc, s, at)) return base::CLR_INVALID;
    const std::uint32_t value = detail::ColorToValue(*s.bitmap, color);
    detail::StoreRowFor(s.bitmap->Format())(s.bitmap->Row(at.y), at.x, 1, &value);
    if (s.target) s.target->Touched({at.x, at.y, at.x + 1, at.y + 1}, false);
    // The stored value is turned back into a colour, so in a format with few colours the result
    // can differ from the one asked for.
    return detail::ValueToColor(*s.bitmap, value);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    if (!Live(dc)) return base::CLR_INVALID;
    const Surface s = detail::SurfaceOf(dc);
    const POINT at{detail::ClampCoord(detail::SurfaceX(dc, s.offset, x)), detail::ClampCoord(detail::SurfaceY(dc, s.offset, y))};
    // The DC's clip region is relative to the surface offset, so the offset is subtracted before
    // the test.
    if (dc->state.clip && !dc->state.clip->Contains({at.x - s.offset.x, at.y - s.offset.y})) return base::CLR_INVALID;
    // The bounds test must precede Row(), which computes an address without checking it.
    if (!PtInRect(RECT{0, 0, s.bitmap->Width(), s.bitmap->Height()}, at)) return base::CLR_INVALID;
    std::uint32_t value = 0;
    detail::LoadRowFor(s.bitmap->Format())(s.bitmap->Row(at.y), at.x, 1, &value);
    return detail::ValueToColor(*s.bitmap, value);
}

}  // namespace gdi
