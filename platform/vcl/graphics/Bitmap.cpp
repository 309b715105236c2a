// TGraphic and TBitmap.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

#include "platform/gdi/Guards.h"
#include "platform/gdi/Palette.h"
#include "platform/kernel/Files.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

// Holds a picture as a GDI bitmap with an optional palette, and lets it be drawn on, resized,
// converted, copied and loaded from BMP data. The bitmap object owns both handles, while its
// canvas keeps them selected in a memory DC that is made on demand. Code that replaces, converts
// or resizes the pixels therefore drops that DC first through FreeContext, and the next drawing
// call builds a new one. Size, pixel format and storage format are kept beside the handle and must
// be updated together with it. Changes end in Changed, which marks the graphic modified and tells
// its listener.
gdi::PixelFormat StorageFormat(TPixelFormat format) {
    // The device format is looked up at each call, so the result follows the current display; with
    // no display it is 32-bit.
    if (format == pfDevice) {
        gdi::Display* display = gdi::CurrentDisplay();
        return display ? display->Caps().format : gdi::PixelFormat::Bgrx32;
    }
    if (const auto storage = base::StorageOfFormatCode(format)) return *storage;
    throw EInvalidGraphic("Invalid pixel format");
}

TPixelFormat PixelFormatOf(gdi::PixelFormat storage) { return TPixelFormat(base::FormatCodeOf(storage)); }

namespace {
// A palette's entries as a bitmap's colour table.
std::vector<base::RGBQUAD> ColorTableOf(gdi::HPALETTE palette) {
    gdi::PALETTEENTRY entries[256];
    const int n = gdi::GetPaletteEntries(palette, 0, 256, entries);
    std::vector<base::RGBQUAD> colors;
    // Palette entries start with red and colour table entries with blue, so the order is turned
    // round: pure red 255, 0, 0 becomes 0, 0, 255.
    for (int i = 0; i < n; ++i) colors.push_back({entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0});
    return colors;
}
}  // namespace

// ---- TGraphic --------------------------------------------------------------------------------

TClass TGraphic::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TGraphic, TPersistent>("TGraphic").Build();
    return &info;
}

void TGraphic::Changed() {
    // Set before the handler runs, so that the handler already sees the graphic as modified.
    modified_ = true;
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& path) { LoadFromData(kernel::ReadWholeFile(path)); }

// ---- TBitmap's canvas ------------------------------------------------------------------------

// A memory DC with the bitmap (and its palette) selected, made when first drawn on.
class TBitmap::BitmapCanvas final : public TCanvas {
public:
    explicit BitmapCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
    // The base destructor only takes its objects out of the DC and does not delete it, so that is
    // done here.
    ~BitmapCanvas() override { FreeContext(); }

    // Everything selected comes out before the DC is deleted, which leaves the bitmap and palette
    // free to be deleted or selected elsewhere. The canvas itself stays usable: with its handle
    // null, the next drawing call goes through CreateHandle again.
    void FreeContext() {
        gdi::HDC dc = CurrentHandle();
        if (!dc) return;
        DeselectHandles();
        if (oldBitmap_) gdi::SelectObject(dc, oldBitmap_);
        if (oldPalette_) gdi::SelectPalette(dc, oldPalette_, true);
        // CreateHandle sets these only when there is a bitmap or palette, so a stale value would
        // be selected into the next DC when that is freed.
        oldBitmap_ = nullptr;
        oldPalette_ = nullptr;
        SetHandle(nullptr);
        gdi::DeleteDC(dc);
    }

protected:
    void CreateHandle() override {
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        // An empty bitmap still gets a DC, only with nothing of its own selected.
        if (bitmap_.handle_) oldBitmap_ = gdi::SelectObject(dc, bitmap_.handle_);
        if (bitmap_.palette_) oldPalette_ = gdi::SelectPalette(dc, bitmap_.palette_, true);
        SetHandle(dc);
    }
    void Changed() override {
        TCanvas::Changed();
        // Drawing on the canvas counts as a change of the bitmap.
        bitmap_.Changed();
    }

private:
    TBitmap& bitmap_;
    gdi::HBITMAP oldBitmap_ = nullptr;
    gdi::HPALETTE oldPalette_ = nullptr;
};

