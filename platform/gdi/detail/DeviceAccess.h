#pragma once
// Where a DC's pixels are: the bitmap (a memory DC's selected bitmap, or a device target's
// surface), the offset from device to surface coordinates, and the clip in surface coordinates
// that drawing must honour (the DC's own clip, the target's visible region, the surface bounds).
#include <optional>

#include "platform/gdi/detail/Objects.h"
#include "platform/gdi/detail/Raster.h"

namespace gdi::detail {

struct Surface {
    Bitmap* bitmap = nullptr;
    POINT offset{};                   // surface = device + offset
    DeviceTarget* target = nullptr;   // null for memory DCs
};

Surface SurfaceOf(DC* dc);
// The device's extent in device coordinates (a memory DC's bitmap; a target's whole surface).
RECT DeviceBounds(DC* dc, const Surface& surface);
// Surface coordinates: what drawing through dc may touch.
Region DrawClip(DC* dc, const Surface& surface);

// A brush as destination values tiled from the DC's brush origin; none for a hollow brush.
// Monochrome patterns draw 0 bits in the text colour and 1 bits in the background colour.
std::optional<Pattern> MakePattern(const DC* dc, const BrushObject& brush, const Bitmap& dst, POINT surfaceOffset);

inline POINT LogicalToDevice(const DC* dc, POINT p) { return {p.x - dc->state.windowOrg.x, p.y - dc->state.windowOrg.y}; }

}  // namespace gdi::detail
