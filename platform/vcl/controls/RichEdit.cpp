// TCustomRichEdit: the text's layout in lines, its rendering (on screen and for EM_FORMATRANGE),
// the formatting rectangle and scrolling.
#include "platform/vcl/controls/ComCtrls.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/gdi/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kLineStepX = 8;  // a horizontal line step, in pixels

// In UTF-8 the second and later bytes of a character have the form 10xxxxxx; a byte without it
// starts a character.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters (code points) of UTF-8 text.
int Chars(std::string_view s) {
    return int(std::count_if(s.begin(), s.end(), [](char c) { return !Continuation(c); }));
}

// Index of the character after the one at i, or the size at the end. The first step is
// unconditional, so i must lie inside the text and the result is always larger than i.
std::size_t NextChar(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && Continuation(s[i])) ++i;
    return i;
}

int Extent(gdi::HDC dc, std::string_view s) {
    base::SIZE size{};
    gdi::GetTextExtentPoint32(dc, s, &size);
    return size.cx;
}

// A paragraph broken into lines no wider than `width` (measured on dc): words go on a line while
// they fit, spaces after a word stay with it, and a word wider than a line on its own is broken
// between characters (at least one a line).
std::vector<std::string> Wrap(gdi::HDC dc, std::string_view p, int width) {
    // The lines put together give back the paragraph byte for byte, spaces included, which Lay
    // relies on when it counts characters. With room for five equal characters, "ab cd ef" becomes
    // "ab cd " and "ef".
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < p.size()) {
        // The line so far is [i, end), and end stands at the start of the next word to try.
        std::size_t end = i;
        while (end < p.size()) {
            std::size_t wordEnd = end;
            while (wordEnd < p.size() && p[wordEnd] != ' ') ++wordEnd;
            std::size_t spaceEnd = wordEnd;
            while (spaceEnd < p.size() && p[spaceEnd] == ' ') ++spaceEnd;
            // Measured without the spaces after the word, so those may hang over the right edge
            // without forcing a break.
            if (Extent(dc, p.substr(i, wordEnd - i)) <= width) {
                end = spaceEnd;
                continue;
            }
            // Nothing has been taken yet, so this word alone is too wide. The first character is
            // accepted unmeasured, which keeps the outer loop moving even when width is smaller
            // than one character.
            if (end == i) {
                std::size_t k = NextChar(p, i);
                while (k < wordEnd) {
                    const std::size_t next = NextChar(p, k);
                    if (Extent(dc, p.substr(i, next - i)) > width) break;
                    k = next;
                }
                end = k;
            }
            break;
        }
        out.emplace_back(p.substr(i, end - i));
        i = end;
    }
    // An empty paragraph still takes up one line.
    if (out.empty()) out.emplace_back();
    return out;
}

// The 64-bit parameter keeps the product from overflowing int before the division: 720 twips at 96
// dpi give 48 pixels.
int FromTwips(std::int64_t twips, int dpi) { return int(twips * dpi / kTwipsPerInch); }

}  // namespace

// The text broken into lines for one font, device and width. Positions count characters, not
// bytes, and run through the whole text, so they can be exchanged with callers as EM_FORMATRANGE
// positions. It holds a copy of the text and must be built again when the text or the font
// changes.
struct TCustomRichEdit::Layout {
    struct Line {
        int cp = 0;  // its first character
        std::string text;
    };
    std::vector<Line> lines;
    int length = 0;  // the whole text's characters, one for each break between paragraphs
    int lineHeight = 0;
    int width = 0;   // of the widest line

    // Which lines a rendering draws.
    enum class Fit { WholeLines, Visible };

