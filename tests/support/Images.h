#pragma once
// The one image comparison of the pixel tests. Images are host::RgbImage (top-down 0x00RRGGBB);
// the readers below turn whatever a test drew on (a DC, a bitmap, a recorded frame) into one.
// On a difference SameImage writes the actual and the expected image as PNG files beside the test
// log (Testing/Temporary/images in the build folder), so a person can look at both, and names
// them in the failure together with the first differing pixel and the box of all differences.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/RgbImage.h"

namespace support {

using Image = host::RgbImage;

// An image whose pixel (x, y) is colorAt(x, y).
Image MakeImage(int width, int height, const std::function<base::COLORREF(int x, int y)>& colorAt);
// What GetPixel reads from `dc` over `area` (image pixel (0, 0) is the area's top-left corner).
Image ReadImage(gdi::HDC dc, const base::RECT& area);
inline Image ReadImage(gdi::HDC dc, int width, int height) { return ReadImage(dc, {0, 0, width, height}); }
// An image written as rows of characters, one a pixel, each standing for its colour in `legend`.
Image PictureImage(const std::vector<std::string>& rows, const std::vector<std::pair<char, base::COLORREF>>& legend);
// A bitmap's pixels through its own colour table.
Image ImageOf(const gdi::Bitmap& bitmap);
// The part of `image` inside `area` (which must lie inside it).
Image Crop(const Image& image, const base::RECT& area);

// Exact comparison, size included. `name` tells several comparisons of one test apart.
::testing::AssertionResult SameImage(std::string_view name, const Image& actual, const Image& expected);

// Writes both images for a comparison a test made by other means; returns the path both files
// start with (…actual.png, …expected.png).
std::string WriteFailedImages(std::string_view name, const Image& actual, const Image& expected);

// A PNG file of the image (8-bit RGB). False when it cannot be written.
bool WritePng(const std::string& path, const Image& image);

}  // namespace support
