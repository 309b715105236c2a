// Each fast path against the portable one on seeded random blocks of odd lengths at odd
// addresses, with runs and scatterings of equal words: the bytes written (and the bytes left
// alone around and inside the block) must be identical.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/kernels/teBlndWkPaths.h"
#include "tests/effects/kernels/KernelTestSupport.h"

namespace {

using namespace kernel_test;

// Random bytes kept on each side of a block. 64 bytes is one full 512-bit vector, so a whole stray
// store directly before or after the block still lands in memory that is compared.
constexpr std::size_t kGuard = 64;

// A block at a chosen misalignment inside a larger buffer, so writes outside it show up.
struct Placed {
    std::vector<std::uint8_t> buffer;
    // Index of the block within `buffer`, guard included: a requested misalignment of 3 is stored
    // as 67.
    std::size_t offset;
    // Computed from the buffer on each call, so a copied Placed points into its own storage. The
    // tests depend on this when they copy one initial Work for several runs.
    std::uint8_t* data() { return buffer.data() + offset; }
    const std::uint8_t* data() const { return buffer.data() + offset; }
};

// The guard length is a multiple of 64, so it does not change the misalignment asked for. The
// random guards draw from the caller's generator, so adding or reordering calls changes the data
// of every later trial.
Placed Place(const std::vector<std::uint8_t>& block, std::size_t offset, std::mt19937& rng) {
    const std::size_t front = kGuard + offset;
    Placed p{RandomBytes(rng, front), front};
    p.buffer.insert(p.buffer.end(), block.begin(), block.end());
    const auto back = RandomBytes(rng, kGuard);
    p.buffer.insert(p.buffer.end(), back.begin(), back.end());
    return p;
}

// Moves the streaming threshold for a scope.
class [[nodiscard]] StreamingScope {
public:
    // The old threshold is read before the new one is set, which lets scopes nest and unwind in
    // order.
    explicit StreamingScope(std::size_t bytes) : saved_(effects::detail::StreamingThreshold()) {
        effects::detail::SetStreamingThreshold(bytes);
    }
    // Restoring here also covers a failed ASSERT, which returns from the middle of a test. The
    // threshold is shared state, and a leftover value would carry over into the tests that follow.
    ~StreamingScope() { effects::detail::SetStreamingThreshold(saved_); }
    StreamingScope(const StreamingScope&) = delete;
    StreamingScope& operator=(const StreamingScope&) = delete;

private:
    std::size_t saved_;
};

// The random choices of one round, gathered so the trace can print them and a failure can be tied
// to its exact inputs.
struct Trial {
    TTEKernelFormat format;
    bool trueColor;
    int equalPercent;
    int level;
    std::size_t words;
    // Misalignments as handed to Place, without the guard that Placed::offset includes.
    std::size_t workOffset, dstOffset, srcOffset;
};

std::vector<std::size_t> Lengths() {
    std::vector<std::size_t> lengths;
    // Each length up to 40 meets every possible tail after steps of 8 or 16 words, including
    // blocks too short for one step and blocks with two full 16-word steps.
    for (std::size_t n = 1; n <= 40; ++n) lengths.push_back(n);
    // Mostly lengths at or just beside powers of two, where loops that handle several vectors at
    // once change over to their tails.
    for (std::size_t n : {47, 63, 64, 65, 127, 128, 129, 255, 1023, 4097}) lengths.push_back(n);
    return lengths;
}

// Dst made from Src: words equal with the given share, in runs or scattered.
std::vector<std::uint8_t> MakeDst(const std::vector<std::uint8_t>& src, std::mt19937& rng) {
    // Words not made equal are left random and may still match by chance. Callers therefore
    // compare against another run or count again instead of assuming which words differ.
    std::vector<std::uint8_t> dst = RandomBytes(rng, src.size());
    const std::size_t words = src.size() / 4;
    // One draw sets the pattern for the whole block, so a block has a single kind of equality; the
    // mixed block in SkipRuleKeepsWhatWorkHeldAtEqualWords covers changes within one.
    const int style = int(rng() % 4);
    for (std::size_t i = 0; i < words; ++i) {
        bool equal = false;
        switch (style) {
        case 0: break;                                    // nothing equal
        case 1: equal = rng() % 10 < 3; break;            // scattered
        case 2: equal = (i / 13) % 2 == 0; break;         // runs across vector borders
        case 3: equal = rng() % 50 != 0; break;           // nearly all equal
        }
        if (equal) SetWord(dst, i, Word(src, i));
    }
    return dst;
}

// For tests that take the portable path as their reference, so it is not among the parameters.
// AllPaths serves tests that bring their own reference or compare a path with itself.
class FastPaths : public testing::TestWithParam<KernelPath> {};
class AllPaths : public testing::TestWithParam<KernelPath> {};

TEST_P(FastPaths, BlendWritesTheSameBytesAsPortable) {
    KERNEL_TEST_SKIP_WITHOUT(GetParam());
    std::mt19937 rng(424242u + unsigned(GetParam()));
    const TTEKernelFormat formats[] = {TTEKernelFormat::kf15Bit, TTEKernelFormat::kf16Bit, TTEKernelFormat::kf24Bit,
                                       TTEKernelFormat::kf32Bit};
    // 1 to 3 break word alignment; the larger values are multiples of 4 that keep words aligned
    // but mostly not vectors. Work, Dst and Src draw theirs separately, so aligning one does not
    // align the others.
    const std::size_t offsets[] = {0, 1, 2, 3, 4, 8, 12, 20, 36, 60};
    for (std::size_t words : Lengths()) {
        for (int repeat = 0; repeat < 12; ++repeat) {
            Trial t{};
            t.format = formats[rng() % 4];
            // The true-colour kernel mixes bytes, so it is paired with the byte formats only, in
            // about half of their rounds.
            t.trueColor = !IsPacked16(t.format) && rng() % 2 == 0;
            t.equalPercent = int(rng() % 3) * 10 - (rng() % 2 ? 1 : 0);  // -1, 0, 9, 10, 19, 20
            const int levels = IsPacked16(t.format) ? 31 : 254;
            // The first two repeats pin the lowest and highest level for each length; the other
            // ten draw from the whole range.
            t.level = repeat == 0 ? 1 : repeat == 1 ? levels : 1 + int(rng() % unsigned(levels));
            t.words = words;
            t.workOffset = offsets[rng() % std::size(offsets)];
            t.dstOffset = offsets[rng() % std::size(offsets)];
            t.srcOffset = offsets[rng() % std::size(offsets)];
            SCOPED_TRACE(testing::Message() << "format " << int(t.format) << (t.trueColor ? " true colour" : "")
                                            << " equal% " << t.equalPercent << " level " << t.level << " words "
                                            << t.words << " offsets " << t.workOffset << "/" << t.dstOffset << "/"
                                            << t.srcOffset);

            const auto srcBlock = RandomBytes(rng, words * 4);
            const auto dstBlock = MakeDst(srcBlock, rng);
            const auto workBlock = RandomBytes(rng, words * 4);
            const Placed src = Place(srcBlock, t.srcOffset, rng), dst = Place(dstBlock, t.dstOffset, rng);
            const Placed initial = Place(workBlock, t.workOffset, rng);
            // Three copies of one start, guards included. After the runs, any difference between
            // the buffers comes from what was stored, and words left alone by the skip compare
            // equal only if each run left them.
            Placed expected = initial, actual = initial, streamed = initial;

            auto run = [&](Placed& work) {
                const auto bytes = std::ptrdiff_t(words * 4);
                if (t.trueColor)
                    effects::BlendTrueColor(work.data(), dst.data(), src.data(), bytes, t.level);
                else
                    effects::BlendPacked(work.data(), dst.data(), src.data(), bytes, t.level, t.format,
                                         t.equalPercent);
            };
            {
                PathScope portable(KernelPath::kPortable);
                // The expected bytes must really come from the portable code; otherwise the
                // comparison below could set a path against itself.
                ASSERT_TRUE(portable.Forced());
                run(expected);
            }
            {
                PathScope fast(GetParam());
                run(actual);
                // Compares the whole buffer, not just the block, so a stray write into the guards
                // fails as well.
                ASSERT_EQ(actual.buffer, expected.buffer) << "cached stores";
                // Once more with every block past the streaming threshold.
                StreamingScope streaming(0);
                // Threshold 0 puts even a one-word block past the limit, so the streaming branch
                // meets the short lengths and odd offsets that normal use would send through
                // cached stores.
                run(streamed);
                ASSERT_EQ(streamed.buffer, expected.buffer) << "streaming stores";
            }
        }
    }
}

// At the default threshold: a block just past it streams, Work at a word-aligned and at an odd
// address (which cannot stream), with an odd tail.
TEST_P(FastPaths, LargeBlocksWriteTheSameBytesAsPortable) {
    KERNEL_TEST_SKIP_WITHOUT(GetParam());
    std::mt19937 rng(8080u + unsigned(GetParam()));
    // 37 words past the threshold, which is in bytes, hence the division by 4. The surplus is not
    // a multiple of 8 or 16 words, so a tail remains.
    const std::size_t words = effects::detail::kStreamingBytes / 4 + 37;
    const auto srcBlock = RandomBytes(rng, words * 4), dstBlock = RandomBytes(rng, words * 4);
    const auto workBlock = RandomBytes(rng, words * 4);
    for (TTEKernelFormat format : {TTEKernelFormat::kf16Bit, TTEKernelFormat::kf32Bit}) {
        for (std::size_t offset : {20, 1}) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << " work offset " << offset);
            const int level = IsPacked16(format) ? 23 : 77;
            // Src at 8, Dst at 12 and Work at 20 or 1 have different misalignments, so the loads
            // cannot be aligned along with the stores.
            const Placed src = Place(srcBlock, 8, rng), dst = Place(dstBlock, 12, rng);
            Placed expected = Place(workBlock, offset, rng);
            Placed actual = expected;
            {
                PathScope portable(KernelPath::kPortable);
                effects::BlendPacked(expected.data(), dst.data(), src.data(), std::ptrdiff_t(words * 4), level, format, 0);
            }
            {
                PathScope fast(GetParam());
                effects::BlendPacked(actual.data(), dst.data(), src.data(), std::ptrdiff_t(words * 4), level, format, 0);
            }
            // Compared with == inside ASSERT_TRUE, because ASSERT_EQ would try to print two very
            // large buffers on failure.
            ASSERT_TRUE(actual.buffer == expected.buffer);
        }
    }
}

