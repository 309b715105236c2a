#pragma once
// The ways the capture engine gets one control to paint one part of itself into the capture DC:
// the print request, the erase-and-paint messages, painting in paint-copy state, drawing an
// embedded object, and the frame (edges, bevels, border band, themed edge) drawn by the engine
// itself. Which one runs for which part is the
// rules' business (CaptureRules.h); when one runs, the DC's window origin puts the window's top-
// left (for the client methods, the client area's) at logical (0, 0), and the DC is clipped to
// the part being painted. Every method puts back what it changes, also when an error passes.
#include <string_view>

#include "platform/gdi/Gdi.h"
#include "platform/user/Types.h"
#include "platform/vcl/core/Classes.h"

namespace vcl {
class TWinControl;
}

namespace capture {

// The window has a window region (GetWindowRgn does not answer ERROR).
bool HasWindowRegion(user::HWND wnd);
// The class or an ancestor below the root object class is named `name` (ASCII letters compared
// without regard to case).
bool InheritsFromClassName(vcl::TClass classRef, std::string_view name);

// WM_PRINT with PRF_NONCLIENT. An MDI child form with a window region (NT 5.1 or later) prints
// into a bitmap of its own first, which is then copied in.
void PrintNonClient(gdi::HDC dc, vcl::TWinControl* control, user::HWND wnd);
// WM_ERASEBKGND (the DC state kept around it), then WM_PAINT, both carrying the DC; a double-
// buffered control paints straight into it for the time.
void PaintByMessages(gdi::HDC dc, vcl::TWinControl* control, user::HWND wnd);
// One WM_PAINT carrying the DC while the control is in paint-copy state, in which it paints its
// whole appearance, frame included.
void PaintCopy(gdi::HDC dc, vcl::TWinControl* control);
// An embedded-object container's client area drawn by its object (OleDraw, content aspect,
// into its client rectangle); nothing for any other control.
void OleDrawControl(gdi::HDC dc, vcl::TWinControl* control);
// The frame drawn by the engine: a tool window's edges, or any other control's bevel and border
// band with what its own non-client printing adds; `themed` asks for the themed edit border.
void DrawFrame(gdi::HDC dc, vcl::TWinControl* control, user::HWND wnd, bool themed);
void DrawToolWindowEdges(vcl::TWinControl& control, gdi::HDC dc);
void DrawBevelFrame(vcl::TWinControl& control, gdi::HDC dc, bool themedXP);
// The current theme's edit-field element over the window, in the 2-pixel ring of a window with a
// client edge only (nothing without one, or with themes off).
void DrawThemedClientEdge(vcl::TWinControl& control, gdi::HDC dc);

}  // namespace capture
