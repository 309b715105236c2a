// Region algebra: exact pixel sets in canonical banded form.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/gdi/Region.h"

namespace gdi {
namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// Pixels are taken with right and bottom exclusive, so {0, 0, 2, 1} gives (0, 0) and (1, 0). Being
// a set, the result hides overlapping or needlessly split rects; the tests therefore pair it with
// IsCanonical, which looks at the representation itself.
Pixels PixelsOf(const Region& r) {
    Pixels p;
    for (const RECT& rc : r.Rects())
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) p.insert({x, y});
    return p;
}

// Goes through the single-rect Region constructor, so expected sets built with this overload rest
// on that constructor as well.
Pixels PixelsOf(const RECT& rc) { return PixelsOf(Region(rc)); }

// Every structural promise of the canonical form.
::testing::AssertionResult IsCanonical(const Region& region) {
    const auto& rects = region.Rects();
    // The union starts from an empty rect and relies on base::UnionRect ignoring empty operands;
    // otherwise (0, 0) would be drawn into the bounds. With no rects it stays all zero, which is
    // then what Bounds() must return.
    RECT bounds{};
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        if (base::IsRectEmpty(r)) return ::testing::AssertionFailure() << "empty rect at " << i;
        bounds = base::UnionRect(bounds, r);
        if (i == 0) continue;
        const RECT& p = rects[i - 1];
        // An equal top puts both rects in one band, so their bottoms must agree too. Their spans
        // need at least one free pixel between them: {0, 0, 3, 2} followed by {3, 0, 5, 2} fails,
        // because touching spans have to be joined.
        if (p.top == r.top) {
            if (p.bottom != r.bottom) return ::testing::AssertionFailure() << "ragged band at " << i;
            if (p.right >= r.left) return ::testing::AssertionFailure() << "touching or unsorted spans at " << i;
        } else {
            // Bands may meet exactly, with r.top == p.bottom. This test also catches bands listed
            // out of order, since a top above p.top is above p.bottom as well.
            if (r.top < p.bottom) return ::testing::AssertionFailure() << "bands overlap at " << i;
        }
    }
    // Adjacent bands with identical spans must have been merged.
    std::size_t i = 0;
    // Each entry is a half-open index range of the rects that share one top. The rects {0, 0, 6,
    // 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6} give [0, 1), [1, 3) and [3, 4).
    std::vector<std::pair<std::size_t, std::size_t>> bands;
    while (i < rects.size()) {
        std::size_t j = i + 1;
        while (j < rects.size() && rects[j].top == rects[i].top) ++j;
        bands.push_back({i, j});
        i = j;
    }
    for (std::size_t b = 1; b < bands.size(); ++b) {
        const auto [p0, p1] = bands[b - 1];
        const auto [q0, q1] = bands[b];
        // A pair is mergeable only when the bands meet in y and have equally many spans. Identical
        // spans with an empty row between them are rightly kept apart.
        if (rects[p0].bottom != rects[q0].top || p1 - p0 != q1 - q0) continue;
        bool same = true;
        for (std::size_t k = 0; k < p1 - p0; ++k)
            same = same && rects[p0 + k].left == rects[q0 + k].left && rects[p0 + k].right == rects[q0 + k].right;
        if (same) return ::testing::AssertionFailure() << "unmerged bands at rect " << q0;
    }
    if (!(region.Bounds() == bounds)) return ::testing::AssertionFailure() << "bounds do not match the rects";
    return ::testing::AssertionSuccess();
}

TEST(Region, EmptyRectsMakeEmptyRegions) {
    // In order: all zero, no width, no height, and inverted edges. The position must not survive
    // either, so {5, 5, 5, 9} has to report zero bounds.
    for (const RECT& r : {RECT{}, RECT{5, 5, 5, 9}, RECT{5, 5, 9, 5}, RECT{9, 9, 5, 5}}) {
        const Region region(r);
        EXPECT_TRUE(region.IsEmpty());
        EXPECT_EQ(region.Bounds(), RECT{});
        EXPECT_TRUE(region == Region());
    }
    const RECT list[] = {{3, 3, 3, 8}, {0, 0, 0, 0}};
    EXPECT_TRUE(Region::FromRects(list).IsEmpty());
}

