// The text-to-lines rule and the string lists built on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/Files.h"
#include "platform/vcl/core/Strings.h"
#include "platform/vcl/core/SysUtils.h"
#include "tests/support/TempFolder.h"

namespace vcl {
namespace {

using Lines = std::vector<std::string>;

// The name does double duty as the test's name suffix, so it must be unique in the table and made
// of letters, digits or underscores, as googletest demands.
struct SplitCase {
    const char* name;
    std::string text;
    Lines lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class TextLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TextLines, SplitAtEveryBreakKind) { EXPECT_EQ(SplitTextLines(GetParam().text), GetParam().lines); }

// CR LF counts as one break, but LF CR as two, so that pair leaves an empty line between. A break
// closes a line and does not open the next, which is why "a\r\n" gives one line and "a\r\n\r\n"
// two. Rows holding a zero byte pass an explicit length, as the string would otherwise be cut
// there while being built; in the 16-bit row the first zero is the high byte of '1'.
INSTANTIATE_TEST_SUITE_P(Table, TextLines, ::testing::Values(
    SplitCase{"CrLf", "a\r\nb\r\nc", {"a", "b", "c"}},
    SplitCase{"LfOnly", "a\nb\nc\n", {"a", "b", "c"}},
    SplitCase{"CrOnly", "a\rb\rc\r", {"a", "b", "c"}},
    SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
    SplitCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
    SplitCase{"Mixed", "1\r\n2\n3\r4", {"1", "2", "3", "4"}},
    SplitCase{"EmptyLines", "\r\n\r\nx", {"", "", "x"}},
    SplitCase{"TrailingBreakOpensNoLine", "a\r\n", {"a"}},
    SplitCase{"TwoTrailingBreaks", "a\r\n\r\n", {"a", ""}},
    SplitCase{"Empty", "", {}},
    SplitCase{"OnlyABreak", "\n", {""}},
    SplitCase{"EndsAtZeroByte", std::string("a\r\n12\0\r\n99\r\n", 12), {"a", "12"}},
    SplitCase{"ZeroFirst", std::string("\0abc", 4), {}},
    // A byte-order mark is just bytes of line 0.
    SplitCase{"ByteOrderMark", "\xEF\xBB\xBFline0\r\n2500", {"\xEF\xBB\xBFline0", "2500"}},
    // 16-bit text: "10\r\n" little-endian with its mark ends within the first two characters.
    SplitCase{"Utf16", std::string("\xFF\xFE" "1\0" "0\0" "\r\0\n\0", 10), {"\xFF\xFE" "1"}},
    SplitCase{"HighBytesAndTabs", "\t\xE9t\xE9 \r\n", {"\t\xE9t\xE9 "}}),
    [](const auto& info) { return std::string(info.param.name); });

// Get and Line differ on purpose in these checks: Get returns the stored line whole and throws on
// a bad index, while Line cuts at 4096 characters and answers a bad index, negative ones too, with
// empty text.
TEST(StringList, LineIsEmptyPastTheEndAndCappedAt4096) {
    TStringList list;
    const std::string longLine(5000, 'x');
    list.SetText("first\r\n" + longLine + "\r\nlast");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get(1).size(), 5000u) << "the list itself keeps the whole line";
    EXPECT_EQ(list.Line(1), std::string(4096, 'x'));
    EXPECT_EQ(list.Line(2), "last");
    EXPECT_EQ(list.Line(3), "");
    EXPECT_EQ(list.Line(100), "");
    EXPECT_EQ(list.Line(-1), "");
    EXPECT_THROW(list.Get(3), EStringListError);
    // Text ends each line with CR LF, the last one included, so the result has one break more than
    // the input.
    EXPECT_EQ(list.Text(), "first\r\n" + longLine + "\r\nlast\r\n");
}

TEST(StringList, EditsAndLooksUp) {
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("c"), 1);
    list.Insert(0, "a");
    // Inserting at Count, here 3, is allowed and appends. With four lines after that, index 5 lies
    // one beyond the last valid place.
    list.Insert(3, "d");
    EXPECT_THROW(list.Insert(5, "z"), EStringListError);
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(list.IndexOf("c"), 2);
    // The lookup respects case on a list with default settings.
    EXPECT_EQ(list.IndexOf("C"), -1);
    // Removing "b" at 1 moves "c" from 2 down to 1, which the next lookup confirms.
    list.Delete(1);
    EXPECT_EQ(list.IndexOf("c"), 1);
    list.Put(0, "A");
    EXPECT_EQ(list[0], "A");
    TStringList copy;
    copy.Assign(&list);
    EXPECT_EQ(copy.Text(), list.Text());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_THROW(list.Delete(0), EStringListError);
}

