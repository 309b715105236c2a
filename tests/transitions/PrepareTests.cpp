// Preparing a transition: where the render window goes and what it freezes, how the old look is
// taken, and what refuses or discards a preparation.
#include <gtest/gtest.h>

#include "platform/user/Guards.h"
#include "tests/transitions/TransitionStage.h"

namespace transitions::test {
namespace {

using capture::test::SameBitmap;

// Drives PrepareTransition on small forms and checks the result from two sides: the effect's own
// fields and what the window system and the screen report. A successful preparation creates a
// render window over the area, may store the old look in SrcImage, and sets both the effect's
// Prepared and the TransitionPrepared flag shared between effects. That shared flag is why a
// second effect is refused until the first calls DiscardPreparation. Discarding, or an error on
// the way, must undo the window, the flags and the style borrowed from the parent. Each test
// declares its stage before its effects, so the effects are destroyed while the stage still
// exists.
user::DWORD StyleOf(vcl::TWinControl* c) { return user::DWORD(user::GetWindowLong(c->Handle(), user::GWL_STYLE)); }

// The rectangle comes from the window system in screen coordinates, frame included, so it can be
// compared directly with ScreenRect, which the effect works out for itself.
base::RECT ScreenRectOf(user::HWND w) {
    base::RECT r{};
    user::GetWindowRect(w, &r);
    return r;
}

TEST(PrepareTransition, FreezesTheAreaUnderAWindowThatNeverPaintsAndCopiesItsOldLook) {
    TransitionStage st;
    ProbeEffect effect;
    const base::RECT rect{5, 4, 50, 40};
    // The reference copy has to be taken before PrepareTransition, while the form still shows its
    // old colour and nothing lies over it. Shifting the client rectangle by the form's top left
    // corner gives screen coordinates.
    const std::unique_ptr<vcl::TBitmap> before =
        capture::CaptureScreenRect(base::OffsetRect(rect, kFormBounds.left, kFormBounds.top), st.Format());
    ASSERT_TRUE(effect.PrepareTransition(st.form, rect));
    EXPECT_TRUE(effect.Prepared);
    EXPECT_TRUE(effect.RenderWindowCreated);
    EXPECT_TRUE(TransitionPrepared);
    EXPECT_EQ(effect.Control, st.form);
    EXPECT_EQ(effect.ControlRect, rect);
    EXPECT_EQ(effect.ScreenRect, base::OffsetRect(rect, kFormBounds.left, kFormBounds.top));

    TTERenderWindow* window = effect.RenderWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(user::GetClassName(window->Handle()), "TTERenderWindow");
    EXPECT_EQ(window->Caption(), "teRenderWindow");
    EXPECT_EQ(window->Owner(), st.form);
    EXPECT_EQ(window->Parent(), st.form);
    // The Visible property and the real window state differ on purpose: the property stays false
    // while IsWindowVisible reports true. Code that needs to know whether the window is on screen
    // must ask the window system.
    EXPECT_FALSE(window->Visible()) << "shown by a direct window call";
    EXPECT_TRUE(user::IsWindowVisible(window->Handle()));
    EXPECT_EQ(ScreenRectOf(window->Handle()), effect.ScreenRect);
    EXPECT_EQ(window->RenderPalette, nullptr);
    ASSERT_NE(effect.SrcImage, nullptr);
    EXPECT_TRUE(SameBitmap(*effect.SrcImage, *before, "prepare_before"));

    // The form repaints in its new colour everywhere but under the render window.
    st.form->SetColor(kNewColor);
    st.form->Invalidate();
    // Invalidating the render window itself, with erasing asked for, gives it every chance to
    // paint. Without this the frozen pixels below would prove little, as the window might just not
    // have been asked.
    user::InvalidateRect(window->Handle(), nullptr, true);
    st.Pump();
    // (Points off the panel.)
    EXPECT_EQ(st.FormPixel(2, 2), st.Shown(kNewColor));
    EXPECT_EQ(st.FormPixel(5, 4), st.Shown(kOldColor)) << "frozen";
    // The rectangle {5, 4, 50, 40} excludes its right and bottom edges: x = 49 is the last frozen
    // column, while x = 50 and y = 40 already show the new colour.
    EXPECT_EQ(st.FormPixel(49, 14), st.Shown(kOldColor)) << "frozen";
    EXPECT_EQ(st.FormPixel(50, 14), st.Shown(kNewColor));
    EXPECT_EQ(st.FormPixel(10, 40), st.Shown(kNewColor));
}

// Where the render window goes for a rectangle given in window coordinates (frame included).
TEST(PrepareTransition, AWindowRectangleBecomesAChildOfTheControlItsParentOrAPopup) {
    TransitionStage st;
    // A bordered form and a panel with a frame of its own.
    vcl::TForm* framed = st.MakeForm({30, 20, 100, 80}, vcl::TFormBorderStyle::bsSingle, kOldColor);
    auto* boxed = AddControl<vcl::TPanel>(framed, {5, 5, 45, 35});
    boxed->SetBorderStyle(vcl::TBorderStyle::bsSingle);
    auto* front = AddControl<vcl::TPanel>(framed, {50, 5, 60, 15});
    framed->Show();
    st.Pump();
    // The frame offsets are measured, not assumed, since their size depends on the system. The
    // asserts below make sure both frames exist; with a zero offset, client and window coordinates
    // would be the same and the cases could not be told apart.
    const base::POINT formFrame = capture::NonClientOffset(framed);
    const base::POINT panelFrame = capture::NonClientOffset(boxed);
    ASSERT_GT(formFrame.x, 0);
    ASSERT_GT(panelFrame.x, 0);

    // Inside the form's client area: a child of the form, in client coordinates.
    {
        ProbeEffect effect;
        effect.ClientCoordinates = false;
        // Adding the frame offset moves client point (2, 3) into window coordinates. The effect
        // must take the offset off again, so ControlRect comes back as {2, 3, 20, 30} whatever the
        // frame's width.
        const base::RECT r{formFrame.x + 2, formFrame.y + 3, formFrame.x + 20, formFrame.y + 30};
        ASSERT_TRUE(effect.PrepareTransition(framed, r));
        EXPECT_TRUE(effect.RectInClient);
        EXPECT_EQ(effect.RenderWindow->Parent(), framed);
        EXPECT_EQ(effect.ControlRect, (base::RECT{2, 3, 20, 30}));
        EXPECT_EQ(ScreenRectOf(effect.RenderWindow->Handle()), effect.ScreenRect);
        // The form's window starts at x = 30, so the area's left edge on screen is 30, plus the
        // frame, plus 2 pixels of client area.
        EXPECT_EQ(effect.ScreenRect.left, 30 + formFrame.x + 2);
    }
    // Over the panel's frame: a child of the form, directly in front of the panel.
    {
        ProbeEffect effect;
        effect.ClientCoordinates = false;
        // The rectangle is the panel's whole window, 40 by 30 with its frame. A child of the panel
        // would be clipped to the panel's client area and could not cover that frame, so the
        // render window has to become its sibling.
        ASSERT_TRUE(effect.PrepareTransition(boxed, {0, 0, 40, 30}));
        EXPECT_FALSE(effect.RectInClient);
        ASSERT_EQ(effect.RenderWindow->Parent(), framed);
        EXPECT_EQ(effect.ControlRect, (base::RECT{0, 0, 40, 30})) << "window coordinates of the panel";
        EXPECT_EQ(ScreenRectOf(effect.RenderWindow->Handle()), ScreenRectOf(boxed->Handle()));
        // Starting at -1 makes the assert below fail when the window is not among the form's
        // controls, and requiring more than 0 keeps index - 1 in range.
        int index = -1;
        for (int i = 0; i < framed->ControlCount(); ++i)
            if (framed->Controls(i) == effect.RenderWindow) index = i;
        ASSERT_GT(index, 0);
        // The control list runs from back to front: the panel, then the render window, then the
        // control that was already in front. The window system's order has to agree, which the
        // GW_HWNDNEXT check confirms, as it returns the next window further back.
        EXPECT_EQ(framed->Controls(index - 1), boxed);
        EXPECT_EQ(framed->Controls(index + 1), front);
        EXPECT_EQ(user::GetWindow(effect.RenderWindow->Handle(), user::GW_HWNDNEXT), boxed->Handle()) << "in front of it";
    }
    // Over a top-level form's frame: a popup directly in front of the form.
    {
        ProbeEffect effect;
        effect.ClientCoordinates = false;
        // The form has no parent that could hold a sibling, and a child could not cover its frame,
        // so a popup is the remaining choice. The rectangle is the full 70 by 60 window.
        ASSERT_TRUE(effect.PrepareTransition(framed, {0, 0, 70, 60}));
        TTERenderWindow* window = effect.RenderWindow;
        EXPECT_EQ(window->Parent(), nullptr);
        EXPECT_EQ(StyleOf(window), user::WS_POPUP | user::WS_VISIBLE);
        // For a popup, GetParent returns the owner and not a parent, so this does not contradict
        // the null Parent checked above.
        EXPECT_EQ(user::GetParent(window->Handle()), st.app.Handle()) << "owned by the application's window";
        EXPECT_EQ(user::GetWindow(window->Handle(), user::GW_HWNDNEXT), framed->Handle());
        EXPECT_EQ(ScreenRectOf(window->Handle()), (base::RECT{30, 20, 100, 80}));
    }
}

TEST(PrepareTransition, AGraphicControlIsFrozenThroughItsParent) {
    TransitionStage st;
    // A TImage has no window of its own, so nothing can be placed inside it. The form owns it and
    // frees it.
    auto* image = new vcl::TImage(st.form);
    image->SetBoundsRect({30, 20, 70, 50});
    image->SetParent(st.form);
    ProbeEffect effect;
    ASSERT_TRUE(effect.PrepareTransition(image, {2, 3, 12, 13}));
    EXPECT_EQ(effect.Control, st.form);
    // Control switches to the parent, and the rectangle moves with it: {2, 3, 12, 13} shifted by
    // the image's position (30, 20) gives {32, 23, 42, 33}.
    EXPECT_EQ(effect.ControlRect, (base::RECT{32, 23, 42, 33}));
    EXPECT_EQ(effect.RenderWindow->Parent(), st.form);
}

TEST(PrepareTransition, TheParentGetsClipChildrenForTheWindowsLifeOnlyWhenItLackedIt) {
    for (bool had : {false, true}) {
        SCOPED_TRACE(had ? "had it" : "lacked it");
        TransitionStage st;
        // The style is forced both ways, so the test does not depend on what the form was created
        // with.
        const user::DWORD original = had ? StyleOf(st.form) | user::WS_CLIPCHILDREN : StyleOf(st.form) & ~user::WS_CLIPCHILDREN;
        user::SetWindowLong(st.form->Handle(), user::GWL_STYLE, user::LONG_PTR(original));
        ProbeEffect effect;
        ASSERT_TRUE(effect.PrepareTransition(st.form, {0, 0, 10, 10}));
        EXPECT_TRUE(StyleOf(st.form) & user::WS_CLIPCHILDREN);
        // A saved style of 0 means there is nothing to give back. The old style is stored only
        // when the flag had to be added, and in both cases discarding leaves the parent with
        // exactly the style it had.
        EXPECT_EQ(effect.SavedParentStyle, had ? 0u : original);
        effect.DiscardPreparation();
        EXPECT_EQ(StyleOf(st.form), original);
        EXPECT_EQ(RenderWindowCount(), 0);
    }
}

TEST(PrepareTransition, APreparedEffectPreparesAnewAndASecondEffectIsRefused) {
    TransitionStage st;
    ProbeEffect first, second;
    ASSERT_TRUE(first.PrepareTransition(st.form, {0, 0, 10, 10}));
    // Preparing again with the same effect replaces its earlier preparation: there is still one
    // render window, and the new image is 30 - 5 = 25 pixels wide instead of 10.
    ASSERT_TRUE(first.PrepareTransition(st.form, {5, 5, 30, 30}));
    EXPECT_EQ(RenderWindowCount(), 1);
    ASSERT_NE(first.SrcImage, nullptr);
    EXPECT_EQ(first.SrcImage->Width(), 25) << "a new before image";

    // The refusal is a false result, not an exception, and it must leave both effects as they
    // were. Once the first effect discards its preparation, the same call succeeds.
    EXPECT_FALSE(second.PrepareTransition(st.form, {0, 0, 10, 10}));
    EXPECT_FALSE(second.Prepared);
    EXPECT_EQ(second.RenderWindow, nullptr);
    EXPECT_TRUE(first.Prepared) << "the first preparation is untouched";
    EXPECT_EQ(RenderWindowCount(), 1);
    first.DiscardPreparation();
    EXPECT_TRUE(second.PrepareTransition(st.form, {0, 0, 10, 10}));
}

TEST(PrepareTransition, RefusedWithoutAVisibleWindowOrWhenInactive) {
    // The first three flags are the setup and the last two the expected outcome. The outcomes are
    // separate because a disabled effect with FlickerFreeWhenDisabled still prepares and freezes
    // the area, but takes no before image.
    struct Case {
        const char* what;
        bool formShown;
        bool enabled;
        bool flickerFree;
        bool prepared;
        bool beforeImage;
    };
    const Case cases[] = {
        {"shown", true, true, false, true, true},
        {"hidden", false, true, false, false, false},
        {"disabled", true, false, false, false, false},
        {"disabled, flicker-free", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransitionStage st;
        // Hiding the form hides the panel with it. The panel's own setting is untouched, so the
        // refusal must come from the whole chain of parents and not just from the control asked
        // for.
        if (!c.formShown) st.form->Hide();
        ProbeEffect effect;
        effect.SetEnabled(c.enabled);
        effect.FlickerFreeWhenDisabled = c.flickerFree;
        EXPECT_EQ(effect.PrepareTransition(st.panel, {0, 0, 10, 10}), c.prepared);
        EXPECT_EQ(effect.Prepared, c.prepared);
        EXPECT_EQ(TransitionPrepared, c.prepared);
        EXPECT_EQ(RenderWindowCount(), c.prepared ? 1 : 0);
        EXPECT_EQ(effect.SrcImage != nullptr, c.beforeImage);
    }
}

// The before image comes from the screen or from painting the control, by the flags and by
// whether the area is covered. The screen carries a scribble the form does not paint, and a
// covering window may lie over part of the area: a screen copy shows both, a painting neither.
TEST(PrepareTransition, TheOldLookIsCopiedFromTheScreenUnlessItMustBePainted) {
    // The flags have an order of precedence. Forced screen capture beats forced painting; without
    // either, a covered or assumed covered area is painted, unless the effect cannot paint its
    // source, in which case the screen is copied with the cover in it.
    struct Case {
        const char* what;
        bool covered;
        bool forceScreen, forceWindow, assumeObscured, canPaint;
        bool fromScreen;
    };
    const Case cases[] = {
        {"uncovered", false, false, false, false, true, true},
        {"covered", true, false, false, false, true, false},
        {"covered, cannot paint", true, false, false, false, false, true},
        {"forced painting", false, false, true, false, true, false},
        {"forced screen wins", true, true, true, false, true, true},
        {"assumed covered", false, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransitionStage st;
        vcl::TForm* cover = nullptr;
        if (c.covered) {
            // The cover spans screen (60, 40) to (80, 60), well away from the scribble at (13,
            // 11). The two marks can therefore be checked independently.
            cover = st.MakeForm({60, 40, 80, 60}, vcl::TFormBorderStyle::bsNone, 0x0000FF);
            cover->Show();
            st.Pump();
        }
        {
            // The block releases the screen DC before the preparation starts. The pixel is drawn
            // straight onto the screen, so the form knows nothing of it and a painting of the form
            // cannot contain it.
            const user::WindowDC screen;
            gdi::SetPixel(screen.get(), kFormBounds.left + 3, kFormBounds.top + 3, base::RGB(255, 255, 0));
        }
        ProbeEffect effect;
        effect.ForceScreenCapture = c.forceScreen;
        effect.ForceWindowCapture = c.forceWindow;
        effect.AssumeObscured = c.assumeObscured;
        effect.canPaintSrc = c.canPaint;
        ASSERT_TRUE(effect.PrepareTransition(st.form, {0, 0, 80, 60}));
        ASSERT_NE(effect.SrcImage, nullptr);
        // Being obscured does not by itself decide the source: this holds also in the covered
        // cases that still copy the screen.
        EXPECT_EQ(effect.ControlObscured(), c.covered || c.assumeObscured);
        const base::COLORREF scribble = effect.SrcImage->Canvas().Pixel(3, 3);
        // The yellow set above as RGB(255, 255, 0) is 0x00FFFF as a colour value, since red is the
        // lowest byte.
        EXPECT_EQ(scribble == st.Shown(0x00FFFF), c.fromScreen) << std::hex << scribble;
        if (c.covered) {
            // Screen (75, 56): under the cover, off the panel.
            const base::COLORREF underCover = effect.SrcImage->Canvas().Pixel(65, 48);
            EXPECT_EQ(underCover, st.Shown(c.fromScreen ? 0x0000FF : kOldColor));
        }
    }
}

// An MDI child's old look is painted from the MDI client up to the child, which is left out
// (the look it comes onto), placed right also while the client has its edge (its client and
// window coordinates then differ): it equals the screen with the child hidden.
TEST(PrepareTransition, AnMdiChildsOldLookIsTheClientBeneathIt) {
    TransitionStage st;
    st.panel->Hide();
    st.form->SetFormStyle(vcl::TFormStyle::fsMDIForm);
    st.form->Hide();  // a new window for the new style: shown anew
    st.form->Show();
    // The MDI child style is set before the form is shown, and bounds count from the MDI client's
    // corner. CreateForm hands the new form back through c.
    const auto child = [&](const base::RECT& bounds, vcl::TColor color) {
        vcl::TForm* c = nullptr;
        st.app.CreateForm(vcl::TForm::StaticClass(), c);
        c->SetFormStyle(vcl::TFormStyle::fsMDIChild);
        c->SetColor(color);
        c->SetBoundsRect(bounds);
        c->Show();
        return c;
    };
    // The two children overlap, and the area prepared on the upper one reaches past x = 40, where
    // the lower one ends. The expected picture thus holds both the lower child and the bare
    // client, so a misplaced painting shows up.
    child({2, 2, 40, 35}, kOldColor);
    vcl::TForm* top = child({8, 6, 70, 50}, kNewColor);
    st.Pump();
    const user::HWND client = st.form->ClientHandle();
    // Without this edge the client's window and client coordinates would be equal, and an offset
    // error of the edge's width would go unnoticed.
    ASSERT_TRUE(user::GetWindowLong(client, user::GWL_EXSTYLE) & user::WS_EX_CLIENTEDGE);
    ProbeEffect effect;
    effect.ForceWindowCapture = true;
    ASSERT_TRUE(effect.PrepareTransition(top, {0, 0, 40, 30}));
    ASSERT_NE(effect.SrcImage, nullptr);
    const base::RECT area = effect.ScreenRect;
    // The effect has already painted its image, so the upper child can now be hidden. Pumping lets
    // the windows beneath repaint before the screen is copied for comparison.
    top->Hide();
    st.Pump();
    const std::unique_ptr<vcl::TBitmap> beneath = capture::CaptureScreenRect(area, st.Format());

    EXPECT_TRUE(capture::test::SameBitmap(*effect.SrcImage, *beneath, "prepare_mdi_child"));
}

TEST(PrepareTransition, AnEightBitOnePassRunTakesItsOldLookOnlyAtTheRun) {
    for (TTEPassSettingType passes : {teOnePass, teTwoPasses}) {
        SCOPED_TRACE(int(passes));
        TransitionStage st(kPalette);
        ProbeEffect effect;
        effect.PassSetting = passes;
        ASSERT_EQ(effect.GetPixelFormat(), capture::tepf8Bit);
        ASSERT_TRUE(effect.PrepareTransition(st.form, {0, 0, 40, 30}));
        // With an 8-bit format, a one-pass run leaves SrcImage null after preparing, while a
        // two-pass run already has it. The check after RunTransition shows that the one-pass run
        // still gets its source image in time.
        EXPECT_EQ(effect.SrcImage != nullptr, passes == teTwoPasses);
        effect.RunTransition();
        ASSERT_FALSE(effect.passes.empty());
        ASSERT_NE(effect.passes.front().src, nullptr) << "the run took it";
    }
}

TEST(PrepareTransition, AnEffectThatNeedsNoBeforeImageNeverTakesOne) {
    TransitionStage st;
    ProbeEffect effect;
    // Later code must accept a null source here: neither the preparation nor the run fills it in,
    // and the single recorded pass receives null.
    effect.needSrc = false;
    ASSERT_TRUE(effect.PrepareTransition(st.form, {0, 0, 40, 30}));
    EXPECT_EQ(effect.SrcImage, nullptr);
    effect.RunTransition();
    ASSERT_EQ(effect.passes.size(), 1u);
    EXPECT_EQ(effect.passes[0].src, nullptr);
}

// A control that cannot paint itself.
class BrokenPanel : public vcl::TPanel {
public:
    explicit BrokenPanel(vcl::TComponent* owner) : vcl::TPanel(owner) {}
    // Starts false so that the panel can paint normally while the stage is set up; the test
    // switches it on just before preparing.
    bool broken = false;

protected:
    void Paint() override {
        if (broken) throw base::Exception("cannot paint");
        vcl::TPanel::Paint();
    }
};

TEST(PrepareTransition, AnErrorWhileTakingTheOldLookDiscardsThePreparation) {
    TransitionStage st;
    auto* broken = AddControl<BrokenPanel>(st.form, {5, 5, 15, 15});
    st.Pump();
    broken->broken = true;
    // Clearing the flag first forces the preparation to add it to the form. The style check at the
    // end then proves that the failed preparation gave the old style back.
    const user::DWORD style = StyleOf(st.form) & ~user::WS_CLIPCHILDREN;
    user::SetWindowLong(st.form->Handle(), user::GWL_STYLE, user::LONG_PTR(style));
    ProbeEffect effect;
    // A screen copy would never call Paint, so painting has to be forced for the exception to
    // arise.
    effect.ForceWindowCapture = true;
    // The exception reaches the caller instead of becoming a false result, but only after the
    // cleanup: no flag, window or changed style may be left behind, or later preparations would be
    // refused.
    EXPECT_THROW(effect.PrepareTransition(st.form, {0, 0, 40, 30}), base::Exception);
    EXPECT_FALSE(effect.Prepared);
    EXPECT_FALSE(TransitionPrepared);
    EXPECT_EQ(effect.RenderWindow, nullptr);
    EXPECT_EQ(RenderWindowCount(), 0);
    EXPECT_EQ(StyleOf(st.form), style);
    EXPECT_TRUE(ImportsAreTheSystems());
}

TEST(RenderWindow, NeverErasesNorPaintsAndIsAnOwnedPopupWithoutAParent) {
    TransitionStage st;
    // The form is passed as owner, not parent. With no parent set, the window is created as a
    // popup owned by the application's window, and it is not yet visible.
    auto* window = new TTERenderWindow(st.form);
    window->SetBoundsRect({20, 20, 40, 40});
    const user::HWND h = window->Handle();
    EXPECT_EQ(StyleOf(window), user::WS_POPUP);
    EXPECT_EQ(user::GetParent(h), st.app.Handle());
    EXPECT_EQ(window->Color(), vcl::clPurple);
    // Answering 1 tells the system that the background has been dealt with, so it fills in nothing
    // and the window's purple colour does not reach the screen.
    EXPECT_EQ(user::SendMessage(h, user::WM_ERASEBKGND, 0, 0), 1);
    // The pixel is read before the window is shown; (25, 25) lies inside its bounds {20, 20, 40,
    // 40}. Showing and invalidating it must leave that pixel alone.
    const base::COLORREF under = st.ScreenPixel(25, 25);
    user::ShowWindow(h, user::SW_SHOWNA);
    user::InvalidateRect(h, nullptr, true);
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(25, 25), under) << "what the screen held stays";
}

}  // namespace
}  // namespace transitions::test
