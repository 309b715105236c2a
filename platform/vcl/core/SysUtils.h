#pragma once
// The component library's text helpers: the integer format every options value is read with,
// and message formatting. (File-name pieces are platform/kernel/Paths.h; EConvertError and
// SameText come with Classes.h.)
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "platform/vcl/core/Classes.h"

namespace vcl {

// The integer format: leading spaces (32 only), one optional sign, then decimal digits
// (-2147483648 .. 2147483647) or a hexadecimal prefix ($ x X 0x 0X) and hex digits; the value
// must be at most 0FFFFFFF before each hex digit is taken in and gives the 32-bit pattern,
// negated for '-'. Nothing may follow the last digit.
bool TryStrToInt(std::string_view text, std::int32_t& value);
// As TryStrToInt; raises EConvertError "'%s' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::string IntToStr(std::int64_t value);

// One argument of Format: text or a number.
class FormatArg {
public:
    FormatArg(std::string_view s) : value_(std::string(s)) {}
    FormatArg(const std::string& s) : value_(s) {}
    FormatArg(const char* s) : value_(std::string(s ? s : "")) {}
    FormatArg(int v) : value_(std::int64_t(v)) {}
    FormatArg(long v) : value_(std::int64_t(v)) {}
    FormatArg(long long v) : value_(std::int64_t(v)) {}
    FormatArg(unsigned v) : value_(std::int64_t(v)) {}
    FormatArg(unsigned long v) : value_(std::int64_t(v)) {}
    FormatArg(unsigned long long v) : value_(std::int64_t(v)) {}
    const std::variant<std::string, std::int64_t>& Value() const { return value_; }

private:
    std::variant<std::string, std::int64_t> value_;
};

// printf-like: %s (text), %d (number), %u, %x / %X (hex of the 32-bit pattern), %%. A directive
// that does not match its argument, or too few arguments, raises EConvertError.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

// ASCII-only case mapping; other bytes pass unchanged.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

}  // namespace vcl
