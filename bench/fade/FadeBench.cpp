// fade_bench: a 1000 ms cross-fade of two full-screen images on the headless desktop, on the
// real clock, with the pass exactly as the program runs it (the alpha-blend effect's frame loop
// on a render window covering the screen). For each size and depth it reports:
//   drawn, steps   blended steps shown out of the pass's steps (255 in true colour, 32 in 16-bit)
//   last_ms        when the last frame, the after image, reached the screen
//   loop_us        the frame loop's cost per frame: an unpaced pass (Milliseconds 0) over its steps
//   ref_us         the floor under it, measured in the same run: one kernel blend of the frame and
//                  one full-screen BitBlt onto the render window
//   ratio          loop_us / ref_us
// BM_FadeVsync runs the paced fade on a display synchronised to 60 Hz and reports the frames
// shown and the refreshes that got none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/teRender.h"
#include "effects/BlendImages.h"
#include "effects/teBlend.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/graphics/Graphics.h"
#include "transitions/RenderWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

host::ScreenSpec ScreenOf(int width, int height, int bits) {
    const base::PixelFormat storage = bits == 32   ? base::PixelFormat::Bgrx32
                                      : bits == 24 ? base::PixelFormat::Bgr24
                                                   : base::PixelFormat::Rgb565;
    return {width, height, storage, 1, bits};
}

// A picture-like full-screen image: smooth gradients, different for each seed.
std::unique_ptr<vcl::TBitmap> MakeSlide(int width, int height, int seed) {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    capture::PrepareBitmap(*bitmap, nullptr, width, height, capture::tepf32Bit);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bitmap->ScanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = std::uint32_t((x * 255 / width + seed) & 0xFF) | std::uint32_t(((y * 255 / height) ^ seed) & 0xFF) << 8 |
                     std::uint32_t(((x + y) * 255 / (width + height) + 3 * seed) & 0xFF) << 16;
    }
    // In the screen's own format, as every bitmap of the engine is.
    bitmap->SetPixelFormat(vcl::TPixelFormat(capture::ScreenPixelFormat(false)));
    return bitmap;
}

// The desktop, a render window over the whole screen, the two looks and the work bitmap.
class FadeStage {
public:
    FadeStage(int width, int height, int bits) : host_(ScreenOf(width, height, bits)), desktop_(host_) {
        host_.SetRecordPixels(false);
        capture::InitializeCapture();
        window_ = new transitions::TTERenderWindow(nullptr);
        window_->SetBounds(0, 0, width, height);
        user::ShowWindow(window_->Handle(), user::SW_SHOWNA);
        user::ValidateRect(window_->Handle(), nullptr);
        effect_.RenderWindow = window_;
        effect_.RenderWindowCreated = true;
        src_ = MakeSlide(width, height, 0);
        dst_ = MakeSlide(width, height, 90);
        work_ = std::make_unique<vcl::TBitmap>();
        capture::PrepareBitmap(*work_, nullptr, width, height, effect_.GetPixelFormat());
        data_ = std::make_unique<transitions::TTETransitionData>(width, height, src_.get(), dst_.get(), work_.get(),
                                                                 window_->Canvas(), effect_.GetPixelFormat());
    }
    ~FadeStage() {
        effect_.DestroyRenderWindow();
        capture::FinalizeCapture();
    }

    host::HeadlessHost& Host() { return host_; }
    effects::TBlendTransition& Effect() { return effect_; }

    // One pass of `ms`; the frames that reached the screen, the after image last.
    std::vector<effects::TTEPresentedFrame> Pass(int ms) {
        std::vector<effects::TTEPresentedFrame> frames;
        effect_.SetMilliseconds(ms);
        effect_.FrameObserver = [&frames](const effects::TTEPresentedFrame& f) { frames.push_back(f); };
        effect_.RenderTransition(*data_);
        effect_.FrameObserver = nullptr;
        return frames;
    }

    // What a frame must cost at least: the kernel's blend and the copy to the render window.
    double FloorMsPerFrame(int steps) {
        const auto format = effect_.GetPixelFormat();
        gdi::HDC target = window_->Canvas()->Handle();
        gdi::HDC work = work_->Canvas().Handle();
        const auto start = Clock::now();
        for (int step = 1; step < steps; ++step) {
            effects::BlendImages(*work_, *dst_, *src_, 0, step, format, nullptr);
            gdi::BitBlt(target, 0, 0, work_->Width(), work_->Height(), work, 0, 0, gdi::SRCCOPY);
        }
        return MsSince(start) / (steps - 1);
    }

private:
    host::HeadlessHost host_;
    user::Desktop desktop_;
    effects::TBlendTransition effect_{nullptr};
    transitions::TTERenderWindow* window_ = nullptr;
    std::unique_ptr<vcl::TBitmap> src_, dst_, work_;
    std::unique_ptr<transitions::TTETransitionData> data_;
};

void BM_Fade(benchmark::State& state) {
    FadeStage stage(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    double drawn = 0, steps = 0, lastMs = 0, loopUs = 0, refUs = 0;
    for (auto _ : state) {
        const auto paced = stage.Pass(1000);
        drawn += double(paced.size() - 1);
        steps += paced.back().stepCount;
        lastMs += paced.back().elapsedMs;
        const auto start = Clock::now();
        const auto unpaced = stage.Pass(0);
        loopUs += MsSince(start) * 1000 / double(unpaced.size());
        refUs += stage.FloorMsPerFrame(unpaced.back().stepCount) * 1000;
    }
    const double n = double(state.iterations());
    state.counters["drawn"] = drawn / n;
    state.counters["steps"] = steps / n;
    state.counters["last_ms"] = lastMs / n;
    state.counters["loop_us"] = loopUs / n;
    state.counters["ref_us"] = refUs / n;
    state.counters["ratio"] = loopUs / refUs;
}
BENCHMARK(BM_Fade)
    ->ArgNames({"w", "h", "bits"})
    ->ArgsProduct({{1920}, {1080}, {32, 24, 16}})
    ->ArgsProduct({{3840}, {2160}, {32, 24, 16}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_FadeVsync(benchmark::State& state) {
    FadeStage stage(int(state.range(0)), int(state.range(1)), 32);
    constexpr double kRefreshMs = 1000.0 / 60;
    stage.Host().SetRefreshPeriod(std::int64_t(kRefreshMs * 1e6));
    double frames = 0, missed = 0;
    for (auto _ : state) {
        const auto paced = stage.Pass(1000);
        frames += double(paced.size());
        for (std::size_t i = 1; i < paced.size(); ++i)
            missed += std::max(0.0, std::round((paced[i].elapsedMs - paced[i - 1].elapsedMs) / kRefreshMs) - 1);
    }
    const double n = double(state.iterations());
    state.counters["frames"] = frames / n;
    state.counters["missed"] = missed / n;
}
BENCHMARK(BM_FadeVsync)->ArgNames({"w", "h"})->Args({1920, 1080})->Args({3840, 2160})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
