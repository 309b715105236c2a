#pragma once
// The SDL host's sound output: SDL audio on the default device at its own rate and channel
// count, 16-bit samples, pulled by SDL's audio thread from the AudioSource in real time.
//
// Open starts SDL's audio subsystem on first use; Close stops the device so that the source is
// not called again once it returns, after letting one more buffer reach the device, so that the
// sound ends on what the source rendered last (silence once every track is closed) rather than
// wherever the device's buffer happened to be cut. GUI thread, one output at a time.
#include <atomic>
#include <cstdint>

#include "platform/host/Host.h"

namespace host {

class SdlAudio {
public:
    SdlAudio() = default;
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Throws AudioError: NoDevice when SDL has no audio driver or device, Busy when the device
    // exists but will not open.
    AudioFormat Open(AudioSource& source);
    void Close();
    bool IsOpen() const { return device_ != 0; }

private:
    static void Callback(void* self, std::uint8_t* stream, int len);

    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    AudioSource* source_ = nullptr;
    std::atomic<std::uint64_t> buffers_{0};  // callbacks run so far
    int bufferMs_ = 0;
};

}  // namespace host
