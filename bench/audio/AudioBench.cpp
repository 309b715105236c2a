// The show's sound as it plays: two 44.1 kHz stereo MP3s decoded on their feeders, converted to
// 48 kHz by SDL and mixed, against libmpg123's own decode of the same files; and how long after
// a play the first sound comes in the headless host's stream.
//
// CPU time is the whole process's (the feeders are threads of their own). Counters:
// `x_realtime` = seconds of audio per CPU second (both tracks at once count one second);
// `cpu_per_audio_s` = CPU time per second of audio (10 ms is 1 % of one core).
#include <SDL_audio.h>
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "platform/base/Clock.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/kernel/Directory.h"
#include "platform/mci/Mci.h"
#include "platform/user/Desktop.h"
#include "tests/support/Mp3Fixtures.h"

namespace {

constexpr double kSeconds = 10;

// Music-like enough for the decoder: two tones and a little noise, stereo, 128 kbit/s.
std::vector<std::uint8_t> Track(double hz, unsigned seed) {
    support::ToneRecipe r;
    r.hz = hz;
    r.seconds = kSeconds;
    r.amplitude = 0.3;
    std::vector<std::int16_t> pcm = support::TonePcm(r);
    r.hz = hz * 1.5;
    const std::vector<std::int16_t> fifth = support::TonePcm(r);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, 600);
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(pcm[i] / 2 + fifth[i] / 2 + std::lround(noise(rng)));
    return support::EncodeMp3(pcm, 44100, 2, 128);
}

// The two files, made once, in a folder that is the current directory while benchmarks run.
struct Files {
    Files() {
        char pattern[] = "/tmp/audio-bench-XXXXXX";
        folder = mkdtemp(pattern);
        support::WriteFile(folder + "/a.mp3", Track(440, 1));
        support::WriteFile(folder + "/b.mp3", Track(330, 2));
        kernel::SetCurrentDirectory(folder);
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
};
const Files& TheFiles() {
    static const Files files;
    return files;
}

host::ScreenSpec TinyScreen() {
    host::ScreenSpec s;
    s.width = s.height = 8;
    return s;
}

mci::MCIDEVICEID Open(const char* name) {
    mci::MCI_OPEN_PARMS p;
    p.lpstrElementName = name;
    if (mci::mciSendCommand(0, mci::MCI_OPEN, mci::MCI_WAIT | mci::MCI_OPEN_ELEMENT, reinterpret_cast<mci::DWORD_PTR>(&p)) != 0)
        throw std::runtime_error(std::string("cannot open ") + name);
    return p.wDeviceID;
}

void Play(mci::MCIDEVICEID id) {
    mci::MCI_PLAY_PARMS p;
    mci::mciSendCommand(id, mci::MCI_PLAY, 0, reinterpret_cast<mci::DWORD_PTR>(&p));
}

void Close(mci::MCIDEVICEID id) { mci::mciSendCommand(id, mci::MCI_CLOSE, mci::MCI_WAIT, 0); }

void Report(benchmark::State& state) {
    state.counters["x_realtime"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_per_audio_s"] =
        benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Open, play both, let the host render the ten seconds (waiting for the feeders), close.
void BM_TwoTracksThroughTheMixer(benchmark::State& state) {
    TheFiles();
    base::SimulatedClock clock;
    base::ClockScope scope(clock);
    host::HeadlessHost host(TinyScreen());
    host.SetRecordAudio(false);
    user::Desktop desktop(host);
    for (auto _ : state) {
        const mci::MCIDEVICEID a = Open("a.mp3"), b = Open("b.mp3");
        Play(a);
        Play(b);
        clock.AdvanceMs(kSeconds * 1000);
        host.RenderAudio();
        Close(a);
        Close(b);
    }
    Report(state);
}
BENCHMARK(BM_TwoTracksThroughTheMixer)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// libmpg123 alone decoding both files to 16-bit PCM at their own rate, one after the other.
void BM_Mpg123DecodeOnly(benchmark::State& state) {
    TheFiles();
    mpg123_init();
    std::vector<unsigned char> buffer(4608 * 2);
    for (auto _ : state) {
        for (const char* name : {"a.mp3", "b.mp3"}) {
            int err = 0;
            mpg123_handle* h = mpg123_new(nullptr, &err);
            mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
            mpg123_format_none(h);
            mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
            mpg123_open(h, name);
            std::size_t done = 0, total = 0;
            int r = MPG123_OK;
            while ((r = mpg123_read(h, buffer.data(), buffer.size(), &done)) == MPG123_OK || r == MPG123_NEW_FORMAT) total += done;
            total += done;  // the last piece comes with MPG123_DONE
            if (total < std::size_t(kSeconds * 44100 * 4)) state.SkipWithError("the decode stopped short");
            benchmark::DoNotOptimize(total);
            mpg123_close(h);
            mpg123_delete(h);
        }
    }
    Report(state);
}
BENCHMARK(BM_Mpg123DecodeOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// SDL's audio stream alone converting both tracks' PCM (decoded beforehand) from 44.1 to 48 kHz
// in the pieces the feeder hands it: the share of the pipeline that is SDL's.
void BM_SdlConversionOnly(benchmark::State& state) {
    support::ToneRecipe r;
    r.seconds = kSeconds;
    const std::vector<std::int16_t> pcm = support::TonePcm(r);
    std::vector<std::int16_t> out(8192);
    constexpr std::size_t kPiece = 4608;
    for (auto _ : state) {
        for (int track = 0; track < 2; ++track) {
            SDL_AudioStream* s = SDL_NewAudioStream(AUDIO_S16SYS, 2, 44100, AUDIO_S16SYS, 2, 48000);
            for (std::size_t i = 0; i < pcm.size(); i += kPiece) {
                SDL_AudioStreamPut(s, pcm.data() + i, int(std::min(kPiece, pcm.size() - i) * 2));
                while (SDL_AudioStreamAvailable(s) > 0) SDL_AudioStreamGet(s, out.data(), int(out.size() * 2));
            }
            SDL_FreeAudioStream(s);
        }
    }
    Report(state);
}
BENCHMARK(BM_SdlConversionOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// MCI_PLAY at a known clock time, then the frames until the first sample above silence in the
// host's stream (`start_latency_frames`, at 48 kHz). The time measured is the play command's.
void BM_StartLatency(benchmark::State& state) {
    TheFiles();
    base::SimulatedClock clock;
    base::ClockScope scope(clock);
    host::HeadlessHost host(TinyScreen());
    user::Desktop desktop(host);
    const mci::MCIDEVICEID a = Open("a.mp3");
    std::size_t latency = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mci::MCI_SEEK_PARMS seek;
        mci::mciSendCommand(a, mci::MCI_SEEK, mci::MCI_WAIT | mci::MCI_SEEK_TO_START, reinterpret_cast<mci::DWORD_PTR>(&seek));
        clock.AdvanceMs(50);
        host.RenderAudio();
        const std::size_t playedAt = std::size_t(host.AudioFrames());
        state.ResumeTiming();
        Play(a);
        state.PauseTiming();
        clock.AdvanceMs(50);
        host.RenderAudio();
        latency = support::FirstSound(host.AudioRecording(), 2, playedAt, 0) - playedAt;
        mci::mciSendCommand(a, mci::MCI_STOP, mci::MCI_WAIT, 0);
        state.ResumeTiming();
    }
    state.counters["start_latency_frames"] = double(latency);
    Close(a);
}
BENCHMARK(BM_StartLatency)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
