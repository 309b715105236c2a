// Text output: TextOut, DrawText, extents and metrics. Glyphs come monochrome from the font
// cache; their ink is drawn as one-pixel-high FillRect runs with a single solid brush of the
// DC's text colour, so origin, clip and every pixel format behave as for any other drawing.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/FontCache.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"

namespace gdi {
namespace {

constexpr int kTabChars = 8;  // expanded tab stops, in average character widths

// One character of a laid-out line; `underline` marks the character after an '&' prefix.
struct Char {
    char32_t code;
    bool underline;
};
using Line = std::vector<Char>;

// UTF-8 to code points; a malformed sequence gives U+FFFD for its first byte and goes on.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b < 0x80) { cp = b; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; min = 0x10000; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = i + std::size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// A live DC always has a font selected; no font means no (or a deleted) DC.
FontFace* FaceOf(HDC dc) {
    HFONT font = dc ? GetCurrentFont(dc) : nullptr;
    if (!font) return nullptr;
    return FontCache::Instance().FaceFor(FontOf(font));
}

// Where the pen goes after `c` when it stands at `pen` (relative to the line's start).
int Advance(FontFace& face, char32_t c, int pen, bool expandTabs) {
    if (c == U'\t' && expandTabs) {
        const int stop = kTabChars * face.Metrics().aveCharWidth;
        return (pen / stop + 1) * stop;
    }
    if (IsControl(c)) return pen;
    return pen + face.Glyph(c).advance;
}

int LineWidth(FontFace& face, const Line& line, bool expandTabs) {
    int pen = 0;
    for (const Char& c : line) pen = Advance(face, c.code, pen, expandTabs);
    return pen;
}

// Draws one line with its cell's top-left at (x, y): the bk colour first when OPAQUE, then
// the ink of every glyph, then the underlines of prefixed characters.
void DrawLine(HDC dc, FontFace& face, int x, int y, const Line& line, bool expandTabs, HBRUSH ink) {
    const FontMetrics& m = face.Metrics();
    if (GetBkMode(dc) == OPAQUE) {
        const OwnedObject<HBRUSH> bk(CreateSolidBrush(GetBkColor(dc)));
        const int width = LineWidth(face, line, expandTabs);
        if (width > 0) FillRect(dc, {x, y, x + width, y + m.height}, bk.get());
    }
    const int baseline = y + m.ascent;
    int pen = 0;
    for (const Char& c : line) {
        const int next = Advance(face, c.code, pen, expandTabs);
        if (!IsControl(c.code)) {
            const GlyphBitmap& g = face.Glyph(c.code);
            const int gx = x + pen + g.left;
            const int gy = baseline - g.top;
            for (int row = 0; row < g.height; ++row) {
                const std::uint8_t* bits = g.bits.data() + std::size_t(row) * std::size_t(g.width);
                int col = 0;
                while (col < g.width) {
                    if (!bits[col]) { ++col; continue; }
                    const int start = col;
                    while (col < g.width && bits[col]) ++col;
                    FillRect(dc, {gx + start, gy + row, gx + col, gy + row + 1}, ink);
                }
            }
        }
        if (c.underline && next > pen) {
            const int uy = std::min(baseline + 1, y + m.height - 1);
            FillRect(dc, {x + pen, uy, x + next, uy + 1}, ink);
        }
        pen = next;
    }
}

Line PlainLine(const std::u32string& text) {
    Line line;
    line.reserve(text.size());
    for (char32_t c : text) line.push_back({c, false});
    return line;
}

// "&x" marks x for underlining, "&&" is a literal '&'; a lone '&' at the end stays as it is.
Line ApplyPrefixes(const std::u32string& text) {
    Line out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'&' && i + 1 < text.size()) {
            ++i;
            out.push_back({text[i], text[i] != U'&'});
        } else {
            out.push_back({text[i], false});
        }
    }
    return out;
}

// Paragraphs at "\r\n", "\n" and "\r".
std::vector<Line> SplitParagraphs(const Line& text) {
    std::vector<Line> out(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].code;
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1].code == U'\n') ++i;
            out.emplace_back();
        } else {
            out.back().push_back(text[i]);
        }
    }
    return out;
}

