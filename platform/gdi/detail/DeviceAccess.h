#pragma once
// Where a DC's pixels are: the bitmap (a memory DC's selected bitmap, or a device target's
// surface), the offset from device to surface coordinates, and the clip in surface coordinates
// that drawing must honour (the DC's own clip, the target's visible region, the surface bounds).
#include <algorithm>
#include <cstdint>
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
// DrawClip(dc, surface).Contains(at), without building the region (one pixel's drawing).
bool DrawClipContains(DC* dc, const Surface& surface, POINT at);

// A brush as destination values tiled from the DC's brush origin; none for a hollow brush.
// Monochrome patterns draw 0 bits in the text colour and 1 bits in the background colour.
std::optional<Pattern> MakePattern(const DC* dc, const BrushObject& brush, const Bitmap& dst, POINT surfaceOffset);

// Coordinates are clamped to this range before regions see them, so no later sum overflows;
// nothing drawable lies that far out.
inline constexpr std::int64_t kCoordLimit = std::int64_t(1) << 29;
inline int ClampCoord(std::int64_t v) { return int(std::clamp(v, -kCoordLimit, kCoordLimit)); }

// A logical rectangle (corners in 64 bits) in surface coordinates (device plus surfaceOffset).
inline RECT LogicalToSurface(const DC* dc, POINT surfaceOffset, std::int64_t left, std::int64_t top, std::int64_t right,
                             std::int64_t bottom) {
    const std::int64_t ox = std::int64_t(surfaceOffset.x) - dc->state.windowOrg.x;
    const std::int64_t oy = std::int64_t(surfaceOffset.y) - dc->state.windowOrg.y;
    return {ClampCoord(left + ox), ClampCoord(top + oy), ClampCoord(right + ox), ClampCoord(bottom + oy)};
}

// Surface position of a logical point, unclamped.
inline std::int64_t SurfaceX(const DC* dc, POINT surfaceOffset, int x) {
    return std::int64_t(x) - dc->state.windowOrg.x + surfaceOffset.x;
}
inline std::int64_t SurfaceY(const DC* dc, POINT surfaceOffset, int y) {
    return std::int64_t(y) - dc->state.windowOrg.y + surfaceOffset.y;
}

inline POINT LogicalToDevice(const DC* dc, POINT p) { return {p.x - dc->state.windowOrg.x, p.y - dc->state.windowOrg.y}; }

}  // namespace gdi::detail
