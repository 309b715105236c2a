// TMediaPlayer on the headless host: its defaults as published, open and its errors, play and
// the end of a track (OnNotify, AutoRewind), and the sound stopping with the player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/kernel/Directory.h"
#include "platform/mci/Mci.h"
#include "platform/vcl/controls/MPlayer.h"
#include "platform/vcl/core/FormReader.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/vcl/VclFixture.h"

namespace vcl::test {
namespace {

// Plays generated MP3 tones through a media player on a headless host and checks both the player's
// state and the sound that came out. Making the fixture enters a temporary folder, so tests name
// files without a path. Each test writes a tone, opens and plays it, and advances time with
// stage.RunFor; Level and Peak then look into the host's audio recording at times taken from
// stage.NowMs.
class MediaPlayerTest : public VclTest {
protected:
    MediaPlayerTest() { kernel::SetCurrentDirectory(folder_); }
    void AddTone(const std::string& name, const support::ToneRecipe& r) { support::WriteFile(folder_ + "/" + name, support::ToneMp3(r)); }
    // Turns stage times into positions in the recording, which begins at AudioStartNs: at 48000 Hz
    // one millisecond is 48 frames, so a window starting 10 ms after the recording and lasting 280
    // ms is frame 480 for 13440 frames. fromMs must not lie before the recording's start, as a
    // negative offset cannot be converted to size_t.
    double Level(double hz, double fromMs, double ms) const {
        const auto& h = stage.host;
        const double start = double(h.AudioStartNs()) / 1e6;
        return support::ToneLevel(h.AudioRecording(), 2, 48000, hz, std::size_t((fromMs - start) * 48), std::size_t(ms * 48));
    }
    // Uses the same window arithmetic as Level but is not tied to one frequency, so a result of 0
    // shows silence and not just a missing tone.
    int Peak(double fromMs, double ms) const {
        const auto& h = stage.host;
        const double start = double(h.AudioStartNs()) / 1e6;
        return support::PeakOf(h.AudioRecording(), 2, std::size_t((fromMs - start) * 48), std::size_t(ms * 48));
    }

