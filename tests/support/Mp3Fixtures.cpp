/*
 * Produces test tones as PCM, encodes them to MP3 with LAME, and measures PCM to find out what is
 * heard and when. ToneMp3 chains TonePcm into EncodeMp3; the measuring functions work on any
 * interleaved PCM and keep no state. Positions and lengths are in frames, one sample per channel,
 * and are multiplied by the channel count to index the samples. Encoder failures and a file that
 * cannot be opened are thrown as runtime_error.
 */
#include "tests/support/Mp3Fixtures.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace support {

std::vector<std::int16_t> TonePcm(const ToneRecipe& r) {
    // Half a second at 44100 gives 22050 frames, or 44100 samples in stereo. Amplitude 0.4 peaks
    // near 13107; above 1 the values would no longer fit 16 bits.
    const auto frames = std::size_t(std::lround(r.seconds * r.rate));
    std::vector<std::int16_t> pcm(frames * std::size_t(r.channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = r.amplitude * 32767.0 * std::sin(2 * std::numbers::pi * r.hz * double(i) / r.rate);
        for (int c = 0; c < r.channels; ++c) pcm[i * std::size_t(r.channels) + std::size_t(c)] = std::int16_t(std::lround(v));
    }
    return pcm;
}

std::vector<std::uint8_t> EncodeMp3(std::span<const std::int16_t> pcm, int rate, int channels, int kbps) {
    lame_global_flags* gf = lame_init();
    if (!gf) throw std::runtime_error("lame_init failed");
    // Closes the encoder on every way out, including the throws below.
    struct Free {
        lame_global_flags* gf;
        ~Free() { lame_close(gf); }
    } free{gf};
    lame_set_in_samplerate(gf, rate);
    // Without an explicit output rate LAME may choose a lower one for the bit rate, and frame
    // positions would no longer match the source.
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 5);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) throw std::runtime_error("lame_init_params failed");

    const std::size_t frames = pcm.size() / std::size_t(channels);
    // LAME's worst case is 1.25 bytes per frame plus 7200; the other 8192 leave room for the
    // flush. For 22050 frames that makes 42954 bytes.
    std::vector<std::uint8_t> out(frames * 5 / 4 + 7200 + 8192);
    int n = 0;
    if (frames > 0) {
        if (channels == 1) {
            n = lame_encode_buffer(gf, pcm.data(), nullptr, int(frames), out.data(), int(out.size()));
        } else {
            n = lame_encode_buffer_interleaved(gf, const_cast<short*>(pcm.data()), int(frames), out.data(), int(out.size()));
        }
    }
    if (n < 0) throw std::runtime_error("lame_encode_buffer failed");
    const int tail = lame_encode_flush(gf, out.data() + n, int(out.size()) - n);
    if (tail < 0) throw std::runtime_error("lame_encode_flush failed");
    out.resize(std::size_t(n + tail));
    // The first frame was kept free for the tag that tells the decoder the padding.
    std::uint8_t tag[2880];
    // Asked for only after the flush, when the totals and padding are known. The tag overwrites
    // the reserved bytes in place, so the length stays the same.
    const std::size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= out.size()) std::copy(tag, tag + tagSize, out.begin());
    return out;
}

std::vector<std::uint8_t> ToneMp3(const ToneRecipe& r) { return EncodeMp3(TonePcm(r), r.rate, r.channels, r.kbps); }

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot write " + path);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

double ToneLevel(std::span<const std::int16_t> pcm, int channels, int rate, double hz, std::size_t firstFrame,
                 std::size_t frames, int channel) {
    const std::size_t total = pcm.size() / std::size_t(channels);
    if (firstFrame >= total) return 0;
    // Subtracting instead of adding firstFrame avoids overflow, so a huge `frames` simply means
    // the rest of the recording.
    frames = std::min(frames, total - firstFrame);
    if (frames == 0) return 0;
    // Goertzel's filter: the power of one frequency without a whole transform.
    const double w = 2 * std::numbers::pi * hz / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = pcm[(firstFrame + i) * std::size_t(channels) + std::size_t(channel)] / 32768.0;
        // Each step needs only the two previous states, and `coeff` tunes the recurrence to `hz`.
        const double s = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A sine of amplitude A over N frames has magnitude near A * N / 2, so 0.4 over 1000 frames
    // gives 200, scaled back to 0.4. Rounding can push a power near zero slightly negative, hence
    // the max.
    return 2 * std::sqrt(std::max(power, 0.0)) / double(frames);
}

int PeakOf(std::span<const std::int16_t> pcm, int channels, std::size_t firstFrame, std::size_t frames) {
    int peak = 0;
    const std::size_t end = std::min(pcm.size(), (firstFrame + frames) * std::size_t(channels));
    // Widening to int first lets -32768 count as 32768. A range wholly past the end leaves the
    // peak at 0.
    for (std::size_t i = firstFrame * std::size_t(channels); i < end; ++i) peak = std::max(peak, std::abs(int(pcm[i])));
    return peak;
}

std::size_t FirstSound(std::span<const std::int16_t> pcm, int channels, std::size_t from, int threshold) {
    // A sample on any channel counts, but must exceed the threshold, not equal it. In stereo,
    // sample 7 belongs to frame 3.
    for (std::size_t i = from * std::size_t(channels); i < pcm.size(); ++i)
        if (std::abs(int(pcm[i])) > threshold) return i / std::size_t(channels);
    return std::numeric_limits<std::size_t>::max();
}

std::size_t SoundEnd(std::span<const std::int16_t> pcm, int channels, int threshold) {
    // Counting one above the index lets an unsigned loop stop at zero. If sample 7 is the last
    // loud one in stereo, its frame is 3 and the result 4.
    for (std::size_t i = pcm.size(); i > 0; --i)
        if (std::abs(int(pcm[i - 1])) > threshold) return (i - 1) / std::size_t(channels) + 1;
    return 0;
}

}  // namespace support
