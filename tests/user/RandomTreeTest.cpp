// Seeded random window trees: after every change, what each window's DC may touch is checked
// pixel by pixel against a slow reference built only from what the public calls report.
#include <algorithm>
#include <random>
#include <string>

#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// The screen is small because each check visits all 1200 pixels. 12 seeds, 25 steps and 9 windows
// with two DCs each make 5400 checks, about 6.5 million calls of Reference.
constexpr int kW = 40, kH = 30;

// Tells whether screen point p lies in the window's rectangle and in its region, if it has one.
// The rectangle is tested first, so a region reaching beyond it adds nothing.
bool InShape(HWND w, POINT p) {
    RECT r;
    GetWindowRect(w, &r);
    if (!base::PtInRect(r, p)) return false;
    HRGN rgn = gdi::CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist and returns ERROR when the window
    // has none; the whole rectangle then counts. The region is relative to the window's corner,
    // hence the subtraction on the next line.
    const bool has = GetWindowRgn(w, rgn) != ERROR;
    const bool inside = !has || gdi::PtInRegion(rgn, p.x - r.left, p.y - r.top);
    gdi::DeleteObject(rgn);
    return inside;
}

// Moves the client rectangle to screen coordinates before the test. Parents and regions are not
// looked at here; Reference adds them.
bool InClient(HWND w, POINT p) {
    RECT c;
    GetClientRect(w, &c);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    return base::PtInRect(base::OffsetRect(c, o.x, o.y), p);
}

// Looks at the window's own WS_VISIBLE bit and not at its ancestors. That is enough because
// Reference has already found w visible, so the parents of all the windows it passes in are
// visible too.
bool Covers(HWND s, POINT p) {
    return (GetWindowLong(s, GWL_STYLE) & WS_VISIBLE) && InShape(s, p);
}

// Whether a client DC (or with `whole`, a window DC) of w may draw at screen point p.
bool Reference(HWND w, POINT p, bool whole) {
    if (!IsWindowVisible(w) || !InShape(w, p) || (!whole && !InClient(w, p))) return false;
    // A child takes pixels away just where it lies inside the client area of w, since it cannot
    // show over the frame of its parent.
    if (GetWindowLong(w, GWL_STYLE) & WS_CLIPCHILDREN)
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (Covers(c, p) && InClient(w, p)) return false;
    // Climbs from w to the desktop. At each level p must be inside the parent's client area and
    // shape, and no window above c among its siblings may cover it where c clips siblings.
    for (HWND c = w; c != GetDesktopWindow();) {
        HWND parent = GetAncestor(c, GA_PARENT);
        if (parent != GetDesktopWindow() && (!InClient(parent, p) || !InShape(parent, p))) return false;
        // Top-level windows give way to the ones above them whatever their style. For a child, its
        // own WS_CLIPSIBLINGS decides, not that of the sibling covering it.
        const bool clip = parent == GetDesktopWindow() || (GetWindowLong(c, GWL_STYLE) & WS_CLIPSIBLINGS);
        if (clip)
            for (HWND s = GetWindow(c, GW_HWNDPREV); s; s = GetWindow(s, GW_HWNDPREV))
                if (Covers(s, p)) return false;
        c = parent;
    }
    return true;
}

// Blackens the screen, floods it with white through the DC under test, and counts the pixels where
// white and Reference disagree. It leaves the screen spoilt, which does no harm as each call
// starts by blackening it again.
int Mismatches(Stage& st, HWND w, bool whole) {
    HDC screen = GetDC(nullptr);
    gdi::PatBlt(screen, 0, 0, kW, kH, gdi::BLACKNESS);
    ReleaseDC(nullptr, screen);
    HDC dc = whole ? GetWindowDC(w) : GetDC(w);
    // The rectangle reaches far beyond the window on all sides, so the clipping of the DC decides
    // what turns white and not the size of the fill.
    gdi::PatBlt(dc, -100, -100, 300, 300, gdi::WHITENESS);
    ReleaseDC(w, dc);
    int bad = 0;
    // A pixel counts as wrong both ways: white where drawing is not allowed, or still black where
    // it is.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            bad += (st.Screen(x, y) == RGB(255, 255, 255)) != Reference(w, {x, y}, whole);
    return bad;
}

