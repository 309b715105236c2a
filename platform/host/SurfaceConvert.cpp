/*
 * Reads a rectangle of a bottom-up surface and writes it top-down as 0x00RRGGBB words. ConvertRect
 * picks one row converter from a table by the surface's format; each converter takes pixels either
 * through a colour table copied once per call or through the format's channel masks. CheckSurface
 * must have accepted the view first, since the converters check nothing themselves. ShownColors
 * stands apart and remembers the last colour table between calls.
 */
#include "platform/host/SurfaceConvert.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/base/Exception.h"
#include "platform/base/PixelFormat.h"

namespace host {
namespace {

using base::PixelFormat;

// Shifts the value to the top of the byte and fills the gap with its own top bits: 5-bit 16 gives
// 128 | 4 = 132. Works for 4 bits and up, as below that the right shift count would be negative.
constexpr std::uint32_t Widen(std::uint32_t v, int bits) {
    return bits >= 8 ? v : (v << (8 - bits)) | (v >> (2 * bits - 8));
}
static_assert(Widen(31, 5) == 255 && Widen(16, 5) == 132 && Widen(63, 6) == 255 && Widen(0, 5) == 0);

// The colour table as 0x00RRGGBB, padded with black to the format's full index range.
struct Lut {
    std::array<std::uint32_t, 256> xrgb{};
    explicit Lut(const SurfaceView& s) {
        // The smaller count keeps a short table from being read past its end and an overlong one
        // from filling entries the format has no index for.
        const std::size_t n = std::min<std::size_t>(s.colors.size(), std::size_t(base::PaletteSize(s.format)));
        for (std::size_t i = 0; i < n; ++i) {
            const auto& q = s.colors[i];
            xrgb[i] = (std::uint32_t(q.rgbRed) << 16) | (std::uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
        }
    }
};

// Row 0 is the last one in memory: at height 768 it starts 767 rows after bits. Widening before
// the multiplication keeps the offset from overflowing int.
const std::uint8_t* RowAt(const SurfaceView& s, int y) {
    return s.bits + std::ptrdiff_t(s.height - 1 - y) * s.rowBytes;
}

template <PixelFormat F>
void ConvertRows(const SurfaceView& s, const base::RECT& r, std::uint32_t* dst, std::ptrdiff_t pitch) {
    constexpr auto& t = base::Traits(F);
    [[maybe_unused]] std::array<std::uint32_t, 256> lut{};
    if constexpr (t.indexed) lut = Lut(s).xrgb;
    // dst steps by pitch, counted in pixels rather than bytes, while out walks along the row.
    for (int y = r.top; y < r.bottom; ++y, dst += pitch) {
        const std::uint8_t* src = RowAt(s, y);
        std::uint32_t* out = dst;
        for (int x = r.left; x < r.right; ++x) {
            if constexpr (t.indexed) {
                constexpr int perByte = 8 / t.bits;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; at 1 bit, x = 0 shifts by 7.
                const int shift = 8 - t.bits * (x % perByte + 1);
                *out++ = lut[(src[x / perByte] >> shift) & ((1u << t.bits) - 1)];
            } else {
                constexpr int bytes = t.bits / 8;
                const std::uint8_t* p = src + std::ptrdiff_t(x) * bytes;
                std::uint32_t v = p[0] | (std::uint32_t(p[1]) << 8);
                // A 16-bit pixel has no third byte, and reading one could run past the end of the
                // block on its last pixel.
                if constexpr (bytes >= 3) v |= std::uint32_t(p[2]) << 16;
                const std::uint32_t red = Widen((v & t.redMask) >> t.redShift, t.redBits);
                const std::uint32_t green = Widen((v & t.greenMask) >> t.greenShift, t.greenBits);
                const std::uint32_t blue = Widen((v & t.blueMask) >> t.blueShift, t.blueBits);
                *out++ = (red << 16) | (green << 8) | blue;
            }
        }
    }
}

using ConvertFn = void (*)(const SurfaceView&, const base::RECT&, std::uint32_t*, std::ptrdiff_t);

// Indexed by PixelFormat, in the order of base::kPixelFormatTable.
constexpr std::array<ConvertFn, base::kPixelFormatCount> kConverters{
    &ConvertRows<PixelFormat::Mono1>,  &ConvertRows<PixelFormat::Indexed4>, &ConvertRows<PixelFormat::Indexed8>,
    &ConvertRows<PixelFormat::Rgb555>, &ConvertRows<PixelFormat::Rgb565>,   &ConvertRows<PixelFormat::Bgr24>,
    &ConvertRows<PixelFormat::Bgrx32>,
};

}  // namespace

base::RECT ClipToSurface(const SurfaceView& s, const base::RECT& r) {
    return base::IntersectRect(r, base::RECT{0, 0, s.width, s.height});
}

void ConvertRect(const SurfaceView& s, const base::RECT& r, std::uint32_t* dst, std::ptrdiff_t dstPitch) {
    // An empty rectangle leaves dst untouched, and the format is not even looked up.
    if (base::IsRectEmpty(r)) return;
    kConverters[static_cast<std::size_t>(s.format)](s, r, dst, dstPitch);
}

RgbImage ToRgbImage(const SurfaceView& s) {
    CheckSurface(s);
    RgbImage image(s.width, s.height);
    ConvertRect(s, {0, 0, s.width, s.height}, image.pixels.data(), s.width);
    return image;
}

void CheckSurface(const SurfaceView& s) {
    if (s.width < 0 || s.height < 0)
        throw base::Exception("invalid surface size " + std::to_string(s.width) + " x " + std::to_string(s.height));
    // Comes before RowBytes and the converter table, which both take the format as given.
    if (static_cast<std::size_t>(s.format) >= std::size_t(base::kPixelFormatCount))
        throw base::Exception("invalid surface pixel format");
    // An empty surface may have null bits and any row length, as no pixel of it is read.
    if (s.width == 0 || s.height == 0) return;
    if (!s.bits) throw base::Exception("surface without pixels");
    if (s.rowBytes < base::RowBytes(s.format, s.width))
        throw base::Exception("surface rows of " + std::to_string(s.rowBytes) + " bytes are too short for " +
                              std::to_string(s.width) + " pixels");
}

bool ShownColors::Update(std::span<const base::RGBQUAD> colors) {
    // The four-iterator comparison also counts a different number of colours as a change. The
    // first call has nothing to compare with, so it stores the table and returns false.
    const bool changed = seen_ && !std::equal(colors.begin(), colors.end(), colors_.begin(), colors_.end());
    if (changed || !seen_) colors_.assign(colors.begin(), colors.end());
    seen_ = true;
    return changed;
}

}  // namespace host
