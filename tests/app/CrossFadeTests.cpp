// The cross-faded slide change of the whole program on the headless desktop: how long a fade
// lasts, what each of its frames is on the screen surface at every depth, one fade per change, a
// slide that fails in the middle of the show, Esc during a fade, and a long show that leaves
// nothing behind.
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>

#include "app/FrameTrace.h"
#include "app/Unit1.h"
#include "effects/kernels/teBlndWk.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/SurfaceConvert.h"
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "tests/app/ShowHarness.h"
#include "tests/support/Images.h"
#include "tests/support/JpegEncoder.h"
#include "transitions/RenderWindow.h"

namespace app::test {
namespace {

using base::PixelFormat;
using effects::TTEPresentedFrame;

// The screen surface's bytes (and colour table) at one moment.
struct Surface {
    std::vector<std::uint8_t> bytes;
    int rowBytes = 0, width = 0, height = 0;
    PixelFormat format = PixelFormat::Bgrx32;
    std::vector<base::RGBQUAD> colors;

    static Surface Now() {
        const gdi::Bitmap& s = user::CurrentDesktop().Screen();
        return {{s.Bits(), s.Bits() + s.SizeBytes()}, s.RowBytes(), s.Width(), s.Height(), s.Format(), {s.Colors().begin(), s.Colors().end()}};
    }
    const std::uint8_t* Row(int y) const { return bytes.data() + std::size_t(height - 1 - y) * rowBytes; }
    int PixelBytes() const { return width * base::BitsPerPixel(format) / 8; }
    support::Image Image() const { return host::ToRgbImage({bytes.data(), rowBytes, width, height, format, colors}); }
    // Same pixels, row padding aside, compared as stored; on a difference both go beside the test
    // log as images.
    ::testing::AssertionResult SamePixels(const Surface& other) const {
        for (int y = 0; y < height; ++y) {
            if (std::memcmp(Row(y), other.Row(y), std::size_t(PixelBytes())) == 0) continue;
            const std::string stem = support::WriteFailedImages("surface", Image(), other.Image());
            return ::testing::AssertionFailure() << "row " << y << " differs (images: " << stem << "*.png)";
        }
        return ::testing::AssertionSuccess();
    }
};

// A slide with something in every colour field: a gradient, so blends have work everywhere.
void AddGradientSlide(ShowHarness& show, const std::string& name, int width, int height, int seed) {
    support::JpegRecipe r;
    r.width = width;
    r.height = height;
    r.quality = 95;
    r.pixel = [seed](int x, int y) {
        return std::array<std::uint8_t, 4>{std::uint8_t(x * 7 + seed), std::uint8_t(y * 11 + 3 * seed),
                                           std::uint8_t((x + y) * 5 + 7 * seed), 0};
    };
    show.AddFile(name, support::EncodeJpeg(r));
}

// The frame the kernels make of the two looks at `step` of `steps`.
Surface ExpectedFrame(const Surface& before, const Surface& after, int step, int steps) {
    if (step >= steps) return after;
    Surface frame = before;
    if (before.format == PixelFormat::Indexed8) {
        // The dissolve: cells 1..step of every 8x8 tile show the after image.
        bool turned[8][8] = {};
        for (int k = 1; k <= step; ++k) turned[effects::DissolveCell(k).y][effects::DissolveCell(k).x] = true;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (turned[y % 8][x % 8]) frame.bytes[std::size_t(frame.height - 1 - y) * frame.rowBytes + x] = after.Row(y)[x];
        return frame;
    }
    effects::BlendPixelBlocks(frame.bytes.data(), after.bytes.data(), before.bytes.data(), std::ptrdiff_t(frame.bytes.size()),
                              step, effects::KernelFormatOf(before.format), 0);
    return frame;
}

struct Screen {
    const char* name;
    PixelFormat storage;
    int bits;
    int steps;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

class FadeOnScreen : public ::testing::TestWithParam<Screen> {};

// Two slides, one fade of the default second: it begins at the first tick (1000) and its last
// frame, the after image, reaches the screen exactly 1000 ms later; with frames that cost
// nothing every step is drawn, and every frame on the screen surface is, byte for byte, the
// kernels' mix of the look before and the look after at its step.
TEST_P(FadeOnScreen, EveryFrameIsTheKernelsMixOfTheTwoLooksAtItsStep) {
    const Screen& screen = GetParam();
    ShowHarness show(ScreenOf(48, 36, screen.storage, screen.bits));
    // Shapes other than the screen's, so black borders fade too.
    AddGradientSlide(show, "1.jpg", 40, 20, 1);
    AddGradientSlide(show, "2.jpg", 16, 24, 90);
    Surface before, after;
    show.atSlide = [&](int index) { (index == 0 ? before : after) = Surface::Now(); };
    std::vector<std::pair<TTEPresentedFrame, Surface>> frames;
    show.framePresented = [&](const TTEPresentedFrame& f) { frames.emplace_back(f, Surface::Now()); };
    EXPECT_EQ(show.Run(), 0);

    ASSERT_EQ(show.Changes().size(), 2u);
    EXPECT_NEAR(show.Changes()[1].atMs - 1000, 1000, kFadeDriftMs) << "the fade lasts its Milliseconds";
    ASSERT_EQ(int(frames.size()), screen.steps) << "every step, then the after image";
    EXPECT_FALSE(before.Image() == after.Image()) << "the two looks differ";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& [f, surface] = frames[i];
        SCOPED_TRACE(testing::Message() << "step " << f.step);
        EXPECT_EQ(f.step, int(i) + 1);
        EXPECT_EQ(f.stepCount, screen.steps);
        ASSERT_TRUE(surface.SamePixels(ExpectedFrame(before, after, f.step, screen.steps)));
    }
    EXPECT_NEAR(frames.back().first.elapsedMs, 1000, kFadeDriftMs) << "the after image at the end of the duration";
}

INSTANTIATE_TEST_SUITE_P(Depths, FadeOnScreen,
                         ::testing::Values(Screen{"bgrx32", PixelFormat::Bgrx32, 32, 255},
                                           Screen{"bgr24", PixelFormat::Bgr24, 24, 255},
                                           Screen{"rgb565", PixelFormat::Rgb565, 16, 32},
                                           Screen{"rgb555", PixelFormat::Rgb555, 16, 32},
                                           Screen{"palette", PixelFormat::Indexed8, 8, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrossFade, NSlidesGiveNMinusOneFadesOfTheOptionsDuration) {
    for (int n : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << n << " slides");
        ShowHarness show;
        for (int i = 0; i < n; ++i) AddGradientSlide(show, std::to_string(i) + ".jpg", 16, 12, 30 * i);
        show.Options({"x", "250", "y", "400"});
        std::vector<double> ends;
        show.framePresented = [&](const TTEPresentedFrame& f) {
            if (f.step == f.stepCount) ends.push_back(f.elapsedMs);
        };
        EXPECT_EQ(show.Run(), 0);
        EXPECT_EQ(int(ends.size()), n - 1);
        for (double end : ends) EXPECT_NEAR(end, 250, kFadeDriftMs);
        // Each slide stays its interval after the fade that brought it in.
        EXPECT_NEAR(show.EndedAtMs(), 400 * n + 250 * (n - 1), kFadeDriftMs);
    }
}

// Slide 2 is gone when its turn comes: the error box, the old look frozen under the render
// window until the next tick, which fades from that look to slide 3.
TEST(CrossFade, ASlideFailingMidShowLeavesTheOldLookFrozenAndTheNextTickFadesFromIt) {
    ShowHarness show;
    AddGradientSlide(show, "1.jpg", 16, 12, 0);
    AddGradientSlide(show, "2.jpg", 16, 12, 80);
    AddGradientSlide(show, "3.jpg", 12, 16, 160);
    show.afterStartup = [&] { std::filesystem::remove(show.DataFolder() + "/2.jpg"); };
    Surface first, afterBox, last;
    bool frozen = false;
    show.atSlide = [&](int index) {
        if (index == 0) first = Surface::Now();
        if (index == 1) {
            afterBox = Surface::Now();
            frozen = Form1->Transition1->Prepared && Form1->Transition1->RenderWindow &&
                     user::IsWindowVisible(Form1->Transition1->RenderWindow->Handle());
        }
        if (index == 2) last = Surface::Now();
    };
    std::vector<std::pair<TTEPresentedFrame, Surface>> frames;
    show.framePresented = [&](const TTEPresentedFrame& f) { frames.emplace_back(f, Surface::Now()); };
    EXPECT_EQ(show.Run(), 0);

    ASSERT_EQ(show.Boxes().size(), 1u);
    EXPECT_EQ(show.Boxes()[0].text.rfind("Cannot open file", 0), 0u) << show.Boxes()[0].text;
    EXPECT_TRUE(frozen) << "the render window still lies over the form";
    EXPECT_TRUE(afterBox.SamePixels(first)) << "the box closed over the frozen old look";
    ASSERT_EQ(frames.size(), 255u) << "one fade, at the next tick";
    for (const auto& [f, surface] : frames)
        ASSERT_TRUE(surface.SamePixels(ExpectedFrame(first, last, f.step, f.stepCount))) << "step " << f.step;
    EXPECT_TRUE(TimesNear(ChangeTimes(show), {0, 1000, 3000}));
}

TEST(CrossFade, EscDuringAFadeTakesEffectRightAfterIt) {
    ShowHarness show;
    for (int i = 0; i < 3; ++i) AddGradientSlide(show, std::to_string(i) + ".jpg", 16, 12, 50 * i);
    show.PressAt(1500, host::vk::Escape);
    int lastFrames = 0;
    show.framePresented = [&](const TTEPresentedFrame& f) { lastFrames += f.step == f.stepCount; };
    EXPECT_EQ(show.Run(), 0);
    EXPECT_EQ(lastFrames, 1) << "the fade played to its end";
    // Waiting since 1500, the key is taken as soon as the tick has returned.
    EXPECT_NEAR(show.EndedAtMs(), 2000, kFadeDriftMs);
}

// The trace appends one line a presented frame: ms since the fade began, the step, the steps,
// the screen's bits per pixel and size.
TEST(CrossFade, TheFrameTraceAppendsALineForEveryPresentedFrame) {
    const std::string path = ::testing::TempDir() + "slideshow-frame-trace.csv";
    {
        std::ofstream earlier(path);
        earlier << "an earlier run\n";
    }
    ShowHarness show(ScreenOf(40, 30, PixelFormat::Rgb565, 16));
    AddGradientSlide(show, "1.jpg", 16, 12, 0);
    AddGradientSlide(show, "2.jpg", 16, 12, 99);
    show.Options({"x", "500"});
    FrameTrace trace(path);
    std::vector<TTEPresentedFrame> frames;
    show.framePresented = [&](const TTEPresentedFrame& f) {
        frames.push_back(f);
        trace.Frame(f);
    };
    EXPECT_EQ(show.Run(), 0);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), frames.size() + 1);
    EXPECT_EQ(lines[0], "an earlier run");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        char expected[96];
        std::snprintf(expected, sizeof expected, "%.3f,%d,32,16,40,30", frames[i].elapsedMs, frames[i].step);
        EXPECT_EQ(lines[i + 1], expected);
    }
    EXPECT_EQ(lines.back().rfind("500.00", 0), 0u) << "the after image at the end of the fade: " << lines.back();
    EXPECT_TRUE(lines.back().ends_with(",32,32,16,40,30")) << lines.back();
    EXPECT_THROW(FrameTrace("/nonexistent-folder/trace.csv"), base::Exception);
}

