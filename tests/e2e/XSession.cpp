/*
 * Starts and reaps child processes and, on top of that, runs a private Xvfb server for a test. The
 * XSession constructor looks for a free display number and reports success only through Ready, so
 * callers check that first. Grab and Tool each launch a helper program with Spawn and collect it
 * with WaitExit, while PointerHidden asks the server directly through Xlib. A Process has a
 * positive pid only while its child is unreaped; WaitExit and Kill reset it to -1, which makes a
 * further call harmless.
 */
#include "tests/e2e/XSession.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

Process Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& stderrPath) {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        // Names are compared up to and including the '=', so "DISPLAY=:300" replaces DISPLAY but
        // not a longer name that starts the same. Every entry in env must therefore contain a '='.
        bool replaced = false;
        for (const std::string& mine : env)
            if (kv.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) replaced = true;
        if (!replaced) envs.push_back(kv);
    }
    // An entry ending in '=' has already removed the inherited variable and is not added itself,
    // so the child sees it as unset, not as empty.
    for (const std::string& mine : env)
        if (mine.back() != '=') envs.push_back(mine);
    std::vector<char*> a, e;
    // The pointers refer to strings in argv and envs, neither of which changes again before the
    // spawn.
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const std::string& s : envs) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = stderrPath.empty() ? "/dev/null" : stderrPath;
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Process p;
    p.stderrPath = stderrPath;
    // The 'p' variant searches PATH, so tools can be given by bare name.
    if (posix_spawnp(&p.pid, a[0], &actions, nullptr, a.data(), e.data()) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return p;
}

std::optional<int> WaitExit(Process& p, int timeoutMs) {
    if (p.pid <= 0) return std::nullopt;
    for (int waited = 0;; waited += 20) {
        int status = 0;
        pid_t r = waitpid(p.pid, &status, WNOHANG);
        if (r == p.pid) {
            p.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // Tested after the poll, so even a timeout of 0 checks once. With 50 the polls come at 0,
        // 20, 40 and 60 ms, then the child is killed.
        if (waited >= timeoutMs) break;
        SleepMs(20);
    }
    Kill(p);
    return std::nullopt;
}

void Kill(Process& p) {
    if (p.pid <= 0) return;
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    p.pid = -1;
}

XSession::XSession(int width, int height) : width_(width), height_(height) {
    // A display number nobody uses; another test may take the same one at the same moment, so a
    // server that gives up at once makes us try the next number.
    int n = 300 + int(getpid() % 400);
    for (int attempt = 0; attempt < 20 && !ready_; ++attempt, ++n) {
        struct stat st;
        // A socket or a lock file marks the number as taken; skipping it still uses up one of the
        // 20 attempts.
        if (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0 || stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) == 0)
            continue;
        display_ = ":" + std::to_string(n);
        Process p = Spawn({"Xvfb", display_, "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"}, {});
        // If Xvfb can't be started at all, another number would not help.
        if (p.pid <= 0) return;
        // Up to 200 tries 25 ms apart, about 5 seconds; the server counts as ready once it accepts
        // a connection.
        for (int i = 0; i < 200 && !ready_; ++i) {
            if (::Display* d = XOpenDisplay(display_.c_str())) {
                XCloseDisplay(d);
                ready_ = true;
                break;
            }
            int status = 0;
            if (waitpid(p.pid, &status, WNOHANG) == p.pid) {
                // The server has ended and is reaped here, so the Kill below does nothing and the
                // next number is tried.
                p.pid = -1;
                break;
            }
            SleepMs(25);
        }
        if (ready_) server_ = p.pid;
        else Kill(p);
    }
}

XSession::~XSession() {
    if (server_ > 0) {
        // SIGTERM, not SIGKILL, lets Xvfb remove its socket and lock file, which would otherwise
        // make the number look taken.
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

std::optional<Screenshot> XSession::Grab() const {
    char path[] = "/tmp/e2e-shot-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return std::nullopt;
    // Only the unique name is needed; import writes the file itself.
    close(fd);
    Process p = Spawn({"import", "-display", display_, "-window", "root", "-depth", "8", std::string("rgb:") + path}, {});
    std::optional<int> code = WaitExit(p, 20000);
    std::string bytes = ReadFile(path);
    unlink(path);
    // The "rgb:" format is raw pixels without a header, so the size must match exactly: 640 x 480
    // needs 921600 bytes. A cut-off or differently sized picture is refused, which keeps
    // Screenshot::At within its buffer.
    if (!code || *code != 0 || bytes.size() != std::size_t(width_) * std::size_t(height_) * 3) return std::nullopt;
    Screenshot s;
    s.width = width_;
    s.height = height_;
    s.rgb.assign(bytes.begin(), bytes.end());
    return s;
}

bool XSession::Tool(const std::vector<std::string>& argv) const {
    Process p = Spawn(argv, {"DISPLAY=" + display_});
    std::optional<int> code = WaitExit(p, 20000);
    return code && *code == 0;
}

std::optional<bool> XSession::PointerHidden() const {
    ::Display* d = XOpenDisplay(display_.c_str());
    if (!d) return std::nullopt;
    // Stays empty when the server gives no cursor image, so "unknown" is not mistaken for
    // "hidden".
    std::optional<bool> hidden;
    if (XFixesCursorImage* img = XFixesGetCursorImage(d)) {
        bool any = false;
        for (int i = 0; i < int(img->width) * int(img->height); ++i)
            if ((img->pixels[i] >> 24) & 0xFF) any = true;
        hidden = !any;
        XFree(img);
    }
    XCloseDisplay(d);
    return hidden;
}

}  // namespace e2e
