// The two services an effect calls while it draws a pass: copying the composed frame onto the
// render window, and the throttled look for an abort request.
#include <optional>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/graphics/Graphics.h"
#include "transitions/RenderWindow.h"
#include "transitions/TransEff.h"

namespace transitions {

// A full update ignores UpdateRect and ExcludedRect. Two or more dirty rectangles replace the
// single area in either case; with fewer, UpdateRect or the whole frame is copied.
void TTransitionEffect::UpdateRenderWindow(bool full) {
    if (UpdateEnabled && FrameBitmap) {
        RECT area{0, 0, FrameBitmap->Width(), FrameBitmap->Height()};
        if (!full && !base::IsRectZero(UpdateRect)) area = UpdateRect;
        std::span<const RECT> areas(&area, 1);
        std::vector<RECT> dirty;
        if (DirtyRects && DirtyRects->Count() > 1) {
            for (const auto& r : DirtyRects->List) dirty.push_back(*r);
            areas = dirty;
        }
        CopyToRenderWindow(FrameBitmap->Canvas().Handle(), areas, full ? RECT{} : ExcludedRect);
    }
    // Runs even when nothing was copied, so the rectangles of one frame never carry over into the
    // next.
    LastExcludedRect = ExcludedRect;
    LastUpdateRect = UpdateRect;
    ExcludedRect = {};
    UpdateRect = {};
    if (DirtyRects && DirtyRects->AutoClear) DirtyRects->Clear();
}

void TTransitionEffect::CopyToRenderWindow(gdi::HDC source, std::span<const RECT> areas, const RECT& excluded) {
    gdi::HDC target = RenderWindow->Canvas()->Handle();
    // Both optionals live to the end of the function, so the clipping and the palette hold for all
    // the copies below.
    std::optional<gdi::SavedClipRegion> clip;
    if (!base::IsRectZero(excluded)) {
        clip.emplace(target);
        gdi::ExcludeClipRect(target, excluded.left, excluded.top, excluded.right, excluded.bottom);
    }
    std::optional<gdi::SelectedPalette> palette;
    if (RenderWindow->RenderPalette) palette.emplace(target, RenderWindow->RenderPalette, true);
    // Source and target use the same coordinates; nothing is shifted or scaled.
    for (const RECT& r : areas) gdi::BitBlt(target, r.left, r.top, r.width(), r.height(), source, r.left, r.top, gdi::SRCCOPY);
}

// Asks in turn for a click, Escape and the query handler, and stops at the first that aborts. Once
// set, Aborted is not looked at again here.
void TTransitionEffect::CheckAbort(bool throttled) {
    if (Aborted) return;
    if (!AbortOnClick && !AbortOnEscape && !OnAbortQuery) return;
    // A throttled call passes only when strictly more than the interval has gone by.
    if (throttled && !(AbortChrono->Elapsed() > AbortCheckInterval)) return;

    user::MSG msg{};
    if (AbortOnClick)
        Aborted = user::PeekMessage(&msg, RenderWindow->Handle(), user::WM_LBUTTONDOWN, user::WM_LBUTTONDOWN, user::PM_REMOVE);
    // Key-downs of other keys taken here are dropped, as a running transition owns the queue.
    while (!Aborted && AbortOnEscape && user::PeekMessage(&msg, nullptr, user::WM_KEYDOWN, user::WM_KEYDOWN, user::PM_REMOVE))
        Aborted = msg.wParam == 27;
    if (!Aborted && OnAbortQuery) OnAbortQuery(this, this, Aborted);

    // Restarted after the checks, so the time a query handler takes does not count towards the
    // next interval.
    AbortChrono->Reset();
    AbortChrono->Start();
}

}  // namespace transitions
