// Window DCs as the capture engine uses them: the import slots, update-region DCs, locking.
#include <tuple>

#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// The import slots are plain function pointers and carry no state, so the replacements below find
// their DC here. Each test sets it before the slots are used.
HDC g_capture = nullptr;
HDC CaptureGetDC(HWND) { return g_capture; }
int CaptureReleaseDC(HWND, HDC) { return 1; }
// It fills in the DC and nothing else. The update region is not touched, so a window that paints
// through this stays invalid.
HDC CaptureBeginPaint(HWND, PAINTSTRUCT* ps) {
    ps->hdc = g_capture;
    return g_capture;
}
bool CaptureEndPaint(HWND, const PAINTSTRUCT*) { return true; }

// Puts the slots back also when a test fails half way.
struct SlotGuard {
    // A copy of the whole table. ModuleImports() gives access to the live one, so the destructor
    // restores each slot, whichever ones a test replaced.
    ImportTable saved = ModuleImports();
    ~SlotGuard() { ModuleImports() = saved; }
};

TEST(DeviceContext, RedirectedSlotsHandOutTheCaptureDcAndTheSystemKeepsTheRealOnes) {
    Stage st;
    Painter p{RGB(0, 255, 0)};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    st.Pump();

    HDC screen = GetDC(nullptr);
    g_capture = gdi::CreateCompatibleDC(screen);
    gdi::HBITMAP bmp = gdi::CreateCompatibleBitmap(screen, 20, 20);
    ReleaseDC(nullptr, screen);
    gdi::HBITMAP old = gdi::SelectObject(g_capture, bmp);
    {
        SlotGuard guard;
        // The four slots change together, so that a DC handed out by a replacement also goes back
        // to a replacement and not to the real ReleaseDC or EndPaint.
        ModuleImports().GetDC = CaptureGetDC;
        ModuleImports().ReleaseDC = CaptureReleaseDC;
        ModuleImports().BeginPaint = CaptureBeginPaint;
        ModuleImports().EndPaint = CaptureEndPaint;

        EXPECT_EQ(GetDC(w), g_capture);
        EXPECT_EQ(ReleaseDC(w, g_capture), 1);
        EXPECT_NE(SystemImports().GetDC(w), g_capture);

        // The window paints through BeginPaint: into the capture, and its update region stays.
        p.color = RGB(255, 0, 0);
        InvalidateRect(w, nullptr, false);
        // Sent directly, so the paint happens inside the guard's scope without pumping messages.
        SendMessage(w, WM_PAINT, 0, 0);
        EXPECT_EQ(gdi::GetPixel(g_capture, 5, 5), RGB(255, 0, 0));
        EXPECT_EQ(st.ScreenPixel(5, 5), RGB(0, 255, 0));
        // This leftover region is what makes the pump after the guard paint the window once more,
        // this time on the screen.
        EXPECT_TRUE(GetUpdateRect(w, nullptr, false));
    }
    EXPECT_EQ(ModuleImports().GetDC, SystemImports().GetDC);
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(255, 0, 0)) << "the real paint reaches the screen again";
    EXPECT_FALSE(GetUpdateRect(w, nullptr, false));
    // A bitmap must not be deleted while it is selected into a DC, so the old one goes back first.
    gdi::SelectObject(g_capture, old);
    gdi::DeleteObject(bmp);
    gdi::DeleteDC(g_capture);
}

TEST(DeviceContext, DefaultProcedurePaintsThroughTheRealEntryPoints) {
    Stage st;
    WNDCLASS wc;
    wc.lpszClassName = "Plain";
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = gdi::GetStockBrush(gdi::WHITE_BRUSH);
    RegisterClass(wc);
    HWND w = CreateWindowEx(0, "Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0, nullptr);
    SlotGuard guard;
    ModuleImports().BeginPaint = CaptureBeginPaint;
    ModuleImports().EndPaint = CaptureEndPaint;
    // Had the default procedure used the redirected slots, it would have received a null DC and
    // validated nothing, and both checks below would fail.
    g_capture = nullptr;
    st.Pump();
    EXPECT_FALSE(GetUpdateRect(w, nullptr, false)) << "DefWindowProc validated with the real BeginPaint";
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(255, 255, 255)) << "and erased with the class brush";
}

