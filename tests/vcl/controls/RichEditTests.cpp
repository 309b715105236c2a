// The rich edit: wrapping, the formatting rectangle, scrolling, EM_FORMATRANGE's rendering and
// its answers, and the look on screen that a rendering of the whole text reproduces.
#include <cstdint>
#include <ostream>

#include "platform/vcl/controls/ComCtrls.h"
#include "tests/vcl/controls/ControlsFixture.h"

namespace vcl::test {
namespace {

// The tests put a small rich edit on a stage, drive it with window messages and check its answers
// and its drawing, either against computed numbers or against the pixels on screen. Pixel
// rectangles go through ToTwips on their way into EM_FORMATRANGE, which lays out a character range
// in a DC and answers where it stopped. RenderWholeText joins this with the formatting rectangle
// and the scroll positions, so the view tests fail if any of the three disagrees with the painted
// control. Scroll and paint steps have to come before the reading of positions or pixels.
constexpr int kLongX = 9999999;

// Six paragraphs, more than the 80 x 50 control shows at once, so that it can scroll down. The
// first has 43 characters, and each paragraph break counts as one more: the empty second paragraph
// starts at 44 and the third at 45. Tests below rely on these offsets and on the count of six
// lines without wrapping, so a change of the text changes their numbers.
TCustomRichEdit* MakeEdit(ControlsStage& s, bool wordWrap, TScrollStyle bars = TScrollStyle::ssNone) {
    auto* edit = s.Add<TRichEdit>(10, 10, 80, 50);
    edit->SetWordWrap(wordWrap);
    edit->SetScrollBars(bars);
    for (const char* p : {"The quick brown fox jumps over the lazy dog", "", "Second paragraph", "x", "y", "z"})
        edit->Lines()->Add(p);
    return edit;
}

// In 64 bits: an unwrapped rendering's right edge, 9999999 pixels, times 1440 is beyond 32 bits.
user::RECT ToTwips(const base::RECT& r, gdi::HDC dc) {
    // There are 1440 twips to the inch, so at 96 pixels per inch a pixel is 15 twips and whole
    // pixels survive the way there and back. The quotient for the widest edge, 149999985, fits a
    // LONG again; only the product needs the 64 bits.
    const std::int64_t dx = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX), dy = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY);
    auto twips = [](std::int64_t v, std::int64_t dpi) { return user::LONG(v * 1440 / dpi); };
    return {twips(r.left, dx), twips(r.top, dy), twips(r.right, dx), twips(r.bottom, dy)};
}

// What an engine that wants the control's look does with the two messages: erase, then render
// the whole text into the formatting rectangle (its last column off, its height doubled, no
// right edge without word wrap), moved by the scroll positions and the library's one pixel.
void RenderWholeText(TCustomRichEdit& edit, gdi::HDC dc) {
    user::HWND h = edit.Handle();
    user::SendMessage(h, user::WM_ERASEBKGND, reinterpret_cast<user::WPARAM>(dc), 0);
    base::RECT f{};
    user::SendMessage(h, user::EM_GETRECT, 0, reinterpret_cast<user::LPARAM>(&f));
    f.right -= 1;
    f.bottom *= 2;
    // This replaces the right edge just reduced by one, so the order matters: the style bit, not
    // the scroll position, tells that lines do not wrap.
    if (user::GetWindowLong(h, user::GWL_STYLE) & user::ES_AUTOHSCROLL) f.right = kLongX;
    const int hp = user::GetScrollPos(h, user::SB_HORZ), vp = user::GetScrollPos(h, user::SB_VERT);
    if (hp) f.left -= 1;
    if (vp) f.top -= 1;
    // The scroll positions are in pixels, and the text moves against them. With a left edge of 1
    // and a horizontal position of 13, the edge goes to 0 by the extra pixel and then to -13, so
    // the first columns of text fall outside the bitmap as they do on screen.
    f = base::OffsetRect(f, -hp, -vp);
    user::FORMATRANGE range;
    range.hdc = range.hdcTarget = dc;
    range.rc = range.rcPage = ToTwips(f, dc);
    // An end of -1 stands for the end of the text.
    range.chrg = {0, -1};
    // A null range makes the control drop what it cached for formatting. Done before, it keeps an
    // earlier layout out of this rendering; done after, it leaves nothing behind that belongs to
    // this DC.
    user::SendMessage(h, user::EM_FORMATRANGE, 0, 0);
    user::SendMessage(h, user::EM_FORMATRANGE, 1, reinterpret_cast<user::LPARAM>(&range));
    user::SendMessage(h, user::EM_FORMATRANGE, 0, 0);
}

