// The alpha blend on headless screens of each kind: step counts, frames equal to the kernels'
// rule, the dissolve's cells, equal-word skipping, and whole passes ending on the after image.
#include <gtest/gtest.h>

#include <cstring>

#include "capture/Bitmaps.h"
#include "effects/BlendImages.h"
#include "effects/teBlend.h"
#include "effects/kernels/teBlndWk.h"
#include "tests/support/Images.h"
#include "tests/support/TransitionPass.h"

namespace {

using namespace effects;
using support::Stage;
using base::PixelFormat;

// 13 columns make one full tile of eight and a partial one of five, and 11 rows leave a partial
// tile of three, so the dissolve and the row ends are tested on cut-off tiles.
constexpr int W = 13, H = 11;  // sides that are not multiples of 8

// With x up to 12 and y up to 10 the products reach 228 and 230, so neither channel wraps round in
// its byte.
base::COLORREF Before(int x, int y) { return base::RGB(std::uint8_t(x * 19), std::uint8_t(y * 23), 200); }
// Red stays at 250 against at most 228 in the before image, and blue reaches at most 110 against
// 200. The two images therefore differ at every pixel in true colour, and a frame that mixed
// nothing could not pass for a mixed one.
base::COLORREF After(int x, int y) { return base::RGB(250, std::uint8_t(255 - x * 7), std::uint8_t(y * 11)); }

// Everything one pass needs, built in the order the pass needs it: the screen first, then the
// render window, the two images, the work bitmap, and last the transition data that ties them
// together.
struct BlendStage {
    BlendStage(PixelFormat storage, int bits) : stage(support::PassScreen(storage, bits)), effect(nullptr) {
        support::ReadyForPasses(stage);
        window = support::PlaceRenderWindow(effect, {5, 3, 5 + W, 3 + H});
        src = support::ScreenBitmap(W, H, Before);
        dst = support::ScreenBitmap(W, H, After);
        // When the effect draws over the source, work is only another name for src and ownedWork
        // stays null. A test that needs the before image must then copy it before the first
        // RenderFrame.
        if (effect.WorkOnSrcImage()) {
            work = src.get();
        } else {
            // Otherwise the frames go to a bitmap of their own in the effect's pixel format, and
            // src and dst stay readable as the inputs of each frame.
            ownedWork = std::make_unique<vcl::TBitmap>();
            capture::PrepareBitmap(*ownedWork, nullptr, W, H, effect.GetPixelFormat());
            work = ownedWork.get();
        }
        data = std::make_unique<transitions::TTETransitionData>(W, H, src.get(), dst.get(), work, window->Canvas(),
                                                               effect.GetPixelFormat());
    }
    // The bytes of a bitmap's pixel block.
    static std::vector<std::uint8_t> Block(vcl::TBitmap& b) {
        // The size counts whole scan lines, so any padding at a row's end is part of the block.
        // The result is a copy, and later frames do not change it.
        const auto bytes = std::size_t(capture::ScanLineBytes(b, capture::ScreenPixelFormat(false), 32)) * H;
        const auto* p = capture::PixelBlock(b, H);
        return {p, p + bytes};
    }
    ::testing::AssertionResult ScreenShowsAfter() {
        // The rectangle is the one the render window was placed on. Its right and bottom sides are
        // exclusive, which gives W by H pixels.
        return support::SameImage("after", stage.ScreenImage({5, 3, 5 + W, 3 + H}), support::ReadImage(dst->Canvas().Handle(), W, H));
    }

    // Members are built in this order and destroyed in reverse. The stage must come first because
    // the bitmaps and the window are made on its screen, and data comes last because it is given
    // raw pointers to the bitmaps.
    Stage stage;
    TBlendTransition effect;
    transitions::TTERenderWindow* window;
    std::unique_ptr<vcl::TBitmap> src, dst, ownedWork;
    vcl::TBitmap* work;
    std::unique_ptr<transitions::TTETransitionData> data;
};

// One row of the parameter table: storage and bits set up the screen, while format and steps are
// what the effect must choose for it.
struct Screen {
    const char* name;
    PixelFormat storage;
    int bits;
    capture::TTEPixelFormat format;
    int steps;
};

class BlendOnScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(BlendOnScreen, AWholePassEndsShowingExactlyTheAfterImage) {
    const Screen& s = GetParam();
    BlendStage b(s.storage, s.bits);
    EXPECT_EQ(b.effect.GetPixelFormat(), s.format);
    // A duration of zero turns pacing off, so no step is skipped and the number of presents is
    // exact.
    b.effect.SetMilliseconds(0);
    // Presents made while the stage was being set up must not count towards the pass.
    b.stage.host.ClearPresents();
    b.stage.host.SetKeepFrames(true);
    b.effect.RenderTransition(*b.data);

