/*
 * Answers version queries from two pieces of process-wide state, a table of modules and one
 * platform record. A caller asks for the size, has a buffer of at least that size filled, then
 * gets from VerQueryValue a pointer into that same buffer, so the buffer must outlive the pointer.
 * The scope classes overwrite the shared state and put the saved value back when destroyed, so
 * overlapping scopes must end in reverse order of creation.
 */
#include "platform/kernel/Version.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace kernel {

namespace {

struct ModuleVersion {
    const char* name;
    FileVersion version;
    DWORD fileType;
};

// What the modules report; scopes of the tests may change an entry's version for a while.
ModuleVersion kModules[] = {
    {"KERNEL32.DLL", {6, 1, 7601, 17514}, VFT_DLL}, {"USER32.DLL", {6, 1, 7601, 17514}, VFT_DLL},
    {"GDI32.DLL", {6, 1, 7601, 17514}, VFT_DLL},    {"WINMM.DLL", {6, 1, 7601, 17514}, VFT_DLL},
    {"VERSION.DLL", {6, 1, 7600, 16385}, VFT_DLL},  {"OLE32.DLL", {6, 1, 7601, 17514}, VFT_DLL},
    {"UXTHEME.DLL", {6, 1, 7600, 16385}, VFT_DLL},  {"COMCTL32.DLL", {6, 0, 7601, 17514}, VFT_DLL},
    {"RICHED32.DLL", {5, 30, 23, 1230}, VFT_DLL},   {"RICHED20.DLL", {5, 31, 23, 1230}, VFT_DLL},
    {"MSFTEDIT.DLL", {5, 41, 21, 2510}, VFT_DLL},
};

// Starts from the default member values and is read afresh by each GetVersionEx call, so a scope's
// change shows at once.
PlatformVersion gPlatform;

// The block GetFileVersionInfo hands out; the magic lets VerQueryValue refuse foreign memory.
struct VersionBlock {
    DWORD magic;
    VS_FIXEDFILEINFO info;
};
constexpr DWORD kBlockMagic = 0x56455253;  // "VERS"

// Folds ASCII letters only, so the locale has no say. Lengths are compared first, which keeps the
// index inside both names: "user32.dll" equals "USER32.DLL", while "user32" does not.
bool SameName(std::string_view a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

ModuleVersion* Find(std::string_view fileName) {
    const auto cut = fileName.find_last_of("/\\");
    const auto name = cut == std::string_view::npos ? fileName : fileName.substr(cut + 1);
    for (auto& module : kModules)
        if (SameName(name, module.name)) return &module;
    return nullptr;
}

DWORD MissingCode(std::string_view fileName) {
    struct stat st {};
    // The copy gives stat a terminated string, which a string_view does not promise. Every stat
    // failure, a denied folder included, reads as "file not found".
    return ::stat(std::string(fileName).c_str(), &st) == 0 ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND;
}

}  // namespace

DWORD GetFileVersionInfoSize(std::string_view fileName, DWORD* handle) {
    if (handle != nullptr) *handle = 0;
    if (Find(fileName) == nullptr) {
        SetLastError(MissingCode(fileName));
        return 0;
    }
    return sizeof(VersionBlock);
}

bool GetFileVersionInfo(std::string_view fileName, DWORD /*handle*/, DWORD length, void* data) {
    const ModuleVersion* module = Find(fileName);
    if (module == nullptr) {
        SetLastError(MissingCode(fileName));
        return false;
    }
    if (data == nullptr || length < sizeof(VersionBlock)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    // The zeroed block leaves the file flags, subtype and dates at 0. It is filled locally and
    // copied out bytewise, so the caller's buffer needs no particular alignment.
    VersionBlock block{};
    block.magic = kBlockMagic;
    auto& info = block.info;
    info.dwSignature = VS_FFI_SIGNATURE;
    info.dwStrucVersion = VS_FFI_STRUCVERSION;
    const FileVersion& v = module->version;
    // Widening before the shift keeps a part of 0x8000 or more from overflowing int. Version
    // 6.1.7601.17514 becomes 0x00060001 and 0x1DB1446A.
    info.dwFileVersionMS = static_cast<DWORD>(v.major) << 16 | v.minor;
    info.dwFileVersionLS = static_cast<DWORD>(v.build) << 16 | v.revision;
    info.dwProductVersionMS = info.dwFileVersionMS;
    info.dwProductVersionLS = info.dwFileVersionLS;
    info.dwFileFlagsMask = 0x3F;
    info.dwFileOS = VOS_NT_WINDOWS32;
    info.dwFileType = module->fileType;
    std::memcpy(data, &block, sizeof block);
    return true;
}

bool VerQueryValue(const void* block, std::string_view subBlock, void** buffer, std::uint32_t* length) {
    if (block == nullptr || buffer == nullptr) return false;
    DWORD magic = 0;
    // At least four readable bytes are needed here. A refused block or name leaves both outputs as
    // they were and sets no error code.
    std::memcpy(&magic, block, sizeof magic);
    if (magic != kBlockMagic || (subBlock != "\\" && subBlock != "/")) return false;
    // The caller's buffer came from GetFileVersionInfo; the info sits right after the magic.
    auto* bytes = static_cast<std::uint8_t*>(const_cast<void*>(block));
    *buffer = bytes + offsetof(VersionBlock, info);
    if (length != nullptr) *length = sizeof(VS_FIXEDFILEINFO);
    return true;
}

bool GetVersionEx(OSVERSIONINFO* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    info->dwMajorVersion = gPlatform.major;
    info->dwMinorVersion = gPlatform.minor;
    info->dwBuildNumber = gPlatform.build;
    info->dwPlatformId = gPlatform.platformId;
    // Clears old text first, so a platform other than NT 6.1 reports an empty service pack.
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    if (gPlatform.platformId == VER_PLATFORM_WIN32_NT && gPlatform.major == 6 && gPlatform.minor == 1)
        std::strcpy(info->szCSDVersion, "Service Pack 1");
    return true;
}

ModuleVersionScope::ModuleVersionScope(std::string_view fileName, FileVersion version) {
    ModuleVersion* module = Find(fileName);
    // Throwing here comes before any change to the table, and no destructor runs for the
    // half-built scope.
    if (module == nullptr) throw std::invalid_argument("no module " + std::string(fileName) + " in the version table");
    slot_ = &module->version;
    previous_ = std::exchange(*slot_, version);
}

ModuleVersionScope::~ModuleVersionScope() { *slot_ = previous_; }

PlatformVersionScope::PlatformVersionScope(PlatformVersion version) : previous_(std::exchange(gPlatform, version)) {}

PlatformVersionScope::~PlatformVersionScope() { gPlatform = previous_; }

}  // namespace kernel
