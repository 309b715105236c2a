// The rich-edit routines: which one the rules take by the library's version, what the rendering
// asks the control for (the formatting rectangle in twips, the three EM_FORMATRANGE requests),
// and the framed kind's choices between printing and paint copy.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/Version.h"
#include "platform/user/Theme.h"
#include "platform/vcl/controls/ComCtrls.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "tests/capture/CaptureFixture.h"
#include "tests/capture/GalleryControls.h"
#include "tests/capture/NamedClass.h"

namespace capture::test {
namespace {

using namespace vcl;

// Logs the requests a capture makes of it.
struct Request {
    std::uint32_t msg;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    base::RECT range{};  // EM_FORMATRANGE's rc
    bool paintCopy = false;
    base::COLORREF background = 0;
};

// A layer that can sit over an arbitrary control class: it inherits the constructors, notes the
// requests a capture sends and passes them on, so the control still behaves as its base does. The
// tests read Log afterwards to check what was asked and in which order.
template <class Base>
class TLogged : public Base {
public:
    using Base::Base;
    std::vector<Request> Log;

protected:
    // The entry is pushed before the base handles the message. A request sent from inside another
    // one therefore stands after the request that caused it.
    void WndProc(TMessage& m) override {
        switch (m.Msg) {
            case user::EM_FORMATRANGE:
            case user::WM_PRINT:
            case user::WM_PAINT:
            case user::WM_ERASEBKGND: {
                Request r{m.Msg, m.WParam, m.LParam};
                // Read on arrival, because the control state may be different once the message has
                // been handled.
                r.paintCopy = this->ControlState().Contains(TControlStateFlag::csPaintCopy);
                // An EM_FORMATRANGE with a zero lParam carries no structure; it asks the control
                // to drop its cached formatting. Its entry keeps the empty range and the zero
                // background.
                if (m.Msg == user::EM_FORMATRANGE && m.LParam) {
                    const auto* range = reinterpret_cast<const user::FORMATRANGE*>(m.LParam);
                    // The rectangle and the colour are copied out now: the structure belongs to
                    // the sender, and the device context's background colour can change after the
                    // call.
                    r.range = range->rc;
                    r.background = gdi::GetBkColor(range->hdc);
                }
                Log.push_back(r);
                break;
            }
            default: break;
        }
        Base::WndProc(m);
    }
};

using TLoggedRichEdit = TNamed<TLogged<TRichEdit>, "TLoggedRichEdit">;

// Another maker's framed rich edit, with a "Frame" of its own kind when it asks for one.
class TwwEditFrame : public TPersistent {
public:
    static TClass StaticClass() {
        // Built at the first call and kept for the life of the program, so the returned address
        // can serve as the class's identity. The two flags are published by name, which lets code
        // that doesn't know this type read them.
        static const TClassInfo info = ClassInfoBuilder<TwwEditFrame, TPersistent>("TwwEditFrame")
                                           .Property("Enabled", &TwwEditFrame::Enabled, &TwwEditFrame::Enabled)
                                           .Property("Transparent", &TwwEditFrame::Transparent, &TwwEditFrame::Transparent)
                                           .Build();
        return &info;
    }
    TClass ClassType() const override { return StaticClass(); }
    bool Enabled = false;
    bool Transparent = false;
};

using TFramedRichEdit = TNamed<TLogged<TRichEdit>, "TwwCustomRichEdit">;
class TFramedRichEditWithFrame : public TFramedRichEdit {
public:
    using TFramedRichEdit::TFramedRichEdit;
    static TClass StaticClass() {
        // The parent is TFramedRichEdit, so a walk up the class chain from here still meets the
        // framed kind. "Frame" gets a getter and no setter.
        static const TClassInfo info = ClassInfoBuilder<TFramedRichEditWithFrame, TFramedRichEdit>("TFramedRichEditWithFrame")
                                           .Property("Frame", &TFramedRichEditWithFrame::FrameObject)
                                           .Build();
        return &info;
    }
    TClass ClassType() const override { return StaticClass(); }
    TwwEditFrame Frame;
    // The frame is a plain member and lives as long as the control, so callers must not delete the
    // pointer. The cast is there because a const getter has to hand out a frame that can be
    // changed.
    TwwEditFrame* FrameObject() const { return const_cast<TwwEditFrame*>(&Frame); }
};

// A container that stands for another maker's grid.
using TGridStandIn = TNamed<TTestBox, "TCustomGrid">;

std::vector<std::uint32_t> Messages(const std::vector<Request>& log) {
    std::vector<std::uint32_t> out;
    for (const Request& r : log) out.push_back(r.msg);
    return out;
}

TEST(RichEditRules, TheLibrarysVersionChoosesPrintingOrRendering) {
    CaptureStage st;
    struct Case {
        std::uint16_t major;
        TTEPaintProc routine;
    };
    for (const Case& c : {Case{4, &PaintRichEditPrinted}, Case{5, &PaintRichEditFormatted}, Case{6, &PaintRichEditFormatted}}) {
        // The pretended version has to be in force while InitializeCapture sets up the rules, so
        // both stand inside the loop. Major version 4 must give the printing routine, 5 and 6 the
        // formatting one.
        const kernel::ModuleVersionScope version("RICHED32.DLL", {c.major, 0, 0, 0});
        InitializeCapture();
        TTERegControl rules;
        CaptureRegistry->FindRules(TRichEdit::StaticClass(), rules);
        EXPECT_EQ(rules.ClientProc, c.routine) << c.major;
    }
}

class RichEditRendering : public ::testing::Test {
protected:
    RichEditRendering() {
        form = st.MakeForm({0, 0, 200, 150});
        // The window is 80 x 50, which leaves a client area of 76 x 46. Six paragraphs at 13
        // pixels a line need at least 78, so there is text to scroll down to.
        edit = AddControl<TLoggedRichEdit>(form, {10, 10, 90, 60});
        for (const char* p : {"The quick brown fox jumps over the lazy dog", "", "Second paragraph", "x", "y", "z"})
            edit->Lines()->Add(p);
        edit->SetColor(clYellow);
    }
    std::unique_ptr<TBitmap> Capture() { return CaptureControl(form, {0, 0, 200, 150}, false, false, st.Format()); }

