#pragma once
// Child processes for tests that drive real programs: started with an environment of their own,
// waited for with a limit, killed when they overstay. A Process is a plain record; nothing ends
// it on destruction, so a test that gives up on one calls Kill.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace support {

struct Process {
    pid_t pid = -1;  // -1 when it could not be started, or once it was waited for or killed
    std::string stderrPath;
};

// Starts argv (argv[0] looked up on PATH) with this process's environment extended by `env`
// ("NAME=value" replaces NAME; "NAME=" takes NAME away). Its output goes to /dev/null, its
// errors to stderrPath when one is given.
Process Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& stderrPath = {});
// The exit code once the process ended (128 + the signal when one ended it), polling up to
// timeoutMs; empty if it was still running (it is then killed).
std::optional<int> WaitExit(Process& p, int timeoutMs);
void Kill(Process& p);
void SleepMs(int ms);

}  // namespace support
