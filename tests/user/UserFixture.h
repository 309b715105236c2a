#pragma once
// A test window class on the common stage: its windows paint (or refuse to paint) as their
// Painter says and log the messages they receive.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"
#include "platform/host/Events.h"
#include "platform/user/User.h"
#include "tests/support/Images.h"
#include "tests/support/Stage.h"

namespace user::test {

using base::COLORREF;
using base::RGB;

// How a test window answers erase and paint. With `freeze` it erases and paints nothing
// (WM_ERASEBKGND answered 1), keeping what the screen held under it.
struct Painter {
    Painter() = default;
    explicit Painter(COLORREF c) : color(c) {}
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    // Windows may outlive their painter (the desktop destroys them last): cut them loose.
    ~Painter() {
        if (!CurrentDesktopOrNull()) return;
        for (HWND w : windows)
            if (IsWindow(w) && GetWindowLong(w, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
                SetWindowLong(w, GWLP_USERDATA, 0);
    }
    std::vector<HWND> windows;
    COLORREF color = RGB(255, 0, 0);
    bool freeze = false;
    bool validates = true;  // false: WM_PAINT returns without BeginPaint
    std::optional<COLORREF> eraseColor;  // WM_ERASEBKGND fills the client area with it
    UINT failOn = 0;  // this message makes the procedure throw (after logging it)
    int paints = 0;
    int erases = 0;
    std::vector<UINT> log;
};

inline constexpr const char* kTestClass = "UserTestWindow";

inline LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowLong(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* p = reinterpret_cast<Painter*>(GetWindowLong(hwnd, GWLP_USERDATA));
    if (!p) return DefWindowProc(hwnd, msg, wParam, lParam);
    p->log.push_back(msg);
    if (msg == p->failOn) throw base::Exception("the window procedure failed");
    switch (msg) {
        case WM_ERASEBKGND:
            ++p->erases;
            if (p->freeze) return 1;
            if (p->eraseColor) {
                RECT r;
                GetClientRect(hwnd, &r);
                const gdi::OwnedObject<HBRUSH> b(gdi::CreateSolidBrush(*p->eraseColor));
                gdi::FillRect(reinterpret_cast<HDC>(wParam), r, b.get());
                return 1;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_PAINT: {
            if (!p->validates) return 0;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (!p->freeze) {
                RECT r;
                GetClientRect(hwnd, &r);
                HBRUSH b = gdi::CreateSolidBrush(p->color);
                gdi::FillRect(dc, r, b);
                gdi::DeleteObject(b);
            }
            ++p->paints;
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            if (!p->freeze) {
                RECT r;
                GetClientRect(hwnd, &r);
                HBRUSH b = gdi::CreateSolidBrush(p->color);
                gdi::FillRect(reinterpret_cast<HDC>(wParam), r, b);
                gdi::DeleteObject(b);
            }
            return 0;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

using support::Stage;
using support::TestScreen;

// Registers the test class with the current desktop unless it is there already.
inline void RegisterTestClass() {
    WNDCLASS known;
    if (GetClassInfo(kTestClass, &known)) return;
    WNDCLASS wc;
    wc.lpszClassName = kTestClass;
    wc.lpfnWndProc = TestProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(wc);
}

// A window of the test class, painted as `p` says.
inline HWND MakeWindow(Painter& p, DWORD style, RECT r, HWND parent = nullptr, DWORD ex = 0) {
    RegisterTestClass();
    p.windows.push_back(nullptr);
    HWND w = CreateWindowEx(ex, kTestClass, "", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent, 0, &p);
    p.windows.back() = w;
    return w;
}

constexpr COLORREF kSentinel = RGB(7, 7, 7);

// A memory DC over a screen-compatible bitmap filled with the sentinel colour.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {
        HDC screen = GetDC(nullptr);
        dc_ = gdi::CreateCompatibleDC(screen);
        bmp_ = gdi::CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old_ = gdi::SelectObject(dc_, bmp_);
        HBRUSH b = gdi::CreateSolidBrush(kSentinel);
        gdi::FillRect(dc_, {0, 0, w, h}, b);
        gdi::DeleteObject(b);
    }
    ~Canvas() {
        gdi::SelectObject(dc_, old_);
        gdi::DeleteObject(bmp_);
        gdi::DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    COLORREF At(int x, int y) const { return gdi::GetPixel(dc_, x, y); }
    support::Image Image() const { return support::ReadImage(dc_, w_, h_); }

private:
    int w_, h_;
    HDC dc_;
    gdi::HBITMAP bmp_, old_;
};

inline COLORREF DesktopColor() { return gdi::GetSysColor(gdi::COLOR_BACKGROUND); }

}  // namespace user::test
