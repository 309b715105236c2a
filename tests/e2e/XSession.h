#pragma once
// A private X server (Xvfb) for one test, the processes run on it, and what can be read back:
// screenshots (ImageMagick's import), the pointer's cursor image (XFixes), keys (xdotool).
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top-down, 3 bytes a pixel
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
};

class XSession {
public:
    XSession(int width, int height);
    ~XSession();
    const std::string& Display() const { return display_; }
    bool Ready() const { return ready_; }

    std::optional<Screenshot> Grab() const;
    // Runs a tool (xdotool ...) on this display and waits for it; true when it exited 0.
    bool Tool(const std::vector<std::string>& argv) const;
    // True when the pointer's current cursor has no visible pixel; empty when it can't be read.
    std::optional<bool> PointerHidden() const;

private:
    std::string display_;
    pid_t server_ = -1;
    bool ready_ = false;
    int width_, height_;
};

struct Process {
    pid_t pid = -1;
    std::string stderrPath;
};
// Starts argv with the environment extended (or cleared of a variable given as "NAME=").
Process Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& stderrPath = {});
// The exit code once the process ended, polling up to timeoutMs; empty if still running (then
// killed).
std::optional<int> WaitExit(Process& p, int timeoutMs);
void Kill(Process& p);
std::string ReadFile(const std::string& path);
void SleepMs(int ms);

}  // namespace e2e
