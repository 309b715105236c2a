/*
 * Checks the translation from errno values to Win32 error codes and from those codes to the
 * sentences shown to users. ErrorFromErrno takes an optional path, because ENOENT and ENOTDIR
 * alone don't tell whether the last name or a folder before it is at fault. SysErrorMessage then
 * supplies the text, and the last test joins the two by running a whole range of errno values
 * through both.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/kernel/Errors.h"
#include "tests/support/TempFolder.h"

namespace kernel {
namespace {

// The errno is passed in by hand and no failing call is made, so the differing results for one
// errno come from examining the path. With "sub/missing" the parent exists and the file is
// missing; with "gone/missing" the parent itself is absent, which makes it a path error.
TEST(ErrorFromErrno, MissingNamesAreFileOrPathByWhereThePathBreaks) {
    support::TempFolder dir;
    dir.File("file.txt");
    dir.Folder("sub");
    EXPECT_EQ(ErrorFromErrno(ENOENT, dir / "missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ErrorFromErrno(ENOENT, dir / "sub/missing"), ERROR_FILE_NOT_FOUND);
    // A trailing separator doesn't turn the missing name into a folder of its own: "sub" is still
    // the parent that gets looked at.
    EXPECT_EQ(ErrorFromErrno(ENOENT, dir / "sub/missing/"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ErrorFromErrno(ENOENT, dir / "gone/missing"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(ErrorFromErrno(ENOENT, ""), ERROR_PATH_NOT_FOUND);
    // ENOTDIR splits the same way: if the whole path is an existing file, the name itself is not a
    // directory; if something is asked for below that file, the path is wrong.
    EXPECT_EQ(ErrorFromErrno(ENOTDIR, dir / "file.txt"), ERROR_DIRECTORY);
    EXPECT_EQ(ErrorFromErrno(ENOTDIR, dir / "file.txt/x"), ERROR_PATH_NOT_FOUND);

    // A bare name has no folder part, so its parent is the current directory. Entering a fresh,
    // empty folder makes sure that the parent exists and the name doesn't.
    support::TempFolder cwd;
    std::filesystem::current_path(cwd.Path());
    EXPECT_EQ(ErrorFromErrno(ENOENT, "bare-name"), ERROR_FILE_NOT_FOUND);
}

TEST(ErrorFromErrno, FixedCodes) {
    // Several errno values may share one code, such as EACCES, EPERM and EISDIR. One without a
    // counterpart keeps its number under kErrnoCodeBit, which stops it from being mistaken for the
    // Win32 code with the same number.
    const std::pair<int, DWORD> cases[] = {
        {0, ERROR_SUCCESS},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EISDIR, ERROR_ACCESS_DENIED},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EINVAL, ERROR_INVALID_NAME},
        {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
        {EROFS, ERROR_WRITE_PROTECT},
        {ENOSPC, ERROR_DISK_FULL},
        {EEXIST, ERROR_FILE_EXISTS},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {ETXTBSY, ERROR_SHARING_VIOLATION},
        {EAGAIN, ERROR_LOCK_VIOLATION},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EBADF, ERROR_INVALID_HANDLE},
        {EIO, ERROR_IO_DEVICE},
        {EXDEV, ERROR_NOT_SAME_DEVICE},
        {EPIPE, ERROR_BROKEN_PIPE},
        {ECHILD, kErrnoCodeBit | ECHILD},  // no Win32 counterpart
    };
    for (const auto& [err, code] : cases) EXPECT_EQ(ErrorFromErrno(err), code) << std::strerror(err);
}

TEST(SysErrorMessage, GivesTheSystemTexts) {
    // The texts are full sentences with their final period, because callers append them unchanged
    // to messages such as the one for a file that can't be opened.
    const std::pair<DWORD, const char*> cases[] = {
        {0, "The operation completed successfully."},
        {2, "The system cannot find the file specified."},
        {3, "The system cannot find the path specified."},
        {4, "The system cannot open the file."},
        {5, "Access is denied."},
        {18, "There are no more files."},
        {32, "The process cannot access the file because it is being used by another process."},
        {123, "The filename, directory name, or volume label syntax is incorrect."},
        {267, "The directory name is invalid."},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(SysErrorMessage(code), text) << code;
}

TEST(SysErrorMessage, EveryMappedCodeHasAText) {
    // An error box must never say only "Cannot open file "x". " for a code this module produces.
    for (int err = 1; err < 134; ++err) {
        const DWORD code = ErrorFromErrno(err, "/");
        EXPECT_FALSE(SysErrorMessage(code).empty()) << "errno " << err << " code " << code;
    }
    // For a code carrying the errno bit, the text is the C library's own description with a period
    // added to fit the other sentences.
    EXPECT_EQ(SysErrorMessage(kErrnoCodeBit | ECHILD), std::string(std::strerror(ECHILD)) + ".");
    EXPECT_EQ(SysErrorMessage(0x1234), "");  // the system has no text: empty, as its lookup gives
}

}  // namespace
}  // namespace kernel
