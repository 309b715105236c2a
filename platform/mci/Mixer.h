#pragma once
// The process's one mixer: every playing voice summed, with saturation, into the host's one
// sound output.
//
// The output is opened through the current desktop's host when the first device opens and
// closed when the last one closes (Open / Close count them). Voices are added and removed under
// the mixer's lock, which Render holds while it mixes: once Remove returns, no sample of that
// voice is rendered again. GUI thread for everything but Render (the host's audio thread, or the
// GUI thread of a recording host). Devices must be closed before their desktop's host goes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/host/Host.h"
#include "platform/mci/Voice.h"

namespace mci {

class Mixer final : public host::AudioSource {
public:
    // The output's format; opens the output for the first user (host::AudioError when it can't).
    host::AudioFormat Open();
    void Close();
    bool OutputOpen() const { return users_ > 0; }

    void Add(std::shared_ptr<Voice> voice);
    void Remove(const Voice* voice);

    void Render(std::span<std::int16_t> out, bool realTime) override;

private:
    int users_ = 0;
    host::Host* host_ = nullptr;
    host::AudioFormat format_;

    std::mutex mutex_;
    std::vector<std::shared_ptr<Voice>> voices_;
    std::vector<std::int32_t> sum_;
    std::vector<std::int16_t> part_;
};

Mixer& ProcessMixer();

}  // namespace mci
