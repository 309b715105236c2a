// Screen grabs, solid bitmaps, and the test that says when a grab of a control's area can be
// trusted.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/user/Guards.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "tests/capture/CaptureFixture.h"
#include "tests/capture/GalleryControls.h"

namespace capture::test {
namespace {

using namespace vcl;


class ScreenDepth : public ::testing::TestWithParam<Depth> {};

TEST_P(ScreenDepth, AGrabHoldsTheScreensOwnPixels) {
    CaptureStage st(ScreenOf(GetParam(), 64, 48));
    {
        // Declared in a block of its own so the screen's device context is released before the
        // grab. The colours stay within a byte: 63 * 4 = 252 and 47 * 5 = 235.
        const user::WindowDC screen;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) gdi::SetPixel(screen.get(), x, y, base::RGB(std::uint8_t(x * 4), std::uint8_t(y * 5), std::uint8_t(x ^ y)));
    }
    // 37 x 23 pixels from column 5. At depths below 8 bits the left edge falls inside a byte, so
    // the grab has to shift bits rather than copy whole bytes.
    const base::RECT r{5, 7, 42, 30};
    const std::unique_ptr<TBitmap> grab = CaptureScreenRect(r, st.Format());
    ASSERT_EQ(grab->Width(), r.width());
    ASSERT_EQ(grab->Height(), r.height());
    EXPECT_EQ(grab->Storage(), GetParam().storage);
    // Bit for bit: a screen bitmap cut to the same rectangle.
    TBitmap expected;
    PrepareBitmap(expected, nullptr, r.width(), r.height(), st.Format());
    // The reference picture is cut from the screen's stored rows and not through drawing calls, so
    // no colour conversion can hide a difference.
    const gdi::Bitmap& screen = st.stage.desktop.Screen();
    const int bits = base::BitsPerPixel(GetParam().storage);
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            // Offsets in bits from the start of the row. For x = 0 at 1 bit a pixel, from is 5 and
            // to is 0; for x = 1 at 24 bits they are 144 and 24.
            const int from = (r.left + x) * bits, to = x * bits;
            const std::uint8_t* src = screen.Row(r.top + y);
            std::uint8_t* dst = expected.ScanLine(y);
            for (int b = 0; b < bits; ++b) {
                // The highest bit of a byte is the leftmost pixel. Bit 5 of the row is mask 0x80
                // >> 5 = 0x04 in byte 0.
                const bool on = src[(from + b) / 8] & (0x80 >> ((from + b) % 8));
                // Bits are cleared as well as set, so the result doesn't depend on what the new
                // bitmap held.
                if (on) dst[(to + b) / 8] |= std::uint8_t(0x80 >> ((to + b) % 8));
                else dst[(to + b) / 8] &= std::uint8_t(~(0x80 >> ((to + b) % 8)));
            }
        }
    EXPECT_TRUE(SameBitmap(*grab, expected, std::string("grab_") + GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(SevenDepths, ScreenDepth, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SolidBitmap, FillsWithTheColourOrTheControlsOwn) {
    CaptureStage st;
    TForm* form = st.MakeForm({0, 0, 50, 50}, TFormBorderStyle::bsNone, clMaroon);
    // clNone stands for the control's own colour, here the form's maroon. A given colour wins over
    // it, and with a given colour the control may be null.
    const std::unique_ptr<TBitmap> own = CreateSolidBitmap(form, 7, 5, clNone, nullptr, st.Format());
    const std::unique_ptr<TBitmap> given = CreateSolidBitmap(form, 3, 4, clTeal, nullptr, st.Format());
    const std::unique_ptr<TBitmap> noControl = CreateSolidBitmap(nullptr, 2, 2, clLime, nullptr, tepf24Bit);
    EXPECT_EQ(own->Width(), 7);
    EXPECT_EQ(own->Height(), 5);
    auto flat = [](int w, int h, TColor c) { return support::MakeImage(w, h, [c](int, int) { return ColorToRGB(c); }); };
    EXPECT_TRUE(support::SameImage("own", ImageOf(*own), flat(7, 5, clMaroon)));
    EXPECT_TRUE(support::SameImage("given", ImageOf(*given), flat(3, 4, clTeal)));
    EXPECT_EQ(noControl->PixelFormat(), pf24bit);
    EXPECT_EQ(noControl->Canvas().Pixel(1, 1), clLime);
    EXPECT_EQ(noControl->Canvas().LockCount(), 0) << "unlocked at the end";
}

TEST(SolidBitmap, EightBitsTakeThePaletteGiven) {
    CaptureStage st(ScreenOf(kDepths[2]));
    gdi::LOGPALETTE log;
    log.palNumEntries = 2;
    log.palPalEntry[0] = {0, 0, 0, 0};
    log.palPalEntry[1] = {10, 200, 30, 0};
    gdi::HPALETTE palette = gdi::CreatePalette(log);
    // The colour is in neither entry exactly. Its squared distance is 4 + 4 + 9 = 17 to entry 1
    // and 40437 to black, so entry 1 must be chosen.
    const std::unique_ptr<TBitmap> b = CreateSolidBitmap(nullptr, 4, 4, TColor(base::RGB(12, 198, 33)), palette, tepf8Bit);
    EXPECT_EQ(b->Palette(), palette);
    // One byte is one pixel at this depth, so this reads column 3 of row 2 as a palette index.
    EXPECT_EQ(b->ScanLine(2)[3], 1) << "the nearest entry of the palette given";
}

class Coverage : public ::testing::Test {
protected:
    Coverage() : st(ScreenOf(kDepths[6], 200, 150)) {
        // The nested offsets put the target at 20 + 10 + 10 = 40 both ways. Its 50 x 40 client
        // area covers 40 to 90 across and 40 to 80 down on the screen, and the cases below are
        // measured against that.
        form = st.MakeForm({20, 20, 180, 130});
        panel = AddControl<TTestBox>(form, {10, 10, 110, 90});
        target = AddControl<TTestBox>(panel, {10, 10, 60, 50});
        form->Show();
        st.Pump();
    }
    // A rectangle of the target's client area, in screen coordinates.
    base::RECT OnTarget(const base::RECT& client) const {
        const base::POINT o = target->ClientToScreen({0, 0});
        return base::OffsetRect(client, o.x, o.y);
    }

    CaptureStage st;
    TForm* form = nullptr;
    TTestBox* panel = nullptr;
    TTestBox* target = nullptr;
};

TEST_F(Coverage, TheScreenAndTheControlsClientAreaBoundTheRectangle) {
    // Without a control nothing is tested: even a rectangle far larger than the screen counts as
    // clear.
    EXPECT_FALSE(IsAreaObscured(nullptr, {-10, -10, 5000, 5000}));
    // Right and bottom are exclusive, so a rectangle equal to the whole client area still fits.
    EXPECT_FALSE(IsAreaObscured(target, OnTarget({0, 0, 50, 40})));
    EXPECT_TRUE(IsAreaObscured(target, OnTarget({0, 0, 51, 40}))) << "one pixel past its client area";
    EXPECT_TRUE(IsAreaObscured(target, OnTarget({-1, 0, 50, 40})));
    // A rectangle one pixel beyond the screen's right edge, with nothing near it.
    auto* corner = AddControl<TTestBox>(form, {130, 80, 160, 110});
    const base::POINT o = corner->ClientToScreen({0, 0});
    EXPECT_FALSE(IsAreaObscured(corner, {o.x, o.y, o.x + 10, o.y + 10}));
    EXPECT_TRUE(IsAreaObscured(corner, {190, o.y, 201, o.y + 10}));
}

TEST_F(Coverage, VisibleSiblingsOfTheControlOrAnAncestorCountWhateverTheirOrder) {
    struct Case {
        const char* what;
        // A function rather than a control, so each sibling comes into being only when its row
        // runs and can't affect the others.
        std::function<void()> place;
        bool obscured;
    };
    TControl* added = nullptr;
    // Returns the new control so a row can go on to hide it or send it back, and keeps it in added
    // for the loop to delete.
    const auto sibling = [&](TWinControl* parent, const base::RECT& r) {
        added = AddControl<TTestBox>(parent, r);
        return added;
    };
    // In the panel the target spans 10 to 60 across, so a sibling starting at 60 touches and one
    // at 59 overlaps. On the form it spans 20 to 70 by 20 to 60, so the parent's sibling at 60, 50
    // covers its lower right corner.
    const Case cases[] = {
        {"touching the right edge only", [&] { sibling(panel, {60, 10, 80, 50}); }, false},
        {"overlapping by one pixel", [&] { sibling(panel, {59, 10, 80, 50}); }, true},
        {"below it in the z-order", [&] { sibling(panel, {50, 40, 70, 60})->SendToBack(); }, true},
        {"invisible", [&] { sibling(panel, {20, 20, 40, 40})->Hide(); }, false},
        {"a graphic control", [&] { added = AddControl<TImage>(panel, {20, 20, 40, 40}); }, true},
        {"the transition's render window", [&] { added = AddControl<TRenderWindowStandIn>(panel, {20, 20, 40, 40}); }, false},
        {"a sibling of the parent", [&] { sibling(form, {60, 50, 90, 80}); }, true},
        {"a sibling of the parent elsewhere", [&] { sibling(form, {120, 60, 150, 100}); }, false},
    };
    for (const Case& c : cases) {
        c.place();
        EXPECT_EQ(IsAreaObscured(target, OnTarget({0, 0, 50, 40})), c.obscured) << c.what;
        // Removes the sibling before the next row, which expects the target to have no other
        // neighbour.
        delete added;
    }
}

TEST_F(Coverage, WindowsAboveTheFormCountWhenTheyShowAndMeetTheRectangle) {
    const base::RECT area = OnTarget({0, 0, 50, 40});
    const auto popup = [&](const base::RECT& r) {
        TForm* f = st.MakeForm(r, TFormBorderStyle::bsNone, clRed);
        // Shown without being activated, so the popups don't take the activation from the form
        // under test.
        user::ShowWindow(f->Handle(), user::SW_SHOWNA);
        return f;
    };
    // Starts one pixel inside the right edge, at 89 with the area ending at 90: the smallest
    // overlap that must count.
    TForm* over = popup({area.right - 1, area.top, area.right + 20, area.bottom});
    EXPECT_TRUE(IsAreaObscured(target, area));
    user::ShowWindow(over->Handle(), user::SW_SHOWMINNOACTIVE);
    EXPECT_FALSE(IsAreaObscured(target, area)) << "minimized";
    user::ShowWindow(over->Handle(), user::SW_HIDE);
    EXPECT_FALSE(IsAreaObscured(target, area)) << "hidden";
    TForm* beside = popup({area.right, area.top, area.right + 20, area.bottom});
    EXPECT_FALSE(IsAreaObscured(target, area)) << "touching only";
    beside->Hide();
    // This window covers the area exactly and stays shown to the end, so the remaining checks also
    // rely on its being passed over.
    auto* render = new TRenderWindowStandIn(form);
    render->SetBoundsRect(area);
    user::ShowWindow(render->Handle(), user::SW_SHOWNA);
    EXPECT_FALSE(IsAreaObscured(target, area)) << "the render window";
    TForm* under = popup(area);
    // Position and size are kept by the flags, so just the z-order changes between the two checks
    // that follow.
    user::SetWindowPos(under->Handle(), user::HWND_BOTTOM, 0, 0, 0, 0, user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOACTIVATE);
    EXPECT_FALSE(IsAreaObscured(target, area)) << "beneath the form";
    user::SetWindowPos(under->Handle(), user::HWND_TOP, 0, 0, 0, 0, user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOACTIVATE);
    EXPECT_TRUE(IsAreaObscured(target, area)) << "above it again";
}

TEST_F(Coverage, CoordinatesFollowTheControlsOwnMapping) {
    const base::POINT origin = target->ClientToScreen({0, 0});
    EXPECT_EQ(origin, (base::POINT{20 + 10 + 10, 20 + 10 + 10}));
    EXPECT_EQ(ClientToScreenPoint(*target, {3, 4}), (base::POINT{origin.x + 3, origin.y + 4}));
    EXPECT_EQ(ScreenToClientPoint(*target, {origin.x + 3, origin.y + 4}), (base::POINT{3, 4}));
    // The border takes 2 pixels from each side: 50 - 4 = 46 across and 40 - 4 = 36 down.
    target->SetBorderWidth(2);
    EXPECT_EQ(ClientWidthOf(*target), 46);
    EXPECT_EQ(ClientHeightOf(*target), 36);
}

}  // namespace
}  // namespace capture::test
