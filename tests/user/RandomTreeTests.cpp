// Seeded random window trees: after every change, what each window's DC may touch is checked
// pixel by pixel against a slow reference built only from what the public calls report.
#include <algorithm>
#include <random>
#include <string>

#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

constexpr int kW = 40, kH = 30;

bool InShape(HWND w, POINT p) {
    RECT r;
    GetWindowRect(w, &r);
    if (!base::PtInRect(r, p)) return false;
    HRGN rgn = gdi::CreateRectRgn(0, 0, 0, 0);
    const bool has = GetWindowRgn(w, rgn) != ERROR;
    const bool inside = !has || gdi::PtInRegion(rgn, p.x - r.left, p.y - r.top);
    gdi::DeleteObject(rgn);
    return inside;
}

bool InClient(HWND w, POINT p) {
    RECT c;
    GetClientRect(w, &c);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    return base::PtInRect(base::OffsetRect(c, o.x, o.y), p);
}

bool Covers(HWND s, POINT p) {
    return (GetWindowLong(s, GWL_STYLE) & WS_VISIBLE) && InShape(s, p);
}

// Whether a client DC (or with `whole`, a window DC) of w may draw at screen point p.
bool Reference(HWND w, POINT p, bool whole) {
    if (!IsWindowVisible(w) || !InShape(w, p) || (!whole && !InClient(w, p))) return false;
    if (GetWindowLong(w, GWL_STYLE) & WS_CLIPCHILDREN)
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (Covers(c, p) && InClient(w, p)) return false;
    for (HWND c = w; c != GetDesktopWindow();) {
        HWND parent = GetAncestor(c, GA_PARENT);
        if (parent != GetDesktopWindow() && (!InClient(parent, p) || !InShape(parent, p))) return false;
        const bool clip = parent == GetDesktopWindow() || (GetWindowLong(c, GWL_STYLE) & WS_CLIPSIBLINGS);
        if (clip)
            for (HWND s = GetWindow(c, GW_HWNDPREV); s; s = GetWindow(s, GW_HWNDPREV))
                if (Covers(s, p)) return false;
        c = parent;
    }
    return true;
}

