// The running show: slide changes and their timing from the options lines, the end, Esc, and a
// slide that fails on its turn. A change is seen once its tick is over, that is when the
// cross-fade that brings the slide in has ended.
#include <filesystem>

#include "tests/app/ShowHarness.h"

namespace app::test {
namespace {

void AddSlides(ShowHarness& show, int n) {
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%03d.jpg", i);
        show.AddSlide(name, {8, 6, {std::uint8_t(i * 37), 90, 160}});
    }
}

TEST(Slides, OneSlideStaysTheFirstIntervalThenTheShowEnds) {
    ShowHarness show;
    AddSlides(show, 1);
    show.Options({"x", "700", "y", "1500", "99"});
    EXPECT_EQ(show.Run(), 0);
    EXPECT_EQ(ChangeTimes(show), (std::vector<double>{0}));
    EXPECT_EQ(show.EndedAtMs(), 1500);
    EXPECT_FALSE(show.TimedOut());
}

TEST(Slides, NSlidesWithoutOptionsStayASecondAfterEachSecondLongFade) {
    ShowHarness show;
    AddSlides(show, 4);
    EXPECT_EQ(show.Run(), 0);
    EXPECT_TRUE(TimesNear(ChangeTimes(show), {0, 2000, 4000, 6000}));
    EXPECT_NEAR(show.EndedAtMs(), 7000, kFadeDriftMs);
}

// The interval walk: slide k stays for options line k + 2 while lines give numbers; every
// slide but the last is followed by the fade of options line 1 to the next.
TEST(Slides, IntervalLinesWalk) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int slides;
        std::vector<double> stays;  // how long each slide stays, slide 1 first
        double fade;
    };
    const Case cases[] = {
        {"ten lines, twenty slides",
         {"x", "100", "y", "130", "140", "150", "160", "170", "180", "190"},
         20,
         {130, 140, 150, 160, 170, 180, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190},
         100},
        {"a bad line stops the reading for good",
         {"x", "100", "y", "300", "400", "five", "600", "700"},
         5,
         {300, 400, 400, 400, 400},
         100},
        {"line 3 bad: the changes read from line 0",
         {"5000", "250", "700", "bad"},
         5,
         {1000, 5000, 250, 700, 700},
         250},
        {"missing options: a second each", {}, 3, {1000, 1000, 1000}, 1000},
        {"negative interval is a long wait", {"x", "100", "y", "-1"}, 2, {4294967295.0}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowHarness show;
        AddSlides(show, c.slides);
        if (!c.lines.empty()) show.Options(c.lines);
        // Each slide is seen from the end of the fade that brings it in to the end of the next.
        std::vector<double> seen;
        for (std::size_t i = 0; i < c.stays.size(); ++i) seen.push_back(c.stays[i] + (i + 1 < c.stays.size() ? c.fade : 0));
        double total = 0;
        for (double s : seen) total += s;
        show.Run(std::min(total + 10, 20000.0));
        std::vector<double> times = ChangeTimes(show);
        std::vector<double> stays;
        for (std::size_t i = 0; i < times.size(); ++i)
            stays.push_back((i + 1 < times.size() ? times[i + 1] : show.EndedAtMs()) - times[i]);
        if (total > 20000) {
            // Only the first slide is seen before the limit.
            EXPECT_EQ(times.size(), 1u);
            EXPECT_TRUE(show.TimedOut());
        } else {
            EXPECT_TRUE(TimesNear(stays, seen));
            EXPECT_FALSE(show.TimedOut());
        }
    }
}

TEST(Slides, IntervalZeroStallsUntilEsc) {
    ShowHarness show;
    AddSlides(show, 3);
    show.Options({"x", "100", "y", "200", "0", "300"});
    show.PressAt(9000, host::vk::Escape);
    EXPECT_EQ(show.Run(), 0);
    EXPECT_TRUE(TimesNear(ChangeTimes(show), {0, 200 + 100}));
    EXPECT_EQ(show.EndedAtMs(), 9000);
}