TEST_P(AllPaths, CountEqualWordsMatchesAPlainCount) {
    KERNEL_TEST_SKIP_WITHOUT(GetParam());
    std::mt19937 rng(777u + unsigned(GetParam()));
    PathScope scope(GetParam());
    for (std::size_t words : Lengths()) {
        for (int repeat = 0; repeat < 6; ++repeat) {
            const auto aBlock = RandomBytes(rng, words * 4);
            const auto bBlock = MakeDst(aBlock, rng);
            std::ptrdiff_t want = 0;
            // The reference is counted from the blocks as built, so a chance match that MakeDst
            // did not intend is included.
            for (std::size_t i = 0; i < words; ++i) want += Word(aBlock, i) == Word(bBlock, i);
            // The two sides get separate offsets from 0 to 6, so they are often misaligned
            // differently and off word boundaries.
            const Placed a = Place(aBlock, rng() % 7, rng), b = Place(bBlock, rng() % 7, rng);
            ASSERT_EQ(effects::CountEqualWords(a.data(), b.data(), std::ptrdiff_t(words)), want)
                << "words " << words << " offsets " << a.offset << "/" << b.offset;
        }
    }
}

// Streaming and cached stores write the same bytes, on every path, at any alignment.
TEST_P(AllPaths, StreamingStoresWriteWhatCachedStoresWrite) {
    KERNEL_TEST_FORCE_PATH(scope, GetParam());
    std::mt19937 rng(4711u + unsigned(GetParam()));
    const TTEKernelFormat formats[] = {TTEKernelFormat::kf15Bit, TTEKernelFormat::kf16Bit, TTEKernelFormat::kf32Bit};
    for (std::size_t words : Lengths()) {
        for (std::size_t workOffset : {0, 1, 4, 8, 12, 36}) {
            const TTEKernelFormat format = formats[rng() % 3];
            const int level = 1 + int(rng() % (IsPacked16(format) ? 31u : 254u));
            SCOPED_TRACE(testing::Message() << "format " << int(format) << " level " << level << " words " << words
                                            << " work offset " << workOffset);
            const auto srcBlock = RandomBytes(rng, words * 4), dstBlock = RandomBytes(rng, words * 4);
            const Placed src = Place(srcBlock, rng() % 5, rng), dst = Place(dstBlock, rng() % 5, rng);
            const Placed initial = Place(RandomBytes(rng, words * 4), workOffset, rng);
            Placed cached = initial, streamed = initial;
            const auto bytes = std::ptrdiff_t(words * 4);
            {
                // No block can exceed SIZE_MAX, so this run keeps to cached stores. The path stays
                // the same for both runs, and only the threshold changes.
                StreamingScope never(SIZE_MAX);
                effects::BlendPacked(cached.data(), dst.data(), src.data(), bytes, level, format, 0);
            }
            {
                StreamingScope always(0);
                effects::BlendPacked(streamed.data(), dst.data(), src.data(), bytes, level, format, 0);
            }
            ASSERT_EQ(streamed.buffer, cached.buffer);
        }
    }
}

