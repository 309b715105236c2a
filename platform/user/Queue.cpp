// The thread's message queue: sent, posted and input messages, generated paints and timers.
//
// Order of what the queue hands out: posted and input messages in arrival order, then the quit
// request, then WM_PAINT for a window whose update region is not empty (generated from the
// window tree, parents before children, never queued), then WM_TIMER for due timers (one per
// timer however late: the next one is due a full interval after it was taken).
#include <algorithm>
#include <limits>

#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

constexpr UINT kMinimumTimerMs = 10;

// A pair of zeros means no filter; otherwise both ends are included.
bool InRange(UINT message, UINT min, UINT max) {
    if (min == 0 && max == 0) return true;
    return message >= min && message <= max;
}

// Null takes everything, -1 only messages without a window, and a window takes its own and those
// of its descendants.
bool MatchesWindow(HWND filter, HWND target) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(std::intptr_t(-1))) return target == nullptr;
    return target == filter || IsChild(filter, target);
}

bool IsKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }

// WM_MOUSEMOVE lies within the mouse range, so it has to be tested before the buttons. Whatever is
// neither key nor mouse counts as posted.
UINT KindOf(UINT m) {
    if (IsKeyMessage(m)) return QS_KEY;
    if (m == WM_MOUSEMOVE) return QS_MOUSEMOVE;
    if (IsMouseMessage(m)) return QS_MOUSEBUTTON;
    return QS_POSTMESSAGE;
}

// The earliest due timer wins, and between equals the one set first. The pointer goes into the
// timer list, so use it before timers are added or removed.
Timer* DueTimer(HWND filter, std::int64_t now) {
    Timer* best = nullptr;
    for (Timer& t : State().timers) {
        if (t.dueNs > now || !MatchesWindow(filter, t.window)) continue;
        if (!best || t.dueNs < best->dueNs || (t.dueNs == best->dueNs && t.order < best->order)) best = &t;
    }
    return best;
}

// Tells the host how long it may sleep. Timers the caller's filter would refuse are left out,
// since waking for them would deliver nothing.
std::int64_t NextDeadline(HWND filter, UINT min, UINT max) {
    if (!InRange(WM_TIMER, min, max)) return base::kNoDeadline;
    std::int64_t next = base::kNoDeadline;
    for (const Timer& t : State().timers)
        if (MatchesWindow(filter, t.window)) next = std::min(next, t.dueNs);
    return next;
}

Window* PaintCandidate(HWND filter) {
    for (Window* w : PaintOrder())
        if (w->NeedsPaint() && Showing(w) && MatchesWindow(filter, w)) return w;
    return nullptr;
}

// Time and pointer position are stamped here, on queuing. A null window makes a message for the
// thread.
void Post(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    DesktopState& s = State();
    MSG m;
    m.hwnd = w;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = NowMs();
    m.pt = s.cursorPos;
    s.posted.push_back(m);
    s.newQueueBits |= KindOf(message);
}

WPARAM MouseKeys() {
    const DesktopState& s = State();
    WPARAM k = 0;
    if (s.keys[VK_LBUTTON]) k |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON]) k |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON]) k |= MK_MBUTTON;
    if (s.keys[VK_SHIFT]) k |= MK_SHIFT;
    if (s.keys[VK_CONTROL]) k |= MK_CONTROL;
    return k;
}

// A disabled ancestor blocks everything beneath it. The walk stops before the window without a
// parent, so the root's own style is not looked at.
bool BlockedByDisabled(const Window* w) {
    for (const Window* a = w; a && a->parent; a = a->parent)
        if (a->style & WS_DISABLED) return true;
    return false;
}

// The window a mouse event goes to, after telling it (WM_SETCURSOR) which cursor to show.
Window* MouseTarget(POINT p, UINT message) {
    DesktopState& s = State();
    // A captured mouse skips the search by position; a capture whose window is gone falls back to
    // it.
    Window* target = s.capture ? Lookup(s.capture) : nullptr;
    if (!target) target = Lookup(WindowFromPoint(p));
    if (!target) return nullptr;
    const bool blocked = BlockedByDisabled(target);
    // A blocked window is not asked where it was hit, but still gets WM_SETCURSOR, with HTERROR.
    // While the mouse is captured, no WM_SETCURSOR goes out.
    LRESULT hit = blocked ? HTERROR : Send(target, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    if (Lookup(target) && !s.capture) Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(int(hit), int(message)));
    RefreshCursor();
    // Either message may have destroyed the target, hence the new lookup.
    if (!Lookup(target) || blocked) return nullptr;
    return target;
}

