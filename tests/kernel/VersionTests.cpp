/*
 * Checks the Win32 version calls for modules and for the platform, including the scope objects
 * that replace their answers for a while. Reading a module's version takes three steps in order:
 * ask for the size, fill a buffer of that size, then look up the root block inside it.
 * MajorVersionOf runs those steps for the tests, while ReportedVersion does the simpler platform
 * query. Scopes nest and end with their block, so the closing checks expect the standard answers
 * again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/kernel/Version.h"
#include "tests/support/TempFolder.h"

namespace kernel {
namespace {

// The way the capture rules read a module's major version: size, data, root block.
int MajorVersionOf(const char* fileName, VS_FIXEDFILEINFO* out = nullptr) {
    // Starts at a non-zero value so that the check below can see the call set it to zero.
    DWORD handle = 77;
    const DWORD size = GetFileVersionInfoSize(fileName, &handle);
    EXPECT_EQ(handle, 0u);
    // Each negative result names the step that failed: -1 for the size, -2 for the data, -3 for
    // the root block. A real major version is never negative, so they can't be confused.
    if (size == 0) return -1;
    std::vector<std::uint8_t> data(size);
    if (!GetFileVersionInfo(fileName, handle, size, data.data())) return -2;
    void* value = nullptr;
    std::uint32_t length = 0;
    if (!VerQueryValue(data.data(), "\\", &value, &length)) return -3;
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(info->dwSignature, VS_FFI_SIGNATURE);
    // Copied out because the block lies inside the local buffer, which is gone once this function
    // returns.
    if (out != nullptr) *out = *info;
    // The major version is in the high 16 bits and the minor in the low 16: version 5.30 is stored
    // as 0x0005001E, and the shift gives 5.
    return static_cast<int>(info->dwFileVersionMS >> 16);
}

TEST(FileVersion, KnownModulesByNameWhateverTheCaseAndFolder) {
    // Lookup ignores case and the folder in front of the name, so three spellings of one module
    // must agree.
    const std::pair<const char*, int> cases[] = {
        {"RICHED32.DLL", 5}, {"riched32.dll", 5},       {"C:/Windows/System32/RichEd32.Dll", 5},
        {"USER32.DLL", 6},   {"comctl32.dll", 6},       {"KERNEL32.DLL", 6},
    };
    for (const auto& [name, major] : cases) EXPECT_EQ(MajorVersionOf(name), major) << name;

    VS_FIXEDFILEINFO info{};
    ASSERT_EQ(MajorVersionOf("RICHED32.DLL", &info), 5);
    EXPECT_EQ(info.dwFileVersionMS & 0xFFFF, 30u);
    EXPECT_EQ(info.dwFileType, VFT_DLL);
    ASSERT_EQ(MajorVersionOf("COMCTL32.DLL", &info), 6);
    EXPECT_EQ(info.dwFileVersionMS, 0x00060000u);
}

TEST(FileVersion, FilesWithoutVersionDataHaveNone) {
    support::TempFolder dir;
    const auto plain = dir.File("plain.dll");
    // The two failures differ: an unknown name isn't found at all, while a plain file that exists
    // on disk is found but has no version resource. The ".bak" case shows that the whole name must
    // match, not just its beginning.
    const std::pair<std::string, DWORD> cases[] = {
        {"NOSUCH.DLL", ERROR_FILE_NOT_FOUND},
        {"RICHED32.DLL.bak", ERROR_FILE_NOT_FOUND},
        {plain, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetFileVersionInfoSize(name, nullptr), 0u);
        EXPECT_EQ(GetLastError(), code);
        std::uint8_t buffer[256] = {};
        EXPECT_FALSE(GetFileVersionInfo(name, 0, sizeof buffer, buffer));
    }
}

TEST(FileVersion, BufferAndBlockAreChecked) {
    const DWORD size = GetFileVersionInfoSize("USER32.DLL", nullptr);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> data(size);
    // One byte less than the reported size must be refused with a code, not filled in part.
    EXPECT_FALSE(GetFileVersionInfo("USER32.DLL", 0, size - 1, data.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    ASSERT_TRUE(GetFileVersionInfo("USER32.DLL", 0, size, data.data()));
    void* value = nullptr;
    std::uint32_t length = 0;
    EXPECT_FALSE(VerQueryValue(data.data(), "\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
    // A zeroed buffer has the right length but wasn't filled by GetFileVersionInfo, so the lookup
    // must reject it by its content.
    std::vector<std::uint8_t> foreign(size, 0);
    EXPECT_FALSE(VerQueryValue(foreign.data(), "\\", &value, &length));
}

// What GetVersionEx reports now.
OSVERSIONINFO ReportedVersion() {
    OSVERSIONINFO info{};
    // The caller states the structure's size before the call; a size left at zero makes
    // GetVersionEx fail with ERROR_INSUFFICIENT_BUFFER.
    info.dwOSVersionInfoSize = sizeof info;
    EXPECT_TRUE(GetVersionEx(&info));
    return info;
}

TEST(PlatformVersion, IsTheNtFamilyAtLeastFivePointOne) {
    const OSVERSIONINFO info = ReportedVersion();
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_TRUE(info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1));

    OSVERSIONINFO unsized{};
    EXPECT_FALSE(GetVersionEx(&unsized));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(VersionScopes, TestsChooseWhatAModuleAndThePlatformReportForAWhile) {
    {
        // The four numbers fill two 32-bit fields: 4 and 0 go into the high one, 993 and 4 into
        // the low one, which becomes 0x03E10004. The scope is named in lower case and queried in
        // upper case, so it has to follow the same case rule as the lookup.
        const ModuleVersionScope older("riched32.dll", {4, 0, 993, 4});
        VS_FIXEDFILEINFO info{};
        EXPECT_EQ(MajorVersionOf("RICHED32.DLL", &info), 4);
        EXPECT_EQ(info.dwFileVersionLS, (993u << 16) | 4u);
        {
            const ModuleVersionScope inner("RICHED32.DLL", {6, 2, 0, 0});
            EXPECT_EQ(MajorVersionOf("RICHED32.DLL"), 6);
        }
        // The end of the inner scope must return to the outer scope's 4, not to the module's
        // standard 5.
        EXPECT_EQ(MajorVersionOf("RICHED32.DLL"), 4);
        EXPECT_EQ(MajorVersionOf("RICHED20.DLL"), 5) << "the other modules keep theirs";

        // Platform and module scopes are independent and can be alive together; both end at the
        // close of this block.
        const PlatformVersionScope nineX({VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222});
        const OSVERSIONINFO os = ReportedVersion();
        EXPECT_EQ(os.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
        EXPECT_EQ(os.dwMajorVersion, 4u);
        EXPECT_EQ(os.dwMinorVersion, 10u);
        EXPECT_EQ(os.dwBuildNumber, 2222u);
    }
    EXPECT_EQ(MajorVersionOf("RICHED32.DLL"), 5);
    EXPECT_EQ(ReportedVersion().dwMajorVersion, 6u);
    EXPECT_EQ(ReportedVersion().dwPlatformId, VER_PLATFORM_WIN32_NT);
    // A scope can only replace the version of a module that is known; another name is refused at
    // construction.
    EXPECT_THROW(ModuleVersionScope("NOSUCH.DLL", {1, 0, 0, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace kernel
