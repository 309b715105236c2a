// The message queue: order of posted, paint and timer messages, filters, waiting, timers, input.
#include <string>

#include "platform/base/Exception.h"
#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

// Lies above WM_PAINT and WM_TIMER, so a filter on either of those does not match it.
constexpr UINT WM_APP_PING = WM_USER + 1;

// Removes and dispatches messages until none matches or limit is reached, and returns their ids in
// the order they came. With min and max both 0 nothing is filtered out.
std::vector<UINT> Drain(UINT min = 0, UINT max = 0, int limit = 50) {
    std::vector<UINT> got;
    MSG m;
    // The limit is tested before the peek: the other way round, the message that goes over it
    // would be removed from the queue and then dropped.
    while (int(got.size()) < limit && PeekMessage(&m, nullptr, min, max, PM_REMOVE)) {
        got.push_back(m.message);
        // Dispatching lets the window validate itself. If it did not, WM_PAINT would come back
        // until the limit.
        DispatchMessage(&m);
    }
    return got;
}

TEST(Queue, PostedThenPaintThenTimer) {
    Stage st;
    Painter p;
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    st.Pump();
    ASSERT_EQ(SetTimer(w, 7, 50, nullptr), 7u);
    // 60 ms passes the 50 ms period, so the timer is due before the window is invalidated and
    // before the pings are posted. The expected order is the reverse, which shows that the kind of
    // message decides and not its age.
    st.clock.AdvanceMs(60);
    InvalidateRect(w, nullptr, true);
    PostMessage(w, WM_APP_PING, 1, 0);
    PostMessage(w, WM_APP_PING, 2, 0);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_APP_PING, WM_APP_PING, WM_PAINT, WM_TIMER}));
}

TEST(Queue, RangeFilterOfPaintYieldsOnlyPaints) {
    Stage st;
    Painter a, b;
    HWND wa = MakeWindow(a, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    HWND wb = MakeWindow(b, WS_POPUP | WS_VISIBLE, {30, 0, 50, 20});
    st.Pump();
    SetTimer(wa, 1, 10, nullptr);
    st.clock.AdvanceMs(20);
    PostMessage(wa, WM_APP_PING, 0, 0);
    InvalidateRect(wa, nullptr, true);
    InvalidateRect(wb, nullptr, true);
    EXPECT_EQ(Drain(WM_PAINT, WM_PAINT), (std::vector<UINT>{WM_PAINT, WM_PAINT})) << "the drain ends once each painted";
    // The ping and the timer that the paint filter passed over were kept, not lost.
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_APP_PING, WM_TIMER}));

    // Window filter: only that window (and its children).
    PostMessage(wa, WM_APP_PING, 0, 0);
    PostMessage(wb, WM_APP_PING, 0, 0);
    MSG m;
    // The ping for wa was posted first, so it takes the window filter to get the one for wb.
    ASSERT_TRUE(PeekMessage(&m, wb, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, wb);
    EXPECT_FALSE(PeekMessage(&m, wb, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, wa);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, wa) << "PM_NOREMOVE left it in place";
}

TEST(Queue, PaintThatDoesNotValidateKeepsComing) {
    Stage st;
    Painter p;
    // The painter now leaves its update region in place on WM_PAINT, so the paint stays pending
    // after each dispatch.
    p.validates = false;
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    // The limit is what ends this drain; without one the loop would go on for ever.
    EXPECT_EQ(Drain(WM_PAINT, WM_PAINT, 5).size(), 5u);
    ValidateRect(w, nullptr);
    EXPECT_TRUE(Drain(WM_PAINT, WM_PAINT, 5).empty());
}

TEST(Queue, TimersAreCoalescedAndRescheduledFromWhenTaken) {
    Stage st;
    Painter p;
    HWND w = MakeWindow(p, WS_POPUP, {0, 0, 20, 20});
    SetTimer(w, 1, 100, nullptr);
    st.clock.AdvanceMs(99);
    EXPECT_TRUE(Drain().empty());
    // The clock is now at 1099 ms, and ten periods of 100 ms have passed. The single tick taken
    // here sets the next deadline to 1099 + 100 = 1199 ms: 1198 still gives nothing, and the last
    // millisecond brings the tick.
    st.clock.AdvanceMs(1000);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_TIMER})) << "one tick however late";
    st.clock.AdvanceMs(99);
    EXPECT_TRUE(Drain().empty());
    st.clock.AdvanceMs(1);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_TIMER}));
    EXPECT_TRUE(KillTimer(w, 1));
    // The timer is already gone, so the second call reports failure.
    EXPECT_FALSE(KillTimer(w, 1));
    st.clock.AdvanceMs(1000);
    EXPECT_TRUE(Drain().empty());
}

