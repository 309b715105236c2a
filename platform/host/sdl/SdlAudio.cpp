#include "platform/host/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <span>
#include <string>

namespace host {

SdlAudio::~SdlAudio() {
    Close();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioFormat SdlAudio::Open(AudioSource& source) {
    if (device_) throw base::Exception("the sound output is already open");
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw AudioError(AudioError::Kind::NoDevice, std::string("there is no sound output: ") + SDL_GetError());
        subsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.channels = 2;
    // The device's own rate and layout, so that SDL does not convert a second time.
    SDL_AudioSpec native{};
    if (SDL_GetDefaultAudioInfo(nullptr, &native, 0) == 0 && native.freq > 0 && native.channels > 0) {
        want.freq = native.freq;
        want.channels = std::min<Uint8>(native.channels, 8);
    }
    want.format = AUDIO_S16SYS;
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = this;
    source_ = &source;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) {
        source_ = nullptr;
        const std::string reason = SDL_GetError();
        // SDL counts -1 where a driver cannot list its devices; only a plain 0 means none.
        const bool none = SDL_GetNumAudioDevices(0) == 0;
        throw AudioError(none ? AudioError::Kind::NoDevice : AudioError::Kind::Busy,
                         (none ? "there is no sound output device: " : "the sound output device cannot be opened: ") + reason);
    }
    bufferMs_ = int(have.samples) * 1000 / std::max(have.freq, 1) + 1;
    SDL_PauseAudioDevice(device_, 0);
    return {have.freq, have.channels};
}

void SdlAudio::Close() {
    if (!device_) return;
    // Callback k+1 completing means buffer k has gone to the device; the one after the buffer in
    // progress now is the first rendered wholly after the caller's last change.
    const std::uint64_t seen = buffers_.load();
    const std::uint64_t deadline = SDL_GetTicks64() + std::uint64_t(4 * bufferMs_ + 100);
    while (buffers_.load() < seen + 3 && SDL_GetTicks64() < deadline) SDL_Delay(1);
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    source_ = nullptr;
}

void SdlAudio::Callback(void* self, std::uint8_t* stream, int len) {
    auto* audio = static_cast<SdlAudio*>(self);
    audio->source_->Render(std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(stream), std::size_t(len) / 2), true);
    audio->buffers_.fetch_add(1);
}

}  // namespace host
