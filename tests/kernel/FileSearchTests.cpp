/*
 * Checks the FindFirst, FindNext and FindClose sequence over a real folder, together with the
 * wildcard matcher used to choose names. A TSearchRec carries one search from call to call: each
 * successful call fills in an entry and returns 0, and a non-zero code ends the loop. Selection
 * has two stages, the name against the pattern and then the attributes against the mask, and the
 * error code tells which stage left nothing. The fixture builds one folder whose entries differ in
 * case, attributes and extension, and the tests expect exact sets from it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/kernel/Directory.h"
#include "platform/kernel/FileSearch.h"
#include "tests/support/Privileges.h"
#include "tests/support/TempFolder.h"

namespace kernel {
namespace {

using Names = std::set<std::string>;

// Every entry a search returns, by name, with its attributes; a name returned twice fails.
std::map<std::string, TSearchRec> SearchAll(const std::string& pattern, int mask, int* firstCode = nullptr) {
    // Keyed by name, so tests can compare sets without depending on the order in which the folder
    // yields its entries.
    std::map<std::string, TSearchRec> found;
    TSearchRec rec;
    int code = FindFirst(pattern, mask, rec);
    if (firstCode != nullptr) *firstCode = code;
    while (code == 0) {
        EXPECT_TRUE(found.emplace(rec.Name, rec).second) << "returned twice: " << rec.Name;
        code = FindNext(rec);
    }
    // A search that runs to its end must finish with this code. It also holds when names matched
    // but the mask refused them all, so an empty result is fine here; a pattern that matches no
    // name gives ERROR_FILE_NOT_FOUND and would fail this check.
    EXPECT_EQ(code, static_cast<int>(ERROR_NO_MORE_FILES)) << pattern;
    FindClose(rec);
    return found;
}

Names NamesOf(const std::map<std::string, TSearchRec>& found) {
    Names names;
    for (const auto& [name, rec] : found) names.insert(name);
    return names;
}

class FileSearch : public ::testing::Test {
protected:
    // The names cover the edges of "*.jpg": three spellings of the extension, a hidden file, a
    // folder with a file's extension, the longer "jpeg", and a file called just "jpg" without a
    // dot.
    void SetUp() override {
        // The five bytes are what the size test expects back; "b.JPG" takes the default content of
        // one byte.
        dir.File("A.jpg", "12345");
        dir.File("b.JPG");
        ::chmod(dir.File("c.Jpg").c_str(), 0444);
        dir.File(".hidden.jpg");
        dir.Folder("old.jpg");
        dir.File("x.jpeg");
        dir.File("jpg");
        dir.File("notes.txt");
        dir.Folder("sub");
        // The one entry of "sub" is hidden. With mask 0 the pattern "*.jpg" therefore matches a
        // name there and still returns nothing, which is a different failure from no match.
        dir.File("sub/.only.jpg");
    }
    support::TempFolder dir;
};

struct MaskCase {
    const char* pattern;
    int mask;
    Names expected;
};

TEST_F(FileSearch, PatternAndMaskSelectTheEntries) {
    const Names plainJpgs = {"A.jpg", "b.JPG", "c.Jpg"};
    const Names plainFiles = {"A.jpg", "b.JPG", "c.Jpg", "x.jpeg", "jpg", "notes.txt"};
    // The mask adds kinds of entries to the normal files and never removes those: faHidden adds
    // ".hidden.jpg", faDirectory adds "old.jpg". An entry needs its special bits admitted by the
    // mask, so the folder "old.jpg" with mask 0 yields an empty set. "*.*" takes names without a
    // dot too, while "*." takes only those, here "jpg" and "sub".
    const MaskCase cases[] = {
        {"*.jpg", faAnyFile, {"A.jpg", "b.JPG", "c.Jpg", ".hidden.jpg", "old.jpg"}},
        {"*.jpg", 0, plainJpgs},
        {"*.jpg", faReadOnly | faArchive, plainJpgs},  // not filter bits: normal files always come
        {"*.jpg", faHidden, {"A.jpg", "b.JPG", "c.Jpg", ".hidden.jpg"}},
        {"*.jpg", faDirectory, {"A.jpg", "b.JPG", "c.Jpg", "old.jpg"}},
        {"*.JPG", faSysFile | faVolumeID, plainJpgs},
        {"*", 0, plainFiles},
        {"*", faAnyFile,
         {".", "..", "A.jpg", "b.JPG", "c.Jpg", ".hidden.jpg", "old.jpg", "x.jpeg", "jpg", "notes.txt", "sub"}},
        {"*.*", faDirectory,
         {".", "..", "A.jpg", "b.JPG", "c.Jpg", "old.jpg", "x.jpeg", "jpg", "notes.txt", "sub"}},
        {"?.jpg", 0, plainJpgs},
        {"*.jpe?", 0, {"x.jpeg"}},
        {"*.JPEG", 0, {"x.jpeg"}},
        {"j*", 0, {"jpg"}},
        {"*.", faDirectory, {"jpg", "sub"}},
        {"NOTES.TXT", 0, {"notes.txt"}},
        {"s*", faDirectory, {"sub"}},
        {"sub", faDirectory, {"sub"}},  // no wildcard: the entry itself
        {"old.jpg", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " mask " + std::to_string(c.mask));
        EXPECT_EQ(NamesOf(SearchAll(dir / c.pattern, c.mask)), c.expected);
    }
}

TEST_F(FileSearch, RelativePatternsStartAtTheCurrentDirectory) {
    // The patterns carry no folder of their own from here on, so the results prove that the search
    // begins in the directory just entered. The last pattern goes into "sub" and back out before
    // it lists.
    ChDir(dir.Path());
    EXPECT_EQ(NamesOf(SearchAll("*.jpg", 0)), (Names{"A.jpg", "b.JPG", "c.Jpg"}));
    EXPECT_EQ(NamesOf(SearchAll("sub/*.jpg", faHidden)), (Names{".only.jpg"}));
    EXPECT_EQ(NamesOf(SearchAll("sub/../*.txt", 0)), (Names{"notes.txt"}));
}

TEST_F(FileSearch, ReportsAttributesAndSizeFromTheFile) {
    const auto found = SearchAll(dir / "*", faAnyFile);
    // Attributes are derived from the Unix side: a regular file gets faArchive, a leading dot adds
    // faHidden, and mode 0444 adds faReadOnly. Folders carry faDirectory alone, and "." and ".."
    // are not hidden in spite of their dot.
    const std::map<std::string, int> expected = {
        {"A.jpg", faArchive},          {"c.Jpg", faArchive | faReadOnly}, {".hidden.jpg", faArchive | faHidden},
        {"old.jpg", faDirectory},      {"sub", faDirectory},              {".", faDirectory},
        {"..", faDirectory},
    };
    for (const auto& [name, attr] : expected) {
        ASSERT_TRUE(found.count(name)) << name;
        EXPECT_EQ(found.at(name).Attr, attr) << name;
    }
    EXPECT_EQ(found.at("A.jpg").Size, 5);
    EXPECT_EQ(found.at("b.JPG").Size, 1);
    // Folders report zero, whatever size the file system keeps for the directory itself.
    EXPECT_EQ(found.at("old.jpg").Size, 0);
}

TEST_F(FileSearch, NonFilesAreSystemEntries) {
    ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0644), 0);
    // The name matches but the pipe is a system entry, so mask 0 refuses it and the search still
    // ends with ERROR_NO_MORE_FILES, as SearchAll demands.
    EXPECT_EQ(NamesOf(SearchAll(dir / "pipe*", 0)), Names{});
    const auto found = SearchAll(dir / "pipe*", faSysFile);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->second.Attr, faSysFile);
}

TEST_F(FileSearch, TimeIsTheLastWriteInLocalDosForm) {
    std::tm local{};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 2;  // March
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 9;  // DOS keeps two-second steps: 9 s is stored as 4
    // A negative value lets mktime work out whether daylight saving applies on that date, so the
    // hour stays 5 in whatever time zone the test runs.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    // The first element is the access time and the second the modification time; the search
    // reports the latter.
    const timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimes((dir / "A.jpg").c_str(), times), 0);

    const auto found = SearchAll(dir / "A.jpg", 0);
    ASSERT_EQ(found.size(), 1u);
    // The date goes in the high 16 bits as years since 1980, month and day: 41, 3 and 4 give
    // 0x5264. The time goes in the low 16 bits as hour, minute and half the seconds: 5, 6 and 4
    // give 0x28C4. The whole value is 0x526428C4.
    const std::uint32_t expected = ((2021u - 1980u) << 9 | 3u << 5 | 4u) << 16 | (5u << 11 | 6u << 5 | 4u);
    EXPECT_EQ(static_cast<std::uint32_t>(found.at("A.jpg").Time), expected);
}

struct ErrorCase {
    std::string pattern;  // below the test folder
    int mask;
    DWORD code;
};

TEST_F(FileSearch, FailuresGiveTheSystemCode) {
    const ErrorCase cases[] = {
        {"*.png", faAnyFile, ERROR_FILE_NOT_FOUND},  // folder there, no name matches
        {"sub/*.jpg", 0, ERROR_NO_MORE_FILES},        // a name matches, the mask refuses it
        {"missing/*.jpg", faAnyFile, ERROR_PATH_NOT_FOUND},
        {"A.jpg/*", faAnyFile, ERROR_PATH_NOT_FOUND},
        {"s*/x.jpg", faAnyFile, ERROR_INVALID_NAME},
        {"sub/", faAnyFile, ERROR_FILE_NOT_FOUND},
        {"x.jpeg.jpg", faAnyFile, ERROR_FILE_NOT_FOUND},
        {std::string(300, 'n') + "/*.jpg", faAnyFile, ERROR_FILENAME_EXCED_RANGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        TSearchRec rec;
        EXPECT_EQ(FindFirst(dir / c.pattern, c.mask, rec), static_cast<int>(c.code));
        EXPECT_EQ(GetLastError(), c.code);
        // A failed start must leave no open search in the record, so there is nothing for the
        // caller to close.
        EXPECT_FALSE(rec.State);
    }
}

