// The ordered dissolve: the order table against the 8x8 grid of turning steps, and the
// gdi-level frame on palette images whose sides are not multiples of 8 (partial edge tiles),
// the mask accumulating over a pass, and the device context handed back as it was.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "effects/kernels/teBlndWk.h"
#include "platform/gdi/Gdi.h"

namespace {

using base::PixelFormat;

// The step at which cell (x, y) turns, row by row from the top.
constexpr int kStepOfCell[8][8] = {
    {2, 34, 10, 42, 3, 35, 11, 43},  {54, 30, 62, 22, 55, 31, 63, 23}, {14, 46, 6, 38, 15, 47, 7, 39},
    {58, 18, 50, 26, 59, 19, 51, 27}, {4, 36, 12, 44, 1, 33, 9, 41},    {56, 32, 64, 24, 53, 29, 61, 21},
    {16, 48, 8, 40, 13, 45, 5, 37},  {60, 20, 52, 28, 57, 17, 49, 25},
};

TEST(DissolveOrderTable, EveryStepNamesTheCellOfTheGrid) {
    std::set<int> seen;
    for (int step = 1; step <= 64; ++step) {
        const effects::TTEDissolveCell cell = effects::DissolveCell(step);
        ASSERT_LT(cell.x, 8);
        ASSERT_LT(cell.y, 8);
        EXPECT_EQ(kStepOfCell[cell.y][cell.x], step) << "cell (" << int(cell.x) << ", " << int(cell.y) << ")";
        seen.insert(cell.y * 8 + cell.x);
    }
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(effects::DissolveCell(1), (effects::TTEDissolveCell{4, 4}));
    EXPECT_EQ(effects::DissolveCell(64), (effects::TTEDissolveCell{2, 5}));
}

// A memory DC with its own bitmap; released on destruction.
class Surface {
public:
    Surface(int width, int height, PixelFormat format)
        : dc_(gdi::CreateCompatibleDC(nullptr)), bitmap_(gdi::CreateDIBitmap(width, height, format)) {
        previous_ = gdi::SelectObject(dc_, bitmap_);
    }
    ~Surface() {
        gdi::SelectObject(dc_, previous_);
        gdi::DeleteObject(bitmap_);
        gdi::DeleteDC(dc_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    gdi::HDC dc() const { return dc_; }
    gdi::Bitmap& bits() const { return gdi::BitmapOf(bitmap_); }

private:
    gdi::HDC dc_;
    gdi::HBITMAP bitmap_;
    gdi::HBITMAP previous_;
};

// The 8x8 monochrome mask as the effect makes it: white when created.
class Mask {
public:
    Mask() : bitmap_(gdi::CreateBitmap(8, 8, 1, 1, nullptr)) {
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        gdi::HBITMAP previous = gdi::SelectObject(dc, bitmap_);
        gdi::PatBlt(dc, 0, 0, 8, 8, gdi::WHITENESS);
        gdi::SelectObject(dc, previous);
        gdi::DeleteDC(dc);
    }
    ~Mask() { gdi::DeleteObject(bitmap_); }
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;
    gdi::HBITMAP handle() const { return bitmap_; }
    // Whether the cell is black (turned).
    bool Black(int x, int y) const {
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        gdi::HBITMAP previous = gdi::SelectObject(dc, bitmap_);
        const bool black = gdi::GetPixel(dc, x, y) == gdi::RGB(0, 0, 0);
        gdi::SelectObject(dc, previous);
        gdi::DeleteDC(dc);
        return black;
    }

private:
    gdi::HBITMAP bitmap_;
};

// The palette index of pixel (x, y), top row first.
int Index(const gdi::Bitmap& b, int x, int y) {
    const std::uint8_t* row = b.Row(y);
    switch (b.Format()) {
    case PixelFormat::Indexed8: return row[x];
    case PixelFormat::Indexed4: return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
    }
}

void SetIndex(gdi::Bitmap& b, int x, int y, int index) {
    std::uint8_t* row = b.Row(y);
    switch (b.Format()) {
    case PixelFormat::Indexed8: row[x] = std::uint8_t(index); break;
    case PixelFormat::Indexed4: {
        const int shift = x % 2 == 0 ? 4 : 0;
        row[x / 2] = std::uint8_t((row[x / 2] & ~(0xF << shift)) | (index << shift));
        break;
    }
    default: {
        const int bit = 7 - x % 8;
        row[x / 8] = std::uint8_t((row[x / 8] & ~(1 << bit)) | (index << bit));
    }
    }
}

// Before and after images that differ at every pixel, so each pixel shows which one it took.
struct Images {
    Surface work, after;
    Images(int width, int height, PixelFormat format, std::uint32_t seed)
        : work(width, height, format), after(width, height, format) {
        const int colours = format == PixelFormat::Indexed8 ? 256 : format == PixelFormat::Indexed4 ? 16 : 2;
        std::mt19937 rng(seed);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int before = int(rng() % unsigned(colours));
                SetIndex(work.bits(), x, y, before);
                SetIndex(after.bits(), x, y, (before + 1 + int(rng() % unsigned(colours - 1))) % colours);
            }
    }
};

struct DissolveCase {
    PixelFormat format;
    int width, height;
};

const DissolveCase kCases[] = {
    {PixelFormat::Indexed8, 13, 11}, {PixelFormat::Indexed8, 8, 8}, {PixelFormat::Indexed8, 17, 3},
    {PixelFormat::Indexed4, 13, 11}, {PixelFormat::Mono1, 21, 10},
};

TEST(DissolveFrame, ExactlyTheCellsUpToTheLevelShowTheAfterImage) {
    for (const DissolveCase& c : kCases) {
        for (int level : {1, 5, 63}) {
            SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " " << c.width << "x" << c.height
                                            << " level " << level);
            Images images(c.width, c.height, c.format, 31u * unsigned(level) + unsigned(c.width));
            const auto before = images.work.bits().Clone();
            Mask mask;
            effects::DissolveFrameDC(images.work.dc(), images.after.dc(), c.width, c.height, level, mask.handle());
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const bool turned = kStepOfCell[y % 8][x % 8] <= level;
                    const int want = turned ? Index(images.after.bits(), x, y) : Index(*before, x, y);
                    ASSERT_EQ(Index(images.work.bits(), x, y), want) << "pixel " << x << "," << y;
                }
        }
    }
}