    // The lines from the one holding `from` up to `to` (a character position), the first with its
    // top-left at (left, top), one line height apart, while they fit above `bottom`; drawn on dc
    // when `draw`. Answers the first character not drawn.
    int Render(gdi::HDC dc, const TFont& font, int left, int top, int bottom, int from, int to, Fit fit, bool draw) const {
        // Ends on the last line that starts at or before from; a position past the text stays on
        // the last line.
        std::size_t first = 0;
        while (first + 1 < lines.size() && lines[first + 1].cp <= from) ++first;
        gdi::SavedDC saved(dc);
        gdi::SelectObject(dc, font.Handle());
        gdi::SetTextColor(dc, ColorToRGB(font.Color()));
        gdi::SetBkMode(dc, gdi::TRANSPARENT);
        int y = top;
        for (std::size_t i = first; i < lines.size(); ++i) {
            const Line& line = lines[i];
            // With a line height of 16 and bottom at 40, the line at y 32 would end at 48:
            // WholeLines leaves it for the next page, Visible draws it cut off.
            const bool fits = fit == Fit::WholeLines ? y + lineHeight <= bottom : y < bottom;
            // The limit is tested against the line's start, so a line that begins before to is
            // drawn whole. The returned position is where the next page should start.
            if (line.cp >= to || !fits) return line.cp;
            // With draw false the same steps run without output, so a measuring pass gives the
            // same answer as the drawing one.
            if (draw && !line.text.empty()) gdi::TextOut(dc, left, y, line.text);
            y += lineHeight;
        }
        return length;
    }
};

TClass TCustomRichEdit::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TCustomRichEdit, TCustomMemo>("TCustomRichEdit")
                                       .Property("Font", &TCustomRichEdit::Font)
                                       .Message(user::EM_GETRECT, &TCustomRichEdit::EMGetRect)
                                       .Message(user::EM_FORMATRANGE, &TCustomRichEdit::EMFormatRange)
                                       .Message(user::WM_HSCROLL, &TCustomRichEdit::WMHScroll)
                                       .Message(user::WM_VSCROLL, &TCustomRichEdit::WMVScroll)
                                       .Message(user::WM_SIZE, &TCustomRichEdit::WMSize)
                                       .Build();
    return &info;
}

TClass TRichEdit::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TRichEdit, TCustomRichEdit>("TRichEdit").Build();
    return &info;
}

TCustomRichEdit::TCustomRichEdit(TComponent* owner) : TCustomMemo(owner), font_(std::make_unique<TFont>()) {
    // A new font changes all widths and heights, so it takes the same path as changed text.
    font_->OnChange = TNotifyEvent([this](TObject*) { LinesChanged(); });
}

TCustomRichEdit::~TCustomRichEdit() = default;

base::RECT TCustomRichEdit::FormatRect() const {
    const base::RECT c = ClientRect();
    // One pixel of margin at the left and top; min keeps the corner inside a client area of no
    // size.
    return {std::min(1, c.right), std::min(1, c.bottom), c.right, c.bottom};
}

base::RECT TCustomRichEdit::ViewRect() const {
    const base::RECT f = FormatRect();
    const int h = HandleAllocated() ? user::GetScrollPos(HandleOrNull(), user::SB_HORZ) : 0;
    const int v = HandleAllocated() ? user::GetScrollPos(HandleOrNull(), user::SB_VERT) : 0;
    // Scrolling moves the text's rectangle the other way, and the first scrolled pixel also takes
    // the margin away. In a client area 100 wide, left is 1 unscrolled; scrolled by 10 it is 1 -
    // 10 - 1 = -10, with right at 100 - 1 - 10 = 89.
    return {f.left - h - (h != 0 ? 1 : 0), f.top - v - (v != 0 ? 1 : 0), f.right - 1 - h, f.bottom - v};
}

