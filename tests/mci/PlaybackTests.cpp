// What is heard: a tone at its pitch from the moment it is played, whatever the file's rate and
// channels and the output's; two devices at once; each track once, then silence and its
// notification; stop, seek and close.
#include "tests/mci/MciFixture.h"

namespace mci::test {
namespace {

constexpr double kPresent = 0.25;  // a 0.4 tone measures about 0.4
constexpr double kAbsent = 0.02;

TEST(MciPlay, TheToneSoundsAtItsPitchOnEveryChannel) {
    struct Case {
        int fileRate, fileChannels;
        host::AudioFormat output;
    };
    const Case cases[] = {
        {44100, 2, {48000, 2}}, {44100, 1, {48000, 2}}, {48000, 2, {48000, 2}}, {22050, 1, {48000, 2}},
        {32000, 2, {44100, 2}}, {44100, 2, {48000, 1}}, {48000, 1, {96000, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileRate << " Hz x" << c.fileChannels << " to " << c.output.rate << " Hz x"
                                        << c.output.channels);
        MciStage s;
        s.host.SetAudioDevice(c.output);
        s.AddTone("a.mp3", {523.25, 0.6, c.fileRate, c.fileChannels, 0.4, c.fileChannels == 1 ? 64 : 128});
        const MCIDEVICEID id = s.MustOpen("a.mp3");
        s.RunMs(100);
        EXPECT_EQ(s.Peak(0, 100), 0) << "silent before the play";
        ASSERT_EQ(s.Play(id), 0u);
        EXPECT_EQ(s.Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
        s.RunMs(800);
        // All of the track, to its last milliseconds, and nothing after.
        const double endMs = double(support::SoundEnd(s.Pcm(), s.Channels())) * 1000 / c.output.rate;
        EXPECT_NEAR(endMs, 100 + 600, 2);
        for (int ch = 0; ch < c.output.channels; ++ch) {
            EXPECT_GT(s.Level(523.25, 150, 400, ch), kPresent) << "channel " << ch;
            // A rate taken for another would shift the pitch by a semitone or more.
            EXPECT_LT(s.Level(554.37, 150, 400, ch), kAbsent) << "channel " << ch;
            EXPECT_LT(s.Level(493.88, 150, 400, ch), kAbsent) << "channel " << ch;
        }
    }
}

TEST(MciPlay, StartsAtOnceAndPlaysOnceToItsEnd) {
    MciStage s;
    s.AddTone("a.mp3", {440, 0.5});
    const MCIDEVICEID id = s.MustOpen("a.mp3");
    s.RunMs(200);
    ASSERT_EQ(s.Play(id), 0u);
    const std::size_t playedAt = s.FrameAt(200);
    s.RunMs(2000);
    // The first sound comes within a millisecond of the play: the decoder's delay is taken off.
    const std::size_t first = support::FirstSound(s.Pcm(), s.Channels());
    ASSERT_NE(first, SIZE_MAX);
    EXPECT_GE(first, playedAt);
    EXPECT_LE(first, playedAt + 48);
    EXPECT_GT(s.Level(440, 210, 480), kPresent);
    // 500 ms of tone to its very end, then nothing at all for the rest.
    const std::size_t end = support::SoundEnd(s.Pcm(), s.Channels());
    EXPECT_GE(end, playedAt + s.FrameAt(500) - 48);
    EXPECT_LE(end, playedAt + s.FrameAt(500));
    EXPECT_EQ(s.Peak(200 + 501, 1400), 0);
    ASSERT_EQ(s.notices.size(), 1u);
    EXPECT_EQ(s.notices[0].how, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(s.notices[0].device, id);
    // Told at the first look at the queue after the end (the clock moves in 10 ms steps).
    EXPECT_GE(s.notices[0].atMs, 700);
    EXPECT_LE(s.notices[0].atMs, 710);
    EXPECT_EQ(s.Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(s.Status(id, MCI_STATUS_POSITION), s.Status(id, MCI_STATUS_LENGTH));
}

TEST(MciPlay, TwoDevicesSoundTogether) {
    MciStage s;
    s.AddTone("low.mp3", {440, 1.0});
    s.AddTone("high.mp3", {660, 0.5});
    const auto [low, high] = s.PlayBoth("low.mp3", "high.mp3");
    s.RunMs(1500);
    EXPECT_GT(s.Level(440, 50, 400), kPresent);
    EXPECT_GT(s.Level(660, 50, 400), kPresent);
    // The short one has ended; the long one goes on alone.
    EXPECT_GT(s.Level(440, 550, 400), kPresent);
    EXPECT_LT(s.Level(660, 550, 400), kAbsent);
    EXPECT_EQ(s.Peak(1010, 480), 0);
    ASSERT_EQ(s.notices.size(), 2u);
    EXPECT_EQ(s.notices[0].device, high);
    EXPECT_EQ(s.notices[1].device, low);
}

TEST(MciPlay, LoudTracksTogetherSaturateInsteadOfWrappingAround) {
    MciStage s;
    s.AddTone("a.mp3", {220, 0.5, 44100, 2, 0.9});
    s.AddTone("b.mp3", {220, 0.5, 44100, 2, 0.9});
    s.PlayBoth("a.mp3", "b.mp3");
    s.RunMs(300);
    // In phase, the sum of the two peaks is far beyond full scale: clipped, never flipped.
    const auto pcm = s.Pcm();
    int highest = 0, lowest = 0;
    for (std::size_t i = 0; i < s.FrameAt(250) * 2; ++i) highest = std::max<int>(highest, pcm[i]), lowest = std::min<int>(lowest, pcm[i]);
    EXPECT_EQ(highest, 32767);
    EXPECT_EQ(lowest, -32768);
    EXPECT_GT(s.Level(220, 20, 200), 0.8);
}

TEST(MciPlay, CloseSilencesAtOnceAndAbortsTheNotification) {
    MciStage s;
    s.AddTone("a.mp3", {440, 2.0});
    s.AddTone("b.mp3", {660, 2.0});
    const auto [a, b] = s.PlayBoth("a.mp3", "b.mp3");
    s.RunMs(500);
    EXPECT_EQ(s.Close(a), 0u);
    s.RunMs(300);
    EXPECT_LT(s.Level(440, 500, 300), kAbsent);
    EXPECT_GT(s.Level(660, 500, 300), kPresent);
    EXPECT_TRUE(s.host.AudioOpen());
    EXPECT_EQ(s.Close(b), 0u);
    EXPECT_FALSE(s.host.AudioOpen()) << "the last close closes the output";
    s.RunMs(300);
    EXPECT_EQ(s.Peak(800, 300), 0);
    ASSERT_EQ(s.notices.size(), 2u);
    EXPECT_EQ(s.notices[0].how, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(s.notices[1].how, MCI_NOTIFY_ABORTED);
}

TEST(MciPlay, StopKeepsThePlaceAndSeekGoesBackToTheStart) {
    MciStage s;
    s.AddTone("a.mp3", {440, 1.0});
    const MCIDEVICEID id = s.MustOpen("a.mp3");
    s.Play(id, false);
    s.RunMs(300);
    EXPECT_EQ(mciSendCommand(id, MCI_STOP, MCI_WAIT, 0), 0u);
    const DWORD_PTR stoppedAt = s.Status(id, MCI_STATUS_POSITION);
    EXPECT_NEAR(double(stoppedAt), 300, 15);
    s.RunMs(200);
    EXPECT_EQ(s.Peak(310, 180), 0);
    EXPECT_EQ(s.Status(id, MCI_STATUS_POSITION), stoppedAt);
    // Played on, the rest of the track comes, and it ends 700 ms later.
    s.Play(id);
    s.RunMs(1000);
    ASSERT_EQ(s.notices.size(), 1u);
    EXPECT_NEAR(s.notices[0].atMs, 500 + 1000 - double(stoppedAt), 20);

    MCI_SEEK_PARMS seek;
    EXPECT_EQ(mciSendCommand(id, MCI_SEEK, MCI_WAIT | MCI_SEEK_TO_START, reinterpret_cast<DWORD_PTR>(&seek)), 0u);
    EXPECT_EQ(s.Status(id, MCI_STATUS_POSITION), 0u);
    const double replayAt = s.NowMs();
    s.Play(id);
    s.RunMs(1200);
    EXPECT_GT(s.Level(440, replayAt + 20, 900), kPresent);
    ASSERT_EQ(s.notices.size(), 2u);
    EXPECT_NEAR(s.notices[1].atMs, replayAt + 1000, 20);
}

TEST(MciPlay, ASecondNotifyingPlaySupersedesTheFirst) {
    MciStage s;
    s.AddTone("a.mp3", {440, 0.3});
    const MCIDEVICEID id = s.MustOpen("a.mp3");
    s.Play(id);
    s.RunMs(50);
    s.Play(id);
    s.RunMs(500);
    ASSERT_EQ(s.notices.size(), 2u);
    EXPECT_EQ(s.notices[0].how, MCI_NOTIFY_SUPERSEDED);
    EXPECT_EQ(s.notices[1].how, MCI_NOTIFY_SUCCESSFUL);
    // The second play went on from where the track was: it ended once, at its own end.
    EXPECT_NEAR(s.notices[1].atMs, 300, 20);
}

TEST(MciPlay, ATrackPlayedAtItsEndEndsAtOnceWithoutSound) {
    MciStage s;
    s.AddTone("a.mp3", {440, 0.2});
    const MCIDEVICEID id = s.MustOpen("a.mp3");
    s.Play(id, false);
    s.RunMs(400);
    const double at = s.NowMs();
    s.Play(id);
    s.RunMs(200);
    EXPECT_EQ(s.Peak(at, 200), 0);
    ASSERT_EQ(s.notices.size(), 1u);
    EXPECT_EQ(s.notices[0].how, MCI_NOTIFY_SUCCESSFUL);
}

}  // namespace
}  // namespace mci::test
