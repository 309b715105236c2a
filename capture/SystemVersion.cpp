/*
 * Answers version questions by asking the system at each call; a failed query or another platform
 * family counts as no.
 */
#include "capture/SystemVersion.h"

#include "platform/kernel/Version.h"

namespace capture {

namespace {
bool NTFamilyAtLeast(kernel::DWORD major, kernel::DWORD minor) {
    kernel::OSVERSIONINFO info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!kernel::GetVersionEx(&info) || info.dwPlatformId != kernel::VER_PLATFORM_WIN32_NT) return false;
    // Against 5.1, version 6.0 passes on its major number alone, while 5.0 fails on the minor.
    return info.dwMajorVersion > major || (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
}
}  // namespace

bool IsNTFamilyFiveOrLater() { return NTFamilyAtLeast(5, 0); }
bool IsWindowsXPOrLater() { return NTFamilyAtLeast(5, 1); }

}  // namespace capture
