#pragma once
// What the prepare and run tests stand on: a headless screen with an application and the capture
// module, a shown form with a panel on it, and a probe effect that logs its events and passes,
// cuts to the look to reach in each pass, and can be told to fail.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/teRender.h"
#include "platform/base/Exception.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/graphics/Graphics.h"
#include "tests/capture/CaptureFixture.h"
#include "transitions/RenderWindow.h"
#include "transitions/TransEff.h"

namespace transitions::test {

using capture::test::AddControl;
using capture::test::Depth;
using capture::test::kDepths;
using capture::test::ScreenOf;

inline constexpr Depth kTrueColour = kDepths[6];
inline constexpr Depth kPalette = kDepths[2];
inline constexpr vcl::TColor kOldColor = 0x204060;  // the form's colour before the change
inline constexpr vcl::TColor kNewColor = 0x60A020;  // and after it
inline constexpr base::RECT kFormBounds{10, 8, 110, 78};

// What one pass was handed.
struct PassSeen {
    bool second;
    vcl::TBitmap* src;
    vcl::TBitmap* dst;
    vcl::TBitmap* work;
    TTEPixelFormat format;
    std::int32_t milliseconds;
    bool abortChronoRunning;
};

class ProbeEffect : public TTransitionEffect {
public:
    explicit ProbeEffect(vcl::TComponent* owner = nullptr) : TTransitionEffect(owner) {
        const auto logged = [this](const char* what) { return vcl::TNotifyEvent([this, what](vcl::TObject*) { Log(what); }); };
        OnBeforeTransition = logged("before");
        OnStartTransition = logged("start");
        OnEndTransition = logged("end");
        OnAfterTransition = logged("after");
    }

    void RenderTransition(TTETransitionData& data) override {
        passes.push_back({SecondPass, data.SrcImage, data.DstImage, data.WorkBitmap, data.PixelFormat, Milliseconds(),
                          !AbortChrono->Stopped});
        Log(SecondPass ? "pass 2" : "pass 1");
        if (failInPass == int(passes.size())) throw base::Exception("the pass failed");
        gdi::BitBlt(data.TargetCanvas()->Handle(), 0, 0, data.Width, data.Height, data.DstImage->Canvas().Handle(), 0, 0,
                    gdi::SRCCOPY);
        if (data.WorkBitmap) {
            const base::RECT all{0, 0, data.Width, data.Height};
            CopyToRenderWindow(data.WorkBitmap->Canvas().Handle(), {&all, 1});
        }
    }
    TTEPixelFormat GetPixelFormat() override { return format ? *format : TTransitionEffect::GetPixelFormat(); }
    bool NeedSrcImage() override { return needSrc; }
    bool CanPaintSrcImage() override { return canPaintSrc; }
    bool NeedWorkBitmap() override { return needWork; }
    bool WorkOnSrcImage() override { return workOnSrc; }
    bool AnimateFirstPass() override { return animateFirst; }

    void Log(const std::string& what) {
        log.push_back(what);
        if (what == failAt) throw base::Exception("the " + what + " handler failed");
    }

    std::optional<TTEPixelFormat> format;
    bool needSrc = true, canPaintSrc = true, needWork = false, workOnSrc = false, animateFirst = true;
    int failInPass = 0;       // 1 or 2: that pass raises
    std::string failAt;       // an event whose handler raises
    std::vector<std::string> log;
    std::vector<PassSeen> passes;
};

// Every window of class TTERenderWindow on the desktop.
inline int RenderWindowCount() {
    int n = 0;
    std::function<void(user::HWND)> walk = [&](user::HWND w) {
        if (user::GetClassName(w) == "TTERenderWindow") ++n;
        for (user::HWND c : user::EnumChildWindows(w)) walk(c);
    };
    for (user::HWND w : user::EnumTopLevelWindows()) walk(w);
    return n;
}

inline bool SameCounts(const gdi::ObjectCounts& a, const gdi::ObjectCounts& b) {
    return a.dcs == b.dcs && a.bitmaps == b.bitmaps && a.brushes == b.brushes && a.regions == b.regions &&
           a.palettes == b.palettes && a.fonts == b.fonts;
}

inline bool ImportsAreTheSystems() {
    const user::ImportTable& m = user::ModuleImports();
    const user::ImportTable& s = user::SystemImports();
    return m.GetDC == s.GetDC && m.GetDCEx == s.GetDCEx && m.GetWindowDC == s.GetWindowDC && m.ReleaseDC == s.ReleaseDC &&
           m.BeginPaint == s.BeginPaint && m.EndPaint == s.EndPaint;
}

// A shown borderless form at kFormBounds in kOldColor with a panel at (20, 15, 60, 45).
class TransitionStage : public capture::test::CaptureStage {
public:
    explicit TransitionStage(const Depth& depth = kTrueColour) : CaptureStage(ScreenOf(depth, 120, 90)) {
        // A test that failed half-way may have left one prepared.
        TransitionPrepared = false;
        TransitionsDisabled = false;
        form = MakeForm(kFormBounds, vcl::TFormBorderStyle::bsNone, kOldColor);
        panel = AddControl<vcl::TPanel>(form, {20, 15, 60, 45});
        form->Show();
        Pump();
    }
    ~TransitionStage() { TransitionPrepared = false; }

    // The screen pixel at a point of the form's client area.
    base::COLORREF FormPixel(int x, int y) { return ScreenPixel(kFormBounds.left + x, kFormBounds.top + y); }
    // The colour a solid fill in `c` leaves on this screen.
    base::COLORREF Shown(vcl::TColor c) { return stage.StoredColor(vcl::ColorToRGB(c)); }

    vcl::TForm* form = nullptr;
    vcl::TPanel* panel = nullptr;
};

}  // namespace transitions::test
