/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The constructor
 * returns only after a client connection has worked, and from then on display_ is what every other
 * method uses to reach the server. No connection is kept: each call opens its own or starts a
 * program that does. The destructor asks the server to end and waits for it.
 */
#include "tests/support/XServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/support/Process.h"

namespace support {

using host::RgbImage;

// Empty PATH entries are skipped, and an unset PATH falls back to the two usual folders.
bool HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

XServer::XServer(int width, int height, int depth) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    // Xvfb gets the number of the pipe's write end as an argument, so that descriptor has to stay
    // open across exec; pipe() sets no close-on-exec flag.
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(fds[0]);
        // The server must not outlive a test that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               // No reset when the last client leaves: screenshots and probes come and go.
               "-noreset", static_cast<char*>(nullptr));
        // _exit skips the exit handlers and the buffered output this child inherited from the test
        // process. The parent notices the failure by the pipe closing without a number.
        _exit(127);
    }
    // With the parent's copy of the write end still open, the death of the server would not end
    // the read below, and the wait would run to its full 15 s.
    close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may arrive in pieces, such as "9" and then "9" with the newline, so reading goes
    // on until the newline. The 15 s limit applies to each wait, not to the sum.
    while (number.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0) {
        char buf[16];
        const auto n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, std::size_t(n));
    }
    close(fds[0]);
    const auto end = number.find('\n');
    // A throwing constructor gets no destructor call, so the child is stopped and reaped here.
    if (end == std::string::npos || end == 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("Xvfb did not start (" + screen + ")");
    }
    display_ = ":" + number.substr(0, end);
    // Not the socket file: a server that had this number before may unlink it on its way out
    // after the new one bound it; clients reach the server through the abstract socket anyway.
    ::Display* d = XOpenDisplay(display_.c_str());
    if (!d) throw std::runtime_error("cannot connect to Xvfb on " + display_);
    XCloseDisplay(d);
}

XServer::~XServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// Spawn leaves pid at -1 when it fails, and WaitExit answers that with an empty result just as it
// does a timeout, so both end as -1.
int XServer::Run(const std::vector<std::string>& argv) const {
    Process p = Spawn(argv, {"DISPLAY=" + display_});
    return WaitExit(p, 20000).value_or(-1);
}

// Reads the whole output of `import` before parsing it. If the program fails without writing
// anything, the first token is empty and the "P6" check throws.
RgbImage XServer::Screenshot() const {
    const std::string line = "DISPLAY=" + display_ + " import -window root -depth 8 ppm:- 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), &pclose);
    if (!pipe) throw std::runtime_error("cannot run import");
    std::vector<unsigned char> data;
    unsigned char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) data.insert(data.end(), buf, buf + n);

    // P6 header: magic, width, height, maximum, each after white space (comments start with #).
    std::size_t pos = 0;
    // Stops on the white-space byte after the token without consuming it, and gives an empty
    // string at the end of the data. Skipping further after the maximum would be wrong, since a
    // pixel byte may itself look like white space.
    auto token = [&]() -> std::string {
        for (;;) {
            while (pos < data.size() && std::isspace(data[pos])) ++pos;
            if (pos < data.size() && data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n') ++pos;
                continue;
            }
            break;
        }
        std::string t;
        while (pos < data.size() && !std::isspace(data[pos])) t.push_back(char(data[pos++]));
        return t;
    };
    if (token() != "P6") throw std::runtime_error("screenshot is not a PPM");
    const int w = std::stoi(token()), h = std::stoi(token()), max = std::stoi(token());
    ++pos;  // the one white-space byte before the pixels
    // A 64 x 48 screen needs 64 * 48 * 3 = 9216 bytes after the header.
    if (max != 255 || data.size() < pos + std::size_t(w) * std::size_t(h) * 3)
        throw std::runtime_error("screenshot truncated");
    RgbImage image(w, h);
    // Three bytes become 0xRRGGBB: 255, 128, 0 gives 0xFF8000.
    for (std::size_t i = 0; i < image.pixels.size(); ++i, pos += 3)
        image.pixels[i] = (std::uint32_t(data[pos]) << 16) | (std::uint32_t(data[pos + 1]) << 8) | data[pos + 2];
    return image;
}

void XServer::CoverAndUncover(int left, int top, int width, int height) const {
    ::Display* d = XOpenDisplay(display_.c_str());
    if (!d) throw std::runtime_error("cannot connect to " + display_);
    const int screen = DefaultScreen(d);
    XSetWindowAttributes a{};
    // Override-redirect keeps a window manager from moving or framing the window, so it covers
    // exactly the area asked for.
    a.override_redirect = True;
    a.background_pixel = BlackPixel(d, screen);
    const Window w = XCreateWindow(d, RootWindow(d, screen), left, top, unsigned(width), unsigned(height), 0,
                                   CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, w);
    // XSync waits until the server has processed the requests so far: the window is really mapped
    // before it is destroyed, and gone before the method returns.
    XSync(d, False);
    XDestroyWindow(d, w);
    XSync(d, False);
    XCloseDisplay(d);
}

std::optional<bool> XServer::CursorIsBlank() const {
    ::Display* d = XOpenDisplay(display_.c_str());
    if (!d) return std::nullopt;
    std::optional<bool> blank;
    if (XFixesCursorImage* image = XFixesGetCursorImage(d)) {
        // Blank until a pixel with a non-zero alpha byte turns up: 0x00FFFFFF still counts as
        // blank, 0x01000000 does not. An image without pixels is blank too.
        blank = true;
        // Pixels are ARGB in unsigned longs.
        for (int i = 0; i < int(image->width) * int(image->height); ++i)
            if ((image->pixels[i] >> 24) & 0xFF) blank = false;
        XFree(image);
    }
    XCloseDisplay(d);
    return blank;
}

}  // namespace support
