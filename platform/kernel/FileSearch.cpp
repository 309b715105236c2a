/*
 * Walks one folder with readdir and hands out the entries that pass a name pattern and an
 * attribute mask. FindFirst splits the path, opens the folder and stores the search in the record;
 * FindNext continues from there; both draw on NextEntry. Result codes are returned and also left
 * as the thread's last error. Copies of a record share one SearchState, so advancing one copy
 * moves the position for all of them.
 */
#include "platform/kernel/FileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

namespace kernel {

// Owns the directory stream and closes it once. Copying is disabled because two owners would close
// the same stream twice.
struct SearchState {
    DIR* dir = nullptr;
    std::string pattern;
    int excluded = 0;  // special bits the mask lacks

    SearchState() = default;
    SearchState(const SearchState&) = delete;
    SearchState& operator=(const SearchState&) = delete;
    ~SearchState() {
        if (dir != nullptr) ::closedir(dir);
    }
};

namespace {

// Only these bits can exclude an entry. Read-only and archive are reported but never filter,
// whatever the mask says.
constexpr int kSpecial = faHidden | faSysFile | faVolumeID | faDirectory;

std::int32_t DosTime(std::time_t t) {
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr || local.tm_year < 80) return (1 << 5 | 1) << 16;  // 1980-01-01
    // The year counts from 1980 in the top 7 bits, then 4 bits of month and 5 of day: 2024-03-15
    // is 44, 3, 15, or 0x586F.
    const auto date = static_cast<std::uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // Five bits are left for seconds, so they are stored in steps of two: 13:45:30 becomes 0x6DAF.
    const auto time = static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return static_cast<std::int32_t>(date << 16 | time);
}

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

int AttributesOf(std::string_view name, const struct stat& st) {
    int attr = 0;
    if (S_ISDIR(st.st_mode))
        attr |= faDirectory;
    else if (S_ISREG(st.st_mode))
        attr |= faArchive;
    else
        attr |= faSysFile;
    if (!name.empty() && name.front() == '.' && !IsDotName(name)) attr |= faHidden;
    if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
    return attr;
}

// Reads on to the next entry that matches the pattern and passes the mask. `nameMatched` is
// set once any name matched, whatever its attributes.
int NextEntry(SearchState& state, TSearchRec& rec, bool& nameMatched) {
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end.
        // Clearing it first is what tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(state.dir);
        if (entry == nullptr) return errno == 0 ? static_cast<int>(ERROR_NO_MORE_FILES) : static_cast<int>(ErrorFromErrno(errno));
        const std::string_view name(entry->d_name);
        if (!MatchesPattern(name, state.pattern)) continue;
        nameMatched = true;

        struct stat st {};
        const int fd = ::dirfd(state.dir);
        // Links are followed first, so a link to a folder is listed as a folder. A dangling link
        // fails that call and is then described as itself, which makes it faSysFile.
        if (::fstatat(fd, entry->d_name, &st, 0) != 0 && ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone since the folder was read
        const int attr = AttributesOf(name, st);
        if ((attr & state.excluded) != 0) continue;

        rec.Name = std::string(name);
        rec.Attr = attr;
        rec.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
        rec.Time = DosTime(st.st_mtime);
        return 0;
    }
}

int Finish(TSearchRec& rec, int code) {
    // A failed start drops the search, so a record never keeps a stream after FindFirst reports an
    // error.
    if (code != 0) rec.State.reset();
    SetLastError(static_cast<DWORD>(code));
    return code;
}

}  // namespace

int FindFirst(std::string_view pattern, int attrMask, TSearchRec& rec) {
    rec.State.reset();
    const auto slash = pattern.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : pattern.substr(0, slash + 1);
    const std::string_view namePattern = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
    if (folder.find_first_of("*?") != std::string_view::npos) return Finish(rec, ERROR_INVALID_NAME);
    if (namePattern.empty()) return Finish(rec, ERROR_FILE_NOT_FOUND);

    auto state = std::make_shared<SearchState>();
    const std::string dirPath = folder.empty() ? std::string(".") : std::string(folder);
    state->dir = ::opendir(dirPath.c_str());
    if (state->dir == nullptr) {
        // A folder that is not there is a broken path, not a missing file.
        const int err = errno;
        return Finish(rec, (err == ENOENT || err == ENOTDIR) ? static_cast<int>(ERROR_PATH_NOT_FOUND)
                                                             : static_cast<int>(ErrorFromErrno(err, dirPath)));
    }
    state->pattern = std::string(namePattern);
    // A mask of faDirectory (0x10) leaves 0x0E excluded: folders join the ordinary files, while
    // hidden and system entries are still skipped.
    state->excluded = ~attrMask & kSpecial;

    bool nameMatched = false;
    const int code = NextEntry(*state, rec, nameMatched);
    if (code == 0) {
        rec.State = std::move(state);
        return Finish(rec, 0);
    }
    // If "*.txt" meets only a hidden ".a.txt", a name did match and 18 stands; with no match at
    // all it becomes 2.
    if (code == static_cast<int>(ERROR_NO_MORE_FILES) && !nameMatched) return Finish(rec, ERROR_FILE_NOT_FOUND);
    return Finish(rec, code);
}

int FindNext(TSearchRec& rec) {
    if (!rec.State) return Finish(rec, ERROR_INVALID_HANDLE);
    bool nameMatched = false;
    const int code = NextEntry(*rec.State, rec, nameMatched);
    // Finish is bypassed here because it would close the search. At the end of the folder the
    // stream stays open until FindClose or the last copy goes.
    SetLastError(static_cast<DWORD>(code));
    return code;
}

void FindClose(TSearchRec& rec) { rec.State.reset(); }

}  // namespace kernel