struct ViewCase {
    const char* name;
    bool wordWrap;
    int lineScrolls;  // WM_VSCROLL SB_LINEDOWN requests
    int thumbX;       // WM_HSCROLL SB_THUMBPOSITION, when not 0
};
// GoogleTest finds this by argument lookup and prints the case's name instead of its bytes when a
// parameterised test fails.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class RichEditView : public ::testing::TestWithParam<std::tuple<ViewCase, Depth>> {};

TEST_P(RichEditView, WholeTextRenderedAtTheViewReproducesTheScreen) {
    const auto [view, depth] = GetParam();
    ControlsStage s(depth);
    TCustomRichEdit* edit = MakeEdit(s, view.wordWrap, TScrollStyle::ssBoth);
    s.ShowAndPaint();
    for (int i = 0; i < view.lineScrolls; ++i) user::SendMessage(edit->Handle(), user::WM_VSCROLL, user::SB_LINEDOWN, 0);
    // The request goes in the low word and the thumb position in the high word of the WPARAM.
    if (view.thumbX)
        user::SendMessage(edit->Handle(), user::WM_HSCROLL, user::WPARAM(user::MAKELPARAM(user::SB_THUMBPOSITION, view.thumbX)), 0);
    // Scrolling can leave repainting pending, so the messages are pumped before the screen serves
    // as the reference.
    s.stage.Pump();
    const base::RECT client = edit->ClientRect();
    // The bitmap covers the client area alone, with its own origin at (0, 0); ClientToScreen gives
    // the matching place on screen for the comparison.
    ScreenBitmap rendered(client.right, client.bottom);
    RenderWholeText(*edit, rendered.dc());
    base::POINT origin{0, 0};
    user::ClientToScreen(edit->Handle(), &origin);
    EXPECT_TRUE(support::SameImage("rendered", rendered.Image(), rendered.ScreenUnder(s.stage, origin)));
    // The text is there: the view is not just its background.
    int ink = 0;
    // Two blank images would be equal too, so pixels that differ from the window colour are
    // counted.
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) ink += rendered.At(x, y) != s.Stored(clWindow);
    EXPECT_GT(ink, 20);
}

// Four views at three depths make twelve runs. The last view has both scroll positions set, so it
// goes through both one-pixel corrections in RenderWholeText.
INSTANTIATE_TEST_SUITE_P(Views, RichEditView,
                         ::testing::Combine(::testing::Values(ViewCase{"wrapped", true, 0, 0}, ViewCase{"wrapped scrolled down", true, 1, 0},
                                                              ViewCase{"unwrapped", false, 0, 0},
                                                              ViewCase{"unwrapped scrolled both ways", false, 1, 13}),
                                            ::testing::Values(kDepth32, kDepth16, kDepth8)));

TEST(RichEdit, WordWrapDecidesTheCreationStyleAndHowLongParagraphsBreak) {
    ControlsStage s;
    TCustomRichEdit* wrapped = MakeEdit(s, true);
    TCustomRichEdit* unwrapped = MakeEdit(s, false);
    // Both edits are made at the same place, 50 pixels high from 10; a top of 70 keeps them apart.
    unwrapped->SetTop(70);
    EXPECT_EQ(user::GetWindowLong(wrapped->Handle(), user::GWL_STYLE) & user::ES_AUTOHSCROLL, 0);
    EXPECT_NE(user::GetWindowLong(unwrapped->Handle(), user::GWL_STYLE) & user::ES_AUTOHSCROLL, 0);
    // Laid out for a page of the same width, the long first paragraph takes several lines when
    // wrapped and one otherwise: rendering one line's height holds only its start.
    ScreenBitmap page(80, 80);
    for (TCustomRichEdit* e : {wrapped, unwrapped}) {
        const bool wraps = e == wrapped;
        SCOPED_TRACE(wraps ? "wrapped" : "unwrapped");
        user::FORMATRANGE range;
        range.hdc = range.hdcTarget = page.dc();
        range.rc = ToTwips({0, 0, wraps ? 76 : kLongX, 40}, page.dc());
        range.chrg = {0, -1};
        // With a WPARAM of 0 the control only measures, and it answers the first character that no
        // longer fits. An answer below 43 lies inside the first paragraph. An answer above 44
        // means that at least two unwrapped lines fitted, the long one and the empty one, since
        // the third line starts at 45.
        const auto next = user::SendMessage(e->Handle(), user::EM_FORMATRANGE, 0, reinterpret_cast<user::LPARAM>(&range));
        // Wrapped, the first paragraph alone fills the page's lines; unwrapped it is one line and
        // the page reaches into the paragraphs after it.
        if (wraps) EXPECT_LT(next, 43);
        else EXPECT_GT(next, 44);
    }
}

