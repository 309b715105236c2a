#pragma once
// Turns pixels of a screen surface (any of the seven layouts, stored bottom-up) into 0x00RRGGBB.
// Both hosts use this one conversion, so a headless frame and a real display agree on every
// colour. Channels narrower than 8 bits are widened by repeating their top bits (5-bit 31 -> 255,
// 16 -> 132; 6-bit 63 -> 255); indexed pixels go through the surface's colour table, and an
// index past its end reads as black.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/host/Host.h"
#include "platform/host/RgbImage.h"

namespace host {

// The part of `r` that lies on the surface (all zero when none does).
base::RECT ClipToSurface(const SurfaceView& s, const base::RECT& r);

// Converts `r` (screen coordinates, top-down, inside the surface: clip first) into dst. dst points
// at the converted pixel (r.left, r.top); its rows are dstPitch pixels apart, top row first.
void ConvertRect(const SurfaceView& s, const base::RECT& r, std::uint32_t* dst, std::ptrdiff_t dstPitch);

// The whole surface.
RgbImage ToRgbImage(const SurfaceView& s);

// Throws base::Exception unless the view is usable: a size of at least 0, bits for a non-empty
// surface, rows at least as long as the format needs.
void CheckSurface(const SurfaceView& s);

// The colour table a host last showed. A palette display recolours every pixel at once when its
// table changes, so after a change a host converts the whole screen, not only the dirty part.
class ShownColors {
public:
    // True when `colors` differs from the table given last time (false the first time).
    bool Update(std::span<const base::RGBQUAD> colors);

private:
    std::vector<base::RGBQUAD> colors_;
    bool seen_ = false;
};

}  // namespace host
