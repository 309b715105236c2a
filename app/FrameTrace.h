#pragma once
// The frame trace, for users and for us: while a cross-fade runs, one CSV line per frame that
// reached the screen, appended to a file the user names (SLIDESHOW_FRAME_TRACE): milliseconds
// since the fade began, the step drawn, the fade's steps, the screen's bits per pixel, its width
// and its height. A fade's last line is its after image (step = steps). Lines are written as
// they come and the file is flushed at the end of each fade, so the trace costs the fade little.
#include <cstdio>
#include <string>

#include "effects/teTimed.h"

namespace app {

class FrameTrace {
public:
    // Opens `path` for appending; throws base::Exception with the system's reason when it cannot.
    explicit FrameTrace(const std::string& path);
    ~FrameTrace();
    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;

    // One presented frame; reads the screen's depth and size at the first.
    void Frame(const effects::TTEPresentedFrame& frame);

private:
    std::FILE* file_;
    int bits_ = 0, width_ = 0, height_ = 0;
};

}  // namespace app
