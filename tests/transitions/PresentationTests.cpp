// Frame presentation and abort checks on a render window placed on a headless screen.
#include <gtest/gtest.h>

#include "platform/gdi/Guards.h"
#include "tests/support/Images.h"
#include "tests/support/TransitionPass.h"
#include "transitions/TransEff.h"

namespace {

using namespace transitions;
using support::Stage;

// Copies known frames to a render window on a headless screen with UpdateRenderWindow, then posts
// input and moves a clock to test CheckAbort. Presenting builds the common start for both: a
// screen in one old colour, a placed window and a frame whose colours depend on position.
// Comparing the screen with that frame therefore reveals which parts were copied and whether they
// landed in the right place. The presentation tests also follow the update and excluded
// rectangles, which each call moves into their Last counterparts and empties. The abort tests look
// at what is left in the message queue, as a check can consume keys.
class PlainEffect : public TTransitionEffect {
public:
    PlainEffect() : TTransitionEffect(nullptr) {}
};

// Each pixel of the 40 by 30 frame gets its own colour, from (10, 20, 99) at the corner to (49,
// 49, 99), so a shifted copy cannot pass for a correct one. The blue value 99 also keeps all of
// them apart from kOld.
base::COLORREF FrameColor(int x, int y) { return base::RGB(std::uint8_t(10 + x), std::uint8_t(20 + y), 99); }
constexpr base::COLORREF kOld = base::RGB(1, 2, 3);

// Holds one effect ready to present. The stage is declared first, so it is built before the effect
// and outlives it. The frame bitmap belongs to this struct; the effect is merely pointed at it.
struct Presenting {
    Presenting() {
        support::ReadyForPasses(stage);
        window = support::PlaceRenderWindow(effect, {10, 5, 50, 35});
        // The screen under the window shows the "old look".
        gdi::HDC screen = user::GetDC(nullptr);
        gdi::HBRUSH brush = gdi::CreateSolidBrush(kOld);
        // The old colour is put on the screen after the window is placed, so the window's area
        // holds it too when a test begins.
        base::RECT all{0, 0, 64, 48};
        gdi::FillRect(screen, all, brush);
        gdi::DeleteObject(brush);
        user::ReleaseDC(nullptr, screen);
        frame = support::ScreenBitmap(40, 30, FrameColor);
        effect.FrameBitmap = frame.get();
        // Setting up may already have presented something. Clearing the count lets a test expect
        // exactly the presents it causes.
        stage.host.ClearPresents();
    }
    // The window shows the frame exactly inside `areas` (window coordinates) and the old look
    // everywhere else.
    ::testing::AssertionResult ShowsFrameIn(const std::vector<base::RECT>& areas) {
        // An empty list of areas expects the old look throughout. PtInRect leaves out the right
        // and bottom edges, so {10, 10, 20, 30} stands for columns 10 to 19 and rows 10 to 29.
        const auto expected = support::MakeImage(40, 30, [&](int x, int y) {
            for (const base::RECT& r : areas)
                if (base::PtInRect(r, {x, y})) return FrameColor(x, y);
            return kOld;
        });
        return support::SameImage("render_window", stage.ScreenImage({10, 5, 50, 35}), expected);
    }

