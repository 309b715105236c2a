// A large pixel block freed is handed to the next bitmap of about its size: what the bitmap
// freed held must never show in the new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/Bitmap.h"

namespace gdi {
namespace {

TEST(PixelBlock, ANewBitmapOnAKeptBlockStartsZero) {
    const int w = 1500, h = 1000;  // 6 MB at 32 bits: a block that is kept
    const std::uint8_t* kept = nullptr;
    {
        auto dirty = Bitmap::CreateForOverwrite(w, h, PixelFormat::Bgrx32);
        std::memset(dirty->Bits(), 0xAB, dirty->SizeBytes());
        kept = dirty->Bits();
    }
    // A little smaller: within what a kept block serves.
    auto fresh = Bitmap::Create(w, h - 100, PixelFormat::Bgrx32);
    ASSERT_EQ(fresh->Bits(), kept) << "the block just freed is reused";
    EXPECT_TRUE(std::all_of(fresh->Bits(), fresh->Bits() + fresh->SizeBytes(), [](std::uint8_t b) { return b == 0; }));

    // A copy and a resize start from blocks of their own, whatever the kept one held.
    std::memset(fresh->Bits(), 0x5C, fresh->SizeBytes());
    auto copy = fresh->Clone();
    EXPECT_TRUE(std::equal(copy->Bits(), copy->Bits() + copy->SizeBytes(), fresh->Bits()));
    fresh.reset();
    copy->Resize(w + 100, h);
    for (int y = 0; y < h - 100; y += 99) {
        EXPECT_EQ(copy->Row(y)[4 * w - 1], 0x5C) << "kept pixels";
        EXPECT_EQ(copy->Row(y)[4 * w], 0) << "new pixels start zero";
    }
}

}  // namespace
}  // namespace gdi
