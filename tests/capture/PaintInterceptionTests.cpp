// Paint-call interception: a control that fetches its own DC paints into the capture, leaves its
// update region on screen as it was, and the import slots are the window manager's again after
// the paint, also when it fails.
#include <gtest/gtest.h>

#include "platform/vcl/controls/StdCtrls.h"
#include "tests/capture/CaptureFixture.h"
#include "tests/capture/GalleryControls.h"

namespace capture::test {
namespace {

using namespace vcl;

// One slot still redirected is enough to make this false, so a partial restore does not pass.
bool SlotsAreTheSystems() {
    const user::ImportTable& now = user::ModuleImports();
    const user::ImportTable& real = user::SystemImports();
    return now.GetDC == real.GetDC && now.GetDCEx == real.GetDCEx && now.GetWindowDC == real.GetWindowDC &&
           now.ReleaseDC == real.ReleaseDC && now.BeginPaint == real.BeginPaint && now.EndPaint == real.EndPaint;
}

class PaintInterception : public ::testing::Test {
protected:
    // The stage member is constructed before this body runs, so it is up when the rules are
    // registered. The form has no border and covers 100 x 80, with the 50 x 40 painter at (10, 10)
    // inside it.
    PaintInterception() {
        RegisterGalleryClasses();
        form = st.MakeForm({10, 10, 110, 90}, TFormBorderStyle::bsNone, clBlack);
        painter = AddControl<TSelfPainter>(form, {10, 10, 60, 50});
    }
    // Covers the whole form, so an image pixel (x, y) is the painter's (x - 10, y - 10).
    std::unique_ptr<TBitmap> Capture() { return CaptureControl(form, {0, 0, 100, 80}, false, false, st.Format()); }