TEST(DissolveFrame, MaskAccumulatesOverAPassAndNeverTurnsBack) {
    Images images(13, 11, PixelFormat::Indexed8, 7);
    Mask mask;
    for (int level : {1, 2, 3, 10, 4, 40, 63}) {
        SCOPED_TRACE(level);
        effects::DissolveFrameDC(images.work.dc(), images.after.dc(), 13, 11, level, mask.handle());
    }
    // The highest level reached decides: every cell but the last one is black, on the mask
    // and in the image.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(mask.Black(x, y), kStepOfCell[y][x] <= 63) << x << "," << y;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
            if (kStepOfCell[y % 8][x % 8] <= 63) {
                ASSERT_EQ(Index(images.work.bits(), x, y), Index(images.after.bits(), x, y)) << x << "," << y;
            }
        }
    // After a lower level following a higher one, the earlier cells stay black.
    Mask other;
    effects::DissolveFrameDC(images.work.dc(), images.after.dc(), 13, 11, 20, other.handle());
    effects::DissolveFrameDC(images.work.dc(), images.after.dc(), 13, 11, 2, other.handle());
    for (int step = 1; step <= 64; ++step) {
        const auto cell = effects::DissolveCell(step);
        EXPECT_EQ(other.Black(cell.x, cell.y), step <= 20) << "step " << step;
    }
}

// The component library's bitmap keeps its handle selected into its canvas: the cells are then
// set through that DC.
TEST(DissolveFrame, MaskHeldByItsOwnDeviceContext) {
    Images images(13, 11, PixelFormat::Indexed8, 21);
    const auto before = images.work.bits().Clone();
    Mask mask;
    gdi::HDC canvas = gdi::CreateCompatibleDC(nullptr);
    gdi::HBITMAP previous = gdi::SelectObject(canvas, mask.handle());
    ASSERT_NE(previous, nullptr);
    effects::DissolveFrameDC(images.work.dc(), images.after.dc(), 13, 11, 5, mask.handle(), canvas);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
            const bool turned = kStepOfCell[y % 8][x % 8] <= 5;
            ASSERT_EQ(Index(images.work.bits(), x, y), turned ? Index(images.after.bits(), x, y) : Index(*before, x, y))
                << "pixel " << x << "," << y;
        }
    for (int step = 1; step <= 64; ++step) {
        const auto cell = effects::DissolveCell(step);
        EXPECT_EQ(gdi::GetPixel(canvas, cell.x, cell.y) == gdi::RGB(0, 0, 0), step <= 5) << "step " << step;
    }
    gdi::SelectObject(canvas, previous);
    gdi::DeleteDC(canvas);
}

TEST(DissolveFrame, HandsTheDeviceContextBackAsItWas) {
    Images images(13, 11, PixelFormat::Indexed8, 3);
    Mask mask;
    const gdi::HDC dc = images.work.dc();
    gdi::HBRUSH own = gdi::CreateSolidBrush(gdi::RGB(1, 2, 3));
    gdi::HBRUSH previous = gdi::SelectObject(dc, own);
    gdi::SetBrushOrgEx(dc, 3, 5, nullptr);
    gdi::SetTextColor(dc, gdi::RGB(9, 8, 7));
    gdi::SetBkColor(dc, gdi::RGB(6, 5, 4));
    const gdi::ObjectCounts live = gdi::LiveObjects();

    effects::DissolveFrameDC(dc, images.after.dc(), 13, 11, 9, mask.handle());

    // The pattern starts at the image's top-left corner whatever the brush origin was.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
            if (kStepOfCell[y % 8][x % 8] <= 9) {
                ASSERT_EQ(Index(images.work.bits(), x, y), Index(images.after.bits(), x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(gdi::GetCurrentBrush(dc), own);
    gdi::POINT origin{};
    gdi::GetBrushOrgEx(dc, &origin);
    EXPECT_EQ(origin, (gdi::POINT{3, 5}));
    EXPECT_EQ(gdi::GetTextColor(dc), gdi::RGB(9, 8, 7));
    EXPECT_EQ(gdi::GetBkColor(dc), gdi::RGB(6, 5, 4));
    const gdi::ObjectCounts after = gdi::LiveObjects();
    EXPECT_EQ(after.brushes, live.brushes);
    EXPECT_EQ(after.dcs, live.dcs);
    EXPECT_EQ(after.bitmaps, live.bitmaps);

    gdi::SelectObject(dc, previous);
    gdi::DeleteObject(own);
}

}  // namespace
