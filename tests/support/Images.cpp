/*
 * Builds images from functions, letters, DCs and bitmaps, compares two of them exactly, and leaves
 * a pair of PNG files behind when they differ. SameImage returns at once on equality; otherwise
 * WriteFailedImages derives a common path start and calls WritePng twice, and only then are the
 * differences measured for the message. The file names depend on the test that is running, so
 * calls in one test need different comparison names to keep their files apart.
 */
#include "tests/support/Images.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/host/SurfaceConvert.h"

namespace support {

namespace {

// Beside the test log, one file pair per comparison: the test's full name and the comparison's.
std::string FailedImageStem(std::string_view name) {
    std::string stem;
    // There is no current test outside a running one; the stem is then the comparison's name
    // alone.
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        stem = std::string(info->test_suite_name()) + "." + info->name() + ".";
    stem += name;
    // Parameterized test names contain slashes, which would otherwise act as folders:
    // "A/B.Draws/0.top left" becomes "A_B.Draws_0.top_left". The cast is needed because isalnum is
    // undefined for negative char values.
    for (char& c : stem)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    const std::filesystem::path folder = std::filesystem::path(TEST_IMAGE_FOLDER);
    std::error_code ec;
    // With an error code this call does not throw. If the folder cannot be made, opening the PNG
    // fails later and WritePng returns false.
    std::filesystem::create_directories(folder, ec);
    return (folder / stem).string() + ".";
}

}  // namespace

Image MakeImage(int width, int height, const std::function<base::COLORREF(int, int)>& colorAt) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetPixel(x, y, colorAt(x, y));
    return image;
}

Image PictureImage(const std::vector<std::string>& rows, const std::vector<std::pair<char, base::COLORREF>>& legend) {
    // The first row sets the width. A shorter row further down makes at() throw, while extra
    // letters in a longer one are ignored. No rows give a 0 x 0 image.
    Image image(rows.empty() ? 0 : int(rows.front().size()), int(rows.size()));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const char letter = rows[std::size_t(y)].at(std::size_t(x));
            const auto it = std::find_if(legend.begin(), legend.end(), [letter](const auto& e) { return e.first == letter; });
            // An unknown letter fails the test without stopping it, so one run reports each bad
            // letter; the pixel keeps the value the image was created with.
            if (it == legend.end()) ADD_FAILURE() << "'" << letter << "' is not in the legend";
            else image.SetPixel(x, y, it->second);
        }
    return image;
}

Image ReadImage(gdi::HDC dc, const base::RECT& area) {
    Image image(area.width(), area.height());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.SetPixel(x, y, gdi::GetPixel(dc, area.left + x, area.top + y));
    return image;
}

Image ImageOf(const gdi::Bitmap& bitmap) {
    // The view describes the bitmap's own storage, so the bitmap must stay alive until the
    // conversion returns. The row length is passed separately because rows may be padded beyond
    // their pixels.
    host::SurfaceView view;
    view.bits = bitmap.Bits();
    view.rowBytes = bitmap.RowBytes();
    view.width = bitmap.Width();
    view.height = bitmap.Height();
    view.format = bitmap.Format();
    view.colors = bitmap.Colors();
    return host::ToRgbImage(view);
}

Image Crop(const Image& image, const base::RECT& area) {
    Image part(area.width(), area.height());
    // Values go from Xrgb straight into the row-by-row pixel array, with no COLORREF in between.
    // For an area starting at (2, 1), pixel (0, 0) of the part is (2, 1) of the image.
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            part.pixels[std::size_t(y) * std::size_t(part.width) + std::size_t(x)] = image.Xrgb(area.left + x, area.top + y);
    return part;
}

bool WritePng(const std::string& path, const Image& image) {
    // The file closes itself on every return. It is opened before the size check, so an image
    // without pixels returns false but still leaves an empty file.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file || image.width <= 0 || image.height <= 0) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // This buffer has to exist before setjmp: a long jump past the construction of a vector would
    // skip its destructor.
    std::vector<png_byte> row(std::size_t(image.width) * 3);
    // libpng reports its errors by a long jump back here; nothing above owns anything it skips.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The casts keep the low byte of each shift, so 0x00FF8040 is written as FF, 80, 40:
            // red, green, blue.
            const std::uint32_t p = image.Xrgb(x, y);
            row[std::size_t(x) * 3 + 0] = png_byte(p >> 16);
            row[std::size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[std::size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The path start is returned even if a file could not be written, so the failure message stays
// complete.
std::string WriteFailedImages(std::string_view name, const Image& actual, const Image& expected) {
    const std::string stem = FailedImageStem(name);
    WritePng(stem + "actual.png", actual);
    WritePng(stem + "expected.png", expected);
    return stem;
}

::testing::AssertionResult SameImage(std::string_view name, const Image& actual, const Image& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    const std::string stem = WriteFailedImages(name, actual, expected);
    auto failure = ::testing::AssertionFailure();
    failure << name << ": ";
    // Sizes are settled first because the loop below reads both images at the same coordinates.
    if (actual.width != expected.width || actual.height != expected.height) {
        return failure << "the image is " << actual.width << " x " << actual.height << ", expected " << expected.width
                       << " x " << expected.height << " (images: " << stem << "*.png)";
    }
    int count = 0;
    // The box starts inside out, so the first differing pixel sets all four sides. Right and
    // bottom are exclusive: differences at (2, 1) and (5, 3) give (2, 1)-(6, 4).
    base::RECT box{actual.width, actual.height, 0, 0};
    int firstX = -1, firstY = -1;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            if (actual.Xrgb(x, y) == expected.Xrgb(x, y)) continue;
            // The count is zero only at the first difference, in rows from the top and left to
            // right within a row.
            if (count++ == 0) firstX = x, firstY = y;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        }
    char first[96];
    std::snprintf(first, sizeof first, "(%d, %d) is %06X, expected %06X", firstX, firstY, actual.Xrgb(firstX, firstY),
                  expected.Xrgb(firstX, firstY));
    return failure << count << " pixels differ inside (" << box.left << ", " << box.top << ")-(" << box.right << ", "
                   << box.bottom << "); the first, " << first << " (images: " << stem << "*.png)";
}

}  // namespace support
