// The SDL host's sound output on SDL's disk driver, which writes what the device plays to a
// file at a real device's pace: what the source rendered reaches the file in order, the close
// lets the last buffer the source rendered reach it too, and a driver that does not exist is "no
// device".
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/host/sdl/SdlAudio.h"
#include "tests/support/TempFolder.h"

namespace host {
namespace {

struct Source final : AudioSource {
    std::atomic<bool> silent{false};
    std::atomic<int> calls{0};
    std::atomic<bool> realTime{false};
    std::int16_t next = 1;
    void Render(std::span<std::int16_t> out, bool rt) override {
        realTime = rt;
        for (std::int16_t& s : out) s = silent ? 0 : next;
        if (!silent) ++next;
        ++calls;
    }
};

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = temp_ / "out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    std::vector<std::int16_t> Written() const {
        std::ifstream f(file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> pcm(bytes.size() / 2);
        std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
        return pcm;
    }
    support::TempFolder temp_{"sdl-audio"};
    std::string file_;
};

TEST_F(SdlAudioTest, PlaysWhatTheSourceRendersAndEndsOnItsLastBuffer) {
    Source src;
    {
        SdlAudio audio;
        const AudioFormat f = audio.Open(src);
        EXPECT_EQ(f.rate, 48000);
        EXPECT_EQ(f.channels, 2);
        EXPECT_TRUE(audio.IsOpen());
        for (int i = 0; i < 4000 && src.calls < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(src.calls, 4);
        src.silent = true;
        audio.Close();
        EXPECT_FALSE(audio.IsOpen());
    }
    EXPECT_TRUE(src.realTime.load());
    const std::vector<std::int16_t> pcm = Written();
    ASSERT_GE(pcm.size(), 4u * 2048);
    // Buffers of one value each, counting up from 1, then silence: nothing lost, nothing
    // reordered. (SDL may play a buffer of silence before the device is started.)
    std::int16_t expected = 1;
    std::size_t i = 0;
    while (i < pcm.size() && pcm[i] == 0) i += 2048;
    for (; i < pcm.size() && pcm[i] != 0; i += 2048, ++expected)
        for (std::size_t k = i; k < i + 2048 && k < pcm.size(); ++k) ASSERT_EQ(pcm[k], expected) << k;
    EXPECT_GE(expected, 5);
    ASSERT_LT(i, pcm.size()) << "the last buffer rendered, silence, reached the device";
    for (; i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0) << i;
}

TEST_F(SdlAudioTest, NoDriverIsNoDevice) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    Source src;
    SdlAudio audio;
    try {
        audio.Open(src);
        FAIL();
    } catch (const AudioError& e) {
        EXPECT_EQ(e.kind, AudioError::Kind::NoDevice);
    }
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(src.calls, 0);
}

}  // namespace
}  // namespace host
