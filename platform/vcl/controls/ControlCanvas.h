#pragma once
// TControlCanvas: a canvas over a control. While the control paints, it holds the DC the paint
// was given; used outside a paint it takes a DC of its own (the control's window, or the parent's
// moved and clipped to a graphic control) and keeps it until FreeHandle or another DC is set.
#include "platform/user/Types.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

class TControl;

class TControlCanvas : public TCanvas {
public:
    TControlCanvas() = default;
    ~TControlCanvas() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TControl* Control() const { return control_; }
    void SetControl(TControl* control);
    // Gives back a DC this canvas took itself (none taken: nothing happens).
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TControl* control_ = nullptr;
    gdi::HDC ownDC_ = nullptr;
    user::HWND ownWindow_ = nullptr;
};

}  // namespace vcl
