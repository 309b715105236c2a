#pragma once
// TJPEGImage: a JPEG picture held as its file's bytes, with the header read at load and the
// image decoded at its first drawing, full size, into a TBitmap that is kept for every later
// drawing. 24 bits; 8 bits with at most 236 colours for grayscale files and on screens of 8 bits
// or fewer (the screen's depth is read once, at the first decode). A decoder error is raised
// once: the bitmap as far as it got is kept and drawn from then on.
//
// Memory: the file's bytes and one decoded bitmap.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/graphics/Graphics.h"
#include "platform/vcl/graphics/JpegDecoder.h"

namespace vcl {

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    int Width() const override { return header_.width; }
    int Height() const override { return header_.height; }
    // A JPEG's size is its data's; setting it is refused.
    void SetWidth(int) override;
    void SetHeight(int) override;
    bool Empty() const override { return data_.empty(); }
    bool Grayscale() const { return header_.grayscale; }
    bool ProgressiveEncoding() const { return header_.progressive; }
    const std::vector<std::uint8_t>& Data() const { return data_; }

    // Keeps all the bytes; reads the header when there is at least one (EJPEG when it can't be
    // read). On failure the image is unchanged.
    void LoadFromData(std::vector<std::uint8_t> bytes) override;
    // Reads the header first, from the start of the file, and the rest only if the file is no
    // larger than a JPEG of that picture can be (MaxJpegFileBytes): EInvalidGraphic "File "%s"
    // is too large for a ... JPEG picture" otherwise, also for a file larger than any JPEG the
    // decoder takes, before a byte of it is read. What a hostile file costs stays that bounded.
    void LoadFromFile(const std::string& path) override;
    // Scales the decoded bitmap into r with StretchBlt: COLORONCOLOR, or HALFTONE when the
    // screen has 8 bits or fewer and fewer than the bitmap.
    void Draw(TCanvas& canvas, const base::RECT& r) override;
    std::unique_ptr<TGraphic> Clone() const override;
    void Assign(const TPersistent* source) override;
    gdi::HPALETTE Palette() override;

    // The decoded image, decoding it first if that has not been tried yet (raising the
    // decoder's error that one time). Null when there is nothing to show (an empty file).
    TBitmap* Bitmap();
    bool Decoded() const { return decodeTried_; }

protected:
    void AssignTo(TPersistent* dest) const override;

private:
    std::vector<std::uint8_t> data_;
    JpegHeader header_;
    std::unique_ptr<TBitmap> bitmap_;
    bool decodeTried_ = false;
};

// The screen's bits per pixel as the JPEG decoder sees it (planes x bits of the registered
// display; 32 when none is registered), read at first use and kept while that display stays
// registered; another one (a desktop made or gone) is read afresh.
int JpegScreenBits();
// Whether decoding for a screen of this depth gives 8 bits with a palette.
constexpr bool JpegDecodesTo8Bits(int screenBits, bool grayscale) { return grayscale || screenBits <= 8; }
// The StretchBlt mode a decoded bitmap of bitmapBits is drawn with on such a screen.
constexpr int JpegStretchMode(int screenBits, int bitmapBits) {
    return (screenBits <= 8 && screenBits < bitmapBits) ? gdi::HALFTONE : gdi::COLORONCOLOR;
}

}  // namespace vcl
