/*
 * Encodes an image given as a pixel function into a JPEG held in memory. EncodeJpeg configures
 * libjpeg, asks the recipe for one row of pixels at a time, and returns a copy of the finished
 * stream. The settings build on each other and must all precede the start of compression.
 */
#include "tests/support/JpegEncoder.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace support {

std::vector<std::uint8_t> EncodeJpeg(const JpegRecipe& recipe) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(recipe.width);
    c.image_height = JDIMENSION(recipe.height);
    c.input_components = recipe.components;
    c.in_color_space = recipe.components == 1 ? JCS_GRAYSCALE : (recipe.components == 4 ? JCS_CMYK : JCS_RGB);
    // Defaults follow from the input colour space, so it must be set first; they would overwrite
    // the quality, sampling and progression chosen below.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, recipe.quality, TRUE);
    if (recipe.components == 3 && !recipe.subsampleChroma) {
        for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    }
    if (recipe.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(std::size_t(recipe.width) * std::size_t(recipe.components));
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < recipe.width; ++x) {
            const auto v = recipe.pixel(x, y);
            for (int k = 0; k < recipe.components; ++k) row[std::size_t(x * recipe.components + k)] = v[std::size_t(k)];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    // The size is final only after jpeg_finish_compress. libjpeg allocated the buffer with malloc,
    // hence the copy and the free.
    std::vector<std::uint8_t> bytes(out, out + outSize);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

}  // namespace support
