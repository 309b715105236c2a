// The system's file-name pattern match. Names and patterns are UTF-8; letters compare by their
// simple upper-case mapping, and '?' stands for one character, not one byte. Bytes that are not
// valid UTF-8 stand for themselves.
//
// The system's own rules, kept here:
//  - '?' matches one character, but never a '.', and matches nothing where the name is at a '.'
//    or at its end: "a?.txt" matches "a.txt", "???.jpg" matches "ab.jpg", "a?b" not "a.b";
//  - a trailing ".*" also matches a name without an extension, so "*.*" matches every name;
//  - a trailing '.' asks for a name without an extension ("*." matches "readme", not "a.b");
//  - "." and ".." match only "*" and "*.*".
#include <unicode/uchar.h>

#include <vector>

#include "platform/kernel/FileSearch.h"

namespace kernel {

namespace {

constexpr char32_t kStar = 0x110000;  // outside Unicode: a '*' of the pattern
constexpr char32_t kAnyOne = 0x110001;  // a '?' of the pattern
constexpr char32_t kRawByte = 0x110100;  // + byte: a byte that is not valid UTF-8

// Decodes and folds to upper case; with `wildcards`, '*' and '?' become kStar and kAnyOne.
std::vector<char32_t> Characters(std::string_view text, bool wildcards) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (wildcards && (b == '*' || b == '?')) {
            out.push_back(b == '*' ? kStar : kAnyOne);
            ++i;
            continue;
        }
        int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < length; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        const bool overlong = (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (length == 0 || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kRawByte + b);
            ++i;
            continue;
        }
        out.push_back(static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp))));
        i += static_cast<std::size_t>(length);
    }
    return out;
}

bool Match(const std::vector<char32_t>& name, const std::vector<char32_t>& pattern) {
    const std::size_t n = name.size(), p = pattern.size();
    // at[j * (n + 1) + i]: name from i on matches pattern from j on; filled from the ends back.
    std::vector<char> at((n + 1) * (p + 1), 0);
    const auto cell = [&](std::size_t i, std::size_t j) -> char& { return at[j * (n + 1) + i]; };
    cell(n, p) = 1;
    for (std::size_t j = p; j-- > 0;) {
        for (std::size_t i = n + 1; i-- > 0;) {
            const char32_t c = pattern[j];
            bool ok;
            if (c == kStar) {
                ok = cell(i, j + 1) || (i < n && cell(i + 1, j));
            } else if (c == kAnyOne) {
                ok = (i < n && name[i] != U'.' && cell(i + 1, j + 1)) || ((i == n || name[i] == U'.') && cell(i, j + 1));
            } else {
                ok = i < n && name[i] == c && cell(i + 1, j + 1);
            }
            cell(i, j) = ok ? 1 : 0;
        }
    }
    return cell(0, 0) != 0;
}

bool HasDot(std::string_view name) { return name.find('.') != std::string_view::npos; }

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (name == "." || name == "..") return pattern == "*" || pattern == "*.*";
    const auto nameChars = Characters(name, false);
    if (pattern.size() >= 2 && pattern.ends_with(".*")) {
        if (Match(nameChars, Characters(pattern, true))) return true;
        return !HasDot(name) && Match(nameChars, Characters(pattern.substr(0, pattern.size() - 2), true));
    }
    if (!pattern.empty() && pattern.back() == '.' && pattern.find_first_not_of('.') != std::string_view::npos)
        return !HasDot(name) && Match(nameChars, Characters(pattern.substr(0, pattern.size() - 1), true));
    return Match(nameChars, Characters(pattern, true));
}

}  // namespace kernel
