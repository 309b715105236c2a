// blend_bench's entry and the context of its report: the CPU model, the kernel paths it has and
// the one the dispatcher picks, so that every figure says where it was made.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/blend/Frames.h"
#include "effects/kernels/teBlndWk.h"

namespace {

std::string CpuModel() {
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("model name", 0) != 0) continue;
        const std::size_t colon = line.find(':');
        return colon == std::string::npos ? line : line.substr(colon + 2);
    }
    return "unknown";
}

std::string KernelPaths() {
    using effects::detail::KernelPath;
    std::string paths;
    for (KernelPath path : {KernelPath::kPortable, KernelPath::kAvx2, KernelPath::kAvx512})
        if (effects::detail::CpuSupports(path)) paths += std::string(paths.empty() ? "" : " ") + blend_bench::PathName(path);
    return paths;
}

// Added before main runs; the CPU model data has to be read first at that point.
const bool kContextAdded = [] {
    __builtin_cpu_init();
    benchmark::AddCustomContext("cpu_model", CpuModel());
    benchmark::AddCustomContext("kernel_paths", KernelPaths());
    benchmark::AddCustomContext("dispatched_path", blend_bench::PathName(effects::detail::ActiveKernelPath()));
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
