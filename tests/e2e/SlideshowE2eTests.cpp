// The real binary on a private X server: the first slide fitted and centred on black, the slides
// in order, the end by itself with exit code 0, Esc, the hidden pointer, and no display at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "tests/support/JpegEncoder.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XServer.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using host::RgbImage;
using support::Process;
using support::SleepMs;
using support::Spawn;
using support::WaitExit;
constexpr int kW = 640, kH = 480;

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteJpeg(const std::string& path, int w, int h, std::uint32_t rgb) {
    support::JpegRecipe recipe;
    recipe.width = w;
    recipe.height = h;
    recipe.quality = 95;
    recipe.subsampleChroma = true;
    recipe.pixel = [rgb](int, int) {
        return std::array<std::uint8_t, 4>{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 0};
    };
    const std::vector<std::uint8_t> bytes = support::EncodeJpeg(recipe);
    std::ofstream f(path, std::ios::binary);
    ASSERT_TRUE(f) << path;
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 16) return false;
    return true;
}

// A folder with a copy of the binary (the show looks for Data beside its own file) and Data.
class ShowFolder {
public:
    ShowFolder() {
        fs::copy_file(SLIDESHOW_BINARY, Binary());
        temp_.Folder("Data");
    }
    std::string Binary() const { return temp_ / "slideshow"; }
    std::string Data(const std::string& name) const { return temp_ / ("Data/" + name); }
    void Options(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        temp_.File("Data/Options.opt", text);
    }
    std::string Folder() const { return temp_.Path(); }

private:
    support::TempFolder temp_{"slideshow-e2e"};
};

class SlideshowE2e : public ::testing::Test {
protected:
    virtual int Depth() const { return 24; }
    void SetUp() override {
        try {
            x = std::make_unique<support::XServer>(kW, kH, Depth());
        } catch (const std::runtime_error& e) {
            GTEST_SKIP() << "Xvfb could not be started: " << e.what();
        }
    }
    // SDL's dummy sound output unless the test names another (disk: a file of what was played).
    Process Start(std::vector<std::string> audio = {"SDL_AUDIODRIVER=dummy"}) { return StartAt(show.Binary(), std::move(audio)); }
    // The same, started as `binary` (a link to the show, say).
    Process StartAt(const std::string& binary, std::vector<std::string> audio = {"SDL_AUDIODRIVER=dummy"}) {
        // A sanitizer build of the show still checks memory errors, but not leaks at exit: the
        // display stack under SDL (D-Bus, the X and GL drivers) keeps allocations of its own to
        // the end. Our own code's leaks are checked in-process by the app tests.
        std::vector<std::string> env{"DISPLAY=" + x->Display(), "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
        env.insert(env.end(), audio.begin(), audio.end());
        return Spawn({binary}, env, show.Folder() + "/stderr.txt");
    }
    // A screenshot, or none when this capture failed (the caller polls again).
    std::optional<RgbImage> Grab() const {
        try {
            return x->Screenshot();
        } catch (const std::runtime_error&) {
            return std::nullopt;
        }
    }
    // Polls screenshots until the centre shows a colour near `rgb`; the shot that did.
    std::optional<RgbImage> WaitForCentre(std::uint32_t rgb, int timeoutMs) {
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            if (auto s = Grab(); s && Near(s->Xrgb(kW / 2, kH / 2), rgb)) return s;
            SleepMs(100);
        }
        return std::nullopt;
    }
    std::unique_ptr<support::XServer> x;
    ShowFolder show;
};

