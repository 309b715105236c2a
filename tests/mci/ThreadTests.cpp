// The threads against each other: feeders and an audio thread that pulls in real time, as SDL's
// does, while the GUI thread opens, plays, seeks, stops and closes. Run under ThreadSanitizer
// too (make test); here each case also checks that what should have come did.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/mci/Mixer.h"
#include "platform/mci/Voice.h"
#include "tests/mci/MciFixture.h"

namespace mci::test {
namespace {

using namespace std::chrono_literals;

// The headless host's screen and input, with a sound output that a thread of its own pulls
// without waiting, a small buffer at a time.
class PullingHost final : public host::Host {
public:
    PullingHost() : screen_(support::TestScreen(8, 8)) {}
    // The thread uses the members of this object, so it must be joined before they go. Destroying
    // a std::thread that is still joinable would also end the program.
    ~PullingHost() override { CloseAudio(); }
    host::ScreenSpec Screen() const override { return screen_.Screen(); }
    void Present(const host::SurfaceView& s, const base::RECT& r) override { screen_.Present(s, r); }
    std::optional<host::InputEvent> PollInput() override { return screen_.PollInput(); }
    bool WaitForInput(std::int64_t deadlineNs) override { return screen_.WaitForInput(deadlineNs); }
    void SetCursorVisible(bool v) override { screen_.SetCursorVisible(v); }
    bool CursorVisible() const override { return screen_.CursorVisible(); }
    void Wake() override { screen_.Wake(); }

    host::AudioFormat OpenAudio(host::AudioSource& source) override {
        // Set before the thread starts, or its loop could find false and end at once. The source
        // is held by reference and must live until CloseAudio returns.
        running_ = true;
        thread_ = std::thread([this, &source] {
            // 256 frames of two channels, matching the format returned below. At 48000 Hz that is
            // about 5.3 ms of sound, while the pause between pulls is only 100 microseconds, so
            // tracks can end much sooner than in real time.
            std::vector<std::int16_t> buffer(256 * 2);
            while (running_.load()) {
                source.Render(buffer, true);
                for (std::int16_t v : buffer)
                    if (v != 0) sounded_.store(true);
                renders_.fetch_add(1);
                std::this_thread::sleep_for(100us);
            }
        });
        return {48000, 2};
    }
    void CloseAudio() override {
        // The flag must fall before the join, which would otherwise wait for a loop that never
        // ends. After the join no Render is under way. Without an open output there is no thread
        // to join, so a repeated call does nothing, and a later OpenAudio may start a new thread.
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

    // Both are written by the audio thread and read by the test's thread, hence atomic. Once a
    // sample other than 0 has been heard, the flag stays set.
    std::atomic<bool> sounded_{false};
    std::atomic<long> renders_{0};

private:
    host::HeadlessHost screen_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

struct ThreadStage {
    ThreadStage() : desktop(host) {
        kernel::SetCurrentDirectory(folder);
        user::WNDCLASS wc;
        // A lambda without captures, so that it can serve as a plain window procedure. It cannot
        // reach the stage, which is why the count sits in a static function. Aborted and
        // superseded plays are not counted.
        wc.lpfnWndProc = [](user::HWND w, user::UINT m, user::WPARAM wp, user::LPARAM lp) -> user::LRESULT {
            if (m == MM_MCINOTIFY && wp == MCI_NOTIFY_SUCCESSFUL) ++Ended();
            return user::DefWindowProc(w, m, wp, lp);
        };
        wc.lpszClassName = "ThreadSink";
        user::RegisterClass(wc);
        sink = user::CreateWindowEx(0, "ThreadSink", "", user::WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr);
        // The count is shared by all stages of the process, so what an earlier test left must be
        // cleared.
        Ended() = 0;
    }
    ~ThreadStage() {
        // Closes the devices while the host and the desktop still exist; the members are destroyed
        // only after this body.
        mciSendCommand(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, 0);
    }
    // A plain int is enough: it changes only when messages are dispatched, on the thread that also
    // reads it.
    static int& Ended() {
        static int n = 0;
        return n;
    }
    MCIDEVICEID Open(const std::string& name) {
        MCI_OPEN_PARMS p;
        p.lpstrElementName = name.c_str();
        EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&p)), 0u);
        return p.wDeviceID;
    }
    void Play(MCIDEVICEID id) {
        MCI_PLAY_PARMS p;
        p.dwCallback = reinterpret_cast<DWORD_PTR>(sink);
        EXPECT_EQ(mciSendCommand(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&p)), 0u);
    }
    void Pump() {
        user::MSG m;
        while (user::PeekMessage(&m, nullptr, 0, 0, user::PM_REMOVE)) user::DispatchMessage(&m);
    }
    // Dispatches until `count` tracks have told their end; false if they never do.
    bool AwaitEnds(int count) {
        // At least 500 microseconds a pass, so it gives up after ten seconds or more, and returns
        // as soon as the count is reached.
        for (int i = 0; i < 20000 && Ended() < count; ++i) {
            Pump();
            std::this_thread::sleep_for(500us);
        }
        return Ended() >= count;
    }