    // A pass of 32 steps shows frames 1 to 31 and then the copied after image, which makes 32
    // presents.
    EXPECT_EQ(b.stage.host.PresentCount(), s.steps) << "steps 1..N-1 and the final copy";
    EXPECT_TRUE(b.ScreenShowsAfter());
    EXPECT_EQ(b.effect.DissolveMask, nullptr) << "EndRender freed the mask";
    // The first frame is still close to the before image, the last close to the after image.
    const auto& frames = b.stage.host.Frames();
    ASSERT_EQ(int(frames.size()), s.steps);
    // The sum of the three absolute channel differences, from 0 for equal colours to 765 for black
    // against white.
    auto distance = [](base::COLORREF a, base::COLORREF c) {
        return std::abs(int(base::GetRValue(a)) - base::GetRValue(c)) + std::abs(int(base::GetGValue(a)) - base::GetGValue(c)) +
               std::abs(int(base::GetBValue(a)) - base::GetBValue(c));
    };
    int firstToBefore = 0, firstToAfter = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Kept frames are images of the screen, so the window's corner at 5,3 is added to
            // reach pixel x,y.
            const base::COLORREF c = frames.front().Pixel(5 + x, 3 + y);
            firstToBefore += distance(c, gdi::GetPixel(b.src->Canvas().Handle(), x, y));
            firstToAfter += distance(c, gdi::GetPixel(b.dst->Canvas().Handle(), x, y));
        }
    EXPECT_LT(firstToBefore, firstToAfter);
}

// A pass with a duration: the frame loop spreads the steps over it (cheap frames: every one is
// shown) and the pass still ends on the after image, its mask freed.
TEST_P(BlendOnScreen, APacedPassLastsItsDurationAndEndsOnTheAfterImage) {
    const Screen& s = GetParam();
    BlendStage b(s.storage, s.bits);
    b.effect.SetMilliseconds(300);
    b.stage.host.ClearPresents();
    const double start = b.stage.NowMs();
    b.effect.RenderTransition(*b.data);
    // The end may miss the duration by one step's slot plus 2 ms: about 3.2 ms with 255 steps, 6.7
    // ms with 64 and 11.4 ms with 32.
    EXPECT_NEAR(b.stage.NowMs() - start, 300.0, 300.0 / s.steps + 2);
    EXPECT_EQ(b.stage.host.PresentCount(), s.steps);
    EXPECT_TRUE(b.ScreenShowsAfter());
    EXPECT_EQ(b.effect.DissolveMask, nullptr);
    EXPECT_EQ(b.effect.FrameBitmap, nullptr);
}