TEST_F(SlideshowE2e, ShowsTheSlidesInOrderFittedOnBlackAndEndsByItself) {
    // 320 x 120 on 640 x 480: 640 x 240 at top 120.
    WriteJpeg(show.Data("a.jpg"), 320, 120, 0xE01010);
    WriteJpeg(show.Data("B.jpg"), 64, 64, 0x10E010);
    WriteJpeg(show.Data("c.jpg"), 64, 48, 0x1010E0);
    show.Options({"x", "1", "y", "2500", "2500", "2500"});
    // The server's own pointer shows before the show starts (so "hidden" below means something).
    ASSERT_EQ(x->Run({"xdotool", "mousemove", "300", "200"}), 0);
    EXPECT_EQ(x->CursorIsBlank(), std::optional<bool>(false));
    Process p = Start();

    auto first = WaitForCentre(0xE01010, 20000);
    ASSERT_TRUE(first) << ReadFile(p.stderrPath);
    struct Probe {
        int x, y;
        bool picture;
    };
    const Probe probes[] = {{320, 60, false}, {320, 119, false}, {320, 120, true}, {0, 240, true},
                            {639, 240, true}, {320, 359, true},  {320, 360, false}, {320, 470, false}};
    for (const Probe& pr : probes) {
        const std::uint32_t c = first->Xrgb(pr.x, pr.y);
        if (pr.picture) EXPECT_TRUE(Near(c, 0xE01010)) << pr.x << "," << pr.y << " " << std::hex << c;
        else EXPECT_EQ(c, 0u) << pr.x << "," << pr.y << " " << std::hex << c;
    }

    // The pointer over the show is hidden.
    ASSERT_EQ(x->Run({"xdotool", "mousemove", "300", "200"}), 0);
    std::optional<bool> hidden;
    for (int i = 0; i < 20 && hidden != true; ++i) {
        SleepMs(50);
        hidden = x->CursorIsBlank();
    }
    EXPECT_EQ(hidden, std::optional<bool>(true));

    // 64 x 64 on 640 x 480: 480 x 480 at left 80.
    auto second = WaitForCentre(0x10E010, 20000);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Xrgb(79, 240), 0u);
    EXPECT_TRUE(Near(second->Xrgb(80, 240), 0x10E010));
    EXPECT_TRUE(Near(second->Xrgb(559, 240), 0x10E010));
    EXPECT_EQ(second->Xrgb(560, 240), 0u);
    EXPECT_TRUE(WaitForCentre(0x1010E0, 20000));

    std::optional<int> code = WaitExit(p, 30000);
    ASSERT_TRUE(code) << "the show did not end by itself";
    EXPECT_EQ(*code, 0) << ReadFile(p.stderrPath);
}

TEST_F(SlideshowE2e, EscEndsTheShow) {
    WriteJpeg(show.Data("a.jpg"), 64, 48, 0xE0E010);
    WriteJpeg(show.Data("b.jpg"), 64, 48, 0x10E0E0);
    show.Options({"x", "1", "y", "600000"});
    Process p = Start();
    ASSERT_TRUE(WaitForCentre(0xE0E010, 20000)) << ReadFile(p.stderrPath);
    ASSERT_EQ(x->Run({"xdotool", "key", "Escape"}), 0);
    std::optional<int> code = WaitExit(p, 20000);
    ASSERT_TRUE(code) << "Esc did not end the show";
    EXPECT_EQ(*code, 0);
}

// SDL's disk driver writes what the output plays to a file, at the pace of a real device: 16-bit
// stereo at 48 kHz (the driver names no rate of its own).
TEST_F(SlideshowE2e, PlaysTheTwoTracksAtOnceAndEndsSilentAfterEsc) {
    WriteJpeg(show.Data("a.jpg"), 64, 48, 0xE0E010);
    WriteJpeg(show.Data("b.jpg"), 64, 48, 0x10E0E0);
    show.Options({"x", "1", "y", "600000"});
    support::WriteFile(show.Data("low.mp3"), support::ToneMp3({440, 30}));
    support::WriteFile(show.Data("high.mp3"), support::ToneMp3({660, 30, 22050, 1, 0.4, 64}));
    const std::string recording = show.Folder() + "/audio.raw";
    Process p = Start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording});
    ASSERT_TRUE(WaitForCentre(0xE0E010, 20000)) << ReadFile(p.stderrPath);
    // Let a second of sound reach the file.
    for (int waited = 0; waited < 20000 && (!fs::exists(recording) || fs::file_size(recording) < 48000 * 4); waited += 100)
        SleepMs(100);
    ASSERT_EQ(x->Run({"xdotool", "key", "Escape"}), 0);
    std::optional<int> code = WaitExit(p, 20000);
    ASSERT_TRUE(code) << "Esc did not end the show";
    EXPECT_EQ(*code, 0) << ReadFile(p.stderrPath);

    const std::string raw = ReadFile(recording);
    std::vector<std::int16_t> pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    const std::size_t frames = pcm.size() / 2;
    ASSERT_GT(frames, 48000u);
    // Somewhere in the first second both sound, on both channels.
    const std::size_t start = support::FirstSound(pcm, 2);
    ASSERT_LT(start, frames);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_GT(support::ToneLevel(pcm, 2, 48000, 440, start + 2400, 9600, ch), 0.25) << ch;
        EXPECT_GT(support::ToneLevel(pcm, 2, 48000, 660, start + 2400, 9600, ch), 0.25) << ch;
    }
    // The sound stopped with the show: the output's last buffer is silence.
    EXPECT_EQ(support::PeakOf(pcm, 2, frames - 1024, 1024), 0);
    EXPECT_GT(support::PeakOf(pcm, 2, start, 48000), 10000);
}

