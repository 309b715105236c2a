// The blend kernels' contract on the active path: the listed edge values, the skip rule and its
// threshold, blocks too short to hold a word, identical images, and the agreement of the
// true-colour kernel with the packed byte layout.
#include <array>
#include <vector>

#include "tests/effects/kernels/KernelTestSupport.h"

namespace {

using namespace kernel_test;
using effects::BlendPacked;
using effects::BlendPixelBlocks;
using effects::BlendTrueColor;

// Fills Work before a run, so a word the kernel left alone can be told from a blended one. No
// `want` in kEdgeCases equals it, so an unwritten word fails there too.
constexpr std::uint32_t kSentinel = 0xDEADBEEF;

// Picks the entry point in RunKernel. The choice matters to expectations because the true-colour
// kernel has no skip and takes no format.
enum class Kernel { kPacked, kTrueColor };

// The images go in as Work, Dst, Src, in the kernels' own order, while EdgeCase lists src before
// dst. For kTrueColor the format and percentage are dropped here, so in such rows the format
// serves at most to compute the expected word.
void RunKernel(Kernel kernel, std::vector<std::uint8_t>& work, const std::vector<std::uint8_t>& dst,
         const std::vector<std::uint8_t>& src, std::ptrdiff_t bytes, int level, TTEKernelFormat format,
         int equalPercent) {
    if (kernel == Kernel::kTrueColor)
        BlendTrueColor(work.data(), dst.data(), src.data(), bytes, level);
    else
        BlendPacked(work.data(), dst.data(), src.data(), bytes, level, format, equalPercent);
}

// Stores through SetWord, the counterpart of the Word reads in the checks, so tables can be
// written as 32-bit values without caring how the bytes lie in memory.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::size_t i = 0;
    for (std::uint32_t w : words) SetWord(bytes, i++, w);
    return bytes;
}

// One row is one whole word blended at one level. The level moves the result from src towards dst:
// bytes 255->0 at level 1 give 254, still next to src.
struct EdgeCase {
    const char* what;
    Kernel kernel;
    TTEKernelFormat format;
    std::uint32_t src, dst;
    int level;
    // The full word, so a 16-bit format checks two pixels at once: 0x3DEF is 15 in each of its
    // three 5-bit fields. The byte rows pin the weights around the middle: 0->255 gives 127 at
    // level 128 but 129 at level 129, where a plain 255 * 129 / 256 rounded down would give 128.
    std::uint32_t want;
};

