#pragma once
// Full screen on X11 without SDL's wait. SDL asks the window manager for full screen once the
// window is mapped and then polls, 10 ms apart, for up to 100 ms until the window has moved
// twice and changed size; a window that already covers the screen, or a desktop without a window
// manager, never does, so every start and every close paid the whole 100 ms. A window manager
// also reads the request from the window's _NET_WM_STATE property when the window is first
// mapped, and that costs nothing: this sets the property on the still unmapped window.
struct SDL_Window;

namespace host {

// Returns false when the window is not an X11 one (nothing is changed then).
bool AskForFullscreenBeforeMapping(SDL_Window* window);

}  // namespace host
