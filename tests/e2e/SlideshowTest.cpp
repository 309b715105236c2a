// The slideshow as a user meets it: the real binary, full screen on a private X server, its Data
// folder made here. Screenshots are read back pixel by pixel.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/XServer.h"
#include "tests/vcl/graphics/JpegFiles.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using host::test::XServer;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 480;

// A copy of the binary in a folder of its own, so each test has its own Data beside it.
class Show {
public:
    // The process id and the counter together keep the folders of parallel test runs, and of
    // several shows in one run, apart. A folder left behind by an earlier process with the same id
    // is emptied first.
    Show() {
        folder_ = fs::temp_directory_path() / ("slideshow-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Data");
        fs::copy_file(SLIDESHOW_BINARY, folder_ / "slideshow");
    }
    // The child is killed and reaped before its folder is removed, so nothing is still using the
    // files underneath.
    ~Show() {
        Stop();
        fs::remove_all(folder_);
    }

    void AddSlide(const std::string& name, int w, int h, vcl::test::Rgb color) {
        vcl::test::WriteTempFile((folder_ / "Data").string(), name, vcl::test::FlatJpeg(w, h, color));
    }
    // Written in binary, so callers spell out each \r\n themselves; a second call replaces the
    // whole text.
    void SetOptions(const std::string& text) { std::ofstream(folder_ / "Data" / "Options.opt", std::ios::binary) << text; }