// Step counts follow the colour depth: 255 for 24 and 32 bits, 32 for 15 and 16 bits, and 64 for
// the dissolve on 8 bits or fewer. The name becomes the test's suffix, so it must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Screens, BlendOnScreen,
                         ::testing::Values(Screen{"bgrx32", PixelFormat::Bgrx32, 32, capture::tepf32Bit, 255},
                                           Screen{"bgr24", PixelFormat::Bgr24, 24, capture::tepf24Bit, 255},
                                           Screen{"rgb565", PixelFormat::Rgb565, 16, capture::tepf16Bit, 32},
                                           Screen{"rgb555", PixelFormat::Rgb555, 16, capture::tepf15Bit, 32},
                                           Screen{"palette", PixelFormat::Indexed8, 8, capture::tepf8Bit, 64},
                                           Screen{"vga", PixelFormat::Indexed4, 4, capture::tepf4Bit, 64},
                                           Screen{"mono", PixelFormat::Mono1, 1, capture::tepf1Bit, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each byte of a true-colour frame against the blend rule, written out here on its own.
std::uint8_t ByteRule(int s, int d, int level) {
    // C++ division rounds towards zero, but the rule rounds down. For -100 plain division gives 0,
    // while this gives -((100 + 255) / 256) = -1.
    auto floorDiv = [](int a) { return a >= 0 ? a / 256 : -((-a + 255) / 256); };
    // The base changes from s to d after level 128. For s = 0 and d = 255, level 128 gives 0 + 127
    // = 127, and level 129 gives 255 - 126 = 129.
    return level <= 128 ? std::uint8_t(s + floorDiv((d - s) * level)) : std::uint8_t(d + floorDiv((s - d) * (255 - level)));
}

TEST(BlendFrame, ATrueColourFrameIsTheByteRuleOfItsStep) {
    BlendStage b(PixelFormat::Bgrx32, 32);
    int steps = 0;
    b.effect.BeginRender(*b.data, steps);
    ASSERT_EQ(steps, 255);
    // Levels 128 and 129 lie on either side of the change of base, and 1 and 254 are the ends of
    // the drawn range. Jumping between them also shows that a frame depends on its level and not
    // on the frame drawn before.
    for (int level : {1, 77, 128, 129, 254}) {
        b.effect.RenderFrame(*b.data, level, 1, steps, level - 1);
        const auto s = BlendStage::Block(*b.src), d = BlendStage::Block(*b.dst), w = BlendStage::Block(*b.work);
        // The loop runs over every byte of the block, so the fourth byte of each pixel must follow
        // the rule too.
        for (std::size_t i = 0; i < w.size(); ++i) ASSERT_EQ(w[i], ByteRule(s[i], d[i], level)) << "byte " << i << " level " << level;
        EXPECT_EQ(b.effect.UpdateRect, (base::RECT{0, 0, W, H}));
    }
    b.effect.EndRender(*b.data);
}

TEST(BlendFrame, SixteenBitFramesMixEveryFieldOutOf32) {
    struct Field {
        int shift, mask;
    };
    struct Layout {
        PixelFormat storage;
        std::vector<Field> fields;
    };
    // Bit 15 of the 5-5-5 layout is listed as a field of one bit so that the loop below also
    // checks what is written there.
    const Layout layouts[] = {{PixelFormat::Rgb565, {{0, 31}, {5, 63}, {11, 31}}},
                              {PixelFormat::Rgb555, {{0, 31}, {5, 31}, {10, 31}, {15, 1}}}};
    // Rounds down for negative differences as well: s = 31, d = 0 at level 9 gives -279 / 32,
    // rounded to -9, so the field becomes 22.
    auto floorDiv = [](int a, int n) { return a >= 0 ? a / n : -((-a + n - 1) / n); };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(int(layout.storage));
        BlendStage b(layout.storage, 16);
        int steps = 0;
        b.effect.BeginRender(*b.data, steps);
        ASSERT_EQ(steps, 32);
        // Level 9 is in the first half of the 32 steps, so the expected value needs only the
        // formula that starts from src.
        const int level = 9;
        b.effect.RenderFrame(*b.data, level, 1, steps, level - 1);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                auto field = [&](vcl::TBitmap& bm, Field f) {
                    const auto* row = bm.ScanLine(y);
                    // Pixels are stored low byte first. The shift binds tighter than the bitwise
                    // or, so only the second byte is moved up.
                    const int pixel = row[2 * x] | row[2 * x + 1] << 8;
                    return pixel >> f.shift & f.mask;
                };
                for (const Field f : layout.fields) {
                    const int s = field(*b.src, f), d = field(*b.dst, f);
                    // Bit 15 of a 5-5-5 pixel carries no colour and is written 0.
                    const int want = f.shift == 15 ? 0 : s + floorDiv((d - s) * level, 32);
                    ASSERT_EQ(field(*b.work, f), want) << x << "," << y << " field at bit " << f.shift;
                }
            }
        b.effect.EndRender(*b.data);
    }
}

// On screens of 8 bits or fewer the frames overwrite the before image: after step 5, cells 1..5
// of every tile (partial edge tiles too) show the after image and the rest the before image.
TEST(BlendFrame, TheDissolveTurnsTheFirstCellsOfEveryTile) {
    for (const auto& [storage, bits] : {std::pair{PixelFormat::Indexed8, 8}, std::pair{PixelFormat::Indexed4, 4},
                                        std::pair{PixelFormat::Mono1, 1}}) {
        SCOPED_TRACE(bits);
        BlendStage b(storage, bits);
        int steps = 0;
        b.effect.BeginRender(*b.data, steps);
        ASSERT_EQ(steps, 64);
        ASSERT_NE(b.effect.DissolveMask, nullptr);
        EXPECT_EQ(b.work, b.src.get()) << "the frames overwrite the before image";
        // Both images are read before the frame is drawn, because drawing overwrites the before
        // image.
        const support::Image before = support::ReadImage(b.src->Canvas().Handle(), W, H);
        const support::Image after = support::ReadImage(b.dst->Canvas().Handle(), W, H);
        // One call goes from step 0 straight to 5, so it must turn all five cells of the delta and
        // not just the fifth.
        b.effect.RenderFrame(*b.data, 5, 5, steps, 0);
        bool turned[8][8] = {};
        // Cells are numbered from 1, and the table is indexed by row first.
        for (int k = 1; k <= 5; ++k) turned[DissolveCell(k).y][DissolveCell(k).x] = true;
        EXPECT_TRUE(support::SameImage("step_5", support::ReadImage(b.work->Canvas().Handle(), W, H),
                                       support::MakeImage(W, H, [&](int x, int y) {
                                           return turned[y % 8][x % 8] ? after.Pixel(x, y) : before.Pixel(x, y);
                                       })));
        b.effect.EndRender(*b.data);
        EXPECT_EQ(b.effect.DissolveMask, nullptr);
    }
}

