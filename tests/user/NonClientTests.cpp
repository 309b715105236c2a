// Non-client painting: WM_NCPAINT into a DC or a region, scroll bars beside the client area,
// and flat scroll bars.
#include "platform/user/FlatScrollBar.h"
#include "platform/user/Guards.h"
#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr int kBand = 3;

// A window whose own WM_NCCALCSIZE adds a band inside the frame the default procedure makes,
// as the component library's border width does.
LRESULT BandProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCALCSIZE) {
        DefWindowProc(hwnd, msg, wParam, lParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        *r = base::InflateRect(*r, -kBand, -kBand);
        return 0;
    }
    return TestProc(hwnd, msg, wParam, lParam);
}

class NonClient : public ::testing::Test {
protected:
    NonClient() : st(TestScreen(base::PixelFormat::Bgrx32, 32, 120, 90)) {
        WNDCLASS wc;
        wc.lpszClassName = "BandWindow";
        wc.lpfnWndProc = BandProc;
        RegisterClass(wc);
    }
    HWND MakeBand(DWORD style, RECT r) {
        p.windows.push_back(CreateWindowEx(0, "BandWindow", "", style, r.left, r.top, r.right - r.left,
                                           r.bottom - r.top, nullptr, 0, &p));
        return p.windows.back();
    }
    // What the screen shows of w's frame, with the canvas's own pixels inside the client area
    // (which the frame does not cover): the canvas should equal it.
    support::Image ScreenFrame(const Canvas& c, HWND w) {
        RECT wr, cr;
        GetWindowRect(w, &wr);
        GetClientRect(w, &cr);
        POINT o{0, 0};
        ClientToScreen(w, &o);
        const RECT client = base::OffsetRect(cr, o.x - wr.left, o.y - wr.top);
        support::Image frame = st.ScreenImage(wr);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (base::PtInRect(client, {x, y})) frame.SetPixel(x, y, c.At(x, y));
        return frame;
    }
    Stage st;
    Painter p{kBlue};
};

TEST_F(NonClient, NcPaintDrawsIntoADcHandedInAndPutsItsStateBack) {
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE | WS_BORDER | WS_CAPTION | WS_VSCROLL, {10, 10, 70, 60}, nullptr,
                     WS_EX_CLIENTEDGE);
    st.Pump();
    Canvas c(60, 50);
    gdi::SetWindowOrgEx(c.dc(), 0, 0, nullptr);
    SendMessage(w, WM_NCPAINT, reinterpret_cast<WPARAM>(c.dc()), 0);
    EXPECT_TRUE(support::SameImage("frame", c.Image(), ScreenFrame(c, w)));
    EXPECT_EQ(c.At(30, 35), kSentinel) << "the client area is not the frame's";
    HRGN probe = gdi::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(gdi::GetClipRgn(c.dc(), probe), 0);
    gdi::DeleteObject(probe);

    // The guard gives the same answers to the component library's handlers.
    const int dcs = gdi::LiveObjects().dcs;
    {
        NonClientDC handedIn(w, reinterpret_cast<WPARAM>(c.dc()));
        EXPECT_EQ(handedIn.get(), c.dc());
        NonClientDC whole(w, 1);
        EXPECT_EQ(WindowFromDC(whole.get()), w);
    }
    EXPECT_EQ(gdi::LiveObjects().dcs, dcs) << "the window DC was given back, the one handed in kept";
}

TEST_F(NonClient, ScrollBarsBorderTheClientAreaWhateverFrameLiesAround) {
    HWND w = MakeBand(WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL, {10, 10, 90, 80});
    st.Pump();
    RECT cr;
    GetClientRect(w, &cr);
    const int sb = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(cr, (RECT{0, 0, 80 - 2 - 2 * kBand - sb, 70 - 2 - 2 * kBand - sb}));
    POINT o{0, 0};
    ClientToScreen(w, &o);
    // The vertical bar's up arrow starts at the client's top-right corner; the band beyond it is
    // nobody's and keeps what the screen held.
    const COLORREF light = gdi::GetSysColor(gdi::COLOR_3DLIGHT);
    EXPECT_EQ(st.ScreenPixel(o.x + cr.right, o.y), light);
    EXPECT_EQ(st.ScreenPixel(o.x, o.y + cr.bottom), light) << "the horizontal bar's left arrow";
    EXPECT_EQ(st.ScreenPixel(o.x + cr.right + sb, o.y), DesktopColor());
    EXPECT_EQ(st.ScreenPixel(o.x + cr.right + sb - 1, o.y + cr.bottom + sb - 1), gdi::GetSysColor(gdi::COLOR_BTNFACE))
        << "the corner square";
    // Where the bars are drawn is where they are hit.
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(o.x + cr.right + 2, o.y + 20)), HTVSCROLL);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(o.x + 20, o.y + cr.bottom + 2)), HTHSCROLL);
}

