/*
 * Paints rich-text edits into a capture DC by sending messages to the control itself. One routine
 * has the control print its client area; the other two end in RenderRichEdit, which asks the
 * control for its formatting rectangle, moves it by the scroll positions and has the text
 * formatted into the DC. PaintFramedRichEdit paints the frame first, then moves the DC's origin
 * from the window's corner to the client area's before the text is rendered.
 */
#include "capture/RichEditMethods.h"

#include <cstdint>

#include "capture/PaintMethods.h"
#include "capture/WindowTree.h"
#include "platform/base/ScopeExit.h"
#include "platform/gdi/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Controls.h"

namespace capture {

namespace {

// Stands in for the right edge when the control scrolls sideways, so that lines do not reach it
// and wrap. At 96 pixels per inch it comes to 149999985 twips, which fits an int, but the product
// on the way, about 14.4 billion, does not; hence the 64-bit step in Twips.
constexpr int kNoWrapRight = 9999999;

// Logical pixels of the DC to twips (1/1440 inch), truncating toward zero.
int Twips(int pixels, int perInch) { return int(std::int64_t(pixels) * 1440 / perInch); }

// A published property's value read as an ordinal (1 for a true Boolean); 0 when there is none.
std::int64_t OrdinalOf(const vcl::TObject& object, const char* name) {
    const vcl::TPropInfo* prop = vcl::GetPropInfo(object, name);
    if (!prop || !prop->Get) return 0;
    const vcl::TValue value = prop->Get(object);
    if (value.kind() == vcl::TValue::Kind::Boolean) return value.AsBoolean() ? 1 : 0;
    if (value.kind() == vcl::TValue::Kind::Integer) return value.AsInteger();
    return 0;
}

struct FramedState {
    bool hasFrame = false;  // the class publishes a "Frame" of type "TwwEditFrame"
    bool frameEnabled = false;
    bool frameTransparent = false;
};

// The "Frame" of another maker's edit control, when its class publishes one of type "TwwEditFrame".
FramedState FrameOf(const vcl::TWinControl& control) {
    FramedState s;
    const vcl::TPropInfo* prop = vcl::GetPropInfo(control, "Frame");
    if (!prop || prop->Kind != vcl::TPropKind::Object || prop->Type() != "TwwEditFrame" || !prop->Get) return s;
    // Set before the object is read: a null frame object still counts as a frame, neither enabled
    // nor transparent, and PaintFramedRichEdit then prints instead of using paint-copy state.
    s.hasFrame = true;
    const vcl::TObject* frame = prop->Get(control).AsObject();
    if (!frame) return s;
    s.frameEnabled = OrdinalOf(*frame, "Enabled") == 1;
    s.frameTransparent = OrdinalOf(*frame, "Transparent") == 1;
    return s;
}

}  // namespace

void PaintRichEditPrinted(vcl::TWinControl* control, gdi::HDC dc) {
    const user::HWND wnd = control->Handle();
    user::SendMessage(wnd, user::WM_PAINT, 0, 0);
    user::SendMessage(wnd, user::WM_PRINT, reinterpret_cast<user::WPARAM>(dc), user::PRF_CLIENT | user::PRF_ERASEBKGND);
}

void PaintRichEditFormatted(vcl::TWinControl* control, gdi::HDC dc) { RenderRichEdit(*control, dc, true); }

void RenderRichEdit(vcl::TWinControl& control, gdi::HDC dc, bool eraseFirst) {
    const user::HWND wnd = control.Handle();
    if (eraseFirst) {
        base::RECT pending{}, client{};
        // Read before the whole client area is invalidated, because afterwards the update area
        // would no longer tell what had been pending.
        user::GetUpdateRect(wnd, &pending, false);
        user::GetClientRect(wnd, &client);
        user::InvalidateRect(wnd, &client, false);
        {
            const gdi::SavedDC saved(dc);
            user::SendMessage(wnd, user::WM_ERASEBKGND, reinterpret_cast<user::WPARAM>(dc), 0);
        }
        user::ValidateRect(wnd, &client);
        // What was pending is pending again, with its erase: the validation dropped an erase
        // that was due, and the control paints its text over what the erase leaves.
        user::InvalidateRect(wnd, &pending, true);
    }
    user::SendMessage(wnd, user::WM_PAINT, 0, 0);

    base::RECT f{};
    user::SendMessage(wnd, user::EM_GETRECT, 0, reinterpret_cast<user::LPARAM>(&f));
    // With a rectangle of (1, 1, 201, 101), no ES_AUTOHSCROLL and a vertical position of 30, f
    // becomes (1, 0, 200, 202) and then (1, -30, 200, 172): the text starts 30 pixels above the
    // client area, and the doubled bottom still lies below the view after the shift.
    f.right -= 1;
    f.bottom *= 2;
    if (user::GetWindowLong(wnd, user::GWL_STYLE) & user::ES_AUTOHSCROLL) f.right = kNoWrapRight;
    const int hpos = user::GetScrollPos(wnd, user::SB_HORZ);
    const int vpos = user::GetScrollPos(wnd, user::SB_VERT);
    if (hpos != 0) f.left -= 1;
    if (vpos != 0) f.top -= 1;
    f = base::OffsetRect(f, -hpos, -vpos);

    user::FORMATRANGE range{};
    range.hdc = dc;
    range.hdcTarget = dc;
    const int px = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX), py = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY);
    range.rc = {Twips(f.left, px), Twips(f.top, py), Twips(f.right, px), Twips(f.bottom, py)};
    range.rcPage = range.rc;
    // From 0 to -1 means the whole text.
    range.chrg = {0, -1};

    const int oldMode = gdi::SetMapMode(dc, gdi::MM_TEXT);
    const base::ScopeExit back([&] { gdi::SetMapMode(dc, oldMode); });
    // A null range makes the control drop formatting data cached for an earlier device. The same
    // message is sent again on leaving, before the map mode is put back, since guards unwind in
    // reverse order.
    user::SendMessage(wnd, user::EM_FORMATRANGE, 0, 0);
    gdi::SetBkColor(dc, vcl::ColorToRGB(control.Color()));
    const base::ScopeExit dropCache([&] { user::SendMessage(wnd, user::EM_FORMATRANGE, 0, 0); });
    user::SendMessage(wnd, user::EM_FORMATRANGE, 1, reinterpret_cast<user::LPARAM>(&range));
}