    // Declared ahead of folder_, which is initialised from its path.
    support::TempFolder temp_{"mplayer-test"};
    const std::string folder_ = temp_.Path();
};

TEST_F(MediaPlayerTest, PublishedDefaults) {
    TMediaPlayer mp(&app);
    EXPECT_EQ(GetPropValue(mp, "FileName"), TValue::String(""));
    EXPECT_EQ(GetPropValue(mp, "DeviceType"), TValue::Ident("dtAutoSelect"));
    EXPECT_EQ(GetPropValue(mp, "AutoOpen"), TValue::Boolean(false));
    EXPECT_EQ(GetPropValue(mp, "AutoRewind"), TValue::Boolean(true));
    EXPECT_EQ(GetPropValue(mp, "Shareable"), TValue::Boolean(false));
    EXPECT_TRUE(GetPropValue(mp, "OnNotify").IsNone());
    EXPECT_FALSE(mp.IsOpen());
    EXPECT_EQ(mp.DeviceID(), 0u);
    EXPECT_EQ(mp.NotifyWindow(), nullptr);
}

TEST_F(MediaPlayerTest, PlayWithNothingOpenFails) {
    TMediaPlayer mp(&app);
    try {
        mp.Play();
        FAIL() << "no error";
    } catch (const EMCIDeviceError& e) {
        EXPECT_STREQ(e.what(), "No MCI device open");
    }
}

TEST_F(MediaPlayerTest, OpenFailsWithTheSystemsText) {
    // The right extension over bytes that hold no MP3 frame: the file is found, and only its
    // content can be refused.
    support::WriteFile(folder_ + "/notes.mp3", std::vector<std::uint8_t>(1000, 'x'));
    AddTone("a.mp3", {});
    struct Case {
        const char* file;
        TMPDeviceTypes type;
        mci::MCIERROR code;
    };
    // Each row fails for one reason. a.ogg does not exist either, yet the extension error is
    // expected, so the extension is judged before the file is looked for. a.mp3 is playable, which
    // leaves the device type as the only cause.
    const Case cases[] = {{"notes.mp3", TMPDeviceTypes::dtAutoSelect, mci::MCIERR_INVALID_FILE},
                          {"missing.mp3", TMPDeviceTypes::dtAutoSelect, mci::MCIERR_FILE_NOT_FOUND},
                          {"a.ogg", TMPDeviceTypes::dtAutoSelect, mci::MCIERR_EXTENSION_NOT_FOUND},
                          {"a.mp3", TMPDeviceTypes::dtWaveAudio, mci::MCIERR_INVALID_DEVICE_NAME},
                          {"", TMPDeviceTypes::dtAutoSelect, mci::MCIERR_FILENAME_REQUIRED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new player for each row keeps one row's error code from satisfying the next.
        TMediaPlayer mp(&app);
        mp.SetFileName(c.file);
        mp.SetDeviceType(c.type);
        try {
            mp.Open();
            // Does not return from the test as FAIL would, so the remaining rows still run.
            ADD_FAILURE() << "opened";
        } catch (const EMCIDeviceError& e) {
            EXPECT_EQ(e.what(), mci::MciErrorText(c.code));
        }
        EXPECT_FALSE(mp.IsOpen());
        EXPECT_EQ(mp.Error(), c.code);
    }
}

TEST_F(MediaPlayerTest, PlaysOnceAndTellsOnNotify) {
    AddTone("a.mp3", {440, 0.3});
    TMediaPlayer mp(&app);
    std::vector<double> notified;
    mp.OnNotify = TNotifyEvent([&](TObject* sender) {
        EXPECT_EQ(sender, &mp);
        notified.push_back(stage.NowMs());
    });
    mp.SetFileName("a.mp3");
    mp.Open();
    EXPECT_TRUE(mp.IsOpen());
    EXPECT_NE(mp.DeviceID(), 0u);
    EXPECT_EQ(mp.Length(), 300u);
    EXPECT_TRUE(mp.CanPlay());
    EXPECT_FALSE(mp.CanRecord());
    EXPECT_FALSE(mp.HasVideo());
    EXPECT_EQ(mp.Mode(), TMPModes::mpStopped);
    const double start = stage.NowMs();
    mp.Play();
    EXPECT_EQ(mp.Mode(), TMPModes::mpPlaying);
    // Twice the 300 ms track, leaving as much time after the end for the silence check.
    stage.RunFor(600);
    // The window runs from 10 to 290 ms, keeping clear of the tone's start and end.
    EXPECT_GT(Level(440, start + 10, 280), 0.25);
    EXPECT_EQ(Peak(start + 305, 290), 0);
    // Stops the test here if the count is wrong, because notified[0] is read next.
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_GE(notified[0], start + 300);
    EXPECT_LE(notified[0], start + 302);
    EXPECT_EQ(mp.NotifyValue(), TMPNotifyValues::nvSuccessful);
    EXPECT_EQ(mp.Mode(), TMPModes::mpStopped);
    // AutoRewind is on by default, yet the position stays at the end: rewinding waits for the next
    // Play.
    EXPECT_EQ(mp.Position(), mp.Length());
}

// On a form its own window is a hidden child like any control's; the notifications still come.
TEST_F(MediaPlayerTest, OnAFormItIsAHiddenWindowedControl) {
    AddTone("a.mp3", {440, 0.1});
    TForm form(&app);
    auto* mp = new TMediaPlayer(&form);
    mp->SetVisible(false);
    mp->SetParent(&form);
    form.HandleNeeded();
    // The comma expression makes the window only if form.HandleNeeded has not already made it,
    // then checks again.
    ASSERT_TRUE(mp->HandleAllocated() || (mp->HandleNeeded(), mp->HandleAllocated()));
    EXPECT_FALSE(user::IsWindowVisible(mp->Handle()));
    int notified = 0;
    mp->OnNotify = TNotifyEvent([&](TObject*) { ++notified; });
    mp->SetFileName("a.mp3");
    mp->Open();
    mp->Play();
    stage.RunFor(300);
    EXPECT_EQ(notified, 1);
}

TEST_F(MediaPlayerTest, PlayAtTheEndRewindsOnlyWithAutoRewind) {
    AddTone("a.mp3", {440, 0.2});
    for (bool rewind : {true, false}) {
        SCOPED_TRACE(rewind);
        TMediaPlayer mp(&app);
        mp.SetFileName("a.mp3");
        mp.SetAutoRewind(rewind);
        mp.Open();
        mp.Play();
        // Outlasts the 200 ms track, so the second Play starts from the end position.
        stage.RunFor(300);
        const double again = stage.NowMs();
        mp.Play();
        stage.RunFor(300);
        if (rewind) {
            EXPECT_GT(Level(440, again + 10, 180), 0.25);
        } else {
            // Without the rewind nothing is left to play, so the whole 300 ms must be silent.
            EXPECT_EQ(Peak(again, 300), 0);
        }
    }
}

TEST_F(MediaPlayerTest, TheSoundStopsWithThePlayer) {
    AddTone("a.mp3", {440, 2.0});
    auto* mp = new TMediaPlayer(&app);
    mp->SetFileName("a.mp3");
    mp->Open();
    mp->Play();
    stage.RunFor(200);
    // Only 200 ms of the 2 second tone have played, so the silence checked below cannot come from
    // the track running out.
    delete mp;
    const double gone = stage.NowMs();
    EXPECT_FALSE(stage.host.AudioOpen());
    stage.RunFor(200);
    EXPECT_EQ(Peak(gone, 200), 0);

    TMediaPlayer again(&app);
    again.SetFileName("a.mp3");
    again.Open();
    again.Play();
    stage.RunFor(100);
    again.Close();
    EXPECT_FALSE(again.IsOpen());
    const double closed = stage.NowMs();
    stage.RunFor(100);
    EXPECT_EQ(Peak(closed, 100), 0);
    again.Close();  // nothing open: nothing happens
    EXPECT_EQ(again.Error(), 0u);
}

TEST_F(MediaPlayerTest, AutoOpenOpensWhenTheDescriptionHasBeenRead) {
    AddTone("a.mp3", {});
    TMediaPlayer mp(&app);
    mp.SetFileName("a.mp3");
    mp.SetAutoOpen(true);
    EXPECT_FALSE(mp.IsOpen());
    // Setting AutoOpen opened nothing; finishing this read does. The text carries neither the file
    // name nor AutoOpen, so both come from the setters above.
    ReadComponentFromText("object mp: TMediaPlayer\n  Visible = False\nend\n", &mp);
    EXPECT_TRUE(mp.IsOpen());
    EXPECT_FALSE(mp.Visible());
}

}  // namespace
}  // namespace vcl::test
