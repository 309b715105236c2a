// The test-only members of the capture gallery behave as the controls they stand for: the
// self-painting control draws through its own window's DCs whatever DC it is handed (so only
// redirected DC calls bring it into a capture), the paint-copy edit paints its whole look in that
// state, and the foreign window is no control at all.
#include "tests/support/Gallery.h"
#include "tests/vcl/controls/ControlsFixture.h"

namespace vcl::test {
namespace {

gdi::HDC g_capture = nullptr;
gdi::HDC CaptureGetDC(user::HWND) { return g_capture; }
int CaptureReleaseDC(user::HWND, gdi::HDC) { return 1; }
gdi::HDC CaptureBeginPaint(user::HWND, user::PAINTSTRUCT* ps) {
    ps->hdc = g_capture;
    return g_capture;
}
bool CaptureEndPaint(user::HWND, const user::PAINTSTRUCT*) { return true; }

struct SlotGuard {
    user::ImportTable saved = user::ModuleImports();
    ~SlotGuard() { user::ModuleImports() = saved; }
};

TEST(SelfPaintingControl, PaintsThroughItsOwnWindowWhateverDcTheMessageBrings) {
    ControlsStage s;
    auto* c = s.Add<gallery::TSelfPaintingControl>(10, 10, 20, 16);
    s.ShowAndPaint();
    EXPECT_EQ(s.Pixel(10, 10), s.Stored(c->marker));
    EXPECT_EQ(s.Pixel(12, 12), s.Stored(c->marker));
    EXPECT_EQ(s.Pixel(13, 13), s.Stored(c->fill));
    EXPECT_EQ(s.Pixel(29, 25), s.Stored(c->fill));

    // A paint message with a DC: the DC gets nothing, the marker goes to the screen again.
    c->marker = base::RGB(0, 255, 255);
    ScreenBitmap handedIn(20, 16);
    user::SendMessage(c->Handle(), user::WM_PAINT, handedIn.Param(), 0);
    EXPECT_EQ(handedIn.At(0, 0), handedIn.Sentinel());
    EXPECT_EQ(handedIn.At(10, 10), handedIn.Sentinel());
    EXPECT_EQ(s.Pixel(10, 10), s.Stored(c->marker));

    // With the DC calls redirected, both its paint and its marker land in the capture, and its
    // update region stays for the real paint.
    ScreenBitmap capture(20, 16);
    g_capture = capture.dc();
    c->fill = base::RGB(255, 128, 0);
    user::InvalidateRect(c->Handle(), nullptr, false);
    {
        SlotGuard guard;
        user::ModuleImports().GetDC = CaptureGetDC;
        user::ModuleImports().ReleaseDC = CaptureReleaseDC;
        user::ModuleImports().BeginPaint = CaptureBeginPaint;
        user::ModuleImports().EndPaint = CaptureEndPaint;
        user::SendMessage(c->Handle(), user::WM_PAINT, capture.Param(), 0);
    }
    EXPECT_EQ(capture.At(1, 1), s.Stored(c->marker));
    EXPECT_EQ(capture.At(10, 10), s.Stored(c->fill));
    EXPECT_NE(s.Pixel(20, 20), s.Stored(c->fill)) << "the screen waits for the real paint";
    EXPECT_TRUE(user::GetUpdateRect(c->Handle(), nullptr, false));
    s.stage.Pump();
    EXPECT_TRUE(support::SameImage("capture", capture.Image(), capture.ScreenUnder(s.stage, {10, 10})));
}

TEST(PaintCopyEdit, InThePaintCopyStateAPaintMessageGivesItsWholeLook) {
    ControlsStage s;
    auto* edit = s.Add<gallery::TPaintCopyEdit>(10, 10, 30, 20);
    s.ShowAndPaint();
    EXPECT_EQ(s.Pixel(10, 10), s.System(gdi::COLOR_WINDOWFRAME));
    EXPECT_EQ(s.Pixel(11, 11), s.Stored(edit->mark));
    EXPECT_EQ(s.Pixel(20, 20), s.Stored(edit->fill));

    ScreenBitmap plain(30, 20);
    user::SendMessage(edit->Handle(), user::WM_PAINT, plain.Param(), 0);
    EXPECT_EQ(plain.At(0, 0), s.Stored(edit->mark)) << "without the state: the client area at the origin";
    ScreenBitmap copy(30, 20);
    edit->SetControlState(edit->ControlState() + TControlState{TControlStateFlag::csPaintCopy});
    user::SendMessage(edit->Handle(), user::WM_PAINT, copy.Param(), 0);
    edit->SetControlState(edit->ControlState() - TControlState{TControlStateFlag::csPaintCopy});
    EXPECT_TRUE(support::SameImage("copy", copy.Image(), copy.ScreenUnder(s.stage, {10, 10})));
}

TEST(ForeignWindow, BelongsToNoControlAndPaintsIntoWhatItIsGiven) {
    ControlsStage s;
    s.ShowAndPaint();
    user::HWND w = gallery::MakeForeignWindow(s.form->Handle(), {10, 10, 40, 30}, base::RGB(0, 0, 160));
    s.stage.Pump();
    EXPECT_EQ(TWinControl::FindControl(w), nullptr);
    EXPECT_EQ(s.Pixel(10, 10), s.System(gdi::COLOR_WINDOWFRAME));
    EXPECT_EQ(s.Pixel(11, 11), s.Stored(base::RGB(0, 0, 160)));

    ScreenBitmap print(30, 20);
    user::SendMessage(w, user::WM_PRINT, print.Param(), user::PRF_NONCLIENT | user::PRF_CLIENT | user::PRF_ERASEBKGND);
    EXPECT_TRUE(support::SameImage("print", print.Image(), print.ScreenUnder(s.stage, {10, 10})));
    ScreenBitmap paint(28, 18);
    user::SendMessage(w, user::WM_PAINT, paint.Param(), 0);
    EXPECT_TRUE(support::SameImage("paint", paint.Image(), paint.ScreenUnder(s.stage, {11, 11})));
}

}  // namespace
}  // namespace vcl::test
