// Text: glyph ink in the text colour in every format, clip and origin, background modes,
// measuring against drawing, DrawText's layout flags and '&' prefixes.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"
#include "tests/gdi/TextCanvas.h"

namespace gdi {
namespace {

using testing_canvas::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A font of its own, selected into a DC for the life of the object: put back first, then deleted.
class ScopedFont {
public:
    ScopedFont(HDC dc, const std::string& face, int height, int weight = 400)
        : font_{CreateFontIndirect(LOGFONT{height, weight, false, face})}, selected_(dc, font_.handle) {}

private:
    struct Owned {
        HFONT handle;
        ~Owned() { DeleteObject(handle); }
    } font_;
    SelectedObject<HFONT> selected_;
};

// Black where the pixel differs from `background`, white elsewhere: the glyphs' shape whatever
// their colour.
support::Image Ink(const Canvas& c, COLORREF background) {
    return support::MakeImage(c.width(), c.height(), [&](int x, int y) { return c.At(x, y) == background ? kWhite : kBlack; });
}

bool IsInk(const support::Image& ink, int x, int y) { return ink.Pixel(x, y) == kBlack; }

int InkCount(const support::Image& ink) {
    int n = 0;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) n += IsInk(ink, x, y);
    return n;
}

RECT InkBounds(const support::Image& ink) {
    RECT b{};
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (IsInk(ink, x, y)) b = base::UnionRect(b, {x, y, x + 1, y + 1});
    return b;
}

SIZE Extent(HDC dc, std::string_view text) {
    SIZE s{};
    EXPECT_TRUE(GetTextExtentPoint32(dc, text, &s));
    return s;
}

TEXTMETRIC Metrics(HDC dc) {
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    return tm;
}

TEST(Text, MetricsAndExtents) {
    Canvas canvas(4, 4, PixelFormat::Bgrx32, kWhite);
    ScopedFont regular(canvas.dc(), "DejaVu Sans", -11);
    const TEXTMETRIC small = Metrics(canvas.dc());
    EXPECT_GT(small.tmAscent, 0);
    EXPECT_GT(small.tmDescent, 0);
    EXPECT_EQ(small.tmHeight, small.tmAscent + small.tmDescent);
    EXPECT_GT(small.tmAveCharWidth, 0);
    EXPECT_GE(small.tmMaxCharWidth, small.tmAveCharWidth);

    const SIZE hello = Extent(canvas.dc(), "Hello");
    EXPECT_EQ(hello.cy, small.tmHeight);
    EXPECT_GT(hello.cx, 0);
    EXPECT_EQ(Extent(canvas.dc(), "").cx, 0);
    EXPECT_EQ(Extent(canvas.dc(), "He").cx + Extent(canvas.dc(), "llo").cx, hello.cx);

    {
        ScopedFont big(canvas.dc(), "DejaVu Sans", -24);
        const TEXTMETRIC tm = Metrics(canvas.dc());
        EXPECT_GT(tm.tmHeight, small.tmHeight + 8);
        EXPECT_GT(tm.tmAscent, small.tmAscent + 8);
        EXPECT_GT(Extent(canvas.dc(), "Hello").cx, hello.cx);
    }
    {
        // A positive height asks for the cell height.
        ScopedFont cell(canvas.dc(), "DejaVu Sans", 30);
        EXPECT_EQ(Metrics(canvas.dc()).tmHeight, 30);
    }
    {
        ScopedFont bold(canvas.dc(), "DejaVu Sans", -11, 700);
        EXPECT_GT(Extent(canvas.dc(), "Hello").cx, hello.cx);
    }
    {
        // An unknown family still finds a font (fontconfig's nearest).
        ScopedFont unknown(canvas.dc(), "No Such Family At All", -11);
        EXPECT_GT(Extent(canvas.dc(), "Hello").cx, 0);
        EXPECT_GT(Metrics(canvas.dc()).tmHeight, 0);
    }
    {
        // Every glyph of the monospaced face advances by the same amount.
        ScopedFont mono(canvas.dc(), "DejaVu Sans Mono", -12);
        const int one = Extent(canvas.dc(), "i").cx;
        EXPECT_GT(one, 0);
        EXPECT_EQ(Extent(canvas.dc(), "iWm_").cx, 4 * one);
        // UTF-8: a two-byte and a three-byte character are one glyph each; a broken sequence
        // becomes one replacement character for its first byte.
        EXPECT_EQ(Extent(canvas.dc(), "\xC3\xA9").cx, one);
        EXPECT_EQ(Extent(canvas.dc(), "\xE2\x82\xAC").cx, one);
        EXPECT_EQ(Extent(canvas.dc(), "a\xC3").cx, 2 * one);
    }
}

TEST(Text, InkInTheTextColourInEveryFormat) {
    // The same glyph pixels in every format, and only background or text colour anywhere.
    const std::string text = "Ag&W";
    support::Image reference;
    for (PixelFormat format : {PixelFormat::Bgrx32, PixelFormat::Bgr24, PixelFormat::Rgb565, PixelFormat::Rgb555,
                               PixelFormat::Indexed8, PixelFormat::Indexed4, PixelFormat::Mono1}) {
        SCOPED_TRACE(int(format));
        // Pure red exists in every colour format; the monochrome one has black.
        const COLORREF ink = format == PixelFormat::Mono1 ? kBlack : RGB(255, 0, 0);
        Canvas canvas(40, 20, format, kWhite);
        ASSERT_EQ(canvas.At(0, 0), kWhite);
        SetTextColor(canvas.dc(), ink);
        SetBkMode(canvas.dc(), TRANSPARENT);
        ASSERT_TRUE(TextOut(canvas.dc(), 2, 2, text));
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const COLORREF c = canvas.At(x, y);
                ASSERT_TRUE(c == kWhite || c == ink) << x << "," << y << " " << std::hex << c;
            }
        const auto mask = Ink(canvas, kWhite);
        EXPECT_GT(InkCount(mask), 20);
        if (reference.pixels.empty()) reference = mask;
        else EXPECT_TRUE(support::SameImage("glyphs", mask, reference));
    }
}

