// Colour and pixel-value conversion between the seven formats.
#include "platform/gdi/detail/PixelConvert.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/gdi/detail/PixelAccess.h"

namespace gdi::detail {
namespace {

// Below this many pixels a direct search per distinct colour is cheaper than a 32K table.
constexpr std::int64_t kInverseTableThreshold = 16384;

// Equal versions settle the question without reading the tables. Otherwise the entries are
// compared, so two tables made separately but holding the same colours still count as the same,
// while tables of different length never do.
bool SameColors(const Bitmap& a, const Bitmap& b) {
    return a.ColorsVersion() == b.ColorsVersion() || std::ranges::equal(a.Colors(), b.Colors());
}

// Direct to direct, one instantiation per pair so the masks and shifts are constants.
template <PixelFormat S, PixelFormat D>
void ConvertDirect(const std::uint32_t* in, std::uint32_t* out, int n) {
    constexpr const base::PixelFormatTraits& st = base::Traits(S);
    constexpr const base::PixelFormatTraits& dt = base::Traits(D);
    // The table below instantiates every pair, indexed formats included. For those the body is
    // empty and `out` stays untouched, so the constructor must sort out indexed formats before it
    // picks from the table.
    if constexpr (!st.indexed && !dt.indexed) {
        for (int i = 0; i < n; ++i) out[i] = DirectColorToValue(dt, DirectValueToColor(st, in[i]));
    }
}

template <std::size_t... I>
constexpr std::array<DirectConvertFn, sizeof...(I)> MakeDirectTable(std::index_sequence<I...>) {
    constexpr std::size_t N = base::kPixelFormatCount;
    // Source format is the row and destination the column, the same order the constructor uses to
    // index. With N = 7, slot 9 is source 1 (9 / 7), destination 2 (9 % 7).
    return {&ConvertDirect<static_cast<PixelFormat>(I / N), static_cast<PixelFormat>(I % N)>...};
}
constexpr auto kDirectConvert =
    MakeDirectTable(std::make_index_sequence<std::size_t(base::kPixelFormatCount * base::kPixelFormatCount)>{});

}  // namespace

COLORREF ValueToColor(const Bitmap& bitmap, std::uint32_t value) {
    const auto& t = base::Traits(bitmap.Format());
    if (!t.indexed) return DirectValueToColor(t, value);
    const auto colors = bitmap.Colors();
    // A value past the end of a short colour table reads as black.
    return value < colors.size() ? base::ToColorRef(colors[value]) : 0;
}

std::uint32_t ColorToValue(const Bitmap& bitmap, COLORREF color) {
    const auto& t = base::Traits(bitmap.Format());
    if (!t.indexed) return DirectColorToValue(t, color & 0xFFFFFF);
    return std::uint32_t(NearestColorIndex(bitmap.Colors(), color & 0xFFFFFF));
}

// The reference is to a cache slot, which is rebuilt in place for another table once it is the
// least recently used of the four. Use it before four other tables have been asked for.
const InverseColorTable& InverseFor(const Bitmap& bitmap) {
    struct Entry {
        std::unique_ptr<InverseColorTable> table;
        std::uint64_t lastUse = 0;
    };
    static std::array<Entry, 4> cache;
    static std::uint64_t clock = 0;
    ++clock;
    const std::uint32_t version = bitmap.ColorsVersion();
    const std::size_t count = bitmap.Colors().size();
    for (Entry& e : cache) {
        if (e.table && e.table->IsFor(version, count)) {
            e.lastUse = clock;
            return *e.table;
        }
    }
    // The clock is at least 1 by now, so slots never used, still at 0, are filled before any table
    // is evicted.
    Entry& victim = *std::ranges::min_element(cache, {}, &Entry::lastUse);
    if (!victim.table) victim.table = std::make_unique<InverseColorTable>();
    victim.table->Rebuild(bitmap.Colors(), version);
    victim.lastUse = clock;
    return *victim.table;
}

ValueConverter::ValueConverter(const Bitmap& src, const Bitmap& dst, std::int64_t pixels)
    : srcTraits_(&base::Traits(src.Format())), dstTraits_(&base::Traits(dst.Format())), dstColors_(dst.Colors()) {
    // Indexed bitmaps of one format but different colours fall through to the lookup, since their
    // equal indices can mean different colours.
    if (src.Format() == dst.Format() && (!srcTraits_->indexed || SameColors(src, dst))) {
        kind_ = Kind::Identity;
    } else if (srcTraits_->indexed) {
        kind_ = Kind::Lookup;
        const auto colors = src.Colors();
        // Sized by the format, not by the colours present, so any masked pixel value has an entry.
        // Indices without a colour map as black.
        lut_.resize(std::size_t(srcTraits_->paletteSize));
        for (std::size_t i = 0; i < lut_.size(); ++i)
            lut_[i] = ColorToValue(dst, i < colors.size() ? base::ToColorRef(colors[i]) : 0);
    } else if (!dstTraits_->indexed) {
        kind_ = Kind::DirectToDirect;
        direct_ = kDirectConvert[std::size_t(src.Format()) * base::kPixelFormatCount + std::size_t(dst.Format())];
    } else {
        kind_ = Kind::DirectToIndexed;
        if (dstTraits_->paletteSize == 256 && pixels >= kInverseTableThreshold) inverse_ = &InverseFor(dst);
    }
}

void ValueConverter::Convert(const std::uint32_t* in, std::uint32_t* out, int n) const {
    switch (kind_) {
    case Kind::Identity:
        std::copy_n(in, n, out);
        return;
    case Kind::Lookup:
        // The mask keeps the index in range and relies on a power-of-two size: with 16 entries,
        // 0x13 reads entry 3.
        for (int i = 0; i < n; ++i) out[i] = lut_[in[i] & (lut_.size() - 1)];
        return;
    case Kind::DirectToDirect:
        direct_(in, out, n);
        return;
    case Kind::DirectToIndexed: {
        // Runs of one colour are common (fills, flat areas): remember the last answer.
        std::uint32_t lastIn = 0, lastOut = 0;
        // Zero is a valid pixel value, so without this flag a first pixel of 0 would match the
        // initial `lastIn` and get index 0 unsearched.
        bool haveLast = false;
        for (int i = 0; i < n; ++i) {
            if (!haveLast || in[i] != lastIn) {
                const COLORREF c = DirectValueToColor(*srcTraits_, in[i]);
                lastOut = inverse_ ? inverse_->Lookup(c) : std::uint32_t(NearestColorIndex(dstColors_, c));
                lastIn = in[i];
                haveLast = true;
            }
            out[i] = lastOut;
        }
        return;
    }
    }
}

}  // namespace gdi::detail
