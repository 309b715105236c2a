// Running a prepared transition: the new look captured, the passes played in the render window,
// the screen handed back to the control, and the effect left idle whatever happens.
#include <algorithm>
#include <optional>
#include <vector>

#include "capture/Bitmaps.h"
#include "capture/CaptureMarks.h"
#include "capture/ControlPalettes.h"
#include "capture/ScreenFormat.h"
#include "capture/ScreenGrab.h"
#include "platform/base/ScopeExit.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/graphics/Graphics.h"
#include "transitions/RenderWindow.h"
#include "transitions/TransEff.h"

namespace transitions {

namespace {

// A bitmap's palette as the run's: selected into the render window's canvas in the background,
// realised, and kept in RenderPalette for the copies of frames; the palette it replaced goes
// back on leaving. Nothing happens for a bitmap without a palette (direct colour).
class [[nodiscard]] RunPalette {
public:
    RunPalette(TTERenderWindow& window, vcl::TBitmap* bitmap) {
        gdi::HPALETTE palette = bitmap ? bitmap->Palette() : nullptr;
        if (!palette) return;
        gdi::HDC dc = window.Canvas()->Handle();
        selected_.emplace(dc, palette, true);
        window.RenderPalette = palette;
        gdi::RealizePalette(dc);
    }

private:
    std::optional<gdi::SelectedPalette> selected_;
};

void GivePaletteCopy(vcl::TBitmap& to, vcl::TBitmap& from) {
    if (gdi::HPALETTE palette = from.Palette()) to.SetPalette(gdi::CopyPalette(palette));
}

}  // namespace

void TTransitionEffect::RunTransition() {
    HasRegion = WindowRegion != nullptr;
    if (WindowRegion && RenderWindow) {
        // The window owns the region from now on.
        user::SetWindowRgn(RenderWindow->Handle(), WindowRegion, false);
        WindowRegion = nullptr;
    }
    if (OnBeforeTransition) OnBeforeTransition(this);
    const base::ScopeExit after([this] {
        if (OnAfterTransition) OnAfterTransition(this);
    });
    // Switched off since it was prepared: the frozen look must not stay on the screen.
    if (!IsActive()) {
        DiscardPreparation();
        return;
    }
    if (!Prepared) {
        DestroyRenderWindow();
        return;
    }

    Aborted = false;
    Executing = true;
    SecondPass = false;
    ExcludedRect = {};
    UpdateRect = {};
    user::HWND caret = nullptr;
    if (vcl::TScreen* screen = vcl::TScreen::CurrentOrNull())
        if (vcl::TWinControl* active = screen->ActiveControl()) caret = active->HandleOrNull();
    if (caret) user::HideCaret(caret);
    base::ScopeExit showCaret([caret] {
        if (caret) user::ShowCaret(caret);
    });
    base::ScopeExit idle([this] {
        Executing = false;
        SecondPass = false;
        DiscardPreparation();
    });
    RunPasses();
}

void TTransitionEffect::RunPasses() {
    // A form hidden since the preparation shows nothing; a window its owner freed neither.
    if (!RenderWindow || (RenderWindow->Parent() && !user::IsWindowVisible(RenderWindow->Handle()))) return;
    if (IsDisabled()) {
        capture::RealizeControlPalettes(Control, false);
        DstImage = CaptureControlRect();
        ShowDstImage();
    } else {
        if (!Pass2Image && PassCount() == 2) CreatePass2Image();
        if (Pass2Image)
            RunTwoPasses();
        else
            RunOnePass();
    }

    // The control paints what it has pending while the render window still hides it. A window
    // asking again after its paint never validates: the event loop has it later, the run does
    // not wait for it.
    const user::HWND window = RenderWindow->Handle();
    bool windowPainted = false;
    std::vector<user::HWND> painted;
    user::MSG msg{};
    while (user::PeekMessage(&msg, nullptr, user::WM_PAINT, user::WM_PAINT, user::PM_REMOVE)) {
        if (std::find(painted.begin(), painted.end(), msg.hwnd) != painted.end()) break;
        painted.push_back(msg.hwnd);
        windowPainted = windowPainted || msg.hwnd == window;
        user::DispatchMessage(&msg);
    }
    if (windowPainted) ShowDstImage();
    // The screen already shows the control's new look: nothing beneath is redrawn.
    user::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                       user::SWP_HIDEWINDOW | user::SWP_NOACTIVATE | user::SWP_NOREDRAW | user::SWP_NOZORDER |
                           user::SWP_NOMOVE | user::SWP_NOSIZE);
    if (auto* windowed = dynamic_cast<vcl::TWinControl*>(Control)) capture::RestoreAfterCapture(windowed->Handle());
}