TEST(Text, ItalicAndBoldChangeTheInk) {
    // The second family has only an upright regular face: its bold and italic are made from it.
    for (const char* family : {"DejaVu Sans", "DejaVu Math TeX Gyre"}) {
        SCOPED_TRACE(family);
        auto draw = [family](int weight, bool italic) {
            Canvas canvas(40, 64, PixelFormat::Bgrx32, kWhite);  // the math face has a tall cell
            HFONT font = CreateFontIndirect(LOGFONT{-14, weight, italic, family});
            HFONT old = SelectObject(canvas.dc(), font);
            TextOut(canvas.dc(), 2, 2, "lIl");
            auto ink = Ink(canvas, kWhite);
            SelectObject(canvas.dc(), old);
            DeleteObject(font);
            return ink;
        };
        const auto regular = draw(400, false), bold = draw(700, false), italic = draw(400, true);
        EXPECT_GT(InkCount(bold), InkCount(regular));
        EXPECT_NE(italic, regular);
        // Upright stems start at the same column top and bottom; slanted ones lean right.
        const RECT r = InkBounds(regular), i = InkBounds(italic);
        auto firstInk = [](const support::Image& ink, int y) {
            int x = 0;
            while (x < ink.width && !IsInk(ink, x, y)) ++x;
            return x;
        };
        EXPECT_EQ(firstInk(regular, r.top), firstInk(regular, r.bottom - 1));
        EXPECT_GT(firstInk(italic, i.top), firstInk(italic, i.bottom - 1));
    }
}