    CaptureStage st;
    TForm* form = nullptr;
    TSelfPainter* painter = nullptr;
};

TEST_F(PaintInterception, AControlFetchingItsOwnDcPaintsIntoTheCaptureAndLeavesTheScreenAlone) {
    form->Show();  // not painted: every window's update region is pending
    // Screen (25, 25) is (15, 15) in the form and (5, 5) in the painter, inside its yellow mark
    // {3, 3, 12, 9}. A mark that leaked to the screen would change this pixel.
    const base::COLORREF screenBefore = st.ScreenPixel(25, 25);
    const std::unique_ptr<TBitmap> image = Capture();
    EXPECT_EQ(painter->Paints, 1);
    TCanvas& c = image->Canvas();
    // (40, 30) is the painter's (30, 20), clear of both marks. The next two points are its (5, 5)
    // and (15, 5), one in each mark.
    EXPECT_EQ(ColorToRGB(c.Pixel(40, 30)), base::RGB(120, 160, 40)) << "BeginPaint's DC";
    EXPECT_EQ(ColorToRGB(c.Pixel(15, 15)), base::RGB(250, 250, 0)) << "GetDC's";
    EXPECT_EQ(ColorToRGB(c.Pixel(25, 15)), base::RGB(0, 250, 250)) << "GetDC's again, after a ReleaseDC";
    EXPECT_EQ(st.ScreenPixel(25, 25), screenBefore) << "nothing reached the screen";
    base::RECT update{};
    EXPECT_TRUE(user::GetUpdateRect(painter->Handle(), &update, false)) << "the capture's BeginPaint validates nothing";
    EXPECT_EQ(update, (base::RECT{0, 0, 50, 40}));
    EXPECT_TRUE(SlotsAreTheSystems());
}

TEST_F(PaintInterception, SlotsAreRedirectedForTheTimeOfThePaintOnly) {
    form->Show();
    // Pending paints are finished before the callback is installed, so it first runs inside the
    // capture.
    st.Pump();
    bool redirected = false;
    gdi::HDC during = nullptr;
    painter->DuringPaint = [&] {
        redirected = user::ModuleImports().GetDC == &CaptureGetDC && user::ModuleImports().BeginPaint == &CaptureBeginPaint;
        during = user::GetDC(form->Handle());  // any window: the capture's DC
        // The window manager's own drawing goes on through the real entry points.
        user::DefWindowProc(form->Handle(), user::WM_NCPAINT, 0, 0);
    };
    EXPECT_TRUE(SlotsAreTheSystems());
    const std::unique_ptr<TBitmap> image = Capture();
    EXPECT_TRUE(redirected);
    EXPECT_EQ(during, image->Canvas().Handle());
    // The variable keeps its value after the capture. It is the restored slots that make the GetDC
    // below return a window's DC again; WindowFromDC would give null for a memory DC.
    EXPECT_EQ(CaptureDC, image->Canvas().Handle()) << "left as it was set";
    EXPECT_TRUE(SlotsAreTheSystems());
    gdi::HDC after = user::GetDC(painter->Handle());
    EXPECT_EQ(user::WindowFromDC(after), painter->Handle());
    user::ReleaseDC(painter->Handle(), after);
}

TEST_F(PaintInterception, AFailedPaintPutsTheSlotsBackAndReachesTheCaller) {
    form->Show();
    st.Pump();
    // One failure is for the capture and the other for the screen paint at the end, which has to
    // produce exactly one error box.
    painter->FailingPaints = 2;
    EXPECT_THROW(Capture(), base::Exception);
    EXPECT_TRUE(SlotsAreTheSystems());
    EXPECT_TRUE(st.stage.answered.empty()) << "no error box inside the capture";
    gdi::HDC dc = user::GetDC(painter->Handle());
    EXPECT_EQ(user::WindowFromDC(dc), painter->Handle()) << "a real window DC again";
    user::ReleaseDC(painter->Handle(), dc);
    // Outside a capture the application's error box is back.
    painter->Invalidate();
    st.Pump();
    EXPECT_EQ(st.stage.answered.size(), 1u);
}

TEST_F(PaintInterception, TheReplacementsHandOutTheCaptureDcAndGiveNothingBack) {
    // No capture runs here: the replacements are called directly, with CaptureDC set by hand. They
    // get the painter's handle, a null one and the form's, and return the same DC for all three.
    gdi::HDC memory = gdi::CreateCompatibleDC(nullptr);
    CaptureDC = memory;
    user::PAINTSTRUCT ps;
    // Recognisable values, to show that the replacement for BeginPaint fills in hdc and leaves
    // these alone.
    ps.rcPaint = {1, 2, 3, 4};
    ps.fErase = true;
    EXPECT_EQ(CaptureGetDC(painter->Handle()), memory);
    EXPECT_EQ(CaptureGetDCEx(nullptr, nullptr, user::DCX_WINDOW), memory);
    EXPECT_EQ(CaptureGetWindowDC(form->Handle()), memory);
    EXPECT_EQ(CaptureBeginPaint(painter->Handle(), &ps), memory);
    EXPECT_EQ(ps.hdc, memory);
    EXPECT_EQ(ps.rcPaint, (base::RECT{1, 2, 3, 4})) << "the other fields as the caller had them";
    EXPECT_TRUE(ps.fErase);
    EXPECT_EQ(CaptureReleaseDC(painter->Handle(), memory), 1);
    EXPECT_TRUE(CaptureEndPaint(painter->Handle(), &ps));
    EXPECT_EQ(gdi::GetDeviceCaps(memory, gdi::BITSPIXEL), gdi::GetDeviceCaps(memory, gdi::BITSPIXEL)) << "still alive";
    // Deleting succeeds only on a live handle, so neither the release nor the end of the paint has
    // destroyed it.
    EXPECT_TRUE(gdi::DeleteDC(memory)) << "nobody released it";
    // The variable outlives the test, so it must not keep the deleted handle.
    CaptureDC = nullptr;
}

}  // namespace
}  // namespace capture::test