// No sound device at all: the error box says so, and the slides go on under it.
TEST_F(SlideshowE2e, WithoutASoundDeviceTheErrorBoxShowsAndTheShowGoesOn) {
    WriteJpeg(show.Data("a.jpg"), 64, 48, 0xE0E010);
    WriteJpeg(show.Data("b.jpg"), 64, 48, 0x10E0E0);
    show.Options({"x", "1", "y", "1500"});
    support::WriteFile(show.Data("low.mp3"), support::ToneMp3({440, 1}));
    Process p = Start({"SDL_AUDIODRIVER=nosuchdriver"});
    // The box is a window of its own on the screen, over black: some pixel that is neither black
    // nor a slide's colour (its face and text) appears in the middle of the screen.
    bool boxSeen = false;
    for (int waited = 0; waited < 20000 && !boxSeen; waited += 100) {
        if (auto s = Grab()) {
            const std::uint32_t c = s->Xrgb(kW / 2, kH / 2);
            boxSeen = c != 0 && !Near(c, 0xE0E010) && !Near(c, 0x10E0E0);
        }
        if (!boxSeen) SleepMs(100);
    }
    EXPECT_TRUE(boxSeen) << ReadFile(p.stderrPath);
    ASSERT_EQ(x->Run({"xdotool", "key", "Return"}), 0);
    // The timer ran under the box; closed, the show is on slide 2 (or ends after it by itself).
    EXPECT_TRUE(WaitForCentre(0x10E0E0, 20000));
    std::optional<int> code = WaitExit(p, 30000);
    ASSERT_TRUE(code) << "the show did not end by itself";
    EXPECT_EQ(*code, 0);
}

// Started through a symlink, the show takes the Data folder beside the real executable, not
// the one beside the link.
TEST_F(SlideshowE2e, FindsDataBesideTheRealExecutableThroughASymlink) {
    WriteJpeg(show.Data("a.jpg"), 64, 48, 0xE01010);
    show.Options({"x", "1", "y", "600000"});
    ShowFolder decoy;
    WriteJpeg(decoy.Data("a.jpg"), 64, 48, 0x10E010);
    fs::remove(decoy.Binary());
    fs::create_symlink(show.Binary(), decoy.Binary());
    Process p = StartAt(decoy.Binary());
    auto shot = WaitForCentre(0xE01010, 20000);
    EXPECT_TRUE(shot) << "not the real executable's slide: " << ReadFile(p.stderrPath);
    ASSERT_EQ(x->Run({"xdotool", "key", "Escape"}), 0);
    std::optional<int> code = WaitExit(p, 20000);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
}

// With no Data folder the start-up error box stands on the show's black, not on a desktop colour.
TEST_F(SlideshowE2e, AStartupErrorBoxStandsOnBlack) {
    fs::remove_all(show.Folder() + "/Data");
    Process p = Start();
    std::optional<RgbImage> box;
    for (int waited = 0; waited < 20000 && !box; waited += 100) {
        if (auto s = Grab(); s && s->Xrgb(kW / 2, kH / 2) != 0) box = s;
        else SleepMs(100);
    }
    ASSERT_TRUE(box) << "no error box: " << ReadFile(p.stderrPath);
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{kW - 3, 2}, std::pair{2, kH - 3}, std::pair{kW - 3, kH - 3}})
        EXPECT_EQ(box->Xrgb(x, y), 0u) << x << "," << y << " " << std::hex << box->Xrgb(x, y);
    ASSERT_EQ(x->Run({"xdotool", "key", "Return"}), 0);
    SleepMs(200);
    ASSERT_EQ(x->Run({"xdotool", "key", "Escape"}), 0);
    std::optional<int> code = WaitExit(p, 20000);
    ASSERT_TRUE(code) << "the show did not end after the box";
    EXPECT_EQ(*code, 0) << ReadFile(p.stderrPath);
}

