// The order of file names and listing a folder the way the file list box does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel/Directory.h"
#include "platform/kernel/Errors.h"
#include "platform/vcl/core/FileList.h"
#include "tests/support/TempFolder.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Takes the names by value, so the caller's list keeps its order. std::sort needs a strict
// ordering, hence "less than zero" and not "zero or less".
Names SortedBy(const FileNameOrder& order, Names names) {
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return order.Compare(a, b) < 0; });
    return names;
}

struct OrderCase {
    const char* name;
    Names expected;  // in order; the test shuffles it first
};

// GoogleTest finds this overload by argument lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class FileNameOrdering : public ::testing::TestWithParam<OrderCase> {};

// Each row is checked 20 times: four locales with five shuffles each. The result must not depend
// on the locale or on the starting order.
TEST_P(FileNameOrdering, SortsLikeTheListControl) {
    for (const char* locale : {"", "C", "en_US.UTF-8", "de_DE"}) {
        const FileNameOrder order(locale);
        Names shuffled = GetParam().expected;
        // A fixed seed, renewed for each locale, makes a failure repeatable and gives the locales
        // the same series of shuffles.
        std::mt19937 rng(7);
        for (int round = 0; round < 5; ++round) {
            std::shuffle(shuffled.begin(), shuffled.end(), rng);
            EXPECT_EQ(SortedBy(order, shuffled), GetParam().expected) << "locale '" << locale << "'";
        }
    }
}

