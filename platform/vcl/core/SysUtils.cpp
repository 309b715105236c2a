/*
 * Converts between text and integers, fills message templates and maps ASCII case. Parsing works
 * in unsigned arithmetic and checks limits before or right after each digit, so out-of-range input
 * is refused without overflowing. The throwing conversion wraps the non-throwing one and builds
 * its message with the formatter, whose arguments arrive already reduced to either a string or a
 * 64-bit integer.
 */
#include "platform/vcl/core/SysUtils.h"

#include <cstdio>

namespace vcl {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

// On false, value is left untouched, so a caller may preload a default.
bool TryStrToInt(std::string_view s, std::int32_t& value) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    // The prefix comes after the sign, so "-$10" gives -16.
    if (i < n && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == n) return false;  // nothing, a sign alone or a prefix alone

    if (hex) {
        std::uint32_t v = 0;
        for (; i < n; ++i) {
            const int d = HexDigit(s[i]);
            // A value above 0FFFFFFF has no room for another digit. "$FFFFFFFF" passes and gives
            // -1, "$100000000" fails at its ninth digit, and leading zeros do not count against
            // the limit.
            if (d < 0 || v > 0x0FFFFFFFu) return false;
            v = v * 16 + std::uint32_t(d);
        }
        // The 32-bit pattern, negated in two's complement for '-'.
        value = std::int32_t(negative ? 0u - v : v);
        return true;
    }

    std::uint64_t v = 0;
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + std::uint64_t(s[i] - '0');
        // The bound is one above the largest positive value, to let "-2147483648" through; the
        // check after the loop refuses it without the minus sign.
        if (v > 2147483648u) return false;  // also keeps v far from overflowing
    }
    if (!negative && v > 2147483647u) return false;
    // Negating as unsigned avoids signed overflow for -2147483648.
    value = std::int32_t(negative ? 0u - std::uint32_t(v) : std::uint32_t(v));
    return true;
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t v = 0;
    if (!TryStrToInt(text, v)) throw EConvertError(Format("'%s' is not a valid integer value", {text}));
    return v;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

// Arguments are consumed left to right, one for each directive except %%; surplus ones are
// ignored. Widths and precisions are not supported: "%5d" throws, since '5' is taken as the
// directive.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    auto next = args.begin();
    auto fail = [&]() -> EConvertError {
        return EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // A lone % at the end of the format is an error.
        if (++i == format.size()) throw fail();
        const char d = format[i];
        if (d == '%') {
            out += '%';
            continue;
        }
        if (next == args.end()) throw fail();
        const auto& v = next->Value();
        ++next;
        if (d == 's') {
            if (!std::holds_alternative<std::string>(v)) throw fail();
            out += std::get<std::string>(v);
            continue;
        }
        if (!std::holds_alternative<std::int64_t>(v)) throw fail();
        const std::int64_t n = std::get<std::int64_t>(v);
        // Room enough for the longest result, a signed 64-bit decimal of 20 characters and its
        // terminator.
        char buf[32];
        switch (d) {
        case 'd': std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n)); break;
        // Only the low 32 bits count here and for hex, so -1 prints as 4294967295, while %d prints
        // the full 64-bit value.
        case 'u': std::snprintf(buf, sizeof buf, "%u", unsigned(std::uint32_t(n))); break;
        case 'x': std::snprintf(buf, sizeof buf, "%x", unsigned(std::uint32_t(n))); break;
        case 'X': std::snprintf(buf, sizeof buf, "%X", unsigned(std::uint32_t(n))); break;
        default: throw fail();
        }
        out += buf;
    }
    return out;
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AsciiUpper(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AsciiLower(c);
    return r;
}

}  // namespace vcl
