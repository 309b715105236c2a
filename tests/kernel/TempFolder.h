#pragma once
// A fresh folder for one test, removed with everything in it afterwards; the current directory
// is put back too, since several tests enter folders.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace kernel::test {

class TempFolder {
public:
    TempFolder() : savedCwd_(std::filesystem::current_path()) {
        std::string templ = (std::filesystem::temp_directory_path() / "kernel-test-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
        ::chmod(path_.c_str(), 0755);  // reachable for the unprivileged tests
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::current_path(savedCwd_, ec);
        // Give back permissions a test took away, or removal fails for a non-root user.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            ::chmod(it->path().c_str(), 0755);
        ::chmod(path_.c_str(), 0755);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    std::string File(const std::string& name, const std::string& content = "x") const {
        const auto full = *this / name;
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    std::string Folder(const std::string& name) const {
        const auto full = *this / name;
        std::filesystem::create_directories(full);
        return full;
    }

private:
    std::filesystem::path savedCwd_;
    std::string path_;
};

// Runs `body` without the power to ignore permissions and gives back its result (0..255).
// As root, in a child process that has become "nobody" (root reads and enters everything);
// otherwise right here. Returns -1 when the child could not drop its rights.
inline int WithoutPrivileges(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

}  // namespace kernel::test
