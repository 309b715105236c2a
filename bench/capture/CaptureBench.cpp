// What a capture of the slideshow's form costs against the form painting itself once into a
// memory DC of the same size (no capture machinery), in the same run. The form is built as the
// program builds it, on a 1920x1080 headless screen of 32 or 16 bits, showing a slide of
// 1920x1080 or 4000x3000 (decoded before the timing starts, as it is once shown).
//
// BM_PairCaptureOverPaint times the two alternately inside each iteration: `ratio` is capture
// time over paint time, so load from other processes falls on both alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "capture/teRender.h"
#include "effects/teBlend.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/kernel/Paths.h"
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/forms/Forms.h"
#include "tests/support/JpegEncoder.h"
#include "transitions/TransEff.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// A temporary folder standing for the executable's, with Data/slide.jpg of the given size.
class SlideFolder {
public:
    SlideFolder(int width, int height) {
        char name[] = "/tmp/capture_bench_XXXXXX";
        folder_ = mkdtemp(name);
        std::filesystem::create_directory(folder_ / "Data");
        support::JpegRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        recipe.quality = 90;
        recipe.pixel = [](int x, int y) {
            return std::array<std::uint8_t, 4>{std::uint8_t(x * 7), std::uint8_t(y * 3), std::uint8_t((x ^ y) & 0xFF), 0};
        };
        const std::vector<std::uint8_t> bytes = support::EncodeJpeg(recipe);
        std::ofstream(folder_ / "Data" / "slide.jpg", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~SlideFolder() { std::filesystem::remove_all(folder_); }
    std::string Executable() const { return (folder_ / "slideshow").string(); }

private:
    std::filesystem::path folder_;
};

// The program's world: the desktop, the engine's modules, the application and its main form,
// shown and fully painted.
class Show {
public:
    Show(int slideWidth, int slideHeight, int bits)
        : slide_(slideWidth, slideHeight), exe_(slide_.Executable()), host_(ScreenOfDepth(bits)), desktop_(host_) {
        host_.SetRecordPixels(false);
        capture::InitializeCapture();
        transitions::InitializeTransitions();
        effects::InitializeBlend();
        app::ResetProgramState();
        vcl::RegisterFormDescription("TForm1", app::kUnit1Description);
        application_ = std::make_unique<vcl::TApplication>();
        screen_ = std::make_unique<vcl::TScreen>();
        application_->Initialize();
        application_->CreateForm(app::TForm1::StaticClass(), app::Form1);
        app::Form1->Timer1->SetEnabled(false);
        app::Form1->Show();
        Pump();
    }
    ~Show() {
        application_.reset();
        screen_.reset();
        app::Form1 = nullptr;
        transitions::FinalizeTransitions();
        capture::FinalizeCapture();
    }

    vcl::TForm& Form() { return *app::Form1; }
    void Pump() {
        user::MSG m;
        while (user::PeekMessage(&m, nullptr, 0, 0, user::PM_REMOVE)) user::DispatchMessage(&m);
    }

private:
    static host::ScreenSpec ScreenOfDepth(int bits) {
        host::ScreenSpec s;
        s.width = kScreenWidth;
        s.height = kScreenHeight;
        s.storage = bits == 16 ? base::PixelFormat::Rgb565 : base::PixelFormat::Bgrx32;
        s.bitsPixel = bits;
        return s;
    }

    SlideFolder slide_;
    kernel::ModuleFileNameScope exe_;
    host::HeadlessHost host_;
    user::Desktop desktop_;
    std::unique_ptr<vcl::TApplication> application_;
    std::unique_ptr<vcl::TScreen> screen_;
};

// The capture the transition makes of the form.
void Capture(Show& show) {
    const std::unique_ptr<vcl::TBitmap> image =
        capture::CaptureControl(&show.Form(), {0, 0, kScreenWidth, kScreenHeight}, false, false, capture::ScreenPixelFormat(false));
    benchmark::DoNotOptimize(image.get());
}

// The plain paint: the form erases and paints itself into a memory DC of its size, as on screen.
class PlainPaint {
public:
    PlainPaint() { capture::PrepareBitmap(target_, nullptr, kScreenWidth, kScreenHeight, capture::ScreenPixelFormat(false)); }
    void operator()(Show& show) {
        const auto dc = reinterpret_cast<user::WPARAM>(target_.Canvas().Handle());
        user::SendMessage(show.Form().Handle(), user::WM_ERASEBKGND, dc, 0);
        user::SendMessage(show.Form().Handle(), user::WM_PAINT, dc, 0);
        benchmark::ClobberMemory();
    }

private:
    vcl::TBitmap target_;
};

void Label(benchmark::State& state) {
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + " slide, " +
                   std::to_string(state.range(2)) + " bits");
}

void BM_CaptureControl(benchmark::State& state) {
    Show show(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    for (auto _ : state) Capture(show);
    Label(state);
}

void BM_PlainPaint(benchmark::State& state) {
    Show show(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    PlainPaint paint;
    for (auto _ : state) paint(show);
    Label(state);
}

void BM_PairCaptureOverPaint(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Show show(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    PlainPaint paint;
    double paintSeconds = 0, captureSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        paint(show);
        const auto t1 = Clock::now();
        Capture(show);
        const auto t2 = Clock::now();
        paintSeconds += std::chrono::duration<double>(t1 - t0).count();
        const double s = std::chrono::duration<double>(t2 - t1).count();
        captureSeconds += s;
        state.SetIterationTime(s);
    }
    state.counters["ratio"] = paintSeconds > 0 ? captureSeconds / paintSeconds : 0;
    Label(state);
}

void Cases(benchmark::internal::Benchmark* b) {
    for (int bits : {32, 16})
        for (auto [w, h] : {std::pair{1920, 1080}, std::pair{4000, 3000}}) b->Args({w, h, bits});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlainPaint)->Apply(Cases);
BENCHMARK(BM_CaptureControl)->Apply(Cases);
BENCHMARK(BM_PairCaptureOverPaint)->Apply(Cases)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
