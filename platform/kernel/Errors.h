#pragma once
// System error codes in the Win32 numbering, the texts the system gives for them, and the
// input/output error the runtime raises from such a code.
//
// Failing calls of this module leave their code where GetLastError finds it (one slot per
// thread). Codes come from errno through ErrorFromErrno, which is the only place that knows
// how the two numberings meet.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Exception.h"

namespace kernel {

using DWORD = std::uint32_t;

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_WRITE_PROTECT = 19;
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_LOCK_VIOLATION = 33;
inline constexpr DWORD ERROR_HANDLE_EOF = 38;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_BROKEN_PIPE = 109;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_BUSY = 170;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_DIRECTORY = 267;
inline constexpr DWORD ERROR_NOACCESS = 998;
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr DWORD ERROR_IO_DEVICE = 1117;
inline constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

// errno values with no Win32 counterpart become this bit or'ed with the errno value: a stable,
// distinct code (bit 29 is the range Win32 leaves to applications) whose text is the C library's.
inline constexpr DWORD kErrnoCodeBit = 0x20000000;

DWORD GetLastError();
void SetLastError(DWORD code);

// The Win32 code for an errno value. `path` is the name the failed call was given; it decides
// the codes Win32 tells apart by where a path breaks off:
//   ENOENT   2 when the folder part exists (only the last component is missing), else 3;
//   ENOTDIR  267 when `path` itself exists and is no folder (entering a file), else 3;
//   EACCES, EPERM, EISDIR 5; EMFILE, ENFILE 4; ENAMETOOLONG 206; EINVAL 123; ELOOP 1921;
//   EROFS 19; ENOSPC 112; EEXIST 80; ENOTEMPTY 145; EBUSY 170; ETXTBSY 32; EAGAIN 33;
//   ENOMEM 8; EBADF 6; EIO 1117; ENXIO, ENODEV 21; EXDEV 17; EPIPE 109; EOPNOTSUPP 50;
//   0 is 0; anything else kErrnoCodeBit | errno.
DWORD ErrorFromErrno(int err, std::string_view path = {});

// The system's text for a code ("The system cannot find the file specified." ...), with its
// closing full stop. Codes the system has no text for give the empty string, as the system's
// message lookup does.
std::string SysErrorMessage(DWORD code);

// The runtime's input/output error: the text follows the code (2 "File not found", 3 "Invalid
// filename", 4 "Too many open files", 5 "File access denied", any other "I/O error %d").
class EInOutError : public base::Exception {
public:
    explicit EInOutError(DWORD code);
    DWORD ErrorCode;

    static std::string TextFor(DWORD code);
};

}  // namespace kernel