// Breaks the text into lines as measured on dc. A null width means no wrapping, one line for a
// paragraph. A wrapped line adds no character of its own, but a paragraph break counts as one:
// "ab" and "cde" start at 0 and 3, and the length is 6.
TCustomRichEdit::Layout TCustomRichEdit::Lay(gdi::HDC dc, const int* width) const {
    Layout l;
    gdi::SavedDC saved(dc);
    gdi::SelectObject(dc, font_->Handle());
    gdi::TEXTMETRIC tm;
    gdi::GetTextMetrics(dc, &tm);
    // At least 1, so that Render moves down with each line.
    l.lineHeight = std::max(1, tm.tmHeight);
    int cp = 0;
    for (int i = 0; i < Lines()->Count(); ++i) {
        const std::string paragraph = Lines()->Get(i);
        if (width) {
            for (std::string& text : Wrap(dc, paragraph, *width)) {
                // Counted here because text is moved into the layout two lines further down.
                const int n = Chars(text);
                l.width = std::max(l.width, Extent(dc, text));
                l.lines.push_back({cp, std::move(text)});
                cp += n;
            }
        } else {
            l.width = std::max(l.width, Extent(dc, paragraph));
            l.lines.push_back({cp, paragraph});
            cp += Chars(paragraph);
        }
        ++cp;  // the paragraph break
    }
    // The loop counts a break after the last paragraph too, which is taken off here; with no
    // paragraphs at all max keeps the length at 0.
    l.length = std::max(0, cp - 1);
    return l;
}

void TCustomRichEdit::PaintWindow(gdi::HDC dc) {
    const base::RECT v = ViewRect();
    // TCustomMemo's CreateParams sets ES_AUTOHSCROLL exactly when word wrap is off, so the
    // window's style tells whether to wrap.
    const bool wrap = !(user::GetWindowLong(HandleOrNull(), user::GWL_STYLE) & user::ES_AUTOHSCROLL);
    const int width = v.right - v.left;
    const Layout l = Lay(dc, wrap ? &width : nullptr);
    // Laid out afresh for each paint: formatCache_ belongs to the EM_FORMATRANGE device and width
    // and can't serve the screen.
    l.Render(dc, *font_, v.left, v.top, ClientRect().bottom, 0, l.length, Layout::Fit::Visible, true);
}

void TCustomRichEdit::LinesChanged() {
    // The cached lines hold the old text and font measures, so they go before anything can render
    // from them.
    formatCache_.reset();
    UpdateScrollRanges();
    TCustomMemo::LinesChanged();
}

void TCustomRichEdit::CreateWnd() {
    TCustomMemo::CreateWnd();
    // Text set before the window existed could not update the scroll bars, as UpdateScrollRanges
    // returns without a handle.
    UpdateScrollRanges();
}

void TCustomRichEdit::EMGetRect(TMessage& m) {
    if (m.LParam) *reinterpret_cast<base::RECT*>(m.LParam) = FormatRect();
    m.Result = 0;
}

void TCustomRichEdit::EMFormatRange(TMessage& m) {
    m.Result = 0;
    // A null range is the caller's sign that it has finished formatting, so the cached layout is
    // released.
    if (!m.LParam) {
        formatCache_.reset();
        return;
    }
    const auto& range = *reinterpret_cast<const user::FORMATRANGE*>(m.LParam);
    if (!range.hdc) return;
    gdi::HDC target = range.hdcTarget ? range.hdcTarget : range.hdc;
    const int dpiX = gdi::GetDeviceCaps(range.hdc, gdi::LOGPIXELSX), dpiY = gdi::GetDeviceCaps(range.hdc, gdi::LOGPIXELSY);
    const base::RECT rc{FromTwips(range.rc.left, dpiX), FromTwips(range.rc.top, dpiY), FromTwips(range.rc.right, dpiX),
                        FromTwips(range.rc.bottom, dpiY)};
    const int width = rc.width();
    // Successive pages of one width share a layout, so the next page continues at the line breaks
    // the last one ended with.
    if (!formatCache_ || formatCacheWidth_ != width) {
        formatCache_ = std::make_unique<Layout>(Lay(target, &width));
        formatCacheWidth_ = width;
    }
    const int from = std::max(0, range.chrg.cpMin);
    // A negative cpMax, as in the range 0 to -1, means up to the end of the text.
    const int to = range.chrg.cpMax < 0 ? formatCache_->length : range.chrg.cpMax;
    // WParam 0 measures without drawing. The result is the first character that didn't fit, which
    // the caller passes as cpMin for the next page.
    m.Result = formatCache_->Render(range.hdc, *font_, rc.left, rc.top, rc.bottom, from, to, Layout::Fit::WholeLines, m.WParam != 0);
}

