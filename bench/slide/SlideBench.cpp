// What a slide costs from its file's bytes to the picture fitted on a 1920x1080 32-bit screen,
// side by side with libjpeg-turbo decoding the same file on its own (the floor: the same
// settings, all rows into one buffer that stays). The slides are made once per run: a
// photo-like scene (smooth light, edges, grain) at quality 90 with halved colour planes, as
// cameras write them.
//
//   slide_bench --write_jpegs=DIR   also writes the slides to DIR (for djpeg and perf runs)
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/graphics/FitRect.h"
#include "platform/vcl/graphics/Jpeg.h"
#include "tests/support/JpegEncoder.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

std::uint8_t Clamp8(double v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// A scene with what makes photographs cost what they cost to decode: large smooth areas, hard
// edges and sensor grain.
std::vector<std::uint8_t> MakeSlide(int width, int height) {
    support::JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.quality = 90;
    recipe.subsampleChroma = true;
    std::uint32_t seed = 12345;
    recipe.pixel = [&, width, height](int x, int y) {
        seed = seed * 1664525u + 1013904223u;
        const double grain = double(int(seed >> 24) - 128) / 16.0;
        const double u = double(x) / width, v = double(y) / height;
        const double hills = std::sin(u * 23.0 + std::sin(v * 7.0) * 3.0) * 0.5 + 0.5;
        const bool sky = v < 0.45 + 0.08 * std::sin(u * 17.0);
        const bool stripe = std::sin(u * 400.0 * (0.2 + v)) > 0.7;
        const double r = sky ? 90 + 120 * v : 60 + 90 * hills + (stripe ? 40 : 0);
        const double g = sky ? 140 + 90 * v : 80 + 100 * hills;
        const double b = sky ? 220 - 40 * v : 40 + 50 * hills + (stripe ? 30 : 0);
        return std::array<std::uint8_t, 4>{Clamp8(r + grain), Clamp8(g + grain), Clamp8(b + grain), 0};
    };
    return support::EncodeJpeg(recipe);
}

const std::vector<std::uint8_t>& SlideOf(int width, int height) {
    static std::map<std::pair<int, int>, std::vector<std::uint8_t>> cache;
    auto& slot = cache[{width, height}];
    if (slot.empty()) slot = MakeSlide(width, height);
    return slot;
}

struct SlideSize {
    int width, height;
};
constexpr SlideSize kSizes[] = {{4000, 3000}, {1920, 1080}};

// libjpeg-turbo on its own, with the settings the show decodes with (accurate integer
// transform, smooth upsampling, B,G,R output), as many rows a call as the decoder offers.
class BareDecoder {
public:
    explicit BareDecoder(const std::vector<std::uint8_t>& jpeg) : jpeg_(jpeg) {}

    void Decode() {
        jpeg_decompress_struct c{};
        jpeg_error_mgr err{};
        c.err = jpeg_std_error(&err);
        jpeg_create_decompress(&c);
        jpeg_mem_src(&c, jpeg_.data(), static_cast<unsigned long>(jpeg_.size()));
        jpeg_read_header(&c, TRUE);
        c.dct_method = JDCT_ISLOW;
        c.do_fancy_upsampling = TRUE;
        c.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&c);
        const std::size_t rowBytes = std::size_t(c.output_width) * 3;
        out_.resize(rowBytes * c.output_height);
        while (c.output_scanline < c.output_height) {
            JSAMPROW rows[16];
            const JDIMENSION n = std::min<JDIMENSION>(16, c.output_height - c.output_scanline);
            for (JDIMENSION i = 0; i < n; ++i) rows[i] = out_.data() + rowBytes * (c.output_scanline + i);
            jpeg_read_scanlines(&c, rows, n);
        }
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
    }

private:
    const std::vector<std::uint8_t>& jpeg_;
    std::vector<std::uint8_t> out_;
};