TEST(StringList, SortedListPlacesEachAdditionWithTheOwnersComparison) {
    TStringList list;
    // Compare by length only, so equal keys show where ties go.
    list.SetCompare([](const std::string& a, const std::string& b) { return int(a.size()) - int(b.size()); });
    // From here on Add picks the place and returns it. "ccc" goes to 0, the shorter "a" goes
    // before it at 0, "bb" lands between them at 1, and "xx" ties with "bb" and follows it at 2.
    list.SetSorted(true);
    EXPECT_EQ(list.Add("ccc"), 0);
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.Add("bb"), 1);
    EXPECT_EQ(list.Add("xx"), 2) << "after the equal line already there";
    EXPECT_EQ(list.Text(), "a\r\nbb\r\nxx\r\nccc\r\n");
    // Insert and Put name a position themselves and could break the order, so a sorted list
    // refuses both.
    EXPECT_THROW(list.Insert(0, "q"), EStringListError);
    EXPECT_THROW(list.Put(0, "q"), EStringListError);
}

TEST(StringList, SubclassesSeeSortedAdditionsThroughInsertAndChangesAreReported) {
    struct Watched final : TStringList {
        std::vector<int> inserts;
        // The base call comes first so that an insertion it refuses throws before the index is
        // recorded.
        void Insert(int index, const std::string& s) override {
            TStringList::Insert(index, s);
            inserts.push_back(index);
        }
    } list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    list.SetSorted(true);
    list.Add("m");
    list.Add("a");
    list.Add("z");
    // Add finds the place and then goes through the virtual Insert: "m" into the empty list at 0,
    // "a" before it at 0, "z" at the end at 2. A subclass that overrides Insert alone therefore
    // sees sorted additions as well.
    EXPECT_EQ(list.inserts, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(changes, 3);
    EXPECT_THROW(list.Insert(0, "b"), EStringListError) << "only Add may place lines in a sorted list";
    // Between BeginUpdate and EndUpdate the three edits are only noted, and EndUpdate sends a
    // single notice for them all.
    list.BeginUpdate();
    list.Delete(0);
    list.Add("q");
    list.Clear();
    EXPECT_EQ(changes, 3) << "nothing while updating";
    list.EndUpdate();
    EXPECT_EQ(changes, 4) << "once at the end";
    list.Clear();
    EXPECT_EQ(changes, 4) << "clearing an empty list changes nothing";
}

// One update also when it fails: a line that cannot be placed fails the whole text, and the
// list is left neither updating nor placing sorted lines; a change notice that fails at the end
// of the update reaches the caller.
TEST(StringList, AFailedUpdateStillEnds) {
    struct Refusing final : TStringList {
        void Insert(int index, const std::string& s) override {
            // Throwing ahead of the base call makes the failure fall in the middle of a sorted
            // addition, while Add has lifted the ban on Insert.
            if (s == "bad") throw EStringListError("refused");
            TStringList::Insert(index, s);
        }
    } list;
    list.SetSorted(true);
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    // "b" is placed and "bad" throws, so "a" is not reached. The update must still be closed on
    // the way out, or the count would stay above zero and later changes would go unreported.
    EXPECT_THROW(list.SetText("b\nbad\na"), EStringListError);
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_EQ(changes, 1) << "the update's one notice";
    // A ban that stayed lifted after the failed addition would let this call through.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError) << "only Add may place lines in a sorted list";

    list.OnChange = [](TObject*) { throw base::Exception("notice failed"); };
    // Here the text itself is fine and the notice sent at the end of the update throws, so the
    // count must already be back at zero by then.
    EXPECT_THROW(list.SetText("c"), base::Exception);
    EXPECT_EQ(list.UpdateCount(), 0);
}

// SetSorted also orders the lines already present. By length, "b" and "c" come first and "dd"
// stays before "aa" as loaded; an alphabetical tie-break would swap the last two.
TEST(StringList, SortingAnExistingListIsStable) {
    TStringList list;
    list.SetText("dd\nb\naa\nc");
    list.SetCompare([](const std::string& a, const std::string& b) { return int(a.size()) - int(b.size()); });
    list.SetSorted(true);
    EXPECT_EQ(list.Text(), "b\r\nc\r\ndd\r\naa\r\n");
}

TEST(StringList, ObjectsTravelWithTheirLines) {
    TStringList list;
    TObject tag;
    list.Add("x");
    // The tag lives on the stack, so the list must treat the pointer as borrowed and not delete
    // it.
    list.AddObject("y", &tag);
    EXPECT_EQ(list.GetObject(0), nullptr);
    EXPECT_EQ(list.GetObject(1), &tag);
    // The new first line moves "y" from 1 to 2, and its object has to move along. Lines added
    // without an object report null.
    list.Insert(0, "w");
    EXPECT_EQ(list.GetObject(2), &tag);
    EXPECT_THROW(list.GetObject(3), EStringListError);
}

// Options files as editors save them, read through the file system.
class OptionsFile : public ::testing::Test {
protected:
    // Each call writes the same file name and returns its path, so a later call in one test
    // replaces the earlier contents.
    std::string Write(const std::string& bytes) { return temp_.File("Options.opt", bytes); }
    // The number on line i, or nullopt.
    static std::optional<std::int32_t> Number(const TStrings& lines, int i) {
        // Line gives empty text past the end and TryStrToInt refuses empty text, so a missing line
        // and a malformed one both come out as nullopt.
        std::int32_t v = 0;
        return TryStrToInt(lines.Line(i), v) ? std::optional<std::int32_t>(v) : std::nullopt;
    }
    support::TempFolder temp_{"vcl-lines"};
    const std::string folder_ = temp_.Path();
};

TEST_F(OptionsFile, EveryLineEndReadsTheSame) {
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        TStringList lines;
        // The fourth line carries leading spaces and a hex prefix, so the check on index 3 covers
        // the number format and the line split together.
        lines.LoadFromFile(Write(std::string("fade") + eol + "2500" + eol + "first" + eol + "  $9C4" + eol));
        EXPECT_EQ(Number(lines, 1), 2500);
        EXPECT_EQ(Number(lines, 3), 2500);
        EXPECT_EQ(Number(lines, 4), std::nullopt) << "past the end: the empty text";
    }
}