// The skip rule on each path, against the definition, over a block long enough for every kind
// of step the vector loops take (all words equal, none, a mix), with cached and streaming
// stores: a differing word gets the mix, an equal one keeps whatever Work held.
TEST_P(AllPaths, SkipRuleKeepsWhatWorkHeldAtEqualWords) {
    KERNEL_TEST_FORCE_PATH(scope, GetParam());
    std::mt19937 rng(2718u + unsigned(GetParam()));
    // Three stretches of 400 words, one for each pattern of equality below.
    constexpr std::size_t kWords = 1200;
    const auto src = RandomBytes(rng, kWords * 4);
    auto dst = RandomBytes(rng, kWords * 4);
    std::vector<bool> equal(kWords);
    for (std::size_t i = 0; i < kWords; ++i) {
        // Runs of 37 words: 0 to 36 agree, 37 to 73 differ, and so on. Since 37 is not a multiple
        // of 8 or 16, some steps fall wholly in one run and others straddle two. In the last
        // stretch only words 873, 970, 1067 and 1164 differ.
        if (i < 400) equal[i] = (i / 37) % 2 == 0;          // runs longer than a vector step
        else if (i < 800) equal[i] = rng() % 10 < 3;        // scattered
        else equal[i] = i % 97 != 0;                        // nearly all equal
        // Makes the images match `equal` exactly, turning a chance match into a difference,
        // because the expected values below are chosen from these flags alone.
        if (equal[i]) SetWord(dst, i, Word(src, i));
        else if (Word(dst, i) == Word(src, i)) SetWord(dst, i, ~Word(src, i));
    }
    for (TTEKernelFormat format : {TTEKernelFormat::kf15Bit, TTEKernelFormat::kf16Bit, TTEKernelFormat::kf32Bit}) {
        for (std::size_t threshold : {SIZE_MAX, std::size_t(0)}) {
            // 0, 4 and 20 keep Work aligned to words; 2 does not.
            for (std::size_t workOffset : {0, 4, 20, 2}) {
                const int level = 1 + int(rng() % (IsPacked16(format) ? 31u : 254u));
                SCOPED_TRACE(testing::Message() << "format " << int(format) << " level " << level << " threshold "
                                                << threshold << " work offset " << workOffset);
                const Placed initial = Place(RandomBytes(rng, kWords * 4), workOffset, rng);
                Placed work = initial;
                StreamingScope streaming(threshold);
                // 10 is the lowest percentage that turns the skip on; with 9, equal words would be
                // overwritten and the check for `held` would fail.
                effects::BlendPacked(work.data(), dst.data(), src.data(), std::ptrdiff_t(kWords * 4), level, format, 10);
                for (std::size_t i = 0; i < kWords; ++i) {
                    std::uint32_t got, held;
                    // Copied out bytewise because the block sits inside a larger buffer and may
                    // start off a word boundary, so it cannot be read through a word pointer.
                    std::memcpy(&got, work.data() + 4 * i, 4);
                    std::memcpy(&held, initial.data() + 4 * i, 4);
                    const std::uint32_t want = equal[i] ? held : ExpectedWord(format, Word(src, i), Word(dst, i), level);
                    ASSERT_EQ(got, want) << "word " << i << (equal[i] ? " (equal)" : "");
                }
                // The loop above looks only at the block, so the guards in front and behind are
                // compared separately. Both offsets are the same, as `work` began as a copy of
                // `initial`.
                ASSERT_TRUE(std::equal(work.buffer.begin(), work.buffer.begin() + std::ptrdiff_t(work.offset),
                                       initial.buffer.begin()));
                ASSERT_TRUE(std::equal(work.buffer.begin() + std::ptrdiff_t(work.offset + kWords * 4), work.buffer.end(),
                                       initial.buffer.begin() + std::ptrdiff_t(initial.offset + kWords * 4)));
            }
        }
    }
}

