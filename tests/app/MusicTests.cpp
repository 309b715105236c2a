// The music of the show, heard in the headless host's recording: the first two MP3 files of
// Data at once from the start, each once, silent after Esc; and every way an open fails: the
// error box with the system's text, the slides going on, the other track as it should be.
#include <filesystem>
#include <functional>

#include "app/Unit1.h"
#include "platform/kernel/FileSearch.h"
#include "platform/mci/Mci.h"
#include "platform/user/User.h"
#include "tests/app/ShowHarness.h"
#include "tests/support/Mp3Fixtures.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;
constexpr double kPresent = 0.25, kAbsent = 0.02;
constexpr double kPitches[] = {440, 660, 880};

// The Data entries matching *.mp3 in the order the show's search finds them.
std::vector<std::string> SearchOrder(const std::string& data) {
    std::vector<std::string> names;
    kernel::TSearchRec r;
    for (int code = kernel::FindFirst(data + "/*.mp3", kernel::faAnyFile, r); code == 0; code = kernel::FindNext(r))
        names.push_back(r.Name);
    return names;
}

// Reads the recording in milliseconds from its start, which is the music start.
struct Ear {
    const host::HeadlessHost& host;
    std::size_t Frame(double ms) const { return std::size_t(ms * 48); }
    double Level(double hz, double fromMs, double ms) const {
        return support::ToneLevel(host.AudioRecording(), 2, 48000, hz, Frame(fromMs), Frame(ms));
    }
    int Peak(double fromMs, double ms) const { return support::PeakOf(host.AudioRecording(), 2, Frame(fromMs), Frame(ms)); }
    double LengthMs() const { return double(host.AudioFrames()) / 48; }
};

void Tone(ShowHarness& show, const std::string& name, double hz, double seconds) {
    show.AddFile(name, support::ToneMp3({hz, seconds}));
}

// Two slides a second each, with the second-long fade between: the show ends 3 s after its start.
void TwoSlides(ShowHarness& show) {
    show.AddSlide("a.jpg", {16, 12, {200, 0, 0}});
    show.AddSlide("b.jpg", {16, 12, {0, 200, 0}});
}

// After the show has ended, the clock moves on and the host records what the output plays.
void ListenAfterTheEnd(ShowHarness& show, double ms) {
    show.Clock().AdvanceMs(ms);
    show.Host().RenderAudio();
}

TEST(Music, TheFirstTwoMatchesPlayTogetherFromTheStartEachOnce) {
    for (int files = 0; files <= 3; ++files) {
        SCOPED_TRACE(testing::Message() << files << " MP3 files");
        ShowHarness show;
        TwoSlides(show);
        const char* names[] = {"one.mp3", "two.mp3", "three.mp3"};
        std::map<std::string, double> pitchOf;
        for (int i = 0; i < files; ++i) {
            Tone(show, names[i], kPitches[i], 0.6);
            pitchOf[names[i]] = kPitches[i];
        }
        std::vector<int> ends(2, 0);
        show.afterStartup = [&] {
            Form1->mp->OnNotify = vcl::TNotifyEvent([&](vcl::TObject*) { ++ends[0]; });
            Form1->mp1->OnNotify = vcl::TNotifyEvent([&](vcl::TObject*) { ++ends[1]; });
        };
        EXPECT_EQ(show.Run(), 0);
        EXPECT_TRUE(show.Boxes().empty());
        EXPECT_EQ(show.Changes().size(), 2u) << "the slides went their way";
        EXPECT_FALSE(show.Host().AudioOpen()) << "the players closed at the end";
        if (files == 0) {
            EXPECT_EQ(show.Host().AudioFrames(), 0) << "no output was ever opened";
            continue;
        }
        const std::vector<std::string> order = SearchOrder(show.DataFolder());
        Ear ear{show.Host()};
        // Slide 1 for a second, the fade, slide 2 for a second.
        EXPECT_NEAR(ear.LengthMs(), 3000, 1);
        for (std::size_t i = 0; i < order.size(); ++i) {
            const double level = ear.Level(pitchOf[order[i]], 10, 300);
            if (i < 2) EXPECT_GT(level, kPresent) << order[i];
            else EXPECT_LT(level, kAbsent) << order[i] << " never plays";
        }
        // Once each, then silence to the end, and each told its end once.
        EXPECT_EQ(ear.Peak(601, 1390), 0);
        EXPECT_EQ(ends[0], 1);
        EXPECT_EQ(ends[1], files >= 2 ? 1 : 0);
    }
}

// Without slides the start-up asks for the end, and still starts the music; the end then closes it.
TEST(Music, StartsAlsoWhenThereIsNoSlideAndStopsWithTheEnd) {
    ShowHarness show;
    Tone(show, "only.mp3", 440, 5);
    bool open = false, playing = false;
    show.afterStartup = [&] {
        open = Form1->mp->IsOpen();
        playing = Form1->mp->Mode() == vcl::TMPModes::mpPlaying;
    };
    EXPECT_EQ(show.Run(), 0);
    EXPECT_TRUE(open);
    EXPECT_TRUE(playing);
    EXPECT_EQ(show.EndedAtMs(), 0);
    EXPECT_FALSE(show.Host().AudioOpen());
    ListenAfterTheEnd(show, 200);
    EXPECT_EQ(Ear{show.Host()}.Peak(0, 200), 0);
}

