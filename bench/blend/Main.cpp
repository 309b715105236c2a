// blend_bench's entry: the usual Google Benchmark run, with the CPU model, the instruction sets
// the kernels can use on it and the path the dispatcher picks added to the report's context.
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext("cpu_model", CpuModel());
    benchmark::AddCustomContext("kernel_paths", KernelPaths());
    benchmark::AddCustomContext("dispatched_path", blend_bench::PathName(effects::detail::ActiveKernelPath()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
