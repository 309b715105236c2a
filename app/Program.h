#pragma once
// The program entry without the machine: builds the desktop on a host, the application, the
// main form from its description, and runs the event loop until the show ends. The real binary
// calls it with the SDL host; tests call it with a headless one.
#include <functional>

#include "effects/teTimed.h"
#include "platform/host/Host.h"

namespace app {

// Optional observers: after the main form is created (FormCreate has run), every frame of a
// cross-fade right after it reached the screen (the frame trace, tests), and just before the
// application and its form are destroyed at the end.
struct RunObserver {
    std::function<void()> afterCreate;
    effects::TTEFrameObserver framePresented;
    std::function<void()> beforeShutdown;
};

// Returns the exit code (0).
int RunSlideshow(host::Host& host, const RunObserver& observer = {});

}  // namespace app