    support::TempFolder temp{"mci-thread"};  // also gives the current directory back, last
    const std::string folder = temp.Path();
    PullingHost host;
    // Declared after the host it is built on, so it is also destroyed before it.
    user::Desktop desktop;
    user::HWND sink = nullptr;
};

TEST(MciThreads, TracksEndAndTellTheGuiThreadWhileItKeepsCommanding) {
    ThreadStage s;
    support::WriteFile(s.folder + "/a.mp3", support::ToneMp3({440, 0.1}));
    support::WriteFile(s.folder + "/b.mp3", support::ToneMp3({660, 0.15, 22050, 1}));
    const MCIDEVICEID a = s.Open("a.mp3"), b = s.Open("b.mp3");
    s.Play(a);
    s.Play(b);
    // Status questions from the GUI thread while the audio thread reads the same devices.
    for (int i = 0; i < 200; ++i) {
        MCI_STATUS_PARMS p;
        // The remainders by 2 and by 3 vary independently, so each device gets both questions: i =
        // 0 asks b for its mode, 1 asks a for its position, 2 asks a for its mode and 3 asks b for
        // its position.
        p.dwItem = i % 2 ? MCI_STATUS_POSITION : MCI_STATUS_MODE;
        EXPECT_EQ(mciSendCommand(i % 3 ? a : b, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&p)), 0u);
    }
    // The wait comes before the closes, because a close would abort a play that has not ended.
    ASSERT_TRUE(s.AwaitEnds(2));
    EXPECT_TRUE(s.host.sounded_.load());
    EXPECT_EQ(mciSendCommand(a, MCI_CLOSE, MCI_WAIT, 0), 0u);
    EXPECT_EQ(mciSendCommand(b, MCI_CLOSE, MCI_WAIT, 0), 0u);
}

TEST(MciThreads, OpenPlaySeekStopAndCloseRacingThePlayback) {
    ThreadStage s;
    support::WriteFile(s.folder + "/a.mp3", support::ToneMp3({440, 0.4}));
    support::WriteFile(s.folder + "/b.mp3", support::ToneMp3({660, 0.05, 32000, 1}));
    MCI_SEEK_PARMS seek;
    for (int round = 0; round < 25; ++round) {
        const MCIDEVICEID a = s.Open("a.mp3"), b = s.Open("b.mp3");
        s.Play(a);
        s.Play(b);
        // Waits of 0 to 600 microseconds let the commands meet the playback at different stages.
        // The wait repeats every 7 rounds and the closing order every 2, so the first 14 of the 25
        // rounds already cover each pairing.
        std::this_thread::sleep_for(std::chrono::microseconds(100 * (round % 7)));
        EXPECT_EQ(mciSendCommand(a, MCI_SEEK, MCI_WAIT | MCI_SEEK_TO_START, reinterpret_cast<DWORD_PTR>(&seek)), 0u);
        s.Play(a);
        EXPECT_EQ(mciSendCommand(b, MCI_STOP, MCI_WAIT, 0), 0u);
        s.Play(b);
        s.Pump();
        // Closed in either order, playing or not.
        EXPECT_EQ(mciSendCommand(round % 2 ? a : b, MCI_CLOSE, MCI_WAIT, 0), 0u);
        EXPECT_EQ(mciSendCommand(round % 2 ? b : a, MCI_CLOSE, MCI_WAIT, 0), 0u);
    }
    s.Pump();
    // Shows that the audio thread was really pulling. The ends are not counted, since a close may
    // come before them.
    EXPECT_GT(s.host.renders_.load(), 0);
}

