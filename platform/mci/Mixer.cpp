/*
 * Counts the devices that share the host's sound output and adds their voices together for each
 * block the host asks for. A device opens the output, adds its voice, and takes the voice out
 * again before it closes. Render pulls from the voices' queues.
 */
#include "platform/mci/Mixer.h"

#include <algorithm>
#include <cassert>

#include "platform/user/Desktop.h"

namespace mci {

host::AudioFormat Mixer::Open() {
    if (users_ == 0) {
        host::Host& host = user::CurrentDesktop().Host();
        // The count rises only after OpenAudio returns, so a throw leaves it at 0 and the next
        // Open tries again.
        format_ = host.OpenAudio(*this);
        host_ = &host;
    }
    ++users_;
    return format_;
}

void Mixer::Close() {
    assert(users_ > 0);
    if (--users_ > 0) return;
    host_->CloseAudio();
    host_ = nullptr;
}

void Mixer::Add(std::shared_ptr<Voice> voice) {
    assert(users_ == 0 || voice->Channels() == format_.channels);
    const std::lock_guard lock(mutex_);
    voices_.push_back(std::move(voice));
}

void Mixer::Remove(const Voice* voice) {
    const std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const std::shared_ptr<Voice>& v) { return v.get() == voice; });
}

void Mixer::Render(std::span<std::int16_t> out, bool realTime) {
    const std::lock_guard lock(mutex_);
    sum_.assign(out.size(), 0);
    for (const std::shared_ptr<Voice>& v : voices_) {
        if (!v->Playing()) continue;
        const auto ch = std::size_t(v->Channels());
        const std::size_t frames = out.size() / ch;
        part_.resize(frames * ch);
        const std::size_t got = v->Read(part_.data(), frames, !realTime);
        for (std::size_t i = 0; i < got * ch; ++i) sum_[i] += part_[i];
        v->AddPlayed(std::int64_t(got));
        // A short read may only mean that the feeder is behind; the voice has ended only when it
        // is drained too.
        if (got < frames && v->Drained()) v->Finish();
    }
    // Clamped once, after summing: 30000 + 10000 - 20000 gives 20000, where clamping at each
    // addition would give 12767.
    std::transform(sum_.begin(), sum_.end(), out.begin(),
                   [](std::int32_t s) { return std::int16_t(std::clamp<std::int32_t>(s, -32768, 32767)); });
}

Mixer& ProcessMixer() {
    static Mixer mixer;
    return mixer;
}

}  // namespace mci