void KeyEvent(const host::InputEvent& e, bool down) {
    DesktopState& s = State();
    const int vk = e.virtualKey & 0xFF;
    // Read before the state is overwritten: a key that is already down when it goes down again is
    // a repeat.
    const bool wasDown = s.keys[std::size_t(vk)];
    s.keys[std::size_t(vk)] = down;
    // Modifiers follow the event's flags, so a release that was never seen is put right by the
    // next event. The key itself counts too when it is the one going down.
    s.keys[VK_SHIFT] = e.shift || (vk == VK_SHIFT && down);
    s.keys[VK_CONTROL] = e.control || (vk == VK_CONTROL && down);
    s.keys[VK_MENU] = e.alt || (vk == VK_MENU && down);
    // Releasing Alt has already cleared its state, so the key is tested as well; otherwise its
    // release would become WM_KEYUP.
    const bool sys = s.keys[VK_MENU] || vk == VK_MENU;
    Window* target = Lookup(s.focus);
    if (!target) target = Lookup(s.active);
    // Bits 0 to 15 hold the repeat count, here 1; bit 29 is Alt, bit 30 that the key was down
    // before, bit 31 a release. A repeat without Alt gives 0x40000001, a release 0xC0000001.
    LPARAM l = 1;
    if (s.keys[VK_MENU]) l |= LPARAM(1) << 29;
    if (!down || wasDown) l |= LPARAM(1) << 30;
    if (!down) l |= LPARAM(1) << 31;
    const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    Post(target, message, WPARAM(vk), l);
}

void MouseEvent(const host::InputEvent& e) {
    DesktopState& s = State();
    // Pointer and keys are brought up to date before any window is asked, so handlers run by
    // MouseTarget see the state at this event.
    s.cursorPos = e.position;
    s.keys[VK_SHIFT] = e.shift;
    s.keys[VK_CONTROL] = e.control;
    s.keys[VK_MENU] = e.alt;
    using Kind = host::InputEvent::Kind;
    UINT message = WM_MOUSEMOVE;
    int vk = 0;
    if (e.kind != Kind::MouseMove) {
        const bool down = e.kind == Kind::MouseDown;
        switch (e.button) {
            case 2: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP, vk = VK_MBUTTON; break;
            case 3: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP, vk = VK_RBUTTON; break;
            default: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP, vk = VK_LBUTTON; break;
        }
        // Set before MouseKeys is called, so a press carries its own button in wParam and a
        // release does not.
        s.keys[std::size_t(vk)] = down;
    }
    Window* target = MouseTarget(e.position, message);
    s.hover = target;
    s.hoverGeneration = s.generation;
    if (!target) return;
    if (e.kind == Kind::MouseDown) {
        Window* top = TopLevelOf(target);
        // Activation comes before the click is queued and may run handlers, so the target is
        // checked again. A disabled top-level window is not activated.
        if (top && s.active != top && !(top->style & WS_DISABLED)) Activate(top, true);
        if (!Lookup(target)) return;
    }
    POINT c = e.position;
    // Taken after activation, in case a handler moved the window. Pointer (120,90) with the client
    // origin at (100,70) is posted as (20,20).
    const POINT o = ClientOrigin(target);
    c.x -= o.x;
    c.y -= o.y;
    Post(target, message, MouseKeys(), MAKELPARAM(c.x, c.y));
}

// Closing the host asks the program instead of ending it: the active window, or else the first
// visible top-level one, gets SC_CLOSE and may refuse. With neither, the request is dropped.
void QuitEvent() {
    DesktopState& s = State();
    Window* target = Lookup(s.active);
    if (!target)
        for (Window* w : s.root->children)
            if (w->style & WS_VISIBLE) {
                target = w;
                break;
            }
    if (target) Post(target, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace

namespace detail {

LRESULT Send(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Lookup(w) || !w->proc) return 0;
    DesktopState& s = State();
    ++s.sendDepth;
    // The destructor takes the depth back even when the window procedure throws.
    struct Depth {
        DesktopState& s;
        ~Depth() { --s.sendDepth; }
    } depth{s};
    return w->proc(w, msg, wParam, lParam);
}

void DestroyTimersOf(Window* w) {
    auto& t = State().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [w](const Timer& x) { return x.window == w; }), t.end());
}

void RemoveMessagesOf(Window* w) {
    auto& q = State().posted;
    q.erase(std::remove_if(q.begin(), q.end(), [w](const MSG& m) { return m.hwnd == w; }), q.end());
}

