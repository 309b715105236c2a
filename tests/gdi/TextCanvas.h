#pragma once
// A memory DC with a bitmap of one format selected, filled with one colour, for pixel tests of
// edges and text. Frees everything it made.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "tests/support/Images.h"

namespace gdi::testing_canvas {

class Canvas {
public:
    Canvas(int width, int height, PixelFormat format, COLORREF fill)
        : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)),
          bitmap_(CreateDIBitmap(width, height, format)) {
        old_ = SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void Fill(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        // Device pixels whatever the origin: fill with the origin at zero.
        POINT org{};
        GetWindowOrgEx(dc_, &org);
        SetWindowOrgEx(dc_, 0, 0, nullptr);
        FillRect(dc_, {0, 0, width_, height_}, brush);
        SetWindowOrgEx(dc_, org.x, org.y, nullptr);
        DeleteObject(brush);
    }

    // Device pixel, whatever origin and clip the DC has now.
    COLORREF At(int x, int y) const {
        const int saved = SaveDC(dc_);
        SelectClipRgn(dc_, nullptr);
        SetWindowOrgEx(dc_, 0, 0, nullptr);
        const COLORREF c = GetPixel(dc_, x, y);
        RestoreDC(dc_, saved);
        return c;
    }

    // Every device pixel, whatever origin and clip the DC has now.
    support::Image Image() const { return support::MakeImage(width_, height_, [this](int x, int y) { return At(x, y); }); }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HBITMAP old_ = nullptr;
};

}  // namespace gdi::testing_canvas
