// The two services an effect calls while it draws a pass: copying the composed frame onto the
// render window, and the throttled look for an abort request.
#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/vcl/graphics/Graphics.h"
#include "transitions/RenderWindow.h"
#include "transitions/TransEff.h"

namespace transitions {

void TTransitionEffect::UpdateRenderWindow(bool full) {
    if (UpdateEnabled && FrameBitmap) {
        RECT area{0, 0, FrameBitmap->Width(), FrameBitmap->Height()};
        if (!full && !base::IsRectZero(UpdateRect)) area = UpdateRect;
        gdi::HDC target = RenderWindow->Canvas()->Handle();
        gdi::HDC frame = FrameBitmap->Canvas().Handle();
        const bool excluding = !full && !base::IsRectZero(ExcludedRect);
        if (excluding)
            gdi::ExcludeClipRect(target, ExcludedRect.left, ExcludedRect.top, ExcludedRect.right, ExcludedRect.bottom);
        if (RenderWindow->RenderPalette) gdi::SelectPalette(target, RenderWindow->RenderPalette, true);
        if (DirtyRects && DirtyRects->Count() > 1) {
            for (const auto& r : DirtyRects->List)
                gdi::BitBlt(target, r->left, r->top, r->width(), r->height(), frame, r->left, r->top, gdi::SRCCOPY);
        } else {
            gdi::BitBlt(target, area.left, area.top, area.width(), area.height(), frame, area.left, area.top, gdi::SRCCOPY);
        }
        if (!base::IsRectZero(ExcludedRect)) gdi::SelectClipRgn(target, nullptr);
    }
    LastExcludedRect = ExcludedRect;
    LastUpdateRect = UpdateRect;
    ExcludedRect = {};
    UpdateRect = {};
    if (DirtyRects && DirtyRects->AutoClear) DirtyRects->Clear();
}

void TTransitionEffect::CheckAbort(bool throttled) {
    if (Aborted) return;
    if (!AbortOnClick && !AbortOnEscape && !OnAbortQuery) return;
    if (throttled && !(AbortChrono->Elapsed() > AbortCheckInterval)) return;

    user::MSG msg{};
    if (AbortOnClick)
        Aborted = user::PeekMessage(&msg, RenderWindow->Handle(), user::WM_LBUTTONDOWN, user::WM_LBUTTONDOWN, user::PM_REMOVE);
    // Key-downs of other keys taken here are dropped, as a running transition owns the queue.
    while (!Aborted && AbortOnEscape && user::PeekMessage(&msg, nullptr, user::WM_KEYDOWN, user::WM_KEYDOWN, user::PM_REMOVE))
        Aborted = msg.wParam == 27;
    if (!Aborted && OnAbortQuery) OnAbortQuery(this, this, Aborted);

    AbortChrono->Reset();
    AbortChrono->Start();
}

}  // namespace transitions
