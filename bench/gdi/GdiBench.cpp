// Same-format SRCCOPY between two memory DCs against memcpy of the same pixel block, side by
// side, plus the dissolve operation and a converting copy for scale.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace {

using namespace gdi;

// Two memory DCs with bitmaps of one format; released at the end of the benchmark.
struct Pair {
    Pair(int w, int h, PixelFormat srcFormat, PixelFormat dstFormat)
        : src(CreateCompatibleDC(nullptr)), dst(CreateCompatibleDC(nullptr)),
          srcBits(CreateDIBitmap(w, h, srcFormat)), dstBits(CreateDIBitmap(w, h, dstFormat)) {
        oldSrc = SelectObject(src, srcBits);
        oldDst = SelectObject(dst, dstBits);
        Bitmap& b = BitmapOf(srcBits);
        for (std::size_t i = 0; i < b.SizeBytes(); ++i) b.Bits()[i] = std::uint8_t(i * 7);
    }
    ~Pair() {
        SelectObject(src, oldSrc);
        SelectObject(dst, oldDst);
        DeleteObject(srcBits);
        DeleteObject(dstBits);
        DeleteDC(src);
        DeleteDC(dst);
    }
    HDC src, dst;
    HBITMAP srcBits, dstBits, oldSrc = nullptr, oldDst = nullptr;
};

// SRCCOPY of a whole w x h bitmap from one format to another; bytes counted at the destination.
void BitBltBetween(benchmark::State& state, PixelFormat from, PixelFormat to) {
    const int w = int(state.range(0)), h = int(state.range(1));
    Pair p(w, h, from, to);
    for (auto _ : state) {
        BitBlt(p.dst, 0, 0, w, h, p.src, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(w) * h * base::BitsPerPixel(to) / 8);
}

void BM_BitBltCopy(benchmark::State& state) { BitBltBetween(state, PixelFormat::Bgrx32, PixelFormat::Bgrx32); }
BENCHMARK(BM_BitBltCopy)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<std::uint8_t> from(std::size_t(w) * h * 4), to(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = std::uint8_t(i * 7);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(from.size()));
}
BENCHMARK(BM_Memcpy)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// The palette-screen dissolve frame (8, 4 and 1 bits), 8x8 monochrome mask brush.
void BM_Dissolve(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto format = static_cast<PixelFormat>(state.range(2));
    Pair p(w, h, format, format);
    HBITMAP mask = CreateDIBitmap(8, 8, PixelFormat::Mono1);
    BitmapOf(mask).Bits()[0] = 0xA5;
    HBRUSH brush = CreatePatternBrush(mask);
    HBRUSH old = SelectObject(p.dst, brush);
    for (auto _ : state) {
        BitBlt(p.dst, 0, 0, w, h, p.src, 0, 0, ROP_DISSOLVE);
        benchmark::ClobberMemory();
    }
    SelectObject(p.dst, old);
    DeleteObject(brush);
    DeleteObject(mask);
    state.SetBytesProcessed(state.iterations() * std::int64_t(w) * h * base::BitsPerPixel(format) / 8);
}
BENCHMARK(BM_Dissolve)
    ->Args({1920, 1080, int(PixelFormat::Indexed8)})
    ->Args({1920, 1080, int(PixelFormat::Indexed4)})
    ->Args({1920, 1080, int(PixelFormat::Mono1)})
    ->Unit(benchmark::kMicrosecond);

// A decoded JPEG onto a 32-bit screen: the first slide's copy at start-up (its own fast path).
void BM_BitBltConvert24To32(benchmark::State& state) { BitBltBetween(state, PixelFormat::Bgr24, PixelFormat::Bgrx32); }
BENCHMARK(BM_BitBltConvert24To32)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// A converting copy (24-bit picture onto a 16-bit screen), the generic path.
void BM_BitBltConvert24To565(benchmark::State& state) { BitBltBetween(state, PixelFormat::Bgr24, PixelFormat::Rgb565); }
BENCHMARK(BM_BitBltConvert24To565)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// A true-colour picture onto an 8-bit screen: nearest palette entries through the inverse table.
void BM_BitBltConvert24To8(benchmark::State& state) { BitBltBetween(state, PixelFormat::Bgr24, PixelFormat::Indexed8); }
BENCHMARK(BM_BitBltConvert24To8)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Picture display: a 3000x2000 picture shrunk onto a 1920x1080 area.
void BM_StretchHalftone(benchmark::State& state) {
    Pair src(3000, 2000, PixelFormat::Bgr24, PixelFormat::Bgr24);
    Pair dst(1920, 1080, PixelFormat::Bgrx32, PixelFormat::Bgrx32);
    SetStretchBltMode(dst.dst, int(state.range(0)));
    for (auto _ : state) {
        StretchBlt(dst.dst, 0, 0, 1920, 1080, src.src, 0, 0, 3000, 2000, SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StretchHalftone)->Arg(COLORONCOLOR)->Arg(HALFTONE)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