// Host input goes in ahead of the post box. Messages from the box pass through Post, so they carry
// the time and pointer position of this moment, not of when they were left.
void PumpInput() {
    DesktopState& s = State();
    while (auto e = s.host.PollInput()) {
        using Kind = host::InputEvent::Kind;
        switch (e->kind) {
            case Kind::KeyDown: KeyEvent(*e, true); break;
            case Kind::KeyUp: KeyEvent(*e, false); break;
            case Kind::MouseMove:
            case Kind::MouseDown:
            case Kind::MouseUp: MouseEvent(*e); break;
            case Kind::Quit: QuitEvent(); break;
        }
    }
    for (const MSG& m : s.postBox->Take()) {
        if (m.hwnd && !Lookup(m.hwnd)) continue;
        Post(m.hwnd, m.message, m.wParam, m.lParam);
    }
    // A window that appears under a pointer that did not move chooses the cursor too.
    if (s.hoverGeneration != s.generation && !s.capture) {
        // The window under the pointer is searched for only when the generation has moved on since
        // the last look.
        s.hoverGeneration = s.generation;
        Window* under = Lookup(WindowFromPoint(s.cursorPos));
        if (under != s.hover) {
            s.hover = under;
            if (under) MouseTarget(s.cursorPos, WM_MOUSEMOVE);
            // Stamped again because the handlers called by MouseTarget may have advanced the
            // generation, which would set off another search at the next pump.
            s.hoverGeneration = s.generation;
        }
    }
}

}  // namespace detail

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = nullptr;
    if (hwnd) {
        w = Lookup(hwnd);
        // A dead window is refused, while a null one is accepted as a message for the thread.
        if (!w) return false;
    }
    Post(w, msg, wParam, lParam);
    return true;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Lookup(hwnd);
    return w ? Send(w, msg, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) {
    DesktopState& s = State();
    // Only a flag, so a second call before it is taken replaces the exit code instead of adding
    // another quit.
    s.quit = true;
    s.quitCode = exitCode;
}

bool PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT removeFlags) {
    DesktopState& s = State();
    PumpInput();
    Flush();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    auto deliver = [&](const MSG& m) {
        if (msg) *msg = m;
        // Just looking leaves the message time and position alone; the new-message bits below are
        // cleared either way.
        if (remove) {
            s.messageTime = m.time;
            s.messagePos = m.pt;
        }
        s.newQueueBits = 0;
        return true;
    };

    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!InRange(it->message, min, max) || !MatchesWindow(hwnd, it->hwnd)) continue;
        // Copied first, because erasing ends the life of the element.
        const MSG m = *it;
        if (remove) s.posted.erase(it);
        return deliver(m);
    }
    // A window filter holds the quit back, and the flag stays set for a later call without one.
    if (s.quit && !hwnd && InRange(WM_QUIT, min, max)) {
        MSG m;
        m.message = WM_QUIT;
        m.wParam = WPARAM(s.quitCode);
        m.time = NowMs();
        m.pt = s.cursorPos;
        if (remove) s.quit = false;
        return deliver(m);
    }
    if (InRange(WM_PAINT, min, max)) {
        // Removal does not end a paint: the same window is offered again until its need to paint
        // is gone, normally by validating its region.
        if (Window* w = PaintCandidate(hwnd)) {
            MSG m;
            m.hwnd = w;
            m.message = WM_PAINT;
            m.time = NowMs();
            m.pt = s.cursorPos;
            return deliver(m);
        }
    }
    if (InRange(WM_TIMER, min, max)) {
        const std::int64_t now = base::Clock().NowNs();
        if (Timer* t = DueTimer(hwnd, now)) {
            MSG m;
            m.hwnd = t->window;
            m.message = WM_TIMER;
            m.wParam = t->id;
            m.lParam = reinterpret_cast<LPARAM>(t->proc);
            m.time = DWORD(now / 1'000'000);
            m.pt = s.cursorPos;
            // Counted from now, not from the old due time: a 100 ms timer due at 1000 and taken at
            // 1250 comes next at 1350. Only looking leaves it due.
            if (remove) t->dueNs = now + std::int64_t(t->elapseMs) * 1'000'000;
            return deliver(m);
        }
    }
    return false;
}

bool GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
    DesktopState& s = State();
    for (;;) {
        // Unlike PeekMessage, this needs a real msg, since the result is read from it.
        if (PeekMessage(msg, hwnd, min, max, PM_REMOVE)) return msg->message != WM_QUIT;
        // Sleeps until input or the next timer that passes the filter. False means that nothing
        // can come, and waiting on would never end.
        if (!s.host.WaitForInput(NextDeadline(hwnd, min, max))) {
            // The host's idle hook may have posted something instead of injecting input.
            if (PeekMessage(msg, hwnd, min, max, PM_REMOVE)) return msg->message != WM_QUIT;
            throw base::Exception("the desktop is idle and nothing can wake it");
        }
    }
}

