/*
 * Starts child programs with posix_spawnp and collects their exit status. Spawn records the
 * child's pid in a Process; WaitExit polls that pid and passes a child that overstays to Kill.
 * Both set pid to -1 once the child is reaped, so another call on the same record returns at once
 * instead of signalling a number the system may have reused.
 */
#include "tests/support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace support {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Process Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& stderrPath) {
    // The environment is built before the spawn: nothing that allocates runs in the child.
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        bool replaced = false;
        // Names are compared up to and including '=', so "PATH=" matches "PATH=/bin" but not
        // "PATHS=x". Each entry must contain a '=': without one, npos + 1 wraps to 0 and every
        // inherited variable counts as replaced.
        for (const std::string& mine : env)
            if (kv.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) replaced = true;
        if (!replaced) envs.push_back(kv);
    }
    for (const std::string& mine : env)
        if (mine.back() != '=') envs.push_back(mine);
    // These pointers borrow the strings' own buffers, so argv and envs must stay unchanged until
    // the spawn returns.
    std::vector<char*> a, e;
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
    if (posix_spawnp(&p.pid, a[0], &actions, nullptr, a.data(), e.data()) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return p;
}

std::optional<int> WaitExit(Process& p, int timeoutMs) {
    if (p.pid <= 0) return std::nullopt;
    // The child is checked before the limit, so a limit of 0 still gets one look; 50 gives looks
    // at 0, 20, 40 and 60 ms.
    for (int waited = 0;; waited += 20) {
        int status = 0;
        pid_t r = waitpid(p.pid, &status, WNOHANG);
        if (r == p.pid) {
            p.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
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

}  // namespace support