    CaptureStage st;
    TForm* form = nullptr;
    TLoggedRichEdit* edit = nullptr;
};

TEST_F(RichEditRendering, TheFormattingRectangleInTwipsFollowsWrappingAndScrolling) {
    struct Case {
        const char* what;
        bool wordWrap;
        int lineScrolls, thumbX;
        // The expected rectangle, already in twips. Wrapped: EM_GETRECT gives 1, 1, 76, 46; the
        // right edge loses a pixel (75) and the height doubles (92), so the right is 75 * 15 =
        // 1125 and the bottom 92 * 15 = 1380. Scrolled down a line: the top is 1 - 1 - 13 = -13,
        // or -195 twips, and the bottom 92 - 13 = 79, or 1185.
        base::RECT twips;
    };
    // The client area is 76 x 46 within the client edge (80 x 50), 60 wide beside the vertical
    // bar, 30 high above the horizontal one (shown without word wrap only); EM_GETRECT leaves one
    // pixel at the left and the top; its last column goes, its height doubles. 15 twips a pixel
    // at 96 per inch; a line is 13 pixels.
    const Case cases[] = {
        {"wrapped", true, 0, 0, {1 * 15, 1 * 15, 75 * 15, 92 * 15}},
        {"unwrapped: no right edge", false, 0, 0, {1 * 15, 1 * 15, 9999999 * 15, 92 * 15}},
        {"scrolled down a line: one pixel more at the top", true, 1, 0, {1 * 15, (1 - 1 - 13) * 15, 59 * 15, (92 - 13) * 15}},
        {"scrolled across", false, 0, 13, {(1 - 1 - 13) * 15, 1 * 15, (9999999 - 13) * 15, 60 * 15}},
    };
    form->Show();
    st.Pump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One edit serves the rows in turn, so wrapping and scroll bars are both set again for
        // each row rather than left from the one before.
        edit->SetWordWrap(c.wordWrap);
        // Bars are asked for just in the rows that scroll. They take room from the client area,
        // which is why the right edge falls from 75 to 59 in the row scrolled down.
        edit->SetScrollBars(c.lineScrolls || c.thumbX ? TScrollStyle::ssBoth : TScrollStyle::ssNone);
        st.Pump();
        for (int i = 0; i < c.lineScrolls; ++i) user::SendMessage(edit->Handle(), user::WM_VSCROLL, user::SB_LINEDOWN, 0);
        // The scroll code goes in the low word and the position in the high word of wParam, so 13
        // asks for a shift of 13 pixels to the right.
        if (c.thumbX)
            user::SendMessage(edit->Handle(), user::WM_HSCROLL, user::WPARAM(user::MAKELPARAM(user::SB_THUMBPOSITION, c.thumbX)), 0);
        st.Pump();
        // Cleared after the pump, so that painting caused by the new settings is not counted as
        // part of the capture.
        edit->Log.clear();
        Capture();
        std::vector<Request> ranges;
        for (const Request& r : edit->Log)
            if (r.msg == user::EM_FORMATRANGE) ranges.push_back(r);
        // An assertion that stops the test, since the lines below index the three entries
        // directly.
        ASSERT_EQ(ranges.size(), 3u) << "drop the cache, render, drop it again";
        EXPECT_EQ(ranges[0].lParam, 0);
        EXPECT_EQ(ranges[1].wParam, 1u);
        EXPECT_EQ(ranges[2].lParam, 0);
        EXPECT_EQ(ranges[1].range, c.twips);
        EXPECT_EQ(ranges[1].background, ColorToRGB(clYellow)) << "the background colour is the control's";
    }
}

TEST_F(RichEditRendering, TheBackgroundIsErasedFirstAndThePendingPaintKeepsItsErase) {
    // No pump follows on purpose: the window's update region must still be pending when the
    // rendering starts.
    form->Show();  // never painted: the whole client area is due, with its erase
    const base::POINT origin = edit->ClientToScreen({0, 0});
    const base::POINT blank{origin.x + 70, origin.y + 40};  // no text there
    const base::COLORREF desktop = st.ScreenPixel(blank.x, blank.y);
    // Makes the later screen check mean something: the point isn't yellow yet, so yellow there
    // afterwards can have come only from the plain paint's erase.
    ASSERT_NE(desktop, ColorToRGB(clYellow));
    TBitmap image;
    PrepareBitmap(image, nullptr, 76, 46, st.Format());
    gdi::HDC dc = image.Canvas().Handle();
    // Set to a known mode before the call, so the last check can tell whether the rendering put
    // the mapping mode back.
    gdi::SetMapMode(dc, gdi::MM_TEXT);
    edit->Log.clear();
    RenderRichEdit(*edit, dc, true);
    // The first two entries are compared exactly and the length serves as a lower bound. Further
    // messages may come in between, such as the erase that a plain paint sends on its own.
    const std::vector<std::uint32_t> expected{user::WM_ERASEBKGND, user::WM_PAINT, user::EM_FORMATRANGE, user::EM_FORMATRANGE,
                                              user::EM_FORMATRANGE};
    const std::vector<std::uint32_t> got = Messages(edit->Log);
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(std::vector<std::uint32_t>(got.begin(), got.begin() + 2), (std::vector<std::uint32_t>{user::WM_ERASEBKGND, user::WM_PAINT}));
    // The first erase is aimed at the bitmap's device context, not the window's; the paint after
    // it gets no context and so goes to the screen.
    EXPECT_EQ(edit->Log[0].wParam, reinterpret_cast<std::uintptr_t>(dc));
    EXPECT_EQ(edit->Log[1].wParam, 0u) << "a plain paint of the window";
    EXPECT_EQ(image.Canvas().Pixel(70, 40), clYellow);
    EXPECT_EQ(st.ScreenPixel(blank.x, blank.y), ColorToRGB(clYellow)) << "the plain paint erased what it painted";
    EXPECT_EQ(gdi::GetMapMode(dc), gdi::MM_TEXT);
}

TEST_F(RichEditRendering, TheOlderLibraryPaintsThenPrints) {
    form->Show();
    st.Pump();
    TBitmap image;
    // 76 x 46 is the 80 x 50 window less two pixels of client edge on each side.
    PrepareBitmap(image, nullptr, 76, 46, st.Format());
    gdi::HDC dc = image.Canvas().Handle();
    edit->Log.clear();
    PaintRichEditPrinted(edit, dc);
    ASSERT_GE(edit->Log.size(), 2u);
    EXPECT_EQ(edit->Log[0].msg, user::WM_PAINT);
    EXPECT_EQ(edit->Log[0].wParam, 0u);
    EXPECT_EQ(edit->Log[1].msg, user::WM_PRINT);
    EXPECT_EQ(edit->Log[1].wParam, reinterpret_cast<std::uintptr_t>(dc));
    EXPECT_EQ(edit->Log[1].lParam, user::PRF_CLIENT | user::PRF_ERASEBKGND);
    // Printed, the client looks as on screen.
    const std::unique_ptr<TBitmap> screen = CaptureScreenRect(base::OffsetRect({0, 0, 76, 46}, 12, 12), st.Format());
    // The offset of 12 is the edit's position of 10 plus the 2 pixels of its edge, with the form
    // at the screen's origin.
    EXPECT_TRUE(SameBitmap(image, *screen, "rich_edit_printed"));
}

TEST(FramedRichEdit, PrintsOrPaintsACopyAndErasesUnlessItsFrameIsTransparent) {
    struct Case {
        const char* what;
        bool inGrid, focused, hasFrame, frameEnabled, frameTransparent;
        bool copy, erase;
    };
    // Being in a grid leads to a paint copy until the edit has the focus. An enabled frame
    // overrides the grid: a transparent one gives a copy without an erase even on a form, and one
    // that isn't transparent gives printing even in an unfocused grid, as the second and last rows
    // show.
    const Case cases[] = {
        {"on a form", false, false, false, false, false, false, true},
        {"in a grid, unfocused", true, false, false, false, false, true, true},
        {"in a grid, focused", true, true, false, false, false, false, true},
        {"a transparent enabled frame", false, false, true, true, true, true, false},
        {"an enabled frame that is not transparent, in a grid", true, false, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureStage st;
        user::SetThemeActive(false);
        InitializeCapture();
        TForm* form = st.MakeForm({0, 0, 200, 150});
        TWinControl* parent = form;
        if (c.inGrid) parent = AddControl<TGridStandIn>(form, {0, 0, 150, 120});
        TFramedRichEdit* edit = c.hasFrame ? AddControl<TFramedRichEditWithFrame>(parent, {10, 10, 90, 60})
                                           : AddControl<TFramedRichEdit>(parent, {10, 10, 90, 60});
        if (c.hasFrame) {
            // The casts hold only because the same flag chose the class created above. The frame
            // is set before the form shows, so the first paint already sees it.
            static_cast<TFramedRichEditWithFrame*>(edit)->Frame.Enabled = c.frameEnabled;
            static_cast<TFramedRichEditWithFrame*>(edit)->Frame.Transparent = c.frameTransparent;
        }
        edit->Lines()->Add("Framed text");
        form->Show();
        st.Pump();
        // Focus is given once the form is visible, and the log is cleared after that, so the
        // repaint it causes leaves no entry.
        if (c.focused) edit->SetFocus();
        edit->Log.clear();
        const std::unique_ptr<TBitmap> image = CaptureControl(form, {0, 0, 200, 150}, false, false, st.Format());
        bool copied = false, printed = false, erased = false;
        for (const Request& r : edit->Log) {
            copied = copied || (r.msg == user::WM_PAINT && r.paintCopy);
            // The flags must equal PRF_NONCLIENT exactly; a print that also asked for the client
            // area would not count.
            printed = printed || (r.msg == user::WM_PRINT && r.lParam == user::PRF_NONCLIENT);
            erased = erased || r.msg == user::WM_ERASEBKGND;
        }
        EXPECT_EQ(copied, c.copy);
        // The two ways exclude each other: a capture uses one or the other, never both or neither.
        EXPECT_EQ(printed, !c.copy);
        EXPECT_EQ(erased, c.erase);
        if (!c.inGrid && !c.hasFrame) {
            const std::unique_ptr<TBitmap> screen = CaptureScreenRect(WindowRectOf(form->Handle()), st.Format());
            EXPECT_TRUE(SameBitmap(*image, *screen, "framed_rich_edit"));
        }
    }
}

}  // namespace
}  // namespace capture::test
