// Static colours, nearest-colour search, the exact inverse table and the 8-bit system palette.
#include "platform/gdi/Palette.h"

#include <algorithm>
#include <cassert>

namespace gdi {
namespace {

constexpr std::array<PALETTEENTRY, 20> kStatics{{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

constexpr int kLowStatics = 10;      // entries 0..9
constexpr int kHighStaticsAt = 246;  // entries 246..255
constexpr int kMaxEntries = 256;

constexpr int StaticSlot(int i) { return i < kLowStatics ? i : kHighStaticsAt + (i - kLowStatics); }

constexpr RGBQUAD ToQuad(const PALETTEENTRY& e) { return {e.peBlue, e.peGreen, e.peRed, 0}; }

constexpr int Square(int v) { return v * v; }

int Distance(const RGBQUAD& q, int r, int g, int b) {
    return Square(q.rgbRed - r) + Square(q.rgbGreen - g) + Square(q.rgbBlue - b);
}

// Squared distances from v to the nearest and the farthest value of [lo, hi].
constexpr int AxisMin(int v, int lo, int hi) { return v < lo ? Square(lo - v) : v > hi ? Square(v - hi) : 0; }
constexpr int AxisMax(int v, int lo, int hi) { return std::max(Square(v - lo), Square(hi - v)); }

struct Box {
    int r0, r1, g0, g1, b0, b1;  // inclusive channel ranges
};

// The entries of `from` that can be nearest for some colour in `box`. Let m be the smallest
// farthest-point distance of any entry; an entry whose nearest-point distance exceeds m loses
// to that entry everywhere in the box, and every other entry is kept. Entries tied at the
// minimum for some colour all pass the test, so the lowest-index rule still works on the list.
void Candidates(std::span<const RGBQUAD> colors, std::span<const std::uint8_t> from, const Box& box,
                std::vector<int>& minDist, std::vector<std::uint8_t>& out) {
    int best = INT32_MAX;
    minDist.resize(from.size());
    for (std::size_t k = 0; k < from.size(); ++k) {
        const RGBQUAD& q = colors[from[k]];
        const int far = AxisMax(q.rgbRed, box.r0, box.r1) + AxisMax(q.rgbGreen, box.g0, box.g1) +
                        AxisMax(q.rgbBlue, box.b0, box.b1);
        best = std::min(best, far);
        minDist[k] = AxisMin(q.rgbRed, box.r0, box.r1) + AxisMin(q.rgbGreen, box.g0, box.g1) +
                     AxisMin(q.rgbBlue, box.b0, box.b1);
    }
    out.clear();
    for (std::size_t k = 0; k < from.size(); ++k)
        if (minDist[k] <= best) out.push_back(from[k]);
}

}  // namespace

std::span<const PALETTEENTRY, 20> StaticColors() { return kStatics; }

int NearestColorIndex(std::span<const RGBQUAD> colors, COLORREF c) {
    const int r = base::GetRValue(c), g = base::GetGValue(c), b = base::GetBValue(c);
    int best = 0;
    int bestDist = INT32_MAX;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const int d = Distance(colors[i], r, g, b);
        if (d < bestDist) {
            bestDist = d;
            best = int(i);
            if (d == 0) break;
        }
    }
    return best;
}

// ---- InverseColorTable -------------------------------------------------------------------
// Two levels: blocks of 4x4x4 cells (32 values a channel) first narrow the whole table down,
// then each cell narrows its block's list. A cell's list is a subset of its block's by the same
// argument that makes the lists exact.

void InverseColorTable::Rebuild(std::span<const RGBQUAD> colors, std::uint32_t version) {
    const std::size_t n = std::min<std::size_t>(colors.size(), kMaxEntries);
    colors_.assign(colors.begin(), colors.begin() + std::ptrdiff_t(n));
    version_ = version;
    count_ = colors.size();
    valid_ = true;
    table_.clear();
    cellStart_.assign(32 * 32 * 32 + 1, 0);
    if (n == 0) return;

    // A repeated colour can never win against its first occurrence (ties go to the lower
    // index), so only first occurrences are candidates. The free entries of a fresh system
    // palette are 236 copies of black.
    std::vector<std::uint8_t> all;
    all.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        bool repeated = false;
        for (std::uint8_t k : all) repeated = repeated || colors_[k] == colors_[i];
        if (!repeated) all.push_back(std::uint8_t(i));
    }

    // Block lists first. For the cells, each block also keeps, per channel and per quarter of
    // its range along that channel, every candidate's nearest and farthest squared distance:
    // a cell's distances are then three table reads and two additions a candidate.
    struct BlockTables {
        std::vector<std::uint8_t> list;
        std::vector<int> axis;  // [channel][quarter][min, max][candidate]
    };
    std::vector<BlockTables> blocks(8 * 8 * 8);
    std::vector<int> scratch;
    for (int br = 0; br < 8; ++br)
        for (int bg = 0; bg < 8; ++bg)
            for (int bb = 0; bb < 8; ++bb) {
                BlockTables& block = blocks[std::size_t((br * 8 + bg) * 8 + bb)];
                const Box box{br * 32, br * 32 + 31, bg * 32, bg * 32 + 31, bb * 32, bb * 32 + 31};
                Candidates(colors_, all, box, scratch, block.list);
                const std::size_t m = block.list.size();
                block.axis.resize(3 * 4 * 2 * m);
                const int origin[3] = {br * 32, bg * 32, bb * 32};
                for (std::size_t k = 0; k < m; ++k) {
                    const RGBQUAD& q = colors_[block.list[k]];
                    const int value[3] = {q.rgbRed, q.rgbGreen, q.rgbBlue};
                    for (int a = 0; a < 3; ++a)
                        for (int i = 0; i < 4; ++i) {
                            const int lo = origin[a] + i * 8, hi = lo + 7;
                            const std::size_t row = std::size_t((a * 4 + i) * 2) * m;
                            block.axis[row + k] = AxisMin(value[a], lo, hi);
                            block.axis[row + m + k] = AxisMax(value[a], lo, hi);
                        }
                }
            }

