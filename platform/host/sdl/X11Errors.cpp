#include "platform/host/sdl/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace host {
namespace {

XErrorHandler gNext = nullptr;

int Filter(Display* display, XErrorEvent* error) {
    if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
    return gNext ? gNext(display, error) : 0;
}

}  // namespace

void IgnoreSendsToVanishedWindows() {
    // SDL puts its own handler back when video stops; a second start finds that one current.
    const XErrorHandler previous = XSetErrorHandler(Filter);
    if (previous != Filter) gNext = previous;
}

}  // namespace host
