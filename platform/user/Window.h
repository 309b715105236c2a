#pragma once
// The window object behind an HWND, and the class it was made from. Internal to the window
// manager: other layers see only the opaque handle.
//
// Invariants: `rect` is in the parent's client coordinates (screen coordinates for top-level
// windows, whose parent is the desktop window); `client` is the client area in window
// coordinates (the frame insets as the last WM_NCCALCSIZE gave them); `children` runs from the
// top of the z-order to the bottom; `update` is in client coordinates and never reaches outside
// the client area. Only the desktop window has no parent.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/user/Types.h"

namespace user {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
    std::uint16_t atom = 0;
    int windows = 0;  // live windows of this class
};

struct ScrollBarState {
    int min = 0, max = 100, page = 0, pos = 0;
};

// Flat scroll bars (FlatScrollBar.h): whether the common controls draw the bars, and in which style.
struct FlatBars {
    bool on = false;
    int hstyle = 0, vstyle = 0;  // FSB_* modes
};

class Cursor {
public:
    explicit constexpr Cursor(int id) : id_(id) {}
    int Id() const { return id_; }
private:
    int id_;
};

class Window {
public:
    std::uint64_t serial = 0;
    WindowClass* cls = nullptr;
    Window* parent = nullptr;
    Window* owner = nullptr;
    std::vector<Window*> children;

    DWORD style = 0;
    DWORD exStyle = 0;
    std::intptr_t id = 0;
    LONG_PTR userData = 0;
    WNDPROC proc = nullptr;
    std::string text;
    std::map<std::string, std::intptr_t> props;

    RECT rect{};     // parent client coordinates
    RECT client{};   // window coordinates
    RECT normal{};   // the rectangle a restore goes back to
    std::optional<gdi::Region> region;  // window coordinates

    gdi::Region update;  // client coordinates
    bool erase = false;
    bool ncPaint = false;
    bool internalPaint = false;

    ScrollBarState hscroll, vscroll;
    FlatBars flat;
    bool destroying = false;

    // Visible regions in screen coordinates, valid while visGeneration equals the desktop's.
    std::uint64_t visGeneration = 0;
    gdi::Region clientVis;
    gdi::Region windowVis;

    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
    int ClientWidth() const { return client.right - client.left; }
    int ClientHeight() const { return client.bottom - client.top; }
    bool IsChildStyle() const { return (style & WS_CHILD) != 0; }
    bool NeedsPaint() const { return !update.IsEmpty() || ncPaint || internalPaint; }
};

}  // namespace user