// The queue between a feeder and the mixer, with a real writer thread.
TEST(MciVoice, CarriesEveryFrameInOrderThroughASmallQueue) {
    // Two channels and room for 37 frames. Neither the pieces of 1 to 23 frames nor the reads of
    // 19 divide 37 evenly, apart from single frames, so they cross the queue's end at changing
    // places.
    Voice v(2, 37, {});
    std::thread writer([&] {
        std::vector<std::int16_t> block;
        for (int i = 0; i < 5000;) {
            // i is the number of the next frame, and the pieces grow with it: 1, 2, 4, 8, 16, then
            // 9 at i = 31. Left carries the frame's number and right its negative, so a lost,
            // repeated or swapped sample shows. The last piece may run past 5000, hence the "at
            // least" below.
            const int n = 1 + i % 23;
            block.clear();
            for (int k = 0; k < n; ++k) block.insert(block.end(), {std::int16_t(i + k), std::int16_t(-(i + k))});
            ASSERT_TRUE(v.Write(block.data(), std::size_t(n)));
            i += n;
        }
        v.EndOfStream();
    });
    std::vector<std::int16_t> got(2 * 19);
    int expected = 0;
    for (;;) {
        // A waiting read comes back short only at the end of the stream, so fewer than 19 frames
        // ends the loop.
        const std::size_t n = v.Read(got.data(), 19, true);
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(got[2 * k], std::int16_t(expected));
            ASSERT_EQ(got[2 * k + 1], std::int16_t(-expected));
            ++expected;
        }
        if (n < 19) break;
    }
    writer.join();
    EXPECT_GE(expected, 5000);
    EXPECT_TRUE(v.Drained());
}

// A reader that asks for more than the queue holds, against a writer whose pieces leave the
// queue nearly full: both must get on (neither waits for what the other cannot give).
TEST(MciVoice, AReaderAskingForMoreThanTheQueueHoldsGetsItAll) {
    Voice v(1, 16, {});
    std::thread writer([&] {
        const std::vector<std::int16_t> piece(15, 3);
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(v.Write(piece.data(), piece.size()));
        v.EndOfStream();
    });
    std::vector<std::int16_t> got(40);
    std::size_t total = 0;
    // 200 pieces of 15 are 3000 frames, which is 75 full reads of 40; the read after those returns
    // 0 and ends the loop.
    for (std::size_t n; (n = v.Read(got.data(), got.size(), true)) > 0;) total += n;
    writer.join();
    EXPECT_EQ(total, 3000u);
}

TEST(MciVoice, CancelReleasesAWriterWaitingOnAFullQueue) {
    Voice v(1, 8, {});
    std::atomic<bool> refused{false};
    std::thread writer([&] {
        // Nobody reads, so the write stalls after 8 of the 100 frames. Only the cancel can release
        // it, and Write then returns false.
        std::vector<std::int16_t> lots(100, 1);
        refused = !v.Write(lots.data(), lots.size());
    });
    while (v.QueuedFrames() < 8) std::this_thread::yield();
    v.Cancel();
    writer.join();
    EXPECT_TRUE(refused.load());
}

TEST(MciMixer, RendersOnlyPlayingVoicesAndFinishesEachOnce) {
    Mixer mixer;
    int ended = 0;
    auto v = std::make_shared<Voice>(1, 64, [&] { ++ended; });
    const std::vector<std::int16_t> ten(10, 1000);
    // Ten frames fit into the queue of 64, so this write can be made on the same thread without a
    // reader.
    v->Write(ten.data(), ten.size());
    v->EndOfStream();
    mixer.Add(v);
    // Filled with 7, so silence has to be written and not merely left alone.
    std::vector<std::int16_t> out(4, 7);
    mixer.Render(out, true);
    EXPECT_EQ(out, std::vector<std::int16_t>(4, 0)) << "not playing yet";
    v->SetPlaying(true);
    mixer.Render(out, true);
    EXPECT_EQ(out, std::vector<std::int16_t>(4, 1000));
    out.assign(8, 7);
    mixer.Render(out, true);
    // Four of the ten frames went out before, so six remain and the last two places become
    // silence. Reaching the end calls the callback and stops the voice.
    EXPECT_EQ(out, (std::vector<std::int16_t>{1000, 1000, 1000, 1000, 1000, 1000, 0, 0}));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(v->Playing());
    EXPECT_EQ(v->FramesPlayed(), 10);
    v->SetPlaying(true);
    mixer.Render(out, true);
    EXPECT_EQ(ended, 2) << "a play at the end ends again, once";
    mixer.Remove(v.get());
    // The mixer must have given up its share of the voice, leaving only this one.
    EXPECT_EQ(v.use_count(), 1);
}

}  // namespace
}  // namespace mci::test