// ---- TBitmap ---------------------------------------------------------------------------------

namespace {

// New pixels of a bitmap start white, as the component library has always made them.
void FillWhite(gdi::HBITMAP bitmap, std::initializer_list<base::RECT> areas) {
    // A bitmap can be selected into only one DC at a time, so callers free the canvas's DC before
    // they come here.
    const gdi::MemoryDC target(nullptr, bitmap);
    for (const base::RECT& r : areas)
        if (!base::IsRectEmpty(r)) gdi::FillRect(target.get(), r, gdi::GetStockBrush(gdi::WHITE_BRUSH));
}

// What no pixel covers (the end of each row, from its last partly used byte) reads as zero, as
// in a bitmap made cleared; the fill then sets the used bits of that byte.
void ZeroRowPadding(gdi::Bitmap& b) {
    // The division rounds down so that a partly used byte is cleared too. A 1-bit row 10 pixels
    // wide gives 1, so with 4-byte rows bytes 1 to 3 are zeroed, and pixels 8 and 9 in byte 1 are
    // set by the later fill.
    const std::size_t pixelBytes = std::size_t(b.Width()) * std::size_t(base::BitsPerPixel(b.Format())) / 8;
    const std::size_t rowBytes = std::size_t(b.RowBytes());
    if (pixelBytes == rowBytes) return;
    for (int y = 0; y < b.Height(); ++y) std::memset(b.Bits() + std::size_t(y) * rowBytes + pixelBytes, 0, rowBytes - pixelBytes);
}

// Both readers take little-endian values and check no bounds; the caller makes sure the bytes are
// there. Bytes 0x34, 0x12 give 0x1234.
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Each byte is widened to unsigned first, as a top byte of 0x80 or more would otherwise be
    // shifted into the sign bit of an int.
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) | (std::uint32_t(b[at + 3]) << 24);
}

}  // namespace

TClass TBitmap::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TBitmap, TGraphic>("TBitmap").Build();
    return &info;
}

TBitmap::TBitmap() : storage_(StorageFormat(pfDevice)) {}

TBitmap::~TBitmap() {
    // The canvas goes first because its DC may still have both objects selected.
    canvas_.reset();
    if (handle_) gdi::DeleteObject(handle_);
    if (palette_) gdi::DeleteObject(palette_);
}

// Only the DC goes; the canvas object stays, so references handed out by Canvas() remain valid and
// keep their font, pen and brush.
void TBitmap::FreeContext() {
    if (canvas_) canvas_->FreeContext();
}

TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<BitmapCanvas>(*this);
    return *canvas_;
}

// Takes ownership of the new handle and deletes the old one. It must not be given the current
// handle, and it leaves size, formats and the change notice to the caller.
void TBitmap::ReplaceHandle(gdi::HBITMAP bitmap) {
    FreeContext();
    if (handle_) gdi::DeleteObject(handle_);
    handle_ = bitmap;
}

void TBitmap::ApplyPaletteToColors() {
    if (handle_) SetInitialColors(handle_, pixelFormat_, storage_);
}

// Format and storage are passed in because SetPixelFormat calls this for a bitmap that is not
// installed yet, while the members still describe the old one.
void TBitmap::SetInitialColors(gdi::HBITMAP bitmap, TPixelFormat format, gdi::PixelFormat storage) const {
    if (!base::IsIndexed(storage)) return;
    if (palette_) {
        gdi::BitmapOf(bitmap).SetColors(ColorTableOf(palette_));
        return;
    }
    // A device-format bitmap on a palette screen holds the screen's colours, as the screen's
    // own compatible bitmaps do; otherwise what is drawn into it would come out changed.
    gdi::Display* display = gdi::CurrentDisplay();
    // The storage is compared as well, since the display's format may have changed after the
    // bitmap was made.
    if (format == pfDevice && display && display->Palette() && storage == display->Caps().format)
        gdi::BitmapOf(bitmap).SetColors(display->Palette()->Colors());
}