TEST(RichEdit, FormatRangeRendersWholeLinesAndAnswersTheFirstCharacterNotRendered) {
    ControlsStage s;
    auto* edit = s.Add<TRichEdit>(0, 0, 80, 50);
    for (const char* p : {"one", "two", "three", "four"}) edit->Lines()->Add(p);
    gdi::TEXTMETRIC tm;
    {
        gdi::MemoryDC dc;
        gdi::SelectObject(dc.get(), edit->Font()->Handle());
        gdi::GetTextMetrics(dc.get(), &tm);
    }
    // The expected line height comes from the edit's own font, so the cases hold for whatever font
    // it has. Four lines must fit the 60 rows of the page bitmap, which allows a height of 15 at
    // most.
    const int lh = tm.tmHeight;
    auto format = [&](ScreenBitmap& page, user::WPARAM render, base::RECT rc, user::CHARRANGE chrg) {
        user::FORMATRANGE range;
        range.hdc = range.hdcTarget = page.dc();
        range.rc = range.rcPage = ToTwips(rc, page.dc());
        range.chrg = chrg;
        return user::SendMessage(edit->Handle(), user::EM_FORMATRANGE, render, reinterpret_cast<user::LPARAM>(&range));
    };
    // Counts the pixels in rows top to bottom - 1 that no longer hold the bitmap's sentinel value.
    // This works because rendering a range leaves the background alone; the width of 60 is that of
    // the pages below.
    auto ink = [](const ScreenBitmap& page, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 60; ++x) n += page.At(x, y) != page.Sentinel();
        return n;
    };
    struct Case {
        const char* what;
        base::RECT rc;
        user::CHARRANGE chrg;
        std::intptr_t next;  // "one\rtwo\rthree\rfour": lines start at 0, 4, 8, 14; 18 characters
        int lines;           // rendered
    };
    // A line is rendered whole or not at all: room for two and a half lines stops at 8, the start
    // of "three", and one pixel less than a line gives 0. The range limits it as well: an end of 8
    // gives two lines although four would fit, and a start of 4 puts "two" at the top of the page
    // and stops at 14.
    const Case cases[] = {
        {"two whole lines and part of a third", {0, 0, 60, 2 * lh + lh / 2}, {0, -1}, 8, 2},
        {"everything", {0, 0, 60, 4 * lh}, {0, -1}, 18, 4},
        {"from the second line", {0, 0, 60, 2 * lh}, {4, -1}, 14, 2},
        {"up to the third line", {0, 0, 60, 4 * lh}, {0, 8}, 8, 2},
        {"no room", {0, 0, 60, lh - 1}, {0, -1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenBitmap page(60, 60);
        // Measuring comes first, on a page still untouched, so that the ink count after it can be
        // 0. The rendering then has to give the same answer.
        EXPECT_EQ(format(page, 0, c.rc, c.chrg), c.next);
        EXPECT_EQ(ink(page, 0, 60), 0) << "measuring draws nothing";
        EXPECT_EQ(format(page, 1, c.rc, c.chrg), c.next);
        EXPECT_EQ(ink(page, c.lines * lh, 60), 0) << "nothing below the rendered lines";
        for (int i = 0; i < c.lines; ++i) EXPECT_GT(ink(page, i * lh, (i + 1) * lh), 3) << "line " << i;
    }
    EXPECT_EQ(user::SendMessage(edit->Handle(), user::EM_FORMATRANGE, 0, 0), 0) << "dropping the cache";
}

// Twips become pixels of the DC by truncation toward zero: -16 twips is -1 pixel at 96 per inch.
TEST(RichEdit, FormatRangeConvertsTwipsByTruncationTowardZero) {
    ControlsStage s;
    auto* edit = s.Add<TRichEdit>(0, 0, 80, 50);
    edit->Lines()->Add("ll");
    // Renders the text with its left edge at the given twips and returns the leftmost column with
    // ink, or -1 if there is none. Columns are the outer loop, so the first hit is the leftmost
    // one.
    auto inkLeft = [&](user::LONG leftTwips) {
        ScreenBitmap page(40, 20);
        user::FORMATRANGE range;
        range.hdc = range.hdcTarget = page.dc();
        // 15 twips to the pixel, which assumes 96 pixels per inch: the page's 40 x 20 pixels.
        range.rc = {leftTwips, 0, 40 * 15, 20 * 15};
        range.chrg = {0, -1};
        user::SendMessage(edit->Handle(), user::EM_FORMATRANGE, 1, reinterpret_cast<user::LPARAM>(&range));
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 20; ++y)
                if (page.At(x, y) != page.Sentinel()) return x;
        return -1;
    };
    const int at0 = inkLeft(0);
    // With ink in column 0, a shift by -1 would push it off the page and the comparison below
    // would measure something else.
    ASSERT_GE(at0, 1);
    // 29 / 15 is 1.93 and becomes 1, -16 / 15 is -1.07 and becomes -1, and -14 / 15 is -0.93 and
    // becomes 0. Rounding down would give -2 and -1 for the negative ones, rounding to nearest 2
    // for the first.
    EXPECT_EQ(inkLeft(29), at0 + 1) << "29 twips: 1 pixel";
    EXPECT_EQ(inkLeft(-16), at0 - 1) << "-16 twips: -1 pixel, not -2";
    EXPECT_EQ(inkLeft(-14), at0) << "-14 twips: 0 pixels";
}

