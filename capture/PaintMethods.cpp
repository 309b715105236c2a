/*
 * Paints a control, or one part of it, into a given DC, mostly by sending it paint messages that
 * carry the DC. DrawFrame is the exception: it draws edges and border bands itself, choosing
 * between the tool window and the bevel variant, and the bevel variant then has PrintNonClient add
 * the window's own frame. Temporary changes to a control's state are undone by scope guards, so
 * they also end when a paint throws. The class name test here also serves the registry lookup.
 */
#include "capture/PaintMethods.h"

#include <string>

#include "capture/Bitmaps.h"
#include "capture/SystemVersion.h"
#include "platform/base/ScopeExit.h"
#include "platform/gdi/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Bevels.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/OleCtrls.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/graphics/Graphics.h"

namespace capture {

namespace {

// A published enumeration, set or integer property read by name: its ordinal value (a set's
// bits); 0 when the class has no such property.
unsigned OrdinalProperty(const vcl::TObject& object, const std::string& name) {
    const vcl::TPropInfo* prop = vcl::GetPropInfo(object, name);
    if (!prop || !prop->Get) return 0;
    const vcl::TValue value = prop->Get(object);
    const auto indexOf = [&](const std::string& member) {
        for (std::size_t i = 0; i < prop->MemberNames.size(); ++i)
            if (vcl::SameText(prop->MemberNames[i], member)) return unsigned(i);
        return 0u;
    };
    switch (value.kind()) {
        case vcl::TValue::Kind::Integer: return unsigned(value.AsInteger());
        case vcl::TValue::Kind::Boolean: return value.AsBoolean() ? 1u : 0u;
        case vcl::TValue::Kind::Ident: return indexOf(value.AsString());
        case vcl::TValue::Kind::Names: {
            unsigned bits = 0;
            // A member's position is its bit number: members 0 and 2 give 1 | 4 = 5.
            for (const std::string& member : value.AsNames()) bits |= 1u << indexOf(member);
            return bits;
        }
        default: return 0;
    }
}

// Edge style (0 none, 1 raised, 2 lowered) as a DrawEdge inner or outer edge.
unsigned InnerEdgeOfStyle(unsigned style) { return style == 1 ? gdi::BDR_RAISEDINNER : style == 2 ? gdi::BDR_SUNKENINNER : 0; }
unsigned OuterEdgeOfStyle(unsigned style) { return style == 1 ? gdi::BDR_RAISEDOUTER : style == 2 ? gdi::BDR_SUNKENOUTER : 0; }

// The client rectangle in the window's own coordinates, and the window's size.
struct FrameGeometry {
    base::RECT client;
    base::RECT window;  // (0, 0, width, height)
};
// Mapping the window rectangle to client coordinates makes its left and top the negated frame
// thickness, which then shifts the client rectangle. Example: a window at (100, 100, 300, 200)
// with its client origin at (104, 123) and a 192 by 73 client area maps to (-4, -23, 196, 77). The
// result is client (4, 23, 196, 96) in window (0, 0, 200, 100).
FrameGeometry FrameOf(vcl::TWinControl& control) {
    const user::HWND wnd = control.Handle();
    base::RECT client{}, window{};
    user::GetClientRect(wnd, &client);
    user::GetWindowRect(wnd, &window);
    window = vcl::MapRect(nullptr, wnd, window);
    return {base::OffsetRect(client, -window.left, -window.top), {0, 0, window.width(), window.height()}};
}

bool IsMDIChildForm(const vcl::TWinControl* control) {
    auto* form = dynamic_cast<const vcl::TCustomForm*>(control);
    return form && form->FormStyle() == vcl::TFormStyle::fsMDIChild;
}

}  // namespace

bool HasWindowRegion(user::HWND wnd) {
    // GetWindowRgn copies into a region that must already exist, and returns ERROR when the window
    // has none.
    const gdi::OwnedObject<gdi::HRGN> scratch(gdi::CreateRectRgn(0, 0, 0, 0));
    return user::GetWindowRgn(wnd, scratch.get()) != gdi::ERROR;
}

bool InheritsFromClassName(vcl::TClass classRef, std::string_view name) {
    // The loop stops at the class without a parent before comparing it, so the name of the root
    // class matches nothing.
    for (vcl::TClass c = classRef; c && c->Parent; c = c->Parent)
        if (vcl::SameText(c->Name, std::string(name))) return true;
    return false;
}

void PrintNonClient(gdi::HDC dc, vcl::TWinControl* control, user::HWND wnd) {
    // The MDI test comes first and fails for a null control, so the branch can use `control`
    // freely.
    if (IsMDIChildForm(control) && IsWindowsXPOrLater() && HasWindowRegion(wnd)) {
        vcl::TBitmap temp;
        PrepareBitmap(temp, nullptr, control->Width(), control->Height(), tepfDevice);
        gdi::HDC tempDC = temp.Canvas().Handle();
        user::SendMessage(wnd, user::WM_PRINT, reinterpret_cast<user::WPARAM>(tempDC), user::PRF_NONCLIENT);
        // This copies the full width and height, not just the frame, so client content has to be
        // painted after this call or it is overwritten.
        gdi::BitBlt(dc, 0, 0, control->Width(), control->Height(), tempDC, 0, 0, gdi::SRCCOPY);
        return;
    }
    user::SendMessage(wnd, user::WM_PRINT, reinterpret_cast<user::WPARAM>(dc), user::PRF_NONCLIENT);
}

void PaintByMessages(gdi::HDC dc, vcl::TWinControl* control, user::HWND wnd) {
    const bool doubleBuffered = control && control->DoubleBuffered;
    // Painted straight into the DC; the field alone changes, so nothing else notices.
    if (doubleBuffered) control->DoubleBuffered = false;
    const base::ScopeExit restore([&] {
        if (doubleBuffered) control->DoubleBuffered = true;
    });
    {
        // Clipping, origin or object selections changed while erasing are undone before WM_PAINT
        // gets the same DC.
        const gdi::SavedDC saved(dc);
        user::SendMessage(wnd, user::WM_ERASEBKGND, reinterpret_cast<user::WPARAM>(dc), 0);
    }
    user::SendMessage(wnd, user::WM_PAINT, reinterpret_cast<user::WPARAM>(dc), 0);
}

// The csPaintCopy state has to be on while WM_PAINT is handled, since that is where controls look
// at it, and it comes off again even if the paint throws.
void PaintCopy(gdi::HDC dc, vcl::TWinControl* control) {
    if (!control) return;
    control->SetControlState(control->ControlState() + vcl::TControlState{vcl::TControlStateFlag::csPaintCopy});
    const base::ScopeExit leave([&] {
        control->SetControlState(control->ControlState() - vcl::TControlState{vcl::TControlStateFlag::csPaintCopy});
    });
    user::SendMessage(control->Handle(), user::WM_PAINT, reinterpret_cast<user::WPARAM>(dc), 0);
}

void OleDrawControl(gdi::HDC dc, vcl::TWinControl* control) {
    auto* container = dynamic_cast<vcl::TOleControl*>(control);
    if (!container) return;
    // The window is created first, so that the client rectangle is read from an existing one.
    container->HandleNeeded();
    const base::RECT r = container->ClientRect();
    ole::OleDraw(container->OleObject(), ole::DVASPECT_CONTENT, dc, r);
}

void DrawFrame(gdi::HDC dc, vcl::TWinControl* control, user::HWND, bool themed) {
    if (!control) return;
    const bool themedXP = themed && IsWindowsXPOrLater();
    // The tool window variant takes no account of `themed`.
    if (InheritsFromClassName(control->ClassType(), "TToolWindow")) DrawToolWindowEdges(*control, dc);
    else DrawBevelFrame(*control, dc, themedXP);
}

// Draws the edges, then fills what remains between them and the client area with the control's
// brush. The edge styles are read as properties by name: EdgeInner 1 with EdgeOuter 2 gives a
// raised inner and a sunken outer edge.
void DrawToolWindowEdges(vcl::TWinControl& control, gdi::HDC dc) {
    FrameGeometry g = FrameOf(control);
    gdi::ExcludeClipRect(dc, g.client.left, g.client.top, g.client.right, g.client.bottom);
    const unsigned edge = InnerEdgeOfStyle(OrdinalProperty(control, "EdgeInner")) | OuterEdgeOfStyle(OrdinalProperty(control, "EdgeOuter"));
    // The set's bits serve directly as side flags, and the mask drops everything but the four
    // sides. BF_ADJUST makes DrawEdge shrink g.window to the space inside the edges, which the
    // clip below relies on.
    const unsigned flags = (OrdinalProperty(control, "EdgeBorders") & gdi::BF_RECT) | vcl::Ctl3DFlag(control.Ctl3D()) | gdi::BF_ADJUST;
    gdi::DrawEdge(dc, &g.window, edge, flags);
    gdi::IntersectClipRect(dc, g.window.left, g.window.top, g.window.right, g.window.bottom);
    gdi::FillRect(dc, g.window, control.Brush()->Handle());
}

// Works from the inside out: the border and bevel band around the client area, then the window's
// own frame, then the themed edge. Example: a client area (6, 6, 106, 56) with border width 2
// grows to (4, 4, 108, 58). With bevel width 1, both cuts and all four edges, bw is 2 and the
// bevel is drawn at (2, 2, 110, 60).
void DrawBevelFrame(vcl::TWinControl& control, gdi::HDC dc, bool themedXP) {
    const gdi::SavedDC whole(dc);
    if (control.BevelKind() != vcl::TBevelKind::bkNone || control.BorderWidth() > 0) {
        // The band's clip (inside the bevel, outside the client area) is for the band alone:
        // the window's own frame lies outside it and is printed below.
        const gdi::SavedDC band(dc);
        const FrameGeometry g = FrameOf(control);
        gdi::ExcludeClipRect(dc, g.client.left, g.client.top, g.client.right, g.client.bottom);
        base::RECT r = base::InflateRect(g.client, control.BorderWidth(), control.BorderWidth());
        if (control.BevelKind() != vcl::TBevelKind::bkNone) {
            const int bw = (control.BevelInner() != vcl::TBevelCut::bvNone ? control.BevelWidth() : 0) +
                           (control.BevelOuter() != vcl::TBevelCut::bvNone ? control.BevelWidth() : 0);
            const auto style = user::DWORD(user::GetWindowLong(control.Handle(), user::GWL_STYLE));
            const vcl::TBevelEdges edges = control.BevelEdges();
            if (edges.Contains(vcl::TBevelEdge::beLeft)) r.left -= bw;
            if (edges.Contains(vcl::TBevelEdge::beTop)) r.top -= bw;
            if (edges.Contains(vcl::TBevelEdge::beRight)) r.right += bw;
            // Scroll bars lie between the client area and the bevel, so the rectangle has to reach
            // past them.
            if (style & user::WS_VSCROLL) r.right += user::GetSystemMetrics(user::SM_CYVSCROLL);
            if (edges.Contains(vcl::TBevelEdge::beBottom)) r.bottom += bw;
            if (style & user::WS_HSCROLL) r.bottom += user::GetSystemMetrics(user::SM_CXHSCROLL);
            gdi::DrawEdge(dc, &r, vcl::BevelInnerEdge(control.BevelInner()) | vcl::BevelOuterEdge(control.BevelOuter()),
                          edges.Bits() | vcl::BevelKindFlag(control.BevelKind()) | vcl::Ctl3DFlag(control.Ctl3D()) | gdi::BF_ADJUST);
        }
        // DrawEdge has moved `r` inside the bevel, so the fill of the whole window cannot paint
        // over the edge just drawn.
        gdi::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        gdi::FillRect(dc, g.window, control.Brush()->Handle());
    }
    {
        const gdi::SavedDC print(dc);
        // Printing follows the fill, because the band can cover the scroll bars and they have to
        // end up on top.
        PrintNonClient(dc, &control, control.Handle());
    }
    // Drawn last, so that the frame printed above does not cover the themed border.
    if (themedXP || control.ControlStyle().Contains(vcl::TControlStyleFlag::csNeedsBorderPaint)) DrawThemedClientEdge(control, dc);
}

void DrawThemedClientEdge(vcl::TWinControl& control, gdi::HDC dc) { vcl::PaintThemedBorder(control.Handle(), dc); }

}  // namespace capture
