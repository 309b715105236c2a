// Fonts, pens, brushes and the canvas.
#include <cmath>

#include "platform/gdi/Guards.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

// ---- TGraphicsObject -------------------------------------------------------------------------

TClass TGraphicsObject::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TGraphicsObject, TPersistent>("TGraphicsObject").Build();
    return &info;
}

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

// ---- TFont -----------------------------------------------------------------------------------

TClass TFont::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TFont, TGraphicsObject>("TFont")
        .Property("Charset", &TFont::Charset, &TFont::SetCharset)
        .Color("Color", &TFont::Color, &TFont::SetColor)
        .Property("Height", &TFont::Height, &TFont::SetHeight)
        .Property("Name", &TFont::Name, &TFont::SetName)
        .Property("Size", &TFont::Size, &TFont::SetSize)
        .Set("Style", "TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, &TFont::Style, &TFont::SetStyle)
        .Build();
    return &info;
}

TFont::TFont() = default;

TFont::~TFont() {
    if (handle_) gdi::DeleteObject(handle_);
}

// For changes to what the handle is built from. The handle is only dropped here, and Handle()
// makes a new one when it is next needed.
void TFont::Modified() {
    // The canvas using the handle lets go of it first.
    Changed();
    if (handle_) {
        gdi::DeleteObject(handle_);
        handle_ = nullptr;
    }
}

void TFont::SetColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    Changed();  // the colour is DC state, the font handle stays
}

void TFont::SetHeight(int h) {
    if (h == height_) return;
    height_ = h;
    Modified();
}

// Points at 96 pixels per inch, from a height that is negative for character height: -16 gives 12.
// A positive height therefore gives a negative size.
int TFont::Size() const { return int(std::lround(-double(height_) * 72.0 / 96.0)); }

// Rounded to whole pixels: 10 points become 13.33 and are stored as -13, which Size() reads back
// as 9.75, rounded to 10.
void TFont::SetSize(int points) { SetHeight(-int(std::lround(double(points) * 96.0 / 72.0))); }

void TFont::SetName(const std::string& name) {
    if (name == name_) return;
    name_ = name;
    Modified();
}

void TFont::SetStyle(TFontStyles s) {
    if (s == style_) return;
    style_ = s;
    Modified();
}

void TFont::SetCharset(int c) {
    if (c == charset_) return;
    charset_ = c;
    Modified();
}

gdi::HFONT TFont::Handle() const {
    // Created on first use, so a run of property changes costs one font and not one for each
    // setter.
    if (!handle_) {
        gdi::LOGFONT lf;
        lf.lfHeight = height_;
        lf.lfWeight = style_.Contains(TFontStyle::fsBold) ? 700 : 400;
        lf.lfItalic = style_.Contains(TFontStyle::fsItalic);
        lf.lfFaceName = name_;
        handle_ = gdi::CreateFontIndirect(lf);
    }
    return handle_;
}

void TFont::Assign(const TPersistent* source) {
    const auto* f = dynamic_cast<const TFont*>(source);
    // The cast gives null for a null source as well, so both cases end in the base class.
    if (!f) return TGraphicsObject::Assign(source);
    color_ = f->color_;
    height_ = f->height_;
    name_ = f->name_;
    style_ = f->style_;
    charset_ = f->charset_;
    // One call after all fields are copied, so listeners see the finished font and never a
    // mixture. The source's handle is not shared.
    Modified();
}

// ---- TPen ------------------------------------------------------------------------------------

TClass TPen::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TPen, TGraphicsObject>("TPen")
        .Color("Color", &TPen::Color, &TPen::SetColor)
        .Enum("Style", "TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"},
              &TPen::Style, &TPen::SetStyle)
        .Property("Width", &TPen::Width, &TPen::SetWidth)
        .Build();
    return &info;
}

// No GDI handle is kept for the pen, so its setters only send the notice; TCanvas::Rectangle reads
// colour and style at the moment it draws.
void TPen::SetColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    Changed();
}

void TPen::SetWidth(int w) {
    if (w == width_) return;
    width_ = w;
    Changed();
}

void TPen::SetStyle(TPenStyle s) {
    if (s == style_) return;
    style_ = s;
    Changed();
}

void TPen::Assign(const TPersistent* source) {
    const auto* p = dynamic_cast<const TPen*>(source);
    if (!p) return TGraphicsObject::Assign(source);
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    Changed();
}

// ---- TBrush ----------------------------------------------------------------------------------