void TBitmap::SetSize(int width, int height) {
    if (width < 0 || height < 0) throw EInvalidGraphic("Invalid bitmap size");
    if (width == width_ && height == height_) return;
    if (width == 0 || height == 0) {
        // A zero in either direction means no pixels, but both numbers are still stored: 0 by 50
        // keeps the height of 50.
        ReplaceHandle(nullptr);
    } else if (handle_) {
        FreeContext();
        gdi::BitmapOf(handle_).Resize(width, height);
        // The members still hold the old size here. Growing from 100 by 50 to 150 by 80 fills the
        // strip from x 100 to 150 over the full height, then the area below the old picture, 0 to
        // 100 by 50 to 80. When shrinking, both rectangles are empty and are skipped.
        FillWhite(handle_, {{width_, 0, width, height}, {0, height_, std::min(width_, width), height}});
    } else {
        // A canvas made while the bitmap was empty holds a DC without it: start that DC anew.
        FreeContext();
        // The display may have changed since the format was last looked up.
        if (pixelFormat_ == pfDevice) storage_ = StorageFormat(pfDevice);
        // Every pixel is about to be made white: clearing the block first would write it twice.
        handle_ = gdi::CreateDIBitmapForOverwrite(width, height, storage_);
        ZeroRowPadding(gdi::BitmapOf(handle_));
        // The colour table has to be in place before the fill, which picks the index for white
        // from it.
        ApplyPaletteToColors();
        FillWhite(handle_, {{0, 0, width, height}});
    }
    width_ = width;
    height_ = height;
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    const gdi::PixelFormat storage = StorageFormat(format);
    if (format == pixelFormat_ && storage == storage_) return;
    // If only the name of the format changes and the storage is the same, the pixels stay as they
    // are.
    if (handle_ && storage != storage_) {
        gdi::OwnedObject<gdi::HBITMAP> converted(gdi::CreateDIBitmap(width_, height_, storage));
        // Set before the copy, because the blit maps colours to the table it finds in the target.
        SetInitialColors(converted.get(), format, storage);
        FreeContext();
        {
            // Both DCs end with this block, so neither bitmap is selected any more when the old
            // one is deleted below.
            const gdi::MemoryDC from(nullptr, handle_);
            const gdi::MemoryDC to(nullptr, converted.get());
            gdi::BitBlt(to.get(), 0, 0, width_, height_, from.get(), 0, 0, gdi::SRCCOPY);
        }
        ReplaceHandle(converted.Release());
    }
    pixelFormat_ = format;
    storage_ = storage;
    Changed();
}

bool TBitmap::Monochrome() const {
    if (storage_ != gdi::PixelFormat::Mono1) return false;
    // Without pixels there is no colour table to look at, so the storage format alone decides.
    if (!handle_) return true;
    const auto colors = gdi::BitmapOf(handle_).Colors();
    return colors.size() == 2 && colors[0] == base::RGBQUAD{0, 0, 0, 0} && colors[1] == base::RGBQUAD{255, 255, 255, 0};
}

void TBitmap::SetMonochrome(bool mono) {
    if (mono == Monochrome()) return;
    if (!mono) {
        SetPixelFormat(pfDevice);
        return;
    }
    SetPixelFormat(pf1bit);
    if (handle_) {
        const base::RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        // A 1-bit bitmap with other colours has no pixels converted above; replacing its table is
        // what makes it black and white, with index 0 as black.
        gdi::BitmapOf(handle_).SetColors(bw);
    }
    Changed();
}

