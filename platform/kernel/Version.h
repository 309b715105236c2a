#pragma once
// Version information of the stand-in's own system modules, and the platform version, in the
// shape of the Win32 version calls. The modules are not files on disk: a fixed table, looked up
// by file name (any folder part ignored, letter case ignored), gives each its fixed file
// information. The platform is the NT family, version 6.1, so checks for "NT 5.1 or later" hold
// (unless a test says otherwise, below).
#include <cstdint>
#include <string_view>

#include "platform/kernel/Errors.h"

namespace kernel {

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
inline constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;  // major in the high word, minor in the low
    DWORD dwFileVersionLS;  // build in the high word, revision in the low
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// Bytes of version data for the module, 0 when it has none (GetLastError: 1813 for an existing
// file without version data, 2 otherwise). `handle`, when given, is set to 0.
DWORD GetFileVersionInfoSize(std::string_view fileName, DWORD* handle);
// Copies the version data into `data` (at least the size above). False when the module has
// none or `length` is too small (122).
bool GetFileVersionInfo(std::string_view fileName, DWORD handle, DWORD length, void* data);
// The root block "\" yields the VS_FIXEDFILEINFO inside `block`; other blocks are not held.
bool VerQueryValue(const void* block, std::string_view subBlock, void** buffer, std::uint32_t* length);

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;  // the caller sets sizeof(OSVERSIONINFO)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};

// False (122) unless dwOSVersionInfoSize is sizeof(OSVERSIONINFO).
bool GetVersionEx(OSVERSIONINFO* info);

// Tests choose, for a scope, the file version one module of the table reports (an older
// rich-edit library, say), or the platform GetVersionEx reports (an older or a 9x-family one).
// Scopes nest. A module name the table does not hold throws std::invalid_argument.
struct FileVersion {
    std::uint16_t major = 0, minor = 0, build = 0, revision = 0;
};
class [[nodiscard]] ModuleVersionScope {
public:
    ModuleVersionScope(std::string_view fileName, FileVersion version);
    ~ModuleVersionScope();
    ModuleVersionScope(const ModuleVersionScope&) = delete;
    ModuleVersionScope& operator=(const ModuleVersionScope&) = delete;

private:
    FileVersion* slot_;
    FileVersion previous_;
};

struct PlatformVersion {
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    DWORD major = 6, minor = 1, build = 7601;
};
class [[nodiscard]] PlatformVersionScope {
public:
    explicit PlatformVersionScope(PlatformVersion version);
    ~PlatformVersionScope();
    PlatformVersionScope(const PlatformVersionScope&) = delete;
    PlatformVersionScope& operator=(const PlatformVersionScope&) = delete;

private:
    PlatformVersion previous_;
};

}  // namespace kernel
