#pragma once
// Helpers for the raster tests: memory DCs over fresh bitmaps, raw pixel values, the reference
// raster operation, a fake device target. Images are compared with tests/support/Images.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/detail/PixelAccess.h"
#include "platform/gdi/detail/PixelConvert.h"
#include "tests/support/Images.h"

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

// Stored values compared exactly, bits outside `mask` aside: two values may show one colour, so
// comparing colours would not do. On a difference both pictures, in colours through the bitmap's
// own table, are written beside the test log.
inline ::testing::AssertionResult SameValues(const std::string& name, const Bitmap& actual,
                                             const std::function<std::uint32_t(int x, int y)>& expected,
                                             std::uint32_t mask = 0xFFFFFFFF) {
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x) {
            const std::uint32_t got = Raw(actual, x, y) & mask, want = expected(x, y) & mask;
            if (got == want) continue;
            auto picture = [&](auto value) {
                return support::MakeImage(actual.Width(), actual.Height(),
                                          [&](int i, int j) { return detail::ValueToColor(actual, value(i, j)); });
            };
            const std::string stem = support::WriteFailedImages(
                name, picture([&](int i, int j) { return Raw(actual, i, j); }), picture(expected));
            return ::testing::AssertionFailure() << name << ": first difference at (" << x << ", " << y << "): value " << got
                                                 << ", expected " << want << " (images: " << stem << "*.png)";
        }
    return ::testing::AssertionSuccess();
}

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
