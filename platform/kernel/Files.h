#pragma once
// Reading a whole file the way the component library's file stream opens one for reading:
// other readers are welcome, writers are refused. On Linux the refusal is advisory: the file is
// read under a shared flock, and a holder of an exclusive flock (a writer that locked it) makes
// the open fail with a sharing violation.
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/kernel/Errors.h"

namespace kernel {

// "Cannot open file "<full path>". <system text>"; ErrorCode is the system code.
class EFOpenError : public base::Exception {
public:
    EFOpenError(std::string_view fullPath, DWORD code);
    DWORD ErrorCode;
};

// A file that opened but could not be read to its end.
class EReadError : public base::Exception {
public:
    EReadError() : base::Exception("Stream read error") {}
};

// A file opened for reading as ReadWholeFile opens it, read in pieces: for callers that decide
// from its size and its first bytes how much of it they take. Closed when destroyed.
class ReadOnlyFile {
public:
    // Throws EFOpenError as ReadWholeFile does.
    explicit ReadOnlyFile(std::string_view fileName);
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    const std::string& FullName() const { return name_; }
    // The size when it was opened; a file may grow or shrink while it is read.
    std::uint64_t Size() const { return size_; }
    // Appends up to `count` bytes from where the last read ended, fewer at the end of the file;
    // returns how many. EReadError when the read fails.
    std::size_t ReadInto(std::vector<std::uint8_t>& bytes, std::size_t count);
    // Appends the rest of the file while `bytes` holds no more than `maxBytes`: true when the
    // file ended within them, false when it holds more (`bytes` then has one byte too many).
    bool ReadToEnd(std::vector<std::uint8_t>& bytes, std::size_t maxBytes = SIZE_MAX);

private:
    struct Descriptor {
        int fd = -1;
        ~Descriptor();
    };
    std::string name_;
    Descriptor file_;
    std::uint64_t size_ = 0;
};

// All bytes of the file. Throws EFOpenError when it cannot be opened: missing (2, or 3 for a
// missing folder on the way), no access, a folder, a pipe or a device (5), locked by a writer
// (32); the message names the file by its full path (relative names expanded from the current
// directory).
std::vector<std::uint8_t> ReadWholeFile(std::string_view fileName);

}  // namespace kernel