void TCustomRichEdit::UpdateScrollRanges() {
    if (!HandleAllocated()) return;
    // Ranges are updated outside painting, so a memory device context serves for measuring.
    const gdi::MemoryDC measure;
    const base::RECT f = FormatRect();
    const base::RECT c = ClientRect();
    const bool wrap = !(user::GetWindowLong(HandleOrNull(), user::GWL_STYLE) & user::ES_AUTOHSCROLL);
    const int width = f.right - 1 - f.left;
    const Layout l = Lay(measure.get(), wrap ? &width : nullptr);
    // Both arrays are indexed by the bar constant, with SB_HORZ 0 and SB_VERT 1, so the horizontal
    // value must come first.
    const int extents[2] = {f.left + l.width, f.top + int(l.lines.size()) * l.lineHeight};
    const int pages[2] = {c.right, c.bottom};
    for (int bar : {user::SB_HORZ, user::SB_VERT}) {
        user::SCROLLINFO si;
        si.fMask = user::SIF_RANGE | user::SIF_PAGE | user::SIF_POS;
        si.nMin = 0;
        // nMax is the last position, not a count: an extent of 200 pixels gives the range 0 to
        // 199.
        si.nMax = std::max(0, extents[bar] - 1);
        si.nPage = user::UINT(std::max(0, pages[bar]));
        si.nPos = user::GetScrollPos(HandleOrNull(), bar);
        user::SetScrollInfo(HandleOrNull(), bar, si, true);
    }
}

// Works out the wanted position from the request and leaves the limits to the scroll bar.
// Positions are pixels on both bars; a vertical line step is one text line, a page step the size
// of the client area.
void TCustomRichEdit::Scroll(int bar, int request, int thumb) {
    if (!HandleAllocated()) return;
    const base::RECT c = ClientRect();
    const gdi::MemoryDC measure;
    const int line = bar == user::SB_VERT ? Lay(measure.get(), nullptr).lineHeight : kLineStepX;
    const int page = bar == user::SB_VERT ? c.bottom : c.right;
    const int old = user::GetScrollPos(HandleOrNull(), bar);
    int pos = old;
    switch (request) {
        case user::SB_LINEUP: pos -= line; break;
        case user::SB_LINEDOWN: pos += line; break;
        case user::SB_PAGEUP: pos -= page; break;
        case user::SB_PAGEDOWN: pos += page; break;
        case user::SB_THUMBPOSITION:
        case user::SB_THUMBTRACK: pos = thumb; break;
        case user::SB_TOP: pos = 0; break;
        // Far beyond the range on purpose; SetScrollPos brings it back to the last position.
        case user::SB_BOTTOM: pos = INT32_MAX / 2; break;
        default: return;
    }
    user::SetScrollPos(HandleOrNull(), bar, pos, true);
    // The position is read back because it may have been limited, so a request at either end that
    // moves nothing causes no repaint.
    if (user::GetScrollPos(HandleOrNull(), bar) != old) Invalidate();
}

void TCustomRichEdit::WMHScroll(TMessage& m) {
    Scroll(user::SB_HORZ, user::LOWORD(m.WParam), std::int16_t(user::HIWORD(m.WParam)));
    m.Result = 0;
}

void TCustomRichEdit::WMVScroll(TMessage& m) {
    Scroll(user::SB_VERT, user::LOWORD(m.WParam), std::int16_t(user::HIWORD(m.WParam)));
    m.Result = 0;
}

void TCustomRichEdit::WMSize(TMessage& m) {
    // The inherited handling of the new size comes first, then the ranges are computed for it.
    DispatchInherited(StaticClass(), m);
    UpdateScrollRanges();
}

}  // namespace vcl
