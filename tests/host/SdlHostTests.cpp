// The real desktop host on private Xvfb servers of 24 and 16 bits: the screen it reports, what a
// present puts on the server (read back by screenshot), input sent through the X server, the
// cursor, quitting, and the error when there is no display.
#include <gtest/gtest.h>

#include <thread>

#include <SDL.h>
#include <X11/Xlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "platform/host/Events.h"
#include "platform/host/SurfaceConvert.h"
#include "platform/host/sdl/SdlHost.h"
#include "tests/support/Images.h"
#include "tests/support/XServer.h"

namespace host {
namespace {

using base::COLORREF;
using base::PixelFormat;
using base::RGB;
using Kind = InputEvent::Kind;

constexpr int kWidth = 640, kHeight = 480;
// Looks at the server's screen or cursor, 50 ms apart, before giving up: a loaded machine may take
// a while to draw. Never a measure of speed.
constexpr int kAttempts = 60;

// The host opens `display` through SDL's X11 driver, whatever the session around the tests uses.
void UseX11Display(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
}

// A surface of any layout painted with colours every layout holds exactly.
class PaintedSurface {
public:
    explicit PaintedSurface(PixelFormat f)
        : format_(f), rowBytes_(int(base::RowBytes(f, kWidth))), bits_(std::size_t(rowBytes_) * kHeight) {
        if (base::IsIndexed(f))
            for (COLORREF c : kColours) table_.push_back(base::ToRgbQuad(c));
    }

    void Fill(const base::RECT& r, int colour) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) Put(x, y, colour);
    }

    SurfaceView View() const { return {bits_.data(), rowBytes_, kWidth, kHeight, format_, table_}; }
    void SetTableEntry(int index, COLORREF c) { table_[std::size_t(index)] = base::ToRgbQuad(c); }

    static constexpr COLORREF kColours[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                            RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};

private:
    void Put(int x, int y, int colour) {
        std::uint8_t* row = bits_.data() + std::size_t(kHeight - 1 - y) * std::size_t(rowBytes_);
        const auto& t = base::Traits(format_);
        if (t.indexed) {
            const int perByte = 8 / t.bits, shift = 8 - t.bits * (x % perByte + 1);
            auto& b = row[x / perByte];
            b = std::uint8_t((b & ~(((1 << t.bits) - 1) << shift)) | (colour << shift));
            return;
        }
        const COLORREF c = kColours[colour];
        // Every channel is 0 or 255: its field is all zeros or all ones.
        std::uint32_t v = 0;
        if (base::GetRValue(c)) v |= t.redMask;
        if (base::GetGValue(c)) v |= t.greenMask;
        if (base::GetBValue(c)) v |= t.blueMask;
        for (int i = 0; i < t.bits / 8; ++i) row[x * (t.bits / 8) + i] = std::uint8_t(v >> (8 * i));
    }

    PixelFormat format_;
    int rowBytes_;
    std::vector<std::uint8_t> bits_;
    std::vector<base::RGBQUAD> table_;
};

struct SdlCase {
    const char* name;
    int depth;                            // of the X server
    std::optional<PixelFormat> forced;    // SdlOptions::format
    PixelFormat storage;                  // what Screen() must say
    int bitsPixel;
    int planes = 1;                       // asked for (SdlOptions) and reported
};

void PrintTo(const SdlCase& c, std::ostream* os) { *os << c.name; }

