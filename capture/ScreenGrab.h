#pragma once
// Screen grabs and what tells whether one can be trusted. Painting a window tree (WindowTree.h)
// is exact but slow; when a control's area is wholly on screen and nothing lies over it, a copy
// of the screen gives the same pixels at once. Also a bitmap of one colour, and the small
// coordinate conversions the transition framework places its rectangles with.
//
// Every bitmap returned is new, in the given format, and the caller's.
#include <memory>

#include "capture/PixelFormat.h"
#include "platform/base/Geometry.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/core/Colors.h"

namespace vcl {
class TBitmap;
class TControl;
}  // namespace vcl

namespace capture {

// The screen's pixels inside `rect` (screen coordinates), layered windows included where the
// platform can.
std::unique_ptr<vcl::TBitmap> CaptureScreenRect(const base::RECT& rect, TTEPixelFormat format);

// width x height pixels of `color`, or of the control's Color when `color` is clNone (the control
// is then required). An 8-bit bitmap takes `palette` (or a copy of the system palette).
std::unique_ptr<vcl::TBitmap> CreateSolidBitmap(const vcl::TControl* control, int width, int height, vcl::TColor color,
                                                gdi::HPALETTE palette, TTEPixelFormat format);

// True when a copy of `rect` (screen coordinates) from the screen might not show the control as
// it is: the rectangle leaves the screen or the control's client area, a visible sibling of the
// control or of an ancestor meets it (whatever its z-order), or a visible, not minimized
// top-level window above the control's form does. Transition render windows never count.
// False for no control.
bool IsAreaObscured(const vcl::TControl* control, const base::RECT& rect);

// The control's own client-to-screen mapping, and its client size through its own client query.
base::POINT ScreenToClientPoint(const vcl::TControl& control, base::POINT p);
base::POINT ClientToScreenPoint(const vcl::TControl& control, base::POINT p);
int ClientWidthOf(const vcl::TControl& control);
int ClientHeightOf(const vcl::TControl& control);

}  // namespace capture
