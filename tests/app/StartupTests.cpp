// Start-up: the order of its steps, the options outcomes, the listing, and how it fails.
#include <filesystem>

#include "tests/app/ShowHarness.h"

namespace app::test {
namespace {

// b.jpg is added before A.jpg, so a red first slide shows that the list is sorted and does not
// keep the order of adding. The two plain colours make the slides easy to tell apart by a single
// pixel.
TEST(Startup, FillsTheScreenListsTheSlidesAndShowsTheFirst) {
    ShowHarness show(64, 48);
    show.AddSlide("b.jpg", {16, 12, {0, 0, 220}});
    show.AddSlide("A.jpg", {16, 12, {220, 0, 0}});
    base::COLORREF firstPixel = 0;
    // The pixel is read while slide 0 is up, because by the time Run returns the last frame may
    // belong to the second slide. (32, 24) is the centre of the 64 by 48 screen.
    show.atSlide = [&](int index) {
        if (index == 0) firstPixel = PixelAt(show.Host().LastFrame(), 32, 24);
    };
    EXPECT_EQ(show.Run(), 0);
    const StartupState& s = show.Startup();
    EXPECT_EQ(s.appFolder, show.Folder());
    EXPECT_TRUE(s.formOpaque);
    EXPECT_EQ((std::array<int, 4>{s.left, s.top, s.width, s.height}), (std::array<int, 4>{0, 0, 64, 48}));
    // The picture file is only 16 by 12, so 64 by 48 here is the size of the image control, which
    // follows the screen and not the picture.
    EXPECT_EQ(s.imageWidth, 64);
    EXPECT_EQ(s.imageHeight, 48);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.index, 0);
    EXPECT_TRUE(s.timerEnabled);
    // -1 is crNone, the VCL cursor that hides the pointer over the image.
    EXPECT_EQ(s.imageCursor, -1);
    EXPECT_EQ(s.cwd, std::filesystem::canonical(show.DataFolder()).string());
    // A.jpg sorts first: slide 1 is red.
    EXPECT_TRUE(Near(firstPixel, {220, 0, 0})) << std::hex << firstPixel;
    EXPECT_TRUE(show.Boxes().empty());
    EXPECT_FALSE(show.TimedOut());
}

// Every row of the options outcome table.
TEST(Startup, OptionsOutcomes) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // empty: no options file
        bool write;
        std::int32_t crossFade;
        std::uint32_t interval;
        // 4 when the interval was accepted as a number, 0 when the default of 1000 stayed in
        // force.
        std::int32_t intervalLine;
        int memoLines;
    };
    const Case cases[] = {
        {"both numbers", {"x", "700", "y", "$1F4"}, true, 700, 500, 4, 4},
        {"line 3 no number", {"x", "-700", "y", "5 s"}, true, -700, 1000, 0, 4},
        {"line 1 no number", {"x", "7.5", "y", "500"}, true, 1000, 1000, 0, 4},
        {"line 3 missing", {"x", "700"}, true, 700, 1000, 0, 2},
        {"file missing", {}, false, 1000, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowHarness show;
        show.AddSlide("a.jpg");
        if (c.write) show.Options(c.lines);
        show.Run();
        EXPECT_EQ(show.Startup().crossFade, c.crossFade);
        EXPECT_EQ(show.Startup().interval, c.interval);
        EXPECT_EQ(show.Startup().intervalLine, c.intervalLine);
        EXPECT_EQ(show.Startup().memoLines, c.memoLines);
        // One slide: it stays for the first interval, then the show ends.
        EXPECT_EQ(show.EndedAtMs(), double(c.interval));
    }
}

TEST(Startup, OptionsInSixteenBitUnicodeGiveNothing) {
    ShowHarness show;
    show.AddSlide("a.jpg");
    const std::string text = "x\r\n700\r\ny\r\n500\r\n";
    // 0xFF 0xFE is the little-endian byte order mark. The text itself would give 700 and 500 as
    // plain bytes, so the defaults below come from the encoding alone.
    std::vector<std::uint8_t> utf16{0xFF, 0xFE};
    for (char ch : text) utf16.insert(utf16.end(), {std::uint8_t(ch), 0});
    show.AddFile("Options.opt", utf16);
    show.Run();
    EXPECT_EQ(show.Startup().crossFade, 1000);
    EXPECT_EQ(show.Startup().interval, 1000u);
    EXPECT_EQ(show.Startup().intervalLine, 0);
}

TEST(Startup, NoDataFolderStallsOnBlackWithThePointerVisible) {
    ShowHarness show;
    bool cursorVisible = false;
    bool black = false;
    // Both flags start as false, so the test also fails if this callback is never reached.
    show.atSlide = [&](int) {
        cursorVisible = show.Host().CursorVisible();
        const host::RgbImage& f = show.Host().LastFrame();
        black = IsBlack(PixelAt(f, 0, 0)) && IsBlack(PixelAt(f, 63, 47)) && IsBlack(PixelAt(f, 30, 20));
    };
    // Puts the pointer at (30, 20), one of the three points checked for black.
    show.Host().Inject(host::MouseEvent(host::InputEvent::Kind::MouseMove, 30, 20));
    EXPECT_EQ(show.Run(5000), 0);
    ASSERT_EQ(show.Boxes().size(), 1u);
    EXPECT_EQ(show.Boxes()[0].caption, "slideshow");
    EXPECT_EQ(show.Boxes()[0].text, "File not found.");
    EXPECT_TRUE(show.TimedOut());  // only the Esc at the limit ended it
    EXPECT_TRUE(cursorVisible);
    EXPECT_TRUE(black);
    EXPECT_FALSE(show.Startup().timerEnabled);
    EXPECT_EQ(show.Startup().memoLines, 0);
    EXPECT_EQ(show.Startup().imageCursor, 0);
}

TEST(Startup, NoSlidesEndsTheShowAtOnce) {
    ShowHarness show;
    show.AddText("notes.txt", "not a slide");
    show.Options({"x", "700", "y", "500"});
    EXPECT_EQ(show.Run(), 0);
    EXPECT_EQ(show.Startup().count, 0);
    EXPECT_FALSE(show.TimedOut());
    // The show ends at 0 ms, without waiting out the 500 ms interval that the options set.
    EXPECT_EQ(show.EndedAtMs(), 0);
    // The rest of start-up still ran.
    EXPECT_EQ(show.Startup().intervalLine, 4);
    EXPECT_EQ(show.Startup().imageCursor, -1);
    EXPECT_TRUE(show.Boxes().empty());
}

TEST(Startup, CurrentDirectoryStaysAtDataEvenWhenTheFirstSlideFails) {
    ShowHarness show;
    show.AddText("a.jpg", "this is text, not a picture");
    show.Options({"x", "700", "y", "500"});
    show.Run(3000);
    EXPECT_EQ(show.Startup().cwd, std::filesystem::canonical(show.DataFolder()).string());
    ASSERT_EQ(show.Boxes().size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so this checks the prefix
    // and leaves the error number open.
    EXPECT_EQ(show.Boxes()[0].text.rfind("JPEG error #", 0), 0u) << show.Boxes()[0].text;
    // Steps 5 and 6 ran before the failing step 7; the timer never started.
    EXPECT_EQ(show.Startup().intervalLine, 4);
    EXPECT_EQ(show.Startup().imageCursor, -1);
    EXPECT_FALSE(show.Startup().timerEnabled);
    EXPECT_TRUE(show.TimedOut());
}

}  // namespace
}  // namespace app::test
