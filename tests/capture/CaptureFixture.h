#pragma once
// What the capture tests stand on: a headless screen of any of the seven depths with a desktop,
// an application and a screen object, the capture module started on it; exact comparison of two
// bitmaps of the screen's format (on a difference both go to PPM files for a person to look at);
// and a form to build trees on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "capture/teRender.h"
#include "platform/host/SurfaceConvert.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/graphics/Graphics.h"
#include "tests/support/Images.h"
#include "tests/support/Stage.h"

namespace capture::test {

struct Depth {
    const char* name;
    base::PixelFormat storage;
    int bitsPixel;
};

// The seven screen depths (a 5-5-5 screen reports 16 bits, as a real one does).
inline constexpr Depth kDepths[] = {
    {"mono", base::PixelFormat::Mono1, 1},       {"vga", base::PixelFormat::Indexed4, 4},
    {"palette", base::PixelFormat::Indexed8, 8}, {"rgb555", base::PixelFormat::Rgb555, 16},
    {"rgb565", base::PixelFormat::Rgb565, 16},   {"bgr24", base::PixelFormat::Bgr24, 24},
    {"bgrx32", base::PixelFormat::Bgrx32, 32},
};

inline host::ScreenSpec ScreenOf(const Depth& d, int width = 240, int height = 180) {
    return support::TestScreen(d.storage, d.bitsPixel, width, height);
}

// The common stage with the application and screen object, the capture module started (and
// finished at the end); message boxes are answered.
class CaptureStage {
public:
    explicit CaptureStage(host::ScreenSpec screen = ScreenOf(kDepths[6])) : stage(screen) {
        stage.AnswerMessageBoxes();
        InitializeCapture();
    }
    ~CaptureStage() { FinalizeCapture(); }

    int Pump() { return stage.Pump(); }
    TTEPixelFormat Format() const { return ScreenPixelFormat(false); }
    // The screen pixel at (x, y), whatever the depth.
    base::COLORREF ScreenPixel(int x, int y) {
        const std::unique_ptr<vcl::TBitmap> one = CaptureScreenRect({x, y, x + 1, y + 1}, Format());
        return one->Canvas().Pixel(0, 0);
    }
    // A borderless form at `bounds`, not yet shown, in the application's care.
    vcl::TForm* MakeForm(const base::RECT& bounds, vcl::TFormBorderStyle border = vcl::TFormBorderStyle::bsNone,
                         vcl::TColor color = vcl::clBtnFace) {
        vcl::TForm* form = nullptr;
        app.CreateForm(vcl::TForm::StaticClass(), form);
        form->SetBorderStyle(border);
        form->SetColor(color);
        form->SetBoundsRect(bounds);
        return form;
    }

    support::Stage stage;
    vcl::TApplication app;
    vcl::TScreen screen;
};

// A child control of `parent`, owned by it, at `bounds`.
template <class T>
T* AddControl(vcl::TWinControl* parent, const base::RECT& bounds) {
    auto* c = new T(parent);
    c->SetBoundsRect(bounds);
    c->SetParent(parent);
    return c;
}

inline host::RgbImage ImageOf(vcl::TBitmap& b) { return b.Empty() ? host::RgbImage{} : support::ImageOf(gdi::BitmapOf(b.Handle())); }

// Same size, storage and pixels, bit for bit (the padding at the end of a row aside): compared as
// stored, since two values may show one colour. On a difference both images are written beside
// the test log, as the image comparison writes them.
inline ::testing::AssertionResult SameBitmap(vcl::TBitmap& actual, vcl::TBitmap& expected, const std::string& name) {
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height() || actual.Storage() != expected.Storage())
        return ::testing::AssertionFailure() << "size or format differs: " << actual.Width() << "x" << actual.Height()
                                             << " vs " << expected.Width() << "x" << expected.Height();
    if (actual.Empty()) return ::testing::AssertionSuccess();
    const gdi::Bitmap& a = gdi::BitmapOf(actual.Handle());
    const gdi::Bitmap& e = gdi::BitmapOf(expected.Handle());
    const std::int64_t rowBits = std::int64_t(a.Width()) * base::BitsPerPixel(a.Format());
    const auto fullBytes = std::size_t(rowBits / 8);
    const int restBits = int(rowBits % 8);
    const std::uint8_t restMask = std::uint8_t(0xFF << (8 - restBits));
    const host::RgbImage ea = ImageOf(actual), ee = ImageOf(expected);
    for (int y = 0; y < a.Height(); ++y) {
        const std::uint8_t* ra = a.Row(y);
        const std::uint8_t* re = e.Row(y);
        bool same = std::equal(ra, ra + fullBytes, re);
        if (restBits) same = same && ((ra[fullBytes] ^ re[fullBytes]) & restMask) == 0;
        if (same) continue;
        int x = 0;
        while (x < ea.width && ea.Xrgb(x, y) == ee.Xrgb(x, y)) ++x;
        const std::string stem = support::WriteFailedImages(name, ea, ee);
        char at[160];
        std::snprintf(at, sizeof at, "first difference in row %d (x %d: actual %06X, expected %06X); images %s*.png", y, x,
                      x < ea.width ? ea.Xrgb(x, y) : 0u, x < ee.width ? ee.Xrgb(x, y) : 0u, stem.c_str());
        return ::testing::AssertionFailure() << at;
    }
    return ::testing::AssertionSuccess();
}

inline base::RECT WindowRectOf(user::HWND wnd) {
    base::RECT r{};
    user::GetWindowRect(wnd, &r);
    return r;
}

}  // namespace capture::test
