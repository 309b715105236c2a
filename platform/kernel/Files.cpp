#include "platform/kernel/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace

EFOpenError::EFOpenError(std::string_view fullPath, DWORD code)
    : base::Exception(OpenErrorText(fullPath, code)), ErrorCode(code) {}

ReadOnlyFile::ReadOnlyFile(std::string_view fileName) {
    // As the system does, the name is made whole first and ".." undoes a component by name.
    name_ = fileName.empty() ? std::string() : ExpandFileName(fileName);
    const auto fail = [&](DWORD code) {
        SetLastError(code);
        throw EFOpenError(name_, code);
    };
    if (name_.empty()) fail(ERROR_PATH_NOT_FOUND);

    // Non-blocking only so that opening a pipe cannot hang; pipes are refused below.
    file_.fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const int fd = file_.fd;
    if (fd < 0) fail(ErrorFromErrno(errno, name_));

    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(ErrorFromErrno(errno, name_));
    // Windows refuses to open a folder as a file with "access denied"; pipes and devices have no
    // file form (a device such as /dev/zero would never end).
    if (!S_ISREG(st.st_mode)) fail(ERROR_ACCESS_DENIED);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // A file system without flock cannot tell of writers either; the file is read all the same.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) fail(ERROR_SHARING_VIOLATION);
    size_ = st.st_size > 0 ? std::uint64_t(st.st_size) : 0;
}

ReadOnlyFile::Descriptor::~Descriptor() {
    if (fd >= 0) ::close(fd);
}

std::size_t ReadOnlyFile::ReadInto(std::vector<std::uint8_t>& bytes, std::size_t count) {
    const std::size_t start = bytes.size();
    bytes.resize(start + count);
    std::size_t used = 0;
    while (used < count) {
        const auto n = ::read(file_.fd, bytes.data() + start + used, count - used);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            SetLastError(ErrorFromErrno(errno));
            bytes.resize(start);
            throw EReadError();
        }
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(start + used);
    return used;
}

bool ReadOnlyFile::ReadToEnd(std::vector<std::uint8_t>& bytes, std::size_t maxBytes) {
    // One byte beyond the size shows the end without a second pass, and a file that grows
    // meanwhile reads on in doubling pieces.
    std::size_t chunk = size_ > bytes.size() ? std::size_t(size_ - bytes.size()) + 1 : 65536;
    for (;;) {
        if (bytes.size() > maxBytes) return false;
        const std::size_t room = maxBytes - bytes.size();
        const std::size_t ask = room < chunk ? room + 1 : chunk;
        if (ReadInto(bytes, ask) < ask) return true;
        chunk = std::max<std::size_t>(bytes.size(), 65536);
    }
}

std::vector<std::uint8_t> ReadWholeFile(std::string_view fileName) {
    ReadOnlyFile file(fileName);
    std::vector<std::uint8_t> bytes;
    file.ReadToEnd(bytes);
    return bytes;
}

}  // namespace kernel