TEST_F(FileSearch, UnreadableFolderIsAccessDenied) {
    // Without read permission the folder exists but can't be listed, which must not look like an
    // empty folder.
    ASSERT_EQ(::chmod((dir / "sub").c_str(), 0), 0);
    const int result = support::WithoutPrivileges([&] {
        TSearchRec rec;
        return FindFirst(dir / "sub/*", faAnyFile, rec);
    });
    EXPECT_EQ(result, static_cast<int>(ERROR_ACCESS_DENIED));
}

TEST_F(FileSearch, EndAndCloseAreFinal) {
    TSearchRec rec;
    ASSERT_EQ(FindFirst(dir / "A.jpg", 0, rec), 0);
    EXPECT_EQ(rec.Name, "A.jpg");
    EXPECT_EQ(FindNext(rec), static_cast<int>(ERROR_NO_MORE_FILES));
    // Asking again after the end repeats the same answer; the record stays valid until it is
    // closed.
    EXPECT_EQ(FindNext(rec), static_cast<int>(ERROR_NO_MORE_FILES));
    FindClose(rec);
    // Closing changes the answer from "no more files" to an invalid handle, since the record no
    // longer refers to a search.
    EXPECT_EQ(FindNext(rec), static_cast<int>(ERROR_INVALID_HANDLE));
    FindClose(rec);  // closing twice is harmless
}

