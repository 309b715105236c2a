// The theme service: the switch, theme data by class name, and the edit field's element.
#include <ostream>

#include "platform/base/Exception.h"
#include "platform/user/Theme.h"
#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// Opens theme data for the edit field by class list, reads its colours, draws it on a Canvas and
// checks single pixels or the whole image. A Canvas starts out filled with a sentinel colour, so a
// pixel that still holds it was not drawn on. The tests create a Stage first, because the theme
// switch and the Canvas need a desktop; the last one leaves it out on purpose. Depth pairs a pixel
// format with its bits per pixel, and the ring test runs once for each of three such pairs.
struct Depth {
    base::PixelFormat storage;
    int bits;
};
// GoogleTest finds this by argument type and prints the depth in place of the raw bytes of the
// struct.
void PrintTo(const Depth& d, std::ostream* os) { *os << d.bits << " bits"; }

class EditElement : public ::testing::TestWithParam<Depth> {};

// The two rings, pixel for pixel, on the screen's own format: the interior and what lies
// outside the rectangle keep the sentinel.
TEST_P(EditElement, DrawsABorderRingAndAFillRingAndLeavesTheInsideAlone) {
    // Set up before the Canvas, whose bitmap is made compatible with the screen and so takes on
    // the format under test.
    Stage st(TestScreen(GetParam().storage, GetParam().bits));
    HTHEME theme = OpenThemeData(nullptr, "Edit");
    ASSERT_NE(theme, nullptr);
    COLORREF border = 0, fill = 0;
    ASSERT_EQ(GetThemeColor(theme, EP_EDITTEXT, ETS_NORMAL, TMT_BORDERCOLOR, &border), base::S_OK);
    ASSERT_EQ(GetThemeColor(theme, EP_EDITTEXT, ETS_NORMAL, TMT_FILLCOLOR, &fill), base::S_OK);
    // Compared as stored, since two different colours may become one in a small format, and then
    // the rings could not be told apart.
    EXPECT_NE(st.StoredColor(border), st.StoredColor(fill));

    Canvas c(14, 12);
    // Read back before drawing instead of using kSentinel: Rgb565 keeps only five bits of red, so
    // 7 need not come back as 7.
    const COLORREF sentinel = c.At(0, 0);
    const RECT r{2, 1, 12, 10};
    EXPECT_EQ(DrawThemeBackground(theme, c.dc(), EP_EDITTEXT, ETS_NORMAL, &r, nullptr), base::S_OK);
    EXPECT_TRUE(support::SameImage("edit_element", c.Image(), support::MakeImage(14, 12, [&](int x, int y) {
        // The rectangle shrinks by one pixel a step, from (2,1)-(12,10) to (3,2)-(11,9) to
        // (4,3)-(10,8). So (2,1) is border, (3,2) is fill, and (4,3) must keep the sentinel.
        const bool inRect = base::PtInRect(r, {x, y});
        const bool outerRing = inRect && !base::PtInRect(base::InflateRect(r, -1, -1), {x, y});
        const bool innerRing = inRect && !outerRing && !base::PtInRect(base::InflateRect(r, -2, -2), {x, y});
        return outerRing ? st.StoredColor(border) : innerRing ? st.StoredColor(fill) : sentinel;
    })));
    CloseThemeData(theme);
}

INSTANTIATE_TEST_SUITE_P(Depths, EditElement,
                         ::testing::Values(Depth{base::PixelFormat::Bgrx32, 32}, Depth{base::PixelFormat::Rgb565, 16},
                                           Depth{base::PixelFormat::Indexed8, 8}));

TEST(Theme, ClipLimitsTheElementAndTheDcStateIsPutBack) {
    Stage st;
    HTHEME theme = OpenThemeData(nullptr, "Edit");
    Canvas c(10, 10);
    const RECT r{0, 0, 10, 10};
    const RECT clip{0, 0, 5, 10};
    EXPECT_EQ(DrawThemeBackground(theme, c.dc(), EP_EDITTEXT, ETS_NORMAL, &r, &clip), base::S_OK);
    // (0,5) is on the left edge and (4,0) is the last column inside the clip. (5,0) and (9,5) are
    // on the top and right edges, so only the clip keeps them from being drawn.
    EXPECT_NE(c.At(0, 5), kSentinel);
    EXPECT_NE(c.At(4, 0), kSentinel);
    EXPECT_EQ(c.At(5, 0), kSentinel);
    EXPECT_EQ(c.At(9, 5), kSentinel);
    // GetClipRgn needs an existing region to copy into, and returns 0 when the DC has no clip
    // region.
    HRGN probe = gdi::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(gdi::GetClipRgn(c.dc(), probe), 0) << "no clip left behind";
    gdi::DeleteObject(probe);
    CloseThemeData(theme);
}

