#pragma once
// Sound fixtures made in the test from PCM: sine tones of known pitch, encoded to small MP3
// files with LAME (with its tag, so that a decoder drops the encoder's padding), and a meter
// that tells how strongly a pitch sounds in a stretch of recorded PCM.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace support {

struct ToneRecipe {
    double hz = 440;
    double seconds = 0.5;
    int rate = 44100;
    int channels = 2;
    double amplitude = 0.4;  // of full scale
    int kbps = 128;
};

// Interleaved 16-bit PCM of the tone, the same on every channel.
std::vector<std::int16_t> TonePcm(const ToneRecipe& recipe);
std::vector<std::uint8_t> EncodeMp3(std::span<const std::int16_t> pcm, int rate, int channels, int kbps = 128);
std::vector<std::uint8_t> ToneMp3(const ToneRecipe& recipe);
void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);

// The amplitude (fraction of full scale) of `hz` in one channel of interleaved PCM over
// [firstFrame, firstFrame + frames): about 0.4 for a tone made with amplitude 0.4, near 0 where
// that pitch is absent.
double ToneLevel(std::span<const std::int16_t> pcm, int channels, int rate, double hz, std::size_t firstFrame,
                 std::size_t frames, int channel = 0);
// The largest magnitude of any sample in the frames given.
int PeakOf(std::span<const std::int16_t> pcm, int channels, std::size_t firstFrame, std::size_t frames);
// The first frame at or after `from` with a sample above `threshold`, or SIZE_MAX.
std::size_t FirstSound(std::span<const std::int16_t> pcm, int channels, std::size_t from = 0, int threshold = 64);
// One past the last frame with a sample above `threshold` (0 when there is none).
std::size_t SoundEnd(std::span<const std::int16_t> pcm, int channels, int threshold = 64);

}  // namespace support