TEST(Text, ClipAndOriginApply) {
    Canvas plain(60, 20, PixelFormat::Bgrx32, kWhite);
    ASSERT_TRUE(TextOut(plain.dc(), 5, 3, "Clipped"));

    // The same text through a shifted origin lands on the same device pixels.
    Canvas shifted(60, 20, PixelFormat::Bgrx32, kWhite);
    SetWindowOrgEx(shifted.dc(), -5, -3, nullptr);
    ASSERT_TRUE(TextOut(shifted.dc(), 0, 0, "Clipped"));
    EXPECT_TRUE(support::SameImage("shifted", shifted.Image(), plain.Image()));

    // A clip keeps exactly the ink inside it.
    Canvas clipped(60, 20, PixelFormat::Bgrx32, kWhite);
    IntersectClipRect(clipped.dc(), 10, 5, 30, 12);
    ASSERT_TRUE(TextOut(clipped.dc(), 5, 3, "Clipped"));
    support::Image expected = plain.Image();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if (!base::PtInRect({10, 5, 30, 12}, {x, y})) expected.SetPixel(x, y, kWhite);
    EXPECT_GT(InkCount(Ink(clipped, kWhite)), 0);
    EXPECT_TRUE(support::SameImage("clipped", clipped.Image(), expected));
}

TEST(Text, OpaqueFillsTheCellTransparentLeavesTheBackground) {
    const COLORREF ground = RGB(0, 0, 255), bk = RGB(255, 255, 0), ink = RGB(255, 0, 0);
    Canvas opaque(50, 24, PixelFormat::Bgr24, ground);
    Canvas transparent(50, 24, PixelFormat::Bgr24, ground);
    for (Canvas* c : {&opaque, &transparent}) {
        SetTextColor(c->dc(), ink);
        SetBkColor(c->dc(), bk);
    }
    SetBkMode(opaque.dc(), OPAQUE);
    SetBkMode(transparent.dc(), TRANSPARENT);
    ASSERT_TRUE(TextOut(opaque.dc(), 3, 4, "Mix"));
    ASSERT_TRUE(TextOut(transparent.dc(), 3, 4, "Mix"));
    const SIZE cell = Extent(opaque.dc(), "Mix");
    const RECT box{3, 4, 3 + cell.cx, 4 + cell.cy};
    const support::Image glyphs = transparent.Image();
    auto inked = [&](int x, int y) { return glyphs.Pixel(x, y) == ink; };
    EXPECT_TRUE(support::SameImage("transparent", glyphs,
                                   support::MakeImage(50, 24, [&](int x, int y) { return inked(x, y) ? ink : ground; })));
    // The same ink in both modes; the opaque one fills the rest of its cell.
    EXPECT_TRUE(support::SameImage("opaque", opaque.Image(), support::MakeImage(50, 24, [&](int x, int y) {
        return inked(x, y) ? ink : base::PtInRect(box, {x, y}) ? bk : ground;
    })));
    EXPECT_GT(InkCount(Ink(transparent, ground)), 0);
}

TEST(Text, MeasuringMatchesDrawing) {
    Canvas canvas(120, 30, PixelFormat::Bgrx32, kWhite);
    ScopedFont font(canvas.dc(), "DejaVu Sans", -11);
    const std::string text = "Measure me";
    const SIZE size = Extent(canvas.dc(), text);
    const TEXTMETRIC tm = Metrics(canvas.dc());
    ASSERT_TRUE(TextOut(canvas.dc(), 4, 2, text));
    const RECT ink = InkBounds(Ink(canvas, kWhite));
    EXPECT_TRUE(base::RectInside(ink, {4, 2, 4 + size.cx, 2 + size.cy}))
        << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
    EXPECT_GE(ink.bottom, 2 + tm.tmAscent);  // the 'M' stands on the baseline
    EXPECT_GE(ink.right, 4 + size.cx - tm.tmAveCharWidth);

    RECT r{4, 2, 200, 100};
    EXPECT_EQ(DrawText(canvas.dc(), text, &r, DT_SINGLELINE | DT_CALCRECT), size.cy);
    EXPECT_EQ(r, (RECT{4, 2, 4 + size.cx, 2 + size.cy}));

    // DrawText of one line draws what TextOut draws.
    Canvas drawn(120, 30, PixelFormat::Bgrx32, kWhite);
    ScopedFont same(drawn.dc(), "DejaVu Sans", -11);
    RECT at{4, 2, 120, 30};
    EXPECT_EQ(DrawText(drawn.dc(), text, &at, DT_LEFT | DT_NOPREFIX), size.cy);
    EXPECT_TRUE(support::SameImage("drawn", drawn.Image(), canvas.Image()));
}

