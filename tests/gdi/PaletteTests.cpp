// Static colours, nearest-colour search, the inverse table and the system palette.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "platform/gdi/Palette.h"

namespace gdi {
namespace {

using base::RGB;

PALETTEENTRY Pe(int r, int g, int b) { return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 0}; }
RGBQUAD Quad(int r, int g, int b) { return {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 0}; }

TEST(Palette, StaticColoursInSystemOrder) {
    struct Case { int slot; PALETTEENTRY colour; };
    const Case cases[] = {
        {0, Pe(0, 0, 0)},         {1, Pe(128, 0, 0)},       {2, Pe(0, 128, 0)},       {3, Pe(128, 128, 0)},
        {4, Pe(0, 0, 128)},       {5, Pe(128, 0, 128)},     {6, Pe(0, 128, 128)},     {7, Pe(192, 192, 192)},
        {8, Pe(192, 220, 192)},   {9, Pe(166, 202, 240)},   {246, Pe(255, 251, 240)}, {247, Pe(160, 160, 164)},
        {248, Pe(128, 128, 128)}, {249, Pe(255, 0, 0)},     {250, Pe(0, 255, 0)},     {251, Pe(255, 255, 0)},
        {252, Pe(0, 0, 255)},     {253, Pe(255, 0, 255)},   {254, Pe(0, 255, 255)},   {255, Pe(255, 255, 255)},
    };
    const auto statics = StaticColors();
    const SystemPalette system;
    const auto entries = system.Entries(0, 256);
    ASSERT_EQ(entries.size(), 256u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(statics[i], cases[i].colour) << "static " << i;
        EXPECT_EQ(entries[std::size_t(cases[i].slot)], cases[i].colour) << "slot " << cases[i].slot;
        const RGBQUAD q = system.Colors()[std::size_t(cases[i].slot)];
        EXPECT_EQ(q, Quad(cases[i].colour.peRed, cases[i].colour.peGreen, cases[i].colour.peBlue));
    }
    for (int slot = 10; slot < 246; ++slot) EXPECT_EQ(entries[std::size_t(slot)], PALETTEENTRY{}) << slot;
}

TEST(Palette, NearestColourUsesSquaredDistanceAndLowestIndexOnTies) {
    const std::vector<RGBQUAD> colours = {Quad(0, 0, 0), Quad(100, 0, 0), Quad(0, 100, 0), Quad(100, 0, 0),
                                          Quad(60, 60, 60)};
    struct Case { COLORREF c; int want; };
    const Case cases[] = {
        {RGB(0, 0, 0), 0},
        {RGB(100, 0, 0), 1},   // exact, duplicated at 3: the lower one wins
        {RGB(50, 0, 0), 0},    // halfway between 0 and 1: tie to the lower
        {RGB(50, 50, 0), 4},   // 0, 1, 2 at 5000; 4 at 100+100+3600
        {RGB(0, 50, 0), 0},    // 0 and 2 tie at 2500; 4 is 3600+100+3600
        {RGB(90, 10, 0), 1},
        {RGB(255, 255, 255), 4},
    };
    for (const Case& c : cases) EXPECT_EQ(NearestColorIndex(colours, c.c), c.want) << std::hex << c.c;
    // Distance is squared, not summed: (30,30,30) off in every channel beats (0,0,60) off in one.
    const std::vector<RGBQUAD> pair = {Quad(60, 0, 0), Quad(30, 30, 30)};
    EXPECT_EQ(NearestColorIndex(pair, RGB(0, 0, 0)), 1);
}

// Checks the table against the linear search for a large random sample and every table colour.
void ExpectExact(const std::vector<RGBQUAD>& colours, std::uint32_t seed) {
    InverseColorTable table;
    table.Rebuild(colours, 7);
    ASSERT_TRUE(table.IsFor(7, colours.size()));
    EXPECT_FALSE(table.IsFor(8, colours.size()));
    for (const RGBQUAD& q : colours) {
        const COLORREF c = base::ToColorRef(q);
        ASSERT_EQ(table.Lookup(c), NearestColorIndex(colours, c)) << std::hex << c;
    }
    std::mt19937 rng(seed);
    for (int i = 0; i < 200000; ++i) {
        const COLORREF c = rng() & 0xFFFFFF;
        ASSERT_EQ(table.Lookup(c), NearestColorIndex(colours, c)) << std::hex << c;
    }
}

TEST(Palette, InverseTableIsExactForSystemPalette) {
    SystemPalette system;
    const std::vector<RGBQUAD> colours(system.Colors().begin(), system.Colors().end());
    ExpectExact(colours, 1);  // the free entries are 236 duplicates of black
}

TEST(Palette, InverseTableIsExactForRandomAndClusteredPalettes) {
    std::mt19937 rng(42);
    std::vector<RGBQUAD> random(256);
    for (RGBQUAD& q : random) q = Quad(int(rng() & 255), int(rng() & 255), int(rng() & 255));
    ExpectExact(random, 2);

    // Colours packed inside one 5-bit cell and around its edges: many candidates per cell.
    std::vector<RGBQUAD> clustered;
    for (int i = 0; i < 64; ++i) clustered.push_back(Quad(96 + int(rng() % 12), 64 + int(rng() % 12), 200 + int(rng() % 12)));
    for (int i = 0; i < 16; ++i) clustered.push_back(Quad(int(rng() & 255), int(rng() & 255), int(rng() & 255)));
    ExpectExact(clustered, 3);

    // A grey ramp with duplicates: ties everywhere.
    std::vector<RGBQUAD> ramp;
    for (int i = 0; i < 16; ++i) ramp.push_back(Quad(i * 17, i * 17, i * 17));
    for (int i = 0; i < 16; ++i) ramp.push_back(Quad(i * 17, i * 17, i * 17));
    ExpectExact(ramp, 4);

    // Every colour of the first cells, exhaustively, against tie-prone layouts. In the second,
    // (7,7,7) is the farthest corner of its cell from (0,0,0) and the nearest from (14,14,14),
    // both at distance 147: the lower index must win although it only just qualifies.
    const std::vector<std::vector<RGBQUAD>> layouts = {
        {Quad(0, 0, 0), Quad(7, 0, 0), Quad(0, 7, 0), Quad(0, 0, 7), Quad(4, 4, 4), Quad(3, 3, 3)},
        {Quad(14, 14, 14), Quad(0, 0, 0)},
    };
    for (const auto& layout : layouts) {
        InverseColorTable table;
        table.Rebuild(layout, 1);
        for (int r = 0; r < 16; ++r)
            for (int g = 0; g < 16; ++g)
                for (int b = 0; b < 16; ++b) {
                    const COLORREF c = RGB(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
                    ASSERT_EQ(table.Lookup(c), NearestColorIndex(layout, c)) << std::hex << c;
                }
    }
}

// A logical palette of 236 distinct colours that are none of the statics.
std::vector<PALETTEENTRY> Distinct236(int salt) {
    std::set<std::tuple<int, int, int>> statics;
    for (const PALETTEENTRY& e : StaticColors()) statics.insert({e.peRed, e.peGreen, e.peBlue});
    std::vector<PALETTEENTRY> out;
    for (int i = 0; out.size() < 236; ++i) {
        const PALETTEENTRY e = Pe((i * 7 + salt) & 255, (i * 3 + 1) & 255, (i / 2 + salt * 5) & 255);
        if (!statics.count({e.peRed, e.peGreen, e.peBlue})) out.push_back(e);
    }
    return out;
}

TEST(SystemPalette, ForegroundFillsFreeEntriesInOrder) {
    SystemPalette system;
    const std::uint32_t v0 = system.Version();
    const std::vector<PALETTEENTRY> logical = Distinct236(0);
    EXPECT_EQ(system.Realize(logical, false), 236);
    EXPECT_NE(system.Version(), v0);
    const auto entries = system.Entries(10, 236);
    ASSERT_EQ(entries.size(), 236u);
    for (std::size_t i = 0; i < 236; ++i) EXPECT_EQ(entries[i], logical[i]) << i;
    // Statics untouched.
    EXPECT_EQ(system.Entries(0, 1)[0], Pe(0, 0, 0));
    EXPECT_EQ(system.Entries(255, 1)[0], Pe(255, 255, 255));

    // The same palette again changes nothing and keeps the version.
    const std::uint32_t v1 = system.Version();
    EXPECT_EQ(system.Realize(logical, false), 0);
    EXPECT_EQ(system.Version(), v1);
}

TEST(SystemPalette, ForegroundReusesExactMatchesIncludingStatics) {
    SystemPalette system;
    const std::vector<PALETTEENTRY> logical = {Pe(255, 0, 0), Pe(10, 20, 30), Pe(192, 220, 192), Pe(10, 20, 30),
                                               Pe(40, 50, 60)};
    EXPECT_EQ(system.Realize(logical, false), 2);
    EXPECT_EQ(system.Entries(10, 1)[0], Pe(10, 20, 30));
    EXPECT_EQ(system.Entries(11, 1)[0], Pe(40, 50, 60));
    EXPECT_EQ(system.Entries(12, 1)[0], PALETTEENTRY{});

    // A new foreground palette takes the free entries over from the first one.
    const std::vector<PALETTEENTRY> next = {Pe(40, 50, 60), Pe(1, 2, 3)};
    EXPECT_EQ(system.Realize(next, false), 2);
    EXPECT_EQ(system.Entries(10, 1)[0], Pe(40, 50, 60));
    EXPECT_EQ(system.Entries(11, 1)[0], Pe(1, 2, 3));
}

TEST(SystemPalette, BackgroundTakesOnlyFreeEntries) {
    SystemPalette system;
    const std::vector<PALETTEENTRY> front = {Pe(10, 10, 10), Pe(20, 20, 20), Pe(30, 30, 30)};
    ASSERT_EQ(system.Realize(front, false), 3);
    // Background: the existing colours stay, a match is reused, new colours go after them.
    const std::vector<PALETTEENTRY> back = {Pe(20, 20, 20), Pe(99, 0, 99), Pe(98, 0, 98)};
    const std::uint32_t v = system.Version();
    EXPECT_EQ(system.Realize(back, true), 2);
    EXPECT_GT(system.Version(), v);
    const auto e = system.Entries(10, 5);
    EXPECT_EQ(e[0], Pe(10, 10, 10));
    EXPECT_EQ(e[1], Pe(20, 20, 20));
    EXPECT_EQ(e[2], Pe(30, 30, 30));
    EXPECT_EQ(e[3], Pe(99, 0, 99));
    EXPECT_EQ(e[4], Pe(98, 0, 98));

    // With every free entry taken, background colours change nothing.
    SystemPalette full;
    ASSERT_EQ(full.Realize(Distinct236(3), false), 236);
    const std::uint32_t vf = full.Version();
    const std::vector<PALETTEENTRY> extra = {Pe(1, 1, 1), Pe(2, 2, 2)};
    EXPECT_EQ(full.Realize(extra, true), 0);
    EXPECT_EQ(full.Version(), vf);
    // A foreground realize of another palette replaces them all.
    EXPECT_EQ(full.Realize(extra, false), 236);
    EXPECT_EQ(full.Entries(10, 1)[0], Pe(1, 1, 1));
    EXPECT_EQ(full.Entries(12, 1)[0], PALETTEENTRY{});
}

TEST(SystemPalette, ResetAndEntryRanges) {
    SystemPalette system;
    const std::uint32_t v0 = system.Version();
    system.Reset();
    EXPECT_EQ(system.Version(), v0);  // nothing to reset
    const std::vector<PALETTEENTRY> logical = {Pe(5, 6, 7)};
    system.Realize(logical, false);
    const std::uint32_t v1 = system.Version();
    system.Reset();
    EXPECT_GT(system.Version(), v1);
    EXPECT_EQ(system.Entries(10, 1)[0], PALETTEENTRY{});
    EXPECT_EQ(system.Colors()[10], RGBQUAD{});

    EXPECT_EQ(system.Entries(250, 20).size(), 6u);
    EXPECT_EQ(system.Entries(300, 5).size(), 0u);
    EXPECT_EQ(system.Entries(-4, 6).size(), 2u);
    EXPECT_EQ(system.Entries(0, 0).size(), 0u);
}

}  // namespace
}  // namespace gdi
