#pragma once
// TPicture: holds at most one graphic and loads files by their extension. The extension is the
// part of the file name after its last '.' (a '.' in the folder part does not count), looked up
// without regard to case: jpg and jpeg make a TJPEGImage, bmp a TBitmap; ico, emf and wmf are
// known formats this desktop cannot read. A new graphic replaces the old one only once it has
// loaded; OnChange tells the owner (an image control repaints).
#include <memory>
#include <string>

#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TGraphic* Graphic() const { return graphic_.get(); }
    // Holds a copy of `graphic` (null clears).
    void SetGraphic(const TGraphic* graphic);
    // The graphic as a bitmap; any other graphic is replaced by a new empty bitmap first.
    TBitmap* Bitmap();
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Raises EInvalidGraphic "Unknown picture file extension (.%s)" (the extension as it stands
    // in the name) for no known format, the format's own error for a file it can't read, and
    // the "Cannot open file" error for one that can't be opened.
    void LoadFromFile(const std::string& path);
    void Assign(const TPersistent* source) override;

    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* dest) const override;
    virtual void Changed();

private:
    void Take(std::unique_ptr<TGraphic> graphic);
    std::unique_ptr<TGraphic> graphic_;
};

// The extension of a file name without its dot ("" when there is none).
std::string PictureFileExtension(const std::string& path);

}  // namespace vcl