// Breaks a paragraph into lines no wider than `width`: after the last space that still fits,
// or inside a word that alone is too wide (at least one character a line). Spaces at a break
// are dropped; spaces may hang past the edge.
void WrapParagraph(FontFace& face, const Line& para, int width, bool expandTabs, std::vector<Line>& out) {
    std::size_t i = 0;
    const std::size_t n = para.size();
    if (n == 0) {
        out.emplace_back();
        return;
    }
    while (i < n) {
        int pen = 0;
        std::size_t j = i;
        std::size_t lastSpace = n;  // none
        while (j < n) {
            const bool space = para[j].code == U' ';
            const int next = Advance(face, para[j].code, pen, expandTabs);
            if (!space && next > width && j > i) break;
            if (space) lastSpace = j;
            pen = next;
            ++j;
        }
        std::size_t end = j;  // the rest fits, or a word breaks at j
        std::size_t resume = j;
        if (j < n && lastSpace != n) {
            end = lastSpace;
            resume = lastSpace + 1;
            while (end > i && para[end - 1].code == U' ') --end;
        }
        out.emplace_back(para.begin() + std::ptrdiff_t(i), para.begin() + std::ptrdiff_t(end));
        i = resume;
        while (i < n && para[i].code == U' ') ++i;
    }
}

// Shortens a line that is wider than `width` to the longest start that fits with "...".
void EndEllipsis(FontFace& face, Line& line, int width, bool expandTabs) {
    if (LineWidth(face, line, expandTabs) <= width) return;
    const Line dots = {{U'.', false}, {U'.', false}, {U'.', false}};
    while (!line.empty()) {
        line.pop_back();
        Line candidate = line;
        candidate.insert(candidate.end(), dots.begin(), dots.end());
        if (LineWidth(face, candidate, expandTabs) <= width) {
            line = std::move(candidate);
            return;
        }
    }
    line = dots;
}

}  // namespace

bool TextOut(HDC dc, int x, int y, std::string_view text) {
    FontFace* face = FaceOf(dc);
    if (!face) return false;
    const OwnedObject<HBRUSH> ink(CreateSolidBrush(GetTextColor(dc)));
    DrawLine(dc, *face, x, y, PlainLine(DecodeUtf8(text)), false, ink.get());
    return true;
}

bool GetTextExtentPoint32(HDC dc, std::string_view text, SIZE* size) {
    FontFace* face = FaceOf(dc);
    if (!face || !size) return false;
    size->cx = LineWidth(*face, PlainLine(DecodeUtf8(text)), false);
    size->cy = face->Metrics().height;
    return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    FontFace* face = FaceOf(dc);
    if (!face || !tm) return false;
    const FontMetrics& m = face->Metrics();
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    return true;
}

int DrawText(HDC dc, std::string_view text, RECT* r, unsigned format) {
    FontFace* face = FaceOf(dc);
    if (!face || !r) return 0;
    if (text.empty()) {
        if (format & DT_CALCRECT) {
            r->right = r->left;
            r->bottom = r->top;
        }
        return 0;
    }
    const FontMetrics& m = face->Metrics();
    const bool expandTabs = (format & DT_EXPANDTABS) != 0;
    const bool single = (format & DT_SINGLELINE) != 0;
    const int width = r->right - r->left;

    const std::u32string decoded = DecodeUtf8(text);
    const Line all = (format & DT_NOPREFIX) ? PlainLine(decoded) : ApplyPrefixes(decoded);

    std::vector<Line> lines;
    if (single) {
        // Line breaks do not break a single line; they draw as nothing.
        lines.emplace_back();
        for (const Char& c : all)
            if (c.code != U'\r' && c.code != U'\n') lines.back().push_back(c);
    } else {
        for (const Line& para : SplitParagraphs(all)) {
            if (format & DT_WORDBREAK) WrapParagraph(*face, para, width, expandTabs, lines);
            else lines.push_back(para);
        }
    }
    if ((format & DT_END_ELLIPSIS) && !(format & DT_WORDBREAK))
        for (Line& line : lines) EndEllipsis(*face, line, width, expandTabs);

    const int height = int(lines.size()) * m.height;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines) widest = std::max(widest, LineWidth(*face, line, expandTabs));
        r->right = r->left + widest;
        r->bottom = r->top + height;
        return height;
    }

    int top = r->top;
    if (single && (format & DT_VCENTER)) top = r->top + (r->bottom - r->top - m.height) / 2;
    else if (single && (format & DT_BOTTOM)) top = r->bottom - m.height;

    {
        std::optional<SavedDC> clipped;
        if (!(format & DT_NOCLIP)) {
            clipped.emplace(dc);
            IntersectClipRect(dc, r->left, r->top, r->right, r->bottom);
        }
        const OwnedObject<HBRUSH> ink(CreateSolidBrush(GetTextColor(dc)));
        int y = top;
        for (const Line& line : lines) {
            const int w = LineWidth(*face, line, expandTabs);
            int x = r->left;
            if (format & DT_CENTER) x = r->left + (width - w) / 2;
            else if (format & DT_RIGHT) x = r->right - w;
            DrawLine(dc, *face, x, y, line, expandTabs, ink.get());
            y += m.height;
        }
    }
    // As Win32 has it: with vertical alignment the answer is the bottom of the text from r.top.
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return top - r->top + height;
    return height;
}

}  // namespace gdi