// Every field of both words carries the same value, so each row checks all field positions.
const EdgeCase kEdgeCases[] = {
    {"15-bit 0->31 at 16 gives 15", Kernel::kPacked, TTEKernelFormat::kf15Bit, 0, 0x7FFF7FFF, 16, 0x3DEF3DEF},
    {"15-bit 0->31 at 17 gives 16", Kernel::kPacked, TTEKernelFormat::kf15Bit, 0, 0x7FFF7FFF, 17, 0x42104210},
    {"15-bit 31->0 at 16 gives 15", Kernel::kPacked, TTEKernelFormat::kf15Bit, 0x7FFF7FFF, 0, 16, 0x3DEF3DEF},
    {"15-bit 31->0 at 17 gives 14", Kernel::kPacked, TTEKernelFormat::kf15Bit, 0x7FFF7FFF, 0, 17, 0x39CE39CE},
    {"15-bit bit 15 set in both is dropped", Kernel::kPacked, TTEKernelFormat::kf15Bit, 0xFFFFFFFF, 0xFFFFFFFF, 5, 0x7FFF7FFF},
    // 5-6-5: blue and red as above, green 0->63 gives 31 at 16 and 33 at 17; 63->0 gives 29 at 17.
    {"16-bit 0->max at 16", Kernel::kPacked, TTEKernelFormat::kf16Bit, 0, 0xFFFFFFFF, 16, 0x7BEF7BEF},
    {"16-bit 0->max at 17", Kernel::kPacked, TTEKernelFormat::kf16Bit, 0, 0xFFFFFFFF, 17, 0x84308430},
    {"16-bit max->0 at 17", Kernel::kPacked, TTEKernelFormat::kf16Bit, 0xFFFFFFFF, 0, 17, 0x73AE73AE},
    {"bytes 0->255 at 1 gives 0", Kernel::kPacked, TTEKernelFormat::kf32Bit, 0, 0xFFFFFFFF, 1, 0x00000000},
    {"bytes 0->255 at 128 gives 127", Kernel::kPacked, TTEKernelFormat::kf32Bit, 0, 0xFFFFFFFF, 128, 0x7F7F7F7F},
    {"bytes 0->255 at 129 gives 129", Kernel::kPacked, TTEKernelFormat::kf32Bit, 0, 0xFFFFFFFF, 129, 0x81818181},
    {"bytes 0->255 at 254 gives 254", Kernel::kPacked, TTEKernelFormat::kf32Bit, 0, 0xFFFFFFFF, 254, 0xFEFEFEFE},
    {"bytes 255->0 at 1 gives 254", Kernel::kPacked, TTEKernelFormat::kf32Bit, 0xFFFFFFFF, 0, 1, 0xFEFEFEFE},
    {"24-bit packed 0->255 at 129", Kernel::kPacked, TTEKernelFormat::kf24Bit, 0, 0xFFFFFFFF, 129, 0x81818181},
    {"true colour 0->255 at 1", Kernel::kTrueColor, TTEKernelFormat::kf32Bit, 0, 0xFFFFFFFF, 1, 0x00000000},
    {"true colour 0->255 at 128", Kernel::kTrueColor, TTEKernelFormat::kf32Bit, 0, 0xFFFFFFFF, 128, 0x7F7F7F7F},
    {"true colour 0->255 at 129", Kernel::kTrueColor, TTEKernelFormat::kf32Bit, 0, 0xFFFFFFFF, 129, 0x81818181},
    {"true colour 0->255 at 254", Kernel::kTrueColor, TTEKernelFormat::kf32Bit, 0, 0xFFFFFFFF, 254, 0xFEFEFEFE},
    {"true colour 255->0 at 1", Kernel::kTrueColor, TTEKernelFormat::kf32Bit, 0xFFFFFFFF, 0, 1, 0xFEFEFEFE},
};

TEST(BlendEdgeValues, ListedLevelsGiveListedFields) {
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.what);
        const auto src = Words({c.src, c.src}), dst = Words({c.dst, c.dst});
        auto work = Words({kSentinel, kSentinel});
        // Percentage 0 keeps the skip off. The row whose src and dst are both 0xFFFFFFFF needs
        // that: with the skip on, its words would stay at the sentinel instead of losing bit 15.
        RunKernel(c.kernel, work, dst, src, 8, c.level, c.format, 0);
        EXPECT_EQ(Word(work, 0), c.want);
        EXPECT_EQ(Word(work, 1), c.want);
    }
}

// A block where every third word agrees in both images.
struct SkipFixture {
    // 37 words leave five over after steps of 8 or 16 words, so the tail is covered as well.
    // Indices 0, 3, ... 36 agree, 13 words in all.
    static constexpr std::size_t kWords = 37;
    std::vector<std::uint8_t> src, dst, work;
    // The seed alone fixes the images, so a failing case can be run again with the same data.
    explicit SkipFixture(std::uint32_t seed) {
        std::mt19937 rng(seed);
        src = RandomBytes(rng, kWords * 4);
        dst = RandomBytes(rng, kWords * 4);
        for (std::size_t i = 0; i < kWords; ++i) {
            // After this loop the index alone tells whether a word agrees, which ExpectBlended
            // relies on. Random words that happen to match elsewhere are inverted, so they cannot
            // be skipped unexpectedly.
            if (i % 3 == 0) SetWord(dst, i, Word(src, i));
            else if (Word(dst, i) == Word(src, i)) SetWord(dst, i, ~Word(src, i));
        }
        work.resize(kWords * 4);
        for (std::size_t i = 0; i < kWords; ++i) SetWord(work, i, kSentinel);
    }

    // Every word blended at `level`, but with `skipped` the agreeing words left at the sentinel.
    void ExpectBlended(TTEKernelFormat format, int level, bool skipped) const {
        for (std::size_t i = 0; i < kWords; ++i) {
            const std::uint32_t want =
                (skipped && i % 3 == 0) ? kSentinel : ExpectedWord(format, Word(src, i), Word(dst, i), level);
            // A fatal assertion leaves only this helper, not the test that called it, so callers
            // wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
            ASSERT_EQ(Word(work, i), want) << "word " << i;
        }
    }
};

