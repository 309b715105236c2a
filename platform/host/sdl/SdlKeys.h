#pragma once
// SDL key codes to the desktop's virtual-key codes. Letters follow the key's symbol (the layout),
// as virtual keys do; keys the desktop has no code for translate to 0 and are dropped.
#include <SDL.h>

namespace host {

int VirtualKeyOf(SDL_Keycode key);

}  // namespace host