    table_.reserve(32 * 32 * 32 * 2);
    for (int cr = 0; cr < 32; ++cr)
        for (int cg = 0; cg < 32; ++cg)
            for (int cb = 0; cb < 32; ++cb) {
                const BlockTables& block = blocks[std::size_t(((cr / 4) * 8 + cg / 4) * 8 + cb / 4)];
                const std::size_t m = block.list.size();
                const int* minR = block.axis.data() + std::size_t((0 * 4 + cr % 4) * 2) * m;
                const int* minG = block.axis.data() + std::size_t((1 * 4 + cg % 4) * 2) * m;
                const int* minB = block.axis.data() + std::size_t((2 * 4 + cb % 4) * 2) * m;
                const int* maxR = minR + m;
                const int* maxG = minG + m;
                const int* maxB = minB + m;
                // The same test as Candidates, on the cell's box.
                int best = INT32_MAX;
                for (std::size_t k = 0; k < m; ++k) best = std::min(best, maxR[k] + maxG[k] + maxB[k]);
                const std::size_t cell = std::size_t((cr << 10) | (cg << 5) | cb);
                cellStart_[cell] = std::uint32_t(table_.size());
                for (std::size_t k = 0; k < m; ++k)
                    if (minR[k] + minG[k] + minB[k] <= best) table_.push_back(block.list[k]);
            }
    cellStart_[32 * 32 * 32] = std::uint32_t(table_.size());
    table_.shrink_to_fit();
}

std::uint8_t InverseColorTable::Lookup(COLORREF c) const {
    if (!valid_ || colors_.empty()) return 0;
    const int r = base::GetRValue(c), g = base::GetGValue(c), b = base::GetBValue(c);
    const std::size_t cell = std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    const std::uint32_t begin = cellStart_[cell], end = cellStart_[cell + 1];
    if (end - begin == 1) return table_[begin];
    std::uint8_t best = table_[begin];
    int bestDist = INT32_MAX;
    for (std::uint32_t k = begin; k < end; ++k) {
        const int d = Distance(colors_[table_[k]], r, g, b);
        if (d < bestDist) {
            bestDist = d;
            best = table_[k];
        }
    }
    return best;
}

// ---- SystemPalette -----------------------------------------------------------------------

SystemPalette::SystemPalette() {
    for (int i = 0; i < 20; ++i) {
        const int slot = StaticSlot(i);
        entries_[std::size_t(slot)] = kStatics[std::size_t(i)];
        colors_[std::size_t(slot)] = ToQuad(kStatics[std::size_t(i)]);
        used_[std::size_t(slot)] = true;
    }
}

int SystemPalette::Realize(std::span<const PALETTEENTRY> entries, bool background) {
    const std::array<PALETTEENTRY, 256> before = entries_;
    if (!background) {
        for (int slot = kLowStatics; slot < kHighStaticsAt; ++slot) {
            entries_[std::size_t(slot)] = {};
            used_[std::size_t(slot)] = false;
        }
    }
    int nextFree = kLowStatics;
    for (const PALETTEENTRY& e : entries) {
        const PALETTEENTRY colour{e.peRed, e.peGreen, e.peBlue, 0};
        bool matched = false;
        for (int slot = 0; slot < kMaxEntries && !matched; ++slot)
            matched = used_[std::size_t(slot)] && entries_[std::size_t(slot)] == colour;
        if (matched) continue;
        while (nextFree < kHighStaticsAt && used_[std::size_t(nextFree)]) ++nextFree;
        // No free entry left: the colour maps to the nearest one there is, which changes nothing.
        if (nextFree >= kHighStaticsAt) continue;
        entries_[std::size_t(nextFree)] = colour;
        used_[std::size_t(nextFree)] = true;
    }
    int changed = 0;
    for (int slot = 0; slot < kMaxEntries; ++slot) {
        colors_[std::size_t(slot)] = ToQuad(entries_[std::size_t(slot)]);
        if (!(before[std::size_t(slot)] == entries_[std::size_t(slot)])) ++changed;
    }
    if (changed > 0) ++version_;
    return changed;
}

void SystemPalette::Reset() {
    bool changed = false;
    for (int slot = kLowStatics; slot < kHighStaticsAt; ++slot) {
        const std::size_t s = std::size_t(slot);
        if (!(entries_[s] == PALETTEENTRY{})) changed = true;
        entries_[s] = {};
        colors_[s] = {};
        used_[s] = false;
    }
    if (changed) ++version_;
}

std::span<const PALETTEENTRY> SystemPalette::Entries(int start, int count) const {
    // The part of [start, start + count) that exists.
    const long long first = std::clamp<long long>(start, 0, kMaxEntries);
    const long long last = std::clamp<long long>(static_cast<long long>(start) + std::max(count, 0), first, kMaxEntries);
    return std::span<const PALETTEENTRY>(entries_).subspan(std::size_t(first), std::size_t(last - first));
}

}  // namespace gdi
