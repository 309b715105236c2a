// TImage's picture rectangle for its three flags, and when it counts as opaque.
#include <gtest/gtest.h>

#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/graphics/Jpeg.h"

namespace vcl::test {
namespace {

// A picture of w x h: a bitmap stands in (its size is all DestRect reads).
void SetPicture(TImage& image, int w, int h) {
    TBitmap bmp;
    bmp.SetSize(w, h);
    image.Picture()->SetGraphic(&bmp);
}

TEST(Image, DestRectFollowsCenterStretchAndProportional) {
    struct Case {
        bool center, stretch, proportional;
        int w, h;
        base::RECT expected;
    };
    // The client is 100 x 50.
    const Case cases[] = {
        {false, false, false, 20, 10, {0, 0, 20, 10}},
        {true, false, false, 20, 10, {40, 20, 60, 30}},
        {false, true, false, 20, 10, {0, 0, 100, 50}},
        {false, true, true, 20, 20, {0, 0, 50, 50}},
        {true, true, true, 20, 20, {25, 0, 75, 50}},
        {true, true, true, 40, 10, {0, 12, 100, 37}},
        {false, false, true, 20, 10, {0, 0, 20, 10}},      // smaller: proportional alone does not enlarge
        {true, false, true, 400, 100, {0, 12, 100, 37}},   // larger: proportional shrinks it
        {true, false, false, 400, 100, {-150, -25, 250, 75}},
        {true, true, true, 0, 0, {0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        TImage image(nullptr);
        image.SetBounds(0, 0, 100, 50);
        image.SetCenter(c.center);
        image.SetStretch(c.stretch);
        image.SetProportional(c.proportional);
        if (c.w > 0) SetPicture(image, c.w, c.h);
        EXPECT_EQ(image.DestRect(), c.expected) << c.w << "x" << c.h << " center " << c.center << " stretch " << c.stretch
                                                << " proportional " << c.proportional;
    }
}

TEST(Image, OpaqueOnlyWhenThePictureCoversTheControl) {
    TImage image(nullptr);
    image.SetBounds(0, 0, 100, 50);
    image.SetStretch(true);
    SetPicture(image, 10, 10);
    EXPECT_TRUE(image.ControlStyle().Contains(TControlStyleFlag::csOpaque));
    image.SetProportional(true);
    EXPECT_FALSE(image.ControlStyle().Contains(TControlStyleFlag::csOpaque));
    image.Picture()->SetGraphic(nullptr);
    EXPECT_FALSE(image.ControlStyle().Contains(TControlStyleFlag::csOpaque));
}

}  // namespace
}  // namespace vcl::test
