// Run-time choice of the kernels' instruction-set path: the fastest the CPU has, decided on
// first use. Only tests override it (detail::ForceKernelPath), to hold each path against the
// portable one; nothing in production reads a setting for it.
#include "effects/kernels/teBlndWkPaths.h"

namespace effects::detail {
namespace {

KernelPath BestPath() {
    if (CpuSupports(KernelPath::kAvx512)) return KernelPath::kAvx512;
    if (CpuSupports(KernelPath::kAvx2)) return KernelPath::kAvx2;
    return KernelPath::kPortable;
}

KernelPath& Selected() {
    static KernelPath path = BestPath();
    return path;
}

std::size_t streamingThreshold = kStreamingBytes;

}  // namespace

bool CpuSupports(KernelPath path) {
    switch (path) {
    case KernelPath::kPortable:
        return true;
#if defined(__x86_64__)
    case KernelPath::kAvx2:
        return __builtin_cpu_supports("avx2");
    case KernelPath::kAvx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    case KernelPath::kAvx2:
    case KernelPath::kAvx512:
        return false;
#endif
    }
    return false;
}

KernelPath ActiveKernelPath() { return Selected(); }

bool ForceKernelPath(KernelPath path) {
    if (!CpuSupports(path)) return false;
    Selected() = path;
    return true;
}

void ResetKernelPath() { Selected() = BestPath(); }

std::size_t StreamingThreshold() { return streamingThreshold; }
void SetStreamingThreshold(std::size_t bytes) { streamingThreshold = bytes; }

void RunBlend(const PackedJob& job) {
    switch (Selected()) {
#if defined(__x86_64__)
    case KernelPath::kAvx512:
        return BlendAvx512(job);
    case KernelPath::kAvx2:
        return BlendAvx2(job);
#endif
    default:
        return BlendPortable(job);
    }
}

std::ptrdiff_t RunCountEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t words) {
    switch (Selected()) {
#if defined(__x86_64__)
    case KernelPath::kAvx512:
        return CountEqualAvx512(a, b, words);
    case KernelPath::kAvx2:
        return CountEqualAvx2(a, b, words);
#endif
    default:
        return CountEqualPortable(a, b, words);
    }
}

}  // namespace effects::detail
