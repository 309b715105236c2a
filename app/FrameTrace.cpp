/*
 * Keeps one stdio stream open for the object's life and appends each presented frame to it as a
 * CSV line.
 */
#include "app/FrameTrace.h"

#include <cerrno>
#include <cstring>

#include "capture/ScreenFormat.h"
#include "platform/base/Exception.h"
#include "platform/user/User.h"

namespace app {

FrameTrace::FrameTrace(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {
    if (!file_) throw base::Exception("cannot write the frame trace to \"" + path + "\": " + std::strerror(errno));
}

// A constructor that threw never leads here, so file_ is not null.
FrameTrace::~FrameTrace() { std::fclose(file_); }

void FrameTrace::Frame(const effects::TTEPresentedFrame& frame) {
    // Zero bits_ means the screen is still unread.
    if (bits_ == 0) {
        bits_ = capture::ScreenBitsPerPixel(false);
        width_ = user::GetSystemMetrics(user::SM_CXSCREEN);
        height_ = user::GetSystemMetrics(user::SM_CYSCREEN);
    }
    std::fprintf(file_, "%.3f,%d,%d,%d,%d,%d\n", frame.elapsedMs, frame.step, frame.stepCount, bits_, width_, height_);
    if (frame.step >= frame.stepCount) std::fflush(file_);
}

}  // namespace app
