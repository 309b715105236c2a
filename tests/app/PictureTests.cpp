// What reaches the screen: the fit examples on real screen sizes, and pictures that are damaged,
// odd or not pictures at all.
#include <filesystem>
#include <fstream>

#include "app/Unit1.h"
#include "tests/app/ShowHarness.h"

namespace app::test {
namespace {

// The picture rectangle on screen: columns and rows that are not black along the middle lines.
base::RECT PictureOnScreen(const host::RgbImage& f) {
    // The box starts inside out (left at the width, right at 0), so the first lit pixel sets both
    // sides. Right and bottom end up one past the last lit pixel. Only the middle row and column
    // are read, so the picture has to cover the centre of the screen.
    base::RECT r{f.width, f.height, 0, 0};
    const int my = f.height / 2, mx = f.width / 2;
    for (int x = 0; x < f.width; ++x)
        if (!IsBlack(f.Pixel(x, my))) r.left = std::min(r.left, x), r.right = std::max(r.right, x + 1);
    for (int y = 0; y < f.height; ++y)
        if (!IsBlack(f.Pixel(mx, y))) r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y + 1);
    return r;
}

TEST(Pictures, FitExamplesOnScreen) {
    struct Case {
        int screenW, screenH, picW, picH;
        base::RECT expected;
    };
    const Case cases[] = {
        {1920, 1080, 4000, 3000, {240, 0, 240 + 1439, 1080}},
        {1366, 768, 800, 600, {171, 0, 171 + 1023, 768}},
        {1920, 1080, 600, 800, {555, 0, 555 + 810, 1080}},
        {1920, 1080, 16, 16, {420, 0, 420 + 1080, 1080}},
        {1024, 768, 3, 2, {0, 43, 1024, 43 + 682}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picW) + "x" + std::to_string(c.picH) + " on " + std::to_string(c.screenW) + "x" +
                     std::to_string(c.screenH));
        ShowHarness show(c.screenW, c.screenH);
        show.AddSlide("a.jpg", {c.picW, c.picH, {250, 250, 250}});
        show.Options({"x", "1", "y", "10"});
        base::RECT seen{};
        // The frame is measured while slide 0 is on screen. If that slide never came, seen would
        // stay all zero and match no case.
        show.atSlide = [&](int index) {
            if (index == 0) seen = PictureOnScreen(show.Host().LastFrame());
        };
        EXPECT_EQ(show.Run(), 0);
        EXPECT_EQ(seen, c.expected) << seen.left << "," << seen.top << " " << seen.right << "," << seen.bottom;
        EXPECT_TRUE(show.Boxes().empty());
    }
}

// A box and a stall are separate outcomes: a header claiming too many pixels brings a box while
// the timer runs on, but text named .jpg already fails at start-up and leaves the show without a
// timer.
struct BadCase {
    const char* what;
    std::function<void(ShowHarness&)> make;  // writes a.jpg, the first slide
    const char* boxStartsWith;               // null: no box
    bool drawn;                              // something of the picture is on screen
    bool stalls;                             // start-up failed: no timer
    const char* boxEndsWith = "";
};

