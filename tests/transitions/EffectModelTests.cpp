// The effect model: defaults, directions, enabling, pass counts, Assign, the list's ownership
// and the registration of effect classes.
#include <gtest/gtest.h>

#include "capture/teRender.h"
#include "platform/vcl/graphics/Graphics.h"
#include "tests/support/Images.h"
#include "tests/support/Stage.h"
#include "tests/support/TransitionPass.h"
#include "transitions/FlickerFree.h"
#include "transitions/RenderWindow.h"
#include "transitions/TransEff.h"

namespace {

using namespace transitions;

// Counts its destructions, so ownership can be checked.
class CountedEffect : public TTransitionEffect {
public:
    // The counter belongs to the test and may be null. It has to outlive the effect, whose
    // destructor writes to it.
    explicit CountedEffect(vcl::TComponent* owner, int* destroyed = nullptr) : TTransitionEffect(owner), destroyed_(destroyed) {}
    ~CountedEffect() override {
        if (destroyed_) ++*destroyed_;
    }

private:
    int* destroyed_;
};

TEST(EffectModel, OnlyDirectionZeroIsAcceptedUntilAnEffectAllowsMore) {
    CountedEffect e(nullptr);
    // A refused code leaves the direction as it was, here the initial 0.
    for (std::uint8_t code : {1, 5, 15}) {
        e.SetDirection(code);
        EXPECT_EQ(e.Direction(), 0) << int(code);
    }
    // AllowedDirections is a bit mask in which bit n admits code n, so 1 << 5 admits code 5.
    e.AllowedDirections = 1 << 5;
    e.SetDirection(5);
    EXPECT_EQ(e.Direction(), 5);
}

TEST(EffectModel, RenderTransitionOfTheBaseIsAbstract) {
    CountedEffect e(nullptr);
    // Null images are enough, because the call is expected to throw instead of drawing.
    TTETransitionData data(1, 1, nullptr, nullptr, nullptr, nullptr, capture::tepf32Bit);
    EXPECT_THROW(e.RenderTransition(data), EAbstractError);
}

TEST(EffectModel, ReversedDirectionMirrorsPairs) {
    CountedEffect e(nullptr);
    e.AllowedDirections = 0xFFFF;
    // Indexed by direction code, each entry being its reverse: 1 and 2 swap, as do 3 and 4, 5 and
    // 8, 6 and 7, 9 and 10. Code 0 and codes 11 to 15 are their own reverse.
    const int mirror[16] = {0, 2, 1, 4, 3, 8, 7, 6, 5, 10, 9, 11, 12, 13, 14, 15};
    for (int code = 0; code < 16; ++code) {
        e.SetDirection(std::uint8_t(code));
        EXPECT_EQ(e.ReversedDirection(), mirror[code]) << "code " << code;
    }
    // The loop left the direction at 15, and 16 has no bit in the mask, so 15 stays.
    e.SetDirection(16);
    EXPECT_EQ(e.Direction(), 15) << "codes above 15 are ignored";
}

TEST(EffectModel, DisablingAPreparedEffectDiscardsThePreparation) {
    CountedEffect e(nullptr);
    // As a preparation leaves it.
    e.SrcImage = std::make_unique<vcl::TBitmap>();
    e.DstImage = std::make_unique<vcl::TBitmap>();
    e.Prepared = true;
    // This flag is global, not part of the effect. The test must put it back to false at its end,
    // or later tests would start with a preparation pending.
    TransitionPrepared = true;

    e.SetEnabled(false);
    EXPECT_FALSE(e.Prepared);
    EXPECT_FALSE(TransitionPrepared);
    EXPECT_EQ(e.SrcImage, nullptr);
    EXPECT_EQ(e.DstImage, nullptr);
    EXPECT_TRUE(e.IsDisabled());
    EXPECT_FALSE(e.IsActive());

    // Setting it to False again does nothing (another effect's preparation stays).
    TransitionPrepared = true;
    // The effect is already disabled, so only a real change from enabled to disabled may clear the
    // global flag.
    e.SetEnabled(false);
    EXPECT_TRUE(TransitionPrepared);
    TransitionPrepared = false;

    // An effect can be disabled and active at once: with this option set, IsActive turns true
    // although Enabled is still false.
    e.FlickerFreeWhenDisabled = true;
    EXPECT_TRUE(e.IsActive());
}

// A region waiting for the render window belongs to the effect: freed with it when no run took it.
TEST(EffectModel, AWindowRegionNoRunTookIsFreedWithTheEffect) {
    // Compared with a count taken beforehand rather than with zero, as other regions may be alive.
    // The inner scope ends the effect before the second count.
    const int before = gdi::LiveObjects().regions;
    {
        CountedEffect e(nullptr);
        e.WindowRegion = gdi::CreateRectRgn(0, 0, 8, 8);
        ASSERT_EQ(gdi::LiveObjects().regions, before + 1);
    }
    EXPECT_EQ(gdi::LiveObjects().regions, before);
}

TEST(EffectModel, TransitionsDisabledDisablesEveryEffect) {
    CountedEffect e(nullptr);
    // A global switch that overrides the effect's own enabled state. It is turned off again both
    // to show that the effect recovers and to leave the other tests unaffected.
    TransitionsDisabled = true;
    EXPECT_TRUE(e.IsDisabled());
    TransitionsDisabled = false;
    EXPECT_FALSE(e.IsDisabled());
}

TEST(EffectModel, PaletteDependentPassCountFollowsTheScreen) {
    struct Case {
        base::PixelFormat storage;
        int bits;
        int passes;
    };
    // Only the 8-bit palette screen asks for a second pass; the 4-bit one is indexed as well but
    // stays at one.
    for (const Case c : {Case{base::PixelFormat::Indexed8, 8, 2}, Case{base::PixelFormat::Bgrx32, 32, 1},
                         Case{base::PixelFormat::Rgb565, 16, 1}, Case{base::PixelFormat::Indexed4, 4, 1}}) {
        // The palette-dependent count follows the current screen, so each case gets a stage of its
        // own. The fixed settings are checked on every screen to show that they ignore it.
        support::Stage stage(support::TestScreen(c.storage, c.bits, 8, 8));
        CountedEffect e(nullptr);
        EXPECT_EQ(e.PassCount(), 1) << "one pass unless asked, on any screen";
        e.PassSetting = tePaletteDependent;
        EXPECT_EQ(e.PassCount(), c.passes) << c.bits << " bits";
        e.PassSetting = teTwoPasses;
        EXPECT_EQ(e.PassCount(), 2);
        e.PassSetting = teOnePass;
        EXPECT_EQ(e.PassCount(), 1);
    }
}

TEST(EffectModel, EffectiveReversedInvertsOnlyTheAnimatedFirstPass) {
    CountedEffect e(nullptr);
    e.PassSetting = teTwoPasses;
    // Reversed itself stays false, so a true result can only come from the second-pass option. It
    // inverts the first of two passes; the second pass, or a single-pass setting, gives the plain
    // value again.
    e.Pass2Options().Reversed = true;
    EXPECT_TRUE(e.EffectiveReversed());
    e.SecondPass = true;
    EXPECT_FALSE(e.EffectiveReversed());
    e.SecondPass = false;
    e.PassSetting = teOnePass;
    EXPECT_FALSE(e.EffectiveReversed());
}

TEST(EffectModel, AssignCopiesSettingsButNotEvents) {
    CountedEffect source(nullptr), dest(nullptr);
    // Values are chosen to differ from what a new effect holds, or the copy would prove nothing.
    // AbortCheckInterval is set to 50 for the opposite reason: the target must keep its own 300.
    source.SetMilliseconds(1234);
    source.Pass2Options().DistributedTime = true;
    source.Pass2Options().SolidColor = vcl::clRed;
    source.PassSetting = teTwoPasses;
    source.ClientCoordinates = false;
    source.AbortOnEscape = true;
    source.Reversed = true;
    source.AbortCheckInterval = 50;
    bool fired = false;
    source.OnBeforeTransition = [&fired](vcl::TObject*) { fired = true; };

    dest.Assign(&source);
    EXPECT_EQ(dest.Milliseconds(), 1234);
    EXPECT_TRUE(dest.Pass2Options().DistributedTime);
    EXPECT_EQ(dest.Pass2Options().SolidColor, vcl::clRed);
    EXPECT_EQ(dest.PassSetting, teTwoPasses);
    EXPECT_FALSE(dest.ClientCoordinates);
    EXPECT_TRUE(dest.AbortOnEscape);
    EXPECT_TRUE(dest.Reversed);
    EXPECT_EQ(dest.AbortCheckInterval, 300) << "not copied";
    EXPECT_FALSE(dest.OnBeforeTransition) << "events are not copied";
}

TEST(EffectModel, AssignFromAnUnrelatedObjectFails) {
    CountedEffect e(nullptr);
    e.SetMilliseconds(5);
    vcl::TBitmap bitmap;
    // The failed Assign must also leave the target untouched, hence the check that the 5 ms
    // survive.
    EXPECT_THROW(e.Assign(&bitmap), base::Exception);
    EXPECT_EQ(e.Milliseconds(), 5);
}

TEST(TransitionList, FreesItsEffectsAndForgetsFreedOnes) {
    int destroyed = 0;
    {
        TTransitionList list(nullptr);
        auto* a = new CountedEffect(nullptr, &destroyed);
        auto* b = new CountedEffect(nullptr, &destroyed);
        auto* c = new CountedEffect(nullptr, &destroyed);
        // Joining a list hands the effect over to it: whatever is still in the list when it ends
        // is freed with it.
        for (auto* e : {a, b, c}) e->SetTransitionList(&list);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(a->TransitionList(), &list);
        EXPECT_EQ(b->GetParentComponent(), &list);

        // Deleting an effect directly must take it out of its list, or the list would free it a
        // second time. The others keep their order, so c moves from index 2 to 1.
        delete b;
        EXPECT_EQ(destroyed, 1);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Transitions(0), a);
        EXPECT_EQ(list.Transitions(1), c);

        // Leaving a list does not free the effect. c goes back in so that the list frees it at the
        // end of the scope; otherwise nobody would.
        c->SetTransitionList(nullptr);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(c->TransitionList(), nullptr);
        c->SetTransitionList(&list);
    }
    // One deleted by hand and two freed by the list, each exactly once.
    EXPECT_EQ(destroyed, 3);
}

