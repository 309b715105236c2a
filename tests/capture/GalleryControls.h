#pragma once
// Test controls for the capture gallery: each paints itself through the calls a real control of
// its kind would use, on screen and into a DC a capture hands it, so that a capture and the
// screen can be compared pixel for pixel. Their capture rules are registered by
// RegisterGalleryClasses (after the capture module started).
#include <cstdint>
#include <functional>
#include <string>

#include "capture/CaptureRules.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/ToolWin.h"
#include "tests/capture/NamedClass.h"

namespace capture::test {

// A container painting its colour with a few marks (a corner block, a line of text) that show
// any offset. Accepts children.
class TTestBox : public vcl::TCustomControl {
public:
    explicit TTestBox(vcl::TComponent* owner);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    vcl::TColor Mark = vcl::clNavy;
    std::string Label = "Box";

protected:
    void Paint() override;
};

// Ignores the DC its paint message carries: takes its own with BeginPaint for the background and
// twice with GetDC for two marks, as some controls do. Captured with the paint calls redirected.
class TSelfPainter : public vcl::TWinControl {
public:
    explicit TSelfPainter(vcl::TComponent* owner);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    int Paints = 0;
    int FailingPaints = 0;  // so many paints throw (after their BeginPaint and EndPaint)
    // Called in the middle of each paint (after BeginPaint and EndPaint, before GetDC).
    std::function<void()> DuringPaint;

protected:
    void WMPaint(vcl::TMessage& m);
};

// Paints both parts through intermediate bitmaps in a capture (its rules say so).
using TBufferedBox = TNamed<TTestBox, "TBufferedBox">;

// Captured by routines of its own: one for both parts (painted whole) or one for each.
class TProcBox : public TTestBox {
public:
    using TTestBox::TTestBox;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

protected:
    void CreateParams(vcl::TCreateParams& params) override;
};
using TSplitProcBox = TNamed<TProcBox, "TSplitProcBox">;

// A tool window whose edges the engine draws itself (ncmFrame), one printed and then painted
// with its window DC redirected (ncmPrintHooked), and one whose non-client paint takes the DC
// from lParam (ncmPrintThenNCPaint).
using TFramedToolWindow = TNamed<vcl::TToolWindow, "TFramedToolWindow">;
using THookedToolWindow = TNamed<vcl::TToolWindow, "THookedToolWindow">;
class TStripedFrame : public TTestBox {
public:
    explicit TStripedFrame(vcl::TComponent* owner);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

protected:
    void WMNCCalcSize(vcl::TMessage& m);
    void WMNCPaint(vcl::TMessage& m);
};

// Stands for a transition's render window: captures and the coverage test know it by its class
// name alone. Without a parent it is a top-level popup, as the real one is.
class TRenderWindowStandIn : public TTestBox {
public:
    using TTestBox::TTestBox;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

protected:
    void CreateParams(vcl::TCreateParams& params) override;
};

// Registers the rules of the classes above.
void RegisterGalleryClasses();

}  // namespace capture::test
