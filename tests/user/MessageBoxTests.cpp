// The message box: a real modal window that keeps the show going and is answered by input.
#include <functional>
#include <optional>

#include <ostream>

#include "tests/user/UserFixture.h"

namespace user::test {
namespace {

using Kind = host::InputEvent::Kind;

// What the idle hook notes while the box is open. The box is destroyed by the time MessageBox
// returns, so nothing could be asked of it then. A null box means that it was not seen.
struct Seen {
    HWND box = nullptr;
    std::string caption, text, button;
    RECT rect{};
    bool topmost = false, onTop = false, ownerDisabled = false;
    int ticksWhenSeen = 0;
};

// Takes the first child of class "Static", or gives an empty string if there is none.
std::string StaticText(HWND box) {
    for (HWND c : EnumChildWindows(box))
        if (GetClassName(c) == "Static") return GetWindowText(c);
    return {};
}

HWND OkButton(HWND box) {
    for (HWND c : EnumChildWindows(box))
        if (GetClassName(c) == "Button") return c;
    return nullptr;
}

struct ShowFixture {
    Stage st;
    Painter formP{RGB(0, 0, 255)};
    HWND form = nullptr;
    int ticks = 0;

    ShowFixture() {
        form = MakeWindow(formP, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, {0, 0, 80, 60});
        st.Pump();
    }
};

// A timer callback is a plain function without a context, so the count is global and RunBox resets
// it.
int g_ticks = 0;
void Tick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

// Opens a box over the form; the idle hook answers it with `answer` once three ticks passed.
Seen RunBox(ShowFixture& f, const std::function<void(host::HeadlessHost&, HWND)>& answer, int* result) {
    Seen seen;
    g_ticks = 0;
    // Without a window the timer calls Tick when its message is dispatched. MessageBox blocks the
    // test meanwhile, so ticks can come only from the box's own message loop.
    SetTimer(nullptr, 0, 100, Tick);
    f.st.host.SetIdleHook([&] {
        HWND box = FindWindow("#32770", "Slideshow");
        // The hook runs again and again. Once seen.box is set it does nothing more, so the box is
        // answered a single time.
        if (!box || seen.box) return;
        // Waiting for three ticks before answering proves that timers run while the box is open.
        // If they did not, the box would stay unanswered.
        if (g_ticks < 3) return;
        seen.box = box;
        seen.caption = GetWindowText(box);
        seen.text = StaticText(box);
        seen.button = GetWindowText(OkButton(box));
        GetWindowRect(box, &seen.rect);
        seen.topmost = (GetWindowLong(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        seen.onTop = EnumTopLevelWindows().front() == box;
        seen.ownerDisabled = !IsWindowEnabled(f.form);
        seen.ticksWhenSeen = g_ticks;
        // Comes last, because the answer may close the box that the lines above read from.
        answer(f.st.host, box);
    });
    *result = MessageBox(f.form, "Cannot open file \"a.jpg\". The file is not there.", "Slideshow", MB_OK | MB_ICONERROR);
    // The hook refers to locals of this function, so it has to go before they do.
    f.st.host.SetIdleHook(nullptr);
    return seen;
}

struct AnswerCase {
    const char* name;
    std::function<void(host::HeadlessHost&, HWND)> answer;
};
// GoogleTest finds this by its name and uses it to print the parameter. A std::function has no
// readable form, so the case's name stands for it.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxAnswer, ClosesTheBoxWhileTheTimersKeepTicking) {
    ShowFixture f;
    int result = 0;
    Seen seen = RunBox(f, GetParam().answer, &result);
    EXPECT_EQ(result, IDOK);
    ASSERT_NE(seen.box, nullptr) << "the box never showed";
    EXPECT_GE(seen.ticksWhenSeen, 3) << "timers ran while the box was open";
    EXPECT_FALSE(IsWindow(seen.box));
    // The owner was disabled while the box was open and must accept input again, and the next
    // check wants it active again too.
    EXPECT_TRUE(IsWindowEnabled(f.form));
    EXPECT_EQ(GetActiveWindow(), f.form);
}

void Key(host::HeadlessHost& h, int vk) { h.InjectKey(vk); }
void ClickOk(host::HeadlessHost& h, HWND box) {
    RECT r;
    GetWindowRect(OkButton(box), &r);
    // The centre of the button in screen coordinates, which is what injected mouse events use.
    // Press and release fall on the same point, so they make one click.
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    h.Inject(host::MouseEvent(Kind::MouseDown, x, y));
    h.Inject(host::MouseEvent(Kind::MouseUp, x, y));
}

INSTANTIATE_TEST_SUITE_P(Answers, MessageBoxAnswer,
                         ::testing::Values(AnswerCase{"Escape", [](auto& h, HWND) { Key(h, host::vk::Escape); }},
                                           AnswerCase{"Enter", [](auto& h, HWND) { Key(h, host::vk::Return); }},
                                           AnswerCase{"Space", [](auto& h, HWND) { Key(h, host::vk::Space); }},
                                           AnswerCase{"ClickOnOk", ClickOk}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBox, IsReadableCentredAboveEverythingAndModal) {
    ShowFixture f;
    Painter topP{RGB(0, 255, 0)};
    // A topmost window over the same area as the form, there before the box. Being topmost is
    // therefore not enough for the box: it has to be first among the topmost windows.
    MakeWindow(topP, WS_POPUP | WS_VISIBLE, {0, 0, 80, 60}, nullptr, WS_EX_TOPMOST);
    f.st.Pump();
    int result = 0;
    Seen seen = RunBox(f, [](auto& h, HWND) { Key(h, host::vk::Escape); }, &result);
    ASSERT_NE(seen.box, nullptr);
    EXPECT_EQ(seen.caption, "Slideshow");
    EXPECT_EQ(seen.text, "Cannot open file \"a.jpg\". The file is not there.");
    EXPECT_EQ(seen.button, "OK");
    EXPECT_TRUE(seen.topmost);
    EXPECT_TRUE(seen.onTop) << "above the other topmost window too";
    EXPECT_TRUE(seen.ownerDisabled);
    const int w = seen.rect.right - seen.rect.left, h = seen.rect.bottom - seen.rect.top;
    // Exactly centred on the 80 by 60 form, with no tolerance. A box wider than the form starts
    // left of it: a width of 100 gives -10.
    EXPECT_LE(std::abs(seen.rect.left - (80 - w) / 2), 0);
    EXPECT_LE(std::abs(seen.rect.top - (60 - h) / 2), 0);
}

TEST(MessageBox, DrawsCaptionIconAndButtonAndWhatItCoveredComesBackAfterwards) {
    // Large enough for the whole box to be on the screen, so that each of its pixels can be read
    // and compared.
    Stage st(TestScreen(base::PixelFormat::Bgrx32, 32, 400, 300));
    Painter backP{RGB(0, 0, 255)};
    MakeWindow(backP, WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
    st.Pump();
    std::optional<RECT> boxRect;
    bool sawRed = false, sawCaption = false, sawFace = false, printedAsShown = false;
    st.host.SetIdleHook([&] {
        HWND box = FindWindow("#32770", nullptr);
        if (!box || boxRect) return;
        RECT r;
        GetWindowRect(box, &r);
        boxRect = r;
        ASSERT_TRUE(base::RectInside(r, {0, 0, 400, 300}));
        // Goes through every pixel of the box, and a colour counts as seen if it occurs once. The
        // test thus depends on the colours and not on the layout.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = st.ScreenPixel(x, y);
                sawRed |= c == RGB(255, 0, 0);
                sawCaption |= c == gdi::GetSysColor(2);
                sawFace |= c == gdi::GetSysColor(gdi::COLOR_BTNFACE);
            }
        // As large as the box including its frame, because the non-client part is printed too.
        Canvas c(r.right - r.left, r.bottom - r.top);
        SendMessage(box, WM_PRINT, reinterpret_cast<WPARAM>(c.dc()),
                    PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        printedAsShown = support::SameImage("printed", c.Image(), st.ScreenImage(r));
        st.host.InjectKey(host::vk::Return);
    });
    EXPECT_EQ(MessageBox(nullptr, "x", "Error", MB_ICONERROR), IDOK);
    st.host.SetIdleHook(nullptr);
    ASSERT_TRUE(boxRect.has_value());
    EXPECT_TRUE(printedAsShown) << "WM_PRINT of the box equals the screen";
    EXPECT_TRUE(sawRed) << "the error icon";
    EXPECT_TRUE(sawCaption) << "the active caption bar";
    EXPECT_TRUE(sawFace) << "the dialog face";
    st.Pump();
    // Each third pixel in both directions is enough to find a part that was not repainted in the
    // window's blue.
    for (int y = boxRect->top; y < boxRect->bottom; y += 3)
        for (int x = boxRect->left; x < boxRect->right; x += 3) ASSERT_EQ(st.ScreenPixel(x, y), RGB(0, 0, 255)) << x << "," << y;
}

TEST(MessageBox, QuitRequestInsideTheBoxEndsItAndIsHandedOn) {
    ShowFixture f;
    f.st.host.SetIdleHook([&] {
        // A quit request takes the place of an answer here. The box has to end its loop for it,
        // and reports IDOK.
        if (FindWindow("#32770", nullptr)) PostQuitMessage(5);
    });
    EXPECT_EQ(MessageBox(f.form, "t", "c", MB_OK), IDOK);
    f.st.host.SetIdleHook(nullptr);
    EXPECT_EQ(FindWindow("#32770", nullptr), nullptr);
    MSG m;
    // The box's loop took the quit message out of the queue, so it has to post it again for the
    // loop outside, with its exit code 5 unchanged.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5u);
}

}  // namespace
}  // namespace user::test
