// The public block kernels: each frame's operand order, weight and factor are decided here once,
// then the chosen instruction-set path runs the word rule over the block.
#include "effects/kernels/teBlndWk.h"

#include <cassert>

#include "effects/kernels/teBlndWkPaths.h"

namespace effects {

namespace {

// The word rule multiplies by the odd part m of the weight and shifts by s, so that
// w / 256 = m / 2^s exactly.
void FactorWeight(int weight, std::uint32_t& m, unsigned& s) {
    m = static_cast<std::uint32_t>(weight);
    s = 8;
    while ((m & 1) == 0) {
        m >>= 1;
        --s;
    }
}

bool IsPacked16(TTEKernelFormat format) {
    return format == TTEKernelFormat::kf15Bit || format == TTEKernelFormat::kf16Bit;
}

}  // namespace

void BlendPacked(void* WorkBits, const void* DstBits, const void* SrcBits, std::ptrdiff_t ByteCount, int Level,
                 TTEKernelFormat Format, int EqualPercent) {
    if (ByteCount < 4) return;
    const bool packed16 = IsPacked16(Format);
    const int scaled = packed16 ? Level * 8 : Level;

    // The weight never exceeds 128: past half way the images swap roles.
    const void* first = DstBits;
    const void* second = SrcBits;
    int weight = scaled;
    if (scaled > 128) {
        first = SrcBits;
        second = DstBits;
        weight = (packed16 ? 256 : 255) - scaled;
    }
    assert(weight >= 1 && weight <= 128 && "Level outside the kernel's range");
    if (weight < 1 || weight > 128) return;

    detail::PackedJob job{};
    job.work = static_cast<std::uint8_t*>(WorkBits);
    job.first = static_cast<const std::uint8_t*>(first);
    job.second = static_cast<const std::uint8_t*>(second);
    job.words = static_cast<std::size_t>(ByteCount / 4);
    FactorWeight(weight, job.m, job.s);
    job.weight = static_cast<std::uint32_t>(weight);
    job.lanes = Format == TTEKernelFormat::kf15Bit   ? detail::Lanes::k555
                : Format == TTEKernelFormat::kf16Bit ? detail::Lanes::k565
                                                     : detail::Lanes::kBytes;
    job.skipEqual = EqualPercent >= 10;
    job.streamStores = std::size_t(ByteCount) >= detail::StreamingThreshold();
    detail::RunBlend(job);
}

void BlendTrueColor(void* WorkBits, const void* DstBits, const void* SrcBits, std::ptrdiff_t ByteCount, int Level) {
    BlendPacked(WorkBits, DstBits, SrcBits, ByteCount, Level, TTEKernelFormat::kf32Bit, 0);
}

void BlendPixelBlocks(void* WorkBits, const void* DstBits, const void* SrcBits, std::ptrdiff_t ByteCount, int Level,
                      TTEKernelFormat Format, int EqualPercent) {
    if (IsPacked16(Format))
        BlendPacked(WorkBits, DstBits, SrcBits, ByteCount, Level, Format, EqualPercent);
    else
        BlendTrueColor(WorkBits, DstBits, SrcBits, ByteCount, Level);
}

std::ptrdiff_t CountEqualWords(const void* A, const void* B, std::ptrdiff_t Count) {
    if (Count <= 0) return 0;
    return detail::RunCountEqual(static_cast<const std::uint8_t*>(A), static_cast<const std::uint8_t*>(B),
                                 static_cast<std::size_t>(Count));
}

// Cells in the order they turn; neighbours in time sit far apart in the tile.
const std::array<TTEDissolveCell, 64> DissolveOrder{{
    {4, 4}, {0, 0}, {4, 0}, {0, 4}, {6, 6}, {2, 2}, {6, 2}, {2, 6}, {6, 4}, {2, 0}, {6, 0}, {2, 4}, {4, 6},
    {0, 2}, {4, 2}, {0, 6}, {5, 7}, {1, 3}, {5, 3}, {1, 7}, {7, 5}, {3, 1}, {7, 1}, {3, 5}, {7, 7}, {3, 3},
    {7, 3}, {3, 7}, {5, 5}, {1, 1}, {5, 1}, {1, 5}, {5, 4}, {1, 0}, {5, 0}, {1, 4}, {7, 6}, {3, 2}, {7, 2},
    {3, 6}, {7, 4}, {3, 0}, {7, 0}, {3, 4}, {5, 6}, {1, 2}, {5, 2}, {1, 6}, {6, 7}, {2, 3}, {6, 3}, {2, 7},
    {4, 5}, {0, 1}, {4, 1}, {0, 5}, {4, 7}, {0, 3}, {4, 3}, {0, 7}, {6, 5}, {2, 1}, {6, 1}, {2, 5},
}};

}  // namespace effects
