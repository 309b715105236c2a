// The standard error box: its caption from the executable's name, its text's full stop, and the
// exceptions that show it (EAbort does not).
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "platform/kernel/Paths.h"
#include "tests/vcl/VclFixture.h"

namespace vcl::test {
namespace {

// The folder is dropped before the cut, so the dot in "/a.b/" does not count. The first character
// stays as it is and the rest is lowered: "SLIDE.SHOW.EXE" is cut to "SLIDE" and becomes "Slide".
// A name that starts with a dot leaves an empty caption.
TEST(ErrorBox, CaptionIsTheFileNameCutAtItsFirstDot) {
    struct Case {
        const char* exe;
        const char* caption;
    };
    const Case cases[] = {
        {"/usr/local/bin/slideshow", "slideshow"},
        {"/opt/show/SlideShow.exe", "Slideshow"},
        {"/opt/show/SLIDE.SHOW.EXE", "Slide"},
        {"/a.b/Project1.exe", "Project1"},
        {"/opt/x/.hidden", ""},
        {"relative/ÄBC.x", "\xC3\x84" "bc"},  // the first character as it is: here its first byte
    };
    for (const Case& c : cases) EXPECT_EQ(TApplication::ErrorBoxCaption(c.exe), c.caption) << c.exe;
}

// The rule compares character codes and knows nothing of punctuation: '/' is 2F, just above '.' at
// 2E, and gets a stop, while '-' at 2D does not. Bytes must be compared as unsigned, or the A9
// that ends the accented word would count as negative and sort before the dot. Empty text has no
// last character and stays empty.
TEST(ErrorBox, FullStopWhenTheLastCharacterSortsAfterTheDot) {
    struct Case {
        const char* message;
        const char* text;
    };
    const Case cases[] = {
        {"File not found", "File not found."},
        {"JPEG error #42", "JPEG error #42."},   // '2' sorts after '.'
        {"Ends with a dot.", "Ends with a dot."},
        {"Ends with a dash-", "Ends with a dash-"},  // '-' sorts before '.'
        {"Question?", "Question?."},
        {"Unknown picture file extension (.jpg])", "Unknown picture file extension (.jpg])"},  // ')' before '.'
        {"Cannot open \"x\"", "Cannot open \"x\""},                                          // '"' before '.'
        {"Line ends with a space ", "Line ends with a space "},
        {"Slash/", "Slash/."},
        {"", ""},
        {"Caf\xC3\xA9", "Caf\xC3\xA9."},  // a byte above 127 sorts after '.'
    };
    for (const Case& c : cases) EXPECT_EQ(TApplication::ErrorBoxText(c.message), c.text) << c.message;
}

// HandleException receives just the sender, so it must be called inside a catch block, where the
// exception being handled can still be reached.
TEST_F(VclTest, HandleExceptionShowsTheBoxOncePerError) {
    // The scope replaces the executable's name for this test, and the caption "Viewer" is derived
    // from it.
    kernel::ModuleFileNameScope exe("/srv/Viewer.bin");
    try {
        throw base::Exception("Invalid filename");
    } catch (...) {
        app.HandleException(nullptr);
    }
    try {
        throw std::runtime_error("plain runtime error");
    } catch (...) {
        app.HandleException(nullptr);
    }
    try {
        // EAbort is the silent exception: of the three errors thrown here, two boxes are expected.
        throw base::EAbort();
    } catch (...) {
        app.HandleException(nullptr);
    }
    ASSERT_EQ(stage.answered.size(), 2u);
    EXPECT_EQ(stage.answered[0].caption, "Viewer");
    EXPECT_EQ(stage.answered[0].text, "Invalid filename.");
    EXPECT_EQ(stage.answered[1].text, "plain runtime error.");
    EXPECT_EQ(app.ErrorBoxCount(), 2);
    // The box must be closed by the time HandleException is done, not just recorded.
    EXPECT_EQ(user::FindWindow("#32770", nullptr), nullptr);
}

TEST_F(VclTest, OnExceptionReplacesTheBox) {
    std::string seen;
    // With a handler assigned, the error goes to it alone and no box opens. It gets the original
    // message, without the full stop that the box adds.
    app.OnException = TExceptionEvent([&](TObject*, const std::exception& e) { seen = e.what(); });
    try {
        throw base::Exception("routed");
    } catch (...) {
        app.HandleException(nullptr);
    }
    EXPECT_EQ(seen, "routed");
    EXPECT_TRUE(stage.answered.empty());
}

// A control whose paint fails.
class TFailingPaint : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override { throw base::Exception("paint failed"); }
};

TEST_F(VclTest, PassingEventErrorsLetsAHandlersErrorReachTheSender) {
    auto* form = new TForm(&app);
    // The form owns this control and the application owns the form, so neither is deleted here.
    auto* failing = new TFailingPaint(form);
    failing->SetBounds(0, 0, 10, 10);
    failing->SetParent(form);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    // SendMessage returns after the handler has run, so an error that is let through unwinds
    // straight into this call. The device context travels in wParam, which makes the control paint
    // into it without needing a visible window.
    const auto paint = [&] { user::SendMessage(failing->Handle(), user::WM_PAINT, reinterpret_cast<user::WPARAM>(dc), 0); };
    {
        // While such an object lives, errors in event handlers pass on to the sender instead of
        // ending in the application's box.
        const PassingEventErrors passing;
        EXPECT_THROW(paint(), base::Exception);
        {
            // Scopes nest: the end of the inner one must restore the state it found and not simply
            // switch passing off.
            const PassingEventErrors nested;
            EXPECT_THROW(paint(), base::Exception);
        }
        EXPECT_THROW(paint(), base::Exception) << "the outer scope still passes errors";
        EXPECT_TRUE(stage.answered.empty());
    }
    // With both scopes closed the same failure no longer leaves the call; it ends in a box, which
    // the count of one below confirms.
    paint();
    gdi::DeleteDC(dc);
    ASSERT_EQ(stage.answered.size(), 1u) << "the application's box is back";
    EXPECT_EQ(stage.answered[0].text, "paint failed.");
}

// However the standard library reports a failed allocation, the user reads the platform's
// out-of-memory message, and an OnException handler gets an EOutOfMemory.
TEST_F(VclTest, AllocationFailuresReadAsOutOfMemory) {
    // The third entry asks for more than a vector can ever hold, so the library throws
    // std::length_error, which is no std::bad_alloc and has to be recognized separately.
    const std::function<void()> failures[] = {
        [] { throw std::bad_alloc(); },
        [] { throw std::bad_array_new_length(); },
        [] { std::vector<std::uint8_t>().reserve(std::size_t(-1)); },  // std::length_error
        [] { throw base::EOutOfMemory(); },
    };
    for (const auto& fail : failures) {
        try {
            fail();
        } catch (...) {
            app.HandleException(nullptr);
        }
    }
    ASSERT_EQ(stage.answered.size(), 4u);
    for (const auto& box : stage.answered) EXPECT_EQ(box.text, "Out of memory.");

    bool outOfMemory = false;
    // The cast gives null for any other type, so the flag becomes true only if the std::bad_alloc
    // thrown below was turned into an EOutOfMemory before the handler saw it.
    app.OnException = TExceptionEvent([&](TObject*, const std::exception& e) { outOfMemory = dynamic_cast<const base::EOutOfMemory*>(&e); });
    try {
        throw std::bad_alloc();
    } catch (...) {
        app.HandleException(nullptr);
    }
    EXPECT_TRUE(outOfMemory);
}

}  // namespace
}  // namespace vcl::test
