// The options file as the show reads it: the bytes split into lines (Memo1's lines), every line
// read the way the show reads one (at most 4096 characters) and converted to a number. Beyond
// not crashing, what a list of lines and the number format promise must hold: no line holds a
// line break, joining the lines and splitting them again gives them back, StrToInt agrees with
// TryStrToInt, and a number read is read again from its own decimal text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/core/Strings.h"
#include "platform/vcl/core/SysUtils.h"

namespace {

void Check(bool promise) {
    if (!promise) __builtin_trap();
}

void CheckNumber(const std::string& line) {
    std::int32_t value = 0;
    const bool number = vcl::TryStrToInt(line, value);
    try {
        const std::int32_t converted = vcl::StrToInt(line);
        Check(number && converted == value);
    } catch (const vcl::EConvertError&) {
        Check(!number);
    }
    if (!number) return;
    std::int32_t again = 0;
    Check(vcl::TryStrToInt(vcl::IntToStr(value), again) && again == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vcl::TStringList lines;
    lines.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i <= lines.Count(); ++i) {
        const std::string line = lines.Line(i);
        Check(line.find_first_of("\r\n") == std::string::npos);
        Check(line.size() <= vcl::kMaxLineLength);
        CheckNumber(line);
    }
    vcl::TStringList again;
    again.SetText(lines.Text());
    Check(again.Count() == lines.Count());
    for (int i = 0; i < lines.Count(); ++i) Check(again.Get(i) == lines.Get(i));
    return 0;
}
