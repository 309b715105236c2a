#pragma once
// Painting a window tree into a bitmap exactly as the screen shows it, also when the tree is
// covered, off screen or has never painted: the window's client area, then its child windows from
// the bottom of the z-order to the top (each clipped to its parent's client area and its own
// shape), then its frame. How each window paints each part is its capture rules' choice
// (CaptureRules.h), carried out by the painting methods (PaintMethods.h, PaintInterception.h).
//
// The capture DC is driven through its window origin: at every step logical (0, 0) stands for
// (0, 0) of the window being painted, and every step puts back the origin, clip region and DC
// state it changed, also when an error passes. Transition render windows ("TTERenderWindow") are
// never painted, nor are their children. Errors a control raises while it paints reach the caller
// (no error box opens inside a capture); the bitmap is freed on the way.
#include <memory>
#include <string_view>

#include "capture/CaptureRules.h"
#include "capture/PixelFormat.h"
#include "platform/base/Geometry.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Types.h"

namespace vcl {
class TBitmap;
class TControl;
class TWinControl;
}  // namespace vcl

namespace capture {

// A new bitmap of rect's size holding the image of `wnd`'s tree within `rect` (wnd's own
// coordinates, or client coordinates when clientCoords); painting stops at `stopWnd` and every
// sibling above it. `control` is wnd's control, or none (found from wnd). Pixels nothing paints
// keep what a new bitmap holds (white).
std::unique_ptr<vcl::TBitmap> CaptureWindow(user::HWND wnd, user::HWND stopWnd, vcl::TWinControl* control, const base::RECT& rect,
                                            bool clientCoords, bool useWindowRegion, TTEPixelFormat format);
// CaptureWindow of a windowed control's window; none for a control without one.
std::unique_ptr<vcl::TBitmap> CaptureControl(vcl::TControl* control, const base::RECT& rect, bool clientCoords,
                                             bool useWindowRegion, TTEPixelFormat format);
// Paints wnd and its descendants into dc, as CaptureWindow does into its bitmap.
void PaintWindowTree(user::HWND wnd, user::HWND stopWnd, vcl::TWinControl* control, gdi::HDC dc, const base::RECT& rect,
                     bool clientCoords, bool useWindowRegion);

// One part of one window by its rules (the first method bit of the part that is set).
void PaintNonClientPart(gdi::HDC dc, vcl::TWinControl* control, user::HWND wnd, const TTERegControl& rules);
void PaintClientPart(gdi::HDC dc, vcl::TWinControl* control, user::HWND wnd, const TTERegControl& rules);

// The client area's screen position less the window rectangle's top-left; (0, 0) for a control
// without a window.
base::POINT NonClientOffset(vcl::TControl* control);

// MDI, against the application's main form: `form` is an MDI child and the main form's MDI
// children include a maximized one (or `form` is maximized itself).
bool IsMaximizedMDIChildContext(const vcl::TControl* form);
// className is "MDICLIENT" and one of the main form's MDI children is maximized.
bool IsMDIClientWithMaximizedChild(std::string_view className);
// `form` is an MDI frame and its client shows a maximized child.
bool IsMDIFormWithMaximizedChild(const vcl::TControl* form);

}  // namespace capture