TEST(TransitionList, GetChildrenListsTheEffectsOwnedByTheRoot) {
    vcl::TComponent root(nullptr);
    TTransitionList list(&root);
    auto* mine = new CountedEffect(&root);
    // In the list but without an owner, so GetChildren has to leave it out when asked for the
    // children of root.
    CountedEffect stranger(nullptr);
    mine->SetTransitionList(&list);
    stranger.SetTransitionList(&list);
    std::vector<vcl::TComponent*> children;
    list.GetChildren([&](vcl::TComponent* c) { children.push_back(c); }, &root);
    EXPECT_EQ(children, std::vector<vcl::TComponent*>{mine});
    // This effect lives on the stack, so it must not be in the list when the list frees its
    // effects.
    stranger.SetTransitionList(nullptr);
}

TEST(Registration, RegisteringTwiceKeepsOneEntryAndTheClassRegistryFindsIt) {
    // Registering once before counting makes the result independent of whether the class was
    // registered already.
    RegisterTransitionEffect(TFlickerFreeTransition::StaticClass());
    const auto before = RegisteredTransitions().size();
    RegisterTransitionEffect(TFlickerFreeTransition::StaticClass());
    EXPECT_EQ(RegisteredTransitions().size(), before);
    EXPECT_EQ(vcl::GetClass("TFlickerFreeTransition"), TFlickerFreeTransition::StaticClass());
}

