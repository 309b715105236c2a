#include "platform/vcl/graphics/Jpeg.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/gdi/Guards.h"
#include "platform/kernel/Files.h"
#include "platform/gdi/Palette.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/core/SysUtils.h"

namespace vcl {

namespace {

int cachedScreenBits = 0;  // 0: not read yet
std::uint64_t readOnDisplay = 0;

// Decoded rows go straight into the bitmap's scan lines. The bitmap is made for overwriting, as
// every row is either decoded or, past where the decoder stopped, filled white: the colour a
// new bitmap starts with.
class BitmapSink final : public JpegRowSink {
public:
    explicit BitmapSink(std::unique_ptr<TBitmap>& target) : target_(target) {}

    void Start(const JpegOutput& out) override {
        const bool indexed = out.bitsPerPixel == 8;
        gdi::OwnedObject<gdi::HBITMAP> made(gdi::CreateDIBitmapForOverwrite(
            out.width, out.height, indexed ? gdi::PixelFormat::Indexed8 : gdi::PixelFormat::Bgr24));
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetHandle(made.Release());
        if (indexed) {
            gdi::LOGPALETTE log;
            log.palNumEntries = std::uint16_t(out.colors.size());
            for (std::size_t i = 0; i < out.colors.size(); ++i)
                log.palPalEntry[i] = {out.colors[i].rgbRed, out.colors[i].rgbGreen, out.colors[i].rgbBlue, 0};
            bitmap->SetPalette(gdi::CreatePalette(log));
        }
        pixels_ = &gdi::BitmapOf(bitmap->Handle());
        used_ = std::size_t(out.width) * std::size_t(out.bitsPerPixel / 8);
        target_ = std::move(bitmap);
    }
    std::uint8_t* Row(int y) override {
        std::uint8_t* row = pixels_->Row(y);
        // Rows run downwards in memory, against what the prefetcher expects: the row after next
        // is fetched for writing while this one is decoded (3% of a decode).
        if (y + 2 < pixels_->Height()) {
            std::uint8_t* ahead = pixels_->Row(y + 2);
            for (std::size_t b = 0; b < used_; b += 64) __builtin_prefetch(ahead + b, 1);
        }
        std::memset(row + used_, 0, std::size_t(pixels_->RowBytes()) - used_);  // the padding reads as zero
        return row;
    }
    void End(int rows) noexcept override {
        const int white = base::IsIndexed(pixels_->Format()) ? gdi::NearestColorIndex(pixels_->Colors(), base::RGB(255, 255, 255)) : 0xFF;
        for (int y = rows; y < pixels_->Height(); ++y) {
            std::uint8_t* row = Row(y);
            std::memset(row, white, used_);
        }
    }

private:
    std::unique_ptr<TBitmap>& target_;
    gdi::Bitmap* pixels_ = nullptr;
    std::size_t used_ = 0;  // bytes of pixels in a row
};

}  // namespace

int JpegScreenBits() {
    // Read once per display: another one (a desktop made or gone) is read afresh.
    if (readOnDisplay != gdi::DisplayGeneration()) cachedScreenBits = 0;
    if (cachedScreenBits == 0) {
        readOnDisplay = gdi::DisplayGeneration();
        gdi::Display* display = gdi::CurrentDisplay();
        if (display) {
            const gdi::DeviceCaps caps = display->Caps();
            cachedScreenBits = caps.planes * caps.bitsPixel;
        } else {
            cachedScreenBits = 32;
        }
    }
    return cachedScreenBits;
}

TClass TJPEGImage::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TJPEGImage, TGraphic>("TJPEGImage").Build();
    return &info;
}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }

void TJPEGImage::LoadFromData(std::vector<std::uint8_t> bytes) {
    JpegHeader header;
    if (!bytes.empty()) header = ReadJpegHeader(bytes);
    data_ = std::move(bytes);
    header_ = header;
    bitmap_.reset();
    decodeTried_ = false;
    Changed();
}