TEST_F(FileSearch, ReturnsTheFolderOrderNotSorted) {
    // Whatever order the folder keeps, the search gives the same one as a plain listing.
    support::TempFolder many;
    // 97 is prime and doesn't divide 7919, so the 40 values are all different, and they come out
    // scrambled: 0, 62, 27 and so on. Creation order then differs from sorted order, and a search
    // that sorted its results would be likely to show up.
    for (int i = 0; i < 40; ++i) many.File("f" + std::to_string(i * 7919 % 97) + ".jpg");
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(many.Path())) listed.push_back(entry.path().filename());
    std::vector<std::string> searched;
    TSearchRec rec;
    for (int code = FindFirst(many / "*.jpg", 0, rec); code == 0; code = FindNext(rec)) searched.push_back(rec.Name);
    FindClose(rec);
    // Comparing vectors checks the order as well as the content. The plain listing leaves out "."
    // and "..", and so does the search, through both its pattern and its mask.
    EXPECT_EQ(searched, listed);
}

struct MatchCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(MatchesPattern, FollowsTheSystemWildcardRules) {
    const MatchCase cases[] = {
        {"B.JPG", "*.jpg", true},     {"x.jpeg", "*.jpg", false}, {"jpg", "*.jpg", false},
        {".jpg", "*.jpg", true},      {"a.jpg.bak", "*.jpg", false}, {"a.b.jpg", "*.jpg", true},
        {"abc", "a?c", true},         {"ac", "a?c", false},       {"abbbc", "a*c", true},
        {"abcd", "a*c", false},       {"anything", "*", true},    {"", "*", true},
        {"noext", "*.*", true},       {"a.b", "*.*", true},       {"noext", "*.", true},
        {"a.b", "*.", false},         {"readme", "readme.*", true}, {"readme.txt", "readme.*", true},
        {"readme2", "readme.*", false}, {".", "*", true},         {"..", "*.*", true},
        {".", "*.jpg", false},        {"..", "?", false},         {"MiXeD.JpG", "mixed.jpg", true},
        {"aXbXc", "*x*x*", true},     {"aXb", "*x*x*", false},
        // '?' never takes a '.', and stands for nothing where the name is at a '.' or its end
        {"a.txt", "a?.txt", true},    {"ab.jpg", "???.jpg", true}, {"abcd.jpg", "???.jpg", false},
        {"a.b", "a?b", false},        {"ab", "ab?", true},         {"abc", "ab??", true},
        // letters beyond ASCII fold too, and '?' is one character, not one byte
        {"\xC3\x89T\xC3\x89.JPG", "\xC3\xA9t\xC3\xA9.jpg", true},  // ÉTÉ.JPG / été.jpg
        {"\xC3\xA9.jpg", "?.jpg", true},  {"\xC3\xA9\xC3\xA9.jpg", "?.jpg", false},
        {"\xCE\xA3.txt", "\xCF\x83.TXT", true},  // Σ / σ
        {"\xFF\xFE.jpg", "??.jpg", true},  // bytes that are not UTF-8 count one each
        {"\xFF.jpg", "\xFE.jpg", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
}

}  // namespace
}  // namespace kernel