// The cut needs no before image: the after image replaces the old look in one copy, onto the
// work bitmap when the pass has one, otherwise straight onto the render window.
TEST(FlickerFree, RenderTransitionCopiesTheAfterImageInOneStep) {
    support::Stage stage(support::PassScreen());
    TFlickerFreeTransition cut(nullptr);
    // The bounds are left, top, right and bottom, so {4, 2, 20, 12} is 16 x 10, the size of the
    // after image. The effect owns the window.
    TTERenderWindow* window = support::PlaceRenderWindow(cut, {4, 2, 20, 12});
    // Every pixel gets its own colour, so a shifted or mirrored copy would show. The largest
    // values, 150 and 180, fit in a byte.
    const auto after = support::ScreenBitmap(16, 10, [](int x, int y) { return base::RGB(std::uint8_t(x * 10), std::uint8_t(y * 20), 7); });
    const support::Image afterImage = support::ReadImage(after->Canvas().Handle(), 16, 10);
    // Cleared after the window is shown, so that only what RenderTransition presents is counted.
    stage.host.ClearPresents();

    TTETransitionData onScreen(16, 10, nullptr, after.get(), nullptr, window->Canvas(), capture::tepf32Bit);
    cut.RenderTransition(onScreen);
    EXPECT_TRUE(support::SameImage("on_screen", stage.ScreenImage({4, 2, 20, 12}), afterImage));
    EXPECT_EQ(stage.host.PresentCount(), 1) << "one copy";

    // Starts black, so a match with the after image proves that the copy went into this bitmap.
    const auto work = support::ScreenBitmap(16, 10, [](int, int) { return base::RGB(0, 0, 0); });
    TTETransitionData intoWork(16, 10, nullptr, after.get(), work.get(), window->Canvas(), capture::tepf32Bit);
    cut.RenderTransition(intoWork);
    EXPECT_TRUE(support::SameImage("work", support::ReadImage(work->Canvas().Handle(), 16, 10), afterImage));
    EXPECT_EQ(stage.host.PresentCount(), 1) << "nothing more reached the screen";
}