class SdlHostTest : public ::testing::TestWithParam<SdlCase> {
protected:
    void SetUp() override {
        if (!support::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        server_ = std::make_unique<support::XServer>(kWidth, kHeight, GetParam().depth);
        UseX11Display(server_->Display());
        SdlOptions options;
        options.format = GetParam().forced;
        if (GetParam().planes != 1) {
            options.planes = GetParam().planes;
            options.bitsPixel = GetParam().bitsPixel;
        }
        options.title = kTitle;
        host_ = std::make_unique<SdlHost>(options);
    }
    // The window appears with the first present, as on the real desktop, which presents at once.
    void Map() {
        PaintedSurface black(host_->Screen().storage);
        host_->Present(black.View(), {0, 0, kWidth, kHeight});
    }
    // Whether a window of ours is on the server's screen (xdotool finds none: exit code 1).
    bool WindowShown() const { return server_->Run({"xdotool", "search", "--onlyvisible", "--name", kTitle}) == 0; }
    static constexpr const char* kTitle = "sdl-host-test";
    void TearDown() override {
        host_.reset();
        server_.reset();
    }

    // The screen once it shows `want` at `at`; the server may take a moment to draw.
    RgbImage ScreenshotShowing(base::POINT at, COLORREF want) {
        RgbImage shot;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            shot = server_->Screenshot();
            if (shot.width == kWidth && shot.height == kHeight && shot.Pixel(at.x, at.y) == want) break;
            SDL_Delay(50);
        }
        return shot;
    }

    // The screen once it shows all of `want`; the server may take a moment to draw all of it.
    RgbImage ScreenshotShowing(const RgbImage& want) {
        RgbImage shot;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            shot = server_->Screenshot();
            if (shot == want) break;
            SDL_Delay(50);
        }
        return shot;
    }

    // Input events until `count` have arrived or a generous safety limit has passed.
    std::vector<InputEvent> Collect(std::size_t count, bool (*wanted)(const InputEvent&)) {
        std::vector<InputEvent> got;
        const auto limit = base::Clock().NowNs() + 10'000'000'000;
        while (got.size() < count && base::Clock().NowNs() < limit) {
            host_->WaitForInput(limit);
            while (auto e = host_->PollInput()) {
                if (wanted(*e)) got.push_back(*e);
            }
        }
        return got;
    }

    std::unique_ptr<support::XServer> server_;
    std::unique_ptr<SdlHost> host_;
};

TEST_P(SdlHostTest, ScreenIsTheServersSizeInTheExpectedFormat) {
    const ScreenSpec s = host_->Screen();
    EXPECT_EQ(s.width, kWidth);
    EXPECT_EQ(s.height, kHeight);
    EXPECT_EQ(s.storage, GetParam().storage);
    EXPECT_EQ(s.planes, GetParam().planes);
    EXPECT_EQ(s.bitsPixel, GetParam().bitsPixel);
    EXPECT_EQ(host_->DesktopColor(), std::optional<COLORREF>(RGB(0, 0, 0))) << "the show's black, not a desktop colour";
}

TEST_P(SdlHostTest, TheWindowAppearsWithTheFirstPresent) {
    EXPECT_FALSE(WindowShown());
    Map();
    bool shown = false;
    for (int attempt = 0; attempt < kAttempts && !shown; ++attempt) {
        shown = WindowShown();
        if (!shown) SDL_Delay(50);
    }
    EXPECT_TRUE(shown);
}

TEST_P(SdlHostTest, PresentShowsTheSurfaceAndThenOnlyTheDirtyArea) {
    PaintedSurface surface(host_->Screen().storage);
    // Quadrants red, green / blue, white, and a yellow strip along the top: upside down or
    // mirrored output shows.
    surface.Fill({0, 0, 320, 240}, 1);
    surface.Fill({320, 0, 640, 240}, 2);
    surface.Fill({0, 240, 320, 480}, 3);
    surface.Fill({320, 240, 640, 480}, 4);
    surface.Fill({0, 0, 640, 8}, 5);
    host_->Present(surface.View(), {0, 0, kWidth, kHeight});

    const auto red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255),
               yellow = RGB(255, 255, 0), cyan = RGB(0, 255, 255);
    // What the display shows, all of it; `shown` is the area presented since everything turned cyan.
    auto expected = [&](base::RECT shown) {
        return support::MakeImage(kWidth, kHeight, [&](int x, int y) {
            if (base::PtInRect(shown, {x, y})) return cyan;
            if (y < 8) return yellow;
            if (y < 240) return x < 320 ? red : green;
            return x < 320 ? blue : white;
        });
    };
    EXPECT_TRUE(support::SameImage(std::string(GetParam().name) + "_full", ScreenshotShowing(expected({})), expected({})));

    // Everything turns cyan in the surface, but only a rectangle across the middle is presented.
    surface.Fill({0, 0, 640, 480}, 6);
    host_->Present(surface.View(), {300, 200, 340, 250});
    const RgbImage dirty = expected({300, 200, 340, 250});
    EXPECT_TRUE(support::SameImage(std::string(GetParam().name) + "_dirty", ScreenshotShowing(dirty), dirty));
}