TEST(DeviceContext, IntersectUpdateClipsToTheUpdateRegionAndValidateEmptiesIt) {
    Stage st;
    Painter p{RGB(0, 0, 255)};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    st.Pump();
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, false);
    // The first flag clips the DC to the update region, the second empties that region without a
    // WM_PAINT.
    HDC dc = GetDCEx(w, nullptr, DCX_INTERSECTUPDATE | DCX_VALIDATE);
    EXPECT_EQ(WindowFromDC(dc), w);
    HBRUSH b = gdi::CreateSolidBrush(RGB(1, 1, 1));
    // The fill covers the whole client area, but the clip lets (10, 10) to (20, 20) through: (15,
    // 15) changes and (25, 25) keeps its blue.
    gdi::FillRect(dc, {0, 0, 40, 40}, b);
    gdi::DeleteObject(b);
    ReleaseDC(w, dc);
    EXPECT_EQ(st.ScreenPixel(15, 15), RGB(1, 1, 1));
    EXPECT_EQ(st.ScreenPixel(25, 25), RGB(0, 0, 255));
    EXPECT_FALSE(GetUpdateRect(w, nullptr, false));
    EXPECT_EQ(WindowFromDC(nullptr), nullptr);
}

TEST(DeviceContext, LockedWindowDrawsNothingUntilUnlockedAndThenRepaints) {
    Stage st;
    Painter p{RGB(0, 0, 255)};
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    st.Pump();
    ASSERT_TRUE(LockWindowUpdate(w));
    EXPECT_FALSE(LockWindowUpdate(w)) << "one lock at a time";
    p.color = RGB(0, 255, 0);
    InvalidateRect(w, nullptr, true);
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(0, 0, 255));
    // A null window releases the lock. What was invalidated meanwhile is painted by the next pump.
    LockWindowUpdate(nullptr);
    st.Pump();
    EXPECT_EQ(st.ScreenPixel(5, 5), RGB(0, 255, 0));
}

// A tuple, so that one EXPECT_EQ compares all six counts and prints them when they differ.
std::tuple<int, int, int, int, int, int> Counts() {
    const gdi::ObjectCounts c = gdi::LiveObjects();
    return {c.dcs, c.bitmaps, c.brushes, c.regions, c.palettes, c.fonts};
}

TEST(DeviceContext, WindowManagerLeavesNoGdiObjectsBehind) {
    Stage st;
    Painter p{RGB(0, 0, 255)}, q{RGB(0, 255, 0)};
    HWND form = MakeWindow(p, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_VSCROLL, {0, 0, 80, 60});
    st.Pump();
    // Counted once the form is up and painted, so what the form itself holds is in both counts.
    const auto before = Counts();
    HWND child = MakeWindow(q, WS_CHILD | WS_VISIBLE | WS_BORDER, {5, 5, 30, 30}, form);
    // The window takes ownership of the region, so the test must not delete it.
    SetWindowRgn(child, gdi::CreateRectRgn(0, 0, 20, 20), true);
    st.Pump();
    {
        // The block ends the canvas, and with it its DC, before the objects are counted again.
        Canvas c(80, 60);
        SendMessage(form, WM_PRINT, reinterpret_cast<WPARAM>(c.dc()), PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    }
    // MessageBox blocks until it is answered. The hook runs when its loop is idle and presses
    // Escape.
    st.host.SetIdleHook([&] { st.host.InjectKey(host::vk::Escape); });
    MessageBox(form, "text", "caption", MB_ICONERROR);
    st.host.SetIdleHook(nullptr);
    CreateCaret(child, nullptr, 1, 5);
    ShowCaret(child);
    DestroyWindow(child);
    st.Pump();
    EXPECT_EQ(Counts(), before) << "DCs, bitmaps, brushes, regions, palettes, fonts";
}

}  // namespace
}  // namespace user::test
