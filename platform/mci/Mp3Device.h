#pragma once
// The MP3 device: one open file, decoded on a feeder thread of its own, converted by SDL's audio
// stream to the output's rate and channel count, and played as one voice of the process mixer.
//
// The feeder starts at open and keeps the voice's queue full whether or not it plays, so a play
// sounds at once; it ends when the file has been decoded to its end or the device stops it. Play
// and Stop only switch the voice; Seek and the destructor (the close) take the voice out of the
// mixer first, so the sound has stopped before they go on. GUI thread, but for the feeder and the
// end of a track, which the mixer reports on the audio thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/mci/Mci.h"
#include "platform/mci/Mp3Decoder.h"
#include "platform/mci/Voice.h"

struct _SDL_AudioStream;

namespace user {
class PostBox;
}

namespace mci {

// The one notification a device may have pending, and how it ends (any thread).
class Notifier {
public:
    Notifier(MCIDEVICEID id, std::shared_ptr<user::PostBox> box) : id_(id), box_(std::move(box)) {}
    // Makes `window` the one to tell; one already pending is told it was superseded.
    void Arm(DWORD_PTR window);
    // Tells the pending window, if any, how its command ended.
    void Fire(DWORD how);
    // Tells `window` now, leaving the pending one alone.
    void Tell(DWORD_PTR window, DWORD how) const;

private:
    const MCIDEVICEID id_;
    const std::shared_ptr<user::PostBox> box_;
    std::atomic<DWORD_PTR> pending_{0};
};

class Mp3Device {
public:
    // Throws MciError: the decoder's codes, MCIERR_WAVE_OUTPUTSUNSUITABLE when there is no sound
    // output, MCIERR_WAVE_OUTPUTSINUSE when it is taken.
    Mp3Device(const std::string& fileName, MCIDEVICEID id);
    ~Mp3Device();
    Mp3Device(const Mp3Device&) = delete;
    Mp3Device& operator=(const Mp3Device&) = delete;

    Notifier& Notify() { return *notifier_; }
    DWORD LengthMs() const { return lengthMs_; }
    DWORD PositionMs() const;
    bool Playing() const { return voice_->Playing(); }

    // From the current position; with a window, it is told when the track has ended.
    void Play(DWORD_PTR notifyWindow);
    void Stop();
    void SeekToStart();

private:
    // The feeder's (and the GUI thread's while no feeder runs). False: the voice was cancelled.
    void MakeConverter();
    bool Convert(const std::vector<std::int16_t>& pcm);
    bool FinishConversion();
    bool Drain(std::int64_t limitFrames);
    void StartFeeder();
    void StopFeeder();
    void Feed();

    std::shared_ptr<Notifier> notifier_;
    std::unique_ptr<Mp3Decoder> decoder_;
    DWORD lengthMs_ = 0;  // taken at open: the feeder may change the decoder's format later
    int outRate_ = 0;
    int outChannels_ = 0;
    _SDL_AudioStream* converter_ = nullptr;
    int inRate_ = 0, inChannels_ = 0;
    std::int64_t inFrames_ = 0, outFrames_ = 0;  // through the converter since it was made
    std::shared_ptr<Voice> voice_;
    std::thread feeder_;
};

}  // namespace mci