// The show's way: a new picture from the file's bytes, decoded at its first drawing, drawn
// fitted onto the screen-sized 32-bit bitmap.
class ShowSlide {
public:
    ShowSlide(const std::vector<std::uint8_t>& jpeg, int width, int height)
        : jpeg_(jpeg), fit_(vcl::FitPictureRect(kScreenWidth, kScreenHeight, width, height)) {
        screen_.SetPixelFormat(vcl::pf32bit);
        screen_.SetSize(kScreenWidth, kScreenHeight);
    }
    // The file's bytes as a load hands them over; made outside the timed part.
    std::vector<std::uint8_t> Bytes() const { return jpeg_; }
    void Load(std::vector<std::uint8_t> bytes) {
        image_ = std::make_unique<vcl::TJPEGImage>();
        image_->LoadFromData(std::move(bytes));
    }
    void Decode() { image_->Bitmap(); }
    void Fit() { screen_.Canvas().StretchDraw(fit_, image_.get()); }

private:
    const std::vector<std::uint8_t>& jpeg_;
    base::RECT fit_;
    vcl::TBitmap screen_;
    std::unique_ptr<vcl::TJPEGImage> image_;
};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void BM_BareDecode(benchmark::State& state) {
    BareDecoder bare(SlideOf(int(state.range(0)), int(state.range(1))));
    for (auto _ : state) {
        bare.Decode();
        benchmark::ClobberMemory();
    }
}

// Load and first drawing as the show does them; each part timed on its own as well.
enum Part { kDecode, kFit, kDecodeAndFit };

void RunShow(benchmark::State& state, Part part) {
    const int w = int(state.range(0)), h = int(state.range(1));
    ShowSlide slide(SlideOf(w, h), w, h);
    slide.Load(slide.Bytes());
    slide.Decode();
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = part == kFit ? std::vector<std::uint8_t>() : slide.Bytes();
        const auto t0 = Clock::now();
        if (part != kFit) {
            slide.Load(std::move(bytes));
            slide.Decode();
        }
        if (part != kDecode) slide.Fit();
        benchmark::ClobberMemory();
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
}

void BM_SlideDecode(benchmark::State& state) { RunShow(state, kDecode); }
void BM_SlideFit(benchmark::State& state) { RunShow(state, kFit); }
void BM_SlideDecodeAndFit(benchmark::State& state) { RunShow(state, kDecodeAndFit); }

// The bare decode and the show's decode and fit alternately in one loop, so that load from
// other processes falls on both alike: `ratio` = time(show) / time(bare), the median over the
// pairs (a process switch inside one decode spoils that pair only), `bare_ms` the median bare
// decode.
void BM_PairSlideOverBareDecode(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<std::uint8_t>& jpeg = SlideOf(w, h);
    BareDecoder bare(jpeg);
    ShowSlide slide(jpeg, w, h);
    slide.Load(slide.Bytes());
    slide.Decode();
    std::vector<double> ratios, bareTimes;
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = slide.Bytes();
        const auto t0 = Clock::now();
        bare.Decode();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        slide.Load(std::move(bytes));
        slide.Decode();
        slide.Fit();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        ratios.push_back(Seconds(t1, t2) / Seconds(t0, t1));
        bareTimes.push_back(Seconds(t0, t1));
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["bare_ms"] = Median(bareTimes) * 1e3;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (const SlideSize& s : kSizes) b->Args({s.width, s.height});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BareDecode)->Apply(Sizes);
BENCHMARK(BM_SlideDecode)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_SlideFit)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_SlideDecodeAndFit)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_PairSlideOverBareDecode)->Apply(Sizes)->UseManualTime();

void WriteSlides(const std::string& folder) {
    for (const SlideSize& s : kSizes) {
        const std::string path = folder + "/slide-" + std::to_string(s.width) + "x" + std::to_string(s.height) + ".jpg";
        const std::vector<std::uint8_t>& bytes = SlideOf(s.width, s.height);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string writeFlag = "--write_jpegs=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], writeFlag.c_str(), writeFlag.size()) == 0) {
            WriteSlides(argv[i] + writeFlag.size());
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
