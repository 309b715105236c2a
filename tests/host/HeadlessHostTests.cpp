// The headless host: screens as asked, injected and scheduled input against the clock, the
// waiting rules and the idle hook, recorded presents and cursor state.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "platform/host/SurfaceConvert.h"
#include "platform/host/headless/HeadlessHost.h"
#include "tests/host/SurfaceFixtures.h"
#include "tests/support/Images.h"

namespace host {

// Found by argument lookup, so it lives beside ScreenSpec.
void PrintTo(const ScreenSpec& s, std::ostream* os) {
    *os << s.width << "x" << s.height << " format " << int(s.storage) << ", " << s.planes << " x " << s.bitsPixel << " bits";
}

namespace {

using base::PixelFormat;
using base::RECT;
using base::RGB;
using Kind = InputEvent::Kind;

// ---- screens -------------------------------------------------------------------------------

class ScreenSpecTest : public ::testing::TestWithParam<ScreenSpec> {};

// Runs once for each spec in the EveryDepth list below. The host must hand back the five members
// as given, then accept a surface of that size and storage.
TEST_P(ScreenSpecTest, ReportsTheSpecAndTakesASurfaceOfIt) {
    const ScreenSpec spec = GetParam();
    HeadlessHost h(spec);
    const ScreenSpec got = h.Screen();
    EXPECT_EQ(got.width, spec.width);
    EXPECT_EQ(got.height, spec.height);
    EXPECT_EQ(got.storage, spec.storage);
    EXPECT_EQ(got.planes, spec.planes);
    EXPECT_EQ(got.bitsPixel, spec.bitsPixel);

    // A zeroed surface whose colour table is all white: indexed layouts show white, direct ones
    // black, in the far corner too (the display covers the whole screen).
    std::vector<std::uint8_t> bits(std::size_t(base::RowBytes(spec.storage, spec.width)) * std::size_t(spec.height));
    // The table goes along with direct formats too, where it must have no effect. With zeroed bits
    // an indexed pixel looks up entry 0, so white proves that the table was read.
    const std::vector<base::RGBQUAD> table(256, base::RGBQUAD{0xFF, 0xFF, 0xFF, 0});
    const SurfaceView view{bits.data(), int(base::RowBytes(spec.storage, spec.width)), spec.width, spec.height,
                           spec.storage, table};
    h.Present(view, {0, 0, spec.width, spec.height});
    // These are ASSERTs because the far corner is read from the frame below, and a frame of
    // another size could make that read fall outside it.
    ASSERT_EQ(h.LastFrame().width, spec.width);
    ASSERT_EQ(h.LastFrame().height, spec.height);
    const auto want = base::IsIndexed(spec.storage) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    // In the 33 x 7 Mono1 case this is pixel (32, 6), the first bit after four full bytes, so a
    // conversion that handles whole bytes only is caught.
    EXPECT_EQ(h.LastFrame().Pixel(spec.width - 1, spec.height - 1), want);
}

// Widths such as 33 at one bit and 17 at four bits end inside a byte. Several storages appear with
// different planes and bitsPixel (Indexed4 as 4 x 1 and 1 x 4, Bgr24 as 24 and 48 bits), so those
// two numbers cannot be derived from the storage: the host has to report what it was given.
INSTANTIATE_TEST_SUITE_P(EveryDepth, ScreenSpecTest,
                         ::testing::Values(ScreenSpec{33, 7, PixelFormat::Mono1, 1, 1},
                                           ScreenSpec{17, 5, PixelFormat::Indexed4, 4, 1},
                                           ScreenSpec{17, 5, PixelFormat::Indexed4, 1, 4},
                                           ScreenSpec{640, 480, PixelFormat::Indexed8, 1, 8},
                                           ScreenSpec{9, 4, PixelFormat::Rgb555, 1, 15},
                                           ScreenSpec{9, 4, PixelFormat::Rgb555, 1, 16},
                                           ScreenSpec{9, 4, PixelFormat::Rgb565, 1, 16},
                                           ScreenSpec{5, 3, PixelFormat::Bgr24, 1, 24},
                                           ScreenSpec{1920, 1080, PixelFormat::Bgrx32, 1, 32},
                                           ScreenSpec{5, 3, PixelFormat::Bgr24, 1, 48}));

TEST(HeadlessScreen, DefaultsAndBadSizes) {
    const HeadlessHost h;
    EXPECT_EQ(h.Screen().width, 1024);
    EXPECT_EQ(h.Screen().height, 768);
    EXPECT_EQ(h.Screen().storage, PixelFormat::Bgrx32);
    // A zero width, a zero height and a negative width must each fail in the constructor, so no
    // host with an empty screen comes to exist.
    for (const auto& bad : {ScreenSpec{0, 10}, ScreenSpec{10, 0}, ScreenSpec{-5, 10}})
        EXPECT_THROW(HeadlessHost{bad}, base::Exception) << bad.width << " x " << bad.height;
}

// ---- presents ------------------------------------------------------------------------------

// A 4 x 3 Bgrx32 surface the test repaints in one colour.
struct SmallScreen {
    // Size and format must equal those of the surface below, since Present throws for a surface
    // that does not match the screen.
    HeadlessHost host{ScreenSpec{4, 3, PixelFormat::Bgrx32, 1, 32}};
    test::HandSurface surface{4, 3, PixelFormat::Bgrx32, {test::Bgrx({0, 0, 0, 0}), test::Bgrx({0, 0, 0, 0}), test::Bgrx({0, 0, 0, 0})}};
    // Changes the surface alone. The display keeps its old pixels until a Present covers them, and
    // the tests below rely on that gap.
    void Fill(base::COLORREF c) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                auto* p = surface.Row(y) + 4 * x;
                // Bytes go blue, green, red. The fourth byte of the pixel is left as it was.
                p[0] = base::GetBValue(c), p[1] = base::GetGValue(c), p[2] = base::GetRValue(c);
            }
    }
    void Present(const RECT& r) { host.Present(surface.View(), r); }
};