TClass TBrush::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TBrush, TGraphicsObject>("TBrush")
        .Color("Color", &TBrush::Color, &TBrush::SetColor)
        .Enum("Style", "TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"},
              &TBrush::Style, &TBrush::SetStyle)
        .Build();
    return &info;
}

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() const {
    // Stock brushes belong to the system, so only handles created here are deleted.
    if (handle_ && ownsHandle_) gdi::DeleteObject(handle_);
    handle_ = nullptr;
    ownsHandle_ = false;
}

void TBrush::Modified() {
    // The canvas using the handle lets go of it first.
    Changed();
    FreeHandle();
}

void TBrush::SetColor(TColor c) {
    if (c == color_ && !bitmap_) return;
    color_ = c;
    // Handle() prefers a bitmap, then the clear style, over the colour. Both have to give way
    // here, or the new colour would not show.
    bitmap_ = nullptr;
    if (style_ == bsClear) style_ = bsSolid;
    Modified();
}

void TBrush::SetStyle(TBrushStyle s) {
    if (s == style_ && !bitmap_) return;
    style_ = s;
    bitmap_ = nullptr;
    Modified();
}

// The pointer is kept but not owned, and the pattern is made only at the next Handle() call, so
// the bitmap must still exist then.
void TBrush::SetBitmap(TBitmap* bitmap) {
    // Even the same bitmap again: its pixels may have changed since the brush copied them.
    bitmap_ = bitmap;
    Modified();
}

gdi::HBRUSH TBrush::Handle() const {
    if (handle_) return handle_;
    // A bitmap without pixels cannot give a pattern; the brush then falls back on its style and
    // colour.
    if (bitmap_ && bitmap_->Handle()) {
        handle_ = gdi::CreatePatternBrush(bitmap_->Handle());
        ownsHandle_ = true;
    } else if (style_ == bsClear) {
        // The null brush paints nothing, which is what a clear brush should do.
        handle_ = gdi::GetStockBrush(gdi::NULL_BRUSH);
        ownsHandle_ = false;
    } else {
        handle_ = gdi::CreateSolidBrush(ColorToRGB(color_));
        ownsHandle_ = true;
    }
    return handle_;
}

void TBrush::Assign(const TPersistent* source) {
    const auto* b = dynamic_cast<const TBrush*>(source);
    if (!b) return TGraphicsObject::Assign(source);
    color_ = b->color_;
    style_ = b->style_;
    // Both brushes now point at the same bitmap, but each makes its own handle from it.
    bitmap_ = b->bitmap_;
    Modified();
}

// ---- TCanvas ---------------------------------------------------------------------------------

TClass TCanvas::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TCanvas, TPersistent>("TCanvas").Build();
    return &info;
}

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    // A changed object's handle is about to be deleted: take it out of the DC now.
    font_->OnChange = [this](TObject*) {
        // The DC gets back the font it came with, and oldFont_ is kept for the final clean-up. The
        // cleared flag makes RequireObjects select the new font at the next drawing call. The
        // canvas relies on this OnChange slot: with another handler in it, a deleted font could
        // stay selected.
        if (fontValid_ && dc_ && oldFont_) gdi::SelectObject(dc_, oldFont_);
        fontValid_ = false;
    };
    brush_->OnChange = [this](TObject*) {
        // Works as for the font, and a mere colour or style change also passes here, so the
        // background colour and mode are set again.
        if (brushValid_ && dc_ && oldBrush_) gdi::SelectObject(dc_, oldBrush_);
        brushValid_ = false;
    };
}

TCanvas::~TCanvas() {
    // The DC belongs to whoever set it; only our objects come out of it.
    DeselectHandles();
}

// A plain canvas has no way to make a DC; it draws only after SetHandle, or in a derived class
// that overrides this.
void TCanvas::CreateHandle() { throw EInvalidOperation("Canvas does not allow drawing"); }

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

// Puts the DC's original font and brush back and forgets them, as they belong to this DC only. The
// DC itself stays set.
void TCanvas::DeselectHandles() {
    if (!dc_) return;
    if (oldFont_) gdi::SelectObject(dc_, oldFont_);
    if (oldBrush_) gdi::SelectObject(dc_, oldBrush_);
    oldFont_ = nullptr;
    oldBrush_ = nullptr;
    fontValid_ = false;
    brushValid_ = false;
}

void TCanvas::SetHandle(gdi::HDC dc) {
    if (dc == dc_) return;
    // Has to run while dc_ is still the old DC, since the saved objects go back into that one. The
    // old DC is not deleted.
    DeselectHandles();
    dc_ = dc;
}