// Layout tests use the monospaced face: every character is `adv` wide.
class MonoText : public ::testing::Test {
protected:
    MonoText() : canvas_(120, 60, PixelFormat::Bgrx32, kWhite), font_(canvas_.dc(), "DejaVu Sans Mono", -12) {
        adv_ = Extent(dc(), "x").cx;
        line_ = Metrics(dc()).tmHeight;
    }
    HDC dc() const { return canvas_.dc(); }
    int Chars(int n) const { return n * adv_; }

    Canvas canvas_;
    ScopedFont font_;
    int adv_ = 0;
    int line_ = 0;
};

TEST_F(MonoText, WordBreakLineCounts) {
    struct Case { const char* text; int widthChars; int lines; int widestChars; };
    const Case cases[] = {
        {"aaa bbb", 7, 1, 7},
        {"aaa bbb", 6, 2, 3},
        {"aaa bbb ccc", 7, 2, 7},
        {"aaa   bbb", 4, 2, 3},           // spaces at a break vanish, also several
        {"abcdefghij", 4, 3, 4},          // a word wider than the line breaks where it must
        {"ab abcdefghij", 4, 4, 4},
        {"one\ntwo three", 20, 2, 9},     // explicit breaks still break
        {"one\r\n\r\ntwo", 20, 3, 3},     // an empty line counts
        {"x", 0, 1, 1},                   // at least one character a line
        {"abc", 1, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RECT r{0, 0, Chars(c.widthChars), 1000};
        const int h = DrawText(dc(), c.text, &r, DT_WORDBREAK | DT_CALCRECT);
        EXPECT_EQ(h, c.lines * line_);
        EXPECT_EQ(r.bottom, c.lines * line_);
        EXPECT_EQ(r.right, Chars(c.widestChars));
    }
    // Without DT_WORDBREAK only explicit breaks count.
    RECT r{0, 0, Chars(3), 1000};
    EXPECT_EQ(DrawText(dc(), "aaa bbb\nc", &r, DT_CALCRECT), 2 * line_);
    EXPECT_EQ(r.right, Chars(7));
    // A single line ignores line breaks altogether.
    RECT s{0, 0, 1000, 1000};
    EXPECT_EQ(DrawText(dc(), "ab\ncd", &s, DT_SINGLELINE | DT_CALCRECT), line_);
    EXPECT_EQ(s.right, Chars(4));
}

TEST_F(MonoText, WrappedLinesAreDrawnWhereMeasured) {
    RECT r{0, 0, Chars(6), 60};
    const int h = DrawText(dc(), "aaa bbb", &r, DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(h, 2 * line_);
    // Same pixels as two TextOuts, one a line.
    Canvas expected(120, 60, PixelFormat::Bgrx32, kWhite);
    ScopedFont font(expected.dc(), "DejaVu Sans Mono", -12);
    TextOut(expected.dc(), 0, 0, "aaa");
    TextOut(expected.dc(), 0, line_, "bbb");
    EXPECT_TRUE(support::SameImage("wrapped", canvas_.Image(), expected.Image()));
}

TEST_F(MonoText, AlignmentPlacesTheLine) {
    const RECT box{10, 5, 110, 45};
    const int w = Chars(4);
    struct Case { unsigned format; int x; int y; };
    const Case cases[] = {
        {DT_SINGLELINE, 10, 5},
        {DT_SINGLELINE | DT_CENTER, 10 + (100 - w) / 2, 5},
        {DT_SINGLELINE | DT_RIGHT, 110 - w, 5},
        {DT_SINGLELINE | DT_VCENTER, 10, 5 + (40 - line_) / 2},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 110 - w, 45 - line_},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 10 + (100 - w) / 2, 5 + (40 - line_) / 2},
        {DT_CENTER, 10 + (100 - w) / 2, 5},  // vertical alignment needs a single line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format);
        Canvas got(120, 60, PixelFormat::Bgrx32, kWhite);
        Canvas want(120, 60, PixelFormat::Bgrx32, kWhite);
        ScopedFont f1(got.dc(), "DejaVu Sans Mono", -12);
        ScopedFont f2(want.dc(), "DejaVu Sans Mono", -12);
        RECT r = box;
        const int h = DrawText(got.dc(), "Wave", &r, c.format);
        // Vertically aligned single lines answer the text's bottom, measured from r.top.
        EXPECT_EQ(h, (c.format & (DT_VCENTER | DT_BOTTOM)) ? c.y - box.top + line_ : line_);
        EXPECT_EQ(r, box);
        TextOut(want.dc(), c.x, c.y, "Wave");
        EXPECT_TRUE(support::SameImage("aligned", got.Image(), want.Image()));
    }
}