bool WaitMessage() {
    DesktopState& s = State();
    PumpInput();
    Flush();
    const std::int64_t now = base::Clock().NowNs();
    // The same sources as PeekMessage, without filters and without taking anything.
    if (!s.posted.empty() || s.quit || PaintCandidate(nullptr) || DueTimer(nullptr, now)) return true;
    // A false wait is excused if something was posted, a quit requested or a paint made due in the
    // meantime.
    if (!s.host.WaitForInput(NextDeadline(nullptr, 0, 0)) && s.posted.empty() && !s.quit && !PaintCandidate(nullptr))
        throw base::Exception("the desktop is idle and nothing can wake it");
    return true;
}

bool TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return false;
    const int vk = int(msg->wParam);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    int ch = 0;
    // Virtual key codes of letters are the capitals, so 65 without Shift becomes 65-65+97=97, 'a'.
    // Keys not covered here give no character.
    if (vk >= 'A' && vk <= 'Z') ch = shift ? vk : vk - 'A' + 'a';
    else if (vk >= '0' && vk <= '9') ch = vk;
    else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB) ch = vk;
    if (!ch) return false;
    // The character comes next, before anything queued after the key.
    DesktopState& s = State();
    // The copy keeps the key's window, lParam, time and position.
    MSG c = *msg;
    c.message = WM_CHAR;
    c.wParam = WPARAM(ch);
    s.posted.push_front(c);
    return true;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    // A timer with its own procedure is called directly, so it works without a window; one without
    // goes on to the window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, NowMs());
        return 0;
    }
    Window* w = Lookup(msg->hwnd);
    if (!w) return 0;
    return Send(w, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return State().messageTime; }

DWORD GetMessagePos() {
    const POINT p = State().messagePos;
    return DWORD(MAKELPARAM(p.x, p.y));
}

// The high word tells what is waiting, the low word what is new. With one key queued, asking for
// QS_KEY gives 0x00010001, then 0x00010000. Timers and paints are never recorded as new, so they
// count as new whenever they are ready.
DWORD GetQueueStatus(UINT flags) {
    DesktopState& s = State();
    PumpInput();
    UINT now = 0;
    for (const MSG& m : s.posted) now |= KindOf(m.message);
    if (DueTimer(nullptr, base::Clock().NowNs())) now |= QS_TIMER;
    if (PaintCandidate(nullptr)) now |= QS_PAINT;
    const UINT fresh = (s.newQueueBits | (now & (QS_TIMER | QS_PAINT))) & flags;
    // Only the kinds asked for are marked as seen.
    s.newQueueBits &= ~flags;
    return (DWORD(now & flags) << 16) | fresh;
}

// Sent messages all come from this one thread.
bool InSendMessage() { return false; }

// Setting a window's timer again under the same id restarts it in place, so the limit is not
// checked. Zero means failure, so id 0 is reported as 1.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    DesktopState& s = State();
    Window* w = nullptr;
    if (hwnd) {
        w = Lookup(hwnd);
        if (!w) return 0;
    }
    // Short intervals are raised, so 0 becomes 10 ms.
    elapseMs = std::clamp<UINT>(elapseMs, kMinimumTimerMs, 0x7FFFFFFF);
    const std::int64_t due = base::Clock().NowNs() + std::int64_t(elapseMs) * 1'000'000;
    if (w) {
        for (Timer& t : s.timers)
            if (t.window == w && t.id == id) {
                t.elapseMs = elapseMs;
                t.proc = proc;
                t.dueNs = due;
                // A new number puts the restarted timer behind others due at the same instant.
                t.order = s.timerOrder++;
                return id ? id : 1;
            }
    }
    if (int(s.timers.size()) >= s.timerLimit) return 0;
    if (!w) {
        // A thread timer gets an id of its own.
        auto used = [&](UINT_PTR candidate) {
            return std::any_of(s.timers.begin(), s.timers.end(),
                               [&](const Timer& t) { return !t.window && t.id == candidate; });
        };
        while (s.nextTimerId == 0 || used(s.nextTimerId)) ++s.nextTimerId;
        // The id passed in is ignored here. The search steps over 0, which would read as failure,
        // and over ids of thread timers still running.
        id = s.nextTimerId++;
    }
    s.timers.push_back({w, id, elapseMs, proc, due, s.timerOrder++});
    return id ? id : 1;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = State().timers;
    Window* w = hwnd ? Lookup(hwnd) : nullptr;
    if (hwnd && !w) return false;
    // A null window matches thread timers only. Timer messages are made when the queue is read, so
    // no leftovers need clearing.
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == w && t.id == id; });
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
}

}  // namespace user
