#pragma once
// The stage every test of the desktop, and of what stands on it, runs on: a simulated clock
// (current while the stage lives), a headless host with the screen the test asks for, and a
// desktop on that host. The desktop's background is painted at the start, so every test begins
// from the same screen. Message boxes stay open unless the test asks the stage to answer them.
//
// Members are public and in construction order; a fixture that needs more (an application, a
// test window class) builds it on top of a stage, never a second clock, host or desktop.
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/host/RgbImage.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/user/Desktop.h"

namespace support {

// A headless screen of `width` x `height` pixels stored as `storage`, whose device reports
// `planes` x `bitsPixel` (a 5-5-5 screen may say 15 or 16; a 16-colour one 4 planes of 1 bit).
host::ScreenSpec TestScreen(int width = 80, int height = 60, base::PixelFormat storage = base::PixelFormat::Bgrx32,
                            int bitsPixel = 32, int planes = 1);
host::ScreenSpec TestScreen(base::PixelFormat storage, int bitsPixel, int width = 80, int height = 60);

// A message box the stage answered: its caption and the text of its message.
struct AnsweredBox {
    std::string caption;
    std::string text;
};

class Stage {
public:
    // `desktopColor`: the desktop's background as a host may ask for it (none: the system's).
    explicit Stage(host::ScreenSpec screen = TestScreen(), std::optional<base::COLORREF> desktopColor = std::nullopt);
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Dispatches whatever is waiting, paints included, until the queue runs dry (a failure when it
    // has not after `limit` messages).
    int Pump(int limit = 10000);
    // Moves the clock on by `ms` in steps of 1 ms, dispatching what is due after each.
    void RunFor(int ms);
    double NowMs() const { return double(clock.Peek()) / 1e6; }

    // The screen surface as it is now (not what was presented): one pixel, or the image of an
    // area (the whole screen when none is given).
    base::COLORREF ScreenPixel(int x, int y);
    host::RgbImage ScreenImage();
    host::RgbImage ScreenImage(const base::RECT& area);
    // What the screen holds after a solid fill in `c`: the nearest colour its format can show.
    base::COLORREF StoredColor(base::COLORREF c);

    // From now on, every idle moment closes the open message box with Enter, after noting it in
    // `answered`.
    void AnswerMessageBoxes();
    std::vector<AnsweredBox> answered;

    base::SimulatedClock clock;
    base::ClockScope clockScope;
    host::HeadlessHost host;
    user::Desktop desktop;
};

}  // namespace support