// 16-bit images whose words agree in exactly `percent` per cent of the pixel block.
void MakeAgreeing(BlendStage& b, int percent) {
    auto d = BlendStage::Block(*b.dst);
    const std::size_t words = d.size() / 4;
    auto* srcBlock = capture::PixelBlock(*b.src, H);
    auto* dstBlock = capture::PixelBlock(*b.dst, H);
    // Rounded up so that the truncating percentage below comes back to percent. With 77 words, 9
    // per cent gives 792 / 100 = 7 words, and 700 / 77 is 9 again; 10 per cent gives 8 words, and
    // 800 / 77 is 10.
    const std::size_t equal = (words * percent + 99) / 100;
    for (std::size_t i = 0; i < words; ++i) {
        if (i < equal) {
            std::memcpy(srcBlock + 4 * i, dstBlock + 4 * i, 4);
        } else if (std::memcmp(srcBlock + 4 * i, dstBlock + 4 * i, 4) == 0) {
            // A word past the wanted share that happens to agree, such as row padding, gets one
            // bit flipped so that it is not counted.
            srcBlock[4 * i] ^= 1;
        }
    }
    ASSERT_EQ(CountEqualWords(srcBlock, dstBlock, std::ptrdiff_t(words)) * 100 / std::ptrdiff_t(words), percent);
}

TEST(BlendFrame, EqualWordsAreSkippedFromTenPerCent) {
    for (auto [percent, skipped] : {std::pair{9, false}, std::pair{10, true}}) {
        BlendStage b(PixelFormat::Rgb565, 16);
        // The images must be changed before BeginRender, whose result the percentage check reads.
        MakeAgreeing(b, percent);
        int steps = 0;
        b.effect.BeginRender(*b.data, steps);
        EXPECT_EQ(b.effect.EqualWordPercent, percent);
        // Mark the first word of Work (equal in both images); a skipped word keeps the mark.
        auto* work = capture::PixelBlock(*b.work, H);
        // The word holds the first two pixels of the after image, whose bits differ from the mark,
        // so a frame that writes the word removes the mark.
        std::memset(work, 0x5A, 4);
        b.effect.RenderFrame(*b.data, 3, 3, steps, 0);
        const bool kept = work[0] == 0x5A && work[1] == 0x5A && work[2] == 0x5A && work[3] == 0x5A;
        EXPECT_EQ(kept, skipped) << percent << " per cent";
        b.effect.EndRender(*b.data);
    }
}

TEST(BlendFrame, IdenticalImagesGiveAHundredPerCentAndAnUnchangedFrame) {
    BlendStage b(PixelFormat::Rgb555, 16);
    // Copying src over dst before BeginRender makes all words equal, row content and unused bits
    // alike.
    gdi::BitBlt(b.dst->Canvas().Handle(), 0, 0, W, H, b.src->Canvas().Handle(), 0, 0, gdi::SRCCOPY);
    int steps = 0;
    b.effect.BeginRender(*b.data, steps);
    EXPECT_EQ(b.effect.EqualWordPercent, 100);
    const auto before = BlendStage::Block(*b.src);
    // With no difference between the images, either half of the mix adds zero, so each level must
    // reproduce the source block exactly.
    for (int level : {1, 16, 31}) {
        b.effect.RenderFrame(*b.data, level, 1, steps, level - 1);
        EXPECT_EQ(BlendStage::Block(*b.work), before) << level;
    }
    b.effect.EndRender(*b.data);
}

// An image without pixels has no pixel block to ask for (a zero-width bitmap has none even with
// a height): nothing is written and nothing fails.
TEST(BlendImages, AnImageWithoutPixelsWritesNothing) {
    // The stage is not used by name below, but it provides the screen under which the bitmaps are
    // prepared.
    Stage stage{support::PassScreen()};
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        for (const auto format : {capture::tepf32Bit, capture::tepf16Bit}) {
            vcl::TBitmap work, dst, src;
            for (vcl::TBitmap* b : {&work, &dst, &src}) capture::PrepareBitmap(*b, nullptr, width, height, format);
            EXPECT_NO_THROW(BlendImages(work, dst, src, 0, 5, format, nullptr)) << width << " x " << height;
        }
    }
}

}  // namespace
