/*
 * Copies or fills bitmaps and decides whether a screen copy would show a control as it is.
 * IsAreaObscured tests in turn the screen's bounds, the parent chain within the form and the
 * top-level windows above it, and stops at the first obstacle. The comparisons are made in screen
 * coordinates, so client and bounds rectangles are converted before they meet the asked rectangle.
 */
#include "capture/ScreenGrab.h"

#include <cassert>

#include "capture/Bitmaps.h"
#include "capture/SystemVersion.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/graphics/Graphics.h"

namespace capture {

namespace {

constexpr const char* kRenderWindowClass = "TTERenderWindow";

bool IsRenderWindowClass(const std::string& name) { return vcl::SameText(name, kRenderWindowClass); }

base::RECT ToScreen(const vcl::TControl& parent, const base::RECT& r) {
    const base::POINT a = parent.ClientToScreen({r.left, r.top});
    const base::POINT b = parent.ClientToScreen({r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

// Whether a sibling of `c` or of one of its ancestors could show in `rect`, or `rect` leaves the
// client area of `c` or of an ancestor.
bool CoveredWithinForm(const vcl::TControl* c, const base::RECT& rect) {
    // Each round handles one level: c is tested against its own client area and its siblings
    // against the rectangle, then the parent takes c's place.
    while (vcl::TWinControl* p = c->Parent()) {
        for (int i = 0; i < p->ControlCount(); ++i) {
            const vcl::TControl* x = p->Controls(i);
            if (x == c) {
                const base::RECT client = ToScreen(*c, {0, 0, c->ClientWidth(), c->ClientHeight()});
                if (!base::RectInside(rect, client)) return true;
            } else if (x->Visible() && !IsRenderWindowClass(x->ClassName())) {
                // A sibling's bounds are relative to the parent's client area and so are mapped
                // through p, while c's client rectangle above is mapped through c itself.
                if (base::RectsIntersect(rect, ToScreen(*p, x->BoundsRect()))) return true;
            }
        }
        c = p;
    }
    return false;
}

// The window the top-level windows above are looked for from: the control's form's.
user::HWND TopWindowOf(const vcl::TControl* control) {
    const vcl::TControl* top = control;
    if (vcl::TCustomForm* form = vcl::GetParentForm(control)) top = form;
    while (top->Parent()) top = top->Parent();
    auto* windowed = dynamic_cast<const vcl::TWinControl*>(top);
    // HandleOrNull may answer null, and IsAreaObscured then skips the search through top-level
    // windows.
    return windowed ? windowed->HandleOrNull() : nullptr;
}

bool CoveredFromAbove(user::HWND window, const base::RECT& rect) {
    // GW_HWNDPREV leads upward in the z-order, so windows below the form are not visited.
    for (user::HWND w = user::GetWindow(window, user::GW_HWNDPREV); w; w = user::GetWindow(w, user::GW_HWNDPREV)) {
        char name[256] = {};
        user::GetClassName(w, name, int(sizeof name));
        // A minimized window still counts as visible to IsWindowVisible, so it needs the IsIconic
        // test as well.
        if (IsRenderWindowClass(name) || !user::IsWindowVisible(w) || user::IsIconic(w)) continue;
        base::RECT r{};
        if (user::GetWindowRect(w, &r) && base::RectsIntersect(r, rect)) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<vcl::TBitmap> CaptureScreenRect(const base::RECT& rect, TTEPixelFormat format) {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    PrepareBitmap(*bitmap, nullptr, rect.width(), rect.height(), format);
    const LockedSurface locked(*bitmap);
    const user::WindowDC screen;
    const gdi::DWORD rop = IsNTFamilyFiveOrLater() ? gdi::SRCCOPY | gdi::CAPTUREBLT : gdi::SRCCOPY;
    gdi::BitBlt(bitmap->Canvas().Handle(), 0, 0, bitmap->Width(), bitmap->Height(), screen.get(), rect.left, rect.top, rop);
    return bitmap;
}

std::unique_ptr<vcl::TBitmap> CreateSolidBitmap(const vcl::TControl* control, int width, int height, vcl::TColor color,
                                                gdi::HPALETTE palette, TTEPixelFormat format) {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    PrepareBitmap(*bitmap, palette, width, height, format);
    const LockedSurface locked(*bitmap);
    // clNone is a marker and not a colour to fill with, so it is replaced before the brush is set.
    if (color == vcl::clNone) {
        assert(control && "clNone asks for the control's colour");
        color = control->Color();
    }
    vcl::TCanvas& canvas = bitmap->Canvas();
    canvas.Brush().SetColor(color);
    // FillRect leaves out the right and bottom edges; the extra pixel each way falls outside the
    // bitmap and is cut off.
    canvas.FillRect({0, 0, width + 1, height + 1});
    return bitmap;
}

bool IsAreaObscured(const vcl::TControl* control, const base::RECT& rect) {
    if (!control) return false;
    const base::RECT screen{0, 0, user::GetSystemMetrics(user::SM_CXSCREEN), user::GetSystemMetrics(user::SM_CYSCREEN)};
    // The union differs from the screen exactly when the rectangle sticks out: on a 1920 x 1080
    // screen, a right edge of 1930 widens it to 1930. The metrics are those of the primary
    // monitor, so an area on another one counts as obscured.
    if (base::UnionRect(screen, rect) != screen) return true;
    const vcl::TControl* c = control;
    // A control without a window of its own is judged by the parent it is drawn on.
    if (!dynamic_cast<const vcl::TWinControl*>(c) && c->Parent()) c = c->Parent();
    if (CoveredWithinForm(c, rect)) return true;
    const user::HWND window = TopWindowOf(control);
    return window && CoveredFromAbove(window, rect);
}

base::POINT ScreenToClientPoint(const vcl::TControl& control, base::POINT p) { return control.ScreenToClient(p); }
base::POINT ClientToScreenPoint(const vcl::TControl& control, base::POINT p) { return control.ClientToScreen(p); }
int ClientWidthOf(const vcl::TControl& control) { return control.ClientRect().width(); }
int ClientHeightOf(const vcl::TControl& control) { return control.ClientRect().height(); }

}  // namespace capture
