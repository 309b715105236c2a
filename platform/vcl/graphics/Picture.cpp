/*
 * Chooses a graphic class by file extension and keeps the resulting object as the picture's
 * content. Loading, assigning and asking for a bitmap all replace that content through Take, which
 * also forwards the graphic's later changes to the picture's OnChange. Copies are made with Clone
 * before the old graphic goes.
 */
#include "platform/vcl/graphics/Picture.h"

#include <functional>

#include "platform/kernel/Paths.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Jpeg.h"
#include "platform/vcl/core/SysUtils.h"

namespace vcl {

namespace {

struct FileFormat {
    const char* extension;  // lower case
    const char* description;
    std::function<std::unique_ptr<TGraphic>()> make;  // empty: known but not readable here
};

const std::vector<FileFormat>& FileFormats() {
    static const std::vector<FileFormat> formats{
        {"jpg", "JPEG Image File", [] { return std::make_unique<TJPEGImage>(); }},
        {"jpeg", "JPEG Image File", [] { return std::make_unique<TJPEGImage>(); }},
        {"bmp", "Bitmaps", [] { return std::make_unique<TBitmap>(); }},
        {"ico", "Icons", nullptr},
        {"emf", "Enhanced Metafiles", nullptr},
        {"wmf", "Metafiles", nullptr},
    };
    return formats;
}

}  // namespace

// Keeps the case of the name, so "a.JPG" gives "JPG"; LoadFromFile lowers it for the lookup and
// quotes it unchanged in its errors.
std::string PictureFileExtension(const std::string& path) {
    const std::string ext = kernel::ExtractFileExt(path);
    return ext.empty() ? ext : ext.substr(1);
}

TClass TPicture::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TPicture, TPersistent>("TPicture").Build();
    return &info;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

// Destroys the previous graphic, so pointers obtained earlier from Graphic() or Bitmap() dangle
// afterwards. Changed runs even when null is taken.
void TPicture::Take(std::unique_ptr<TGraphic> graphic) {
    graphic_ = std::move(graphic);
    if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(const TGraphic* graphic) { Take(graphic ? graphic->Clone() : nullptr); }

// An empty picture gets a new bitmap too, and OnChange then fires before the pointer is returned.
TBitmap* TPicture::Bitmap() {
    if (!dynamic_cast<TBitmap*>(graphic_.get())) Take(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(graphic_.get());
}

void TPicture::LoadFromFile(const std::string& path) {
    const std::string ext = PictureFileExtension(path);
    const std::string key = LowerCase(ext);
    for (const FileFormat& f : FileFormats()) {
        if (key != f.extension) continue;
        if (!f.make) throw EInvalidGraphic(Format("%s (.%s) cannot be loaded on this system", {f.description, ext}));
        std::unique_ptr<TGraphic> graphic = f.make();
        graphic->LoadFromFile(path);  // an error leaves the current graphic in place
        Take(std::move(graphic));
        return;
    }
    throw EInvalidGraphic(Format("Unknown picture file extension (.%s)", {ext}));
}

void TPicture::Assign(const TPersistent* source) {
    if (!source) return Take(nullptr);
    if (const auto* p = dynamic_cast<const TPicture*>(source)) {
        // Assigning a picture to itself does nothing and fires no OnChange; an empty source clears
        // this one.
        if (p != this) SetGraphic(p->graphic_.get());
        return;
    }
    if (const auto* g = dynamic_cast<const TGraphic*>(source)) return SetGraphic(g);
    TPersistent::Assign(source);
}

// Lets a graphic be assigned from a picture by passing on the graphic held; an empty picture falls
// through to the base class.
void TPicture::AssignTo(TPersistent* dest) const {
    if (graphic_ && dynamic_cast<TGraphic*>(dest)) {
        dest->Assign(graphic_.get());
        return;
    }
    TPersistent::AssignTo(dest);
}

}  // namespace vcl
