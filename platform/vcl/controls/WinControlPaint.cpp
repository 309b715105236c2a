// TWinControl's painting: the paint handler (into a handed-in DC, or the control's own paint),
// double buffering, the background, and the graphic children painted at their places.
#include <algorithm>
#include <optional>

#include "platform/gdi/Guards.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

// Draws nothing here. PaintHandler calls it with the opaque graphic children clipped out.
void TWinControl::PaintWindow(gdi::HDC) {}

void TWinControl::PaintControls(gdi::HDC dc, TControl* first) {
    auto it = controls_.begin();
    if (first) {
        it = std::find(controls_.begin(), controls_.end(), first);
        // A child that is not in the list means painting starts from the beginning, as it does for
        // null.
        if (it == controls_.end()) it = controls_.begin();
    }
    base::RECT clip{};
    gdi::GetClipBox(dc, &clip);
    for (; it != controls_.end(); ++it) {
        TControl* c = *it;
        // Windowed children are skipped because they receive their own WM_PAINT from the window
        // manager.
        if (c->InheritsFrom(TWinControl::StaticClass()) || !c->Visible()) continue;
        if (!base::RectsIntersect(c->BoundsRect(), clip)) continue;
        gdi::SavedDC saved(dc);
        // Moving the origin puts the child's (0,0) at its place: for a child at (30,10), logical 0
        // maps to 30 across and 10 down. The clip below is in the child's coordinates, so it must
        // follow this step.
        gdi::OffsetWindowOrgEx(dc, -c->Left(), -c->Top(), nullptr);
        gdi::IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
        c->Perform(user::WM_PAINT, reinterpret_cast<std::uintptr_t>(dc), 0);
    }
}

void TWinControl::PaintHandler(TMessage& message) {
    // Declared out here so that the paint DC, when one is opened, lasts until the children are
    // painted too.
    std::optional<user::PaintDC> own;
    auto dc = reinterpret_cast<gdi::HDC>(message.WParam);
    if (!dc) {
        if (!handle_) return;
        dc = own.emplace(handle_).get();
        if (!dc) return;
    }
    {
        // The saved state is restored at the end of this block, before PaintControls; otherwise
        // the opaque children would still be clipped out.
        gdi::SavedDC saved(dc);
        int clip = gdi::SIMPLEREGION;
        // Opaque graphic children cover their area; the control does not paint under them.
        for (TControl* c : controls_) {
            if (c->InheritsFrom(TWinControl::StaticClass()) || !c->Visible() ||
                !c->ControlStyle().Contains(TControlStyleFlag::csOpaque))
                continue;
            base::RECT r = c->BoundsRect();
            clip = gdi::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
            if (clip == gdi::NULLREGION) break;
        }
        if (clip != gdi::NULLREGION) PaintWindow(dc);
    }
    PaintControls(dc, nullptr);
    message.Result = 0;
}

void TWinControl::WMPaint(TMessage& m) {
    if (m.WParam != 0 || !DoubleBuffered || !handle_) {
        PaintHandler(m);
        return;
    }
    // Double buffered: erase and paint into a bitmap, then one copy onto the screen.
    user::PaintDC paint(handle_);
    gdi::HDC dc = paint.get();
    if (!dc) return;
    base::RECT cr = ClientRect();
    // A client area of zero width or height still gets a bitmap of at least one pixel each way.
    gdi::OwnedObject<gdi::HBITMAP> bitmap(gdi::CreateCompatibleBitmap(dc, std::max(1, cr.right), std::max(1, cr.bottom)));
    gdi::MemoryDC mem(dc, bitmap.get());
    auto memParam = reinterpret_cast<std::uintptr_t>(mem.get());
    // Passing the same DC in both parameters is the sign by which WMEraseBkgnd knows the erase is
    // for the buffer.
    Perform(user::WM_ERASEBKGND, memParam, std::intptr_t(memParam));
    TMessage pm{user::WM_PAINT, memParam, 0, 0};
    PaintHandler(pm);
    gdi::BitBlt(dc, 0, 0, cr.right, cr.bottom, mem.get(), 0, 0, gdi::SRCCOPY);
}

void TWinControl::WMEraseBkgnd(TMessage& m) {
    auto dc = reinterpret_cast<gdi::HDC>(m.WParam);
    // When double buffered, an ordinary erase fills nothing but still reports 1, which avoids a
    // flash before the finished bitmap is copied.
    if (dc && (!DoubleBuffered || m.WParam == std::uintptr_t(m.LParam))) gdi::FillRect(dc, ClientRect(), brush_->Handle());
    m.Result = 1;
}

void TWinControl::WMPrintClient(TMessage& m) {
    if ((m.LParam & user::PRF_CHECKVISIBLE) == 0 || Visible()) {
        TMessage pm{user::WM_PAINT, m.WParam, 0, 0};
        PaintHandler(pm);
        m.Result = 0;
    } else {
        DispatchInherited(StaticClass(), m);
    }
}

}  // namespace vcl