TEST_F(OptionsFile, ByteOrderMarkOnlyChangesLineZero) {
    TStringList lines;
    // The mark sticks to "5000" and makes it unreadable as a number. The literal is split after
    // the mark because a hex escape would otherwise swallow the digits behind it. The blank line
    // counts, which puts 700 at index 3.
    lines.LoadFromFile(Write("\xEF\xBB\xBF" "5000\r\n1500\r\n\r\n700\r\n"));
    EXPECT_EQ(Number(lines, 0), std::nullopt);
    EXPECT_EQ(Number(lines, 1), 1500);
    EXPECT_EQ(Number(lines, 3), 700);
}

TEST_F(OptionsFile, SixteenBitTextEndsAtItsFirstZeroByte) {
    const std::u16string text = u"\uFEFFcomment\r\n2500\r\nx\r\n1500\r\n";
    std::string bytes;
    // The low byte goes first, giving little-endian text: the mark becomes FF FE and 'c' becomes
    // 63 00. Reading stops at that 00, so one line of three bytes remains and the numbers further
    // down are lost.
    for (char16_t ch : text) bytes += char(ch & 0xFF), bytes += char(ch >> 8);
    TStringList lines;
    lines.LoadFromFile(Write(bytes));
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.Line(0), "\xFF\xFE" "c");
    EXPECT_EQ(Number(lines, 1), std::nullopt);
    EXPECT_EQ(Number(lines, 3), std::nullopt);
}

TEST_F(OptionsFile, MissingFileRaisesTheOpenErrorAndKeepsTheLines) {
    TStringList lines;
    // Loading has to open the file before it clears the list; otherwise this line would be gone
    // after the failure.
    lines.SetText("kept");
    const std::string path = folder_ + "/none.opt";
    try {
        lines.LoadFromFile(path);
        FAIL() << "no error";
    } catch (const kernel::EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". The system cannot find the file specified.");
    }
    EXPECT_EQ(lines.Text(), "kept\r\n");
}

}  // namespace
}  // namespace vcl
