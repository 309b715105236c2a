// The headless host's sound output: a recording along the clock from the first open, silence
// while it is closed, the refusals of a machine without a free output, and Wake.
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/host/headless/HeadlessHost.h"

namespace host {
namespace {

// Renders a running count, one per frame, on every channel.
struct CountingSource final : AudioSource {
    int channels = 2;
    std::int16_t next = 1;
    int calls = 0;
    bool realTimeSeen = false;
    void Render(std::span<std::int16_t> out, bool realTime) override {
        ++calls;
        realTimeSeen |= realTime;
        for (std::size_t i = 0; i < out.size(); i += std::size_t(channels), ++next)
            for (int c = 0; c < channels; ++c) out[i + std::size_t(c)] = next;
    }
};

TEST(HeadlessAudio, RecordsAlongTheClockWithSilenceWhileClosed) {
    base::SimulatedClock clock(5'000'000);
    base::ClockScope scope(clock);
    HeadlessHost h;
    h.SetAudioDevice(AudioFormat{1000, 2});  // a frame a millisecond
    CountingSource src;
    EXPECT_EQ(h.AudioFrames(), 0);
    const AudioFormat f = h.OpenAudio(src);
    EXPECT_EQ(f.rate, 1000);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(h.AudioStartNs(), 5'000'000);
    clock.AdvanceMs(3);
    EXPECT_FALSE(h.PollInput());  // polling renders what is due
    h.CloseAudio();
    clock.AdvanceMs(2);
    h.RenderAudio();
    h.OpenAudio(src);  // the silence while closed is recorded first
    clock.AdvanceMs(2);
    EXPECT_TRUE(h.WaitForInput(clock.Peek() + 1'000'000));  // waiting renders up to the deadline
    const std::vector<std::int16_t> expected{1, 1, 2, 2, 3, 3, 0, 0, 0, 0, 4, 4, 5, 5, 6, 6};
    EXPECT_EQ(h.AudioRecording(), expected);
    EXPECT_FALSE(src.realTimeSeen) << "a recording host lets the source wait";
    EXPECT_THROW(h.SetAudioDevice(AudioFormat{}), base::Exception) << "the format is fixed once opened";
    EXPECT_THROW(h.OpenAudio(src), base::Exception) << "one output at a time";
}

TEST(HeadlessAudio, AMachineWithoutAFreeOutputRefusesToOpen) {
    CountingSource src;
    HeadlessHost none;
    none.SetAudioDevice(std::nullopt);
    try {
        none.OpenAudio(src);
        FAIL();
    } catch (const AudioError& e) {
        EXPECT_EQ(e.kind, AudioError::Kind::NoDevice);
    }
    HeadlessHost taken;
    taken.SetAudioBusy(true);
    try {
        taken.OpenAudio(src);
        FAIL();
    } catch (const AudioError& e) {
        EXPECT_EQ(e.kind, AudioError::Kind::Busy);
    }
    EXPECT_FALSE(taken.AudioOpen());
    EXPECT_EQ(src.calls, 0);
}

TEST(HeadlessAudio, WakeFromAnotherThreadEndsTheNextWait) {
    base::SimulatedClock clock;
    base::ClockScope scope(clock);
    HeadlessHost h;
    EXPECT_FALSE(h.WaitForInput(base::kNoDeadline)) << "nothing can come";
    std::thread([&] { h.Wake(); }).join();
    EXPECT_TRUE(h.WaitForInput(base::kNoDeadline));
    EXPECT_FALSE(h.WaitForInput(base::kNoDeadline)) << "a wake is taken once";
}

}  // namespace
}  // namespace host
