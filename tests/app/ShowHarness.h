#pragma once
// The slideshow run in-process on a headless host with a simulated clock, from a temporary
// folder that stands in for the executable's: tests put a Data folder there (JPEGs made with
// libjpeg, an options file), run the show to its end, and read what it did: the start-up state,
// each slide change with its time, the error boxes (answered with Enter), the screen at each
// slide.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effects/teTimed.h"
#include "platform/base/Clock.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/user/Types.h"
#include "tests/support/TempFolder.h"

namespace app::test {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct JpegRecipe {
    int width = 16;
    int height = 12;
    Rgb color{200, 40, 40};
    int components = 3;  // 1 gray, 3 colour, 4 CMYK
    bool progressive = false;
};
std::vector<std::uint8_t> MakeJpeg(const JpegRecipe& recipe);
// The same file with the frame header claiming another size.
std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> jpeg, int width, int height);

// A screen of that size and layout, reporting `bits` bits per pixel.
host::ScreenSpec ScreenOf(int width, int height, base::PixelFormat storage = base::PixelFormat::Bgrx32, int bits = 32);

struct StartupState {
    std::int32_t intervalLine = -1;
    std::uint32_t interval = 0;
    std::int32_t crossFade = 0;
    bool timerEnabled = false;
    int count = -1;
    int index = -2;
    int memoLines = -1;
    int imageCursor = 0;
    bool formOpaque = false;
    std::string cwd;
    std::string appFolder;
    int left = -1, top = -1, width = -1, height = -1;
    int imageWidth = -1, imageHeight = -1;
};

struct SlideChange {
    double atMs;  // since the start of the run
    int index;
};

struct Box {
    double atMs;
    std::string caption;
    std::string text;
};

class ShowHarness {
public:
    explicit ShowHarness(int screenWidth = 64, int screenHeight = 48);
    // A screen of any size and layout.
    explicit ShowHarness(const host::ScreenSpec& screen);
    ~ShowHarness();

    const std::string& Folder() const { return folder_; }  // with its closing '/'
    std::string DataFolder() const { return folder_ + "Data"; }
    void MakeDataFolder();
    void AddSlide(const std::string& name, const JpegRecipe& recipe = {});
    void AddFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
    void AddText(const std::string& name, const std::string& text);
    // Options.opt from lines joined by CR LF.
    void Options(const std::vector<std::string>& lines);

    // Keys the show is sent, ms after its start.
    void PressAt(double ms, int virtualKey, host::Modifiers m = {});
    // Runs the show; if it has not ended after limitMs, Esc is pressed then (TimedOut says so).
    int Run(double limitMs = 60'000);

    // Called on the first idle moment after start-up and after each change of the selected
    // slide, with the index; the screen of that moment is Host().LastFrame().
    std::function<void(int index)> atSlide;
    // Error boxes are answered (Enter) at the first idle moment at or after this time.
    double answerBoxesAtMs = 0;
    // Called once start-up is over (FormCreate done), before the loop runs.
    std::function<void()> afterStartup;
    // Called for every frame of a cross-fade right after it reached the screen (the screen
    // surface then holds it).
    effects::TTEFrameObserver framePresented;

    bool TimedOut() const { return timedOut_; }
    double EndedAtMs() const { return endedAtMs_; }
    const StartupState& Startup() const { return startup_; }
    const std::vector<SlideChange>& Changes() const { return changes_; }
    const std::vector<Box>& Boxes() const { return boxes_; }
    host::HeadlessHost& Host() { return host_; }
    base::SimulatedClock& Clock() { return clock_; }
    double NowMs() const { return double(clock_.Peek() - start_) / 1e6; }

private:
    void Idle();

    support::TempFolder temp_{"slideshow-test"};
    std::string folder_;
    base::SimulatedClock clock_;
    base::ClockScope clockScope_;
    host::HeadlessHost host_;
    std::int64_t start_ = 0;
    std::int64_t limitNs_ = 0;
    bool timedOut_ = false;
    double endedAtMs_ = -1;
    int lastIndex_ = -3;
    user::HWND lastBox_ = nullptr;
    StartupState startup_;
    std::vector<SlideChange> changes_;
    std::vector<Box> boxes_;
};

// The times slides were seen (ms since the start) for the indices 0, 1, 2 ...
std::vector<double> ChangeTimes(const ShowHarness& show);

// Times after a fade lie a few microseconds late: the fade's frame loop moves the clock on
// 1 us a reading.
inline constexpr double kFadeDriftMs = 0.05;
::testing::AssertionResult TimesNear(const std::vector<double>& actual, const std::vector<double>& expected);

// The colour of a presented pixel, and whether it is (near) a colour: JPEG coding moves flat
// colours by a few steps.
base::COLORREF PixelAt(const host::RgbImage& frame, int x, int y);
bool Near(base::COLORREF a, Rgb b, int tolerance = 12);
bool IsBlack(base::COLORREF c);

}  // namespace app::test