// Screens with a colour table.
class SdlPaletteTest : public SdlHostTest {};

TEST_P(SdlPaletteTest, AChangedColourTableRecoloursTheWholeWindow) {
    PaintedSurface surface(host_->Screen().storage);
    surface.Fill({0, 0, kWidth, kHeight}, 1);
    host_->Present(surface.View(), {0, 0, kWidth, kHeight});
    ASSERT_EQ(ScreenshotShowing({5, 5}, RGB(255, 0, 0)).Pixel(5, 5), RGB(255, 0, 0));
    surface.SetTableEntry(1, RGB(0, 255, 0));
    host_->Present(surface.View(), {0, 0, 1, 1});
    const auto shot = ScreenshotShowing({600, 400}, RGB(0, 255, 0));
    EXPECT_EQ(shot.Pixel(600, 400), RGB(0, 255, 0));
    EXPECT_EQ(shot.Pixel(0, 0), RGB(0, 255, 0));
}

TEST_P(SdlHostTest, PresentRejectsASurfaceThatIsNotTheScreen) {
    PaintedSurface surface(host_->Screen().storage);
    SurfaceView wrongFormat = surface.View();
    wrongFormat.format = wrongFormat.format == PixelFormat::Bgrx32 ? PixelFormat::Rgb565 : PixelFormat::Bgrx32;
    wrongFormat.rowBytes = int(base::RowBytes(PixelFormat::Bgrx32, kWidth));  // long enough for either
    std::vector<std::uint8_t> big(std::size_t(wrongFormat.rowBytes) * kHeight);
    wrongFormat.bits = big.data();
    EXPECT_THROW(host_->Present(wrongFormat, {0, 0, 10, 10}), base::Exception);
    SurfaceView smaller = surface.View();
    smaller.height = kHeight - 1;
    EXPECT_THROW(host_->Present(smaller, {0, 0, 10, 10}), base::Exception);
    EXPECT_NO_THROW(host_->Present(surface.View(), {0, 0, 10, 10}));
}

TEST_P(SdlHostTest, AnUncoveredPartIsShownAgain) {
    PaintedSurface surface(host_->Screen().storage);
    surface.Fill({0, 0, kWidth, kHeight}, 2);
    host_->Present(surface.View(), {0, 0, kWidth, kHeight});
    ASSERT_EQ(ScreenshotShowing({150, 150}, RGB(0, 255, 0)).Pixel(150, 150), RGB(0, 255, 0));

    server_->CoverAndUncover(100, 100, 200, 150);
    // Nobody has redrawn yet: the other window's black stays where it was.
    ASSERT_EQ(ScreenshotShowing({150, 150}, RGB(0, 0, 0)).Pixel(150, 150), RGB(0, 0, 0));
    // The host redraws from its last frame when it next looks at its events.
    RgbImage shot;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        while (host_->PollInput()) {
        }
        shot = server_->Screenshot();
        if (shot.Pixel(150, 150) == RGB(0, 255, 0)) break;
        SDL_Delay(50);
    }
    EXPECT_EQ(shot.Pixel(150, 150), RGB(0, 255, 0));
    EXPECT_EQ(shot.Pixel(299, 249), RGB(0, 255, 0));
}

