// StretchBlt: the scaled source is first resampled into a temporary bitmap covering the clipped
// destination area (COLORONCOLOR: whole rows and columns picked; BLACKONWHITE/WHITEONBLACK: the
// dropped ones ANDed/ORed in; HALFTONE: box-filtered colours), then combined with the
// destination by the ordinary raster kernels.
#include <algorithm>
#include <map>
#include <tuple>

#include "platform/gdi/detail/DeviceAccess.h"
#include "platform/gdi/detail/PixelAccess.h"

namespace gdi {

using detail::Live;

namespace {

using detail::Surface;

// Where the destination and source extents lie on their surfaces, unclamped, with positive
// sizes. A mirrored axis shows the unmirrored result flipped: offset i takes what offset
// (size - 1 - i) would have taken.
struct Mapping {
    std::int64_t dstLeft, dstTop, dstW, dstH;
    std::int64_t srcLeft, srcTop, srcW, srcH;
    bool mirrorX = false, mirrorY = false;
    std::int64_t Column(std::int64_t surfaceX) const {
        const std::int64_t i = surfaceX - dstLeft;
        return mirrorX ? dstW - 1 - i : i;
    }
    std::int64_t Row(std::int64_t surfaceY) const {
        const std::int64_t j = surfaceY - dstTop;
        return mirrorY ? dstH - 1 - j : j;
    }
};

// Destination offset i (within the destination extent dstLen) takes source offset
// floor(i * srcLen / dstLen).
std::int64_t PickedSource(std::int64_t i, std::int64_t srcLen, std::int64_t dstLen) { return i * srcLen / dstLen; }

// The destination offsets [first, last) whose picked source offset lies in [lo, hi).
std::pair<std::int64_t, std::int64_t> OffsetsWithSource(std::int64_t lo, std::int64_t hi, std::int64_t srcLen,
                                                        std::int64_t dstLen) {
    // Smallest i with i * srcLen / dstLen >= v is ceil(v * dstLen / srcLen).
    auto firstAtLeast = [&](std::int64_t v) {
        if (v <= 0) return std::int64_t(0);
        return (v * dstLen + srcLen - 1) / srcLen;
    };
    return {firstAtLeast(lo), firstAtLeast(hi)};
}

// Source cells covering destination offset i, with their coverage in units of 1/dstLen of a
// source cell; the weights of one offset add up to srcLen.
struct Cover {
    int first = 0;
    std::vector<std::int64_t> weights;
};

Cover CoverOf(std::int64_t i, std::int64_t srcLen, std::int64_t dstLen) {
    const std::int64_t begin = i * srcLen, end = (i + 1) * srcLen;
    const std::int64_t k0 = begin / dstLen, k1 = (end + dstLen - 1) / dstLen;
    Cover c;
    c.first = int(k0);
    for (std::int64_t k = k0; k < k1; ++k)
        c.weights.push_back(std::min(end, (k + 1) * dstLen) - std::max(begin, k * dstLen));
    return c;
}

// The source offsets a destination offset stands for: when shrinking, those that land on it
// (source k lands on floor(k * dstLen / srcLen), so every source offset counts exactly once);
// when enlarging, the one COLORONCOLOR picks.
std::pair<std::int64_t, std::int64_t> SourceSpan(std::int64_t i, std::int64_t srcLen, std::int64_t dstLen) {
    if (srcLen <= dstLen) {
        const std::int64_t pick = PickedSource(i, srcLen, dstLen);
        return {pick, pick};
    }
    return {(i * srcLen + dstLen - 1) / dstLen, ((i + 1) * srcLen + dstLen - 1) / dstLen - 1};
}

// How the rows and columns a shrink drops are treated: dropped (COLORONCOLOR), or combined with
// the kept ones by AND (BLACKONWHITE: black survives on white) or OR (WHITEONBLACK).
enum class Combine { Drop, And, Or };

// COLORONCOLOR's picks for the destination area, inside the source bitmap.
detail::Picks PicksOf(const Bitmap& src, const Mapping& m, const RECT& area) {
    detail::Picks picks{area.left, area.top, std::vector<int>(std::size_t(area.width())), std::vector<int>(std::size_t(area.height()))};
    for (std::size_t x = 0; x < picks.columns.size(); ++x) {
        const std::int64_t i = m.Column(area.left + std::int64_t(x));
        picks.columns[x] = int(std::clamp<std::int64_t>(m.srcLeft + PickedSource(i, m.srcW, m.dstW), 0, src.Width() - 1));
    }
    for (std::size_t y = 0; y < picks.rows.size(); ++y) {
        const std::int64_t j = m.Row(area.top + std::int64_t(y));
        picks.rows[y] = int(std::clamp<std::int64_t>(m.srcTop + PickedSource(j, m.srcH, m.dstH), 0, src.Height() - 1));
    }
    return picks;
}

std::unique_ptr<Bitmap> PickRowsAndColumns(const Bitmap& src, const Mapping& m, const RECT& area, Combine combine) {
    auto out = Bitmap::Create(area.width(), area.height(), src.Format());
    out->SetColors(src.Colors());
    const detail::LoadRowFn load = detail::LoadRowFor(src.Format());
    const detail::StoreRowFn store = detail::StoreRowFor(src.Format());
    const std::size_t n = std::size_t(area.width());
    // Source columns [colLo, colHi] of each destination column, inside the source bitmap.
    std::vector<int> colLo(n), colHi(n);
    for (std::size_t x = 0; x < n; ++x) {
        const std::int64_t i = m.Column(area.left + std::int64_t(x));
        auto [lo, hi] = combine == Combine::Drop ? std::pair{PickedSource(i, m.srcW, m.dstW), PickedSource(i, m.srcW, m.dstW)}
                                                 : SourceSpan(i, m.srcW, m.dstW);
        colLo[x] = int(std::clamp<std::int64_t>(m.srcLeft + lo, 0, src.Width() - 1));
        colHi[x] = int(std::clamp<std::int64_t>(m.srcLeft + hi, 0, src.Width() - 1));
    }
    const int firstCol = *std::ranges::min_element(colLo), lastCol = *std::ranges::max_element(colHi);
    std::vector<std::uint32_t> srcRow(std::size_t(lastCol - firstCol + 1)), row(n);
    const std::uint32_t start = combine == Combine::And ? 0xFFFFFFFFu : 0;
    for (int y = 0; y < area.height(); ++y) {
        const std::int64_t j = m.Row(area.top + y);
        auto [lo, hi] = combine == Combine::Drop ? std::pair{PickedSource(j, m.srcH, m.dstH), PickedSource(j, m.srcH, m.dstH)}
                                                 : SourceSpan(j, m.srcH, m.dstH);
        const int rowLo = int(std::clamp<std::int64_t>(m.srcTop + lo, 0, src.Height() - 1));
        const int rowHi = int(std::clamp<std::int64_t>(m.srcTop + hi, 0, src.Height() - 1));
        std::fill(row.begin(), row.end(), start);
        for (int sy = rowLo; sy <= rowHi; ++sy) {
            load(src.Row(sy), firstCol, int(srcRow.size()), srcRow.data());
            for (std::size_t x = 0; x < n; ++x) {
                for (int c = colLo[x]; c <= colHi[x]; ++c) {
                    const std::uint32_t v = srcRow[std::size_t(c - firstCol)];
                    row[x] = combine == Combine::Drop ? v : combine == Combine::And ? (row[x] & v) : (row[x] | v);
                }
            }
        }
        store(out->Row(y), 0, int(n), row.data());
    }
    return out;
}

// Every destination pixel is the average of the source area it covers, weighted by coverage;
// source cells outside the source bitmap count as its nearest edge cell.
std::unique_ptr<Bitmap> BoxFilter(const Bitmap& src, const Mapping& m, const RECT& area) {
    auto out = Bitmap::Create(area.width(), area.height(), PixelFormat::Bgrx32);
    const std::int64_t sw = m.srcW, sh = m.srcH, dw = m.dstW, dh = m.dstH;
    std::vector<Cover> colCover;
    int firstCol = INT32_MAX, lastCol = INT32_MIN;
    for (int x = 0; x < area.width(); ++x) {
        colCover.push_back(CoverOf(m.Column(area.left + x), sw, dw));
        firstCol = std::min(firstCol, colCover.back().first);
        lastCol = std::max(lastCol, colCover.back().first + int(colCover.back().weights.size()) - 1);
    }
    const int span = lastCol - firstCol + 1;
    const detail::LoadRowFn load = detail::LoadRowFor(src.Format());
    const auto clampX = [&](std::int64_t k) { return int(std::clamp<std::int64_t>(m.srcLeft + k, 0, src.Width() - 1)); };
    const auto clampY = [&](std::int64_t k) { return int(std::clamp<std::int64_t>(m.srcTop + k, 0, src.Height() - 1)); };
    // Source rows as 0x00RRGGBB over the covered columns, each converted once: neighbouring
    // destination rows share source rows, and rows are visited in order.
    const auto rgbFormat = Bitmap::Create(0, 0, PixelFormat::Bgrx32);
    const detail::ValueConverter toRgb(src, *rgbFormat, std::int64_t(span) * src.Height());
    std::vector<std::uint32_t> raw(std::size_t(src.Width())), converted(std::size_t(src.Width()));
    std::map<int, std::vector<std::uint32_t>> rgbRows;
    const auto rgbRow = [&](int sy) -> const std::vector<std::uint32_t>& {
        auto it = rgbRows.find(sy);
        if (it != rgbRows.end()) return it->second;
        load(src.Row(sy), 0, src.Width(), raw.data());
        toRgb.Convert(raw.data(), converted.data(), src.Width());
        std::vector<std::uint32_t> row(static_cast<std::size_t>(span));
        for (int k = 0; k < span; ++k) row[std::size_t(k)] = converted[std::size_t(clampX(firstCol + k))];
        return rgbRows.emplace(sy, std::move(row)).first->second;
    };
    std::vector<std::int64_t> sums(std::size_t(span) * 3);
    std::vector<std::uint32_t> outRow(std::size_t(area.width()));
    for (int y = 0; y < area.height(); ++y) {
        const Cover rows = CoverOf(m.Row(area.top + y), sh, dh);
        // Rows are visited in order (or in reverse when mirrored): forget those left behind.
        const int lo = clampY(rows.first), hi = clampY(rows.first + std::int64_t(rows.weights.size()) - 1);
        std::erase_if(rgbRows, [&](const auto& entry) { return entry.first < std::min(lo, hi) || entry.first > std::max(lo, hi); });
        std::fill(sums.begin(), sums.end(), 0);
        for (std::size_t r = 0; r < rows.weights.size(); ++r) {
            const std::vector<std::uint32_t>& rgb = rgbRow(clampY(rows.first + int(r)));
            const std::int64_t wy = rows.weights[r];
            for (int k = 0; k < span; ++k) {
                const std::uint32_t v = rgb[std::size_t(k)];
                sums[std::size_t(k) * 3 + 0] += wy * ((v >> 16) & 0xFF);
                sums[std::size_t(k) * 3 + 1] += wy * ((v >> 8) & 0xFF);
                sums[std::size_t(k) * 3 + 2] += wy * (v & 0xFF);
            }
        }
        const std::int64_t total = sw * sh;
        for (int x = 0; x < area.width(); ++x) {
            const Cover& cc = colCover[std::size_t(x)];
            std::int64_t acc[3] = {0, 0, 0};
            for (std::size_t j = 0; j < cc.weights.size(); ++j) {
                const std::size_t k = std::size_t(cc.first - firstCol) + j;
                for (int ch = 0; ch < 3; ++ch) acc[ch] += cc.weights[j] * sums[k * 3 + std::size_t(ch)];
            }
            const auto avg = [&](int ch) { return std::uint8_t((acc[ch] + total / 2) / total); };
            outRow[std::size_t(x)] = detail::DirectColorToValue(base::Traits(PixelFormat::Bgrx32), RGB(avg(0), avg(1), avg(2)));
        }
        detail::StoreRowFor(PixelFormat::Bgrx32)(out->Row(y), 0, area.width(), outRow.data());
    }
    return out;
}

}  // namespace

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
    if (width == srcWidth && height == srcHeight && width >= 0 && height >= 0)
        return BitBlt(dest, x, y, width, height, src, srcX, srcY, rop);
    if (!Live(dest)) return false;
    const std::uint8_t code = std::uint8_t(rop >> 16);
    if (!detail::RopUsesSource(code)) return PatBlt(dest, x, y, width, height, rop);
    if (!Live(src) || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return false;

    const Surface ds = detail::SurfaceOf(dest);
    const Surface ss = detail::SurfaceOf(src);
    Mapping m{detail::SurfaceX(dest, ds.offset, x), detail::SurfaceY(dest, ds.offset, y), width, height,
              detail::SurfaceX(src, ss.offset, srcX), detail::SurfaceY(src, ss.offset, srcY), srcWidth, srcHeight};
    // A negative extent runs from the other corner ([x + width, x)); when the signs of the
    // destination and source extents differ on an axis, the image is mirrored on it.
    auto normalise = [](std::int64_t& start, std::int64_t& size, bool& mirror) {
        if (size < 0) start += size, size = -size, mirror = !mirror;
    };
    normalise(m.dstLeft, m.dstW, m.mirrorX);
    normalise(m.srcLeft, m.srcW, m.mirrorX);
    normalise(m.dstTop, m.dstH, m.mirrorY);
    normalise(m.srcTop, m.srcH, m.mirrorY);
    const RECT dstRect{detail::ClampCoord(m.dstLeft), detail::ClampCoord(m.dstTop), detail::ClampCoord(m.dstLeft + m.dstW),
                       detail::ClampCoord(m.dstTop + m.dstH)};
    const Bitmap& srcBits = *ss.bitmap;

    Region clip = detail::DrawClip(dest, ds).Intersect(dstRect);
    const bool halftone = dest->state.stretchMode == HALFTONE;
    if (!halftone) {
        // Only rows and columns whose picked source exists are drawn.
        auto [c0, c1] = OffsetsWithSource(-m.srcLeft, srcBits.Width() - m.srcLeft, m.srcW, m.dstW);
        auto [r0, r1] = OffsetsWithSource(-m.srcTop, srcBits.Height() - m.srcTop, m.srcH, m.dstH);
        if (m.mirrorX) std::tie(c0, c1) = std::pair{m.dstW - c1, m.dstW - c0};
        if (m.mirrorY) std::tie(r0, r1) = std::pair{m.dstH - r1, m.dstH - r0};
        const RECT valid{detail::ClampCoord(m.dstLeft + c0), detail::ClampCoord(m.dstTop + r0),
                         detail::ClampCoord(m.dstLeft + c1), detail::ClampCoord(m.dstTop + r1)};
        clip = clip.Intersect(valid);
    } else if (srcBits.Width() == 0 || srcBits.Height() == 0) {
        return true;
    }
    if (clip.IsEmpty()) return true;

    std::optional<detail::Pattern> pattern;
    if (detail::RopUsesPattern(code)) {
        pattern = detail::MakePattern(dest, *dest->state.brush, *ds.bitmap, ds.offset);
        if (!pattern) return true;
    }
    const RECT area = clip.Bounds();
    const int mode = dest->state.stretchMode;
    const Combine combine = mode == BLACKONWHITE ? Combine::And : mode == WHITEONBLACK ? Combine::Or : Combine::Drop;
    if (!halftone && combine == Combine::Drop && ss.bitmap != ds.bitmap) {
        // The raster kernels pick straight from the source; no resampled copy in between.
        const detail::Picks picks = PicksOf(srcBits, m, area);
        const detail::ValueConverter convert(srcBits, *ds.bitmap, std::int64_t(area.width()) * area.height());
        const detail::BlitSource source{&srcBits, 0, 0, &convert, &picks};
        const detail::RasterJob job{ds.bitmap, code, &source, pattern ? &*pattern : nullptr};
        for (const RECT& r : clip.Rects()) detail::RunRaster(job, r);
        if (ds.target) ds.target->Touched(area, true);
        return true;
    }
    const std::unique_ptr<Bitmap> scaled =
        halftone ? BoxFilter(srcBits, m, area) : PickRowsAndColumns(srcBits, m, area, combine);
    const detail::ValueConverter convert(*scaled, *ds.bitmap, std::int64_t(area.width()) * area.height());
    const detail::BlitSource source{scaled.get(), -area.left, -area.top, &convert};
    const detail::RasterJob job{ds.bitmap, code, &source, pattern ? &*pattern : nullptr};
    for (const RECT& r : clip.Rects()) detail::RunRaster(job, r);
    if (ds.target) ds.target->Touched(area, true);
    return true;
}

}  // namespace gdi
