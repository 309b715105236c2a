#pragma once
// A desktop on a headless host with a simulated clock, with an application and a screen object:
// what every component test stands on. Error boxes are counted and answered by the idle hook
// (Enter), their captions and texts kept for the test to read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/host/Events.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/forms/Forms.h"

namespace vcl::test {

inline host::ScreenSpec TestScreen(int w = 160, int h = 120) {
    host::ScreenSpec s;
    s.width = w;
    s.height = h;
    return s;
}

struct ShownBox {
    std::string caption;
    std::string text;
};

class VclStage {
public:
    explicit VclStage(host::ScreenSpec screen = TestScreen()) : clockScope(clock), host(screen), desktop(host) {
        host.SetIdleHook([this] { AnswerBoxes(); });
    }

    // Dispatches whatever is waiting (paints included) until the queue is empty.
    int Pump(int limit = 10000) {
        user::MSG m;
        int n = 0;
        while (n < limit && user::PeekMessage(&m, nullptr, 0, 0, user::PM_REMOVE)) {
            user::TranslateMessage(&m);
            user::DispatchMessage(&m);
            ++n;
        }
        EXPECT_LT(n, limit) << "the queue never ran dry";
        return n;
    }

    // Moves the simulated clock on by ms in 1 ms steps, dispatching everything due at each.
    void RunFor(int ms) {
        for (int i = 0; i < ms; ++i) {
            clock.AdvanceMs(1);
            Pump();
        }
    }
    double NowMs() const { return double(clock.Peek()) / 1e6; }

    base::COLORREF Screen(int x, int y) {
        const gdi::Bitmap& s = desktop.Screen();
        const std::uint8_t* p = s.Row(y) + std::size_t(x) * 4;
        return base::RGB(p[2], p[1], p[0]);
    }

    // The open message boxes are closed with Enter, one per idle call.
    void AnswerBoxes() {
        if (!answer) return;
        user::HWND box = user::FindWindow("#32770", nullptr);
        if (!box) return;
        ShownBox b{user::GetWindowText(box), ""};
        for (user::HWND child : user::EnumChildWindows(box))
            if (user::GetClassName(child) == "Static") b.text = user::GetWindowText(child);
        boxes.push_back(b);
        host.InjectKey(host::vk::Return);
    }

    base::SimulatedClock clock;
    base::ClockScope clockScope;
    host::HeadlessHost host;
    user::Desktop desktop;
    bool answer = true;
    std::vector<ShownBox> boxes;
};

// The application and screen objects over a stage; destroyed before the stage.
class VclTest : public ::testing::Test {
protected:
    VclStage stage;
    TApplication app;
    TScreen screen;
};

}  // namespace vcl::test
