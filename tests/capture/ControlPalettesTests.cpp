// Realising a control tree's palettes on a palette screen before a capture.
#include <gtest/gtest.h>

#include "capture/teRender.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/graphics/Graphics.h"
#include "platform/vcl/graphics/Picture.h"
#include "tests/support/Stage.h"

namespace {

using namespace capture;

// A screen, the application and a form holding images whose pictures carry their own palettes.
struct PaletteStage {
    PaletteStage(base::PixelFormat storage, int bits) : stage(support::TestScreen(storage, bits, 64, 48)) {
        app.CreateForm(vcl::TForm::StaticClass(), form);
    }
    // An image on the form whose 8-bit picture has a palette of `count` shades of one colour.
    vcl::TImage* AddImage(std::uint8_t red, std::uint8_t green, int count) {
        auto* image = new vcl::TImage(form);
        image->SetParent(form);
        image->SetBounds(0, 0, 8, 8);
        gdi::LOGPALETTE log;
        log.palNumEntries = std::uint16_t(count);
        for (int i = 0; i < count; ++i) log.palPalEntry[i] = {red, green, std::uint8_t(i), 0};
        vcl::TBitmap bitmap;
        PrepareBitmap(bitmap, gdi::CreatePalette(log), 8, 8, tepf8Bit);
        image->Picture()->SetGraphic(&bitmap);
        return image;
    }
    bool SystemHas(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        for (const auto& c : stage.desktop.SystemPalette().Colors())
            if (c.rgbRed == red && c.rgbGreen == green && c.rgbBlue == blue) return true;
        return false;
    }

    support::Stage stage;
    vcl::TApplication app;
    vcl::TScreen screen;
    vcl::TForm* form = nullptr;
};

TEST(RealizeControlPalettes, DoesNothingOnDirectColourScreens) {
    PaletteStage s(base::PixelFormat::Bgrx32, 32);
    s.AddImage(200, 10, 4);
    EXPECT_FALSE(RealizeControlPalettes(s.form, false));
    EXPECT_FALSE(RealizeControlPalettes(nullptr, false));
}

TEST(RealizeControlPalettes, OnlyTheFirstPaletteMetGoesToTheForeground) {
    PaletteStage s(base::PixelFormat::Indexed8, 8);
    // Depth-first from the last child: `last` is met first and takes the free entries.
    s.AddImage(10, 200, 200);
    s.AddImage(200, 10, 200);
    ASSERT_TRUE(RealizeControlPalettes(s.form, false));
    EXPECT_TRUE(s.SystemHas(200, 10, 0));
    EXPECT_TRUE(s.SystemHas(200, 10, 199)) << "all of the foreground palette is in";
    // The other one went to the background: it could only take the 36 entries still free.
    EXPECT_TRUE(s.SystemHas(10, 200, 0));
    EXPECT_TRUE(s.SystemHas(10, 200, 35));
    EXPECT_FALSE(s.SystemHas(10, 200, 36));
}

TEST(RealizeControlPalettes, HiddenChildrenAndPalettelessControlsAreLeftOut) {
    PaletteStage s(base::PixelFormat::Indexed8, 8);
    vcl::TImage* hidden = s.AddImage(77, 88, 3);
    hidden->SetVisible(false);
    EXPECT_FALSE(RealizeControlPalettes(s.form, false)) << "the form has no palette and its one child is hidden";
    EXPECT_FALSE(s.SystemHas(77, 88, 2));
    hidden->SetVisible(true);
    EXPECT_TRUE(RealizeControlPalettes(s.form, false));
    EXPECT_TRUE(s.SystemHas(77, 88, 2));
}

}  // namespace