// The look of a bar's first arrow button: its top-left pixel is the raised edge's light colour
// for a regular bar and the shadow colour for a flat one.
COLORREF FirstArrowCorner(Stage& st, HWND w, int bar) {
    RECT cr;
    GetClientRect(w, &cr);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    return bar == SB_VERT ? st.ScreenPixel(o.x + cr.right, o.y) : st.ScreenPixel(o.x, o.y + cr.bottom);
}

TEST_F(NonClient, FlatScrollBarsDrawEachBarInItsStyleAndGoBackWhenUninitialised) {
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, {10, 10, 70, 60});
    st.Pump();
    const COLORREF regular = gdi::GetSysColor(gdi::COLOR_3DLIGHT), flat = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    ASSERT_NE(regular, flat);
    EXPECT_FALSE(IsFlatSB(w));
    std::intptr_t mode = -1;
    EXPECT_FALSE(FlatSB_SetScrollProp(w, WSB_PROP_VSTYLE, FSB_FLAT_MODE, true)) << "not initialised";
    EXPECT_FALSE(FlatSB_GetScrollProp(w, WSB_PROP_VSTYLE, &mode));

    ASSERT_TRUE(InitializeFlatSB(w));
    EXPECT_TRUE(FlatSB_GetScrollProp(w, WSB_PROP_HSTYLE, &mode));
    EXPECT_EQ(mode, FSB_REGULAR_MODE);
    struct Step {
        int vstyle, hstyle;
        COLORREF v, h;
    };
    const Step steps[] = {{FSB_REGULAR_MODE, FSB_REGULAR_MODE, regular, regular},
                          {FSB_FLAT_MODE, FSB_REGULAR_MODE, flat, regular},
                          {FSB_FLAT_MODE, FSB_ENCARTA_MODE, flat, flat}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.vstyle * 10 + s.hstyle);
        EXPECT_TRUE(FlatSB_SetScrollProp(w, WSB_PROP_VSTYLE, s.vstyle, true));
        EXPECT_TRUE(FlatSB_SetScrollProp(w, WSB_PROP_HSTYLE, s.hstyle, true));
        EXPECT_EQ(FirstArrowCorner(st, w, SB_VERT), s.v);
        EXPECT_EQ(FirstArrowCorner(st, w, SB_HORZ), s.h);
        // A repaint of the frame keeps the style.
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        EXPECT_EQ(FirstArrowCorner(st, w, SB_VERT), s.v);
    }
    EXPECT_FALSE(FlatSB_SetScrollProp(w, WSB_PROP_VSTYLE, 3, true)) << "no such mode";
    EXPECT_FALSE(FlatSB_SetScrollProp(w, 0x400, FSB_FLAT_MODE, true)) << "no such property";

    EXPECT_TRUE(UninitializeFlatSB(w));
    EXPECT_FALSE(IsFlatSB(w));
    EXPECT_EQ(FirstArrowCorner(st, w, SB_VERT), regular);
    EXPECT_EQ(FirstArrowCorner(st, w, SB_HORZ), regular);
    EXPECT_FALSE(UninitializeFlatSB(w)) << "twice";
    EXPECT_FALSE(InitializeFlatSB(nullptr));
}

// The default procedure's print knows only the bars it draws itself: the flat ones are left
// out (so a capture that wants regular bars printed switches flat bars off first).
TEST_F(NonClient, PrintLeavesFlatScrollBarsOutAndDrawsRegularOnes) {
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL, {10, 10, 70, 60});
    st.Pump();
    RECT cr;
    GetClientRect(w, &cr);
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "regular");
        if (flat) InitializeFlatSB(w);
        Canvas c(60, 50);
        SendMessage(w, WM_PRINT, reinterpret_cast<WPARAM>(c.dc()), PRF_NONCLIENT);
        EXPECT_EQ(c.At(0, 0), gdi::GetSysColor(gdi::COLOR_WINDOWFRAME)) << "the border is printed";
        EXPECT_EQ(c.At(1 + cr.right, 1), flat ? kSentinel : gdi::GetSysColor(gdi::COLOR_3DLIGHT));
        EXPECT_EQ(c.Image() == ScreenFrame(c, w), !flat);
    }
}

}  // namespace
}  // namespace user::test
