#pragma once
// The host of tests and benchmarks: a screen of any size and layout, input the test injects or
// schedules on base::Clock(), and a record of everything presented.
//
// The recorded display is what a real screen would show: it starts black and each Present copies
// only its dirty rectangle into it, so an area the desktop drew but never presented stays old
// here too. On an indexed screen a changed colour table recolours the whole display at the next
// present, as a palette display does. (host::ToRgbImage converts a whole surface when a test
// wants the surface itself.)
//
// WaitForInput never sleeps on a simulated clock: it jumps the clock to the next deadline or
// scheduled event. It returns true when input is waiting or the wait reached its deadline, and
// false only when nothing is scheduled and there is no deadline, so a loop with nothing to wait
// for ends instead of hanging. The idle hook runs before every wait and may inject input (a test
// answering a modal box from inside its loop).
//
// Sound is recorded along base::Clock(), as a speaker would have sounded: the recording starts at
// the first OpenAudio, and whenever the host polls, waits or is told to (RenderAudio) it renders
// the frames due up to the clock's time, silence while the output is closed. The source may wait
// for its data (Render's realTime is false), so the recording is the same on every run.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/host/Events.h"
#include "platform/host/Host.h"
#include "platform/host/RgbImage.h"
#include "platform/host/SurfaceConvert.h"

namespace host {

class HeadlessHost final : public Host {
public:
    // Throws base::Exception for a size below 1 x 1. Planes and bits are reported as given, and
    // so is the desktop colour (none: the system's).
    explicit HeadlessHost(ScreenSpec spec = {}, std::optional<base::COLORREF> desktopColor = std::nullopt);

    ScreenSpec Screen() const override { return spec_; }
    // Throws base::Exception when the surface is not the screen's size and format.
    void Present(const SurfaceView& surface, const base::RECT& dirty) override;
    std::optional<InputEvent> PollInput() override;
    bool WaitForInput(std::int64_t deadlineNs) override;
    void SetCursorVisible(bool visible) override;
    bool CursorVisible() const override { return cursorVisible_; }
    AudioFormat OpenAudio(AudioSource& source) override;
    void CloseAudio() override;
    // A wake makes the next wait (or the one about to sleep) return at once; a sleep on the real
    // clock already under way runs to its deadline.
    void Wake() override;

    std::optional<base::COLORREF> DesktopColor() const override { return desktopColor_; }

    // Input. Injected events wait at once; a scheduled one waits once base::Clock() reaches atNs.
    // Events due at the same time keep the order they were given in.
    void Inject(const InputEvent& event);
    void InjectKey(int virtualKey, Modifiers m = {});  // key down, then key up
    void Schedule(std::int64_t atNs, const InputEvent& event);
    std::size_t WaitingCount() const { return waiting_.size(); }
    std::size_t ScheduledCount() const { return scheduled_.size(); }
    void SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
    int IdleCalls() const { return idleCalls_; }

    // Presents.
    int PresentCount() const { return presentCount_; }
    const std::vector<base::RECT>& PresentedRects() const { return presentedRects_; }  // as given
    const RgbImage& LastFrame() const { return display_; }
    // Keeps a copy of the display after every present (off by default: a frame of a large screen
    // is megabytes). Switching it on starts an empty list.
    void SetKeepFrames(bool keep);
    const std::vector<RgbImage>& Frames() const { return frames_; }
    // Off, presents are only counted and their rectangles kept: the display stops changing, so a
    // benchmark measures the desktop, not this record. On by default.
    void SetRecordPixels(bool record) { recordPixels_ = record; }
    // A display synchronised to its refresh: each present returns at the next refresh after it
    // began (a multiple of periodNs on base::Clock()), as a vsync'd display does. 0 (the
    // default): presents return at once.
    void SetRefreshPeriod(std::int64_t periodNs) { refreshNs_ = periodNs; }
    // Forgets the count, the rectangles and the kept frames; the display keeps its pixels.
    void ClearPresents();

    // Every SetCursorVisible call's value, in order.
    const std::vector<bool>& CursorHistory() const { return cursorHistory_; }

    // Sound. The machine has an output of this format (48 kHz stereo unless told otherwise before
    // the first open), or none at all (nullopt). A busy output refuses to open as a taken device
    // does.
    void SetAudioDevice(std::optional<AudioFormat> format);
    void SetAudioBusy(bool busy) { audioBusy_ = busy; }
    bool AudioOpen() const { return audioSource_ != nullptr; }
    // Renders the frames due up to base::Clock() now.
    void RenderAudio();
    // Interleaved samples from the first open on, in the device's format.
    const std::vector<std::int16_t>& AudioRecording() const { return audio_; }
    std::int64_t AudioFrames() const { return audioFrames_; }
    // Clock time of the recording's first frame (the first open).
    std::int64_t AudioStartNs() const { return audioStartNs_; }
    const std::optional<AudioFormat>& AudioDevice() const { return audioDevice_; }
    // Off, frames are rendered and counted but not kept (benchmarks). On by default.
    void SetRecordAudio(bool record) { recordAudio_ = record; }

private:
    void ReleaseDue(std::int64_t now);

    ScreenSpec spec_;
    std::deque<InputEvent> waiting_;
    std::multimap<std::int64_t, InputEvent> scheduled_;
    std::function<void()> idleHook_;
    bool inIdleHook_ = false;
    int idleCalls_ = 0;

    int presentCount_ = 0;
    std::vector<base::RECT> presentedRects_;
    RgbImage display_;
    ShownColors shownColors_;
    bool recordPixels_ = true;
    std::int64_t refreshNs_ = 0;
    bool keepFrames_ = false;
    std::vector<RgbImage> frames_;

    bool cursorVisible_ = true;
    std::vector<bool> cursorHistory_;

    std::optional<AudioFormat> audioDevice_ = AudioFormat{};
    bool audioBusy_ = false;
    AudioSource* audioSource_ = nullptr;
    bool audioStarted_ = false;
    std::int64_t audioStartNs_ = 0;
    std::int64_t audioFrames_ = 0;
    std::vector<std::int16_t> audio_;
    std::vector<std::int16_t> scratch_;
    bool recordAudio_ = true;
    std::atomic<bool> woken_{false};

    std::optional<base::COLORREF> desktopColor_;
};

}  // namespace host
