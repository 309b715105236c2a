#pragma once
// A headless screen with a simulated clock and a render window placed on it: the stage the
// effects draw their passes on in these tests.
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/teRender.h"
#include "platform/base/Clock.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/graphics/Graphics.h"
#include "transitions/RenderWindow.h"
#include "transitions/TransEff.h"

namespace stage {

struct Stage {
    explicit Stage(base::PixelFormat storage = base::PixelFormat::Bgrx32, int bits = 32, int width = 64, int height = 48)
        : host({width, height, storage, 1, bits}), desktop(host) {
        // Every reading moves time on a little, so busy waits end.
        clock.SetAutoStep(1000);
        capture::InitializeCapture();
    }
    base::SimulatedClock clock;
    base::ClockScope clockScope{clock};
    host::HeadlessHost host;
    user::Desktop desktop;
};

// A render window shown at `bounds` on the screen, handed to the effect (which frees it).
inline transitions::TTERenderWindow* PlaceRenderWindow(transitions::TTransitionEffect& effect, base::RECT bounds) {
    auto* window = new transitions::TTERenderWindow(nullptr);
    window->SetBounds(bounds.left, bounds.top, bounds.width(), bounds.height());
    user::ShowWindow(window->Handle(), user::SW_SHOWNA);
    user::ValidateRect(window->Handle(), nullptr);
    effect.RenderWindow = window;
    effect.RenderWindowCreated = true;
    return window;
}

// A bitmap in the screen's format with every pixel set by f(x, y).
template <class F>
std::unique_ptr<vcl::TBitmap> MakeImage(int width, int height, F f) {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    capture::PrepareBitmap(*bitmap, nullptr, width, height, capture::ScreenPixelFormat(false));
    gdi::HDC dc = bitmap->Canvas().Handle();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) gdi::SetPixel(dc, x, y, f(x, y));
    return bitmap;
}

// The screen pixel at (x, y) as a colour.
inline base::COLORREF ScreenPixel(int x, int y) {
    gdi::HDC dc = user::GetDC(nullptr);
    const auto c = gdi::GetPixel(dc, x, y);
    user::ReleaseDC(nullptr, dc);
    return c;
}

}  // namespace stage