// Both lists are passed to Region::FromRects, so they need not be banded or sorted, and an empty
// list stands for the empty region.
struct OpCase {
    const char* name;
    std::vector<RECT> a;
    std::vector<RECT> b;
};

// Overlaps chosen for the ways band sweeps go wrong: edges that only touch, one inside the
// other, holes, L-shapes, spans that meet exactly at one x, bands that meet at one y.
const std::vector<OpCase> kOpCases = {
    {"disjoint", {{0, 0, 4, 4}}, {{10, 10, 14, 14}}},
    {"touching right edge", {{0, 0, 4, 4}}, {{4, 0, 8, 4}}},
    {"touching bottom edge", {{0, 0, 4, 4}}, {{0, 4, 4, 8}}},
    {"touching corner", {{0, 0, 4, 4}}, {{4, 4, 8, 8}}},
    {"containment", {{0, 0, 10, 10}}, {{3, 3, 6, 6}}},
    {"equal", {{2, 2, 7, 7}}, {{2, 2, 7, 7}}},
    {"cross", {{4, 0, 6, 10}}, {{0, 4, 10, 6}}},
    {"L-shapes", {{0, 0, 2, 6}, {0, 6, 6, 8}}, {{1, 5, 7, 7}}},
    {"frame and centre", {{0, 0, 9, 2}, {0, 2, 2, 7}, {7, 2, 9, 7}, {0, 7, 9, 9}}, {{2, 2, 7, 7}}},
    {"frame and overlapping box", {{0, 0, 9, 2}, {0, 2, 2, 7}, {7, 2, 9, 7}, {0, 7, 9, 9}}, {{1, 1, 8, 8}}},
    {"staircase", {{0, 0, 3, 1}, {1, 1, 4, 2}, {2, 2, 5, 3}}, {{0, 0, 5, 3}}},
    {"combs", {{0, 0, 1, 5}, {2, 0, 3, 5}, {4, 0, 5, 5}}, {{1, 1, 2, 4}, {3, 1, 4, 4}}},
    {"negative coordinates", {{-5, -5, 0, 0}}, {{-2, -8, 3, -3}}},
    {"one empty operand", {{1, 1, 4, 4}}, {}},
};

TEST(Region, BinaryOperationsMatchPixelSets) {
    for (const OpCase& c : kOpCases) {
        SCOPED_TRACE(c.name);
        const Region a = Region::FromRects(c.a);
        const Region b = Region::FromRects(c.b);
        const Pixels pa = PixelsOf(a), pb = PixelsOf(b);
        Pixels inter, uni, diff, sym;
        // One pass splits a into the pixels shared with b and those it has alone. For
        // "containment" that is 9 shared and 100 - 9 = 91 alone.
        for (const auto& p : pa) (pb.count(p) ? inter : diff).insert(p);
        uni = pa;
        uni.insert(pb.begin(), pb.end());
        // In a set count() is 0 or 1, so unequal counts mean the pixel lies in exactly one
        // operand.
        for (const auto& p : uni)
            if (pa.count(p) != pb.count(p)) sym.insert(p);

        const Region i = a.Intersect(b), u = a.Union(b), d = a.Subtract(b), x = a.Xor(b);
        EXPECT_EQ(PixelsOf(i), inter);
        EXPECT_EQ(PixelsOf(u), uni);
        EXPECT_EQ(PixelsOf(d), diff);
        EXPECT_EQ(PixelsOf(x), sym);
        for (const Region* r : {&i, &u, &d, &x}) EXPECT_TRUE(IsCanonical(*r));
        // The same pixels reached another way must give the same representation.
        EXPECT_TRUE(u == b.Union(a));
        EXPECT_TRUE(i == b.Intersect(a));
        // These identities compare representations, not only pixels: Xor equals the two one-sided
        // differences joined, and adding the intersection to it gives the union. They fail if two
        // routes to the same area band it differently.
        EXPECT_TRUE(x == d.Union(b.Subtract(a)));
        EXPECT_TRUE(u == x.Union(i));
    }
}

