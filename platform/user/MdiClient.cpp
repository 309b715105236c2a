// The "MDICLIENT" system class: the client window of an MDI frame, which holds the MDI child
// windows. It paints the application workspace colour, keeps a maximized child filling it with
// the child's frame outside, and shows its client edge only while no child is maximized.
#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

constexpr const char* kMdiClientClass = "MDICLIENT";
// Set while the client edge is taken away for a maximized child.
constexpr const char* kEdgeProp = "user.MdiClientEdge";

bool IsMdiClient(const Window* w) { return w && !IsRoot(w) && w->cls->name == kMdiClientClass; }

Window* TopChild(Window* client) {
    for (Window* c : client->children)
        if (c->style & WS_VISIBLE) return c;
    return nullptr;
}

void Refit(Window* client) {
    for (Window* c : std::vector<Window*>(client->children)) {
        if (!Lookup(c) || !(c->style & WS_MAXIMIZE)) continue;
        const RECT r = MaximizedMdiRect(c);
        if (r != c->rect) SetWindowPos(c, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Lookup(hwnd);
    Window* child = Lookup(reinterpret_cast<HWND>(wParam));
    const bool mine = w && child && child->parent == w;
    switch (msg) {
        case WM_MDIMAXIMIZE:
            if (mine) ShowWindow(child, SW_SHOWMAXIMIZED);
            return 0;
        case WM_MDIRESTORE:
            if (mine) ShowWindow(child, SW_RESTORE);
            return 0;
        case WM_MDIDESTROY:
            if (mine) DestroyWindow(child);
            return 0;
        case WM_MDIGETACTIVE: return w ? reinterpret_cast<LRESULT>(static_cast<HWND>(TopChild(w))) : 0;
        case WM_SIZE:
            if (w) Refit(w);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

namespace detail {

void RegisterMdiClientClass() {
    WNDCLASS wc;
    wc.lpszClassName = kMdiClientClass;
    wc.lpfnWndProc = MdiClientProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(gdi::COLOR_APPWORKSPACE + 1));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(wc);
}

bool IsMdiChild(const Window* w) { return w && (w->exStyle & WS_EX_MDICHILD) && IsMdiClient(w->parent); }

RECT MaximizedMdiRect(const Window* w) {
    // The frame the window manager draws (its scroll bars aside) goes outside the client's area.
    const RECT in = FrameInsets(w->style & ~(WS_HSCROLL | WS_VSCROLL), w->exStyle);
    return {-in.left, -in.top, w->parent->ClientWidth() + in.right, w->parent->ClientHeight() + in.bottom};
}

void MdiChildrenChanged(Window* client) {
    if (!IsMdiClient(client) || !Lookup(client)) return;
    bool maximized = false;
    for (Window* c : client->children) maximized |= (c->style & (WS_VISIBLE | WS_MAXIMIZE)) == (WS_VISIBLE | WS_MAXIMIZE);
    const bool edgeTaken = GetProp(client, kEdgeProp) != 0;
    DWORD ex = client->exStyle;
    if (maximized && (ex & WS_EX_CLIENTEDGE)) {
        SetProp(client, kEdgeProp, 1);
        ex &= ~WS_EX_CLIENTEDGE;
    } else if (!maximized && edgeTaken) {
        RemoveProp(client, kEdgeProp);
        ex |= WS_EX_CLIENTEDGE;
    }
    if (ex != client->exStyle) {
        SetWindowLong(client, GWL_EXSTYLE, LONG_PTR(ex));
        SetWindowPos(client, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
    Refit(client);
}

}  // namespace detail
}  // namespace user
