#pragma once
// Running a piece of a test as a user who cannot ignore file permissions, so that tests of
// unreadable or unenterable folders mean the same as root and as an ordinary user.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace support {

// Runs `body` and gives back its result (0..255). As root, in a child process that has become
// "nobody" (root reads and enters everything); otherwise right here. -1 when the child could not
// drop its rights.
inline int WithoutPrivileges(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

}  // namespace support