// Work may be Src or Dst itself: every word depends only on the words of its own index.
TEST_P(AllPaths, BlendInPlaceOverEitherSourceGivesTheSameFrame) {
    KERNEL_TEST_FORCE_PATH(scope, GetParam());
    std::mt19937 rng(31337u + unsigned(GetParam()));
    for (TTEKernelFormat format : {TTEKernelFormat::kf15Bit, TTEKernelFormat::kf16Bit, TTEKernelFormat::kf32Bit}) {
        for (std::size_t words : {1, 7, 16, 33, 100, 257}) {
            const int level = 1 + int(rng() % (IsPacked16(format) ? 31u : 254u));
            SCOPED_TRACE(testing::Message() << "format " << int(format) << " words " << words << " level " << level);
            const auto src = RandomBytes(rng, words * 4), dst = MakeDst(src, rng);
            const auto bytes = std::ptrdiff_t(words * 4);
            std::vector<std::uint8_t> apart(src.size());
            // The skip has to stay off throughout. With it on, equal words would stay zero here
            // but hold the source pixels in the in-place buffers, and the frames would differ
            // without any error in the mixing.
            effects::BlendPacked(apart.data(), dst.data(), src.data(), bytes, level, format, 0);
            auto overSrc = src;
            // Work and Src are the same memory here, so a kernel that stored a word before reading
            // its source, or read back over words already stored, would show up.
            effects::BlendPacked(overSrc.data(), dst.data(), overSrc.data(), bytes, level, format, 0);
            EXPECT_EQ(overSrc, apart);
            auto overDst = dst;
            effects::BlendPacked(overDst.data(), overDst.data(), src.data(), bytes, level, format, 0);
            EXPECT_EQ(overDst, apart);
        }
    }
}

