#pragma once
// The marks a capture leaves on the controls it visits, so that the screen can be put right once
// the transition is over: the mark says whether the control's frame must be repainted and whether
// the window must be redrawn. A mark lives in one of the control's spare integer properties,
// HelpContext, or Tag when HelpContext is in use; a control using both carries none, and the
// restore then decides from its rules.
#include <cstdint>

#include "platform/user/Types.h"

namespace vcl {
class TWinControl;
}

namespace capture {

class TTERegControl;

// The four marks: repaint the frame after, redraw after.
inline constexpr std::int32_t kMarkRepaintAndRedraw = -65;  // 0xFFFFFFBF
inline constexpr std::int32_t kMarkRepaint = -33;           // 0xFFFFFFDF
inline constexpr std::int32_t kMarkRedraw = -49;            // 0xFFFFFFCF
inline constexpr std::int32_t kMarkNothing = -17;           // 0xFFFFFFEF

// Any value whose bits other than 4 to 7 are all set counts as a mark.
constexpr bool IsCaptureMark(std::int64_t value) { return (value | 0xF0) == -1; }
std::int32_t MarkFor(bool repaintNonClient, bool redraw);

// Marks the control from its rules (focused controls also from the focus bits).
void MarkForRestore(vcl::TWinControl& control, const TTERegControl& rules);

// For `wnd` and every visible descendant: takes the mark off its control and repaints what the
// mark (or, without one, the control's rules) asks for. Hidden windows keep their marks, and
// their descendants are not visited.
void RestoreAfterCapture(user::HWND wnd);

}  // namespace capture
