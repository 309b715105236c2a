// The integer format options values are read with, and message formatting.
#include <gtest/gtest.h>

#include <optional>

#include "platform/vcl/core/SysUtils.h"

namespace vcl {
namespace {

struct NumberCase {
    const char* text;
    std::optional<std::int32_t> value;  // nullopt: not a number
};

// googletest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of NumberCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, ReadsExactlyTheValuesTheFormatAllows) {
    const NumberCase& c = GetParam();
    // A start value that no row expects, so a failed read that still wrote to the target would
    // show.
    std::int32_t v = 12345;
    const bool ok = TryStrToInt(c.text, v);
    // This must stop the test on a mismatch, since the next check dereferences the optional and
    // would do so on an empty one.
    ASSERT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
    if (ok) EXPECT_EQ(v, *c.value) << '"' << c.text << '"';
    else EXPECT_EQ(v, 12345) << "a failed read leaves the target alone";
}

// Hex digits fill 32 bits that are then read as signed, and the minus applies afterwards:
// $FFFFFFFF is -1, so -$FFFFFFFF is 1. Leading zeros cost nothing: before its ninth digit
// $0FFFFFFFF stands at 0FFFFFFF, which still has room for one more, while $100000000 stands at
// 10000000 and is refused. Decimal text is held to the signed limits instead, so 2147483648 fails
// but -2147483648 passes.
INSTANTIATE_TEST_SUITE_P(Table, NumberFormat, ::testing::Values(
    // Decimal, signs, leading zeros and spaces.
    NumberCase{"2500", 2500}, NumberCase{"  2500", 2500}, NumberCase{"+2500", 2500},
    NumberCase{"-2500", -2500}, NumberCase{"-0", 0}, NumberCase{"0", 0}, NumberCase{"007", 7},
    NumberCase{" -12", -12}, NumberCase{"1500", 1500},
    // The 32-bit limits.
    NumberCase{"2147483647", 2147483647}, NumberCase{"2147483648", std::nullopt},
    NumberCase{"-2147483648", std::numeric_limits<std::int32_t>::min()}, NumberCase{"-2147483649", std::nullopt},
    NumberCase{"+2147483647", 2147483647}, NumberCase{"00000000002147483647", 2147483647},
    NumberCase{"99999999999999999999", std::nullopt},
    // Hexadecimal with every prefix.
    NumberCase{"$9C4", 2500}, NumberCase{"x9C4", 2500}, NumberCase{"X9C4", 2500}, NumberCase{"0x9C4", 2500},
    NumberCase{"0X9c4", 2500}, NumberCase{"-$9C4", -2500}, NumberCase{" +0x10", 16},
    NumberCase{"$FFFFFFFF", -1}, NumberCase{"$80000000", std::numeric_limits<std::int32_t>::min()},
    NumberCase{"-$FFFFFFFF", 1}, NumberCase{"$7FFFFFFF", 2147483647}, NumberCase{"$0FFFFFFFF", -1},
    NumberCase{"$000000000001", 1},
    // Nine significant hex digits: the value passes 0FFFFFFF before the ninth.
    NumberCase{"$100000000", std::nullopt}, NumberCase{"$1FFFFFFFF", std::nullopt},
    // Not numbers.
    NumberCase{"", std::nullopt}, NumberCase{"   ", std::nullopt}, NumberCase{"+", std::nullopt},
    NumberCase{"-", std::nullopt}, NumberCase{"$", std::nullopt}, NumberCase{"x", std::nullopt},
    NumberCase{"0x", std::nullopt}, NumberCase{"-$", std::nullopt}, NumberCase{"2500 ", std::nullopt},
    NumberCase{"2500\t", std::nullopt}, NumberCase{"\t2500", std::nullopt}, NumberCase{"2.5", std::nullopt},
    NumberCase{"2500ms", std::nullopt}, NumberCase{"+-1", std::nullopt}, NumberCase{"--1", std::nullopt},
    NumberCase{"- 1", std::nullopt}, NumberCase{"$-1", std::nullopt}, NumberCase{"0x0x1", std::nullopt},
    NumberCase{"$G", std::nullopt}, NumberCase{"12a", std::nullopt}, NumberCase{"1e3", std::nullopt},
    NumberCase{"00x1", std::nullopt}, NumberCase{"0$1", std::nullopt}));

// Where TryStrToInt reports failure by its result, StrToInt throws, and the message quotes the
// whole input, not just the part that could not be read.
TEST(StrToInt, RaisesTheConversionErrorWithTheText) {
    EXPECT_EQ(StrToInt("0x9C4"), 2500);
    try {
        StrToInt("25 ms");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'25 ms' is not a valid integer value");
    }
}

TEST(Format, FillsDirectivesAndRejectsMismatches) {
    EXPECT_EQ(Format("JPEG error #%d", {53}), "JPEG error #53");
    EXPECT_EQ(Format("Unknown picture file extension (.%s)", {"jpg]"}), "Unknown picture file extension (.jpg])");
    // %u shows the 32 bits of -1 as unsigned, 4294967295. The case of the x picks the case of the
    // hex digits, and a doubled percent sign gives one.
    EXPECT_EQ(Format("%s=%u %x %X 100%%", {"v", -1, 255, 255}), "v=4294967295 ff FF 100%");
    // The four failures are text for a number, a number for text, an argument too few and an
    // unknown directive letter.
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s", {1}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
    // The LL suffix gives IntToStr a 64-bit argument, so the lowest 32-bit value is written
    // without relying on int.
    EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
}

}  // namespace
}  // namespace vcl