void PaintFramedRichEdit(vcl::TWinControl* control, gdi::HDC dc) {
    if (!control) return;
    bool useCopy = false;
    if (vcl::TWinControl* parent = control->Parent())
        useCopy = (InheritsFromClassName(parent->ClassType(), "TCustomGrid") ||
                   InheritsFromClassName(parent->ClassType(), "TwwRecordViewPanel")) &&
                  !control->Focused();
    const FramedState frame = FrameOf(*control);
    // A published frame overrules the choice made from the parent: an enabled opaque frame is
    // printed even inside a grid, and the focus no longer matters.
    if (frame.hasFrame) useCopy = frame.frameEnabled && frame.frameTransparent;
    {
        const gdi::SavedDC saved(dc);
        if (useCopy) PaintCopy(dc, control);
        else PrintNonClient(dc, control, control->Handle());
    }
    const base::POINT offset = NonClientOffset(control);
    // The shift comes before the save below, so it is still in force when this method returns;
    // PaintNonClientPart's own SavedDC undoes it for a caller coming from there.
    gdi::OffsetWindowOrgEx(dc, -offset.x, -offset.y, nullptr);
    const gdi::SavedDC saved(dc);
    gdi::IntersectClipRect(dc, 0, 0, control->ClientWidth(), control->ClientHeight());
    // No erase after an enabled transparent frame: that case went through PaintCopy, and an erase
    // would wipe out what it painted behind the text.
    RenderRichEdit(*control, dc, !(frame.frameEnabled && frame.frameTransparent));
}

}  // namespace capture