TEST(Region, CanonicalFormIsIndependentOfHowItWasBuilt) {
    // A 6x6 square with a 2x2 hole, built four ways.
    const Region direct = Region(RECT{0, 0, 6, 6}).Subtract(RECT{2, 2, 4, 4});
    // The strips are out of band order, with the bottom one before the middle two. The columns
    // below cross several bands, so FromRects has to cut {0, 0, 2, 6} at y = 2 and y = 4 to reach
    // the same form.
    const RECT strips[] = {{0, 0, 6, 2}, {0, 4, 6, 6}, {0, 2, 2, 4}, {4, 2, 6, 4}};
    const RECT columns[] = {{0, 0, 2, 6}, {4, 0, 6, 6}, {2, 0, 4, 2}, {2, 4, 4, 6}};
    std::vector<RECT> pixels;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if (!(x >= 2 && x < 4 && y >= 2 && y < 4)) pixels.push_back({x, y, x + 1, y + 1});
    EXPECT_TRUE(direct == Region::FromRects(strips));
    EXPECT_TRUE(direct == Region::FromRects(columns));
    EXPECT_TRUE(direct == Region::FromRects(pixels));
    EXPECT_TRUE(IsCanonical(direct));
    // The top and bottom bands have the same span but do not meet, so they stay separate rects.
    const std::vector<RECT> expected = {{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}};
    EXPECT_EQ(direct.Rects(), expected);

    // Rows of the same span stacked one by one merge into one rectangle.
    Region stacked;
    // The first union is with an empty region; each later one adds a row directly under the last,
    // so the single band has to grow rather than gain a neighbour.
    for (int y = 0; y < 10; ++y) stacked = stacked.Union(Region(RECT{3, y, 8, y + 1}));
    EXPECT_TRUE(stacked.IsRect());
    EXPECT_EQ(stacked.Rects().front(), (RECT{3, 0, 8, 10}));

    // Spans that touch inside a band join.
    const Region joined = Region(RECT{0, 0, 3, 2}).Union(Region(RECT{3, 0, 5, 2}));
    EXPECT_TRUE(joined.IsRect());
    EXPECT_EQ(joined.Bounds(), (RECT{0, 0, 5, 2}));

    // Removing a part and adding it back gives the original.
    const Region whole(RECT{0, 0, 10, 10});
    // The cut leaves bands at y 0-3, 3-7 and 7-10, the middle one with spans 0-2 and 5-10.
    // Refilling must first join those spans and then merge all three bands.
    EXPECT_TRUE(whole == whole.Subtract(RECT{2, 3, 5, 7}).Union(Region(RECT{2, 3, 5, 7})));
    EXPECT_TRUE(whole.Xor(whole).IsEmpty());
}

TEST(Region, FromRectsOfOverlappingInput) {
    // Covers a partial overlap, a rect inside another, an exact duplicate, a detached rect, and
    // one that only touches the row above it at y = 8.
    const RECT input[] = {{0, 0, 5, 5}, {3, 3, 8, 8}, {1, 1, 4, 4}, {0, 0, 5, 5}, {7, 0, 9, 2}, {2, 8, 6, 9}};
    Pixels expected;
    for (const RECT& r : input) {
        const Pixels p = PixelsOf(r);
        expected.insert(p.begin(), p.end());
    }
    const Region region = Region::FromRects(input);
    EXPECT_EQ(PixelsOf(region), expected);
    EXPECT_TRUE(IsCanonical(region));
    EXPECT_EQ(region.Bounds(), (RECT{0, 0, 9, 9}));
}