// `skips` says whether agreeing words must keep the sentinel; differing words are blended either
// way.
struct SkipCase {
    TTEKernelFormat format;
    int equalPercent;
    bool skips;
};

// The percentage passed in decides, not the share of equal words in the block: SkipFixture has 13
// of 37 equal, about 35 percent, in each row, yet 9 still writes every word and 10 skips.
const SkipCase kSkipCases[] = {
    {TTEKernelFormat::kf15Bit, 0, false},  {TTEKernelFormat::kf15Bit, 9, false},
    {TTEKernelFormat::kf15Bit, 10, true},  {TTEKernelFormat::kf15Bit, 100, true},
    {TTEKernelFormat::kf16Bit, 9, false},  {TTEKernelFormat::kf16Bit, 10, true},
    {TTEKernelFormat::kf16Bit, 57, true},  {TTEKernelFormat::kf32Bit, 9, false},
    {TTEKernelFormat::kf32Bit, 10, true},  {TTEKernelFormat::kf24Bit, 100, true},
};

TEST(BlendSkipRule, EqualWordsUntouchedFromTenPercentOn) {
    for (const SkipCase& c : kSkipCases) {
        // The levels stop at 31 because one list serves both kinds of format, and 31 is the
        // highest level these tests use for the 16-bit ones.
        for (int level : {1, 7, 16, 17, 31}) {
            SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " equal% " << c.equalPercent
                                            << " level " << level);
            // Each level gets its own images, and the same level gives every format the same ones.
            // A fresh fixture per run also restores the sentinels.
            SkipFixture f(1000u + unsigned(level));
            BlendPacked(f.work.data(), f.dst.data(), f.src.data(), std::ptrdiff_t(f.work.size()), level, c.format,
                        c.equalPercent);
            ASSERT_NO_FATAL_FAILURE(f.ExpectBlended(c.format, level, c.skips));
        }
    }
}

TEST(BlendSkipRule, RoutingGivesTheSkipToPackedFormatsOnly) {
    // BlendPixelBlocks: 15/16-bit go through the packed kernel with the percentage; every other
    // format goes through the true-colour kernel, which writes every word.
    struct Row {
        TTEKernelFormat format;
        bool skips;
    };
    // Each row is called with 100 percent, so any difference in skipping comes from the routing.
    // BlendPacked itself would skip for the 24-bit and 32-bit formats too, as kSkipCases shows.
    for (Row row : {Row{TTEKernelFormat::kf15Bit, true}, Row{TTEKernelFormat::kf16Bit, true},
                    Row{TTEKernelFormat::kf24Bit, false}, Row{TTEKernelFormat::kf32Bit, false}}) {
        SCOPED_TRACE(int(row.format));
        // 200 lies in the byte formats' range of 1 to 254 but beyond the 31 used for the 16-bit
        // formats, hence two levels.
        const int level = IsPacked16(row.format) ? 9 : 200;
        SkipFixture f(77);
        BlendPixelBlocks(f.work.data(), f.dst.data(), f.src.data(), std::ptrdiff_t(f.work.size()), level, row.format,
                         100);
        ASSERT_NO_FATAL_FAILURE(f.ExpectBlended(row.format, level, row.skips));
    }
}

