#pragma once
// What the framework's and the effects' tests stage a pass with, on a support::Stage: a render
// window laid on the screen and handed to the effect, and bitmaps in the screen's format.
#include <memory>

#include "capture/teRender.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/vcl/graphics/Graphics.h"
#include "transitions/RenderWindow.h"
#include "transitions/TransEff.h"
#include "tests/support/Stage.h"

namespace support {

// The screen the pass tests draw on unless they need another size.
inline host::ScreenSpec PassScreen(base::PixelFormat storage = base::PixelFormat::Bgrx32, int bitsPixel = 32) {
    return TestScreen(storage, bitsPixel, 64, 48);
}

// Every reading of the stage's clock moves it on a little, so the busy waits of a pass end.
inline void ReadyForPasses(Stage& stage) { stage.clock.SetAutoStep(1000); }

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
std::unique_ptr<vcl::TBitmap> ScreenBitmap(int width, int height, F f) {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    capture::PrepareBitmap(*bitmap, nullptr, width, height, capture::ScreenPixelFormat(false));
    gdi::HDC dc = bitmap->Canvas().Handle();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) gdi::SetPixel(dc, x, y, f(x, y));
    return bitmap;
}

}  // namespace support
