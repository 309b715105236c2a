// A picture whose decoding needs more memory than the decoder may use is refused as out of
// memory, like one whose bitmap alone would be too large, not as a fault in the picture data.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/graphics/Jpeg.h"
#include "tests/vcl/graphics/JpegFiles.h"

namespace vcl {
namespace {

// A progressive 14000 x 14000 picture: its bitmap would fit, but the whole-image coefficient
// buffers a progressive decode keeps (about 1.2 GB here) do not.
TEST(ReviewJpegMemory, AProgressivePictureTooLargeToDecodeIsOutOfMemory) {
    ForgetJpegScreenBits();
    std::vector<std::uint8_t> bytes = test::FlatJpeg(8, 8, {1, 1, 1}, /*progressive=*/true);
    const std::size_t sof = test::FindMarker(bytes, 0xC2);
    ASSERT_NE(sof, std::string::npos);
    const int side = 14000;
    bytes[sof + 5] = std::uint8_t(side >> 8), bytes[sof + 6] = std::uint8_t(side & 0xFF);
    bytes[sof + 7] = std::uint8_t(side >> 8), bytes[sof + 8] = std::uint8_t(side & 0xFF);
    TJPEGImage image;
    image.LoadFromData(bytes);
    ASSERT_TRUE(image.ProgressiveEncoding());
    ASSERT_EQ(image.Width(), side);
    try {
        image.Bitmap();
        FAIL() << "no error";
    } catch (const base::EOutOfMemory& e) {
        EXPECT_NE(std::string(e.what()).find("14000 x 14000"), std::string::npos) << e.what();
    } catch (const EJPEG& e) {
        FAIL() << "reported as a decoder fault: " << e.what();
    }
    EXPECT_EQ(image.Bitmap(), nullptr) << "raised once; nothing to draw afterwards";
    ForgetJpegScreenBits();
}

}  // namespace
}  // namespace vcl
