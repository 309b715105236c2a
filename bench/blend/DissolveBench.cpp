// The ordered dissolve of palette screens against its in-place floor, paired in one loop on
// 8-bit frames: the dissolve reads Work and Dst and writes Work (one raster operation through
// gdi), the floor does Work ^= Dst over the same bytes with the widest path the CPU has.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench/blend/Floor.h"
#include "bench/blend/Frames.h"
#include "bench/blend/Paired.h"
#include "effects/kernels/teBlndWk.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"

namespace blend_bench {
namespace {

// An 8-bit memory DC with a bitmap of seeded noise, owned.
class Surface8 {
public:
    Surface8(int width, int height, std::uint32_t seed)
        : bitmap_(gdi::CreateDIBitmap(width, height, base::PixelFormat::Indexed8)), dc_(nullptr, bitmap_.get()) {
        gdi::Bitmap& bits = Bits();
        std::mt19937 rng(seed);
        for (std::size_t i = 0; i < bits.SizeBytes(); ++i) bits.Bits()[i] = std::uint8_t(rng());
    }
    gdi::HDC dc() const { return dc_.get(); }
    gdi::Bitmap& Bits() const { return gdi::BitmapOf(bitmap_.get()); }

private:
    gdi::OwnedObject<gdi::HBITMAP> bitmap_;
    gdi::MemoryDC dc_;
};

// Arguments {width, height, cold}. The mask starts white at level 1 of each pass of 63 frames,
// as the effect's does.
void BM_PairDissolveOverFloor(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool cold = state.range(2) != 0;
    Surface8 work(width, height, 1), after(width, height, 2);
    gdi::OwnedObject<gdi::HBITMAP> mask(gdi::CreateBitmap(8, 8, 1, 1, nullptr));
    // Whitened through a DC of its own; the frame turns the cells through a DC it makes, as the
    // effect has it.
    gdi::MemoryDC maskDC;
    const KernelPath path = effects::detail::ActiveKernelPath();
    gdi::Bitmap& w = work.Bits();
    const gdi::Bitmap& d = after.Bits();
    state.SetLabel(std::string(PathName(path)) + " floor, " + (cold ? "cold" : "hot"));
    RunPaired(
        state, 63,
        [&] {
            if (!cold) return;
            Evict(w.Bits(), w.SizeBytes());
            Evict(d.Bits(), d.SizeBytes());
        },
        [&](int) { XorInPlaceFloor(path, w.Bits(), d.Bits(), w.SizeBytes()); },
        [&](int level) {
            if (level == 1) {
                gdi::SelectedObject<gdi::HBITMAP> selected(maskDC.get(), mask.get());
                gdi::PatBlt(maskDC.get(), 0, 0, 8, 8, gdi::WHITENESS);
            }
            effects::DissolveFrameDC(work.dc(), after.dc(), width, height, level, mask.get());
        });
}

BENCHMARK(BM_PairDissolveOverFloor)
    ->Args({256, 256, 0})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Apply(MinMax);

}  // namespace
}  // namespace blend_bench
