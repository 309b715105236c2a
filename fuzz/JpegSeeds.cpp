// Writes the JPEG fuzz target's seeds into the folder given: a few tiny pictures of each kind the
// decoder takes (baseline and progressive, colour with and without halved colour planes, gray,
// CMYK, odd sizes). Each seed starts with the byte that chooses the screen (see JpegFuzzer.cpp).
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/JpegEncoder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_jpeg_seeds FOLDER\n");
        return 2;
    }
    struct Seed {
        const char* name;
        int screen;  // 0: 32 bits, 1: 16, 2: 8
        support::JpegRecipe recipe;
    };
    auto pattern = [](int x, int y) {
        return std::array<std::uint8_t, 4>{std::uint8_t(x * 37), std::uint8_t(y * 53), std::uint8_t((x ^ y) * 29), 0};
    };
    auto recipe = [&](int w, int h, int components, bool progressive, bool subsample) {
        support::JpegRecipe r;
        r.width = w;
        r.height = h;
        r.components = components;
        r.progressive = progressive;
        r.subsampleChroma = subsample;
        r.quality = 75;
        r.pixel = pattern;
        return r;
    };
    const Seed seeds[] = {
        {"rgb-8x8", 0, recipe(8, 8, 3, false, false)},
        {"rgb-subsampled-17x9", 1, recipe(17, 9, 3, false, true)},
        {"rgb-progressive-16x16", 0, recipe(16, 16, 3, true, true)},
        {"gray-9x7", 2, recipe(9, 7, 1, false, false)},
        {"gray-progressive-8x8", 0, recipe(8, 8, 1, true, false)},
        {"cmyk-8x8", 1, recipe(8, 8, 4, false, false)},
        {"rgb-1x1", 2, recipe(1, 1, 3, false, false)},
        {"rgb-wide-64x2", 0, recipe(64, 2, 3, true, true)},
    };
    std::filesystem::create_directories(argv[1]);
    for (const Seed& s : seeds) {
        const auto bytes = support::EncodeJpeg(s.recipe);
        std::ofstream f(std::string(argv[1]) + "/" + s.name + ".jpg", std::ios::binary);
        f.put(char(s.screen));
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) return 1;
    }
    return 0;
}
