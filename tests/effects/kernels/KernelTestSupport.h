#pragma once
// What the kernel tests share: the per-field mix written out from its definition (not from the
// kernels' lane arithmetic), a scope that forces one instruction-set path, and seeded blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "effects/kernels/teBlndWk.h"

namespace kernel_test {

using effects::TTEKernelFormat;
using effects::detail::KernelPath;

// The frame of `level` for one colour field: src at level 0, dst at the full step count.
// 15/16-bit: 32 steps, the field moves (dst - src) * level / 32 from src up to half way and
// back from dst after that; bytes: 255 steps, with a divisor of 256 on both halves.
inline int MixField(bool packed16, int src, int dst, int level) {
    if (packed16) {
        if (level <= 16) return src + static_cast<int>(std::floor((dst - src) * level / 32.0));
        return dst + static_cast<int>(std::floor((src - dst) * (32 - level) / 32.0));
    }
    if (level <= 128) return src + static_cast<int>(std::floor((dst - src) * level / 256.0));
    return dst + static_cast<int>(std::floor((src - dst) * (255 - level) / 256.0));
}

struct Field {
    int shift;
    int bits;
};

inline bool IsPacked16(TTEKernelFormat format) {
    return format == TTEKernelFormat::kf15Bit || format == TTEKernelFormat::kf16Bit;
}

// The colour fields of one 32-bit word of the format (two pixels for 15/16-bit).
inline std::vector<Field> FieldsOf(TTEKernelFormat format) {
    switch (format) {
    case TTEKernelFormat::kf15Bit: return {{0, 5}, {5, 5}, {10, 5}, {16, 5}, {21, 5}, {26, 5}};
    case TTEKernelFormat::kf16Bit: return {{0, 5}, {5, 6}, {11, 5}, {16, 5}, {21, 6}, {27, 5}};
    default: return {{0, 8}, {8, 8}, {16, 8}, {24, 8}};
    }
}

// Bits of a word that belong to no field; the kernels write them 0.
inline std::uint32_t UnusedBitsOf(TTEKernelFormat format) {
    return format == TTEKernelFormat::kf15Bit ? 0x80008000u : 0u;
}

// The word a blend of `level` must write, field by field.
inline std::uint32_t ExpectedWord(TTEKernelFormat format, std::uint32_t src, std::uint32_t dst, int level) {
    std::uint32_t out = 0;
    for (const Field& f : FieldsOf(format)) {
        const std::uint32_t mask = (1u << f.bits) - 1;
        const int mixed = MixField(IsPacked16(format), int((src >> f.shift) & mask), int((dst >> f.shift) & mask), level);
        out |= std::uint32_t(mixed) << f.shift;
    }
    return out;
}

inline const char* PathName(KernelPath path) {
    switch (path) {
    case KernelPath::kPortable: return "Portable";
    case KernelPath::kAvx2: return "Avx2";
    case KernelPath::kAvx512: return "Avx512";
    }
    return "?";
}

inline std::string PathParamName(const testing::TestParamInfo<KernelPath>& info) { return PathName(info.param); }

inline const auto kAllPaths = testing::Values(KernelPath::kPortable, KernelPath::kAvx2, KernelPath::kAvx512);

// Forces a path for the test's lifetime; the automatic choice comes back afterwards.
using PathScope = effects::detail::ScopedKernelPath;

// Skip the calling test when the CPU lacks the path, saying so in the test log; the second one
// also forces the path for the rest of the test.
#define KERNEL_TEST_SKIP_WITHOUT(path)                                                             \
    if (!effects::detail::CpuSupports(path))                                                       \
    GTEST_SKIP() << "CPU lacks the " << kernel_test::PathName(path) << " path: not tested on this machine"
#define KERNEL_TEST_FORCE_PATH(scope, path)                                                        \
    KERNEL_TEST_SKIP_WITHOUT(path);                                                                \
    kernel_test::PathScope scope(path)

inline std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint32_t r = rng();
        std::memcpy(&bytes[i], &r, 4);
    }
    for (; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(rng());
    return bytes;
}

inline std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    return std::uint32_t(bytes[4 * index]) | std::uint32_t(bytes[4 * index + 1]) << 8 |
           std::uint32_t(bytes[4 * index + 2]) << 16 | std::uint32_t(bytes[4 * index + 3]) << 24;
}

inline void SetWord(std::vector<std::uint8_t>& bytes, std::size_t index, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[4 * index + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace kernel_test

namespace effects::detail {
// Readable parameter values in test failure messages.
inline void PrintTo(KernelPath path, std::ostream* os) { *os << kernel_test::PathName(path); }
}  // namespace effects::detail