// Portable is left out because these tests use it as the reference.
INSTANTIATE_TEST_SUITE_P(Paths, FastPaths, testing::Values(KernelPath::kAvx2, KernelPath::kAvx512), PathParamName);
INSTANTIATE_TEST_SUITE_P(Paths, AllPaths, kAllPaths, PathParamName);

TEST(KernelPathChoice, ForcingSucceedsExactlyForSupportedPathsAndResetRestores) {
    // Taken on entry as the value a reset must return to, so it relies on no forced path being
    // left over from an earlier test.
    const KernelPath before = effects::detail::ActiveKernelPath();
    for (KernelPath path : {KernelPath::kPortable, KernelPath::kAvx2, KernelPath::kAvx512}) {
        const bool supported = effects::detail::CpuSupports(path);
        // The return value must equal CPU support: an unsupported path is refused, and only a path
        // that was taken is then expected to be active.
        EXPECT_EQ(effects::detail::ForceKernelPath(path), supported) << PathName(path);
        if (supported) {
            EXPECT_EQ(effects::detail::ActiveKernelPath(), path);
        }
        // Reset inside the loop, so each path is forced from the default and not on top of the
        // previous one.
        effects::detail::ResetKernelPath();
        EXPECT_EQ(effects::detail::ActiveKernelPath(), before);
    }
    EXPECT_TRUE(effects::detail::CpuSupports(KernelPath::kPortable));
}

// The dispatcher runs the widest path the CPU has. The line this prints is how the test log
// tells which paths the path tests ran here and which they had to skip.
TEST(KernelPathChoice, DispatcherPicksTheWidestPathTheCpuHas) {
    std::string ran, skipped;
    KernelPath widest = KernelPath::kPortable;
    // The order matters: paths go from narrow to wide, so the last supported one assigned to
    // `widest` is the widest.
    for (KernelPath path : {KernelPath::kPortable, KernelPath::kAvx2, KernelPath::kAvx512}) {
        const bool supported = effects::detail::CpuSupports(path);
        (supported ? ran : skipped) += std::string(" ") + PathName(path);
        if (supported) widest = path;
    }
    // Clears any forced path first, so the next check sees the dispatcher's own choice.
    effects::detail::ResetKernelPath();
    EXPECT_EQ(effects::detail::ActiveKernelPath(), widest);
    std::cout << "Kernel paths tested on this CPU:" << ran << "; not on this CPU:" << (skipped.empty() ? " none" : skipped)
              << "; the dispatcher runs " << PathName(effects::detail::ActiveKernelPath()) << "\n";
    // The same lists also go into the test report as properties, where they can be read without
    // searching the console output.
    RecordProperty("kernel_paths_tested", ran);
    RecordProperty("kernel_paths_skipped", skipped);
}

}  // namespace