TEST(Theme, SwitchDecidesWhetherThemeDataOpensAndOpenDataOutlivesIt) {
    Stage st;
    EXPECT_TRUE(IsThemeActive()) << "on by default";
    struct Case {
        const char* classList;
        bool opens;
    };
    // Names match without regard to case, and one match anywhere in a list separated by semicolons
    // is enough. "Editor" shows that a name must match as a whole, not by its beginning.
    const Case cases[] = {{"Edit", true}, {"edit", true}, {"Button; Edit", true}, {"Button", false}, {"", false},
                          {"Editor", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.classList);
        HTHEME t = OpenThemeData(nullptr, k.classList);
        EXPECT_EQ(t != nullptr, k.opens);
        CloseThemeData(t);
    }

    // Opened while the switch is on; it must go on drawing after the switch is off, although new
    // opens then give null.
    HTHEME open = OpenThemeData(nullptr, "Edit");
    SetThemeActive(false);
    EXPECT_FALSE(IsThemeActive());
    EXPECT_EQ(OpenThemeData(nullptr, "Edit"), nullptr);
    Canvas c(6, 6);
    const RECT r{0, 0, 6, 6};
    EXPECT_EQ(DrawThemeBackground(open, c.dc(), EP_EDITTEXT, ETS_NORMAL, &r, nullptr), base::S_OK);
    EXPECT_NE(c.At(0, 0), kSentinel);
    SetThemeActive(true);
    EXPECT_NE(OpenThemeData(nullptr, "Edit"), nullptr);
    CloseThemeData(open);
}

TEST(Theme, BadHandlesPartsAndArgumentsAreRefused) {
    Stage st;
    Canvas c(6, 6);
    const RECT r{0, 0, 6, 6};
    HTHEME t = OpenThemeData(nullptr, "Edit");
    COLORREF color = 0;
    // Each call spoils a single argument, so the expected code belongs to that argument: an
    // unknown part, state or property gives E_INVALIDARG, a null rectangle E_POINTER.
    EXPECT_EQ(DrawThemeBackground(t, c.dc(), 2, ETS_NORMAL, &r, nullptr), base::E_INVALIDARG);
    EXPECT_EQ(DrawThemeBackground(t, c.dc(), EP_EDITTEXT, 9, &r, nullptr), base::E_INVALIDARG);
    EXPECT_EQ(DrawThemeBackground(t, c.dc(), EP_EDITTEXT, ETS_NORMAL, nullptr, nullptr), base::E_POINTER);
    EXPECT_EQ(GetThemeColor(t, EP_EDITTEXT, ETS_NORMAL, 1, &color), base::E_INVALIDARG);
    EXPECT_EQ(c.At(0, 0), kSentinel);
    CloseThemeData(t);
    // The other arguments are valid here, so the closed handle alone accounts for E_HANDLE.
    EXPECT_EQ(DrawThemeBackground(t, c.dc(), EP_EDITTEXT, ETS_NORMAL, &r, nullptr), base::E_HANDLE);
    EXPECT_EQ(GetThemeColor(t, EP_EDITTEXT, ETS_NORMAL, TMT_BORDERCOLOR, &color), base::E_HANDLE);
    EXPECT_EQ(DrawThemeBackground(nullptr, c.dc(), EP_EDITTEXT, ETS_NORMAL, &r, nullptr), base::E_HANDLE);
    // Still the sentinel: none of the refused calls drew anything at the corner before failing.
    EXPECT_EQ(c.At(0, 0), kSentinel);
}

TEST(Theme, WithoutADesktopThereIsNoTheme) {
    // No Stage exists in this test. The switch then reads as off, though it is on by default with
    // a desktop, and setting it throws instead of being ignored.
    EXPECT_FALSE(IsThemeActive());
    EXPECT_EQ(OpenThemeData(nullptr, "Edit"), nullptr);
    EXPECT_THROW(SetThemeActive(true), base::Exception);
}

}  // namespace
}  // namespace user::test