namespace {

[[noreturn]] void ThrowFileTooLarge(const kernel::ReadOnlyFile& file, const std::string& what) {
    throw EInvalidGraphic(Format("File \"%s\" is too large for a %s", {file.FullName(), what}));
}

}  // namespace

void TJPEGImage::LoadFromFile(const std::string& path) {
    kernel::ReadOnlyFile file(path);
    if (file.Size() > kMaxJpegFileBytes)
        ThrowFileTooLarge(file, Format("JPEG picture (%d bytes; at most %d)", {file.Size(), kMaxJpegFileBytes}));
    // The header comes first and tells the picture's size. It is read in doubling pieces until
    // it is whole, within what may precede the picture data.
    std::vector<std::uint8_t> bytes;
    std::optional<JpegHeader> header;
    for (std::size_t want = 64 << 10;; want = std::min<std::size_t>(2 * want, kJpegExtraBytes)) {
        const std::size_t asked = want - bytes.size();
        // All of the file read: the decoder takes it as it is.
        if (file.ReadInto(bytes, asked) < asked) return LoadFromData(std::move(bytes));
        header = ReadJpegHeaderFromStart(bytes);
        if (header) break;
        if (bytes.size() >= kJpegExtraBytes)
            ThrowFileTooLarge(file, Format("JPEG picture (its header runs past %d bytes)", {kJpegExtraBytes}));
    }
    const std::uint64_t limit = MaxJpegFileBytes(header->width, header->height, header->components);
    const std::string picture = Format("%d x %d JPEG picture", {header->width, header->height});
    if (file.Size() > limit) ThrowFileTooLarge(file, Format("%s (%d bytes; at most %d)", {picture, file.Size(), limit}));
    if (!file.ReadToEnd(bytes, std::size_t(limit)))
        ThrowFileTooLarge(file, Format("%s (it grew past %d bytes while read)", {picture, limit}));
    LoadFromData(std::move(bytes));
}

TBitmap* TJPEGImage::Bitmap() {
    if (!decodeTried_) {
        decodeTried_ = true;
        JpegDecodeOptions options;
        options.quantize = JpegDecodesTo8Bits(JpegScreenBits(), header_.grayscale);
        BitmapSink sink(bitmap_);
        // An error leaves whatever the sink received; it is raised this once.
        DecodeJpeg(data_, options, sink);
    }
    return bitmap_.get();
}

void TJPEGImage::Draw(TCanvas& canvas, const base::RECT& r) {
    TBitmap* bitmap = Bitmap();
    if (!bitmap || bitmap->Empty()) return;
    const int bitmapBits = bitmap->PixelFormat() == pf8bit ? 8 : 24;
    gdi::HDC dest = canvas.Handle();
    gdi::HDC src = bitmap->Canvas().Handle();
    const gdi::StretchMode mode(dest, JpegStretchMode(JpegScreenBits(), bitmapBits));
    gdi::StretchBlt(dest, r.left, r.top, r.width(), r.height(), src, 0, 0, bitmap->Width(), bitmap->Height(), gdi::SRCCOPY);
}

gdi::HPALETTE TJPEGImage::Palette() { return bitmap_ ? bitmap_->Palette() : nullptr; }

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
    auto copy = std::make_unique<TJPEGImage>();
    copy->Assign(this);
    return copy;
}

void TJPEGImage::Assign(const TPersistent* source) {
    const auto* s = dynamic_cast<const TJPEGImage*>(source);
    if (!s) return TGraphic::Assign(source);
    if (s == this) return;
    // The copy decodes for itself when it is first drawn.
    data_ = s->data_;
    header_ = s->header_;
    bitmap_.reset();
    decodeTried_ = false;
    Changed();
}

void TJPEGImage::AssignTo(TPersistent* dest) const {
    auto* bitmap = dynamic_cast<TBitmap*>(dest);
    if (!bitmap) return TGraphic::AssignTo(dest);
    TJPEGImage copy;
    copy.Assign(this);
    bitmap->Assign(copy.Bitmap());
}

}  // namespace vcl
