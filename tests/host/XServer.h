#pragma once
// A private X server for tests of the real desktop host: Xvfb with one screen, on a display
// number the server picks itself (so parallel tests never collide), stopped with the object.
// Also the two outside tools the tests drive it with: xdotool for input and ImageMagick's
// `import` for screenshots.
#include <string>
#include <sys/types.h>

#include "platform/host/RgbImage.h"

namespace host::test {

// Whether a program is on PATH.
bool HaveProgram(const std::string& name);

class XServer {
public:
    // Throws std::runtime_error when the server does not come up.
    XServer(int width, int height, int depth);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return display_; }  // ":N"

    // Runs `command` with DISPLAY set to this server; returns its exit status.
    int Run(const std::string& command) const;
    // The whole screen as the server holds it. Throws std::runtime_error on a failed capture.
    RgbImage Screenshot() const;
    // Maps a black window of another client over `area` and takes it away again, which leaves
    // that part of whatever was beneath to be redrawn by its owner.
    void CoverAndUncover(int left, int top, int width, int height) const;
    // Whether the pointer's current cursor image has no visible pixel (what a hidden cursor is).
    bool CursorIsBlank() const;

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace host::test
