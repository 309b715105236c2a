// The OLE container: its object made with its window, drawing its client area on screen, the
// same drawing into any DC through OleDraw, and the object released with the container.
#include "platform/vcl/controls/OleCtrls.h"
#include "tests/support/Gallery.h"
#include "tests/vcl/controls/ControlsFixture.h"

namespace vcl::test {
namespace {

// Checks how an OLE container draws its object and how long that object lives. The drawing test
// runs once per screen depth and compares the pixels on screen with the same object drawn into a
// memory DC. The lifetime tests use a container whose object raises a flag when destroyed, and
// follow it from the first request through a change of parent to the container's deletion.
class OleContainer : public ::testing::TestWithParam<Depth> {};

TEST_P(OleContainer, ObjectDrawsTheClientAreaOnScreenAndIntoAnyDcAlike) {
    ControlsStage s(GetParam());
    auto* ole = s.Add<gallery::TStripesOleControl>(10, 10, 30, 20);
    s.ShowAndPaint();
    ASSERT_NE(ole->Stripes(), nullptr);
    EXPECT_EQ(s.Pixel(10, 10), s.Stored(base::RGB(0, 0, 255))) << "the object's edge";
    EXPECT_EQ(s.Pixel(12, 11), s.Stored(base::RGB(255, 0, 0))) << "first band";
    EXPECT_EQ(s.Pixel(12, 13), s.Stored(base::RGB(255, 255, 0))) << "second band";
    // The last pixel inside the control: 10 + 30 - 1 = 39 and 10 + 20 - 1 = 29. The next column,
    // 40, already shows the form.
    EXPECT_EQ(s.Pixel(39, 29), s.Stored(base::RGB(0, 0, 255)));
    EXPECT_EQ(s.Pixel(40, 20), s.Stored(clTeal));

    // What a capture does with the container: the object's content into the client rectangle.
    ScreenBitmap bitmap(30, 20);
    base::RECT client{};
    user::GetClientRect(ole->Handle(), &client);
    EXPECT_EQ(ole::OleDraw(ole->OleObject(), ole::DVASPECT_CONTENT, bitmap.dc(), client), base::S_OK);
    EXPECT_TRUE(support::SameImage("bitmap", bitmap.Image(), bitmap.ScreenUnder(s.stage, {10, 10})));
}

INSTANTIATE_TEST_SUITE_P(Depths, OleContainer, ::testing::Values(kDepth32, kDepth16, kDepth8));

// A container whose object tells when it goes.
class TWatchedOleControl : public TOleControl {
public:
    using TOleControl::TOleControl;
    // Must be set before the object is made: CreateOleObject passes this pointer on, and the
    // object's destructor writes through it without a null check.
    bool* released = nullptr;
    // Counts calls to CreateOleObject, so a second creation shows even if the new object had the
    // same address.
    int made = 0;

protected:
    ole::ComPtr<ole::IUnknown> CreateOleObject() override {
        ++made;
        return ole::ComPtr<ole::IUnknown>::Adopt(new Watched(released));
    }

private:
    class Watched final : public ole::RefCounted {
    public:
        explicit Watched(bool* flag) : flag_(flag) {}
        ~Watched() override { *flag_ = true; }

    private:
        bool* flag_;
    };
};

TEST(OleContainerLife, ObjectComesWithTheWindowOutlivesItAndGoesWithTheContainer) {
    ControlsStage s;
    bool released = false;
    TForm other(nullptr);
    other.SetBorderStyle(TFormBorderStyle::bsNone);
    // Owned by one form but parented to another, so the parent can change while the owner stays.
    auto* ole = new TWatchedOleControl(s.form);
    ole->released = &released;
    ole->SetParent(&other);
    EXPECT_EQ(ole->made, 0) << "no window yet";
    // Asking for the object is enough to create the window, and the object with it.
    ole::IUnknown* object = ole->OleObject();
    EXPECT_NE(object, nullptr);
    EXPECT_TRUE(ole->HandleAllocated()) << "the window is made first";
    ole->SetParent(s.form);
    EXPECT_EQ(ole->OleObject(), object) << "a new window keeps the object";
    EXPECT_EQ(ole->made, 1);
    s.ShowAndPaint();
    EXPECT_EQ(s.Pixel(1, 1), s.Stored(clWindow)) << "an object without a picture leaves the erase";
    // Has to happen before the test returns: s is destroyed after released, so a container left to
    // its owner would write to a flag that is gone.
    delete ole;
    EXPECT_TRUE(released);
}

// The plain base class, with no CreateOleObject override, yields a null object and must still show
// and paint.
TEST(OleContainerLife, ContainerWithoutAnObjectHasNone) {
    ControlsStage s;
    auto* ole = s.Add<TOleControl>(0, 0, 20, 20);
    EXPECT_EQ(ole->OleObject(), nullptr);
    s.ShowAndPaint();
    EXPECT_EQ(user::GetClassName(ole->Handle()), "TOleControl");
}

}  // namespace
}  // namespace vcl::test
