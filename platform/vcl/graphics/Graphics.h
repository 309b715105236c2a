#pragma once
// Drawing objects of the component library: fonts, pens and brushes (their GDI handles made on
// demand), the canvas over a device context, and the graphic classes: TGraphic (any picture
// that can draw itself into a rectangle) and TBitmap (a device-independent bitmap with a
// canvas of its own). TPicture and TJPEGImage live in Picture.h and Jpeg.h.
//
// Everything runs on the GUI thread. Handles a class creates, it also deletes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Geometry.h"
#include "platform/base/PixelFormatCodes.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Colors.h"

namespace vcl {

class TBitmap;
class TGraphic;

class EInvalidGraphic : public base::Exception {
public:
    using base::Exception::Exception;
};
class EInvalidGraphicOperation : public base::Exception {
public:
    using base::Exception::Exception;
};

// The bitmap's pixel format, numbered by base/PixelFormatCodes.h (as the transition engine's
// TTEPixelFormat is), so values pass between the two unchanged. pfDevice stores pixels as the
// screen does.
enum TPixelFormat : std::uint8_t { pfDevice = 0, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
static_assert(base::NumbersPixelFormats<TPixelFormat>(
    {pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom}));

// The storage layout of a pixel format (pfDevice: the screen's; pfCustom has none and raises).
gdi::PixelFormat StorageFormat(TPixelFormat format);
// The pixel format whose storage is `storage` (Rgb555 gives pf15bit ...).
TPixelFormat PixelFormatOf(gdi::PixelFormat storage);

enum TBrushStyle : std::uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

// A drawing object: its properties, an OnChange when one of them changes, and a GDI handle
// made from them on first use and remade after a change.
class TGraphicsObject : public TPersistent {
public:
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

// Height is in pixels (negative: character height, as LOGFONT); Size is in points at the
// screen's 96 pixels per inch, Height = -Size * 96 / 72.
class TFont : public TGraphicsObject {
public:
    TFont();
    ~TFont() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    int Height() const { return height_; }
    void SetHeight(int h);
    int Size() const;
    void SetSize(int points);
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles s);
    int Charset() const { return charset_; }
    void SetCharset(int c);

    gdi::HFONT Handle() const;
    void Assign(const TPersistent* source) override;

private:
    void Modified();
    TColor color_ = clWindowText;
    int height_ = -11;
    std::string name_ = "DejaVu Sans";
    TFontStyles style_;
    int charset_ = 1;
    mutable gdi::HFONT handle_ = nullptr;
};

// Lines are not drawn by this desktop's graphics core; a pen carries its settings for the
// classes that read them.
class TPen : public TGraphicsObject {
public:
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    int Width() const { return width_; }
    void SetWidth(int w);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle s);
    void Assign(const TPersistent* source) override;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
};

// A solid brush of Color, no brush for bsClear, or a pattern brush of Bitmap (not owned; its
// pixels are copied into the brush when the handle is made, so set Bitmap again after changing
// them). The hatch styles draw solid.
class TBrush : public TGraphicsObject {
public:
    ~TBrush() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle s);
    TBitmap* Bitmap() const { return bitmap_; }
    void SetBitmap(TBitmap* bitmap);

    gdi::HBRUSH Handle() const;
    void Assign(const TPersistent* source) override;

private:
    void Modified();
    void FreeHandle() const;
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    TBitmap* bitmap_ = nullptr;
    mutable gdi::HBRUSH handle_ = nullptr;
    mutable bool ownsHandle_ = false;
};

// Drawing on a device context. Reading Handle (or any drawing call) makes sure the DC exists
// (CreateHandle, for canvases that make their own) and has the canvas's font and brush
// selected, with the text colour of the font and the background colour and mode of the brush.
// Setting another handle first puts the DC's own objects back into the old one.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    gdi::HDC Handle();
    void SetHandle(gdi::HDC dc);
    bool HandleAllocated() const { return dc_ != nullptr; }

    TFont& Font() { return *font_; }
    TPen& Pen() { return *pen_; }
    TBrush& Brush() { return *brush_; }
    // Raster operation of CopyRect and of bitmaps drawn on this canvas.
    gdi::DWORD CopyMode() const { return copyMode_; }
    void SetCopyMode(gdi::DWORD rop) { copyMode_ = rop; }

    void FillRect(const base::RECT& r);
    void FrameRect(const base::RECT& r);
    // Fill with the brush, outline with the pen's colour (unless psClear).
    void Rectangle(int left, int top, int right, int bottom);
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const base::RECT& r, TGraphic* graphic);
    void CopyRect(const base::RECT& dest, TCanvas& source, const base::RECT& src);
    void TextOut(int x, int y, const std::string& text);
    base::SIZE TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }
    base::RECT ClipRect();

    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    // The lock serialises drawing between threads elsewhere; here it only counts.
    void Lock() { ++lockCount_; }
    void Unlock() { if (lockCount_ > 0) --lockCount_; }
    int LockCount() const { return lockCount_; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // Makes the DC for a canvas that has none (the base has no way to and raises).
    virtual void CreateHandle();
    virtual void Changing();
    virtual void Changed();
    // Puts the DC's original objects back (before the DC is given up).
    void DeselectHandles();
    // The DC as it is, without making one or selecting anything.
    gdi::HDC CurrentHandle() const { return dc_; }

private:
    void RequireObjects();

    gdi::HDC dc_ = nullptr;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    gdi::DWORD copyMode_ = gdi::SRCCOPY;
    int lockCount_ = 0;
    bool fontValid_ = false;
    bool brushValid_ = false;
    gdi::HFONT oldFont_ = nullptr;
    gdi::HBRUSH oldBrush_ = nullptr;
};

