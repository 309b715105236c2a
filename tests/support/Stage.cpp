/*
 * Puts a simulated desktop under a test's control: the test moves the clock, and Pump takes the
 * waiting messages through peek, translate and dispatch. The constructor pumps once, so the first
 * painting is over before the test begins. Pixels and images are read straight from the desktop's
 * surface, while StoredColor learns a colour by drawing it.
 */
#include "tests/support/Stage.h"

#include <gtest/gtest.h>

#include "platform/gdi/Guards.h"
#include "platform/gdi/detail/PixelAccess.h"
#include "platform/gdi/detail/PixelConvert.h"
#include "platform/host/Events.h"
#include "platform/user/User.h"
#include "tests/support/Images.h"

namespace support {

host::ScreenSpec TestScreen(int width, int height, base::PixelFormat storage, int bitsPixel, int planes) {
    return {width, height, storage, planes, bitsPixel};
}

host::ScreenSpec TestScreen(base::PixelFormat storage, int bitsPixel, int width, int height) {
    return TestScreen(width, height, storage, bitsPixel);
}

// The clock becomes current before the host and the desktop are built, and as members end in
// reverse order it stays current until both are gone.
Stage::Stage(host::ScreenSpec screen, std::optional<base::COLORREF> desktopColor)
    : clockScope(clock), host(screen, desktopColor), desktop(host) {
    Pump();
}

int Stage::Pump(int limit) {
    user::MSG m;
    int n = 0;
    while (n < limit && user::PeekMessage(&m, nullptr, 0, 0, user::PM_REMOVE)) {
        user::TranslateMessage(&m);
        user::DispatchMessage(&m);
        ++n;
    }
    // Emptying the queue must take fewer than `limit` messages: with a limit of 10, a tenth
    // message already fails the test. The count is returned either way.
    EXPECT_LT(n, limit) << "the queue never ran dry";
    return n;
}

void Stage::RunFor(int ms) {
    // Small steps let a handler due after 3 ms of a 30 ms run see the clock at 3, not at 30.
    for (int i = 0; i < ms; ++i) {
        clock.AdvanceMs(1);
        Pump();
    }
}

base::COLORREF Stage::ScreenPixel(int x, int y) {
    const gdi::Bitmap& screen = desktop.Screen();
    std::uint32_t value = 0;
    gdi::detail::LoadRowFor(screen.Format())(screen.Row(y), x, 1, &value);
    return gdi::detail::ValueToColor(screen, value);
}

host::RgbImage Stage::ScreenImage() { return ImageOf(desktop.Screen()); }
host::RgbImage Stage::ScreenImage(const base::RECT& area) { return Crop(ScreenImage(), area); }
// Fills one pixel of a bitmap in the screen's format and reads it back. The memory DC is declared
// after the bitmap, so it is gone before the bitmap it draws on.
base::COLORREF Stage::StoredColor(base::COLORREF c) {
    const gdi::OwnedObject<gdi::HBITMAP> bitmap(gdi::CreateCompatibleBitmap(nullptr, 1, 1));
    const gdi::MemoryDC memory(nullptr, bitmap.get());
    const gdi::OwnedObject<gdi::HBRUSH> brush(gdi::CreateSolidBrush(c));
    gdi::FillRect(memory.get(), {0, 0, 1, 1}, brush.get());
    return gdi::GetPixel(memory.get(), 0, 0);
}

void Stage::AnswerMessageBoxes() {
    // The hook captures this stage. The box is read while it still exists, and Enter is only
    // queued here. If the box has several Static children, the last one's text is kept.
    host.SetIdleHook([this] {
        user::HWND box = user::FindWindow("#32770", nullptr);
        if (!box) return;
        AnsweredBox b{user::GetWindowText(box), ""};
        for (user::HWND child : user::EnumChildWindows(box))
            if (user::GetClassName(child) == "Static") b.text = user::GetWindowText(child);
        answered.push_back(b);
        host.InjectKey(host::vk::Return);
    });
}

}  // namespace support
