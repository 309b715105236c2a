#pragma once
// The DrawEdge edges and flags that a windowed control's bevel settings stand for: the control
// draws its own border band with them, and so does anything that paints a control's frame for it;
// and the themed border of edit fields.
#include "platform/gdi/Gdi.h"
#include "platform/vcl/controls/Controls.h"

namespace vcl {

unsigned BevelInnerEdge(TBevelCut cut);  // bvLowered: BDR_SUNKENINNER, bvRaised: BDR_RAISEDINNER, else 0
unsigned BevelOuterEdge(TBevelCut cut);  // bvLowered: BDR_SUNKENOUTER, bvRaised: BDR_RAISEDOUTER, else 0
unsigned BevelKindFlag(TBevelKind kind);  // bkSoft: BF_SOFT, bkFlat: BF_FLAT, else 0
inline unsigned Ctl3DFlag(bool ctl3D) { return ctl3D ? 0u : gdi::BF_MONO; }

// `r` moved from one window's client coordinates to another's (null: the screen).
base::RECT MapRect(user::HWND from, user::HWND to, const base::RECT& r);

// The themed edit border over the outer two pixels of a window with a client edge, into dc (the
// window's top-left at its logical origin): what a themed edit field shows instead of the sunken
// edge. Nothing for a window without a client edge or when themes are off.
void PaintThemedBorder(user::HWND wnd, gdi::HDC dc);

}  // namespace vcl
