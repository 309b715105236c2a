/*
 * Stages a folder of slides and options, runs the slideshow over it and records what happened.
 * Tests add files and keys first, then call Run, which takes the start time, queues a closing Esc
 * and hands observer callbacks to the program. Those callbacks note the start-up state and the
 * end, while the host's idle hook polls for error boxes and a changed selection. All recorded
 * times come from one simulated clock, counted from that start. The small helpers at the end
 * compare times and colours within the tolerances that fades and JPEG coding need.
 */
#include "tests/app/ShowHarness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/host/Events.h"
#include "platform/kernel/Directory.h"
#include "platform/kernel/Paths.h"
#include "platform/user/User.h"
#include "tests/support/JpegEncoder.h"

namespace app::test {

// The pixel function ignores its coordinates, so the picture is one flat colour and a test can
// judge a slide by a single pixel. It returns four values whatever the number of components.
std::vector<std::uint8_t> MakeJpeg(const JpegRecipe& recipe) {
    support::JpegRecipe r;
    r.width = recipe.width;
    r.height = recipe.height;
    r.components = recipe.components;
    r.progressive = recipe.progressive;
    r.quality = 95;
    r.subsampleChroma = true;
    // Gray takes the red value; CMYK is stored inverted, as the common writers do, with no black.
    const Rgb c = recipe.color;
    r.pixel = [c](int, int) { return std::array<std::uint8_t, 4>{c.r, c.g, c.b, 255}; };
    return support::EncodeJpeg(r);
}

std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> jpeg, int width, int height) {
    // The search begins behind the two bytes FF D8, and its bound keeps i + 8, the last byte
    // written, inside the file.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        // C0 opens a baseline frame and C2 a progressive one, the two kinds MakeJpeg is asked for.
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // Marker, length and precision take five bytes; then come height and width, high byte
            // first. 20000 is 0x4E20, stored as 4E 20. Each has 16 bits, so 65535 is the most that
            // can be claimed.
            jpeg[i + 5] = std::uint8_t(height >> 8), jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8), jpeg[i + 8] = std::uint8_t(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

host::ScreenSpec ScreenOf(int width, int height, base::PixelFormat storage, int bits) {
    host::ScreenSpec s;
    s.width = width;
    s.height = height;
    s.storage = storage;
    s.bitsPixel = bits;
    return s;
}

namespace {
// One slot for the whole process, so harnesses must live one after another: a second would replace
// the first one's executable name.
std::unique_ptr<kernel::ModuleFileNameScope> g_exe;
}  // namespace

ShowHarness::ShowHarness(int screenWidth, int screenHeight) : ShowHarness(ScreenOf(screenWidth, screenHeight)) {}

// Members are built in the order of their declaration: the temporary folder before its path is
// taken, the clock and its scope before the host.
ShowHarness::ShowHarness(const host::ScreenSpec& screen) : folder_(temp_.Path() + "/"), clockScope_(clock_), host_(screen) {
    g_exe = std::make_unique<kernel::ModuleFileNameScope>(folder_ + "slideshow");
    host_.SetIdleHook([this] { Idle(); });
}

// The global would otherwise outlive the temporary folder its path points into; the members go
// only after this body.
ShowHarness::~ShowHarness() { g_exe.reset(); }

void ShowHarness::MakeDataFolder() { temp_.Folder("Data"); }

void ShowHarness::AddFile(const std::string& name, const std::vector<std::uint8_t>& bytes) { temp_.File("Data/" + name, bytes); }

void ShowHarness::AddText(const std::string& name, const std::string& text) {
    AddFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void ShowHarness::AddSlide(const std::string& name, const JpegRecipe& recipe) { AddFile(name, MakeJpeg(recipe)); }

void ShowHarness::Options(const std::vector<std::string>& lines) {
    std::string text;
    // The last line gets its CR LF too: "x", "1" becomes x CR LF 1 CR LF.
    for (const std::string& l : lines) text += l + "\r\n";
    AddText("Options.opt", text);
}

void ShowHarness::PressAt(double ms, int virtualKey, host::Modifiers m) {
    // Milliseconds become nanoseconds, counted from the clock's present reading. That equals the
    // start of the show when Run follows with the clock unmoved. 2500 presses at 2.5 s and
    // releases 1 ms later.
    const std::int64_t at = clock_.Peek() + std::int64_t(ms * 1e6);
    host_.Schedule(at, host::KeyDownEvent(virtualKey, m));
    host_.Schedule(at + 1'000'000, host::KeyUpEvent(virtualKey, m));
}

// Boxes come first, so one that opens before there is a form is still answered. A box left open
// until answerBoxesAtMs does not hold up the slide check below, so changes behind it are recorded.
void ShowHarness::Idle() {
    // A fade that failed half-way told no last frame.
    clock_.SetAutoStep(0);
    if (user::HWND box = user::FindWindow("#32770", nullptr)) {
        // An open box is found again at every idle moment; remembering its handle records it once.
        if (box != lastBox_) {
            lastBox_ = box;
            Box b{NowMs(), user::GetWindowText(box), ""};
            for (user::HWND child : user::EnumChildWindows(box))
                if (user::GetClassName(child) == "Static") b.text = user::GetWindowText(child);
            boxes_.push_back(b);
        }
        if (NowMs() >= answerBoxesAtMs) {
            // Forgotten before Enter is sent, so that a later box counts as new even if it gets
            // the same handle.
            lastBox_ = nullptr;
            host_.InjectKey(host::vk::Return);
            return;
        }
    }
    if (!Form1 || !Form1->FileListBox1) return;
    const int index = Form1->FileListBox1->ItemIndex();
    // lastIndex_ starts at -3, which no selection has, so the first look counts as a change even
    // if nothing is selected (-1).
    if (index == lastIndex_) return;
    lastIndex_ = index;
    changes_.push_back({NowMs(), index});
    if (atSlide) atSlide(index);
}

int ShowHarness::Run(double limitMs) {
    start_ = clock_.Peek();
    limitNs_ = start_ + std::int64_t(limitMs * 1e6);
    // Queued before the show starts, so even a show whose timer never runs comes to an end.
    host_.Schedule(limitNs_, host::KeyDownEvent(host::vk::Escape));
    host_.Schedule(limitNs_ + 1'000'000, host::KeyUpEvent(host::vk::Escape));
    RunObserver observer;
    // Copied before the loop runs, because later ticks move the interval and the selection on.
    // afterStartup comes last and can already read the filled state.
    observer.afterCreate = [this] {
        StartupState& s = startup_;
        s.intervalLine = IntervalLine;
        s.appFolder = AppFolder;
        s.interval = Form1->Timer1->Interval();
        s.crossFade = Form1->Transition1->Milliseconds();
        s.timerEnabled = Form1->Timer1->Enabled();
        s.count = Form1->FileListBox1->Count();
        s.index = Form1->FileListBox1->ItemIndex();
        s.memoLines = Form1->Memo1->Lines()->Count();
        s.imageCursor = Form1->Image1->Cursor();
        s.formOpaque = Form1->ControlStyle().Contains(vcl::TControlStyleFlag::csOpaque);
        s.cwd = kernel::GetCurrentDirectory();
        s.left = Form1->Left(), s.top = Form1->Top(), s.width = Form1->Width(), s.height = Form1->Height();
        s.imageWidth = Form1->Image1->Width(), s.imageHeight = Form1->Image1->Height();
        if (afterStartup) afterStartup();
    };
    observer.framePresented = [this](const effects::TTEPresentedFrame& frame) {
        // Time moves by itself only while a fade's frame loop spins on the clock: 1 us a reading
        // from its first frame to its last, so everything else keeps its exact times.
        clock_.SetAutoStep(frame.step < frame.stepCount ? 1000 : 0);
        if (framePresented) framePresented(frame);
    };
    observer.beforeShutdown = [this] { endedAtMs_ = NowMs(); };
    const int code = RunSlideshow(host_, observer);
    // Ending exactly at the limit counts as timed out, since that is when Esc arrives: with a
    // limit of 5000, an end at 5000 is a timeout and one at 3000 is not. The limit must therefore
    // lie beyond the expected end.
    timedOut_ = endedAtMs_ >= limitMs;
    return code;
}

std::vector<double> ChangeTimes(const ShowHarness& show) {
    std::vector<double> t;
    for (const SlideChange& c : show.Changes()) {
        // The size before the push is the index due next, so a skipped, repeated or missing
        // selection fails here.
        EXPECT_EQ(c.index, int(t.size())) << "slides out of order";
        t.push_back(c.atMs);
    }
    return t;
}

::testing::AssertionResult TimesNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    // Unequal lengths skip the loop, which would otherwise read past the shorter list. A time of
    // 2000.003 for 2000 passes, being within 0.05.
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) same = std::abs(actual[i] - expected[i]) <= kFadeDriftMs;
    if (same) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "times {";
    for (double t : actual) failure << " " << t;
    failure << " }, expected {";
    for (double t : expected) failure << " " << t;
    return failure << " }";
}

base::COLORREF PixelAt(const host::RgbImage& frame, int x, int y) { return frame.Pixel(x, y); }

bool Near(base::COLORREF a, Rgb b, int tolerance) {
    // Each channel is judged alone, as a signed difference: 214 for 220 is 6 off and passes at 12.
    return std::abs(int(base::GetRValue(a)) - b.r) <= tolerance && std::abs(int(base::GetGValue(a)) - b.g) <= tolerance &&
           std::abs(int(base::GetBValue(a)) - b.b) <= tolerance;
}

// Exact, without tolerance: a single step in one channel already counts as picture.
bool IsBlack(base::COLORREF c) { return c == base::RGB(0, 0, 0); }

}  // namespace app::test
