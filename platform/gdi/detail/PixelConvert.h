#pragma once
// Colour <-> pixel value for any bitmap (indexed formats through its colour table), and the
// converter a block transfer prepares once to turn source values into destination values.
//
// Rules: direct colour via masks (narrow channels truncate on store, bit-replicate on fetch);
// into indexed formats the nearest colour-table entry; indexed to indexed with identical colour
// tables keeps the indexes.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Color.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Palette.h"

namespace gdi::detail {

using base::COLORREF;
using DirectConvertFn = void (*)(const std::uint32_t* in, std::uint32_t* out, int n);

COLORREF ValueToColor(const Bitmap& bitmap, std::uint32_t value);
std::uint32_t ColorToValue(const Bitmap& bitmap, COLORREF color);

// The inverse table of an indexed bitmap's colour table, from a small cache keyed by the
// table's version (versions are unique across bitmaps).
const InverseColorTable& InverseFor(const Bitmap& bitmap);

class ValueConverter {
public:
    // `pixels` is about how many pixels will pass; it decides whether building an inverse table
    // pays off (both ways give the same, exact answer).
    ValueConverter(const Bitmap& src, const Bitmap& dst, std::int64_t pixels);
    bool IsIdentity() const { return kind_ == Kind::Identity; }
    void Convert(const std::uint32_t* in, std::uint32_t* out, int n) const;

private:
    enum class Kind { Identity, Lookup, DirectToDirect, DirectToIndexed };
    Kind kind_ = Kind::Identity;
    std::vector<std::uint32_t> lut_;  // Lookup: source index -> destination value
    const base::PixelFormatTraits* srcTraits_ = nullptr;
    const base::PixelFormatTraits* dstTraits_ = nullptr;
    DirectConvertFn direct_ = nullptr;
    const InverseColorTable* inverse_ = nullptr;
    std::span<const RGBQUAD> dstColors_;
};

}  // namespace gdi::detail
