// CS_SAVEBITS: a window of such a class gives back the screen it covered when it goes, unless
// what lies beneath changed meanwhile. Beneath every case lies a window that never paints, so
// what the screen shows afterwards is exactly what was put back, or the popup's image when
// nothing was.
#include <functional>

#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// Checks what the screen shows once a popup of a CS_SAVEBITS class has gone. Frozen builds the
// scene: an 80 by 60 window that paints nothing, a pattern written straight onto the screen over
// it, and a popup shown on top. PutBack and Ghost then count the popup's pixels that show the
// pattern or the popup's own colour, and the tests compare a count with the full area, 40 * 30 =
// 1200. The stage is pumped after each change and before counting, so that pending paints have
// already run.
constexpr const char* kSavingClass = "SavingPopup";
constexpr RECT kPopup{20, 15, 60, 45};
constexpr COLORREF kPopupColor = RGB(0, 0, 200);

// Each pixel of the 80 by 60 area gets its own colour: x * 3 reaches at most 237 and y * 4 at most
// 236, so neither wraps in a byte. Blue is 90 here and 200 in kPopupColor, so no pixel can count
// for both PutBack and Ghost.
COLORREF Pattern(int x, int y) { return RGB(std::uint8_t(x * 3), std::uint8_t(y * 4), 90); }

struct Frozen {
    explicit Frozen(bool saveBits) {
        WNDCLASS wc;
        wc.lpszClassName = kSavingClass;
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = TestProc;
        RegisterClass(wc);
        // Must be set before MakeWindow, because the window is created visible and would otherwise
        // paint its colour.
        frozenP.freeze = true;
        frozen = MakeWindow(frozenP, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60});
        st.Pump();
        // What the frozen window keeps showing.
        HDC screen = GetDC(nullptr);
        // Written through the screen DC and not by a paint, so no window can draw it again: once
        // covered, it can come back only from saved bits.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) gdi::SetPixel(screen, x, y, Pattern(x, y));
        ReleaseDC(nullptr, screen);
        popupP.color = kPopupColor;
        // kTestClass is registered by now, since MakeWindow did that for the frozen window.
        const char* cls = saveBits ? kSavingClass : kTestClass;
        popupP.windows.push_back(CreateWindowEx(0, cls, "", WS_POPUP, kPopup.left, kPopup.top, kPopup.width(),
                                                kPopup.height(), nullptr, 0, &popupP));
        popup = popupP.windows.back();
        // The popup is created hidden and shown only here, so that the finished pattern is what it
        // covers.
        ShowWindow(popup, SW_SHOW);
        st.Pump();
    }
    // Pixels of the popup's rectangle showing the pattern, and showing the popup's colour.
    int PutBack() {
        int n = 0;
        for (int y = kPopup.top; y < kPopup.bottom; ++y)
            for (int x = kPopup.left; x < kPopup.right; ++x) n += st.ScreenPixel(x, y) == Pattern(x, y);
        return n;
    }
    int Ghost() {
        int n = 0;
        for (int y = kPopup.top; y < kPopup.bottom; ++y)
            for (int x = kPopup.left; x < kPopup.right; ++x) n += st.ScreenPixel(x, y) == kPopupColor;
        return n;
    }

    // The stage is declared first and so destroyed last: the painters need the desktop still there
    // to detach themselves from windows that outlive them.
    Stage st;
    Painter frozenP, popupP, otherP;
    HWND frozen = nullptr, popup = nullptr;
};

