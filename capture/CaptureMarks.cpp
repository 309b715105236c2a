/*
 * Turns capture rules into two repaint requests, stores them as a mark in a spare control
 * property, and reads them back once the transition is over. MarkForRestore does the storing while
 * a control is prepared for painting. RestoreAfterCapture later walks the window tree from the
 * top, clearing marks and sending the repaints. Where it finds no mark it works the requests out
 * again from CaptureRegistry, which must still exist then.
 */
#include "capture/CaptureMarks.h"

#include "capture/CaptureRules.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Controls.h"

namespace capture {

namespace {

struct Repaints {
    bool nonClient = false;
    bool redraw = false;
};

Repaints FromMark(std::int64_t mark) {
    switch (mark) {
        case kMarkRepaintAndRedraw: return {true, true};
        case kMarkRepaint: return {true, false};
        case kMarkRedraw: return {false, true};
        default: return {};
    }
}

Repaints FromRules(std::uint32_t flags, bool focused) {
    Repaints r{(flags & rcNCRepaint) != 0, (flags & rcRedraw) != 0};
    if (focused) {
        r.nonClient = r.nonClient || (flags & rcFocusedNCRepaint);
        r.redraw = r.redraw || (flags & rcFocusedRedraw);
    }
    return r;
}

// Takes a mark off the control: the value it had, or 0 when it carried none.
std::int64_t TakeMark(vcl::TWinControl& control) {
    if (IsCaptureMark(control.HelpContext())) {
        const std::int64_t mark = control.HelpContext();
        // MarkForRestore writes only to a property that holds 0, so clearing gives back the former
        // value.
        control.SetHelpContext(0);
        return mark;
    }
    if (IsCaptureMark(control.Tag())) {
        const std::int64_t mark = control.Tag();
        control.SetTag(0);
        return mark;
    }
    return 0;
}

}  // namespace

std::int32_t MarkFor(bool repaintNonClient, bool redraw) {
    if (repaintNonClient) return redraw ? kMarkRepaintAndRedraw : kMarkRepaint;
    // kMarkNothing is not 0, so a control that needs no repaint still counts as marked and the
    // restore does not consult its rules.
    return redraw ? kMarkRedraw : kMarkNothing;
}

void MarkForRestore(vcl::TWinControl& control, const TTERegControl& rules) {
    if (control.HelpContext() != 0 && control.Tag() != 0) return;
    const Repaints r = FromRules(rules.Flags, control.Focused());
    const std::int32_t mark = MarkFor(r.nonClient, r.redraw);
    if (control.HelpContext() == 0) control.SetHelpContext(mark);
    else control.SetTag(mark);
}

void RestoreAfterCapture(user::HWND wnd) {
    if (!user::IsWindowVisible(wnd)) return;
    Repaints r;
    vcl::TWinControl* control = vcl::TWinControl::FindControl(wnd);
    if (control) {
        if (const std::int64_t mark = TakeMark(*control)) {
            r = FromMark(mark);
        } else {
            TTERegControl rules;
            CaptureRegistry->FindRules(control->ClassType(), rules);
            // Detection runs here too, because it can add rcNCRepaint to the registered flags.
            r = FromRules(DetectMethods(control->ClassType(), rules.Flags), control->Focused());
        }
    }
    if (r.nonClient) user::SendMessage(wnd, user::WM_NCPAINT, 0, 0);
    if (r.redraw) {
        // The recursion below reaches child controls and treats them by their own marks, so they
        // are left out of this redraw.
        const bool hasChildControls = control && control->ControlCount() > 0;
        user::RedrawWindow(wnd, nullptr, nullptr,
                           user::RDW_INVALIDATE | (hasChildControls ? user::RDW_NOCHILDREN : user::RDW_ALLCHILDREN));
    }
    for (user::HWND child = user::GetWindow(wnd, user::GW_CHILD); child; child = user::GetWindow(child, user::GW_HWNDNEXT))
        RestoreAfterCapture(child);
}

}  // namespace capture
