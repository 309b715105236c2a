// DrawEdge: exact pixels of the rings, sides, middle and flat/mono styles, and BF_ADJUST.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "tests/gdi/TextCanvas.h"

namespace gdi {
namespace {

using testing_canvas::Canvas;

// Draws edges on small canvases and compares the pixels with pictures written as strings, one
// letter per colour. The legends translate those letters through GetSysColor, so the pictures
// follow the system colours instead of repeating values. Outside the indexed test, canvases start
// in kBackground, which has to differ from the other legend colours so that untouched pixels can
// be told from painted ones. Further tests check the rectangle BF_ADJUST returns, origin and
// clipping, 8-bit colour mapping and refused calls.
constexpr COLORREF kBackground = RGB(10, 20, 30);

// Letters for the system colours an edge uses; '.' is the untouched background.
std::vector<std::pair<char, COLORREF>> Legend() {
    return {{'.', kBackground},
            {'L', GetSysColor(COLOR_3DLIGHT)},
            {'H', GetSysColor(COLOR_BTNHIGHLIGHT)},
            {'S', GetSysColor(COLOR_BTNSHADOW)},
            {'D', GetSysColor(COLOR_3DDKSHADOW)},
            {'F', GetSysColor(COLOR_BTNFACE)}};
}

// In the mono pictures K is the outer ring and W is everything inside it.
std::vector<std::pair<char, COLORREF>> MonoLegend() {
    return {{'.', kBackground}, {'K', GetSysColor(COLOR_WINDOWFRAME)}, {'W', GetSysColor(COLOR_WINDOW)}};
}

// The mono field only picks the legend for the comparison. The drawing itself depends on BF_MONO
// in flags, so the two must be set together.
struct PictureCase {
    const char* name;
    unsigned edge;
    unsigned flags;
    bool mono;
    std::vector<std::string> picture;  // 8 x 7 canvas, edge drawn on (1,1)-(7,6)
};

// The edge rectangle is 6 by 5, so two rings leave 2 by 1 pixels, the gap in the middle row of
// "raised". Right and bottom sides own the shared corners: the top row of that picture ends in D
// and the bottom row starts with D. A side that is not chosen takes no room, so in "top and left"
// the inner H row runs on to the right edge. The free border of one pixel catches painting outside
// the rectangle.
const std::vector<PictureCase> kPictures = {
    {"raised", EDGE_RAISED, BF_RECT, false,
     {"........", ".LLLLLD.", ".LHHHSD.", ".LH..SD.", ".LSSSSD.", ".DDDDDD.", "........"}},
    {"sunken", EDGE_SUNKEN, BF_RECT, false,
     {"........", ".SSSSSH.", ".SDDDLH.", ".SD..LH.", ".SLLLLH.", ".HHHHHH.", "........"}},
    {"raised outer", BDR_RAISEDOUTER, BF_RECT, false,
     {"........", ".LLLLLD.", ".L....D.", ".L....D.", ".L....D.", ".DDDDDD.", "........"}},
    {"sunken outer", BDR_SUNKENOUTER, BF_RECT, false,
     {"........", ".SSSSSH.", ".S....H.", ".S....H.", ".S....H.", ".HHHHHH.", "........"}},
    {"raised inner", BDR_RAISEDINNER, BF_RECT, false,
     {"........", ".HHHHHS.", ".H....S.", ".H....S.", ".H....S.", ".SSSSSS.", "........"}},
    {"sunken inner", BDR_SUNKENINNER, BF_RECT, false,
     {"........", ".DDDDDL.", ".D....L.", ".D....L.", ".D....L.", ".LLLLLL.", "........"}},
    {"etched", EDGE_ETCHED, BF_RECT, false,
     {"........", ".SSSSSH.", ".SHHHSH.", ".SH..SH.", ".SSSSSH.", ".HHHHHH.", "........"}},
    {"raised with middle", EDGE_RAISED, BF_RECT | BF_MIDDLE, false,
     {"........", ".LLLLLD.", ".LHHHSD.", ".LHFFSD.", ".LSSSSD.", ".DDDDDD.", "........"}},
    {"soft raised", EDGE_RAISED, BF_RECT | BF_SOFT, false,
     {"........", ".HHHHHD.", ".HLLLSD.", ".HL..SD.", ".HSSSSD.", ".DDDDDD.", "........"}},
    {"flat sunken with middle", EDGE_SUNKEN, BF_RECT | BF_FLAT | BF_MIDDLE, false,
     {"........", ".SSSSSS.", ".SFFFFS.", ".SFFFFS.", ".SFFFFS.", ".SSSSSS.", "........"}},
    {"top and left", EDGE_RAISED, BF_TOP | BF_LEFT, false,
     {"........", ".LLLLLL.", ".LHHHHH.", ".LH.....", ".LH.....", ".LH.....", "........"}},
    {"bottom and right", EDGE_SUNKEN, BF_BOTTOM | BF_RIGHT, false,
     {"........", ".....LH.", ".....LH.", ".....LH.", ".LLLLLH.", ".HHHHHH.", "........"}},
    {"top only", BDR_SUNKENOUTER, BF_TOP, false,
     {"........", ".SSSSSS.", "........", "........", "........", "........", "........"}},
    {"mono with middle", EDGE_RAISED, BF_RECT | BF_MONO | BF_MIDDLE, true,
     {"........", ".KKKKKK.", ".KWWWWK.", ".KWWWWK.", ".KWWWWK.", ".KKKKKK.", "........"}},
    {"mono wins over flat", BDR_SUNKENOUTER, BF_RECT | BF_MONO | BF_FLAT, true,
     {"........", ".KKKKKK.", ".K....K.", ".K....K.", ".K....K.", ".KKKKKK.", "........"}},
};

TEST(DrawEdge, PixelsOfCommonCombinations) {
    // Otherwise the pictures could not tell the rings apart.
    for (const auto& legend : {Legend(), MonoLegend()})
        for (std::size_t i = 0; i < legend.size(); ++i)
            for (std::size_t j = i + 1; j < legend.size(); ++j) ASSERT_NE(legend[i].second, legend[j].second);
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 7, PixelFormat::Bgrx32, kBackground);
        RECT r{1, 1, 7, 6};
        // A refused call ends the whole test, while a wrong picture is reported and the loop goes
        // on.
        ASSERT_TRUE(DrawEdge(canvas.dc(), &r, c.edge, c.flags));
        EXPECT_EQ(r, (RECT{1, 1, 7, 6}));  // no BF_ADJUST: the rectangle stays
        EXPECT_TRUE(support::SameImage(c.name, canvas.Image(), support::PictureImage(c.picture, c.mono ? MonoLegend() : Legend())));
    }
}