TEST(HeadlessPresent, RecordsCountAndRectanglesInOrder) {
    SmallScreen s;
    EXPECT_EQ(s.host.PresentCount(), 0);
    // The whole screen, one pixel, a rectangle reaching past every edge, and an empty one (left
    // equals right). All four count as presents.
    const std::vector<RECT> rects = {{0, 0, 4, 3}, {1, 1, 2, 2}, {-3, -3, 10, 10}, {2, 2, 2, 2}};
    for (const auto& r : rects) s.Present(r);
    EXPECT_EQ(s.host.PresentCount(), 4);
    // Rectangles are recorded as passed, not clipped: {-3, -3, 10, 10} comes back unchanged from a
    // 4 x 3 screen.
    EXPECT_EQ(s.host.PresentedRects(), rects);
    s.host.ClearPresents();
    EXPECT_EQ(s.host.PresentCount(), 0);
    EXPECT_TRUE(s.host.PresentedRects().empty());
}

TEST(HeadlessPresent, DisplayChangesOnlyInsideTheDirtyRectangle) {
    SmallScreen s;
    s.Fill(RGB(10, 20, 30));
    // Off-screen parts of a dirty rectangle are dropped, not wrapped.
    s.Present({-5, -5, 2, 2});
    s.Fill(RGB(200, 100, 50));
    // Right and bottom are exclusive, so on a 4 x 3 screen only pixel (3, 2) of this rectangle
    // remains. The earlier one leaves x and y 0 to 1.
    s.Present({3, 2, 9, 9});
    s.Fill(RGB(1, 1, 1));  // drawn, never presented
    // Pixels outside both rectangles must still have the black the display starts with, not the
    // colour now in the surface.
    EXPECT_TRUE(support::SameImage("display", s.host.LastFrame(), support::MakeImage(4, 3, [](int x, int y) {
        return (x < 2 && y < 2) ? RGB(10, 20, 30) : (x == 3 && y == 2) ? RGB(200, 100, 50) : RGB(0, 0, 0);
    })));
}

TEST(HeadlessPresent, KeepsEveryFrameOnlyWhenAsked) {
    SmallScreen s;
    s.Fill(RGB(1, 2, 3));
    s.Present({0, 0, 4, 3});
    EXPECT_TRUE(s.host.Frames().empty());
    // Keeping starts here and does not reach back: three presents in this test give two frames.
    s.host.SetKeepFrames(true);
    s.Fill(RGB(4, 5, 6));
    s.Present({0, 0, 1, 1});
    s.Fill(RGB(7, 8, 9));
    s.Present({0, 0, 4, 3});
    ASSERT_EQ(s.host.Frames().size(), 2u);
    EXPECT_EQ(s.host.Frames()[0].Pixel(0, 0), RGB(4, 5, 6));
    // A kept frame is the whole display after the present, not just its dirty part. Only (0, 0)
    // was presented in the new colour, so (3, 2) still shows the first one.
    EXPECT_EQ(s.host.Frames()[0].Pixel(3, 2), RGB(1, 2, 3));
    EXPECT_EQ(s.host.Frames()[1].Pixel(3, 2), RGB(7, 8, 9));
    EXPECT_EQ(s.host.Frames()[1], s.host.LastFrame());
}

