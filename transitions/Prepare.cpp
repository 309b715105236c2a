// Laying the render window over a control and taking the old look, and taking the window away.
#include <cstdint>

#include "capture/ScreenFormat.h"
#include "capture/ScreenGrab.h"
#include "capture/WindowTree.h"
#include "platform/base/ScopeExit.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/graphics/Graphics.h"
#include "transitions/RenderWindow.h"
#include "transitions/TransEff.h"

namespace transitions {

namespace {

using base::POINT;

// Maps both corners as client coordinates. A caller whose rectangle counts from the window's outer
// corner has to shift the result by the frame itself.
RECT ClientToScreenRect(const vcl::TControl& control, const RECT& r) {
    const POINT a = capture::ClientToScreenPoint(control, {r.left, r.top});
    const POINT b = capture::ClientToScreenPoint(control, {r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

RECT ScreenToClientRect(const vcl::TControl& control, const RECT& r) {
    const POINT a = capture::ScreenToClientPoint(control, {r.left, r.top});
    const POINT b = capture::ScreenToClientPoint(control, {r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

bool IsMDIChild(const vcl::TControl* control) {
    auto* form = dynamic_cast<const vcl::TCustomForm*>(control);
    return form && form->FormStyle() == vcl::TFormStyle::fsMDIChild;
}

vcl::TCustomForm* MainForm() {
    vcl::TApplication* app = vcl::TApplication::CurrentOrNull();
    return app ? app->MainForm() : nullptr;
}

// The window whose visibility says whether a control can be frozen: an MDI child shows only as
// far as the main form does.
user::HWND VisibilityWindow(vcl::TWinControl& control) {
    // Without a main form an MDI child is judged by its own window.
    vcl::TCustomForm* main = MainForm();
    return IsMDIChild(&control) && main ? main->Handle() : control.Handle();
}

}  // namespace

// Works in three steps: climb from the control to a visible windowed one, settle whether the
// rectangle counts from the client area or the outer corner, then build and place the window. A
// refusal returns false before any window is made; a throw during the build is undone by the
// guard.
bool TTransitionEffect::CreateRenderWindow(vcl::TControl* control, const RECT& rect) {
    if (RenderWindowCreated) DestroyRenderWindow();
    if (!IsActive() || TransitionPrepared || !control) return false;
    RectInClient = ClientCoordinates;
    RECT r = rect;
    vcl::TControl* c = control;
    // From c's coordinates into its parent's client coordinates; false when c has no parent.
    const auto climb = [&] {
        vcl::TWinControl* parent = c->Parent();
        if (!parent) return false;
        // Left and Top locate the outer corner of c, so a client rectangle also needs the frame
        // added. With c at (10, 20) and a frame of (2, 2), client {0, 0, 50, 15} becomes {12, 22,
        // 62, 37}.
        POINT offset{c->Left(), c->Top()};
        if (RectInClient) {
            const POINT frame = capture::NonClientOffset(c);
            offset = {offset.x + frame.x, offset.y + frame.y};
        }
        r = base::OffsetRect(r, offset.x, offset.y);
        c = parent;
        RectInClient = true;
        return true;
    };
    // The result can be ignored: if there is no parent, c stays a graphic control and the loop
    // refuses it.
    if (!dynamic_cast<vcl::TWinControl*>(c)) climb();
    vcl::TWinControl* windowed = nullptr;
    for (;;) {
        windowed = dynamic_cast<vcl::TWinControl*>(c);
        // A graphic control without a parent has no window to freeze.
        if (!windowed) return false;
        // A hidden window has nothing on screen to freeze, so the area is handed up to the parent
        // until a visible one is found.
        if (user::IsWindowVisible(VisibilityWindow(*windowed))) break;
        if (!climb()) return false;
    }

    const POINT frame = capture::NonClientOffset(c);
    // An outer rectangle that lies wholly in the client area is turned into a client one, which
    // puts the window inside the control instead of beside it. With a frame of (2, 2) and a 60 x
    // 50 client area, {5, 5, 50, 40} passes and becomes {3, 3, 48, 38}.
    if (!RectInClient && frame.x <= r.left && frame.y <= r.top && capture::ClientWidthOf(*c) >= r.right - frame.x &&
        capture::ClientHeightOf(*c) >= r.bottom - frame.y) {
        RectInClient = true;
        r = base::OffsetRect(r, -frame.x, -frame.y);
    }
    ScreenRect = ClientToScreenRect(*c, r);
    // The conversion took r as client coordinates, which lands an outer rectangle one frame too
    // far right and down.
    if (!RectInClient) ScreenRect = base::OffsetRect(ScreenRect, -frame.x, -frame.y);
    // What is pending is painted now, so the frozen look is the current one.
    c->Update();

    // A client area is covered by a child of the control, a whole control by a sibling in its
    // parent, and a whole control without a parent by a top-level window placed in screen
    // coordinates.
    vcl::TWinControl* parent = nullptr;
    bool reorder = false;
    if (RectInClient) {
        parent = windowed;
    } else if (c->Parent()) {
        parent = c->Parent();
        reorder = true;
    }
    const RECT bounds = parent ? ScreenToClientRect(*parent, ScreenRect) : ScreenRect;
    Control = c;
    ControlRect = ScreenToClientRect(*c, ScreenRect);
    // Adds the frame back: a whole 100 x 50 control with a (2, 2) frame comes out of the
    // conversion as {-2, -2, 98, 48} and ends as {0, 0, 100, 50}.
    if (!RectInClient) ControlRect = base::OffsetRect(ControlRect, frame.x, frame.y);

    // Armed before the window exists; DestroyRenderWindow copes with a null RenderWindow and still
    // clears Control.
    base::ScopeExit undo([this] { DestroyRenderWindow(); });
    RenderWindow = new TTERenderWindow(c);
    // The owner may free the window before we do.
    RenderWindow->FreeNotification(this);
    // Zero means there is no style to put back; it stays so when the parent already clips its
    // children.
    SavedParentStyle = 0;
    if (parent) {
        RenderWindow->SetParent(parent);
        const auto style = std::uint32_t(user::GetWindowLong(parent->Handle(), user::GWL_STYLE));
        // The parent's own painting must not reach the frozen area.
        if (!(style & user::WS_CLIPCHILDREN)) {
            SavedParentStyle = style;
            user::SetWindowLong(parent->Handle(), user::GWL_STYLE, user::LONG_PTR(style | user::WS_CLIPCHILDREN));
        }
    }
    if (reorder) {
        int index = 0;
        while (index < parent->ControlCount() && parent->Controls(index) != c) ++index;
        // One place after the control, so the window covers it without jumping ahead of all its
        // siblings.
        parent->SetChildOrder(RenderWindow, index + 1);
    }
    RenderWindow->SetBoundsRect(bounds);
    const user::HWND window = RenderWindow->Handle();
    // Shown without activation, so the focus stays where it was.
    user::ShowWindow(window, user::SW_SHOWNA);
    if (!parent)
        user::SetWindowPos(window, user::GetWindow(windowed->Handle(), user::GW_HWNDPREV), 0, 0, 0, 0,
                           user::SWP_NOSIZE | user::SWP_NOMOVE | user::SWP_NOACTIVATE);
    // Drops the paint request that showing the window raised.
    user::ValidateRect(window, nullptr);
    undo.Release();

    RenderWindowCreated = true;
    return true;
}

// Drops this effect's earlier preparation first, because CreateRenderWindow refuses while
// TransitionPrepared is set. That flag is shared by all effects, so one preparation exists at a
// time. True can be returned without a SrcImage.
bool TTransitionEffect::PrepareTransition(vcl::TControl* control, const RECT& rect) {
    if (Prepared) DiscardPreparation();
    if (!CreateRenderWindow(control, rect)) return false;
    Prepared = true;
    TransitionPrepared = true;
    if (IsDisabled() || !NeedSrcImage()) return Prepared;

    base::ScopeExit undo([this] { DiscardPreparation(); });
    // ForceScreenCapture wins over ForceWindowCapture. With neither set, the screen is copied
    // unless the control is obscured and can paint itself, since a screen copy would then include
    // whatever covers it.
    const bool screenCopy =
        ForceScreenCapture || (!ForceWindowCapture && (!CanPaintSrcImage() || !ControlObscured()));
    if (!screenCopy) {
        if (IsMDIChild(Control) && MainForm()) {
            // In the MDI client's window coordinates, which its client coordinates are not while
            // it has an edge.
            const user::HWND client = MainForm()->ClientHandle();
            RECT area{};
            user::GetWindowRect(client, &area);
            // With the MDI client window at screen x 100, a ScreenRect.left of 130 becomes 30.
            const RECT r = base::OffsetRect(ScreenRect, -area.left, -area.top);
            SrcImage = capture::CaptureWindow(client, static_cast<vcl::TWinControl*>(Control)->Handle(), nullptr, r, false,
                                              false, GetPixelFormat());
        } else {
            SrcImage = CaptureControlRect();
        }
    } else if (GetPixelFormat() != capture::tepf8Bit || PassCount() == 2) {
        // An 8-bit one-pass run takes its copy at the start of the run, once the palettes are
        // realised.
        SrcImage = CaptureScreenArea();
    }
    undo.Release();
    return Prepared;
}

bool TTransitionEffect::ControlObscured() {
    if (!Control) return false;
    return AssumeObscured || capture::IsAreaObscured(Control, ScreenRect);
}

std::unique_ptr<vcl::TBitmap> TTransitionEffect::CaptureControlRect() {
    // Only the right edge moves to suit the adjusted bitmap width; the origin stays, so pixels
    // keep their positions.
    const RECT r{ControlRect.left, ControlRect.top, ControlRect.left + AdjustBitmapWidth(ControlRect.width()),
                 ControlRect.bottom};
    return capture::CaptureControl(Control, r, RectInClient, false, GetPixelFormat());
}

std::unique_ptr<vcl::TBitmap> TTransitionEffect::CaptureScreenArea() {
    const RECT r{ScreenRect.left, ScreenRect.top, ScreenRect.left + AdjustBitmapWidth(ScreenRect.width()), ScreenRect.bottom};
    return capture::CaptureScreenRect(r, GetPixelFormat());
}

// May be called with no window present; the flags at the end are reset either way. The parent is
// read before the deletion because its style and alignment are restored around it.
void TTransitionEffect::DestroyRenderWindow() {
    if (RenderWindow) {
        if (WindowRegion) {
            gdi::DeleteObject(WindowRegion);
            WindowRegion = nullptr;
        }
        vcl::TWinControl* parent = RenderWindow->Parent();
        if (parent) parent->DisableAlign();
        if (SavedParentStyle != 0) {
            if (parent) user::SetWindowLong(parent->Handle(), user::GWL_STYLE, user::LONG_PTR(SavedParentStyle));
            SavedParentStyle = 0;
        }
        TTERenderWindow* window = RenderWindow;
        // Cleared before the delete, so code that runs during the destruction finds no window
        // here.
        RenderWindow = nullptr;
        delete window;
        if (parent) {
            // The removal must not re-align the parent's children.
            auto state = parent->ControlState();
            // Has to come before EnableAlign, which acts on this flag.
            state.Exclude(vcl::TControlStateFlag::csAlignmentNeeded);
            parent->SetControlState(state);
            parent->EnableAlign();
        }
    }
    RenderWindowCreated = false;
    Control = nullptr;
}

}  // namespace transitions
