#pragma once
// Scope guards for the window manager's DCs, in the manner of platform/gdi/Guards.h: what one
// takes, it gives back on leaving, also when an exception passes. None of them copies or moves.
#include <string_view>

#include "platform/user/Theme.h"
#include "platform/user/User.h"

namespace user {

// GetDC(wnd) now (nullptr: the whole screen), ReleaseDC on leaving. Through `calls`: the import
// slots, like the calls it wraps (so inside a redirected paint it hands out the capture's DC),
// unless the window manager draws for itself (SystemImports).
class [[nodiscard]] WindowDC {
public:
    explicit WindowDC(HWND wnd = nullptr, const ImportTable& calls = ModuleImports()) : WindowDC(wnd, calls, calls.GetDC(wnd)) {}
    ~WindowDC() {
        if (dc_) calls_.ReleaseDC(wnd_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }

protected:
    // Takes over a DC fetched through `calls`.
    WindowDC(HWND wnd, const ImportTable& calls, HDC dc) : wnd_(wnd), calls_(calls), dc_(dc) {}

private:
    HWND wnd_;
    const ImportTable& calls_;
    HDC dc_;
};

// GetWindowDC(wnd) now, ReleaseDC on leaving: the whole window, frame included.
class [[nodiscard]] WholeWindowDC : public WindowDC {
public:
    explicit WholeWindowDC(HWND wnd, const ImportTable& calls = ModuleImports()) : WindowDC(wnd, calls, calls.GetWindowDC(wnd)) {}
};

// GetDCEx(wnd, clip, flags) now, ReleaseDC on leaving.
class [[nodiscard]] WindowDCEx : public WindowDC {
public:
    WindowDCEx(HWND wnd, HRGN clip, DWORD flags, const ImportTable& calls = ModuleImports())
        : WindowDC(wnd, calls, calls.GetDCEx(wnd, clip, flags)) {}
};

// BeginPaint(wnd) now, EndPaint on leaving; get() is null when there was nothing to paint.
class [[nodiscard]] PaintDC {
public:
    explicit PaintDC(HWND wnd) : wnd_(wnd), dc_(BeginPaint(wnd, &paint_)) {}
    ~PaintDC() {
        if (dc_) EndPaint(wnd_, &paint_);
    }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    HDC get() const { return dc_; }
    const PAINTSTRUCT& Paint() const { return paint_; }

private:
    HWND wnd_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// The DC a WM_NCPAINT handler draws the frame into, as the message's wParam asks: a DC handed
// in (the window's top-left at its logical origin; its state is put back on leaving), a screen
// region to redraw (a whole-window DC limited to it), or 0 / 1 for the whole frame. Window DCs
// are fetched and released through `calls`: the import slots, like the calls above, unless the
// window manager draws for itself (SystemImports).
class [[nodiscard]] NonClientDC {
public:
    NonClientDC(HWND wnd, WPARAM wParam, const ImportTable& calls = ModuleImports()) : wnd_(wnd), calls_(calls) {
        const int type = wParam > 1 ? gdi::GetObjectType(reinterpret_cast<const void*>(wParam)) : 0;
        if (type == gdi::OBJ_DC || type == gdi::OBJ_MEMDC) {
            dc_ = reinterpret_cast<HDC>(wParam);
            saved_ = gdi::SaveDC(dc_);
            return;
        }
        dc_ = type == gdi::OBJ_REGION ? calls.GetDCEx(wnd, reinterpret_cast<HRGN>(wParam), DCX_WINDOW | DCX_INTERSECTRGN)
                                      : calls.GetWindowDC(wnd);
        owned_ = true;
    }
    ~NonClientDC() {
        if (owned_ && dc_) calls_.ReleaseDC(wnd_, dc_);
        if (!owned_ && saved_ > 0) gdi::RestoreDC(dc_, saved_);
    }
    NonClientDC(const NonClientDC&) = delete;
    NonClientDC& operator=(const NonClientDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND wnd_;
    const ImportTable& calls_;
    HDC dc_ = nullptr;
    bool owned_ = false;
    int saved_ = 0;
};

// OpenThemeData now, CloseThemeData on leaving; get() is null when themes are off or the class
// is unknown.
class [[nodiscard]] OpenedThemeData {
public:
    OpenedThemeData(HWND wnd, std::string_view classList) : theme_(OpenThemeData(wnd, classList)) {}
    ~OpenedThemeData() {
        if (theme_) CloseThemeData(theme_);
    }
    OpenedThemeData(const OpenedThemeData&) = delete;
    OpenedThemeData& operator=(const OpenedThemeData&) = delete;
    HTHEME get() const { return theme_; }

private:
    HTHEME theme_;
};

}  // namespace user