TEST(Slides, EscEndsTheShowWhateverModifiersAreHeld) {
    struct Case {
        const char* what;
        host::Modifiers mods;
    };
    const Case cases[] = {{"alone", {}}, {"shift", {true, false, false}}, {"ctrl", {false, true, false}},
                          {"alt", {false, false, true}}, {"all", {true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowHarness show;
        AddSlides(show, 5);
        // Between the end of the first fade (2000) and the next tick (3000).
        show.PressAt(2500, host::vk::Escape, c.mods);
        EXPECT_EQ(show.Run(), 0);
        EXPECT_EQ(show.EndedAtMs(), 2500);
        EXPECT_EQ(show.Changes().size(), 2u);
    }
}

TEST(Slides, TheSystemsCloseCommandEndsEvenAStalledShow) {
    ShowHarness show;
    AddSlides(show, 3);
    show.Options({"x", "100", "y", "0"});  // interval 0: stalled on slide 1
    show.Host().Schedule(std::int64_t(2500) * 1'000'000, host::QuitEvent());
    EXPECT_EQ(show.Run(), 0);
    EXPECT_EQ(show.EndedAtMs(), 2500);
    EXPECT_EQ(show.Changes().size(), 1u);
    EXPECT_FALSE(show.TimedOut());
}

TEST(Slides, OtherKeysAreIgnored) {
    ShowHarness show;
    AddSlides(show, 2);
    for (int key : {int(host::vk::Space), int(host::vk::Return), int('Q'), int(host::vk::F1)}) show.PressAt(300, key);
    EXPECT_EQ(show.Run(), 0);
    EXPECT_NEAR(show.EndedAtMs(), 1000 + 1000 + 1000, kFadeDriftMs);
}

TEST(Slides, ASlideFailingOnItsTurnKeepsTheOldPictureAndTheShowGoesOn) {
    ShowHarness show;
    show.AddSlide("1.jpg", {16, 12, {220, 0, 0}});
    show.AddSlide("2.jpg", {16, 12, {0, 220, 0}});
    show.AddSlide("3.jpg", {16, 12, {0, 0, 220}});
    // Gone after it was listed.
    show.afterStartup = [&] { std::filesystem::remove(show.DataFolder() + "/2.jpg"); };
    std::vector<base::COLORREF> seen;
    show.atSlide = [&](int) { seen.push_back(PixelAt(show.Host().LastFrame(), 32, 24)); };
    EXPECT_EQ(show.Run(), 0);
    ASSERT_EQ(show.Boxes().size(), 1u);
    const std::string path = std::filesystem::canonical(show.DataFolder()).string() + "/2.jpg";
    EXPECT_EQ(show.Boxes()[0].text.rfind("Cannot open file \"" + path + "\". ", 0), 0u) << show.Boxes()[0].text;
    EXPECT_EQ(show.Boxes()[0].atMs, 1000);
    // The selection moved on at 1000 but the screen stayed red; at 2000 the fade to slide 3 began.
    EXPECT_TRUE(TimesNear(ChangeTimes(show), {0, 1000, 3000}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(Near(seen[0], {220, 0, 0}));
    EXPECT_TRUE(Near(seen[1], {220, 0, 0}));
    EXPECT_TRUE(Near(seen[2], {0, 0, 220}));
    EXPECT_NEAR(show.EndedAtMs(), 4000, kFadeDriftMs);
}

TEST(Slides, AnEmptySlideFileFailsAtItsFirstDrawingAndTheShowGoesOn) {
    ShowHarness show;
    show.AddSlide("1.jpg", {16, 12, {220, 0, 0}});
    show.AddText("2.jpg", "");  // loads, fails at its first drawing
    show.AddSlide("3.jpg", {16, 12, {0, 0, 220}});
    EXPECT_EQ(show.Run(), 0);
    ASSERT_EQ(show.Boxes().size(), 1u);
    EXPECT_EQ(show.Boxes()[0].text.rfind("JPEG error #", 0), 0u) << show.Boxes()[0].text;
    // It fails as the fade captures the new look: no fade, and the next tick comes as usual.
    EXPECT_TRUE(TimesNear(ChangeTimes(show), {0, 1000, 3000}));
    EXPECT_NEAR(show.EndedAtMs(), 4000, kFadeDriftMs);
}

TEST(Slides, TheShowGoesOnWhileAnErrorBoxIsOpen) {
    ShowHarness show;
    show.AddSlide("1.jpg", {16, 12, {220, 0, 0}});
    show.AddText("2.jpg", "not a picture");
    show.AddSlide("3.jpg", {16, 12, {0, 220, 0}});
    show.AddSlide("4.jpg", {16, 12, {0, 0, 220}});
    show.answerBoxesAtMs = 2500;
    base::COLORREF last = 0;
    show.atSlide = [&](int index) {
        if (index == 3) last = PixelAt(show.Host().LastFrame(), 2, 2);
    };
    EXPECT_EQ(show.Run(), 0);
    ASSERT_EQ(show.Boxes().size(), 1u);
    EXPECT_EQ(show.Boxes()[0].atMs, 1000);
    // The box opened at 1000 and stayed until 2500: slide 3 faded in from 2000 regardless (its
    // fade ended at 3000, when the box was answered), slide 4 from 4000.
    EXPECT_TRUE(TimesNear(ChangeTimes(show), {0, 1000, 3000, 5000}));
    EXPECT_TRUE(Near(last, {0, 0, 220}));
    EXPECT_NEAR(show.EndedAtMs(), 6000, kFadeDriftMs);
}

}  // namespace
}  // namespace app::test