TEST(DrawEdge, AdjustShrinksByTheRingsOnChosenSides) {
    struct Case { unsigned edge; unsigned flags; RECT expected; };
    // Each ring moves each chosen side by one pixel. Two rings on all sides turn (0,0)-(20,15)
    // into (2,2)-(18,13), because 20 - 2 = 18 and 15 - 2 = 13. Flat and mono edges still count
    // both rings, and an edge value of 0 has no ring, so nothing moves.
    const Case cases[] = {
        {BDR_RAISEDINNER | BDR_SUNKENOUTER, BF_RECT | BF_ADJUST, {2, 2, 18, 13}},
        {EDGE_RAISED, BF_LEFT | BF_TOP | BF_ADJUST, {2, 2, 20, 15}},
        {EDGE_SUNKEN, BF_RIGHT | BF_BOTTOM | BF_ADJUST, {0, 0, 18, 13}},
        {BDR_RAISEDOUTER, BF_RECT | BF_ADJUST, {1, 1, 19, 14}},
        {BDR_SUNKENINNER, BF_LEFT | BF_ADJUST, {1, 0, 20, 15}},
        {EDGE_SUNKEN, BF_RECT | BF_MONO | BF_ADJUST, {2, 2, 18, 13}},
        {EDGE_RAISED, BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST, {2, 2, 18, 13}},
        {0, BF_RECT | BF_ADJUST, {0, 0, 20, 15}},
        {EDGE_RAISED, BF_RECT, {0, 0, 20, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << c.edge << " flags " << std::hex << c.flags);
        Canvas canvas(20, 15, PixelFormat::Bgrx32, kBackground);
        RECT r{0, 0, 20, 15};
        ASSERT_TRUE(DrawEdge(canvas.dc(), &r, c.edge, c.flags));
        EXPECT_EQ(r, c.expected);
        // The adjusted rectangle is exactly the part no ring touched.
        if ((c.flags & BF_ADJUST) && !(c.flags & BF_MIDDLE)) {
            // Cases with BF_MIDDLE are left out because the fill paints the inside, and without
            // BF_ADJUST the rectangle would still contain the rings.
            const support::Image untouched =
                support::MakeImage(c.expected.width(), c.expected.height(), [](int, int) { return kBackground; });
            EXPECT_TRUE(support::SameImage("inside", support::Crop(canvas.Image(), c.expected), untouched));
        }
    }
}

TEST(DrawEdge, HonoursOriginAndClip) {
    Canvas canvas(10, 9, PixelFormat::Bgrx32, kBackground);
    // Device position is logical position minus window origin: 0 - (-2) = 2 across and 0 - (-1) =
    // 1 down.
    SetWindowOrgEx(canvas.dc(), -2, -1, nullptr);  // logical (0,0) is device (2,1)
    IntersectClipRect(canvas.dc(), 0, 0, 6, 4);   // device (2,1)-(8,5)
    // The edge is 5 rows high but the clip only 4, so its last row falls at device y = 5, outside
    // the clip.
    RECT r{0, 0, 6, 5};
    ASSERT_TRUE(DrawEdge(canvas.dc(), &r, EDGE_RAISED, BF_RECT | BF_MIDDLE));
    // The clip removes the bottom D row without moving the rest: the S row stays where the full
    // edge would have it.
    const std::vector<std::string> expected = {
        "..........", "..LLLLLD..", "..LHHHSD..", "..LHFFSD..", "..LSSSSD..", "..........",
        "..........", "..........", "..........",
    };
    EXPECT_TRUE(support::SameImage("clipped", canvas.Image(), support::PictureImage(expected, Legend())));
}

TEST(DrawEdge, FormatsMapTheColoursLikeAnyBrush) {
    // On an 8-bit bitmap with the default colour table, every edge colour is one of the statics
    // or its nearest; whatever FillRect gives for the brush, DrawEdge gives the same.
    Canvas edge(6, 6, PixelFormat::Indexed8, RGB(0, 0, 0));
    // Rebuilds the same edge from plain fills on an equal bitmap, so both images pass through the
    // same kind of colour table.
    Canvas reference(6, 6, PixelFormat::Indexed8, RGB(0, 0, 0));
    RECT r{0, 0, 6, 6};
    ASSERT_TRUE(DrawEdge(edge.dc(), &r, EDGE_RAISED, BF_RECT | BF_MIDDLE));
    // The light grey (223,223,223) is not a static colour. Among the statics, (192,220,192) is
    // nearest with 961 + 9 + 961 = 1931, against 2883 for (192,192,192), so a mapping that
    // differed from the brush's could show here.
    FillRect(reference.dc(), {0, 0, 6, 1}, GetSysColorBrush(COLOR_3DLIGHT));
    FillRect(reference.dc(), {0, 0, 1, 6}, GetSysColorBrush(COLOR_3DLIGHT));
    // The dark sides come after the light ones because they must overwrite the two shared corners,
    // (5,0) and (0,5).
    FillRect(reference.dc(), {0, 5, 6, 6}, GetSysColorBrush(COLOR_3DDKSHADOW));
    FillRect(reference.dc(), {5, 0, 6, 6}, GetSysColorBrush(COLOR_3DDKSHADOW));
    // The inner ring repeats this one pixel further in, again with the dark sides last.
    FillRect(reference.dc(), {1, 1, 5, 2}, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    FillRect(reference.dc(), {1, 1, 2, 5}, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    FillRect(reference.dc(), {1, 4, 5, 5}, GetSysColorBrush(COLOR_BTNSHADOW));
    FillRect(reference.dc(), {4, 1, 5, 5}, GetSysColorBrush(COLOR_BTNSHADOW));
    // Two rings on each side leave 6 - 4 = 2 pixels each way for the middle.
    FillRect(reference.dc(), {2, 2, 4, 4}, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_TRUE(support::SameImage("indexed", edge.Image(), reference.Image()));
}

TEST(DrawEdge, RefusesWhatItCannotDraw) {
    Canvas canvas(4, 4, PixelFormat::Bgrx32, kBackground);
    RECT r{0, 0, 4, 4};
    EXPECT_FALSE(DrawEdge(canvas.dc(), nullptr, EDGE_RAISED, BF_RECT));
    EXPECT_FALSE(DrawEdge(nullptr, &r, EDGE_RAISED, BF_RECT));
    // BF_DIAGONAL is refused as a whole. BF_ADJUST is set as well so that the checks below can
    // show the call fails before it changes the rectangle or any pixel.
    EXPECT_FALSE(DrawEdge(canvas.dc(), &r, EDGE_RAISED, BF_RECT | BF_DIAGONAL | BF_ADJUST));
    EXPECT_EQ(r, (RECT{0, 0, 4, 4}));
    EXPECT_TRUE(support::SameImage("untouched", canvas.Image(), support::MakeImage(4, 4, [](int, int) { return kBackground; })));
}

}  // namespace
}  // namespace gdi
