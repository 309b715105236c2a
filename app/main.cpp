// slideshow: the full-screen show of the JPEGs in "Data" beside the executable.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>

#include "app/FrameTrace.h"
#include "app/Program.h"
#include "platform/host/sdl/SdlHost.h"
#include "platform/vcl/core/FileList.h"

int main() {
    // The listing's collation (an ICU tailoring, several ms to build) is made while SDL connects
    // to the display; the listing waits for it if it comes first.
    std::jthread collation([] { vcl::UserFileNameOrder(); });
    std::unique_ptr<host::SdlHost> sdl;
    try {
        host::SdlOptions options;
        options.title = "Slideshow";
        sdl = std::make_unique<host::SdlHost>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "slideshow: %s\n", base::UserMessage(e).c_str());
        return 1;
    }
    // The frame trace the user asked for; without it the show goes on untraced.
    std::unique_ptr<app::FrameTrace> trace;
    app::RunObserver observer;
    if (const char* path = std::getenv("SLIDESHOW_FRAME_TRACE"); path && *path) {
        try {
            trace = std::make_unique<app::FrameTrace>(path);
            observer.framePresented = [&trace](const effects::TTEPresentedFrame& frame) { trace->Frame(frame); };
        } catch (const std::exception& e) {
            std::fprintf(stderr, "slideshow: %s\n", e.what());
        }
    }
    try {
        return app::RunSlideshow(*sdl, observer);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "slideshow: %s\n", base::UserMessage(e).c_str());
        return 2;
    }
}