    Stage stage{support::PassScreen()};
    PlainEffect effect;
    TTERenderWindow* window;
    std::unique_ptr<vcl::TBitmap> frame;
};

TEST(UpdateRenderWindow, CopiesTheUpdateRectThenEmptiesIt) {
    Presenting p;
    p.effect.UpdateRect = {10, 10, 20, 30};
    p.effect.UpdateRenderWindow(false);
    EXPECT_TRUE(p.ShowsFrameIn({{10, 10, 20, 30}}));
    // Emptying the rectangle matters for the next frame: a leftover would limit that copy too,
    // while an empty one means the whole frame.
    EXPECT_TRUE(base::IsRectZero(p.effect.UpdateRect));
    EXPECT_EQ(p.effect.LastUpdateRect, (base::RECT{10, 10, 20, 30}));
    EXPECT_EQ(p.stage.host.PresentCount(), 1) << "one present per frame";
}

TEST(UpdateRenderWindow, AnEmptyUpdateRectOrFullCopiesTheWholeFrame) {
    for (bool full : {false, true}) {
        Presenting p;
        // The 1 by 1 rectangle would show up as a single copied pixel if the full flag did not
        // override it.
        if (full) p.effect.UpdateRect = {0, 0, 1, 1};
        p.effect.UpdateRenderWindow(full);
        EXPECT_TRUE(p.ShowsFrameIn({{0, 0, 40, 30}})) << full;
    }
}

TEST(UpdateRenderWindow, WithoutAFrameBitmapOnlyMovesTheRectangles) {
    Presenting p;
    // Without a bitmap there is nothing to copy, but the rectangles still have to move on, so that
    // the next frame does not start with stale ones.
    p.effect.FrameBitmap = nullptr;
    p.effect.UpdateRect = {1, 2, 3, 4};
    p.effect.ExcludedRect = {5, 6, 7, 8};
    p.effect.UpdateRenderWindow(false);
    EXPECT_TRUE(p.ShowsFrameIn({}));
    EXPECT_EQ(p.effect.LastUpdateRect, (base::RECT{1, 2, 3, 4}));
    EXPECT_EQ(p.effect.LastExcludedRect, (base::RECT{5, 6, 7, 8}));
    EXPECT_TRUE(base::IsRectZero(p.effect.UpdateRect));
    EXPECT_TRUE(base::IsRectZero(p.effect.ExcludedRect));
}

TEST(UpdateRenderWindow, TheExcludedRectStaysOldAndTheClipIsRemovedAfterwards) {
    Presenting p;
    p.effect.ExcludedRect = {0, 0, 10, 10};
    p.effect.UpdateRenderWindow(false);
    // Leaving out the 10 by 10 corner of the 40 by 30 frame gives an L shape: the strip to the
    // right of the corner, and the full width below it.
    EXPECT_TRUE(p.ShowsFrameIn({{10, 0, 40, 10}, {0, 10, 40, 30}}));
    // The next copy is not clipped any more.
    p.effect.UpdateRenderWindow(false);
    EXPECT_TRUE(p.ShowsFrameIn({{0, 0, 40, 30}}));
}

TEST(UpdateRenderWindow, DirtyRectanglesAreCopiedOneByOneOnlyFromTwoOn) {
    // The list decides what is copied from two rectangles on. With none or one, the usual choice
    // applies, which is the whole frame here because UpdateRect is empty.
    struct Case {
        std::vector<base::RECT> rects;
        std::vector<base::RECT> shown;
    };
    const Case cases[] = {{{}, {{0, 0, 40, 30}}},
                          {{{0, 0, 5, 5}}, {{0, 0, 40, 30}}},  // one rectangle: the chosen area instead
                          {{{0, 0, 5, 5}, {20, 20, 30, 25}}, {{0, 0, 5, 5}, {20, 20, 30, 25}}}};
    for (const Case& c : cases) {
        Presenting p;
        TFCDirtyRects rects;
        for (const auto& r : c.rects) rects.Add(r);
        p.effect.DirtyRects = &rects;
        p.effect.UpdateRenderWindow(false);
        EXPECT_TRUE(p.ShowsFrameIn(c.shown)) << c.rects.size() << " rectangles";
        // The list is emptied also when its single rectangle was not used for the copy.
        EXPECT_EQ(rects.Count(), 0) << "AutoClear empties the list";
        // The list is a local that goes away before p does, so the effect must let go of it first.
        p.effect.DirtyRects = nullptr;
    }
}

TEST(UpdateRenderWindow, NothingIsCopiedWhileUpdatesAreDisabled) {
    Presenting p;
    p.effect.UpdateEnabled = false;
    p.effect.UpdateRect = {1, 1, 2, 2};
    // Disabled updates win even over a full copy. The rectangle still moves to LastUpdateRect, as
    // it does without a frame bitmap.
    p.effect.UpdateRenderWindow(true);
    EXPECT_TRUE(p.ShowsFrameIn({}));
    EXPECT_EQ(p.effect.LastUpdateRect, (base::RECT{1, 1, 2, 2}));
}

// The render window's DC has a clip and a palette of its own when a frame is copied through the
// render palette, with and without a part left out: the copy keeps inside that clip, and the DC
// gets both back as they were.
TEST(CopyToRenderWindow, GivesTheDcBackTheClipAndPaletteItHad) {
    gdi::LOGPALETTE log;
    log.palNumEntries = 1;
    log.palPalEntry[0] = {10, 20, 30, 0};
    for (const base::RECT excluded : {base::RECT{}, base::RECT{0, 0, 10, 10}}) {
        SCOPED_TRACE(base::IsRectZero(excluded) ? "nothing left out" : "a part left out");
        Presenting p;
        const gdi::HDC dc = p.window->Canvas()->Handle();
        const gdi::OwnedObject<gdi::HPALETTE> own(gdi::CreatePalette(log)), render(gdi::CreatePalette(log));
        // The clip of 30 by 20 is smaller than the 40 by 30 frame, so a copy that replaced the
        // clip instead of narrowing it would show beyond it.
        const gdi::OwnedObject<gdi::HRGN> clip(gdi::CreateRectRgn(0, 0, 30, 20));
        gdi::SelectClipRgn(dc, clip.get());
        gdi::SelectPalette(dc, own.get(), true);
        p.window->RenderPalette = render.get();

        p.effect.ExcludedRect = excluded;
        p.effect.UpdateRenderWindow(false);
        // With the corner left out, the visible part is the clip minus the excluded rectangle:
        // {10, 0, 30, 10} beside the corner and {0, 10, 30, 20} below it.
        if (base::IsRectZero(excluded)) EXPECT_TRUE(p.ShowsFrameIn({{0, 0, 30, 20}}));
        else EXPECT_TRUE(p.ShowsFrameIn({{10, 0, 30, 10}, {0, 10, 30, 20}}));
        EXPECT_EQ(gdi::GetCurrentPalette(dc), own.get());
        const gdi::OwnedObject<gdi::HRGN> now(gdi::CreateRectRgn(0, 0, 0, 0));
        // A result of 1 means that the DC has a clip region; 0 would mean that it was dropped. The
        // region is then compared with the original by shape.
        ASSERT_EQ(gdi::GetClipRgn(dc, now.get()), 1);
        EXPECT_TRUE(gdi::EqualRgn(now.get(), clip.get()));

        // The DC and the window must stop using the palettes before their owners delete them at
        // the end of the loop body, since a palette should not be deleted while selected.
        gdi::SelectPalette(dc, gdi::GetStockPalette(), true);
        gdi::SelectClipRgn(dc, nullptr);
        p.window->RenderPalette = nullptr;
    }
}

// ---- CheckAbort ----

user::LPARAM PointParam(int x, int y) { return user::LPARAM(std::uint16_t(x) | std::uint32_t(std::uint16_t(y)) << 16); }

TEST(CheckAbort, WithNothingEnabledTouchesNeitherQueueNorStopwatch) {
    Presenting p;
    // Key 27 is Esc, which would abort if AbortOnEscape were on. Finding it still queued shows
    // that a check with nothing enabled leaves the application's input alone.
    user::PostMessage(p.window->Handle(), user::WM_KEYDOWN, 27, 0);
    p.effect.CheckAbort(false);
    EXPECT_FALSE(p.effect.Aborted);
    EXPECT_TRUE(p.effect.AbortChrono->Stopped) << "the stopwatch was not started";
    user::MSG msg;
    EXPECT_TRUE(user::PeekMessage(&msg, nullptr, user::WM_KEYDOWN, user::WM_KEYDOWN, user::PM_REMOVE))
        << "the key-down is still queued";
}

TEST(CheckAbort, EscAfterAnotherKeyAbortsAndTheFirstKeyIsLost) {
    Presenting p;
    p.effect.AbortOnEscape = true;
    user::PostMessage(p.window->Handle(), user::WM_KEYDOWN, 'A', 0);
    user::PostMessage(p.window->Handle(), user::WM_KEYDOWN, 27, 0);
    user::PostMessage(p.window->Handle(), user::WM_KEYDOWN, 'B', 0);
    // The check takes key-downs from the queue in order: 'A' is dropped, Esc sets Aborted and ends
    // the search, and 'B' stays for whoever reads the queue next.
    p.effect.CheckAbort(false);
    EXPECT_TRUE(p.effect.Aborted);
    user::MSG msg;
    ASSERT_TRUE(user::PeekMessage(&msg, nullptr, user::WM_KEYDOWN, user::WM_KEYDOWN, user::PM_REMOVE));
    EXPECT_EQ(msg.wParam, user::WPARAM('B')) << "the check stops at Esc";
    EXPECT_FALSE(user::PeekMessage(&msg, nullptr, user::WM_KEYDOWN, user::WM_KEYDOWN, user::PM_REMOVE));
}

TEST(CheckAbort, AnotherKeyAloneIsLostAndDoesNotAbort) {
    Presenting p;
    p.effect.AbortOnEscape = true;
    user::PostMessage(p.window->Handle(), user::WM_KEYDOWN, 'A', 0);
    // The loss is a cost of looking for Esc: keys are removed in order to be examined and are not
    // put back, even when no Esc follows.
    p.effect.CheckAbort(false);
    EXPECT_FALSE(p.effect.Aborted);
    user::MSG msg;
    EXPECT_FALSE(user::PeekMessage(&msg, nullptr, user::WM_KEYDOWN, user::WM_KEYDOWN, user::PM_REMOVE));
}

TEST(CheckAbort, AClickOnTheRenderWindowAborts) {
    Presenting p;
    p.effect.AbortOnClick = true;
    // The first check shows that enabling the option does not abort by itself; it takes the click,
    // posted to the render window at (3, 3).
    p.effect.CheckAbort(false);
    EXPECT_FALSE(p.effect.Aborted);
    user::PostMessage(p.window->Handle(), user::WM_LBUTTONDOWN, 0, PointParam(3, 3));
    p.effect.CheckAbort(false);
    EXPECT_TRUE(p.effect.Aborted);
}

TEST(CheckAbort, ThrottledChecksWaitForTheInterval) {
    Presenting p;
    // With no automatic step, time passes only through AdvanceMs, which makes the limit testable
    // to the millisecond.
    p.stage.clock.SetAutoStep(0);
    int queries = 0;
    p.effect.OnAbortQuery = [&queries](vcl::TObject* sender, TTransitionEffect* effect, bool& abort) {
        EXPECT_EQ(sender, effect);
        ++queries;
        abort = false;
    };
    // The stopwatch is started by hand, so the throttled checks have a known start to measure
    // from.
    p.effect.AbortChrono->Start();
    p.stage.clock.AdvanceMs(299);
    p.effect.CheckAbort(true);
    EXPECT_EQ(queries, 0) << "299 ms is not more than 300";
    // At 299 + 2 = 301 ms the interval of 300 is exceeded and the query runs. The stopwatch then
    // starts over, so 100 ms later a throttled check is still too early.
    p.stage.clock.AdvanceMs(2);
    p.effect.CheckAbort(true);
    EXPECT_EQ(queries, 1);
    p.stage.clock.AdvanceMs(100);
    p.effect.CheckAbort(true);
    EXPECT_EQ(queries, 1) << "the check restarted the stopwatch";
    p.effect.CheckAbort(false);
    EXPECT_EQ(queries, 2) << "an unthrottled check always runs";
}

TEST(CheckAbort, AnAbortQueryIsNotAskedAgainOnceItAborted) {
    Presenting p;
    int queries = 0;
    p.effect.OnAbortQuery = [&queries](vcl::TObject*, TTransitionEffect*, bool& abort) {
        ++queries;
        abort = true;
    };
    p.effect.CheckAbort(false);
    // Aborted is already set by the first call, so the handler is not asked again and cannot take
    // the abort back.
    p.effect.CheckAbort(false);
    p.effect.CheckAbort(false);
    EXPECT_TRUE(p.effect.Aborted);
    EXPECT_EQ(queries, 1);
}

}  // namespace