// Brings the DC up to date before use, creating it if needed. Only what was marked invalid is
// selected again, so repeated drawing with the same font and brush costs little.
void TCanvas::RequireObjects() {
    if (!dc_) CreateHandle();
    // An override of CreateHandle may return without setting a DC.
    if (!dc_) throw EInvalidOperation("Canvas does not allow drawing");
    if (!fontValid_) {
        const gdi::HFONT previous = gdi::SelectObject(dc_, font_->Handle());
        // Only the first object found is the DC's own; later ones must not overwrite it.
        if (!oldFont_) oldFont_ = previous;
        // Text colour is state of the DC, so it is tied to the font's flag: TFont::SetColor clears
        // the flag through its notice, and the colour is set again here.
        gdi::SetTextColor(dc_, ColorToRGB(font_->Color()));
        fontValid_ = true;
    }
    if (!brushValid_) {
        const gdi::HBRUSH previous = gdi::SelectObject(dc_, brush_->Handle());
        if (!oldBrush_) oldBrush_ = previous;
        gdi::SetBkColor(dc_, ColorToRGB(brush_->Color()));
        // With a clear brush, text leaves what is behind it visible.
        gdi::SetBkMode(dc_, brush_->Style() == bsClear ? gdi::TRANSPARENT : gdi::OPAQUE);
        brushValid_ = true;
    }
}

// Drawing done directly on the returned DC raises neither Changing nor Changed.
gdi::HDC TCanvas::Handle() {
    RequireObjects();
    return dc_;
}

void TCanvas::FillRect(const base::RECT& r) {
    // Comes before RequireObjects, so a handler may still change the font or brush and have it
    // used for this call. The other drawing methods keep the same order.
    Changing();
    RequireObjects();
    gdi::FillRect(dc_, r, brush_->Handle());
    Changed();
}

void TCanvas::FrameRect(const base::RECT& r) {
    Changing();
    RequireObjects();
    gdi::FrameRect(dc_, r, brush_->Handle());
    Changed();
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    Changing();
    RequireObjects();
    const base::RECT r{left, top, right, bottom};
    // The fill goes first so that the frame, one pixel wide along the inside of the rectangle,
    // stays on top. Right and bottom are exclusive: 0, 0, 10, 10 covers pixels 0 to 9.
    if (brush_->Style() != bsClear) gdi::FillRect(dc_, r, brush_->Handle());
    if (pen_->Style() != psClear) {
        // A temporary brush in the pen's colour, deleted at the end of the block.
        const gdi::OwnedObject<gdi::HBRUSH> frame(gdi::CreateSolidBrush(ColorToRGB(pen_->Color())));
        gdi::FrameRect(dc_, r, frame.get());
    }
    Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic) return;
    // Drawn at its own size: a 32 by 16 graphic at 10, 20 fills 10, 20 to 42, 36.
    StretchDraw({x, y, x + graphic->Width(), y + graphic->Height()}, graphic);
}

void TCanvas::StretchDraw(const base::RECT& r, TGraphic* graphic) {
    // Empty graphics draw too: a JPEG learns only when it decodes that its data is bad.
    if (!graphic) return;
    Changing();
    RequireObjects();
    // The graphic reaches the DC through this canvas, so it draws with the state prepared above.
    graphic->Draw(*this, r);
    Changed();
}

void TCanvas::CopyRect(const base::RECT& dest, TCanvas& source, const base::RECT& src) {
    Changing();
    RequireObjects();
    // This may create the source's DC, and it throws if the source cannot have one.
    gdi::HDC from = source.Handle();
    gdi::StretchBlt(dc_, dest.left, dest.top, dest.width(), dest.height(), from, src.left, src.top, src.width(),
                    src.height(), copyMode_);
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    Changing();
    RequireObjects();
    gdi::TextOut(dc_, x, y, text);
    Changed();
}

base::SIZE TCanvas::TextExtent(const std::string& text) {
    // Needed even for measuring, as the result depends on the font selected in the DC. Nothing is
    // drawn, so no change is reported.
    RequireObjects();
    base::SIZE size{};
    gdi::GetTextExtentPoint32(dc_, text, &size);
    return size;
}

base::RECT TCanvas::ClipRect() {
    // Reading the clip box creates the DC if there is none yet, so this can throw just like
    // drawing.
    RequireObjects();
    base::RECT r{};
    gdi::GetClipBox(dc_, &r);
    return r;
}

TColor TCanvas::Pixel(int x, int y) {
    RequireObjects();
    const base::COLORREF c = gdi::GetPixel(dc_, x, y);
    return TColor(c);  // CLR_INVALID reads as -1
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Changing();
    RequireObjects();
    gdi::SetPixel(dc_, x, y, ColorToRGB(color));
    Changed();
}

}  // namespace vcl