TEST(Region, PointAndRectangleQueries) {
    // A ring: 10x10 with the 4x4 centre removed, plus a detached square far right.
    const Region ring = Region(RECT{0, 0, 10, 10}).Subtract(RECT{3, 3, 7, 7}).Union(Region(RECT{20, 0, 22, 2}));
    struct PointCase { POINT p; bool inside; };
    // The points sit on both sides of the exclusive edges: (9, 9) is inside while (10, 0) and (0,
    // 10) are not. The hole covers 3 to 6, so (6, 6) is out and (7, 3) is in. (15, 1) is within
    // the bounds yet in no rect, so a bounds check alone cannot answer it.
    const PointCase points[] = {
        {{0, 0}, true},   {{9, 9}, true},   {{10, 0}, false}, {{0, 10}, false}, {{3, 3}, false},
        {{6, 6}, false},  {{2, 3}, true},   {{7, 3}, true},   {{3, 7}, true},   {{-1, 5}, false},
        {{21, 1}, true},  {{21, 2}, false}, {{15, 1}, false}, {{22, 0}, false},
    };
    for (const auto& c : points) EXPECT_EQ(ring.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;

    // `intersects` needs one shared pixel, `contained` needs every pixel of the rect. An empty
    // rect therefore meets nothing but counts as contained.
    struct RectCase { RECT r; bool intersects; bool contained; };
    const RectCase rects[] = {
        {{3, 3, 7, 7}, false, false},     // exactly the hole
        {{2, 2, 8, 8}, true, false},      // around the hole
        {{0, 0, 10, 3}, true, true},      // the top band
        {{0, 0, 3, 10}, true, true},      // the left column: spans several bands
        {{0, 2, 4, 4}, true, false},      // pokes into the hole
        {{10, 0, 20, 10}, false, false},  // between the two parts, touching both
        {{9, 0, 21, 1}, true, false},     // bridging the gap
        {{20, 0, 22, 2}, true, true},
        {{5, 5, 5, 5}, false, true},      // empty: inside anything, meets nothing
        {{-5, -5, 0, 0}, false, false},   // touches the corner only
    };
    for (const auto& c : rects) {
        SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom);
        EXPECT_EQ(ring.Intersects(c.r), c.intersects);
        EXPECT_EQ(ring.ContainsRect(c.r), c.contained);
    }
    // Two bands stacked with a one-row gap between them do not contain a rectangle across it.
    const RECT gapped[] = {{0, 0, 5, 2}, {0, 3, 5, 5}};
    // Row 2 is uncovered although both bands span the needed columns, so containment must also
    // check that the bands follow on without a gap.
    EXPECT_FALSE(Region::FromRects(gapped).ContainsRect({1, 1, 4, 4}));
    EXPECT_TRUE(Region::FromRects(gapped).ContainsRect({1, 3, 4, 5}));
}

TEST(Region, OffsetMovesRectsAndBounds) {
    Region r = Region(RECT{0, 0, 4, 4}).Union(Region(RECT{6, 2, 8, 6}));
    const Pixels before = PixelsOf(r);
    r.Offset(-10, 7);
    Pixels moved;
    for (const auto& [x, y] : before) moved.insert({x - 10, y + 7});
    EXPECT_EQ(PixelsOf(r), moved);
    // The bounds before the move are {0, 0, 8, 6}; adding (-10, 7) gives these values.
    EXPECT_EQ(r.Bounds(), (RECT{-10, 7, -2, 13}));
    EXPECT_TRUE(IsCanonical(r));
    Region empty;
    // Zero bounds are part of the empty form, so moving an empty region must not turn them into
    // {5, 5, 5, 5}.
    empty.Offset(5, 5);
    EXPECT_EQ(empty.Bounds(), RECT{});
}