TEST(RichEdit, FormattingRectangleAndScrollPositions) {
    ControlsStage s;
    TCustomRichEdit* edit = MakeEdit(s, false, TScrollStyle::ssBoth);
    s.ShowAndPaint();
    user::HWND h = edit->Handle();
    const base::RECT client = edit->ClientRect();
    base::RECT f{};
    user::SendMessage(h, user::EM_GETRECT, 0, reinterpret_cast<user::LPARAM>(&f));
    // The text is set in by one pixel at the left and the top only.
    EXPECT_EQ(f, (base::RECT{1, 1, client.right, client.bottom}));

    gdi::TEXTMETRIC tm;
    {
        gdi::MemoryDC dc;
        gdi::SelectObject(dc.get(), edit->Font()->Handle());
        gdi::GetTextMetrics(dc.get(), &tm);
    }
    EXPECT_EQ(user::GetScrollPos(h, user::SB_VERT), 0);
    user::SendMessage(h, user::WM_VSCROLL, user::SB_LINEDOWN, 0);
    EXPECT_EQ(user::GetScrollPos(h, user::SB_VERT), tm.tmHeight);
    user::SendMessage(h, user::WM_VSCROLL, user::SB_BOTTOM, 0);
    const int bottom = user::GetScrollPos(h, user::SB_VERT);
    // The text starts at row 1 and has six lines. If a line were 13 pixels and the client 30 high,
    // the last position would be 1 + 78 - 30 = 49.
    EXPECT_EQ(bottom, 1 + 6 * tm.tmHeight - client.bottom) << "the last line's bottom meets the view's";
    user::SendMessage(h, user::WM_VSCROLL, user::SB_LINEDOWN, 0);
    EXPECT_EQ(user::GetScrollPos(h, user::SB_VERT), bottom) << "no further";
    user::SendMessage(h, user::WM_VSCROLL, user::SB_TOP, 0);
    EXPECT_EQ(user::GetScrollPos(h, user::SB_VERT), 0);
    user::SendMessage(h, user::WM_HSCROLL, user::WPARAM(user::MAKELPARAM(user::SB_THUMBPOSITION, 20)), 0);
    EXPECT_EQ(user::GetScrollPos(h, user::SB_HORZ), 20);

    // A shorter text brings the position back inside the range.
    edit->Lines()->Clear();
    edit->Lines()->Add("short");
    // No scroll message is sent here: the change of the text alone has to correct the position
    // from 20 to 0.
    EXPECT_EQ(user::GetScrollPos(h, user::SB_HORZ), 0);
}

TEST(RichEdit, PrintGivesTheClientAreaAsOnScreenInTheFontsColour) {
    ControlsStage s;
    TCustomRichEdit* edit = MakeEdit(s, true);
    edit->Font()->SetColor(clMaroon);
    s.ShowAndPaint();
    user::HWND h = edit->Handle();
    const base::RECT client = ClientInWindow(h);
    ScreenBitmap print(80, 50);
    user::SendMessage(h, user::WM_PRINT, print.Param(), user::PRF_NONCLIENT | user::PRF_CLIENT | user::PRF_ERASEBKGND);
    // The lambda leaves out the points outside the client area, because the printed frame need not
    // look like the one on screen, where a themed border may lie over the edge.
    EXPECT_TRUE(support::SameImage("print", print.Image(), print.ScreenUnder(s.stage, {10, 10}, [&](int x, int y) {
        return !base::PtInRect(client, {x, y});
    })));
    // The images would also match if both ignored the font's colour, so maroon pixels are counted
    // on their own.
    int maroon = 0;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x) maroon += print.At(x, y) == s.Stored(clMaroon);
    EXPECT_GT(maroon, 20);
}

}  // namespace
}  // namespace vcl::test
