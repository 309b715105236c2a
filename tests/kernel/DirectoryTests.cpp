/*
 * Checks that changing the current directory acts on the process itself, and that a refused change
 * reports a Win32-style code and leaves the directory alone. ChDir throws EInOutError, while
 * SetCurrentDirectory returns false and leaves its code in GetLastError, so the failure cases run
 * both against the same targets. The working directory is shared by the whole process, so each
 * step starts from where the one before it ended.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/kernel/Directory.h"
#include "platform/kernel/Errors.h"
#include "tests/support/Privileges.h"
#include "tests/support/TempFolder.h"

namespace kernel {
namespace {

TEST(CurrentDirectory, RoundTripsThroughTheProcessDirectory) {
    support::TempFolder dir;
    dir.Folder("inner");
    // The temporary folder may be reached through a symlink, while the system reports the current
    // directory with links resolved, so the expected text is the canonical path.
    const auto real = std::filesystem::canonical(dir.Path()).string();

    ASSERT_TRUE(SetCurrentDirectory(dir.Path()));
    EXPECT_EQ(GetCurrentDirectory(), real);
    EXPECT_EQ(std::filesystem::current_path().string(), real);  // the real one, not a copy

    ASSERT_TRUE(SetCurrentDirectory("inner"));  // relative to the current one
    EXPECT_EQ(GetCurrentDirectory(), real + "/inner");

    ChDir("..");
    EXPECT_EQ(GetCurrentDirectory(), real);

    ChDir("/");
    EXPECT_EQ(GetCurrentDirectory(), "/");  // the root keeps its separator
}

struct ChDirCase {
    const char* target;  // below the test folder
    DWORD code;
    const char* message;
};

TEST(CurrentDirectory, FailureRaisesTheInputOutputErrorAndStays) {
    support::TempFolder dir;
    dir.File("file.txt");
    dir.Folder("closed");
    // The code depends on where the path breaks: a missing last name gives ERROR_FILE_NOT_FOUND, a
    // missing or non-folder parent gives ERROR_PATH_NOT_FOUND. ERROR_DIRECTORY has no wording of
    // its own here, so its number, 267, appears in the message.
    const ChDirCase cases[] = {
        {"missing", ERROR_FILE_NOT_FOUND, "File not found"},
        {"missing/deeper", ERROR_PATH_NOT_FOUND, "Invalid filename"},
        {"file.txt/deeper", ERROR_PATH_NOT_FOUND, "Invalid filename"},
        {"file.txt", ERROR_DIRECTORY, "I/O error 267"},
    };
    ChDir(dir.Path());
    const auto before = GetCurrentDirectory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        try {
            ChDir(dir / c.target);
            ADD_FAILURE() << "entered";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode, c.code);
            EXPECT_STREQ(e.what(), c.message);
        }
        // The non-throwing call must agree with the exception on the code, and neither attempt may
        // have moved the process.
        EXPECT_FALSE(SetCurrentDirectory(dir / c.target));
        EXPECT_EQ(GetLastError(), c.code);
        EXPECT_EQ(GetCurrentDirectory(), before);
    }
}

TEST(CurrentDirectory, FolderWithoutAccessIsDenied) {
    support::TempFolder dir;
    const auto closed = dir.Folder("closed");
    dir.Folder("closed/inner");
    // Mode 0 on the parent takes away the right to pass through it, so "inner" can't be entered
    // although it exists and keeps its own permissions.
    ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
    // The outcome comes back as a single integer: 1 means the folder was entered, 2 means the
    // wrong text, anything else is the code caught.
    const int result = support::WithoutPrivileges([&] {
        try {
            ChDir(closed + "/inner");
            return 1;
        } catch (const EInOutError& e) {
            if (std::string(e.what()) != "File access denied") return 2;
            return static_cast<int>(e.ErrorCode);
        }
    });
    EXPECT_EQ(result, static_cast<int>(ERROR_ACCESS_DENIED));
}

TEST(InOutError, TextFollowsTheCode) {
    // Codes 2 to 5 have their own wording; the others, zero included, fall back to "I/O error" and
    // the decimal number.
    const std::pair<DWORD, const char*> cases[] = {
        {2, "File not found"},       {3, "Invalid filename"}, {4, "Too many open files"},
        {5, "File access denied"},   {0, "I/O error 0"},      {32, "I/O error 32"},
        {100, "I/O error 100"},      {267, "I/O error 267"},
    };
    for (const auto& [code, text] : cases) {
        const EInOutError e(code);
        EXPECT_EQ(e.ErrorCode, code);
        EXPECT_EQ(e.Message(), text);
        const base::Exception& asBase = e;  // caught by the application's handler this way
        EXPECT_STREQ(asBase.what(), text);
    }
}

}  // namespace
}  // namespace kernel