TEST_P(SdlHostTest, KeysArriveAsVirtualKeysWithModifiers) {
    Map();
    ASSERT_EQ(server_->Run({"xdotool", "key", "Escape"}), 0);
    ASSERT_EQ(server_->Run({"xdotool", "key", "shift+a"}), 0);
    const auto keys = Collect(6, [](const InputEvent& e) { return e.kind == Kind::KeyDown || e.kind == Kind::KeyUp; });
    // xdotool lets go of the keys in the order it pressed them.
    const std::vector<InputEvent> want = {KeyDownEvent(vk::Escape), KeyUpEvent(vk::Escape),
                                          KeyDownEvent(vk::Shift, {.shift = true}), KeyDownEvent('A', {.shift = true}),
                                          KeyUpEvent(vk::Shift), KeyUpEvent('A')};
    ASSERT_EQ(keys.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(keys[i].kind, want[i].kind) << i;
        EXPECT_EQ(keys[i].virtualKey, want[i].virtualKey) << i;
        EXPECT_EQ(keys[i].shift, want[i].shift) << i;
        EXPECT_FALSE(keys[i].control) << i;
        EXPECT_FALSE(keys[i].alt) << i;
    }
}

TEST_P(SdlHostTest, MouseArrivesInScreenPixels) {
    Map();
    ASSERT_EQ(server_->Run({"xdotool", "mousemove", "123", "45"}), 0);
    ASSERT_EQ(server_->Run({"xdotool", "click", "3"}), 0);
    const auto got = Collect(2, [](const InputEvent& e) { return e.kind == Kind::MouseDown || e.kind == Kind::MouseUp; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, Kind::MouseDown);
    EXPECT_EQ(got[1].kind, Kind::MouseUp);
    for (const auto& e : got) {
        EXPECT_EQ(e.button, 3);
        EXPECT_EQ(e.position, (base::POINT{123, 45}));
    }
}

TEST_P(SdlHostTest, CursorHidesAndShows) {
    Map();
    // The server applies a cursor change when it gets to it.
    auto blankBecomes = [&](bool want) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (server_->CursorIsBlank() == want) return true;
            SDL_Delay(50);
        }
        return false;
    };
    EXPECT_TRUE(host_->CursorVisible());
    EXPECT_TRUE(blankBecomes(false)) << "no visible cursor at start";
    host_->SetCursorVisible(false);
    EXPECT_FALSE(host_->CursorVisible());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_TRUE(blankBecomes(true)) << "the X server still draws a cursor";
    host_->SetCursorVisible(true);
    EXPECT_TRUE(host_->CursorVisible());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_TRUE(blankBecomes(false)) << "the cursor did not come back";
}

TEST_P(SdlHostTest, QuitAndWindowCloseEachGiveOneQuit) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    int quits = 0;
    while (auto e = host_->PollInput()) quits += e->kind == Kind::Quit;
    EXPECT_EQ(quits, 2);
}

