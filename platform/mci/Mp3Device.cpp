#include "platform/mci/Mp3Device.h"

#include <SDL_audio.h>

#include <algorithm>
#include <vector>

#include "platform/base/ScopeExit.h"
#include "platform/mci/MciError.h"
#include "platform/mci/Mixer.h"
#include "platform/user/PostBox.h"

namespace mci {

namespace {
// About a third of a second at 48 kHz: enough to ride out a feeder that is not scheduled for a
// while, little enough that a seek or close throws little decoded sound away.
constexpr std::size_t kQueueFrames = 16384;
}  // namespace

void Notifier::Arm(DWORD_PTR window) {
    if (const DWORD_PTR old = pending_.exchange(window)) Tell(old, MCI_NOTIFY_SUPERSEDED);
}

void Notifier::Fire(DWORD how) {
    if (const DWORD_PTR window = pending_.exchange(0)) Tell(window, how);
}

void Notifier::Tell(DWORD_PTR window, DWORD how) const {
    if (window) box_->Post(reinterpret_cast<user::HWND>(window), MM_MCINOTIFY, how, user::LPARAM(id_));
}

Mp3Device::Mp3Device(const std::string& fileName, MCIDEVICEID id)
    : notifier_(std::make_shared<Notifier>(id, user::CurrentPostBox())),
      decoder_(std::make_unique<Mp3Decoder>(fileName)) {
    host::AudioFormat format;
    try {
        format = ProcessMixer().Open();
    } catch (const host::AudioError& e) {
        throw MciError(e.kind == host::AudioError::Kind::Busy ? MCIERR_WAVE_OUTPUTSINUSE : MCIERR_WAVE_OUTPUTSUNSUITABLE);
    }
    base::ScopeExit closeOutput([] { ProcessMixer().Close(); });
    lengthMs_ = DWORD(decoder_->LengthFrames() * 1000 / decoder_->Rate());
    outRate_ = format.rate;
    outChannels_ = format.channels;
    MakeConverter();
    base::ScopeExit freeConverter([this] { SDL_FreeAudioStream(converter_); });
    voice_ = std::make_shared<Voice>(outChannels_, kQueueFrames, [n = notifier_] { n->Fire(MCI_NOTIFY_SUCCESSFUL); });
    StartFeeder();
    ProcessMixer().Add(voice_);
    freeConverter.Release();
    closeOutput.Release();
}

Mp3Device::~Mp3Device() {
    ProcessMixer().Remove(voice_.get());
    StopFeeder();
    notifier_->Fire(MCI_NOTIFY_ABORTED);
    SDL_FreeAudioStream(converter_);
    ProcessMixer().Close();
}

void Mp3Device::MakeConverter() {
    if (converter_) SDL_FreeAudioStream(converter_);
    inRate_ = decoder_->Rate();
    inChannels_ = decoder_->Channels();
    inFrames_ = outFrames_ = 0;
    converter_ = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(inChannels_), inRate_, AUDIO_S16SYS, Uint8(outChannels_), outRate_);
    if (!converter_) throw MciError(MCIERR_OUT_OF_MEMORY);
}

bool Mp3Device::Convert(const std::vector<std::int16_t>& pcm) {
    if (SDL_AudioStreamPut(converter_, pcm.data(), int(pcm.size() * sizeof(std::int16_t))) != 0) throw MciError(MCIERR_INTERNAL);
    inFrames_ += std::int64_t(pcm.size()) / inChannels_;
    return Drain(INT64_MAX);
}

bool Mp3Device::FinishConversion() {
    // SDL 2.26 loses up to some milliseconds of a resampled stream's end at the flush. Silence
    // past the end takes the loss; of what comes out, the frames the track's own samples make
    // are kept, and no more.
    const std::int64_t expected = (inFrames_ * outRate_ + inRate_ / 2) / inRate_;
    const std::vector<std::int16_t> silence(std::size_t(inRate_ / 20 * inChannels_), 0);
    if (SDL_AudioStreamPut(converter_, silence.data(), int(silence.size() * sizeof(std::int16_t))) != 0 ||
        SDL_AudioStreamFlush(converter_) != 0)
        return true;
    return Drain(expected);
}

DWORD Mp3Device::PositionMs() const {
    if (voice_->Drained()) return lengthMs_;
    return DWORD(std::min<std::int64_t>(voice_->FramesPlayed() * 1000 / outRate_, lengthMs_));
}

void Mp3Device::Play(DWORD_PTR notifyWindow) {
    if (notifyWindow) notifier_->Arm(notifyWindow);
    voice_->SetPlaying(true);
}

void Mp3Device::Stop() {
    voice_->SetPlaying(false);
    notifier_->Fire(MCI_NOTIFY_ABORTED);
}

void Mp3Device::SeekToStart() {
    ProcessMixer().Remove(voice_.get());
    // Whatever happens below, the voice goes back, so the device stays whole.
    base::ScopeExit readd([this] { ProcessMixer().Add(voice_); });
    StopFeeder();
    notifier_->Fire(MCI_NOTIFY_ABORTED);
    voice_->Reset();
    // Without a feeder the stream must end, or a mixer waiting for it would wait for ever.
    base::ScopeExit endStream([this] { voice_->EndOfStream(); });
    decoder_->Rewind();
    MakeConverter();
    StartFeeder();
    endStream.Release();
}

void Mp3Device::StartFeeder() {
    feeder_ = std::thread([this] { Feed(); });
}

void Mp3Device::StopFeeder() {
    voice_->Cancel();
    if (feeder_.joinable()) feeder_.join();
}

bool Mp3Device::Drain(std::int64_t limitFrames) {
    const int frameBytes = outChannels_ * int(sizeof(std::int16_t));
    std::int16_t buffer[4096];
    while (outFrames_ < limitFrames) {
        const int available = SDL_AudioStreamAvailable(converter_);
        if (available < frameBytes) return true;
        const int want = std::min(available, int(sizeof buffer)) / frameBytes * frameBytes;
        const int got = SDL_AudioStreamGet(converter_, buffer, want);
        if (got <= 0) return true;
        const std::int64_t frames = std::min<std::int64_t>(got / frameBytes, limitFrames - outFrames_);
        outFrames_ += frames;
        if (!voice_->Write(buffer, std::size_t(frames))) return false;
    }
    return true;
}

// Returns without ending the stream only when the voice was cancelled (a reader waiting for the
// stream is then released by the cancel).
void Mp3Device::Feed() {
    std::vector<std::int16_t> pcm;
    try {
        for (;;) {
            const Mp3Decoder::Result r = decoder_->Next(pcm);
            if (r == Mp3Decoder::Result::End) break;
            if (r == Mp3Decoder::Result::NewFormat) {
                // What the old format left in the converter plays first.
                if (!FinishConversion()) return;
                MakeConverter();
                continue;
            }
            if (!Convert(pcm)) return;
        }
    } catch (...) {
        // A stream that breaks off half-way ends the track there; the show must not end with it.
    }
    if (converter_ && !FinishConversion()) return;
    voice_->EndOfStream();
}

}  // namespace mci
