#pragma once
// The three routines the capture rules attach to rich-text edit controls: printed (an older
// rich-edit library), rendered through EM_FORMATRANGE at the view's place (version 5 or later),
// and the framed kind of another maker's library. All paint the control's client area into a DC
// whose (0, 0) is the client area's top-left, except PaintFramedRichEdit, which paints the
// whole control from the window's top-left.
#include "platform/gdi/Gdi.h"

namespace vcl {
class TWinControl;
}

namespace capture {

// A plain paint first (it settles what is pending on screen), then WM_PRINT of the client area
// and its background.
void PaintRichEditPrinted(vcl::TWinControl* control, gdi::HDC dc);
// RenderRichEdit with the background erased first.
void PaintRichEditFormatted(vcl::TWinControl* control, gdi::HDC dc);
// The whole text rendered with EM_FORMATRANGE into the formatting rectangle as the view shows it
// (scroll positions, the library's one-pixel offset, no wrapping without word wrap), in twips of
// the DC. With eraseFirst the background is erased into the DC first, the window's pending
// update area left as it was.
void RenderRichEdit(vcl::TWinControl& control, gdi::HDC dc, bool eraseFirst);
// The framed rich edit: its frame printed (or, inside a grid and without the focus, or with a
// transparent frame, the whole control painted in paint-copy state), then its text rendered into
// the client area.
void PaintFramedRichEdit(vcl::TWinControl* control, gdi::HDC dc);

}  // namespace capture
