// TCustomPanel: its bevels, band and caption, painted in its client area.
#include <algorithm>

#include "platform/gdi/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

namespace {
constexpr std::initializer_list<const char*> kAlignmentNames = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr std::initializer_list<const char*> kBevelCutNames = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
constexpr std::initializer_list<const char*> kBorderStyleNames = {"bsNone", "bsSingle"};

// Skipping empty rectangles matters when a frame has shrunk to one pixel, where right - 1 equals
// left and some strips have no area.
void Strip(gdi::HDC dc, const base::RECT& r, gdi::HBRUSH brush) {
    if (!base::IsRectEmpty(r)) gdi::FillRect(dc, r, brush);
}

// Frame3D for one bevel of the panel.
void Bevel(TCanvas& canvas, base::RECT& r, TBevelCut cut, TColor face, int width) {
    // bvNone leaves r untouched and so takes no room, while bvSpace draws its frame in the face
    // colour: an invisible edge that still moves the inside in.
    if (cut == TBevelCut::bvNone) return;
    if (cut == TBevelCut::bvSpace) {
        Frame3D(canvas, r, face, face, width);
        return;
    }
    // The light is taken to come from the top left, so a lowered bevel is dark there and bright at
    // the bottom right; a raised one is the reverse.
    const bool lowered = cut == TBevelCut::bvLowered;
    Frame3D(canvas, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, width);
}
}  // namespace

// Draws width nested one-pixel rings from the outside in and shrinks r by each, so the caller gets
// the inner rectangle back. With width 2, {0, 0, 100, 40} becomes {2, 2, 98, 38}. The loop ends
// early once r is empty, so a frame wider than a small panel can't turn the rectangle inside out.
void Frame3D(TCanvas& canvas, base::RECT& r, TColor topColor, TColor bottomColor, int width) {
    gdi::HDC dc = canvas.Handle();
    const gdi::OwnedObject<gdi::HBRUSH> top(gdi::CreateSolidBrush(ColorToRGB(topColor)));
    const gdi::OwnedObject<gdi::HBRUSH> bottom(gdi::CreateSolidBrush(ColorToRGB(bottomColor)));
    for (int i = 0; i < width && !base::IsRectEmpty(r); ++i) {
        // The top and left strips stop one pixel short, which leaves the top-right and bottom-left
        // corners to the bottom colour.
        Strip(dc, {r.left, r.top, r.right - 1, r.top + 1}, top.get());
        Strip(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, top.get());
        Strip(dc, {r.right - 1, r.top, r.right, r.bottom}, bottom.get());
        Strip(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottom.get());
        r = base::InflateRect(r, -1, -1);
    }
}

TClass TCustomPanel::StaticClass() {
    static const TClassInfo info =
        ClassInfoBuilder<TCustomPanel, TCustomControl>("TCustomPanel")
            .Enum("Alignment", "TAlignment", kAlignmentNames, &TCustomPanel::Alignment, &TCustomPanel::SetAlignment)
            .Enum("BevelInner", "TPanelBevel", kBevelCutNames, &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner)
            .Enum("BevelOuter", "TPanelBevel", kBevelCutNames, &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
            .Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
            .Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth)
            .Enum("BorderStyle", "TBorderStyle", kBorderStyleNames, &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle)
            .Build();
    return &info;
}

TClass TPanel::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TPanel, TCustomPanel>("TPanel").Build();
    return &info;
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    // csOpaque holds because Paint covers the client area with frames and fill.
    controlStyle_ += {TControlStyleFlag::csAcceptsControls, TControlStyleFlag::csOpaque, TControlStyleFlag::csReplicatable};
    width_ = 185;
    height_ = 41;
    SetColor(clBtnFace);
}

// Common path of the setters whose value shapes the painting. Realign comes along because
// AdjustClientRect depends on the bevels and the border, so aligned children may have to move; an
// unchanged value costs neither a layout nor a repaint.
template <class T>
void TCustomPanel::SetLook(T& field, T value) {
    if (value == field) return;
    field = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment a) { SetLook(alignment_, a); }
void TCustomPanel::SetBevelInner(TBevelCut c) { SetLook(bevelInner_, c); }
void TCustomPanel::SetBevelOuter(TBevelCut c) { SetLook(bevelOuter_, c); }
// The value is clamped before SetLook compares it, so asking for 0 when the width is already 1
// changes nothing.
void TCustomPanel::SetBevelWidth(int w) { SetLook(bevelWidth_, std::max(w, 1)); }
void TCustomPanel::SetBorderWidth(int w) { SetLook(borderWidth_, std::max(w, 0)); }

void TCustomPanel::SetBorderStyle(TBorderStyle s) {
    if (s == borderStyle_) return;
    borderStyle_ = s;
    // The border belongs to the window style chosen in CreateParams, so the window has to be made
    // again.
    RecreateWnd();
}

void TCustomPanel::SetText(const std::string& s) {
    TCustomControl::SetText(s);
    // The panel paints its caption itself, so new text needs a repaint.
    Invalidate();
}

void TCustomPanel::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    AddBorderStyle(p, borderStyle_, Ctl3D());
}

void TCustomPanel::AdjustClientRect(base::RECT& rect) const {
    TCustomControl::AdjustClientRect(rect);
    // Must take the same room as the frames in Paint, or children would cover them. With both
    // bevels on, a bevel width of 1 and a border width of 3, the inside loses 3 + 1 + 1 = 5 pixels
    // on each side. bvSpace counts like a visible bevel.
    const int bevels = (bevelOuter_ != TBevelCut::bvNone ? bevelWidth_ : 0) + (bevelInner_ != TBevelCut::bvNone ? bevelWidth_ : 0);
    rect = base::InflateRect(rect, -(borderWidth_ + bevels), -(borderWidth_ + bevels));
}

void TCustomPanel::Paint() {
    TCanvas& canvas = *Canvas();
    base::RECT r = ClientRect();
    // These three calls run from the outside in, and each hands the next the rectangle it left in
    // r; changing their order changes the look.
    Bevel(canvas, r, bevelOuter_, Color(), bevelWidth_);
    // The same colour on both sides makes this a flat band between the bevels.
    Frame3D(canvas, r, Color(), Color(), borderWidth_);
    Bevel(canvas, r, bevelInner_, Color(), bevelWidth_);
    canvas.Brush().SetColor(Color());
    canvas.Brush().SetStyle(bsSolid);
    // What remains of r is the inside, which both the fill and the caption use, so the text stays
    // clear of the frames.
    canvas.FillRect(r);
    if (Caption().empty()) return;
    gdi::HDC dc = canvas.Handle();
    // Restores the device context on leaving, so the transparent text mode doesn't leak into later
    // drawing.
    gdi::SavedDC saved(dc);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    const unsigned align = alignment_ == TAlignment::taLeftJustify ? gdi::DT_LEFT
                           : alignment_ == TAlignment::taRightJustify ? gdi::DT_RIGHT
                                                                       : gdi::DT_CENTER;
    gdi::DrawText(dc, Caption(), &r, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_EXPANDTABS | align);
}

}  // namespace vcl
