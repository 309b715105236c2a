/*
 * Splits, rebuilds and expands file names as plain text with '/' as the only separator, and
 * reports the path of the running program. The splitting functions share NameStart and ExtStart,
 * so they agree on where name and extension begin. Only ExpandFileName for a relative name and
 * GetModuleFileName ask the system. A ModuleFileNameScope replaces the program path for as long as
 * it lives.
 */
#include "platform/kernel/Paths.h"

#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/kernel/Directory.h"

namespace kernel {

namespace {
// Being optional, it can tell an override with an empty name from no override.
std::optional<std::string> gModuleOverride;

std::string::size_type NameStart(std::string_view fileName) {
    const auto slash = fileName.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Position of the extension's '.', or npos.
std::string_view::size_type ExtStart(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    // A dot in a folder name is no extension: in "a.b/c" the dot is at 1 and the name starts at 4.
    // A leading dot does count, so the extension of ".rc" is the whole name.
    if (dot == std::string_view::npos || dot < NameStart(fileName)) return std::string_view::npos;
    return dot;
}
}  // namespace

std::string ExtractFilePath(std::string_view fileName) { return std::string(fileName.substr(0, NameStart(fileName))); }

std::string ExtractFileName(std::string_view fileName) { return std::string(fileName.substr(NameStart(fileName))); }

std::string ExtractFileExt(std::string_view fileName) {
    const auto dot = ExtStart(fileName);
    return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
    const auto dot = ExtStart(fileName);
    // The new extension is appended as given, so it must bring its own dot: "a.txt" with ".bak"
    // gives "a.bak", with "bak" it gives "abak".
    std::string result(fileName.substr(0, dot == std::string_view::npos ? fileName.size() : dot));
    result += extension;
    return result;
}

std::string ExpandFileName(std::string_view fileName) {
    std::string full;
    if (fileName.empty() || fileName.front() != '/') {
        full = GetCurrentDirectory();
        if (full.empty() || full.back() != '/') full += '/';
    }
    full += fileName;

    const bool trailingSlash = !fileName.empty() && fileName.back() == '/';
    // The parts are views into full, which must not change until the result is built.
    std::vector<std::string_view> parts;
    std::string_view rest(full);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root there is nothing to drop, so "/../a" becomes "/a". From "/home/u",
            // "x/../b//c/" becomes "/home/u/b/c/".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (const auto part : parts) {
        result += '/';
        result += part;
    }
    if (result.empty() || trailingSlash) result += '/';
    return result;
}

std::string GetModuleFileName() {
    if (gModuleOverride) return *gModuleOverride;
    std::vector<char> buffer(256);
    for (;;) {
        const auto n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink cuts a long path silently and adds no terminator. A completely filled buffer
        // may therefore hold a cut path, and only a shorter count is accepted.
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

// Scopes nest by remembering the override they replace, so they must end in reverse order of their
// creation.
ModuleFileNameScope::ModuleFileNameScope(std::string fileName)
    : previous_(gModuleOverride.value_or(std::string())), hadPrevious_(gModuleOverride.has_value()) {
    gModuleOverride = std::move(fileName);
}

ModuleFileNameScope::~ModuleFileNameScope() {
    if (hadPrevious_)
        gModuleOverride = previous_;
    else
        gModuleOverride.reset();
}

}  // namespace kernel