// Only the program's own line: no display library may add one of its own (libwayland does,
// when it is tried without a runtime folder).
// The cross-fade on screens of 24 and 16 bits.
class CrossFadeE2e : public SlideshowE2e, public ::testing::WithParamInterface<int> {
protected:
    int Depth() const override { return GetParam(); }
};

int Channel(std::uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

// A 4 s fade between two flat slides: every screenshot taken during it shows a true mix of the
// two colours (the same share of the way from the first to the second in every channel, so no
// dip in brightness), and the trace says the fade lasted its 4 s.
TEST_P(CrossFadeE2e, AScreenshotMidFadeIsATrueMixAndTheFadeLastsItsTime) {
    constexpr std::uint32_t kFrom = 0xDC3C14, kTo = 0x1478DC;
    WriteJpeg(show.Data("a.jpg"), 64, 48, kFrom);
    WriteJpeg(show.Data("b.jpg"), 64, 48, kTo);
    show.Options({"x", "4000", "y", "1500", "1500"});
    const std::string trace = show.Folder() + "/trace.csv";
    Process p = Start({"SDL_AUDIODRIVER=dummy", "SLIDESHOW_FRAME_TRACE=" + trace});
    ASSERT_TRUE(WaitForCentre(kFrom, 20000)) << ReadFile(p.stderrPath);
    std::vector<std::uint32_t> mixes;
    for (int waited = 0; waited < 20000; waited += 50) {
        const auto shot = Grab();
        if (!shot) continue;
        const std::uint32_t c = shot->Xrgb(kW / 2, kH / 2);
        if (Near(c, kTo)) break;
        if (!Near(c, kFrom)) mixes.push_back(c);
        SleepMs(50);
    }
    ASSERT_GE(mixes.size(), 2u) << "screenshots during the fade";
    // A 5-6-5 screen holds 8 and 4 levels less than a byte, and JPEG moves a flat colour a little.
    const int tolerance = GetParam() == 16 ? 12 : 6;
    for (std::uint32_t c : mixes) {
        SCOPED_TRACE(testing::Message() << std::hex << c);
        // The share of the way, from the red channel, which moves most.
        const double t = double(Channel(c, 16) - Channel(kFrom, 16)) / (Channel(kTo, 16) - Channel(kFrom, 16));
        EXPECT_GT(t, 0.0);
        EXPECT_LT(t, 1.0);
        for (int shift : {0, 8, 16}) {
            const double expected = Channel(kFrom, shift) + t * (Channel(kTo, shift) - Channel(kFrom, shift));
            EXPECT_NEAR(Channel(c, shift), expected, tolerance) << "channel at bit " << shift;
        }
    }
    std::optional<int> code = WaitExit(p, 30000);
    ASSERT_TRUE(code) << "the show did not end by itself";
    EXPECT_EQ(*code, 0) << ReadFile(p.stderrPath);

    std::istringstream lines(ReadFile(trace));
    std::vector<std::array<double, 6>> frames;
    for (std::string line; std::getline(lines, line);) {
        std::array<double, 6> f{};
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]), 6) << line;
        frames.push_back(f);
    }
    ASSERT_GE(frames.size(), 2u);
    const auto& last = frames.back();
    EXPECT_EQ(last[1], last[2]) << "the after image ends the trace";
    EXPECT_EQ(last[2], GetParam() == 16 ? 32 : 255);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const auto& f) { return f[1] == f[2]; }), 1) << "one fade";
    EXPECT_NEAR(last[0], 4000, 80) << "the fade lasts its configured time, within 2 %";
    EXPECT_EQ(last[4], kW);
    EXPECT_EQ(last[5], kH);
}

INSTANTIATE_TEST_SUITE_P(Depths, CrossFadeE2e, ::testing::Values(24, 16),
                         [](const auto& info) { return std::to_string(info.param) + "bits"; });

TEST(SlideshowNoDisplay, SaysSoInOneLineAndFails) {
    ShowFolder show;
    WriteJpeg(show.Data("a.jpg"), 8, 8, 0x808080);
    Process p = Spawn({show.Binary()}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR="},
                      show.Folder() + "/stderr.txt");
    std::optional<int> code = WaitExit(p, 20000);
    ASSERT_TRUE(code) << "the show ran without a display";
    EXPECT_NE(*code, 0);
    const std::string err = ReadFile(show.Folder() + "/stderr.txt");
    EXPECT_EQ(err.rfind("slideshow: cannot open the display", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace e2e