// Random regions on a small grid against a brute-force pixel-set model.
TEST(Region, RandomOperationsMatchBruteForce) {
    constexpr int kGrid = 12;
    // The fixed seed repeats the same sequence on each run with the same standard library, so the
    // round number in a failure message identifies the case.
    std::mt19937 rng(20240613);
    auto randomRect = [&] {
        std::uniform_int_distribution<int> coord(-1, kGrid);
        // Edges run from -1 to 12 inclusive. Swapping puts them in order, but equal edges are
        // kept, so empty rects turn up among the inputs and probes.
        int l = coord(rng), r = coord(rng), t = coord(rng), b = coord(rng);
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        return RECT{l, t, r, b};
    };
    auto randomRegion = [&] {
        std::uniform_int_distribution<int> count(0, 6);
        // A count of zero gives an empty region, and the rects may overlap or repeat.
        std::vector<RECT> rects(std::size_t(count(rng)));
        for (RECT& r : rects) r = randomRect();
        return Region::FromRects(rects);
    };
    for (int round = 0; round < 3000; ++round) {
        const Region a = randomRegion(), b = randomRegion();
        const Pixels pa = PixelsOf(a), pb = PixelsOf(b);
        std::uniform_int_distribution<int> which(0, 3);
        const int op = which(rng);
        Region got;
        Pixels want;
        switch (op) {
        case 0:
            got = a.Intersect(b);
            for (const auto& p : pa) if (pb.count(p)) want.insert(p);
            break;
        case 1:
            got = a.Union(b);
            want = pa;
            want.insert(pb.begin(), pb.end());
            break;
        case 2:
            got = a.Subtract(b);
            for (const auto& p : pa) if (!pb.count(p)) want.insert(p);
            break;
        default:
            got = a.Xor(b);
            for (const auto& p : pa) if (!pb.count(p)) want.insert(p);
            for (const auto& p : pb) if (!pa.count(p)) want.insert(p);
            break;
        }
        ASSERT_EQ(PixelsOf(got), want) << "round " << round << " op " << op;
        ASSERT_TRUE(IsCanonical(got)) << "round " << round << " op " << op;
        // Equal pixel sets must give equal regions: rebuild from single pixels.
        std::vector<RECT> singles;
        for (const auto& [x, y] : want) singles.push_back({x, y, x + 1, y + 1});
        ASSERT_TRUE(got == Region::FromRects(singles)) << "round " << round;

        const RECT probe = randomRect();
        // These starting values are also the answers for an empty probe, for which the loops never
        // run: it meets nothing and is contained.
        bool meets = false, holds = true;
        for (int y = probe.top; y < probe.bottom; ++y)
            for (int x = probe.left; x < probe.right; ++x) {
                const bool in = want.count({x, y}) > 0;
                meets = meets || in;
                holds = holds && in;
            }
        ASSERT_EQ(got.Intersects(probe), meets) << "round " << round;
        ASSERT_EQ(got.ContainsRect(probe), holds) << "round " << round;
        // Pixels can lie only at -1 to 11, so the sweep over 14 x 14 points also asks about column
        // and row 12, just past the exclusive edges.
        for (int y = -1; y <= kGrid; ++y)
            for (int x = -1; x <= kGrid; ++x)
                ASSERT_EQ(got.Contains({x, y}), want.count({x, y}) > 0) << "round " << round;
    }
}

TEST(Region, ManySmallRectsStayExact) {
    // A checkerboard of 1x1 squares: the worst case for band counts.
    std::vector<RECT> cells;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x + y) % 2 == 0) cells.push_back({x, y, x + 1, y + 1});
    const Region board = Region::FromRects(cells);
    // Squares of one colour touch only at corners, and neighbouring rows have shifted spans, so
    // nothing can join or merge: 40 rows of 20 spans keep all 800 rects.
    EXPECT_EQ(board.Rects().size(), cells.size());
    EXPECT_TRUE(IsCanonical(board));
    // Its complement within the square is the other colour; together they fill the square.
    const Region other = Region(RECT{0, 0, 40, 40}).Subtract(board);
    EXPECT_EQ(other.Rects().size(), cells.size());
    EXPECT_TRUE(other.Intersect(board).IsEmpty());
    const Region full = other.Union(board);
    // Each row's 40 alternating spans must join into one, and then the 40 identical bands into a
    // single rect.
    EXPECT_TRUE(full.IsRect());
    EXPECT_EQ(full.Bounds(), (RECT{0, 0, 40, 40}));
}

}  // namespace
}  // namespace gdi