TEST(Queue, SetTimerFailsAtTheLimitAndResettingDoesNotCount) {
    Stage st;
    Painter p;
    HWND w = MakeWindow(p, WS_POPUP, {0, 0, 20, 20});
    st.desktop.SetTimerLimit(2);
    EXPECT_EQ(SetTimer(w, 1, 100, nullptr), 1u);
    EXPECT_EQ(SetTimer(w, 2, 100, nullptr), 2u);
    EXPECT_EQ(SetTimer(w, 3, 100, nullptr), 0u);
    EXPECT_EQ(SetTimer(w, 2, 500, nullptr), 2u) << "the same id is replaced, not added";
    // A timer without a window counts towards the same limit.
    EXPECT_EQ(SetTimer(nullptr, 0, 100, nullptr), 0u);
    // Killing one timer frees its place, so id 3, refused above, is accepted next.
    KillTimer(w, 1);
    EXPECT_EQ(SetTimer(w, 3, 100, nullptr), 3u);
    EXPECT_EQ(st.desktop.TimerCount(), 2);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(std::intptr_t(0x1234)), 1, 10, nullptr), 0u);
    DestroyWindow(w);
    EXPECT_EQ(st.desktop.TimerCount(), 0) << "timers die with their window";
}

// A timer procedure gets no context argument, so the count has to be a global; the test that uses
// it resets it first.
int g_procTicks = 0;
void CountTick(HWND, UINT msg, UINT_PTR, DWORD) {
    if (msg == WM_TIMER) ++g_procTicks;
}

TEST(Queue, GetMessageWaitsThroughTheHostForTheNextTimer) {
    Stage st;
    g_procTicks = 0;
    // With no window the system picks the timer id, so the test keeps the returned value and
    // compares the message with that.
    const UINT_PTR id = SetTimer(nullptr, 0, 250, CountTick);
    ASSERT_NE(id, 0u);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, id);
    // The clock counts nanoseconds: 250 ms are 250,000,000. No test code advances it; the wait
    // inside GetMessage does.
    EXPECT_EQ(st.clock.Peek(), 250'000'000) << "the simulated clock jumped to the deadline";
    // The message belongs to no window, so dispatching it calls CountTick directly.
    DispatchMessage(&m);
    EXPECT_EQ(g_procTicks, 1);
    EXPECT_EQ(GetMessageTime(), 250u);
}

TEST(Queue, GetMessageThrowsWhenNothingCanWakeIt) {
    Stage st;
    MSG m;
    // A plain try block is used because the text of the exception is checked as well as its type.
    // There is no timer, posted message or scheduled input, so a real wait would never end.
    try {
        GetMessage(&m, nullptr, 0, 0);
        FAIL() << "GetMessage returned on an idle desktop";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.Message(), "the desktop is idle and nothing can wake it");
    }
}

TEST(Queue, WaitMessageReturnsOnceSomethingIsThere) {
    Stage st;
    Painter p;
    HWND w = MakeWindow(p, WS_POPUP, {0, 0, 20, 20});
    SetTimer(w, 1, 40, nullptr);
    // WaitMessage leaves the message in the queue, which is why the peek after it still finds the
    // timer.
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(st.clock.Peek(), 40'000'000);
    MSG m;
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(w, 1);
    // The tick has been taken and the timer killed, so nothing can end this wait.
    EXPECT_THROW(WaitMessage(), base::Exception);
    // Input scheduled for 90 ms counts as something that can wake the queue. The clock stands at
    // 40 ms and moves on to the event, whose message carries the time in milliseconds.
    st.host.Schedule(90'000'000, host::MouseEvent(host::InputEvent::Kind::MouseMove, 7, 9));
    EXPECT_TRUE(WaitMessage());
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(m.time, 90u);
    EXPECT_EQ(GetMessagePos(), DWORD(MAKELPARAM(7, 9)));
}