TEST(HeadlessPresent, WithoutPixelRecordingOnlyCounts) {
    SmallScreen s;
    s.Fill(RGB(9, 9, 9));
    s.Present({0, 0, 4, 3});
    s.host.SetRecordPixels(false);
    // Asking for frames has no effect while pixels are not recorded: Frames() stays empty below.
    s.host.SetKeepFrames(true);
    s.Fill(RGB(200, 0, 0));
    s.Present({0, 0, 4, 3});
    EXPECT_EQ(s.host.PresentCount(), 2);
    EXPECT_EQ(s.host.PresentedRects().size(), 2u);
    EXPECT_EQ(s.host.LastFrame().Pixel(1, 1), RGB(9, 9, 9));
    EXPECT_TRUE(s.host.Frames().empty());
    s.host.SetRecordPixels(true);
    // Recording again does not catch up on what was missed. Only this one pixel turns red, and (0,
    // 0) keeps the colour from before the pause although the surface is red there too.
    s.Present({1, 1, 2, 2});
    EXPECT_EQ(s.host.LastFrame().Pixel(1, 1), RGB(200, 0, 0));
    EXPECT_EQ(s.host.LastFrame().Pixel(0, 0), RGB(9, 9, 9));
}

TEST(HeadlessPresent, AChangedColourTableRecoloursTheWholeDisplay) {
    HeadlessHost h(ScreenSpec{4, 3, PixelFormat::Indexed8, 1, 8});
    std::vector<base::RGBQUAD> table(256);
    // The other entries stay black. Every pixel of the surface holds index 1, so this entry alone
    // decides what a recolouring shows.
    table[1] = base::ToRgbQuad(RGB(255, 0, 0));
    test::HandSurface s(4, 3, PixelFormat::Indexed8, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, table);
    // Takes the view anew on each call, so edits to s.colors between calls reach the host.
    auto present = [&](const RECT& r) { h.Present(s.View(), r); };
    auto expect = [&](auto wantAt, const char* stage) {
        EXPECT_TRUE(support::SameImage(stage, h.LastFrame(), support::MakeImage(4, 3, wantAt)));
    };
    // The first table shown is no change: only the dirty pixel appears.
    present({0, 0, 1, 1});
    expect([](int x, int y) { return x == 0 && y == 0 ? RGB(255, 0, 0) : RGB(0, 0, 0); }, "first");
    // An equal table (a fresh copy) is no change either.
    auto copy = s.colors;
    s.colors = copy;
    // If the equal table were taken for a change, all twelve pixels would turn red here instead of
    // the second one only.
    present({1, 0, 2, 1});
    expect([](int x, int y) { return y == 0 && x < 2 ? RGB(255, 0, 0) : RGB(0, 0, 0); }, "same table");
    // A new colour for index 1 shows everywhere, though only one pixel is dirty.
    s.colors[1] = base::ToRgbQuad(RGB(0, 0, 255));
    present({3, 2, 4, 3});
    expect([](int, int) { return RGB(0, 0, 255); }, "changed");
    // The record keeps the caller's rectangle even when the whole display was recoloured.
    EXPECT_EQ(h.PresentedRects().back(), (RECT{3, 2, 4, 3}));
}

TEST(HeadlessPresent, RejectsASurfaceThatIsNotTheScreen) {
    SmallScreen s;
    // One column too wide, with the right format. The dirty rectangle is valid in all three
    // attempts, so the surface is what gets refused.
    test::HandSurface wide(5, 3, PixelFormat::Bgrx32, {test::Bgrx({0, 0, 0, 0, 0}), test::Bgrx({0, 0, 0, 0, 0}), test::Bgrx({0, 0, 0, 0, 0})});
    EXPECT_THROW(s.host.Present(wide.View(), {0, 0, 1, 1}), base::Exception);
    SurfaceView otherFormat = s.surface.View();
    // Size, bits and row length still fit the screen; the format alone differs.
    otherFormat.format = PixelFormat::Bgr24;
    EXPECT_THROW(s.host.Present(otherFormat, {0, 0, 1, 1}), base::Exception);
    SurfaceView noBits = s.surface.View();
    noBits.bits = nullptr;
    EXPECT_THROW(s.host.Present(noBits, {0, 0, 1, 1}), base::Exception);
    // A refused present leaves no trace in the count, so the check comes before the recording.
    EXPECT_EQ(s.host.PresentCount(), 0);
}

// ---- input and waiting ---------------------------------------------------------------------

