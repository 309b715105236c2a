#pragma once
// Raw pixel access for the seven layouts, as templates on the format so that every kernel gets
// the exact load/store for its format with no per-pixel branching. A pixel *value* is what the
// format stores: a colour-table index, a 5-5-5/5-6-5 word, or 0x00RRGGBB (plus the unused byte
// for Bgrx32). Colour conversion of direct formats lives here too; indexed formats need their
// colour table and are handled by PixelConvert.h.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/base/Color.h"
#include "platform/base/PixelFormat.h"

namespace gdi::detail {

using base::COLORREF;
using base::PixelFormat;

static_assert(std::endian::native == std::endian::little, "pixel layouts assume a little-endian host");

template <PixelFormat F>
struct Px {
    static constexpr const base::PixelFormatTraits& T = base::Traits(F);
    static constexpr int kBits = T.bits;
    // All bits a pixel value can have; ternary operations are masked to it.
    static constexpr std::uint32_t kValueMask = kBits == 32 ? 0xFFFFFFFFu : ((1u << kBits) - 1);

    static std::uint32_t Load(const std::uint8_t* row, int x) {
        if constexpr (kBits == 1) {
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        } else if constexpr (kBits == 4) {
            return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
        } else if constexpr (kBits == 8) {
            return row[x];
        } else if constexpr (kBits == 16) {
            std::uint16_t v;
            std::memcpy(&v, row + 2 * std::size_t(x), 2);
            return v;
        } else if constexpr (kBits == 24) {
            const std::uint8_t* p = row + 3 * std::size_t(x);
            return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
        } else {
            std::uint32_t v;
            std::memcpy(&v, row + 4 * std::size_t(x), 4);
            return v;
        }
    }

    static void Store(std::uint8_t* row, int x, std::uint32_t v) {
        if constexpr (kBits == 1) {
            const std::uint8_t bit = std::uint8_t(0x80u >> (x & 7));
            row[x >> 3] = (v & 1u) ? std::uint8_t(row[x >> 3] | bit) : std::uint8_t(row[x >> 3] & ~bit);
        } else if constexpr (kBits == 4) {
            std::uint8_t& b = row[x >> 1];
            b = (x & 1) ? std::uint8_t((b & 0xF0u) | (v & 0x0Fu)) : std::uint8_t((b & 0x0Fu) | ((v & 0x0Fu) << 4));
        } else if constexpr (kBits == 8) {
            row[x] = std::uint8_t(v);
        } else if constexpr (kBits == 16) {
            const std::uint16_t w = std::uint16_t(v);
            std::memcpy(row + 2 * std::size_t(x), &w, 2);
        } else if constexpr (kBits == 24) {
            std::uint8_t* p = row + 3 * std::size_t(x);
            p[0] = std::uint8_t(v);
            p[1] = std::uint8_t(v >> 8);
            p[2] = std::uint8_t(v >> 16);
        } else {
            std::memcpy(row + 4 * std::size_t(x), &v, 4);
        }
    }

    static void LoadRow(const std::uint8_t* row, int x, int n, std::uint32_t* out) {
        for (int i = 0; i < n; ++i) out[i] = Load(row, x + i);
    }
    static void StoreRow(std::uint8_t* row, int x, int n, const std::uint32_t* in) {
        for (int i = 0; i < n; ++i) Store(row, x + i, in[i]);
    }
};

// Widens a channel of `bits` bits to 8 by bit replication, so the largest value becomes 255.
constexpr std::uint32_t ExpandChannel(std::uint32_t v, int bits) {
    if (bits >= 8) return v;
    return (v << (8 - bits)) | (v >> (2 * bits - 8));
}

// Direct colour only: the colour a pixel value shows.
constexpr COLORREF DirectValueToColor(const base::PixelFormatTraits& t, std::uint32_t v) {
    const std::uint32_t r = ExpandChannel((v & t.redMask) >> t.redShift, t.redBits);
    const std::uint32_t g = ExpandChannel((v & t.greenMask) >> t.greenShift, t.greenBits);
    const std::uint32_t b = ExpandChannel((v & t.blueMask) >> t.blueShift, t.blueBits);
    return r | (g << 8) | (b << 16);
}

// Direct colour only: the value for a colour; narrow channels keep their top bits.
constexpr std::uint32_t DirectColorToValue(const base::PixelFormatTraits& t, COLORREF c) {
    return ((std::uint32_t(base::GetRValue(c)) >> (8 - t.redBits)) << t.redShift) |
           ((std::uint32_t(base::GetGValue(c)) >> (8 - t.greenBits)) << t.greenShift) |
           ((std::uint32_t(base::GetBValue(c)) >> (8 - t.blueBits)) << t.blueShift);
}

static_assert(DirectValueToColor(base::Traits(PixelFormat::Rgb555), 0x7FFF) == 0xFFFFFF);
static_assert(DirectValueToColor(base::Traits(PixelFormat::Rgb565), 0xFFFF) == 0xFFFFFF);
static_assert(DirectColorToValue(base::Traits(PixelFormat::Rgb565), base::RGB(255, 255, 255)) == 0xFFFF);
static_assert(DirectColorToValue(base::Traits(PixelFormat::Bgr24), base::RGB(1, 2, 3)) == 0x010203);

constexpr std::uint32_t ValueMask(PixelFormat f) {
    return base::BitsPerPixel(f) == 32 ? 0xFFFFFFFFu : ((1u << base::BitsPerPixel(f)) - 1);
}

// Per-format row functions, chosen once per operation from a table built from the templates.
using LoadRowFn = void (*)(const std::uint8_t* row, int x, int n, std::uint32_t* out);
using StoreRowFn = void (*)(std::uint8_t* row, int x, int n, const std::uint32_t* in);

template <std::size_t... I>
constexpr std::array<LoadRowFn, sizeof...(I)> MakeLoadTable(std::index_sequence<I...>) {
    return {&Px<static_cast<PixelFormat>(I)>::LoadRow...};
}
template <std::size_t... I>
constexpr std::array<StoreRowFn, sizeof...(I)> MakeStoreTable(std::index_sequence<I...>) {
    return {&Px<static_cast<PixelFormat>(I)>::StoreRow...};
}
inline constexpr auto kLoadRow = MakeLoadTable(std::make_index_sequence<base::kPixelFormatCount>{});
inline constexpr auto kStoreRow = MakeStoreTable(std::make_index_sequence<base::kPixelFormatCount>{});

inline LoadRowFn LoadRowFor(PixelFormat f) { return kLoadRow[static_cast<std::size_t>(f)]; }
inline StoreRowFn StoreRowFor(PixelFormat f) { return kStoreRow[static_cast<std::size_t>(f)]; }

}  // namespace gdi::detail