// Each case puts its odd a.jpg in front of a sound b.jpg. A show that gets past the first slide
// must reach the second and end alone; a stalled one must last until Run presses Esc.
TEST(Pictures, BadInput) {
    const BadCase cases[] = {
        {"empty file", [](ShowHarness& s) { s.AddText("a.jpg", ""); }, "JPEG error #", false, false},
        {"text named .jpg", [](ShowHarness& s) { s.AddText("a.jpg", "just some text"); }, "JPEG error #", false, true},
        {"truncated", [](ShowHarness& s) {
             // Cut in the middle of the compressed data: the header stays whole.
             auto bytes = MakeJpeg({64, 48, {250, 250, 250}});
             // 0 can stand for "not found", since a JPEG begins with FF D8 and no scan header can
             // lie there.
             std::size_t sos = 0;
             // In compressed data an FF byte is followed by 00 or a restart marker, so FF DA
             // cannot turn up there by chance. With several scans the last one is kept.
             for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
                 if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) sos = i;
             ASSERT_GT(sos, 0u);
             // Keeps half of what follows the marker: with the scan at 600 of 1000 bytes, 800
             // remain and the end marker is lost.
             bytes.resize(sos + (bytes.size() - sos) / 2);
             s.AddFile("a.jpg", bytes);
         }, nullptr, true, false},
        {"CMYK", [](ShowHarness& s) { s.AddFile("a.jpg", MakeJpeg({16, 12, {10, 10, 10}, 4})); }, nullptr, true, false},
        {"grayscale", [](ShowHarness& s) { s.AddFile("a.jpg", MakeJpeg({16, 12, {240, 0, 0}, 1})); }, nullptr, true, false},
        {"progressive", [](ShowHarness& s) { s.AddFile("a.jpg", MakeJpeg({16, 12, {240, 240, 0}, 3, true})); }, nullptr, true, false},
        {"huge header", [](ShowHarness& s) { s.AddFile("a.jpg", WithClaimedSize(MakeJpeg({16, 12}), 65000, 65000)); },
         "Not enough memory", false, false},
        {"past the largest picture", [](ShowHarness& s) { s.AddFile("a.jpg", WithClaimedSize(MakeJpeg({16, 12}), 20000, 20000)); },
         "Not enough memory to decode a 20000 x 20000 picture (at most 268435456 pixels)", false, false},
        // Sparse files: nothing of them is on disk beyond their first bytes.
        {"1 TB of nothing", [](ShowHarness& s) {
             // The file has to exist before it can be stretched. 1 << 40 is the 1099511627776 the
             // box quotes, and needs the 64-bit operand.
             s.AddFile("a.jpg", {});
             std::filesystem::resize_file(s.DataFolder() + "/a.jpg", std::uint64_t(1) << 40);
         }, "File \"", false, true, "a.jpg\" is too large for a JPEG picture (1099511627776 bytes; at most 2214592512)"},
        {"1.5 GB behind a small picture", [](ShowHarness& s) {
             // 3 << 29 is 1610612736 bytes, below the general limit of the case above, so it is
             // the smaller limit for a 16 x 12 picture that refuses this file.
             s.AddFile("a.jpg", MakeJpeg({16, 12}));
             std::filesystem::resize_file(s.DataFolder() + "/a.jpg", std::uint64_t(3) << 29);
         }, "File \"", false, true, "a.jpg\" is too large for a 16 x 12 JPEG picture (1610612736 bytes; at most 67110016)"},
        {"folder old.jpg", [](ShowHarness& s) {
             // create_directory makes only the last folder of a path, so Data must be there first.
             s.MakeDataFolder();
             std::filesystem::create_directory(s.DataFolder() + "/a.jpg");
         }, "Unknown picture file extension (.jpg])", false, true},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShowHarness show;
        c.make(show);
        show.AddSlide("b.jpg", {16, 12, {0, 0, 220}});
        bool drawn = false;
        show.atSlide = [&](int index) {
            // b.jpg lights the screen in its turn, which must not count as a.jpg being drawn.
            if (index != 0) return;
            const host::RgbImage& f = show.Host().LastFrame();
            for (int y = 0; y < f.height && !drawn; ++y)
                for (int x = 0; x < f.width && !drawn; ++x) drawn = !IsBlack(f.Pixel(x, y));
        };
        // 5000 lies well past the 3000 at which a healthy show ends, so only a stalled one meets
        // the limit.
        EXPECT_EQ(show.Run(5000), 0);
        if (c.boxStartsWith) {
            // Stops the test here if there is no box, since the next line reads the first one.
            ASSERT_EQ(show.Boxes().size(), 1u);
            const std::string& text = show.Boxes()[0].text;
            // Searching backwards from position 0 can match only at 0, which makes this a test of
            // the beginning.
            EXPECT_EQ(text.rfind(c.boxStartsWith, 0), 0u) << text;
            const std::string end = c.boxEndsWith;
            EXPECT_TRUE(text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) << text;
        } else {
            // The message is built only on failure, that is when there is a box to read.
            EXPECT_TRUE(show.Boxes().empty()) << show.Boxes()[0].text;
        }
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(show.Startup().timerEnabled, !c.stalls);
        EXPECT_EQ(show.TimedOut(), c.stalls);
        if (!c.stalls) {
            // The show went on to b.jpg (a second, its fade, a second) and ended by itself.
            EXPECT_EQ(show.Changes().size(), 2u);
            EXPECT_NEAR(show.EndedAtMs(), 3000, kFadeDriftMs);
        }
    }
}

// "10 x" comes before "9 x" because '1' sorts before '9', and b.JPG falls between A and C although
// capitals come first in ASCII. The text file must not appear among the paths.
TEST(Pictures, NamesSortWithoutCaseAndDigitsAsCharacters) {
    ShowHarness show;
    for (const char* name : {"C.jpg", "b.JPG", "A.jpg", "9 x.jpg", "10 x.jpg"}) show.AddSlide(name);
    show.AddText("readme.txt", "");
    std::vector<std::string> paths;
    show.atSlide = [&](int) { paths.push_back(Form1->FileListBox1->FileName()); };
    show.Run();
    // Resolves symbolic links in the temporary path, so that it compares equal to the full paths
    // the list gives.
    const std::string dir = std::filesystem::canonical(show.DataFolder()).string() + "/";
    EXPECT_EQ(paths, (std::vector<std::string>{dir + "10 x.jpg", dir + "9 x.jpg", dir + "A.jpg", dir + "b.JPG", dir + "C.jpg"}));
}

}  // namespace
}  // namespace app::test