TEST(SavedBits, AWindowThatGoesGivesBackWhatItCoveredUnlessSomethingBeneathChanged) {
    // `meanwhile` runs while the popup is shown, `close` makes it go, and `putBack` picks which of
    // the two counts must be the full area.
    struct Case {
        const char* what;
        bool saveBits;
        std::function<void(Frozen&)> meanwhile;
        std::function<void(Frozen&)> close;
        bool putBack;
    };
    const auto destroy = [](Frozen& f) { DestroyWindow(f.popup); };
    const auto hide = [](Frozen& f) { ShowWindow(f.popup, SW_HIDE); };
    const auto nothing = [](Frozen&) {};
    const Case cases[] = {
        {"destroyed", true, nothing, destroy, true},
        {"hidden", true, nothing, hide, true},
        {"a class without the style", false, nothing, destroy, false},
        {"invalidated beneath", true, [](Frozen& f) { InvalidateRect(f.frozen, nullptr, true); }, destroy, false},
        {"invalidated beneath, elsewhere", true,
         [](Frozen& f) {
             // Ends at (10,10), short of the popup's corner at (20,15), so the saved part is not
             // affected.
             const RECT corner{0, 0, 10, 10};
             InvalidateRect(f.frozen, &corner, true);
         },
         destroy, true},
        {"a window shown beneath", true,
         [](Frozen& f) {
             f.otherP.freeze = true;
             // Lies wholly inside the popup's rectangle and starts hidden; the next call puts it
             // behind the popup and shows it in one step.
             HWND other = MakeWindow(f.otherP, WS_POPUP, {30, 20, 40, 30});
             SetWindowPos(other, f.popup, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
         },
         destroy, false},
        {"moved", true, [](Frozen& f) { MoveWindow(f.popup, 21, 15, 40, 30, true); }, destroy, false},
        {"hidden without redrawing", true,
         [](Frozen&) {},
         [](Frozen& f) {
             // SWP_NOREDRAW hides the popup without touching the screen, so its image is expected
             // to stay even though its class saves bits.
             SetWindowPos(f.popup, nullptr, 0, 0, 0, 0,
                          SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             // A later change elsewhere must not bring the old screen back either.
             InvalidateRect(f.frozen, nullptr, true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frozen f(c.saveBits);
        // Had the popup never drawn, the pattern would still be there and the put-back cases would
        // pass without proving anything.
        ASSERT_EQ(f.Ghost(), kPopup.width() * kPopup.height()) << "the popup painted itself";
        c.meanwhile(f);
        f.st.Pump();
        // Read after the pump, because a frozen window still counts its WM_PAINTs: the corner case
        // may add one that has nothing to do with closing.
        const int paintsBefore = f.frozenP.paints;
        c.close(f);
        f.st.Pump();
        const int all = kPopup.width() * kPopup.height();
        if (c.putBack) {
            EXPECT_EQ(f.PutBack(), all);
            EXPECT_EQ(f.frozenP.paints, paintsBefore) << "nothing beneath was asked to paint";
        } else {
            EXPECT_EQ(f.Ghost(), all) << "a frozen window beneath never paints: the popup's image stays";
        }
    }
}

TEST(SavedBits, StackedWindowsEachGiveBackTheirOwn) {
    Frozen f(true);
    Painter upperP{RGB(200, 0, 0)};
    HWND upper = CreateWindowEx(0, kSavingClass, "", WS_POPUP, 30, 20, 40, 30, nullptr, 0, &upperP);
    upperP.windows.push_back(upper);
    ShowWindow(upper, SW_SHOW);
    f.st.Pump();
    DestroyWindow(upper);
    f.st.Pump();
    // The lower popup is whole again where the upper one lay.
    EXPECT_EQ(f.Ghost(), kPopup.width() * kPopup.height());
    // This strip lay under the upper window, (30,20)-(70,50), but to the right of the lower popup,
    // which ends at x = 60. The pattern there must come from the upper window's own saved bits.
    for (int y = 20; y < 50; ++y)
        for (int x = 60; x < 70; ++x) ASSERT_EQ(f.st.ScreenPixel(x, y), Pattern(x, y)) << x << "," << y;
}

TEST(SavedBits, NoObjectIsLeftBehind) {
    // Counted with no stage alive, here and at the end, so that whatever the stages and their
    // windows create has to be gone again.
    const gdi::ObjectCounts before = gdi::LiveObjects();
    {
        Frozen f(true);
        DestroyWindow(f.popup);
        f.st.Pump();
    }
    {
        // Still shown when the desktop goes.
        Frozen f(true);
    }
    const gdi::ObjectCounts after = gdi::LiveObjects();
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_EQ(after.regions, before.regions);
}

}  // namespace
}  // namespace user::test
