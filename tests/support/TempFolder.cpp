/*
 * Makes a uniquely named folder with mkdtemp and deletes it in the destructor, whatever
 * permissions the test left behind. The starting directory is remembered before anything else and
 * restored before the removal. File and Folder build their paths with operator/ and create missing
 * parents, so File("a/b") also makes "a".
 */
#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace support {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view prefix) : savedCwd_(fs::current_path().string()) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder from " + pattern);
    path_ = fs::canonical(pattern).string();
    // Tests that drop their privileges must still reach it.
    ::chmod(path_.c_str(), 0755);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::current_path(savedCwd_, ec);
    // An entry gets its permissions back before increment steps into it, so a subfolder left at
    // mode 0 can be opened in time. The error_code overloads keep the destructor from throwing.
    for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
        ::chmod(it->path().c_str(), 0755);
    ::chmod(path_.c_str(), 0755);
    fs::remove_all(path_, ec);
}

std::string TempFolder::operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempFolder::File(std::string_view name, std::string_view content) const {
    const std::string full = *this / name;
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream(full, std::ios::binary).write(content.data(), std::streamsize(content.size()));
    return full;
}

std::string TempFolder::File(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
    return File(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempFolder::Folder(std::string_view name) const {
    const std::string full = *this / name;
    fs::create_directories(full);
    return full;
}

}  // namespace support
