#pragma once
// Palettes: the 256-entry system palette of an 8-bit screen (20 static colours at 0..9 and
// 246..255, the rest free for realised logical palettes), and nearest-colour lookup.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Color.h"

namespace gdi {

using base::COLORREF;
using base::PALETTEENTRY;
using base::RGBQUAD;

// The 20 static colours in system-palette order (entries 0..9 then 246..255).
std::span<const PALETTEENTRY, 20> StaticColors();

// Index of the entry nearest to `c` (squared RGB distance; ties go to the lowest index).
int NearestColorIndex(std::span<const RGBQUAD> colors, COLORREF c);

// A 32K-entry (5 bits a channel) inverse table for fast nearest-colour mapping into `colors`;
// exact for colours that are in the table. Rebuild when the colour table's version changes.
class InverseColorTable {
public:
    void Rebuild(std::span<const RGBQUAD> colors, std::uint32_t version);
    bool IsFor(std::uint32_t version, std::size_t count) const { return valid_ && version_ == version && count_ == count; }
    std::uint8_t Lookup(COLORREF c) const;
private:
    // Per 5-5-5 cell, the entries that can be nearest for some colour of the cell (ascending):
    // table_[cellStart_[cell] .. cellStart_[cell + 1]). Most cells hold exactly one.
    std::vector<std::uint8_t> table_;
    std::vector<std::uint32_t> cellStart_;
    std::vector<RGBQUAD> colors_;
    std::uint32_t version_ = 0;
    std::size_t count_ = 0;
    bool valid_ = false;
};

class SystemPalette {
public:
    SystemPalette();  // statics in place, free entries black
    std::span<const RGBQUAD> Colors() const { return colors_; }
    std::uint32_t Version() const { return version_; }
    // Maps a logical palette in. Foreground: the free entries are given to this palette's colours
    // (exact matches with what is there reused). Background: only entries still free are taken,
    // the rest map to the nearest existing colour. Returns the number of entries that changed.
    int Realize(std::span<const PALETTEENTRY> entries, bool background);
    void Reset();  // free entries back to black
    std::span<const PALETTEENTRY> Entries(int start, int count) const;
private:
    std::array<RGBQUAD, 256> colors_{};
    std::array<PALETTEENTRY, 256> entries_{};
    std::array<bool, 256> used_{};
    std::uint32_t version_ = 1;
};

}  // namespace gdi