TEST(Queue, QuitComesAfterPostedMessages) {
    Stage st;
    Painter p;
    HWND w = MakeWindow(p, WS_POPUP, {0, 0, 20, 20});
    // The quit is requested first on purpose: it waits until the posted messages are used up.
    PostQuitMessage(3);
    PostMessage(w, WM_APP_PING, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_APP_PING);
    // GetMessage returns false for WM_QUIT but still fills in m, with the exit code in wParam.
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST(Queue, SendMessageCallsTheProcedureAtOnce) {
    Stage st;
    Painter p;
    HWND w = MakeWindow(p, WS_POPUP, {0, 0, 20, 20});
    // Creating the window has already sent it messages, so the log is emptied to leave just the
    // one sent next.
    p.log.clear();
    SendMessage(w, WM_APP_PING, 0, 0);
    EXPECT_EQ(p.log, (std::vector<UINT>{WM_APP_PING}));
    // A handle that names no window gives 0 and no exception.
    EXPECT_EQ(SendMessage(reinterpret_cast<HWND>(std::intptr_t(8)), WM_APP_PING, 0, 0), 0);
}

TEST(Queue, KeysGoToTheFocusWithTheirModifierState) {
    Stage st;
    Painter formP, childP;
    HWND form = MakeWindow(formP, WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    HWND child = MakeWindow(childP, WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, form);
    EXPECT_EQ(GetActiveWindow(), form);
    // Creating the child took neither the activation nor the focus from the form.
    EXPECT_EQ(GetFocus(), form);
    st.host.Inject(host::KeyDownEvent(host::vk::Escape, {.shift = true}));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.hwnd, form);
    EXPECT_EQ(m.wParam, WPARAM(VK_ESCAPE));
    // GetKeyState sets the top bit while a key is down, which makes the result negative. Shift
    // counts as down because the Escape event carried it; no Shift key event was injected.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);

    SetFocus(child);
    st.host.Inject(host::KeyDownEvent('A'));
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.hwnd, child);
    // TranslateMessage posts the WM_CHAR that the next peek takes. This key event has no shift, so
    // the character is a lower-case 'a'.
    TranslateMessage(&m);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_CHAR);
    EXPECT_EQ(m.wParam, WPARAM('a'));
    st.host.Inject(host::KeyUpEvent('A'));
    // The key state follows the messages taken from the queue, so the key-up has to be removed
    // before 'A' reads as released.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE));
    EXPECT_GE(GetKeyState('A'), 0);
}

TEST(Queue, MouseGoesToTheWindowUnderThePointerInClientCoordinates) {
    Stage st;
    Painter formP, childP;
    HWND form = MakeWindow(formP, WS_POPUP | WS_VISIBLE | WS_BORDER, {10, 10, 70, 50});
    HWND child = MakeWindow(childP, WS_CHILD | WS_VISIBLE, {20, 10, 40, 30}, form);
    st.Pump();
    st.host.Inject(host::MouseEvent(host::InputEvent::Kind::MouseDown, 35, 25));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(m.hwnd, child);
    // The form's one-pixel border puts its client origin at (11, 11), and the child starts at (20,
    // 10) from there, on screen (31, 21). The click at (35, 25) is therefore (4, 4) in the child.
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 35 - 11 - 20);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 25 - 11 - 10);
    EXPECT_TRUE(m.wParam & MK_LBUTTON);

    // With the capture, the form gets the mouse wherever it is.
    SetCapture(form);
    // (75, 55) is outside the form, which ends at (70, 50), so without the capture the form would
    // not get this button release.
    st.host.Inject(host::MouseEvent(host::InputEvent::Kind::MouseUp, 75, 55));
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
    EXPECT_EQ(m.hwnd, form);
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 75 - 11);
    ReleaseCapture();

    // A disabled window gets no clicks.
    EnableWindow(form, false);
    st.host.Inject(host::MouseEvent(host::InputEvent::Kind::MouseDown, 35, 25));
    // The point lies over the child, which was not disabled itself: disabling its parent is enough
    // to stop the click.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
}