// Whiteness through a DC of `w` on a black screen reaches exactly the pixels the reference says.
::testing::AssertionResult DrawsWhereTheReferenceSays(Stage& st, HWND w, bool whole) {
    HDC screen = GetDC(nullptr);
    gdi::PatBlt(screen, 0, 0, kW, kH, gdi::BLACKNESS);
    ReleaseDC(nullptr, screen);
    HDC dc = whole ? GetWindowDC(w) : GetDC(w);
    gdi::PatBlt(dc, -100, -100, 300, 300, gdi::WHITENESS);
    ReleaseDC(w, dc);
    const support::Image reference =
        support::MakeImage(kW, kH, [&](int x, int y) { return Reference(w, {x, y}, whole) ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    return support::SameImage(whole ? "window_dc" : "client_dc", st.ScreenImage(), reference);
}

// One seeded run: nine windows (three top-level, each later one a child of an earlier one) with
// random styles and places, and the random changes the tests put them through. The order of the
// draws is part of what a seed means, so it is fixed here for both tests.
class RandomTreeRun {
public:
    enum class Change { Move, MoveWithOrWithoutRepaint, ShowOrHide, ToTopOrBottom, ClipStyle, Region, Border };

    explicit RandomTreeRun(unsigned seed) : rng_(seed) {}

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    RECT RandomRect() {
        const int x = Pick(-5, kW - 5), y = Pick(-5, kH - 5);
        return RECT{x, y, x + Pick(3, 25), y + Pick(3, 20)};
    }

    // Window i paints in colorOf(i).
    template <class ColorOf>
    void Build(ColorOf colorOf) {
        for (int i = 0; i < 9; ++i) {
            painters.push_back(std::make_unique<Painter>(colorOf(i)));
            HWND parent = i < 3 ? nullptr : windows[std::size_t(Pick(0, i - 1))];
            DWORD style = WS_VISIBLE | (parent ? WS_CHILD : WS_POPUP);
            if (Pick(0, 1)) style |= WS_CLIPSIBLINGS;
            if (Pick(0, 1)) style |= WS_CLIPCHILDREN;
            if (Pick(0, 3) == 0) style |= WS_BORDER;
            windows.push_back(MakeWindow(*painters.back(), style, RandomRect(), parent));
            ASSERT_NE(windows.back(), nullptr);
        }
    }

    HWND RandomWindow() { return windows[std::size_t(Pick(0, int(windows.size()) - 1))]; }

    // Applies the change to w and lets the paints run.
    void Apply(Change change, HWND w) {
        switch (change) {
            case Change::Move:
            case Change::MoveWithOrWithoutRepaint: {
                const RECT r = RandomRect();
                const bool repaint = change == Change::Move || Pick(0, 1) == 1;
                MoveWindow(w, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
                break;
            }
            case Change::ShowOrHide: ShowWindow(w, IsWindowVisible(w) ? SW_HIDE : SW_SHOWNA); break;
            case Change::ToTopOrBottom:
                SetWindowPos(w, Pick(0, 1) ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                break;
            case Change::ClipStyle:
                SetWindowLong(w, GWL_STYLE, GetWindowLong(w, GWL_STYLE) ^ (Pick(0, 1) ? WS_CLIPSIBLINGS : WS_CLIPCHILDREN));
                break;
            case Change::Region: {
                const RECT r = RandomRect();
                SetWindowRgn(w, Pick(0, 2) ? gdi::CreateRectRgn(r.left / 2, r.top / 2, r.right / 2, r.bottom / 2) : nullptr,
                             true);
                break;
            }
            case Change::Border:
                SetWindowLong(w, GWL_STYLE, GetWindowLong(w, GWL_STYLE) ^ WS_BORDER);
                SetWindowPos(w, nullptr, 0, 0, 0, 0,
                             SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                break;
        }
        st.Pump();
    }

    Stage st{TestScreen(base::PixelFormat::Bgrx32, 32, kW, kH)};
    std::vector<std::unique_ptr<Painter>> painters;  // after st: they let go of the windows first
    std::vector<HWND> windows;

private:
    std::mt19937 rng_;
};

TEST(RandomTree, DcClippingMatchesTheReferenceThroughRandomChanges) {
    using Change = RandomTreeRun::Change;
    constexpr Change kChanges[] = {Change::MoveWithOrWithoutRepaint, Change::ShowOrHide, Change::ToTopOrBottom,
                                   Change::ClipStyle,                Change::Region,     Change::Border};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomTreeRun run(seed);
        ASSERT_NO_FATAL_FAILURE(run.Build([](int) { return RGB(10, 10, 10); }));
        for (int step = 0; step < 25; ++step) {
            HWND w = run.RandomWindow();
            run.Apply(kChanges[run.Pick(0, 5)], w);
            for (HWND x : run.windows) {
                ASSERT_TRUE(DrawsWhereTheReferenceSays(run.st, x, false)) << "step " << step;
                ASSERT_TRUE(DrawsWhereTheReferenceSays(run.st, x, true)) << "step " << step;
            }
        }
    }
}

// What changes repaint must leave the screen as a repaint of everything would.
TEST(RandomTree, ExposureLeavesTheScreenAsAFullRepaintWould) {
    using Change = RandomTreeRun::Change;
    constexpr Change kChanges[] = {Change::Move, Change::ShowOrHide, Change::ToTopOrBottom, Change::Region,
                                   Change::Border};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomTreeRun run(seed);
        ASSERT_NO_FATAL_FAILURE(run.Build(
            [](int i) { return RGB(std::uint8_t(20 * i + 20), std::uint8_t(200 - 15 * i), 90); }));
        run.st.Pump();
        for (int step = 0; step < 25; ++step) {
            HWND w = run.RandomWindow();
            const int op = run.Pick(0, 4);
            run.Apply(kChanges[op], w);
            const support::Image after = run.st.ScreenImage();
            RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            run.st.Pump();
            ASSERT_TRUE(support::SameImage("seed_" + std::to_string(seed), after, run.st.ScreenImage()))
                << "step " << step << " op " << op << " window "
                << (std::find(run.windows.begin(), run.windows.end(), w) - run.windows.begin());
        }
    }
}

}  // namespace
}  // namespace user::test
