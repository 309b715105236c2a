#pragma once
// Reading the current desktop's screen in any of its formats, for tests that compare pixels.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"
#include "platform/user/User.h"

namespace screen_colors {

// The screen pixel at (x, y) as a colour.
inline base::COLORREF ScreenPixel(int x, int y) {
    gdi::HDC dc = user::SystemImports().GetDC(nullptr);
    const base::COLORREF c = gdi::GetPixel(dc, x, y);
    user::SystemImports().ReleaseDC(nullptr, dc);
    return c;
}

// What the screen holds after a solid fill in `c`: the nearest colour its format can show.
inline base::COLORREF StoredColor(base::COLORREF c) {
    gdi::HDC screen = user::SystemImports().GetDC(nullptr);
    gdi::OwnedObject<gdi::HBITMAP> bitmap(gdi::CreateCompatibleBitmap(screen, 1, 1));
    user::SystemImports().ReleaseDC(nullptr, screen);
    gdi::MemoryDC mem(nullptr, bitmap.get());
    gdi::OwnedObject<gdi::HBRUSH> brush(gdi::CreateSolidBrush(c));
    gdi::FillRect(mem.get(), {0, 0, 1, 1}, brush.get());
    return gdi::GetPixel(mem.get(), 0, 0);
}

}  // namespace screen_colors
