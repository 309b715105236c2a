#include "platform/kernel/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/Paths.h"

namespace kernel {

namespace {

std::string OpenErrorText(std::string_view fullPath, DWORD code) {
    std::string text = "Cannot open file \"";
    text += fullPath;
    text += "\". ";
    text += SysErrorMessage(code);
    return text;
}

// Closes on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

EFOpenError::EFOpenError(std::string_view fullPath, DWORD code)
    : base::Exception(OpenErrorText(fullPath, code)), ErrorCode(code) {}

std::vector<std::uint8_t> ReadWholeFile(std::string_view fileName) {
    // As the system does, the name is made whole first and ".." undoes a component by name.
    const std::string name = fileName.empty() ? std::string() : ExpandFileName(fileName);
    const auto fail = [&](DWORD code) -> std::vector<std::uint8_t> {
        SetLastError(code);
        throw EFOpenError(name, code);
    };
    if (name.empty()) return fail(ERROR_PATH_NOT_FOUND);

    // Non-blocking only so that opening a pipe cannot hang; pipes are refused below.
    FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) return fail(ErrorFromErrno(errno, name));

    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return fail(ErrorFromErrno(errno, name));
    // Windows refuses to open a folder as a file with "access denied"; pipes and devices have no
    // file form (a device such as /dev/zero would never end).
    if (!S_ISREG(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    // A file system without flock cannot tell of writers either; the file is read all the same.
    if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return fail(ERROR_SHARING_VIOLATION);

    // Read straight into the result; one byte beyond the size shows the end without a second
    // pass, and a file that grows meanwhile still reads to its end.
    const bool sized = S_ISREG(st.st_mode) && st.st_size > 0;
    std::vector<std::uint8_t> bytes(sized ? static_cast<std::size_t>(st.st_size) + 1 : 65536);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const auto n = ::read(file.get(), bytes.data() + used, bytes.size() - used);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            SetLastError(ErrorFromErrno(errno));
            throw EReadError();
        }
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return bytes;
}

}  // namespace kernel
