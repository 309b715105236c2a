// Taking the render window away again: DestroyRenderWindow's teardown, and the form that owns
// the window freeing it before the effect does.
#include <gtest/gtest.h>

#include "tests/support/TransitionPass.h"
#include "tests/transitions/TransitionStage.h"

namespace transitions::test {
namespace {

constexpr base::RECT kArea{5, 4, 50, 40};

TEST(DestroyRenderWindow, TakesTheWindowAndItsRegionAwayAndForgetsTheControl) {
    TransitionStage st;
    ProbeEffect effect;
    ASSERT_TRUE(effect.PrepareTransition(st.form, kArea));
    effect.WindowRegion = gdi::CreateRectRgn(0, 0, 4, 4);
    const int regions = gdi::LiveObjects().regions;

    effect.DestroyRenderWindow();
    EXPECT_EQ(RenderWindowCount(), 0);
    EXPECT_EQ(effect.RenderWindow, nullptr);
    EXPECT_FALSE(effect.RenderWindowCreated);
    EXPECT_EQ(effect.Control, nullptr);
    EXPECT_EQ(effect.SavedParentStyle, 0u);
    EXPECT_EQ(effect.WindowRegion, nullptr);
    EXPECT_EQ(gdi::LiveObjects().regions, regions - 1);
    EXPECT_NE(effect.SrcImage, nullptr) << "only the window goes; the preparation's images stay";
    effect.DiscardPreparation();
}

// An alignment waiting in the parent stays undone: taking the window away lays out nothing.
TEST(DestroyRenderWindow, DoesNotRealignTheParentsChildren) {
    TransitionStage st;
    ProbeEffect effect;
    ASSERT_TRUE(effect.PrepareTransition(st.form, kArea));
    const base::RECT before = st.panel->BoundsRect();
    st.form->DisableAlign();
    st.panel->SetAlign(vcl::TAlign::alClient);
    effect.DestroyRenderWindow();
    st.form->EnableAlign();
    EXPECT_EQ(st.panel->BoundsRect(), before);
    effect.DiscardPreparation();
}

// A popup render window has no parent to give a style back to (nor to reach for).
TEST(DestroyRenderWindow, WithoutAParentOnlyForgetsTheSavedStyle) {
    support::Stage stage{support::PassScreen()};
    TTransitionEffect effect(nullptr);
    const user::HWND window = support::PlaceRenderWindow(effect, {0, 0, 8, 8})->Handle();
    effect.SavedParentStyle = user::WS_CLIPCHILDREN;
    effect.DestroyRenderWindow();
    EXPECT_FALSE(user::IsWindow(window));
    EXPECT_EQ(effect.SavedParentStyle, 0u);
    EXPECT_EQ(effect.RenderWindow, nullptr);
}

// Remembers what it still held when it went.
class ObservedEffect : public ProbeEffect {
public:
    ObservedEffect(vcl::TComponent* owner, TTERenderWindow** heldAtEnd) : ProbeEffect(owner), heldAtEnd_(heldAtEnd) {}
    ~ObservedEffect() override { *heldAtEnd_ = RenderWindow; }

private:
    TTERenderWindow** heldAtEnd_;
};

// The control the window was made for owns it and may free it first: the prepared effect, owned
// by the form or by nothing, hears of it and forgets the window.
TEST(RenderWindow, ItsOwnerMayFreeItFirst) {
    for (const bool formOwnsTheEffect : {false, true}) {
        SCOPED_TRACE(formOwnsTheEffect ? "the form owns the effect" : "the effect has no owner");
        TransitionStage st;
        TTERenderWindow* heldAtEnd = nullptr;
        auto* effect = new ObservedEffect(formOwnsTheEffect ? st.form : nullptr, &heldAtEnd);
        ASSERT_TRUE(effect->PrepareTransition(st.form, kArea));
        delete effect->RenderWindow;
        EXPECT_EQ(effect->RenderWindow, nullptr);
        EXPECT_FALSE(effect->RenderWindowCreated);
        effect->DiscardPreparation();  // nothing left to take away
        if (!formOwnsTheEffect) delete effect;
    }
}

// The form going away takes the window and the effect with it, whichever it frees first (the
// last it took in goes first): the effect hears of a window gone before it, and takes away
// itself a window it still holds.
TEST(RenderWindow, TheFormFreesItWithTheEffect) {
    for (const bool windowFirst : {false, true}) {
        SCOPED_TRACE(windowFirst ? "the window goes first" : "the effect goes first");
        TransitionStage st;
        TTERenderWindow* heldAtEnd = reinterpret_cast<TTERenderWindow*>(1);
        auto* effect = new ObservedEffect(windowFirst ? st.form : nullptr, &heldAtEnd);
        ASSERT_TRUE(effect->PrepareTransition(st.form, kArea));
        if (!windowFirst) st.form->InsertComponent(effect);  // taken in after the window
        TTERenderWindow* window = effect->RenderWindow;
        const user::HWND windowHandle = window->Handle(), formHandle = st.form->Handle();
        delete st.form;
        EXPECT_EQ(RenderWindowCount(), 0);
        EXPECT_FALSE(user::IsWindow(windowHandle));
        EXPECT_FALSE(user::IsWindow(formHandle));
        EXPECT_EQ(heldAtEnd, windowFirst ? nullptr : window) << "what the effect still had to take away itself";
    }
}

}  // namespace
}  // namespace transitions::test
