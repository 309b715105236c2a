#pragma once
// TOleControl: a windowed container of one embedded object, which draws the container's client
// area through OleDraw. The object is made with the window (CreateOleObject, which each kind of
// container answers) and released when the container goes; the container holds no children.
#include "platform/ole/Ole.h"
#include "platform/vcl/controls/Controls.h"

namespace vcl {

class TOleControl : public TWinControl {
public:
    explicit TOleControl(TComponent* owner);
    ~TOleControl() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    // The embedded object (its window, and so the object, made first); null when the container
    // makes none.
    ole::IUnknown* OleObject();

protected:
    // A new object with the reference the container keeps; none by default.
    virtual ole::ComPtr<ole::IUnknown> CreateOleObject() { return {}; }
    void CreateWnd() override;
    void PaintWindow(gdi::HDC dc) override;

private:
    ole::ComPtr<ole::IUnknown> object_;
};

}  // namespace vcl