TEST(Music, EscStopsBothAndTheOutputIsSilentRightAfter) {
    ShowHarness show;
    TwoSlides(show);
    show.Options({"x", "1", "y", "600000"});
    Tone(show, "low.mp3", 440, 10);
    Tone(show, "high.mp3", 660, 10);
    show.PressAt(1000, host::vk::Escape);
    EXPECT_EQ(show.Run(), 0);
    EXPECT_EQ(show.EndedAtMs(), 1000);
    EXPECT_FALSE(show.Host().AudioOpen());
    ListenAfterTheEnd(show, 500);
    Ear ear{show.Host()};
    EXPECT_GT(ear.Level(440, 800, 190), kPresent);
    EXPECT_GT(ear.Level(660, 800, 190), kPresent);
    EXPECT_EQ(ear.Peak(1000, 500), 0);
    EXPECT_NEAR(ear.LengthMs(), 1500, 1);
}

// A Data entry: made under a name, which may change between tries.
struct Entry {
    std::string stem;
    std::function<void(ShowHarness&, const std::string& name)> make;
};

// Makes the two entries so that the show's search finds `first` first. The folder's own order
// decides, so they are made again under other names, in the other order, until it comes out so.
std::array<std::string, 2> InSearchOrder(ShowHarness& show, const Entry& first, const Entry& second) {
    show.MakeDataFolder();
    for (int attempt = 0; attempt < 40; ++attempt) {
        const std::string suffix = attempt < 2 ? "" : std::to_string(attempt);
        const std::string a = first.stem + suffix + ".mp3", b = second.stem + suffix + ".mp3";
        if (attempt % 2 == 0) first.make(show, a), second.make(show, b);
        else second.make(show, b), first.make(show, a);
        if (SearchOrder(show.DataFolder()) == std::vector<std::string>{a, b}) return {a, b};
        fs::remove_all(show.DataFolder() + "/" + a);
        fs::remove_all(show.DataFolder() + "/" + b);
    }
    ADD_FAILURE() << "the folder never listed the entries in the order wanted";
    return {};
}

TEST(Music, AnOpenThatFailsShowsTheErrorBoxAndTheSlidesGoOn) {
    const Entry good{"good", [](ShowHarness& s, const std::string& n) { Tone(s, n, 440, 5); }};
    const Entry other{"other", [](ShowHarness& s, const std::string& n) { Tone(s, n, 660, 5); }};
    const Entry damaged{"damaged", [](ShowHarness& s, const std::string& n) {
        // A tag's header, then no MPEG audio at all.
        std::vector<std::uint8_t> bytes(6000, 0x55);
        const std::uint8_t tag[] = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
        std::copy(std::begin(tag), std::end(tag), bytes.begin());
        s.AddFile(n, bytes);
    }};
    const Entry text{"notes", [](ShowHarness& s, const std::string& n) { s.AddText(n, std::string(3000, 'n')); }};
    const Entry folder{"tunes", [](ShowHarness& s, const std::string& n) { fs::create_directory(s.DataFolder() + "/" + n); }};
    struct Case {
        const char* what;
        const Entry* first;
        const Entry* second;
        bool audioDevice;
        mci::MCIERROR code;
        bool firstPlays;  // the second never does here
    };
    const Case cases[] = {
        {"a damaged first match", &damaged, &good, true, mci::MCIERR_INVALID_FILE, false},
        {"a damaged second match", &good, &damaged, true, mci::MCIERR_INVALID_FILE, true},
        {"a text file named .mp3 first", &text, &good, true, mci::MCIERR_INVALID_FILE, false},
        {"a folder named tunes.mp3 first", &folder, &good, true, mci::MCIERR_FILE_NOT_FOUND, false},
        {"a folder named tunes.mp3 second", &good, &folder, true, mci::MCIERR_FILE_NOT_FOUND, true},
        {"no sound device", &good, &other, false, mci::MCIERR_WAVE_OUTPUTSUNSUITABLE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowHarness show;
        TwoSlides(show);
        const auto names = InSearchOrder(show, *c.first, *c.second);
        if (!c.audioDevice) show.Host().SetAudioDevice(std::nullopt);
        show.answerBoxesAtMs = 1500;
        bool hiddenAtTheChange = false;
        show.atSlide = [&](int index) {
            if (index == 1) hiddenAtTheChange = !user::IsWindowVisible(Form1->Handle());
        };
        int frames = 0;
        show.framePresented = [&](const effects::TTEPresentedFrame&) { ++frames; };
        bool firstOpen = false, secondOpen = true;
        show.afterStartup = [&] {
            firstOpen = Form1->mp->IsOpen();
            secondOpen = Form1->mp1->IsOpen();
        };
        EXPECT_EQ(show.Run(), 0);

        ASSERT_EQ(show.Boxes().size(), 1u);
        EXPECT_EQ(show.Boxes()[0].atMs, 0);
        EXPECT_EQ(show.Boxes()[0].caption, "slideshow");
        EXPECT_EQ(show.Boxes()[0].text, mci::MciErrorText(c.code));
        // The timer ran under the box: slide 2 came at 1 s, before the window was shown.
        ASSERT_EQ(show.Changes().size(), 2u);
        EXPECT_EQ(show.Changes()[1].atMs, 1000);
        EXPECT_TRUE(hiddenAtTheChange);
        EXPECT_EQ(frames, 0) << "no fade while the window is not visible";
        EXPECT_EQ(show.EndedAtMs(), 2000);

        EXPECT_EQ(firstOpen, c.firstPlays);
        EXPECT_FALSE(secondOpen) << "mp1 is never opened after mp failed, nor when it fails itself";
        Ear ear{show.Host()};
        if (c.firstPlays) {
            EXPECT_GT(ear.Level(440, 100, 1800), kPresent) << names[0] << " plays on";
        } else {
            EXPECT_EQ(ear.Peak(0, 2000), 0) << "no music at all";
        }
        EXPECT_LT(ear.Level(660, 0, 2000), kAbsent);
    }
}

}  // namespace
}  // namespace app::test
