// Every (Src, Dst) field value pair at every level, in every field position of the word, on
// every instruction-set path: the kernels against the per-field mix written from its definition.
#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

#include "tests/effects/kernels/KernelTestSupport.h"

namespace {

using namespace kernel_test;

// `format` drives the field list, the unused bits and the level range even when `trueColor` is
// set; the true-colour kernel itself is never told it.
struct LayoutCase {
    const char* name;
    TTEKernelFormat format;
    bool trueColor;  // through BlendTrueColor instead of BlendPacked
};

const std::array<LayoutCase, 4> kLayouts{{
    {"5-5-5 packed", TTEKernelFormat::kf15Bit, false},
    {"5-6-5 packed", TTEKernelFormat::kf16Bit, false},
    {"bytes packed", TTEKernelFormat::kf32Bit, false},
    {"bytes true colour", TTEKernelFormat::kf24Bit, true},
}};

// Field j of word i holds pair (i * (2j + 1) + 977 j) mod pairCount: each position meets every
// pair, each time beside different neighbours.
std::size_t PairIndex(std::size_t word, std::size_t field, int bits) {
    // A pair needs twice the field's bits: 1024 pairs for 5 bits, 4096 for 6, 65536 for 8. The
    // multiplier is odd and the count a power of two, so pairCount consecutive words give each
    // pair exactly once. Word 2, field 1 at 5 bits gives 2 * 3 + 977 = 983, which is src 30 and
    // dst 23.
    const std::size_t pairCount = std::size_t(1) << (2 * bits);
    return (word * (2 * field + 1) + 977 * field) % pairCount;
}

class FieldMix : public testing::TestWithParam<KernelPath> {};

TEST_P(FieldMix, EveryPairEveryLevelEveryPosition) {
    KERNEL_TEST_FORCE_PATH(scope, GetParam());
    std::mt19937 rng(20261221);
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const bool packed16 = IsPacked16(layout.format);
        const std::vector<Field> fields = FieldsOf(layout.format);
        const std::uint32_t unusedBits = UnusedBitsOf(layout.format);
        int widest = 0;
        for (const Field& f : fields) widest = std::max(widest, f.bits);
        // The widest field sets the length. In 5-6-5 that is 4096 words for green, so the 5-bit
        // fields go through their 1024 pairs four times.
        const std::size_t words = std::size_t(1) << (2 * widest);

        std::vector<std::uint8_t> src(words * 4), dst(words * 4), work(words * 4);
        for (std::size_t i = 0; i < words; ++i) {
            // The unused bits get noise in both images: they must not leak into any field.
            std::uint32_t s = static_cast<std::uint32_t>(rng()) & unusedBits;
            std::uint32_t d = static_cast<std::uint32_t>(rng()) & unusedBits;
            for (std::size_t j = 0; j < fields.size(); ++j) {
                const Field& f = fields[j];
                const std::size_t p = PairIndex(i, j, f.bits);
                // The upper half of the pair number is the Src value and the lower half the Dst
                // value. The check below splits it the same way, so both places must change
                // together.
                s |= std::uint32_t(p >> f.bits) << f.shift;
                d |= std::uint32_t(p & ((1u << f.bits) - 1)) << f.shift;
            }
            SetWord(src, i, s);
            SetWord(dst, i, d);
        }

        const int levels = packed16 ? 31 : 254;
        for (int level = 1; level <= levels; ++level) {
            // Refilled for each level, so a word the kernel failed to write cannot pass with the
            // previous level's result. The packed call keeps the skip off with percentage 0, since
            // words with equal images are compared too.
            std::fill(work.begin(), work.end(), std::uint8_t(0xA5));
            if (layout.trueColor)
                effects::BlendTrueColor(work.data(), dst.data(), src.data(), std::ptrdiff_t(work.size()), level);
            else
                effects::BlendPacked(work.data(), dst.data(), src.data(), std::ptrdiff_t(work.size()), level,
                                     layout.format, 0);

            // Mismatches are counted and only the first is described. One assertion per field
            // would mean up to 65536 * 4 checks per level and a flood of messages on failure.
            std::size_t wrong = 0;
            std::ostringstream first;
            for (std::size_t i = 0; i < words; ++i) {
                const std::uint32_t got = Word(work, i);
                if (got & unusedBits) {
                    if (wrong++ == 0) first << "word " << i << " has unused bits set: 0x" << std::hex << got;
                }
                for (std::size_t j = 0; j < fields.size(); ++j) {
                    const Field& f = fields[j];
                    const std::size_t p = PairIndex(i, j, f.bits);
                    const int s = int(p >> f.bits), d = int(p & ((1u << f.bits) - 1));
                    const int want = MixField(packed16, s, d, level);
                    const int have = int((got >> f.shift) & ((1u << f.bits) - 1));
                    // The order of the operands matters: the counter goes up only on a mismatch,
                    // and the text is written only while it was still zero.
                    if (have != want && wrong++ == 0)
                        first << "level " << level << " word " << i << " field " << j << ": src " << s << " dst "
                              << d << " gave " << have << ", want " << want;
                }
            }
            ASSERT_EQ(wrong, 0u) << first.str();
        }
    }
}

// Each path runs as its own test instance, named by PathParamName, so a failure names the path it
// happened on.
INSTANTIATE_TEST_SUITE_P(Paths, FieldMix, kAllPaths, PathParamName);

}  // namespace