void TTransitionEffect::RunOnePass() {
    capture::RealizeControlPalettes(Control, false);
    if (NeedDstImage()) DstImage = CaptureControlRect();
    TTEWorkBitmap work;
    const RunPalette palette(*RenderWindow, DstImage ? DstImage.get() : SrcImage.get());
    PrepareFrameImages(work);
    if (work.owned && capture::ScreenIsPaletted(false) && DstImage) GivePaletteCopy(*work.owned, *DstImage);
    TTETransitionData data(RenderWindow->Width(), RenderWindow->Height(), SrcImage.get(), DstImage.get(), work.bitmap,
                           RenderWindow->Canvas(), GetPixelFormat());
    if (OnStartTransition) OnStartTransition(this);
    RenderPass(data);
    if (OnEndTransition) OnEndTransition(this);
}

void TTransitionEffect::RunTwoPasses() {
    const bool distributed = Pass2Options().DistributedTime;
    const std::int32_t savedMilliseconds = Milliseconds();
    // Also when a pass fails: a halved duration left behind would halve every later run again.
    base::ScopeExit restoreMilliseconds([&] {
        if (distributed) SetMilliseconds(savedMilliseconds);
    });
    if (distributed) SetMilliseconds(savedMilliseconds / 2);
    TTEWorkBitmap work;
    PrepareFrameImages(work);
    const int width = RenderWindow->Width();
    const int height = RenderWindow->Height();
    {
        TTETransitionData data(width, height, SrcImage.get(), Pass2Image.get(), work.bitmap, RenderWindow->Canvas(),
                               GetPixelFormat());
        const RunPalette palette(*RenderWindow, Pass2Image.get());
        if (AnimateFirstPass()) {
            if (OnStartTransition) OnStartTransition(this);
            RenderPass(data);
        } else if (RenderWindow->RenderPalette) {
            gdi::SelectPalette(RenderWindow->Canvas()->Handle(), RenderWindow->RenderPalette, true);
        }
        // Pass 1 ends exactly on the intermediate image.
        const RECT all{0, 0, width, height};
        if (data.WorkBitmap)
            gdi::BitBlt(data.TargetCanvas()->Handle(), 0, 0, width, height, Pass2Image->Canvas().Handle(), 0, 0, gdi::SRCCOPY);
        else
            CopyToRenderWindow(Pass2Image->Canvas().Handle(), {&all, 1});
    }

    SrcImage.reset();
    SecondPass = true;
    capture::RealizeControlPalettes(Control, false);
    if (NeedDstImage()) DstImage = CaptureControlRect();
    if (work.owned) {
        if (capture::ScreenIsPaletted(false)) {
            work.owned->SetPixelFormat(vcl::TPixelFormat(capture::tepf8Bit));
            GivePaletteCopy(*work.owned, DstImage ? *DstImage : *Pass2Image);
        }
    } else if (NeedWorkBitmap()) {
        work.bitmap = Pass2Image.get();
    }
    TTETransitionData data(width, height, Pass2Image.get(), DstImage.get(), work.bitmap, RenderWindow->Canvas(),
                           GetPixelFormat());
    if (DstImage) GivePaletteCopy(*Pass2Image, *DstImage);
    const RunPalette palette(*RenderWindow, Pass2Image.get());
    if (!AnimateFirstPass() && OnStartTransition) OnStartTransition(this);
    RenderPass(data);
    if (OnEndTransition) OnEndTransition(this);
}

void TTransitionEffect::RenderPass(TTETransitionData& data) {
    AbortChrono->Start();
    base::ScopeExit reset([this] { AbortChrono->Reset(); });
    RenderTransition(data);
}

void TTransitionEffect::ShowDstImage() {
    if (!DstImage) return;
    const RunPalette palette(*RenderWindow, DstImage.get());
    const RECT all{0, 0, RenderWindow->Width(), RenderWindow->Height()};
    CopyToRenderWindow(DstImage->Canvas().Handle(), {&all, 1});
}

void TTransitionEffect::CreatePass2Image() {
    if (IsDisabled() || !Prepared || !Control || PassCount() != 2) return;
    if (!Pass2Options().UseSolidColor) {
        Pass2Image = CaptureControlRect();
        return;
    }
    const TTEPixelFormat format = GetPixelFormat();
    // Only an 8-bit bitmap takes a palette; any other would leave the copy to nobody.
    gdi::HPALETTE palette = nullptr;
    if (format == capture::tepf8Bit && SrcImage)
        if (gdi::HPALETTE own = SrcImage->Palette()) palette = gdi::CopyPalette(own);
    Pass2Image = capture::CreateSolidBitmap(Control, AdjustBitmapWidth(ControlRect.width()), ControlRect.height(),
                                            Pass2Options().SolidColor, palette, format);
}

void TTransitionEffect::PrepareFrameImages(TTEWorkBitmap& work) {
    if (!SrcImage && NeedSrcImage()) SrcImage = CaptureScreenArea();
    if (NeedWorkBitmap()) {
        if (NeedSrcImage() && WorkOnSrcImage()) {
            work.bitmap = SrcImage.get();
        } else {
            work.owned = std::make_unique<vcl::TBitmap>();
            work.bitmap = work.owned.get();
        }
    }
    if (work.owned)
        capture::PrepareBitmap(*work.owned, nullptr, AdjustBitmapWidth(ControlRect.width()), RenderWindow->Height(),
                               GetPixelFormat());
}

}  // namespace transitions
