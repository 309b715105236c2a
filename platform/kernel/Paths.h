#pragma once
// File-name helpers in the component library's manner, with '/' as the only separator: the
// folder part of a name keeps its closing '/', an extension keeps its leading '.'. Also the
// running executable's full name, which tests may replace for a scope (an in-process test of
// the program points it into a temporary folder so that "Data" beside it is the test's).
#include <string>
#include <string_view>

namespace kernel {

// "/a/b/c.jpg" -> "/a/b/"; "c.jpg" -> "".
std::string ExtractFilePath(std::string_view fileName);
// "/a/b/c.jpg" -> "c.jpg".
std::string ExtractFileName(std::string_view fileName);
// ".jpg" for "/a/b/c.jpg", ".gz" for "x.tar.gz"; "" when the name part has no '.' (a '.' in the
// folder part does not count).
std::string ExtractFileExt(std::string_view fileName);
// Replaces the extension (or appends one when there is none): ("a/b.jpg", ".bmp") -> "a/b.bmp".
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
// An absolute name: relative names are taken from the current directory; "." and ".."
// components are resolved by name, not through the file system. A trailing '/' stays; the
// empty name is the current directory.
std::string ExpandFileName(std::string_view fileName);

// Full path of the running executable (/proc/self/exe), or the name a ModuleFileNameScope
// installed.
std::string GetModuleFileName();

class [[nodiscard]] ModuleFileNameScope {
public:
    explicit ModuleFileNameScope(std::string fileName);
    ~ModuleFileNameScope();
    ModuleFileNameScope(const ModuleFileNameScope&) = delete;
    ModuleFileNameScope& operator=(const ModuleFileNameScope&) = delete;

private:
    std::string previous_;
    bool hadPrevious_;
};

}  // namespace kernel
