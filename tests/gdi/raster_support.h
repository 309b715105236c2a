#pragma once
// Helpers for the raster tests: memory DCs over fresh bitmaps, a fake device target, exact image
// comparison that writes both images as PPM files when they differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/detail/PixelAccess.h"

namespace gdi::testing {

inline const char* FormatName(PixelFormat f) {
    static const char* names[] = {"Mono1", "Indexed4", "Indexed8", "Rgb555", "Rgb565", "Bgr24", "Bgrx32"};
    return names[static_cast<int>(f)];
}

inline std::vector<PixelFormat> AllFormats() {
    std::vector<PixelFormat> all;
    for (int i = 0; i < base::kPixelFormatCount; ++i) all.push_back(static_cast<PixelFormat>(i));
    return all;
}

// A pixel's stored value, read and written through the row converters with no DC in between.
inline std::uint32_t Raw(const Bitmap& b, int x, int y) {
    std::uint32_t v = 0;
    detail::LoadRowFor(b.Format())(b.Row(y), x, 1, &v);
    return v;
}
inline void SetRaw(Bitmap& b, int x, int y, std::uint32_t v) { detail::StoreRowFor(b.Format())(b.Row(y), x, 1, &v); }

// The raster operation bit by bit, written from the rule rather than from the kernels: result
// bit = bit (4p + 2s + d) of the code.
inline std::uint32_t ReferenceRop(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d, int bits) {
    std::uint32_t out = 0;
    for (int i = 0; i < bits; ++i) {
        const int index = int(((p >> i) & 1) << 2 | ((s >> i) & 1) << 1 | ((d >> i) & 1));
        out |= std::uint32_t((code >> index) & 1) << i;
    }
    return out;
}

// A memory DC with its own bitmap selected; everything is released on destruction.
class MemDC {
public:
    MemDC(int width, int height, PixelFormat format) : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateDIBitmap(width, height, format)) {
        old_ = SelectObject(dc_, bitmap_);
    }
    ~MemDC() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    MemDC(const MemDC&) = delete;
    MemDC& operator=(const MemDC&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP handle() const { return bitmap_; }
    Bitmap& bits() const { return BitmapOf(bitmap_); }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HBITMAP old_;
};

// Colours of every pixel, top row first, read through GetPixel with no clip.
inline std::vector<COLORREF> ReadColors(HDC dc, int width, int height) {
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
}

inline void WritePpm(const std::string& path, const std::vector<COLORREF>& pixels, int width, int height) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << width << " " << height << "\n255\n";
    for (COLORREF c : pixels) {
        const char rgb[3] = {char(base::GetRValue(c)), char(base::GetGValue(c)), char(base::GetBValue(c))};
        f.write(rgb, 3);
    }
}

// Exact comparison; on a difference both images go to <name>.actual.ppm / <name>.expected.ppm
// in the working directory, and the first differing pixel is reported.
inline ::testing::AssertionResult SameImage(const std::string& name, const std::vector<COLORREF>& actual,
                                            const std::vector<COLORREF>& expected, int width, int height) {
    if (actual.size() != expected.size()) return ::testing::AssertionFailure() << name << ": image sizes differ";
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            std::string file = name;
            for (char& ch : file)
                if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
            WritePpm(file + ".actual.ppm", actual, width, height);
            WritePpm(file + ".expected.ppm", expected, width, height);
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s: first difference at (%d, %d): actual %06X, expected %06X (images: %s.*.ppm)",
                          name.c_str(), int(i % std::size_t(width)), int(i / std::size_t(width)), actual[i], expected[i],
                          file.c_str());
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

// A device target over its own surface: the device sits at `origin` on the surface and may draw
// only inside `visible` (device coordinates). Records every Touched call.
class FakeTarget : public DeviceTarget {
public:
    FakeTarget(int width, int height, PixelFormat format, POINT origin, Region visible)
        : surface_(Bitmap::Create(width, height, format)), origin_(origin), visible_(std::move(visible)) {}

    Bitmap& Surface() override { return *surface_; }
    POINT DeviceOrigin() override { return origin_; }
    Region VisibleRegion() override { return visible_; }
    void Touched(const RECT& surfaceRect, bool transfer) override { touched.push_back({surfaceRect, transfer}); }
    DeviceCaps Caps() override {
        DeviceCaps caps;
        caps.format = surface_->Format();
        caps.bitsPixel = base::BitsPerPixel(surface_->Format());
        caps.sizePalette = surface_->Format() == PixelFormat::Indexed8 ? 256 : 0;
        return caps;
    }
    SystemPalette* Palette() override { return palette; }

    struct Touch {
        RECT rect;
        bool transfer;
    };
    std::vector<Touch> touched;
    SystemPalette* palette = nullptr;
    void SetVisible(Region r) { visible_ = std::move(r); }

private:
    std::unique_ptr<Bitmap> surface_;
    POINT origin_;
    Region visible_;
};

}  // namespace gdi::testing
