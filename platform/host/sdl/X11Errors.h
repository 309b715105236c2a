#pragma once
// X errors that are no fault of the program. SDL ends a wait by sending an event to its window
// on a second connection of its own; the server may take the window's destruction on the main
// connection first, and then answers the send with BadWindow, which Xlib's default handler
// turns into exit(1) at the very end of a clean run. An event for a window that is gone has
// nowhere to go anyway: that error is dropped, every other one goes to the handler before.

namespace host {

// Installs the filter over whatever handler is current (SDL's, after its video start).
void IgnoreSendsToVanishedWindows();

}  // namespace host