TEST(RandomTree, DcClippingMatchesTheReferenceThroughRandomChanges) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A fixed seed lets a failure be run again. The standard does not fix the algorithm of
        // uniform_int_distribution, so another standard library may build other trees from the
        // same seed.
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        Stage st(SmallScreen(base::PixelFormat::Bgrx32, 32, kW, kH));
        // The windows are made with references to the painters, so each painter sits behind a
        // unique_ptr and keeps its address when the vector grows.
        std::vector<std::unique_ptr<Painter>> painters;
        std::vector<HWND> windows;
        auto randomStyle = [&] {
            DWORD s = WS_VISIBLE;
            if (pick(0, 1)) s |= WS_CLIPSIBLINGS;
            if (pick(0, 1)) s |= WS_CLIPCHILDREN;
            if (pick(0, 3) == 0) s |= WS_BORDER;
            return s;
        };
        auto randomRect = [&] {
            // The corner may lie 5 pixels off the left or top edge, and the size may carry the
            // window past the right or bottom one, so clipping at the screen's edges is covered
            // too.
            const int x = pick(-5, kW - 5), y = pick(-5, kH - 5);
            return RECT{x, y, x + pick(3, 25), y + pick(3, 20)};
        };
        for (int i = 0; i < 9; ++i) {
            painters.push_back(std::make_unique<Painter>(RGB(10, 10, 10)));
            // The first three windows are top-level; each later one picks any earlier window as
            // parent, so the parent exists and the tree can grow several levels deep.
            HWND parent = i < 3 ? nullptr : windows[std::size_t(pick(0, i - 1))];
            const DWORD style = randomStyle() | (parent ? WS_CHILD : WS_POPUP);
            windows.push_back(st.Make(*painters.back(), style, randomRect(), parent));
            ASSERT_NE(windows.back(), nullptr);
        }
        for (int step = 0; step < 25; ++step) {
            HWND w = windows[std::size_t(pick(0, int(windows.size()) - 1))];
            switch (pick(0, 5)) {
                case 0: {
                    const RECT r = randomRect();
                    // The repaint flag can be random here because this test checks where a DC may
                    // draw, not what the windows last painted.
                    MoveWindow(w, r.left, r.top, r.right - r.left, r.bottom - r.top, pick(0, 1) == 1);
                    break;
                }
                // IsWindowVisible also looks at the ancestors, so a window under a hidden parent
                // takes the SW_SHOWNA branch even if its own bit is set.
                case 1: ShowWindow(w, IsWindowVisible(w) ? SW_HIDE : SW_SHOWNA); break;
                case 2:
                    SetWindowPos(w, pick(0, 1) ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                    break;
                case 3:
                    // The exclusive or flips one of the two clip styles. No SetWindowPos follows,
                    // so the next DC has to go by the new style without one.
                    SetWindowLong(w, GWL_STYLE,
                                  GetWindowLong(w, GWL_STYLE) ^ (pick(0, 1) ? WS_CLIPSIBLINGS : WS_CLIPCHILDREN));
                    break;
                case 4: {
                    const RECT r = randomRect();
                    // Two times in three the window gets a region, otherwise null removes the one
                    // it had. Halving keeps the region small: x from 7 to 20 becomes 3 to 10,
                    // counted from the window's corner.
                    SetWindowRgn(w, pick(0, 2) ? gdi::CreateRectRgn(r.left / 2, r.top / 2, r.right / 2, r.bottom / 2) : nullptr,
                                 true);
                    break;
                }
                default:
                    SetWindowLong(w, GWL_STYLE, GetWindowLong(w, GWL_STYLE) ^ WS_BORDER);
                    // A new border changes the client area, and SWP_FRAMECHANGED has it worked out
                    // again; the other flags keep place, size and order.
                    SetWindowPos(w, nullptr, 0, 0, 0, 0,
                                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                    break;
            }
            // Pending paints run now, so that none is left to draw over the black and white of the
            // checks.
            st.Pump();
            // Hidden windows are checked as well: Reference allows them no pixel, so their DCs
            // must draw nothing.
            for (HWND x : windows) {
                ASSERT_EQ(Mismatches(st, x, false), 0) << "client DC, step " << step;
                ASSERT_EQ(Mismatches(st, x, true), 0) << "window DC, step " << step;
            }
        }
    }
}