TEST_F(MonoText, CalcRectMeasuresWithoutDrawing) {
    RECT r{7, 9, 8, 10};
    const int h = DrawText(dc(), "a\nbb\r\nccc", &r, DT_CALCRECT);
    EXPECT_EQ(h, 3 * line_);
    EXPECT_EQ(r, (RECT{7, 9, 7 + Chars(3), 9 + 3 * line_}));
    EXPECT_EQ(InkCount(Ink(canvas_, kWhite)), 0);

    RECT empty{5, 5, 50, 50};
    EXPECT_EQ(DrawText(dc(), "", &empty, DT_CALCRECT), 0);
    EXPECT_EQ(empty, (RECT{5, 5, 5, 5}));
}

TEST_F(MonoText, PrefixCharacters) {
    struct Case { const char* text; unsigned format; const char* drawnAs; int underlinedAt; };
    const Case cases[] = {
        {"&File", 0, "File", 0},
        {"Fi&le", 0, "File", 2},
        {"a&&b", 0, "a&b", -1},
        {"&File", DT_NOPREFIX, "&File", -1},
        {"end&", 0, "end&", -1},
    };
    const TEXTMETRIC tm = Metrics(dc());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Canvas got(120, 30, PixelFormat::Bgrx32, kWhite);
        Canvas want(120, 30, PixelFormat::Bgrx32, kWhite);
        ScopedFont f1(got.dc(), "DejaVu Sans Mono", -12);
        ScopedFont f2(want.dc(), "DejaVu Sans Mono", -12);
        RECT r{0, 0, 120, 30};
        DrawText(got.dc(), c.text, &r, DT_SINGLELINE | c.format);
        TextOut(want.dc(), 0, 0, c.drawnAs);
        support::Image expected = want.Image();
        if (c.underlinedAt >= 0) {
            // One row under the baseline in the text colour, as wide as the character's advance.
            const int y = tm.tmAscent + 1;
            for (int x = Chars(c.underlinedAt); x < Chars(c.underlinedAt + 1); ++x) expected.SetPixel(x, y, GetTextColor(want.dc()));
        }
        EXPECT_TRUE(support::SameImage("prefixed", got.Image(), expected));
        RECT m{0, 0, 120, 30};
        DrawText(dc(), c.text, &m, DT_SINGLELINE | DT_CALCRECT | c.format);
        EXPECT_EQ(m.right, Extent(dc(), c.drawnAs).cx);
    }
}

