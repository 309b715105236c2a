#pragma once
// A private X server for tests of what really reaches a display: Xvfb with one screen, on a
// display number the server picks itself (so parallel tests never collide), stopped with the
// object. Also what the tests drive and read it with: programs run on it (xdotool for input),
// screenshots through ImageMagick's `import`, and the pointer's cursor image through XFixes.
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/host/RgbImage.h"

namespace support {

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

    // Runs argv (argv[0] looked up on PATH) with DISPLAY set to this server, its output thrown
    // away; its exit code, or -1 when it could not be started or did not end within 20 s.
    int Run(const std::vector<std::string>& argv) const;
    // The whole screen as the server holds it. Throws std::runtime_error on a failed capture.
    host::RgbImage Screenshot() const;
    // Maps a black window of another client over `area` and takes it away again, which leaves
    // that part of whatever was beneath to be redrawn by its owner.
    void CoverAndUncover(int left, int top, int width, int height) const;
    // Whether the pointer's current cursor image has no visible pixel (what a hidden cursor is);
    // empty when the server gives no cursor image or cannot be reached.
    std::optional<bool> CursorIsBlank() const;

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace support