gdi::HPALETTE TBitmap::Palette() {
    // Built from the colour table on first request and then kept; the bitmap owns it, so callers
    // must not delete it. Bitmaps without an index format return null unless a palette was set.
    if (!palette_ && handle_ && base::IsIndexed(storage_)) {
        const auto colors = gdi::BitmapOf(handle_).Colors();
        gdi::LOGPALETTE log;
        log.palNumEntries = std::uint16_t(std::min<std::size_t>(colors.size(), 256));
        for (std::size_t i = 0; i < log.palNumEntries; ++i)
            log.palPalEntry[i] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
        palette_ = gdi::CreatePalette(log);
    }
    return palette_;
}

// Takes ownership of the palette. For indexed pixels its colours replace the colour table, so the
// same indices show new colours.
void TBitmap::SetPalette(gdi::HPALETTE palette) {
    if (palette == palette_) return;
    FreeContext();  // the old palette may be selected there
    if (palette_) gdi::DeleteObject(palette_);
    palette_ = palette;
    ApplyPaletteToColors();
    Changed();
}

// The caller becomes the owner. The DC is dropped first because the palette may be selected there;
// the bitmap's colour table is left alone.
gdi::HPALETTE TBitmap::ReleasePalette() {
    FreeContext();
    return std::exchange(palette_, nullptr);
}

// Row 0 is the top row. Writing through the pointer raises no change notice, and the pointer must
// not be used after the bitmap is resized, converted or replaced.
std::uint8_t* TBitmap::ScanLine(int y) {
    if (!handle_ || y < 0 || y >= height_) throw EInvalidGraphic("Scan line index out of range");
    return gdi::BitmapOf(handle_).Row(y);
}

// Takes ownership, and reads size and format from the bitmap itself so that the members match it.
// With null the size becomes 0 and the format stays.
void TBitmap::SetHandle(gdi::HBITMAP bitmap) {
    if (bitmap == handle_) return;
    ReplaceHandle(bitmap);
    if (bitmap) {
        const gdi::Bitmap& b = gdi::BitmapOf(bitmap);
        width_ = b.Width();
        height_ = b.Height();
        storage_ = b.Format();
        pixelFormat_ = PixelFormatOf(storage_);
    } else {
        width_ = height_ = 0;
    }
    Changed();
}

void TBitmap::Draw(TCanvas& canvas, const base::RECT& r) {
    if (Empty()) return;
    gdi::HDC dest = canvas.Handle();
    gdi::HDC src = Canvas().Handle();
    // Shrinking drops rows and columns instead of combining their colours.
    const gdi::StretchMode mode(dest, gdi::COLORONCOLOR);
    gdi::StretchBlt(dest, r.left, r.top, r.width(), r.height(), src, 0, 0, width_, height_, canvas.CopyMode());
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(this);
    return copy;
}

void TBitmap::Assign(const TPersistent* source) {
    if (!source) {
        SetSize(0, 0);
        return;
    }
    const auto* s = dynamic_cast<const TBitmap*>(source);
    if (!s) return TGraphic::Assign(source);
    if (s == this) return;
    // The copies of pixels and palette are finished before anything here is replaced, so a failure
    // on the way leaves this bitmap as it was.
    gdi::OwnedObject<gdi::HBITMAP> copy(s->handle_ ? gdi::CreateDIBitmap(s->width_, s->height_, s->storage_) : nullptr);
    if (copy.get()) {
        const gdi::Bitmap& from = gdi::BitmapOf(s->handle_);
        gdi::Bitmap& to = gdi::BitmapOf(copy.get());
        // Size and format are equal, so the blocks have the same layout and can be copied whole,
        // padding included.
        std::memcpy(to.Bits(), from.Bits(), from.SizeBytes());
        to.SetColors(from.Colors());
    }
    const gdi::HPALETTE palette = s->palette_ ? gdi::CopyPalette(s->palette_) : nullptr;
    // This also frees the canvas's DC, which must happen before the old palette is deleted on the
    // next line.
    ReplaceHandle(copy.Release());
    if (palette_) gdi::DeleteObject(palette_);
    palette_ = palette;
    width_ = s->width_;
    height_ = s->height_;
    pixelFormat_ = s->pixelFormat_;
    storage_ = s->storage_;
    Changed();
}

