/*
 * Reads and changes the process's directory through getcwd and chdir, turning a failing errno into
 * the thread's last error, which ChDir then raises as an exception.
 */
#include "platform/kernel/Directory.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/kernel/Errors.h"

namespace kernel {

std::string GetCurrentDirectory() {
    std::vector<char> buffer(512);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
        if (errno != ERANGE) {
            SetLastError(ErrorFromErrno(errno));
            return {};
        }
        // ERANGE means the path did not fit, so the next round tries with twice the room: 512,
        // 1024, 2048 bytes.
        buffer.resize(buffer.size() * 2);
    }
}

bool SetCurrentDirectory(std::string_view path) {
    const std::string p(path);
    if (p.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (::chdir(p.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno, p));
        return false;
    }
    // Success clears the code here, while a successful GetCurrentDirectory leaves it as it was.
    SetLastError(ERROR_SUCCESS);
    return true;
}

void ChDir(std::string_view path) {
    if (!SetCurrentDirectory(path)) throw EInOutError(GetLastError());
}

}  // namespace kernel
