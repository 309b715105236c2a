#pragma once
// A shown, borderless form on a small headless screen of a chosen depth, for tests of how
// controls look on screen and how they answer the painting messages; and a memory DC in the
// screen's format to have them paint into.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "platform/gdi/Guards.h"
#include "platform/user/Guards.h"
#include "tests/support/Images.h"
#include "tests/vcl/VclFixture.h"

namespace vcl::test {

struct Depth {
    base::PixelFormat storage;
    int bits;
};
inline void PrintTo(const Depth& d, std::ostream* os) { *os << d.bits << " bits"; }
inline const Depth kDepth32{base::PixelFormat::Bgrx32, 32};
inline const Depth kDepth16{base::PixelFormat::Rgb565, 16};
inline const Depth kDepth8{base::PixelFormat::Indexed8, 8};

inline host::ScreenSpec DepthScreen(Depth d, int w = 160, int h = 120) { return support::TestScreen(d.storage, d.bits, w, h); }

class ControlsStage {
public:
    explicit ControlsStage(Depth d = kDepth32, int w = 160, int h = 120) : stage(DepthScreen(d, w, h)) {
        stage.AnswerMessageBoxes();
        app.CreateForm(TForm::StaticClass(), form);
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        form->SetColor(clTeal);
        form->SetBounds(0, 0, w, h);
    }

    // A new control owned by the form, placed on `parent` (the form when null).
    template <class T>
    T* Add(int left, int top, int width, int height, TWinControl* parent = nullptr) {
        auto* c = new T(form);
        c->SetBounds(left, top, width, height);
        c->SetParent(parent ? parent : form);
        return c;
    }
    void ShowAndPaint() {
        form->Show();
        stage.Pump();
    }
    base::COLORREF Pixel(int x, int y) { return stage.ScreenPixel(x, y); }
    base::COLORREF Stored(base::COLORREF c) { return stage.StoredColor(c); }
    base::COLORREF Stored(TColor c) { return Stored(ColorToRGB(c)); }
    base::COLORREF System(int index) { return Stored(gdi::GetSysColor(index)); }

    support::Stage stage;
    TApplication app;
    TScreen screen;
    TForm* form = nullptr;
};

// A memory DC over a bitmap in the screen's format, filled with a sentinel colour.
class ScreenBitmap {
public:
    ScreenBitmap(int w, int h) : w_(w), h_(h) {
        gdi::HDC screen = user::SystemImports().GetDC(nullptr);
        bitmap_ = gdi::CreateCompatibleBitmap(screen, w, h);
        user::SystemImports().ReleaseDC(nullptr, screen);
        dc_ = gdi::CreateCompatibleDC(nullptr);
        old_ = gdi::SelectObject(dc_, bitmap_);
        const gdi::OwnedObject<gdi::HBRUSH> b(gdi::CreateSolidBrush(kSentinel));
        gdi::FillRect(dc_, {0, 0, w, h}, b.get());
        sentinel_ = gdi::GetPixel(dc_, 0, 0);
    }
    ~ScreenBitmap() {
        gdi::SelectObject(dc_, old_);
        gdi::DeleteObject(bitmap_);
        gdi::DeleteDC(dc_);
    }
    ScreenBitmap(const ScreenBitmap&) = delete;
    ScreenBitmap& operator=(const ScreenBitmap&) = delete;

    gdi::HDC dc() const { return dc_; }
    std::uintptr_t Param() const { return reinterpret_cast<std::uintptr_t>(dc_); }
    base::COLORREF At(int x, int y) const { return gdi::GetPixel(dc_, x, y); }
    base::COLORREF Sentinel() const { return sentinel_; }
    support::Image Image() const { return support::ReadImage(dc_, w_, h_); }
    // What the screen shows in the rectangle of the bitmap's size whose top-left is `origin`,
    // with the bitmap's own pixels where `skip` says: the bitmap should equal it.
    template <class Skip>
    support::Image ScreenUnder(support::Stage& stage, base::POINT origin, Skip skip) const {
        support::Image screen = stage.ScreenImage({origin.x, origin.y, origin.x + w_, origin.y + h_});
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (skip(x, y)) screen.SetPixel(x, y, At(x, y));
        return screen;
    }
    support::Image ScreenUnder(support::Stage& stage, base::POINT origin) const {
        return ScreenUnder(stage, origin, [](int, int) { return false; });
    }

    static constexpr base::COLORREF kSentinel = base::RGB(7, 7, 7);

private:
    int w_, h_;
    gdi::HDC dc_;
    gdi::HBITMAP bitmap_, old_;
    base::COLORREF sentinel_ = 0;
};

// The window's top-left on the screen and its client area in window coordinates.
inline base::POINT WindowTopLeft(user::HWND w) {
    base::RECT r{};
    user::GetWindowRect(w, &r);
    return {r.left, r.top};
}
inline base::RECT ClientInWindow(user::HWND w) {
    base::RECT c{};
    user::GetClientRect(w, &c);
    base::POINT o{0, 0};
    user::ClientToScreen(w, &o);
    const base::POINT tl = WindowTopLeft(w);
    return base::OffsetRect(c, o.x - tl.x, o.y - tl.y);
}

}  // namespace vcl::test