TEST_P(SdlHostTest, SimulatedClockJumpsToTheDeadline) {
    base::SimulatedClock clock(1000);
    base::ClockScope scope(clock);
    while (host_->PollInput()) {
    }  // the pointer's first position
    EXPECT_TRUE(host_->WaitForInput(7'000'000'000));
    EXPECT_EQ(clock.Peek(), 7'000'000'000);
}

// A wait with no deadline ends on a wake from another thread, also one taken from SDL's queue by
// an earlier poll, and the wake gives no input of its own.
TEST_P(SdlHostTest, AWakeFromAnotherThreadEndsAWaitWithoutDeadline) {
    while (host_->PollInput()) {
    }
    std::thread([this] { host_->Wake(); }).join();
    EXPECT_TRUE(host_->WaitForInput(base::kNoDeadline));
    EXPECT_FALSE(host_->PollInput());
    std::thread([this] { host_->Wake(); }).join();
    EXPECT_FALSE(host_->PollInput());
    EXPECT_TRUE(host_->WaitForInput(base::kNoDeadline));
}

TEST_P(SdlHostTest, OnlyOneHostAtATime) {
    try {
        SdlHost second;
        FAIL() << "a second host opened";
    } catch (const base::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot open the display: ", 0), 0u) << e.what();
    }
}

const SdlCase kDepth24{"Depth24", 24, std::nullopt, PixelFormat::Bgrx32, 32};
const SdlCase kDepth16{"Depth16", 16, std::nullopt, PixelFormat::Rgb565, 16};
const SdlCase kIndexed8{"Depth24Indexed8", 24, PixelFormat::Indexed8, PixelFormat::Indexed8, 8};
const SdlCase kIndexed4{"Depth24Indexed4", 24, PixelFormat::Indexed4, PixelFormat::Indexed4, 1, 4};  // 4 planes of 1 bit
const SdlCase kRgb555{"Depth24Rgb555", 24, PixelFormat::Rgb555, PixelFormat::Rgb555, 16};
const SdlCase kBgr24{"Depth16Bgr24", 16, PixelFormat::Bgr24, PixelFormat::Bgr24, 24};
const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Servers, SdlHostTest, ::testing::Values(kDepth24, kDepth16, kIndexed8, kIndexed4, kRgb555, kBgr24),
                         kCaseName);
INSTANTIATE_TEST_SUITE_P(Servers, SdlPaletteTest, ::testing::Values(kIndexed8, kIndexed4), kCaseName);

// X errors met while a host is open. An event sent to a window that is gone is what SDL's own wake
// of a wait meets when the window is destroyed first (a clean run then ended with exit code 1):
// it costs nothing. Any other error is still fatal, as Xlib makes it.
struct XErrorCase {
    const char* name;
    bool sendEvent;  // else map the vanished window
    bool fatal;
};

void PrintTo(const XErrorCase& c, std::ostream* os) { *os << c.name; }

class SdlHostXErrors : public ::testing::TestWithParam<XErrorCase> {};

TEST_P(SdlHostXErrors, OnlyASendToAVanishedWindowIsForgiven) {
    if (!support::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    support::XServer server(kWidth, kHeight, 24);
    UseX11Display(server.Display());
    const XErrorCase c = GetParam();
    const auto exit = [c](int status) {
        return WIFEXITED(status) && (WEXITSTATUS(status) != 0) == c.fatal;
    };
    EXPECT_EXIT(
        {
            SdlHost host;
            ::Display* other = XOpenDisplay(server.Display().c_str());
            if (!other) std::_Exit(2);
            const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
            XDestroyWindow(other, gone);
            if (c.sendEvent) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = gone;
                e.xclient.format = 8;
                XSendEvent(other, gone, False, NoEventMask, &e);
            } else {
                XMapWindow(other, gone);
            }
            XSync(other, False);
            std::_Exit(0);
        },
        exit, c.fatal ? "BadWindow" : "");
}

INSTANTIATE_TEST_SUITE_P(Errors, SdlHostXErrors,
                         ::testing::Values(XErrorCase{"SendEvent", true, false}, XErrorCase{"MapWindow", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SdlHostNoDisplay, APaletteServerIsRefusedWithAReason) {
    if (!support::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    support::XServer server(kWidth, kHeight, 8);
    UseX11Display(server.Display());
    try {
        SdlHost host;
        FAIL() << "opened an 8-bit pseudo-colour display";
    } catch (const base::Exception& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("cannot open the display: ", 0), 0u) << m;
        EXPECT_NE(m.find("not supported"), std::string::npos) << m;
    }
}

TEST(SdlHostNoDisplay, ConstructorSaysTheDisplayCannotBeOpened) {
    UseX11Display(":59999");  // no server there
    try {
        SdlHost host;
        FAIL() << "opened a display that does not exist";
    } catch (const base::Exception& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("cannot open the display: ", 0), 0u) << m;
        EXPECT_GT(m.size(), std::string("cannot open the display: ").size()) << "no reason given";
    }
}

}  // namespace
}  // namespace host
