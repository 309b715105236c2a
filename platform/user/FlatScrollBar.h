#pragma once
// Flat scroll bars, the common controls' kind: once initialised on a window, its two bars are
// drawn by the common controls in the window's non-client painting, each in its own style
// (regular, flat, or flat with hot tracking), instead of by the window manager. The window
// manager's own drawing of the frame for WM_PRINT then leaves the bars out: they are no longer
// its to draw. Uninitialising hands them back, and they look regular again.
#include <cstdint>

#include "platform/user/Types.h"

namespace user {

inline constexpr UINT WSB_PROP_VSTYLE = 0x100, WSB_PROP_HSTYLE = 0x200;
inline constexpr int FSB_REGULAR_MODE = 0, FSB_ENCARTA_MODE = 1, FSB_FLAT_MODE = 2;

// True when the window has flat scroll bars afterwards (false for no window). A new
// initialisation starts both bars in the regular style.
bool InitializeFlatSB(HWND hwnd);
// True when the window had flat scroll bars.
bool UninitializeFlatSB(HWND hwnd);
bool IsFlatSB(HWND hwnd);
// WSB_PROP_HSTYLE / WSB_PROP_VSTYLE with a FSB_* mode; false when the window has no flat bars or
// the property or mode is unknown.
bool FlatSB_SetScrollProp(HWND hwnd, UINT index, std::intptr_t value, bool redraw);
bool FlatSB_GetScrollProp(HWND hwnd, UINT index, std::intptr_t* value);

}  // namespace user