TEST(HeadlessInput, InjectedEventsComeOutInOrder) {
    HeadlessHost h;
    EXPECT_FALSE(h.PollInput());
    h.Inject(MouseEvent(Kind::MouseDown, 3, 4, 3));
    // Queues a key down and a key up, both with the modifiers, so the three calls here give four
    // events.
    h.InjectKey('A', {.shift = true});
    h.Inject(QuitEvent());
    const std::vector<InputEvent> want = {MouseEvent(Kind::MouseDown, 3, 4, 3), KeyDownEvent('A', {.shift = true}),
                                          KeyUpEvent('A', {.shift = true}), QuitEvent()};
    for (const auto& w : want) {
        const auto got = h.PollInput();
        // Must stop the test on failure, because the next line dereferences the result.
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, w);
    }
    EXPECT_FALSE(h.PollInput());
}

TEST(HeadlessInput, ScheduledEventsWaitForTheClock) {
    base::SimulatedClock clock(1000);
    base::ClockScope scope(clock);
    HeadlessHost h;
    h.Schedule(5000, KeyDownEvent('2'));
    // Scheduled after the 5000 event but due before it: delivery goes by time, and by order of
    // scheduling only among equal times.
    h.Schedule(3000, KeyDownEvent('1'));
    h.Schedule(5000, KeyDownEvent('3'));  // same time as '2': after it
    h.Inject(KeyDownEvent(vk::Escape));

    // Takes one event and gives its key, or -1 when there is none.
    auto next = [&] { auto e = h.PollInput(); return e ? e->virtualKey : -1; };
    EXPECT_EQ(next(), vk::Escape);
    EXPECT_EQ(next(), -1);
    clock.SetNow(2999);
    EXPECT_EQ(next(), -1);
    // An event is due once the clock equals its time; at 2999, one nanosecond earlier, it was not.
    clock.SetNow(3000);
    EXPECT_EQ(next(), '1');
    clock.SetNow(9000);
    // Both 5000 events are overdue, yet none counts as waiting: moving the clock does not queue
    // them, the next poll does.
    EXPECT_EQ(h.WaitingCount(), 0u);
    EXPECT_EQ(next(), '2');
    EXPECT_EQ(next(), '3');
    EXPECT_EQ(next(), -1);
    EXPECT_EQ(h.ScheduledCount(), 0u);
}

// One call of WaitForInput with the clock at 1000: what is set up before it, and what must hold
// after it.
struct WaitCase {
    const char* name;
    std::int64_t deadline;
    std::optional<std::int64_t> scheduledAt;
    bool injected;
    // True also when the deadline ended the wait without input, so a caller still has to poll. In
    // these cases it is false only when nothing could ever end the wait.
    bool result;
    std::int64_t clockAfter;
    // Events ready for PollInput. One scheduled past the deadline is not among them.
    std::size_t waitingAfter;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitTest, JumpsTheSimulatedClockToTheEarlierEnd) {
    const auto& c = GetParam();
    base::SimulatedClock clock(1000);
    base::ClockScope scope(clock);
    HeadlessHost h;
    if (c.scheduledAt) h.Schedule(*c.scheduledAt, KeyDownEvent('S'));
    if (c.injected) h.Inject(KeyDownEvent('I'));
    EXPECT_EQ(h.WaitForInput(c.deadline), c.result);
    EXPECT_EQ(clock.Peek(), c.clockAfter);
    EXPECT_EQ(h.WaitingCount(), c.waitingAfter);
}

