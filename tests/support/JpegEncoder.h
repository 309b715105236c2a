#pragma once
// JPEG files made by the tests themselves with libjpeg: any size, gray, colour or CMYK,
// baseline or progressive, each pixel's values from a function.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace support {

struct JpegRecipe {
    int width = 8;
    int height = 8;
    int components = 3;  // 1 gray, 3 RGB, 4 CMYK (values as stored)
    bool progressive = false;
    int quality = 100;
    // libjpeg's usual halved colour planes; off, the colour keeps every pixel, so flat blocks
    // decode back closely.
    bool subsampleChroma = false;
    // Component values of pixel (x, y); for 1 component only [0] is used.
    std::function<std::array<std::uint8_t, 4>(int x, int y)> pixel;
};

std::vector<std::uint8_t> EncodeJpeg(const JpegRecipe& recipe);

}  // namespace support