TEST_F(MonoText, TabsAndEllipsis) {
    const int stop = 8 * Metrics(dc()).tmAveCharWidth;
    RECT r{0, 0, 500, 100};
    DrawText(dc(), "a\tb", &r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(r.right, stop + Chars(1));
    r = {0, 0, 500, 100};
    DrawText(dc(), "a\t\tb", &r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(r.right, 2 * stop + Chars(1));
    r = {0, 0, 500, 100};
    DrawText(dc(), "a\tb", &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.right, Chars(2));  // unexpanded tabs take no room

    // Too long for ten characters: seven and the dots.
    Canvas got(120, 30, PixelFormat::Bgrx32, kWhite);
    Canvas want(120, 30, PixelFormat::Bgrx32, kWhite);
    ScopedFont f1(got.dc(), "DejaVu Sans Mono", -12);
    ScopedFont f2(want.dc(), "DejaVu Sans Mono", -12);
    RECT box{0, 0, Chars(10), 30};
    DrawText(got.dc(), "abcdefghijklmnop", &box, DT_SINGLELINE | DT_END_ELLIPSIS);
    TextOut(want.dc(), 0, 0, "abcdefg...");
    EXPECT_TRUE(support::SameImage("ellipsis", got.Image(), want.Image()));
    RECT m{0, 0, Chars(10), 30};
    DrawText(dc(), "abcdefghijklmnop", &m, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(m.right, Chars(10));
    RECT fits{0, 0, Chars(10), 30};
    DrawText(dc(), "short", &fits, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(fits.right, Chars(5));
}

TEST_F(MonoText, DrawTextClipsToItsRectangleUnlessNoClip) {
    const std::string text = "clipped away";
    RECT r{0, 0, Chars(4), line_};
    DrawText(dc(), text, &r, DT_SINGLELINE | DT_NOPREFIX);
    const RECT inside = InkBounds(Ink(canvas_, kWhite));
    EXPECT_TRUE(base::RectInside(inside, r));
    EXPECT_FALSE(base::IsRectEmpty(inside));

    Canvas free(120, 60, PixelFormat::Bgrx32, kWhite);
    ScopedFont f(free.dc(), "DejaVu Sans Mono", -12);
    DrawText(free.dc(), text, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    EXPECT_GT(InkBounds(Ink(free, kWhite)).right, r.right + Chars(4));
    // The DC's own clip is back as it was after a clipped DrawText.
    RECT box{};
    GetClipBox(dc(), &box);
    EXPECT_EQ(box, (RECT{0, 0, 120, 60}));
}

// The most negative character height is as valid a request as any other (a very large em) and
// must not overflow while it is turned into pixels.
TEST(Text, TheMostNegativeHeightMeasuresWithoutOverflow) {
    Canvas canvas(4, 4, PixelFormat::Bgrx32, kWhite);
    ScopedFont font(canvas.dc(), "DejaVu Sans", INT_MIN);
    const TEXTMETRIC huge = Metrics(canvas.dc());
    EXPECT_GT(huge.tmHeight, 1000) << "a very large em, not a small or empty one";
    EXPECT_GT(huge.tmAveCharWidth, 100);
}

TEST(Text, RefusesWithoutDcOrRect) {
    SIZE s{};
    TEXTMETRIC tm{};
    RECT r{0, 0, 10, 10};
    EXPECT_FALSE(TextOut(nullptr, 0, 0, "x"));
    EXPECT_FALSE(GetTextExtentPoint32(nullptr, "x", &s));
    EXPECT_FALSE(GetTextMetrics(nullptr, &tm));
    EXPECT_EQ(DrawText(nullptr, "x", &r, 0), 0);
    Canvas canvas(4, 4, PixelFormat::Bgrx32, kWhite);
    EXPECT_EQ(DrawText(canvas.dc(), "x", nullptr, 0), 0);
    // A deleted DC is refused like a null one.
    HDC gone = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(gone));
    EXPECT_FALSE(TextOut(gone, 0, 0, "x"));
    EXPECT_FALSE(GetTextMetrics(gone, &tm));
}

}  // namespace
}  // namespace gdi