constexpr auto kNo = base::kNoDeadline;
// With the clock at 1000 and a deadline of 5000, an event at 3000 stops the clock at 3000 and is
// waiting, while one at 8000 leaves it at 5000 with nothing waiting. A deadline of 500 or an event
// at 200 is already past and must not turn the clock back.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitTest,
    ::testing::Values(WaitCase{"NothingCanArrive", kNo, std::nullopt, false, false, 1000, 0},
                      WaitCase{"InputWaitingReturnsAtOnce", 5000, 3000, true, true, 1000, 1},
                      WaitCase{"DeadlineOnly", 5000, std::nullopt, false, true, 5000, 0},
                      WaitCase{"DeadlinePassed", 500, std::nullopt, false, true, 1000, 0},
                      WaitCase{"EventBeforeDeadline", 5000, 3000, false, true, 3000, 1},
                      WaitCase{"EventAfterDeadline", 5000, 8000, false, true, 5000, 0},
                      WaitCase{"EventWithoutDeadline", kNo, 8000, false, true, 8000, 1},
                      WaitCase{"EventAlreadyDue", kNo, 200, false, true, 1000, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A clock that is not simulated but does not sleep either: it shows what the host asks of a real one.
class RecordingClock final : public base::ClockSource {
public:
    std::int64_t NowNs() override { return now; }
    void SleepUntil(std::int64_t deadlineNs) override {
        sleeps.push_back(deadlineNs);
        // Moves forward only, and returns at once for kNoDeadline, so a wrong endless sleep shows
        // up in the list instead of hanging the test.
        if (deadlineNs != base::kNoDeadline && deadlineNs > now) now = deadlineNs;
    }
    std::int64_t now = 100;
    std::vector<std::int64_t> sleeps;
};

TEST(HeadlessWait, ARealClockIsSleptOnUntilTheEarlierEnd) {
    RecordingClock clock;
    base::ClockScope scope(clock);
    HeadlessHost h;
    h.Schedule(700, KeyDownEvent('K'));
    EXPECT_TRUE(h.WaitForInput(900));
    EXPECT_TRUE(h.WaitForInput(900));  // input waiting: no sleep
    ASSERT_TRUE(h.PollInput());
    EXPECT_TRUE(h.WaitForInput(900));
    // With no event left and no deadline the host must give up without sleeping; a real clock
    // would never return.
    EXPECT_FALSE(h.WaitForInput(base::kNoDeadline));
    // Four waits, two sleeps: up to the event at 700, then, once it has been polled, up to the
    // deadline at 900.
    EXPECT_EQ(clock.sleeps, (std::vector<std::int64_t>{700, 900}));
}

TEST(HeadlessWait, IdleHookRunsBeforeWaitingAndMayAnswer) {
    base::SimulatedClock clock(0);
    base::ClockScope scope(clock);
    HeadlessHost h;
    int calls = 0;
    h.SetIdleHook([&] {
        // Only the second call answers, so the first and third show the plain waiting rules with a
        // hook in place.
        if (++calls == 2) h.Inject(KeyDownEvent(vk::Return));
    });
    EXPECT_TRUE(h.WaitForInput(100));  // first call: the hook adds nothing, the clock jumps
    EXPECT_EQ(clock.Peek(), 100);
    EXPECT_TRUE(h.WaitForInput(kNo));  // second: the hook answers, so nothing-can-arrive does not apply
    EXPECT_EQ(clock.Peek(), 100);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(h.WaitForInput(kNo));  // input already waiting: the hook is not needed
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(h.IdleCalls(), 2);
    // Empties the queue, so the wait below has to run the hook again. It adds nothing this time
    // and the wait fails.
    ASSERT_TRUE(h.PollInput());
    EXPECT_FALSE(h.WaitForInput(kNo));
    EXPECT_EQ(calls, 3);
}

TEST(HeadlessWait, IdleHookDoesNotReenterAndSurvivesAnError) {
    base::SimulatedClock clock(0);
    base::ClockScope scope(clock);
    HeadlessHost h;
    int depth = 0, calls = 0;
    bool fail = false;
    h.SetIdleHook([&] {
        ++calls;
        // Throws before depth is raised, so the failing call does not disturb that count.
        if (fail) throw base::Exception("hook failed");
        ++depth;
        // A nested modal loop waiting from inside the hook sees plain waiting rules.
        EXPECT_FALSE(h.WaitForInput(kNo));
        // Moves the clock from 0 to 50 inside the hook, after which the outer wait goes on to 200.
        // On the last run the clock is already past 50 and stays put.
        EXPECT_TRUE(h.WaitForInput(50));
        --depth;
    });
    EXPECT_TRUE(h.WaitForInput(200));
    // Three waits, one hook call: the two nested ones did not start it again.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(clock.Peek(), 200);
    fail = true;
    // The hook's exception comes out of the wait to its caller.
    EXPECT_THROW(h.WaitForInput(300), base::Exception);
    fail = false;
    EXPECT_TRUE(h.WaitForInput(300));
    // The third call shows that the bar on re-entry was lifted after the throw. Had it stayed, the
    // last wait would have skipped the hook and the count would be 2.
    EXPECT_EQ(calls, 3);
}

// ---- cursor --------------------------------------------------------------------------------

TEST(HeadlessCursor, VisibleUntilHiddenAndEveryChangeRecorded) {
    HeadlessHost h;
    EXPECT_TRUE(h.CursorVisible());
    h.SetCursorVisible(false);
    EXPECT_FALSE(h.CursorVisible());
    h.SetCursorVisible(false);
    h.SetCursorVisible(true);
    EXPECT_TRUE(h.CursorVisible());
    // Each call is logged, even the second hide that changes nothing. The visible state at the
    // start is not in the list.
    EXPECT_EQ(h.CursorHistory(), (std::vector<bool>{false, false, true}));
}

}  // namespace
}  // namespace host
