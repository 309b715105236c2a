/*
 * Ties the embedded object's creation to the window's: asking for the object forces the handle,
 * and CreateWnd makes the object first.
 */
#include "platform/vcl/controls/OleCtrls.h"

#include "platform/vcl/core/ClassBuilder.h"

namespace vcl {

TClass TOleControl::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TOleControl, TWinControl>("TOleControl").Build();
    return &info;
}

TOleControl::TOleControl(TComponent* owner) : TWinControl(owner) {
    width_ = 75;
    height_ = 50;
}

TOleControl::~TOleControl() = default;

ole::IUnknown* TOleControl::OleObject() {
    HandleNeeded();
    return object_.get();
}

void TOleControl::CreateWnd() {
    // Made when there is none yet, so a window created again keeps the object it had.
    if (!object_) object_ = CreateOleObject();
    TWinControl::CreateWnd();
}

void TOleControl::PaintWindow(gdi::HDC dc) {
    if (object_) ole::OleDraw(object_.get(), ole::DVASPECT_CONTENT, dc, ClientRect());
}

}  // namespace vcl
