#pragma once
// What SDL reports of the keyboard and the mouse, in the desktop's terms.
#include <SDL.h>

#include "platform/base/Geometry.h"

namespace host {

// SDL key codes to virtual-key codes. Letters follow the key's symbol (the layout), as virtual
// keys do; keys the desktop has no code for translate to 0 and are dropped.
int VirtualKeyOf(SDL_Keycode key);

// A mouse position in window points to screen pixels: on a HiDPI display the drawable has more
// pixels than the window has points. A window of no size leaves the point as it is.
base::POINT WindowToPixels(int x, int y, base::SIZE window, base::SIZE pixels);

}  // namespace host
