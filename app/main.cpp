// slideshow: the full-screen show of the JPEGs in "Data" beside the executable.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "app/Program.h"
#include "platform/base/Exception.h"
#include "platform/host/sdl/SdlHost.h"

namespace {
// SDL falls back to display-less video drivers when no desktop answers; a show on one of those
// would run unseen, so only a real desktop's drivers count, unless the user asked for one.
bool OnRealDisplay() {
    if (const char* asked = std::getenv("SDL_VIDEODRIVER"); asked && *asked) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}
}  // namespace

int main() {
    std::unique_ptr<host::SdlHost> sdl;
    try {
        host::SdlOptions options;
        options.title = "Slideshow";
        sdl = std::make_unique<host::SdlHost>(options);
        if (!OnRealDisplay()) {
            const char* driver = SDL_GetCurrentVideoDriver();
            throw base::Exception(std::string("cannot open the display: no X11 or Wayland desktop (SDL chose \"") +
                                  (driver ? driver : "none") + "\"; is DISPLAY set?)");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "slideshow: %s\n", e.what());
        return 1;
    }
    try {
        return app::RunSlideshow(*sdl);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "slideshow: %s\n", e.what());
        return 2;
    }
}