// Windows of the desktop, every level.
int LiveWindows() {
    int n = 0;
    std::function<void(user::HWND)> walk = [&](user::HWND w) {
        ++n;
        for (user::HWND c : user::EnumChildWindows(w)) walk(c);
    };
    for (user::HWND w : user::EnumTopLevelWindows()) walk(w);
    return n;
}

struct Live {
    int windows = 0;
    gdi::ObjectCounts objects{};
    static Live Now() { return {LiveWindows(), gdi::LiveObjects()}; }
};

class LongShow : public ::testing::TestWithParam<Screen> {};

// 500 cross-faded changes leave the live windows, DCs, bitmaps, regions and palettes where 2
// left them.
TEST_P(LongShow, FiveHundredFadesEndWithTheLiveCountsOfTwo) {
    const Screen& screen = GetParam();
    ShowHarness show(ScreenOf(32, 24, screen.storage, screen.bits));
    const std::vector<std::uint8_t> a = [] {
        support::JpegRecipe r;
        r.width = 16, r.height = 12;
        r.pixel = [](int x, int y) { return std::array<std::uint8_t, 4>{std::uint8_t(x * 9), std::uint8_t(y * 13), 200, 0}; };
        return support::EncodeJpeg(r);
    }();
    for (int i = 0; i <= 500; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.jpg", i);
        show.AddFile(name, a);
    }
    show.Options({"x", "3", "y", "1"});
    Live afterTwo, atEnd;
    int fades = 0;
    show.framePresented = [&](const TTEPresentedFrame& f) { fades += f.step == f.stepCount; };
    show.atSlide = [&](int index) {
        if (index == 2) afterTwo = Live::Now();
        if (index == 500) atEnd = Live::Now();
    };
    EXPECT_EQ(show.Run(), 0);
    EXPECT_EQ(fades, 500);
    EXPECT_EQ(atEnd.windows, afterTwo.windows);
    EXPECT_EQ(atEnd.objects.dcs, afterTwo.objects.dcs);
    EXPECT_EQ(atEnd.objects.bitmaps, afterTwo.objects.bitmaps);
    EXPECT_EQ(atEnd.objects.regions, afterTwo.objects.regions);
    EXPECT_EQ(atEnd.objects.palettes, afterTwo.objects.palettes);
    EXPECT_EQ(atEnd.objects.brushes, afterTwo.objects.brushes);
}

INSTANTIATE_TEST_SUITE_P(Depths, LongShow,
                         ::testing::Values(Screen{"bgrx32", PixelFormat::Bgrx32, 32, 255},
                                           Screen{"palette", PixelFormat::Indexed8, 8, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::test