TEST(DirtyRects, StartsEmptyAndReportsBadIndexes) {
    TFCDirtyRects rects;
    EXPECT_EQ(rects.Count(), 0);
    EXPECT_TRUE(rects.AutoClear);
    EXPECT_TRUE(base::IsRectZero(rects.Bounds));
    rects.Clear();
    rects.Add({1, 2, 3, 4});
    base::RECT r;
    rects.GetRect(0, r);
    EXPECT_EQ(r, (base::RECT{1, 2, 3, 4}));
    // With one rectangle stored only index 0 is valid: 1 tests the upper edge and -1 the lower.
    for (int bad : {1, -1}) {
        // Caught by hand rather than with EXPECT_THROW, because the message must name the rejected
        // index.
        try {
            rects.GetRect(bad, r);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const vcl::EListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
        }
    }
}

TEST(TransitionData, TargetCanvasAndDirectColor) {
    // Both rounds pass the same tepf24Bit, so DirectColor can differ only through the screen.
    for (const auto& [storage, bits, direct] : {std::tuple{base::PixelFormat::Bgr24, 24, true},
                                                 std::tuple{base::PixelFormat::Indexed8, 8, false}}) {
        support::Stage stage(support::TestScreen(storage, bits, 8, 8));
        vcl::TBitmap work, dst;
        vcl::TCanvas* renderCanvas = &dst.Canvas();  // any canvas stands for the render window's
        // With a work bitmap the pass draws there; without one, as below, it draws on the render
        // window's canvas. Using the canvas of dst for the latter keeps the two answers
        // distinguishable.
        TTETransitionData withWork(4, 3, nullptr, &dst, &work, renderCanvas, capture::tepf24Bit);
        EXPECT_EQ(withWork.TargetCanvas(), &work.Canvas());
        EXPECT_EQ(withWork.DirectColor, direct);
        TTETransitionData without(4, 3, nullptr, &dst, nullptr, renderCanvas, capture::tepf24Bit);
        EXPECT_EQ(without.TargetCanvas(), renderCanvas);
    }
}

}  // namespace