// A picture that can draw itself. Width and Height are its own pixel size.
class TGraphic : public TPersistent {
public:
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual bool Empty() const = 0;
    // Draws the whole picture scaled into r on the canvas.
    virtual void Draw(TCanvas& canvas, const base::RECT& r) = 0;
    // Reads all of the file (kernel::ReadWholeFile: "Cannot open file ..." passes on) and
    // loads it with LoadFromData. On failure the graphic keeps what it had.
    virtual void LoadFromFile(const std::string& path);
    virtual void LoadFromData(std::vector<std::uint8_t> bytes) = 0;
    // A new graphic of the same class holding the same picture.
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    virtual gdi::HPALETTE Palette() { return nullptr; }
    virtual void SetPalette(gdi::HPALETTE) {}
    bool Transparent() const { return false; }
    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    bool modified_ = false;
};

// A device-independent bitmap (gdi::Bitmap under an HBITMAP it owns) with a canvas (a memory DC
// with the bitmap selected, made on demand). An empty bitmap (a side 0) has no handle.
// Changing the pixel format converts the image; changing the size keeps the top-left content,
// and pixels a size change adds start white.
// Rows: ScanLine(y) is row y from the top; the pixel block is bottom-up, so ScanLine(Height-1)
// is its lowest address. A palette handed to the bitmap is owned by it, and sets the colour
// table of indexed formats.
class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int width) override { SetSize(width, height_); }
    void SetHeight(int height) override { SetSize(width_, height); }
    void SetSize(int width, int height);
    bool Empty() const override { return width_ == 0 || height_ == 0; }

    // As last set (pfDevice until set); storage follows StorageFormat of it.
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat format);
    gdi::PixelFormat Storage() const { return storage_; }
    // 1 bit with a black and white colour table.
    bool Monochrome() const;
    void SetMonochrome(bool mono);

    // The palette the bitmap owns; for an indexed bitmap without one, one made from its colour
    // table. Null for direct colour.
    gdi::HPALETTE Palette() override;
    // Takes ownership of `palette` (the previous one is deleted) and, for indexed formats,
    // copies its entries into the colour table.
    void SetPalette(gdi::HPALETTE palette) override;
    // Gives the palette up without deleting it.
    gdi::HPALETTE ReleasePalette();

    // Raises EInvalidGraphic "Scan line index out of range" for y outside 0..Height-1.
    std::uint8_t* ScanLine(int y);
    gdi::HBITMAP Handle() const { return handle_; }
    // Takes ownership of a bitmap made elsewhere (null: empty).
    void SetHandle(gdi::HBITMAP bitmap);
    TCanvas& Canvas();
    // Drops the canvas's DC (the bitmap is deselected); the canvas makes a new one when used.
    void FreeContext();

    void Draw(TCanvas& canvas, const base::RECT& r) override;
    // Uncompressed .bmp files of 1, 4, 8, 24 or 32 bits (and 16 bits as 5-5-5).
    void LoadFromData(std::vector<std::uint8_t> bytes) override;
    std::unique_ptr<TGraphic> Clone() const override;
    void Assign(const TPersistent* source) override;

    // Lets the bitmap know its pixels changed (canvas drawing does this itself).
    void NotifyChanged() { Changed(); }

private:
    class BitmapCanvas;
    void ReplaceHandle(gdi::HBITMAP bitmap);
    void ApplyPaletteToColors();
    // The colour table a new pixel block of the format starts with: the palette's, else for a
    // device-format bitmap on a palette screen the screen's.
    void SetInitialColors(gdi::HBITMAP bitmap, TPixelFormat format, gdi::PixelFormat storage) const;

    int width_ = 0;
    int height_ = 0;
    TPixelFormat pixelFormat_ = pfDevice;
    gdi::PixelFormat storage_;
    gdi::HBITMAP handle_ = nullptr;
    gdi::HPALETTE palette_ = nullptr;
    std::unique_ptr<BitmapCanvas> canvas_;
};

}  // namespace vcl