// Pixels are stored row by row, so index i stands for (i % kW, i / kW), which the failure text
// relies on.
std::vector<COLORREF> Snapshot(Stage& st) {
    std::vector<COLORREF> px;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) px.push_back(st.Screen(x, y));
    return px;
}

// What changes repaint must leave the screen as a repaint of everything would.
TEST(RandomTree, ExposureLeavesTheScreenAsAFullRepaintWould) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        Stage st(SmallScreen(base::PixelFormat::Bgrx32, 32, kW, kH));
        std::vector<std::unique_ptr<Painter>> painters;
        std::vector<HWND> windows;
        auto randomRect = [&] {
            const int x = pick(-5, kW - 5), y = pick(-5, kH - 5);
            return RECT{x, y, x + pick(3, 25), y + pick(3, 20)};
        };
        for (int i = 0; i < 9; ++i) {
            // Each window has its own colour, from (20, 200, 90) for the first to (180, 80, 90)
            // for the ninth, so a pixel left over from the wrong window shows up.
            painters.push_back(std::make_unique<Painter>(RGB(std::uint8_t(20 * i + 20), std::uint8_t(200 - 15 * i), 90)));
            HWND parent = i < 3 ? nullptr : windows[std::size_t(pick(0, i - 1))];
            DWORD style = WS_VISIBLE | (parent ? WS_CHILD : WS_POPUP);
            if (pick(0, 1)) style |= WS_CLIPSIBLINGS;
            if (pick(0, 1)) style |= WS_CLIPCHILDREN;
            if (pick(0, 3) == 0) style |= WS_BORDER;
            windows.push_back(st.Make(*painters.back(), style, randomRect(), parent));
        }
        // The first full paint has to be done before the changes start, or it would hide what they
        // fail to repaint.
        st.Pump();
        for (int step = 0; step < 25; ++step) {
            HWND w = windows[std::size_t(pick(0, int(windows.size()) - 1))];
            const int op = pick(0, 4);
            switch (op) {
                case 0: {
                    const RECT r = randomRect();
                    // Repainting is always asked for here, unlike in the test above: without it
                    // the old pixels could rightly stay, and the comparison would fail.
                    MoveWindow(w, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
                    break;
                }
                case 1: ShowWindow(w, IsWindowVisible(w) ? SW_HIDE : SW_SHOWNA); break;
                case 2:
                    SetWindowPos(w, pick(0, 1) ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                    break;
                case 3: {
                    const RECT r = randomRect();
                    SetWindowRgn(w, pick(0, 2) ? gdi::CreateRectRgn(r.left / 2, r.top / 2, r.right / 2, r.bottom / 2) : nullptr,
                                 true);
                    break;
                }
                default:
                    SetWindowLong(w, GWL_STYLE, GetWindowLong(w, GWL_STYLE) ^ WS_BORDER);
                    SetWindowPos(w, nullptr, 0, 0, 0, 0,
                                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                    break;
            }
            st.Pump();
            // This picture comes from just what the change itself caused to be repainted, so it
            // must be taken before everything is invalidated.
            const std::vector<COLORREF> after = Snapshot(st);
            // A null window means the desktop; with the frame, erase and all-children flags each
            // visible window is drawn anew.
            RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            st.Pump();
            const std::vector<COLORREF> fresh = Snapshot(st);
            int differ = 0;
            std::string where;
            // All differences are counted, but the increment inside the condition lets just the
            // first four add their coordinates to the message.
            for (std::size_t i = 0; i < after.size(); ++i)
                if (after[i] != fresh[i] && differ++ < 4)
                    where += " (" + std::to_string(i % kW) + "," + std::to_string(i / kW) + ")";
            ASSERT_EQ(differ, 0) << "step " << step << " op " << op << " window " << (std::find(windows.begin(), windows.end(), w) - windows.begin()) << where;
        }
    }
}

}  // namespace
}  // namespace user::test
