// The cross-fade's parts on the form: Transition1 read from the description inside
// TransitionList1, owned by the form, with the engine's modules started before the form exists.
#include "app/Unit1.h"
#include "capture/teRender.h"
#include "tests/app/ShowHarness.h"
#include "transitions/FlickerFree.h"

namespace app::test {
namespace {

TEST(TransitionParts, TheBlendTransitionSitsInItsListWithTheOptionsDuration) {
    ShowHarness show(64, 48);
    show.AddSlide("a.jpg");
    show.Options({"x", "-250", "y", "500"});
    bool checked = false;
    show.afterStartup = [&] {
        checked = true;
        ASSERT_NE(Form1->TransitionList1, nullptr);
        ASSERT_NE(Form1->Transition1, nullptr);
        EXPECT_EQ(Form1->TransitionList1->Owner(), Form1);
        EXPECT_EQ(Form1->Transition1->Owner(), Form1);
        ASSERT_EQ(Form1->TransitionList1->Count(), 1);
        EXPECT_EQ(Form1->TransitionList1->Transitions(0), Form1->Transition1);
        EXPECT_EQ(Form1->Transition1->TransitionList(), Form1->TransitionList1);
        EXPECT_EQ(Form1->Transition1->GetParentComponent(), Form1->TransitionList1);
        // Stored with its sign, as read.
        EXPECT_EQ(Form1->Transition1->Milliseconds(), -250);

        // The modules started before the form: the screen is measured, both effect classes are
        // registered, the shared flicker-free cut exists.
        EXPECT_EQ(capture::CachedScreenBits, 32);
        EXPECT_EQ(capture::CachedScreenFormat, capture::tepf32Bit);
        const auto& classes = transitions::RegisteredTransitions();
        EXPECT_NE(std::find(classes.begin(), classes.end(), transitions::TFlickerFreeTransition::StaticClass()), classes.end());
        EXPECT_NE(std::find(classes.begin(), classes.end(), effects::TBlendTransition::StaticClass()), classes.end());
        ASSERT_NE(transitions::FlickerFreeTransition, nullptr);
        EXPECT_TRUE(transitions::FlickerFreeTransition->FlickerFreeWhenDisabled);
        EXPECT_EQ(transitions::FlickerFreeTransition->Owner(), nullptr);
    };
    EXPECT_EQ(show.Run(), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(transitions::FlickerFreeTransition, nullptr) << "freed at shutdown";
}

TEST(TransitionParts, WithoutOptionsTheCrossFadeKeepsTheDescriptionsDuration) {
    ShowHarness show(64, 48);
    show.AddSlide("a.jpg");
    std::int32_t ms = 0;
    show.afterStartup = [&] { ms = Form1->Transition1->Milliseconds(); };
    EXPECT_EQ(show.Run(), 0);
    EXPECT_EQ(ms, 1000);
}

}  // namespace
}  // namespace app::test
