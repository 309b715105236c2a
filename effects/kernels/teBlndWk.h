#pragma once
// The pixel work of one cross-fade frame: the packed-word blend of 15/16-bit and byte layouts,
// the true-colour blend, the equal-word count that decides whether the packed blend may skip
// words, and the ordered 8x8 dissolve of palette screens.
//
// The block kernels see raw memory only: a pixel block is a run of little-endian 32-bit words
// (row padding included); they never look at rows, never clip and never fail. A ByteCount below
// 4 writes nothing; a ByteCount that is not a multiple of 4 leaves its last 1..3 bytes alone.
// Work may be Dst or Src itself but must not overlap them otherwise. Each kernel writes the same
// bytes on every CPU: the fast paths (AVX2, AVX-512) are chosen once at run time and agree with
// the portable one to the bit. Blocks from 4 MiB on are written with streaming stores, so they
// leave the cache; smaller ones stay in it.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "platform/base/PixelFormat.h"
#include "platform/gdi/Gdi.h"

namespace effects {

// Pixel formats as the kernels see them: kf15Bit and kf16Bit blend field by field, the others
// byte by byte.
enum class TTEKernelFormat : std::uint8_t { kf15Bit, kf16Bit, kf24Bit, kf32Bit };

// The kernel format of a storage layout; the indexed layouts (never blended by these kernels)
// count as bytes.
constexpr TTEKernelFormat KernelFormatOf(base::PixelFormat storage) {
    switch (storage) {
        case base::PixelFormat::Rgb555: return TTEKernelFormat::kf15Bit;
        case base::PixelFormat::Rgb565: return TTEKernelFormat::kf16Bit;
        case base::PixelFormat::Bgr24: return TTEKernelFormat::kf24Bit;
        default: return TTEKernelFormat::kf32Bit;
    }
}

// The packed-word blend of one frame. Level is 1..31 for kf15Bit/kf16Bit (out of 32) and 1..254
// otherwise (out of 255). For every colour field (byte, 5-bit or 6-bit field) with value d in Dst
// and s in Src it writes, with floor towards minus infinity:
//   15/16-bit: Level <= 16: s + floor((d - s) * Level / 32), above: d + floor((s - d) * (32 - Level) / 32)
//   bytes:     Level <= 128: s + floor((d - s) * Level / 256), above: d + floor((s - d) * (255 - Level) / 256)
// Bit 15 of each 15-bit pixel is written 0. With EqualPercent >= 10, words equal in Dst and Src
// are not written at all (Work is expected to hold the before image there).
void BlendPacked(void* WorkBits, const void* DstBits, const void* SrcBits, std::ptrdiff_t ByteCount, int Level,
                 TTEKernelFormat Format, int EqualPercent);

// The true-colour frame of Level 1..254 out of 255: every byte moves from its Src value (level 0)
// towards its Dst value (level 255). Identical, to the bit, to BlendPacked's byte layout with the
// skip rule off.
void BlendTrueColor(void* WorkBits, const void* DstBits, const void* SrcBits, std::ptrdiff_t ByteCount, int Level);

// The kernel the effect runs on one frame of raw blocks: BlendPacked for kf15Bit/kf16Bit,
// BlendTrueColor for every other format (which takes no EqualPercent).
void BlendPixelBlocks(void* WorkBits, const void* DstBits, const void* SrcBits, std::ptrdiff_t ByteCount, int Level,
                      TTEKernelFormat Format, int EqualPercent);

// Number of indices i, 0 <= i < Count, with A[i] == B[i] (32-bit words); 0 when Count <= 0.
std::ptrdiff_t CountEqualWords(const void* A, const void* B, std::ptrdiff_t Count);

// One cell of the 8x8 dissolve tile: column x and row y from the top-left corner.
struct TTEDissolveCell {
    std::uint8_t x;
    std::uint8_t y;
    friend constexpr bool operator==(TTEDissolveCell, TTEDissolveCell) = default;
};

// The order in which the 64 cells turn from the before to the after image: DissolveOrder[k - 1]
// is the cell of step k (1..64).
extern const std::array<TTEDissolveCell, 64> DissolveOrder;
inline TTEDissolveCell DissolveCell(int step) {
    assert(step >= 1 && step <= 64);
    return DissolveOrder[static_cast<std::size_t>(step - 1)];
}

// The dissolve frame of Level 1..63 on plain device contexts. Mask is the pass's 8x8 monochrome
// bitmap (white when created): cells 1..Level of DissolveOrder are set black in it, then it
// becomes Work's pattern brush (origin 0,0) and Dst is transferred onto Work over Width x Height
// with ROP 0x00AC0744, so that pixel (X, Y) of Work shows Dst exactly where cell (X mod 8,
// Y mod 8) is black. MaskDC is a DC that has Mask selected (a bitmap object's own canvas), or
// null when Mask is selected nowhere and a DC of its own is made for the cells. Work's brush,
// brush origin and colours are put back and the pattern brush deleted, also when an error passes.
void DissolveFrameDC(gdi::HDC Work, gdi::HDC Dst, int Width, int Height, int Level, gdi::HBITMAP Mask,
                     gdi::HDC MaskDC = nullptr);

namespace detail {

// The instruction-set paths of the block kernels. Tests force each one the CPU supports and
// compare it with kPortable; production code never chooses: the fastest supported path is
// picked on first use.
enum class KernelPath : std::uint8_t { kPortable, kAvx2, kAvx512 };

bool CpuSupports(KernelPath path);
KernelPath ActiveKernelPath();
// Returns false (and changes nothing) when the CPU lacks the path.
bool ForceKernelPath(KernelPath path);
// Back to the automatic choice.
void ResetKernelPath();

// Forces a path for a scope, when the CPU has it; the automatic choice comes back afterwards.
class [[nodiscard]] ScopedKernelPath {
public:
    explicit ScopedKernelPath(KernelPath path) : forced_(ForceKernelPath(path)) {}
    ~ScopedKernelPath() { ResetKernelPath(); }
    bool Forced() const { return forced_; }
    ScopedKernelPath(const ScopedKernelPath&) = delete;
    ScopedKernelPath& operator=(const ScopedKernelPath&) = delete;

private:
    bool forced_;
};

// Blocks of at least this many bytes are written with streaming stores on the vector paths
// (4 MiB unless changed). Benchmarks move it to compare the two store kinds on one frame size.
std::size_t StreamingThreshold();
void SetStreamingThreshold(std::size_t bytes);

}  // namespace detail

}  // namespace effects
