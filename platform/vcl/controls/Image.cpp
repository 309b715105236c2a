/*
 * Draws a picture inside a control, at its own size, stretched, or fitted in proportion, and
 * optionally centred. Changes to the placement settings and the picture's own change event meet in
 * PictureChanged, which decides anew whether the control counts as opaque and asks for a repaint.
 * Paint and that decision both take their rectangle from DestRect, so what is declared covered is
 * what gets drawn.
 */
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/graphics/FitRect.h"

namespace vcl {

TClass TImage::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TImage, TGraphicControl>("TImage")
                                       .Property("Picture", &TImage::Picture, &TImage::SetPicture)
                                       .Property("Center", &TImage::Center, &TImage::SetCenter)
                                       .Property("Proportional", &TImage::Proportional, &TImage::SetProportional)
                                       .Property("Stretch", &TImage::Stretch, &TImage::SetStretch)
                                       .Build();
    return &info;
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    controlStyle_.Include(TControlStyleFlag::csReplicatable);
    width_ = 105;
    height_ = 105;
    // The handler captures this, which is why the destructor takes it off again before picture_ is
    // destroyed.
    picture_->OnChange = TNotifyEvent([this](TObject* sender) { PictureChanged(sender); });
}

TImage::~TImage() { picture_->OnChange = TNotifyEvent(); }

// The TPicture made in the constructor stays in place and takes the new content, so its OnChange
// handler remains attached.
void TImage::SetPicture(TPicture* picture) { picture_->Assign(picture); }

void TImage::SetCenter(bool v) {
    if (v == center_) return;
    center_ = v;
    PictureChanged(this);
}

void TImage::SetProportional(bool v) {
    if (v == proportional_) return;
    proportional_ = v;
    PictureChanged(this);
}

void TImage::SetStretch(bool v) {
    if (v == stretch_) return;
    stretch_ = v;
    PictureChanged(this);
}

base::RECT TImage::DestRect() const {
    int w = picture_->Width(), h = picture_->Height();
    int cw = ClientWidth(), ch = ClientHeight();
    // Proportional without Stretch shrinks but doesn't enlarge: in a 100x100 client area a 50x40
    // picture keeps its size, while a 200x100 one goes through the fit.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        // A picture without width or height has no ratio to keep, so with Stretch it takes the
        // whole client area instead.
        if (proportional_ && w > 0 && h > 0) {
            base::RECT fit = FitPictureRect(cw, ch, w, h);
            w = fit.width();
            h = fit.height();
        } else {
            w = cw;
            h = ch;
        }
    }
    base::RECT r{0, 0, w, h};
    // A picture larger than the client area gets a negative offset and is cut on both sides: 200
    // wide in 100 starts at -50.
    if (center_) r = base::OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

gdi::HPALETTE TImage::GetPalette() {
    TGraphic* graphic = picture_->Graphic();
    return graphic ? graphic->Palette() : nullptr;
}

void TImage::Paint() {
    TGraphic* g = picture_->Graphic();
    if (!g) return;
    Canvas()->StretchDraw(DestRect(), g);
}

void TImage::PictureChanged(TObject*) {
    // Opaque only when the picture covers the whole control: the parent need not erase then.
    base::RECT d = DestRect();
    TGraphic* g = picture_->Graphic();
    if (g && !g->Empty() && !g->Transparent() && d.left <= 0 && d.top <= 0 && d.right >= Width() && d.bottom >= Height())
        controlStyle_.Include(TControlStyleFlag::csOpaque);
    else
        controlStyle_.Exclude(TControlStyleFlag::csOpaque);
    Invalidate();
}

}  // namespace vcl
