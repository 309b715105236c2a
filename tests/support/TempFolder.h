#pragma once
// A fresh folder for one test under the system's temporary folder, removed with everything in it
// when the test is done. The process's current directory is put back as well, since many tests
// enter folders; permissions a test took away are given back first, or the removal would fail.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace support {

class TempFolder {
public:
    // `prefix` names the folder, so a leftover one says which tests made it.
    explicit TempFolder(std::string_view prefix = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Canonical (no symbolic links), without a closing '/'.
    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const;

    // Writes a file (folders on the way are made) and returns its path.
    std::string File(std::string_view name, std::string_view content = "x") const;
    std::string File(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
    // Makes a folder (and those on the way) and returns its path.
    std::string Folder(std::string_view name) const;

private:
    std::string savedCwd_;
    std::string path_;
};

}  // namespace support