// A window whose procedure picks the cursor on WM_SETCURSOR: none hides the pointer.
HCURSOR g_choice = nullptr;
// Returning 1 ends the handling of WM_SETCURSOR, so the default procedure does not replace the
// choice with a class cursor. g_choice is read on each message, which lets a test change the
// outcome between two moves.
LRESULT CursorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETCURSOR && LOWORD(std::uintptr_t(lParam)) == HTCLIENT) {
        SetCursor(g_choice);
        return 1;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registers "NoCursor": CursorProc, no class cursor.
void RegisterCursorClass() {
    WNDCLASS wc;
    wc.lpszClassName = "NoCursor";
    wc.lpfnWndProc = CursorProc;
    // A failed ASSERT leaves just this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_NE(RegisterClass(wc), 0);
}

TEST(Queue, CursorOfTheWindowUnderThePointerDecidesItsVisibility) {
    Stage st;
    ASSERT_NO_FATAL_FAILURE(RegisterCursorClass());
    Painter p;
    MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});  // class cursor: the arrow
    // Covers x 40 to 80, next to the arrow window at 0 to 40, so moving between x 50 and x 10
    // changes the window under the pointer.
    CreateWindowEx(0, "NoCursor", "", WS_POPUP | WS_VISIBLE, 40, 0, 40, 40, nullptr, 0, nullptr);
    g_choice = nullptr;
    st.host.Inject(host::MouseEvent(host::InputEvent::Kind::MouseMove, 50, 10));
    st.Pump();
    EXPECT_FALSE(st.host.CursorVisible());
    st.host.Inject(host::MouseEvent(host::InputEvent::Kind::MouseMove, 10, 10));
    st.Pump();
    EXPECT_TRUE(st.host.CursorVisible());
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    g_choice = LoadCursor(nullptr, IDC_HAND);
    st.host.Inject(host::MouseEvent(host::InputEvent::Kind::MouseMove, 50, 10));
    st.Pump();
    EXPECT_TRUE(st.host.CursorVisible());
    EXPECT_EQ(GetCursor(), g_choice);
}

TEST(Queue, WindowAppearingUnderAStillPointerChoosesTheCursor) {
    Stage st;
    ASSERT_NO_FATAL_FAILURE(RegisterCursorClass());
    g_choice = nullptr;
    // The pointer is placed before the window exists and is not moved again, so the later cursor
    // changes come from the window appearing and going away.
    st.host.Inject(host::MouseEvent(host::InputEvent::Kind::MouseMove, 30, 30));
    st.Pump();
    ASSERT_TRUE(st.host.CursorVisible());
    HWND w = CreateWindowEx(0, "NoCursor", "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, nullptr, 0, nullptr);
    st.Pump();
    EXPECT_FALSE(st.host.CursorVisible()) << "no move needed";
    DestroyWindow(w);
    st.Pump();
    EXPECT_TRUE(st.host.CursorVisible()) << "the desktop's arrow is back";
}

TEST(Queue, SystemCloseBecomesWmCloseToTheActiveWindow) {
    Stage st;
    Painter a, b;
    HWND wa = MakeWindow(a, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    HWND wb = MakeWindow(b, WS_POPUP | WS_VISIBLE, {30, 0, 50, 20});
    // The window shown last is the active one, so the close must go to wb and leave wa alone.
    ASSERT_EQ(GetActiveWindow(), wb);
    st.host.Inject(host::QuitEvent());
    st.Pump();
    EXPECT_FALSE(IsWindow(wb));
    // The log belongs to the painter, not to the window, so it can still be read after wb is
    // destroyed.
    EXPECT_NE(std::find(b.log.begin(), b.log.end(), WM_CLOSE), b.log.end());
    EXPECT_TRUE(IsWindow(wa));
    EXPECT_EQ(GetActiveWindow(), wa) << "activation moves to the next window";
}

TEST(Queue, QueueStatusReportsWhatIsWaiting) {
    Stage st;
    Painter p;
    HWND w = MakeWindow(p, WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    st.Pump();
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    PostMessage(w, WM_APP_PING, 0, 0);
    InvalidateRect(w, nullptr, false);
    const DWORD s = GetQueueStatus(QS_ALLINPUT);
    // The high word holds the kinds waiting now, the low word those that arrived since the last
    // look.
    EXPECT_EQ(s >> 16, QS_POSTMESSAGE | QS_PAINT);
    EXPECT_TRUE(s & QS_POSTMESSAGE) << "new since the last look";
    // The call above cleared the new bits, although the posted message is still in the queue.
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE) & 0xFFFF, 0u) << "no longer new";
}

}  // namespace
}  // namespace user::test