void TBitmap::LoadFromData(std::vector<std::uint8_t> b) {
    const auto invalid = [] { return EInvalidGraphic("Bitmap image is not valid"); };
    // 54 bytes are the 14-byte file header and the smallest accepted info header of 40, so the
    // fixed fields read below are in range.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw invalid();
    const std::uint32_t offset = U32(b, 10);
    const std::uint32_t infoSize = U32(b, 14);
    // Added in 64 bits, so that a huge header size cannot wrap round and pass.
    if (infoSize < 40 || 14 + std::uint64_t(infoSize) > b.size()) throw invalid();
    const auto width = std::int32_t(U32(b, 18));
    const auto rawHeight = std::int32_t(U32(b, 22));
    const int bpp = U16(b, 28);
    const std::uint32_t compression = U32(b, 30);
    const std::uint32_t used = U32(b, 46);
    // The smallest 32-bit value has no positive counterpart, so negating it below would overflow.
    // Only uncompressed data is read.
    if (width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<std::int32_t>::min() || compression != 0)
        throw invalid();
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    gdi::PixelFormat format;
    switch (bpp) {
    case 1: format = gdi::PixelFormat::Mono1; break;
    case 4: format = gdi::PixelFormat::Indexed4; break;
    case 8: format = gdi::PixelFormat::Indexed8; break;
    case 16: format = gdi::PixelFormat::Rgb555; break;
    case 24: format = gdi::PixelFormat::Bgr24; break;
    case 32: format = gdi::PixelFormat::Bgrx32; break;
    default: throw invalid();
    }
    const std::uint64_t rowBytes = std::uint64_t(base::RowBytes(format, width));
    // The offset is tested first so that the subtraction cannot wrap. A 24-bit image of 3 by 2 has
    // rows of 12 bytes and needs 24 bytes after the offset.
    if (offset > b.size() || rowBytes * std::uint64_t(height) > b.size() - offset) throw invalid();
    std::vector<base::RGBQUAD> colors;
    if (base::IsIndexed(format)) {
        // A count of 0 stands for the full table: 2, 16 or 256 entries for 1, 4 or 8 bits.
        const std::size_t count = used ? std::min<std::size_t>(used, 256) : std::size_t(1) << bpp;
        const std::size_t at = 14 + infoSize;
        // The table must end before the pixels start: a full 8-bit table after a 40-byte header
        // ends at 54 + 1024 = 1078.
        if (at + count * 4 > offset) throw invalid();
        for (std::size_t i = 0; i < count; ++i) colors.push_back({b[at + i * 4], b[at + i * 4 + 1], b[at + i * 4 + 2], 0});
    }
    gdi::OwnedObject<gdi::HBITMAP> loaded(gdi::CreateDIBitmap(width, height, format));
    gdi::Bitmap& to = gdi::BitmapOf(loaded.get());
    for (int y = 0; y < height; ++y) {
        // The file's rows run bottom-up unless its height is negative.
        const int fileRow = rawHeight > 0 ? height - 1 - y : y;
        std::memcpy(to.Row(y), b.data() + offset + std::size_t(fileRow) * rowBytes, rowBytes);
    }
    if (!colors.empty()) to.SetColors(colors);
    ReplaceHandle(loaded.Release());
    // The old palette belongs to the old picture; if it were kept, Palette() would return it
    // instead of building one from the new colours.
    if (palette_) gdi::DeleteObject(std::exchange(palette_, nullptr));
    width_ = width;
    height_ = height;
    storage_ = format;
    pixelFormat_ = PixelFormatOf(format);
    Changed();
}

}  // namespace vcl