    void Start(const XServer& x) {
        std::vector<std::string> env;
        // The inherited DISPLAY is dropped, not just followed by a second one: with duplicates a
        // lookup usually finds the first, and the show would open on the developer's own screen.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
        env.push_back("DISPLAY=" + x.Display());
        // SDL's dummy driver lets the show run on a machine without a sound device.
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        // Pointers are taken only after the last push_back, because a growing vector moves its
        // strings and would leave earlier pointers dangling.
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        const std::string bin = (folder_ / "slideshow").string();
        char* argv[] = {const_cast<char*>(bin.c_str()), nullptr};
        ASSERT_EQ(::posix_spawn(&pid_, bin.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    }

    // The exit code once the program has ended by itself within `seconds`; none if still running.
    std::optional<int> WaitExit(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            int status = 0;
            // WNOHANG makes this a poll. A successful call reaps the child, so its status can be
            // had only once, and pid_ is cleared to keep Stop from signalling a number the system
            // may have given to another process.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // Death by signal is reported as a shell does it: signal 11 gives 139, so a crash
                // can't pass for exit code 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Unlike Stop, a timeout leaves the child running, so the caller can wait again.
        return std::nullopt;
    }

    void Stop() {
        // The test for a positive pid matters: kill with -1 would signal every process the user is
        // allowed to signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    static inline int counter_ = 0;
    fs::path folder_;
    pid_t pid_ = -1;
};

// JPEG is lossy, so a flat colour may come back slightly off. For 255 the values 243 to 255 pass,
// for 0 the values 0 to 12, which still keeps the test colours well apart.
bool Near(std::uint8_t a, int b) { return std::abs(int(a) - b) <= 12; }

struct Colour {
    int r, g, b;
};
bool Is(const host::RgbImage& shot, int x, int y, Colour c) {
    const auto p = shot.Pixel(x, y);
    return Near(base::GetRValue(p), c.r) && Near(base::GetGValue(p), c.g) && Near(base::GetBValue(p), c.b);
}
constexpr Colour kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// Screenshots until `ready` holds for one, or `seconds` pass.
std::optional<host::RgbImage> WaitForScreen(const XServer& x, double seconds, const std::function<bool(const host::RgbImage&)>& ready) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        host::RgbImage shot = x.Screenshot();
        // The very shot that satisfied the condition is returned, so later checks look at the same
        // frame and not at a newer one.
        if (ready(shot)) return shot;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

TEST(Slideshow, ShowsTheFirstSlideFittedAndCentredOnBlackThenEndsByItself) {
    XServer x(kWidth, kHeight, 24);
    Show show;
    // 1000 x 500 on 640 x 480: 640 x 320 at top 80.
    show.AddSlide("wide.jpg", 1000, 500, {255, 0, 0});
    show.SetOptions("x\r\n1000\r\nx\r\n3000\r\n");
    show.Start(x);
    auto shot = WaitForScreen(x, 15, [](const host::RgbImage& s) { return Is(s, kWidth / 2, kHeight / 2, kRed); });
    ASSERT_TRUE(shot) << "the slide never appeared";
    // The slide covers rows 80 to 399. Rows 78 and 401 lie just outside and 82 and 397 just
    // inside, leaving a little room for blending at the edges; columns 0 and 639 prove that it
    // fills the whole width.
    for (int px : {0, 5, 320, 634, 639}) {
        EXPECT_TRUE(Is(*shot, px, 78, kBlack)) << px;
        EXPECT_TRUE(Is(*shot, px, 82, kRed)) << px;
        EXPECT_TRUE(Is(*shot, px, 397, kRed)) << px;
        EXPECT_TRUE(Is(*shot, px, 401, kBlack)) << px;
    }
    EXPECT_TRUE(Is(*shot, 320, 0, kBlack));
    EXPECT_TRUE(Is(*shot, 320, 479, kBlack));
    const auto code = show.WaitExit(20);
    ASSERT_TRUE(code) << "the show did not end after its only slide";
    EXPECT_EQ(*code, 0);
}

TEST(Slideshow, ShowsTheSlidesInSortedOrder) {
    XServer x(kWidth, kHeight, 24);
    Show show;
    // Names and order of creation are chosen to tell sort rules apart: plain byte order puts
    // capitals first and would give A, C, b, seen as "RBG", and creation order would give "GRB".
    // Only an order that ignores case gives "RGB".
    show.AddSlide("b.JPG", 64, 48, {0, 255, 0});
    show.AddSlide("A.jpg", 64, 48, {255, 0, 0});
    show.AddSlide("C.jpg", 64, 48, {0, 0, 255});
    show.SetOptions("x\r\n0\r\nx\r\n1500\r\n1500\r\n1500\r\n");
    show.Start(x);
    std::vector<char> seen;
    const auto end = Clock::now() + std::chrono::seconds(25);
    std::optional<int> code;
    // The short wait doubles as the check for the end: it polls once, sleeps 50 ms and returns
    // empty while the show runs. The loop stops as soon as there is an exit code.
    while (Clock::now() < end && !(code = show.WaitExit(0.01))) {
        const host::RgbImage shot = x.Screenshot();
        // Black or a mixture of two slides matches none of the three and counts as 0, which is not
        // recorded.
        char c = Is(shot, 320, 240, kRed) ? 'R' : Is(shot, 320, 240, kGreen) ? 'G' : Is(shot, 320, 240, kBlue) ? 'B' : 0;
        // Only a change of colour is recorded, so a slide caught in many shots counts once, while
        // one that came back later would show up again, as in "RGR".
        if (c && (seen.empty() || seen.back() != c)) seen.push_back(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "RGB") << "A.jpg, b.JPG, C.jpg";
    ASSERT_TRUE(code) << "the show did not end after its last slide";
    EXPECT_EQ(*code, 0);
}

TEST(Slideshow, EscEndsTheShowAndThePointerIsHidden) {
    XServer x(kWidth, kHeight, 24);
    Show show;
    show.AddSlide("only.jpg", 64, 64, {0, 0, 255});
    show.SetOptions("x\r\n1000\r\nx\r\n600000\r\n");
    show.Start(x);
    ASSERT_TRUE(WaitForScreen(x, 15, [](const host::RgbImage& s) { return Is(s, 320, 240, kBlue); }));
    // Moving the pointer puts it over the show at a known place; the pause gives the show time to
    // handle the move before the cursor is read.
    ASSERT_EQ(x.Run("xdotool mousemove 300 200"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The pointer over the show is an empty image.
    Display* display = XOpenDisplay(x.Display().c_str());
    ASSERT_NE(display, nullptr);
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    ASSERT_NE(cursor, nullptr);
    int visible = 0;
    // XFixes delivers ARGB pixels with alpha in the top byte, so a pixel counts as visible as soon
    // as it is not fully transparent, whatever its colour.
    for (int i = 0; i < cursor->width * cursor->height; ++i) visible += (cursor->pixels[i] >> 24) != 0;
    EXPECT_EQ(visible, 0) << "cursor " << cursor->width << "x" << cursor->height;
    XFree(cursor);
    XCloseDisplay(display);

    ASSERT_EQ(x.Run("xdotool key Escape"), 0);
    const auto code = show.WaitExit(10);
    ASSERT_TRUE(code) << "Esc did not end the show";
    EXPECT_EQ(*code, 0);
}

TEST(Slideshow, WithoutADisplayItSaysSoAndFails) {
    // No server answers on this display.
    const std::string command = std::string("env DISPLAY=:987 SDL_VIDEODRIVER=x11 ") + SLIDESHOW_BINARY + " 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    // The output has been read to its end by now, so the child can't be stuck on a full pipe while
    // pclose waits for it. The result has the form of a waitpid status and needs the W macros.
    const int status = ::pclose(out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(text.find("display"), std::string::npos) << text;
}

}  // namespace
