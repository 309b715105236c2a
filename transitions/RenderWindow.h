#pragma once
// TTERenderWindow: the window a transition shows its frames in. Laid over a control, it neither
// erases nor paints, so the screen keeps showing whatever was there (the control's old look)
// until a frame is copied onto it. The window manager sees its class as "TTERenderWindow", which
// is how captures and coverage tests recognise and skip it.
#include "platform/gdi/Gdi.h"
#include "platform/vcl/controls/Controls.h"

namespace transitions {

class TTERenderWindow : public vcl::TCustomControl {
public:
    explicit TTERenderWindow(vcl::TComponent* owner);

    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    // Selected into the window's canvas before each copy of a frame; 0 until the run sets it.
    gdi::HPALETTE RenderPalette = nullptr;

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void PaintWindow(gdi::HDC dc) override;
    void WMEraseBkgnd(vcl::TMessage& message);
};

}  // namespace transitions