TEST(BlendShortBlocks, FewerThanFourBytesWriteNothingAndPartialWordsStayAlone) {
    std::mt19937 rng(5);
    const auto src = RandomBytes(rng, 16), dst = RandomBytes(rng, 16);
    struct Row {
        Kernel kernel;
        TTEKernelFormat format;
        int equalPercent;
        int level;
    };
    // The 16-bit formats run with the skip both off and on. The check below expects a blend in
    // each whole word, so it relies on the two random images having no equal word.
    const Row rows[] = {
        {Kernel::kPacked, TTEKernelFormat::kf15Bit, 0, 3},   {Kernel::kPacked, TTEKernelFormat::kf15Bit, 50, 20},
        {Kernel::kPacked, TTEKernelFormat::kf16Bit, 0, 30},  {Kernel::kPacked, TTEKernelFormat::kf16Bit, 10, 1},
        {Kernel::kPacked, TTEKernelFormat::kf32Bit, 0, 100}, {Kernel::kTrueColor, TTEKernelFormat::kf32Bit, 0, 200},
    };
    for (const Row& row : rows) {
        for (std::ptrdiff_t bytes : {-4, -1, 0, 1, 2, 3, 5, 6, 7, 13}) {
            SCOPED_TRACE(testing::Message() << "format " << int(row.format) << " bytes " << bytes);
            std::vector<std::uint8_t> work(16, 0x5A);
            RunKernel(row.kernel, work, dst, src, bytes, row.level, row.format, row.equalPercent);
            // Rounds down to whole words: 7 bytes give 4, 13 give 12. Counts below 4 are handled
            // apart because -4 would otherwise turn into a huge unsigned size.
            const std::size_t written = bytes < 4 ? 0 : std::size_t(bytes / 4) * 4;
            for (std::size_t i = 0; i < written / 4; ++i)
                EXPECT_EQ(Word(work, i), ExpectedWord(row.format, Word(src, i), Word(dst, i), row.level));
            // This range starts inside the given length when a partial word remains: for 13 bytes,
            // byte 12 belongs to the block and must still hold the fill, as must bytes 13 to 15
            // beyond it.
            for (std::size_t i = written; i < work.size(); ++i) ASSERT_EQ(work[i], 0x5A) << "byte " << i;
        }
    }
}

TEST(BlendIdenticalImages, EveryLevelGivesSrc) {
    std::mt19937 rng(11);
    for (TTEKernelFormat format : {TTEKernelFormat::kf15Bit, TTEKernelFormat::kf16Bit, TTEKernelFormat::kf24Bit,
                                   TTEKernelFormat::kf32Bit}) {
        auto image = RandomBytes(rng, 4 * 45);
        // The blend clears unused bits, so noise left in them would make the output differ from
        // the image although all fields are right.
        for (std::size_t i = 0; i < 45; ++i) SetWord(image, i, Word(image, i) & ~UnusedBitsOf(format));
        const int levels = IsPacked16(format) ? 31 : 254;
        for (int level = 1; level <= levels; ++level) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << " level " << level);
            // Skip off: every word is written and equals Src.
            std::vector<std::uint8_t> work(image.size(), 0x33);
            BlendPacked(work.data(), image.data(), image.data(), std::ptrdiff_t(work.size()), level, format, 0);
            ASSERT_EQ(work, image);
            std::vector<std::uint8_t> trueColor(image.size(), 0x33);
            // This runs for the 16-bit formats as well. Mixing a byte with itself gives that byte
            // whatever pixel layout it belongs to, so no format is needed.
            BlendTrueColor(trueColor.data(), image.data(), image.data(), std::ptrdiff_t(work.size()), level);
            ASSERT_EQ(trueColor, image);
            // Skip on: nothing is written, so Work keeps the before image the effect put there.
            std::vector<std::uint8_t> untouched(image.size(), 0x33);
            BlendPacked(untouched.data(), image.data(), image.data(), std::ptrdiff_t(work.size()), level, format, 100);
            ASSERT_EQ(untouched, std::vector<std::uint8_t>(image.size(), 0x33));
        }
    }
}

TEST(CountEqualWordsContract, CountsWholeEqualWords) {
    // Words 0, 2, 4, 6 and 7 agree. Word 5 holds the same byte values in a different order and
    // must count as different, so a comparison has to cover the whole word in place.
    const auto a = Words({1, 2, 3, 4, 5, 0x01000000, 7, 8, 9});
    const auto b = Words({1, 0, 3, 0, 5, 0x00000001, 7, 8, 0});
    struct Row {
        std::ptrdiff_t count;
        std::ptrdiff_t want;
    };
    // Counts are in words, and each row tests a prefix: five words hold three matches, the sixth
    // adds none, and eight hold five. Zero and negative counts give 0.
    for (Row row : {Row{-5, 0}, Row{0, 0}, Row{1, 1}, Row{2, 1}, Row{5, 3}, Row{6, 3}, Row{8, 5}, Row{9, 5}}) {
        EXPECT_EQ(effects::CountEqualWords(a.data(), b.data(), row.count), row.want) << "count " << row.count;
    }
}

}  // namespace