// Digits compare one character at a time, so "10 Harbour" precedes "9 Bridge" because 1 comes
// before 9. A folder is listed in brackets and sorts by its "[", ahead of "0.jpg". The lambda
// turns each row's name into the test name, so names must be unique and hold nothing but letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Table, FileNameOrdering, ::testing::Values(
    OrderCase{"CaseIgnored", {"A.jpg", "b.JPG", "C.jpg"}},
    OrderCase{"DigitsAsCharacters", {"10 Harbour.jpg", "9 Bridge.jpg"}},
    OrderCase{"FoldersByTheirBracket", {"[old.jpg]", "0.jpg", "a.jpg", "Z.jpg"}},
    OrderCase{"PunctuationDigitsLetters", {"_x.jpg", "(y.jpg", "[z]", "1.jpg", "a.jpg"}},
    // Word sort: the hyphen and the apostrophe weigh no more than letter case, so names that
    // differ by them sort together, where other punctuation (space, underscore) counts in full.
    OrderCase{"HyphenAndApostropheBesideTheBareWord", {"coo.jpg", "coop.jpg", "co-op.jpg", "co'op.jpg", "Coop.jpg", "cop.jpg"}},
    OrderCase{"HyphenNotBeforeLetters", {"ab.jpg", "az.jpg", "a-z.jpg", "b.jpg"}},
    OrderCase{"SpaceAndUnderscoreStillCount", {"my photo.jpg", "my_photo.jpg", "myphoto.jpg", "my-photo.jpg", "myphotos.jpg"}},
    OrderCase{"LeadingHyphenOrApostropheSortsByTheWord", {"[old.jpg]", "1.jpg", "x.jpg", "-x.jpg", "'x.jpg", "y.jpg"}},
    OrderCase{"SameLettersOtherCaseSortTogether", {"Apple.jpg", "apricot.jpg", "APRIL.jpg", "b.jpg"}},
    OrderCase{"AccentsAfterPlainLetters", {"e.jpg", "\xC3\xA9.jpg", "f.jpg"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileNameOrder, IsTotalAndAntisymmetric) {
    const FileNameOrder order("");
    // Hard input on purpose: names that differ in case alone, bytes that are not valid UTF-8, an
    // empty name and one with a trailing space. Each must still have a definite place.
    const Names names{"a.jpg", "A.jpg", "a.JPG", "\xFF\xFE", "\xFF", "", "a.jpg "};
    for (const auto& a : names)
        for (const auto& b : names) {
            const int ab = order.Compare(a, b);
            // Asks for exactly mirrored values, not just opposite signs. The loops also pair each
            // name with itself, where the result must be 0.
            EXPECT_EQ(ab, -order.Compare(b, a)) << a << " / " << b;
            EXPECT_EQ(ab == 0, a == b) << "only identical names are equal: " << a << " / " << b;
        }
}

// The codeset after the dot and the modifier after the "@" are dropped. "C" and "POSIX" give an
// empty name, and so does "C" with a codeset.
TEST(FileNameOrder, LocaleNamesFromTheEnvironmentForm) {
    EXPECT_EQ(FileNameOrder::IcuLocaleFor("en_US.UTF-8"), "en_US");
    EXPECT_EQ(FileNameOrder::IcuLocaleFor("sv_SE@euro"), "sv_SE");
    EXPECT_EQ(FileNameOrder::IcuLocaleFor("C"), "");
    EXPECT_EQ(FileNameOrder::IcuLocaleFor("POSIX"), "");
    EXPECT_EQ(FileNameOrder::IcuLocaleFor("C.UTF-8"), "");
}

// A slash is added when the folder does not already end in one. The brackets of a folder entry
// stay in the path, and an empty entry gives an empty path, not the folder.
TEST(FileListPath, JoinsFolderAndEntry) {
    EXPECT_EQ(FileListPath("/srv/show/Data", "a.jpg"), "/srv/show/Data/a.jpg");
    EXPECT_EQ(FileListPath("/", "a.jpg"), "/a.jpg");
    EXPECT_EQ(FileListPath("/srv/", "[old.jpg]"), "/srv/[old.jpg]");
    EXPECT_EQ(FileListPath("/srv", ""), "");
}

// A scratch folder (the process's current directory is put back afterwards).
class FolderListing : public ::testing::Test {
protected:
    void Touch(const std::string& name) { temp_.File(name); }

    // Must stay above root_, which is initialised from it; members are initialised in the order
    // they are declared.
    support::TempFolder temp_{"vcl-filelist"};
    const fs::path root_ = temp_.Path();
};

TEST_F(FolderListing, ListsMatchingEntriesOfEveryKindSortedAndStaysInTheFolder) {
    // "note.txt" and the bare "jpg" do not match "*.jpg" and must be missing from the result, as
    // must the folder "other".
    for (const char* n : {"b.JPG", "C.jpg", "A.jpg", "9 end.jpg", "10 start.jpg", ".hidden.jpg", "note.txt", "jpg"})
        Touch(n);
    Touch("readonly.jpg");
    fs::permissions(root_ / "readonly.jpg", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(root_ / "old.jpg");
    fs::create_directory(root_ / "other");

    TStringList entries;
    // Listing replaces what the list held, so this entry must be gone afterwards.
    entries.Add("stale");
    const std::string folder = ListFolder(root_.string(), "*.jpg", kAllFileTypes, entries);
    EXPECT_EQ(folder, root_.string());
    // A successful listing also moves the process into the folder, seen here both through the
    // kernel call and through the standard library.
    EXPECT_EQ(kernel::GetCurrentDirectory(), root_.string());
    EXPECT_EQ(fs::current_path(), root_);
    const Names expected{".hidden.jpg", "[old.jpg]", "10 start.jpg", "9 end.jpg", "A.jpg", "b.JPG", "C.jpg", "readonly.jpg"};
    Names got;
    for (int i = 0; i < entries.Count(); ++i) got.push_back(entries[i]);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(FileListPath(folder, entries[6]), root_.string() + "/C.jpg");

    // A later addition still takes its sorted place.
    entries.Add("B2.jpg");
    // "B2.jpg" comes after "b.JPG", since the dot sorts before the digit 2, and pushes "C.jpg"
    // from 6 to 7.
    EXPECT_EQ(entries.IndexOf("B2.jpg"), 6);
}

TEST_F(FolderListing, SeveralPatternsAndKindFilters) {
    for (const char* n : {"a.jpg", "b.txt", "c.png"}) Touch(n);
    fs::create_directory(root_ / "d.txt");
    TStringList entries;
    // Patterns are separated by semicolons and ignore case: "*.JPG" finds a.jpg. The folder d.txt
    // matches "*.txt" and is shown in brackets.
    ListFolder(root_.string(), "*.txt;*.JPG", kAllFileTypes, entries);
    EXPECT_EQ(entries.Text(), "[d.txt]\r\na.jpg\r\nb.txt\r\n");

    TFileType filesOnly = kAllFileTypes;
    filesOnly.Exclude(TFileAttr::ftDirectory);
    ListFolder(root_.string(), "*.txt;*.jpg", filesOnly, entries);
    EXPECT_EQ(entries.Text(), "a.jpg\r\nb.txt\r\n");

    ListFolder(root_.string(), "*.gif;;*.jpg;", kAllFileTypes, entries);
    EXPECT_EQ(entries.Text(), "a.jpg\r\n") << "patterns without matches and empty ones add nothing";

    ListFolder(root_.string(), "*", TFileType{TFileAttr::ftDirectory}, entries);
    EXPECT_EQ(entries.Text(), "[d.txt]\r\n") << "no plain files without ftNormal, never . or ..";
}

struct MissingCase {
    const char* path;  // relative to the scratch folder
    const char* message;
};

// Shows the path of a failing case in the test output.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.path; }

// FolderListing already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class MissingFolder : public FolderListing, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingFolder, RaisesTheInputOutputErrorAndChangesNothing) {
    Touch("file.jpg");
    fs::create_directory(root_ / "inside");
    // Starts from a known folder inside the scratch folder, so that a failed listing which still
    // changed the directory would show up below.
    fs::current_path(root_ / "inside");
    TStringList entries;
    entries.Add("kept");
    try {
        ListFolder((root_ / GetParam().path).string(), "*.jpg", kAllFileTypes, entries);
        FAIL() << "no error";
    } catch (const kernel::EInOutError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    EXPECT_EQ(fs::current_path(), root_ / "inside");
    EXPECT_EQ(entries.Text(), "kept\r\n");
}

// The three failures differ: the last part of the path is missing, a folder above it is missing,
// or the path names an existing file instead of a folder.
INSTANTIATE_TEST_SUITE_P(Table, MissingFolder, ::testing::Values(
    MissingCase{"Data", "File not found"},
    MissingCase{"gone/Data", "Invalid filename"},
    MissingCase{"file.jpg", "I/O error 267"}));

}  // namespace
}  // namespace vcl
