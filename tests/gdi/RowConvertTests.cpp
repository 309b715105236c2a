// Row conversions between direct-colour formats: every pair and every vector path the machine
// has, against the store rule applied pixel by pixel, at every length around the vector widths
// and from unaligned starts.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi/detail/PixelAccess.h"
#include "platform/gdi/detail/RowConvert.h"
#include "tests/gdi/RasterSupport.h"

namespace gdi {
namespace {

using detail::ConvertRowFn;
using testing::FormatName;

// Values of n pixels converted one at a time through the colour they show.
std::vector<std::uint32_t> Expected(PixelFormat from, PixelFormat to, const std::uint8_t* row, int n) {
    std::vector<std::uint32_t> values(static_cast<std::size_t>(n));
    detail::LoadRowFor(from)(row, 0, n, values.data());
    for (std::uint32_t& v : values) v = detail::DirectColorToValue(base::Traits(to), detail::DirectValueToColor(base::Traits(from), v));
    return values;
}

void ExpectConverts(ConvertRowFn convert, PixelFormat from, PixelFormat to, std::mt19937& rng) {
    const int bytesFrom = base::BitsPerPixel(from) / 8, bytesTo = base::BitsPerPixel(to) / 8;
    for (int n = 0; n <= 40; ++n) {
        for (int skew = 0; skew < 4; ++skew) {
            // Exactly the bytes the row needs, so a read or write past them shows under ASan.
            std::vector<std::uint8_t> in(std::size_t(skew + n * bytesFrom)), out(std::size_t(skew + n * bytesTo), 0xA5);
            for (std::uint8_t& b : in) b = std::uint8_t(rng());
            convert(in.data() + skew, out.data() + skew, n);
            std::vector<std::uint32_t> got(static_cast<std::size_t>(n));
            detail::LoadRowFor(to)(out.data() + skew, 0, n, got.data());
            ASSERT_EQ(got, Expected(from, to, in.data() + skew, n)) << n << " pixels from offset " << skew;
            for (int i = 0; i < skew; ++i) ASSERT_EQ(out[std::size_t(i)], 0xA5) << "written before the row";
        }
    }
}

TEST(RowConvert, EveryDirectPairFollowsTheStoreRule) {
    std::mt19937 rng(5);
    for (PixelFormat from : testing::AllFormats()) {
        for (PixelFormat to : testing::AllFormats()) {
            const ConvertRowFn convert = detail::ConvertRowFor(from, to);
            const bool direct = from != to && !base::IsIndexed(from) && !base::IsIndexed(to);
            ASSERT_EQ(convert != nullptr, direct) << FormatName(from) << " -> " << FormatName(to);
            if (!convert) continue;
            SCOPED_TRACE(::testing::Message() << FormatName(from) << " -> " << FormatName(to));
            ExpectConverts(convert, from, to, rng);
        }
    }
}

struct PathCase {
    const char* name;
    detail::RowPath path;
    bool streaming;
};
constexpr PathCase kPaths[] = {
    {"portable", detail::RowPath::Portable, false}, {"portable, streaming", detail::RowPath::Portable, true},
    {"SSSE3", detail::RowPath::Ssse3, false},       {"SSSE3, streaming", detail::RowPath::Ssse3, true},
    {"AVX2", detail::RowPath::Avx2, false},         {"AVX2, streaming", detail::RowPath::Avx2, true},
};

TEST(RowConvert, EveryPathOfBgr24ToBgrx32) {
    std::mt19937 rng(6);
    int tested = 0;
    for (const PathCase& c : kPaths) {
        const ConvertRowFn convert = detail::Bgr24ToBgrx32On(c.path, c.streaming);
        if (!convert || !detail::CpuHas(c.path)) continue;
        SCOPED_TRACE(c.name);
        ExpectConverts(convert, PixelFormat::Bgr24, PixelFormat::Bgrx32, rng);
        detail::StreamFence();
        ++tested;
    }
    EXPECT_GE(tested, 2) << "the portable path at least, plain and streaming";
}

// The picking form for stretches, every path: pixels from any columns, in any order, repeated,
// onto destinations at every alignment; with a row to fetch ahead and without.
TEST(RowConvert, EveryPathOfPickedBgr24ToBgrx32) {
    std::mt19937 rng(7);
    const int columns = 50;
    // One byte past the last pixel, which the four-byte loads may read.
    std::vector<std::uint8_t> row(3 * columns + 1), ahead(row.size());
    for (std::uint8_t& b : row) b = std::uint8_t(rng());
    int tested = 0;
    for (const PathCase& c : kPaths) {
        const detail::PickRowFn pick = detail::PickBgr24ToBgrx32On(c.path, c.streaming);
        if (!pick || !detail::CpuHas(c.path)) continue;
        SCOPED_TRACE(c.name);
        ++tested;
        for (int n = 0; n <= 40; ++n) {
            for (int skew = 0; skew < 8; ++skew) {
                std::vector<int> offsets(static_cast<std::size_t>(n));
                for (int& o : offsets) o = 3 * int(rng() % columns);
                std::vector<std::uint8_t> out(std::size_t(4 * (skew + n)), 0xA5);
                pick(row.data(), offsets.data(), n, out.data() + 4 * skew, skew % 2 ? ahead.data() : nullptr);
                detail::StreamFence();
                for (int i = 0; i < n; ++i) {
                    std::uint32_t got = 0;
                    std::memcpy(&got, out.data() + 4 * (skew + i), 4);
                    ASSERT_EQ(got, detail::Px<PixelFormat::Bgr24>::Load(row.data(), offsets[std::size_t(i)] / 3))
                        << n << " pixels, pixel " << i << ", skew " << skew;
                }
                for (int i = 0; i < 4 * skew; ++i) ASSERT_EQ(out[std::size_t(i)], 0xA5) << "written before the row";
            }
        }
    }
    EXPECT_GE(tested, 2) << "the portable path at least, plain and streaming";
}

}  // namespace
}  // namespace gdi
