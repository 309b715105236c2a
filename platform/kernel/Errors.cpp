/*
 * Translates errno values into Win32 codes, holds the last code per thread, and gives each code
 * its text. ErrorFromErrno may look at the file system to choose between codes, so its answer
 * reflects the moment of the call, not that of the failure. It only returns the code; the caller
 * stores it with SetLastError. Two wordings exist side by side: SysErrorMessage reads the system
 * table, and EInOutError uses its own short phrases.
 */
#include "platform/kernel/Errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kernel {

namespace {

// Each thread starts at ERROR_SUCCESS, and a failure on one thread cannot overwrite the code
// another is about to read.
thread_local DWORD tLastError = ERROR_SUCCESS;

bool IsFolder(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder and a dangling link as
    // missing.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The folder a path's last component lives in; "." for a bare name.
std::string FolderOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // Without this case "/x" would yield an empty folder name, whose stat fails, and a file
    // missing from the root would be reported as 3 instead of 2.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

struct CodeText {
    DWORD code;
    const char* text;
};

// Searched from the top by equality, so the order of rows does not matter. A code added to the
// header needs a row here too, or its text is empty.
constexpr CodeText kTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOACCESS, "Invalid access to memory location."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file."},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
};

}  // namespace

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD code) { tLastError = code; }

// The stat calls made below may change errno, which is why the value comes in as an argument and
// is not read again here.
DWORD ErrorFromErrno(int err, std::string_view path) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
        // With no name to inspect, the two cases cannot be told apart and the broader one is
        // chosen.
        if (path.empty()) return ERROR_PATH_NOT_FOUND;
        // For a missing "/tmp/x" the folder "/tmp" exists, giving 2; for "/gone/x" it does not,
        // giving 3.
        return IsFolder(FolderOf(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
        if (!path.empty()) {
            const std::string p(path);
            // Entering the file "/d/f" gives 267, since the name itself exists. For "/d/f/x" the
            // stat fails because a file stands in the way, and the result is 3.
            if (Exists(p) && !IsFolder(p)) return ERROR_DIRECTORY;
        }
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_NAME;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_BUSY;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EIO: return ERROR_IO_DEVICE;
    case ENXIO:
    case ENODEV: return ERROR_NOT_READY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EFAULT: return ERROR_NOACCESS;
    // The errno stays readable in the low bits: EINTR, 4 on Linux, becomes 0x20000004, and
    // SysErrorMessage can undo it.
    default: return kErrnoCodeBit | static_cast<DWORD>(err);
    }
}

std::string SysErrorMessage(DWORD code) {
    for (const auto& entry : kTexts)
        if (entry.code == code) return entry.text;
    // Masking clears only the one bit, so a code with higher bits set, such as 0xA0000004, stays
    // above the limit and gets no text. The limit also keeps the cast to int in range.
    if ((code & kErrnoCodeBit) != 0 && (code & ~kErrnoCodeBit) < 4096) {
        std::string text = std::strerror(static_cast<int>(code & ~kErrnoCodeBit));
        if (!text.empty()) text += '.';
        return text;
    }
    return {};
}

std::string EInOutError::TextFor(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return "File not found";
    case ERROR_PATH_NOT_FOUND: return "Invalid filename";
    case ERROR_TOO_MANY_OPEN_FILES: return "Too many open files";
    case ERROR_ACCESS_DENIED: return "File access denied";
    default: return "I/O error " + std::to_string(code);
    }
}

// TextFor is static, so it can build the base class's message before any part of this object
// exists.
EInOutError::EInOutError(DWORD code) : base::Exception(TextFor(code)), ErrorCode(code) {}

}  // namespace kernel
