// The message box, and the two system control classes it is made of ("Button", "Static").
//
// The box is a real topmost top-level window of class "#32770", centred on the screen. Its modal
// loop is an ordinary GetMessage loop, so every other window's timers and paints go on while it
// is open; the keys Enter, Space and Esc and a click on OK end it.
#include <algorithm>

#include "platform/gdi/Guards.h"
#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

constexpr const char* kDialogClass = "#32770";
constexpr UINT BN_CLICKED = 0;
constexpr int kMargin = 12, kIcon = 32, kButtonWidth = 75, kButtonHeight = 23, kMaxTextWidth = 320;
constexpr std::intptr_t kTextId = 0xFFFF;

struct ModalState {
    bool done = false;
    int result = IDOK;
    bool icon = false;
};

void PaintText(HWND hwnd, HDC dc, const RECT& r, unsigned format) {
    const gdi::SavedDC saved(dc);
    gdi::SelectObject(dc, gdi::GetStockFont(gdi::DEFAULT_GUI_FONT));
    gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_BTNTEXT));
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    RECT box = r;
    gdi::DrawText(dc, GetWindowText(hwnd), &box, format | gdi::DT_NOPREFIX);
}

// The DC a control paints into on WM_PAINT or WM_PRINTCLIENT. Like the standard controls, a
// WM_PAINT that brings a DC paints into it; without one the control begins a paint of its own,
// ended on leaving.
class ControlPaint {
public:
    ControlPaint(HWND hwnd, UINT msg, WPARAM wParam)
        : hwnd_(hwnd), own_(msg == WM_PAINT && wParam == 0), dc_(own_ ? RealBeginPaint(hwnd, &ps_) : reinterpret_cast<HDC>(wParam)) {}
    ~ControlPaint() {
        if (own_) RealEndPaint(hwnd_, &ps_);
    }
    ControlPaint(const ControlPaint&) = delete;
    ControlPaint& operator=(const ControlPaint&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    bool own_;
    HDC dc_;
};

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT || msg == WM_PRINTCLIENT) {
        const ControlPaint paint(hwnd, msg, wParam);
        RECT r;
        GetClientRect(hwnd, &r);
        PaintText(hwnd, paint.dc(), r, gdi::DT_LEFT | gdi::DT_WORDBREAK);
        return 0;
    }
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A push button: pressed while the left button is held on it; a release over it (or Space)
// tells the parent with WM_COMMAND / BN_CLICKED.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Lookup(hwnd);
    switch (msg) {
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            const ControlPaint paint(hwnd, msg, wParam);
            HDC dc = paint.dc();
            RECT r;
            GetClientRect(hwnd, &r);
            const bool pressed = w && w->userData != 0;
            // The default button wears a black ring around its raised edge.
            gdi::FrameRect(dc, r, gdi::GetSysColorBrush(gdi::COLOR_WINDOWFRAME));
            RECT inner = base::InflateRect(r, -1, -1);
            gdi::DrawEdge(dc, &inner, pressed ? gdi::EDGE_SUNKEN : gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_MIDDLE);
            RECT text = pressed ? base::OffsetRect(r, 1, 1) : r;
            PaintText(hwnd, dc, text, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN:
            SetCapture(hwnd);
            SetFocus(hwnd);
            if (w) w->userData = 1;
            InvalidateRect(hwnd, nullptr, false);
            return 0;
        case WM_LBUTTONUP: {
            const bool was = w && w->userData != 0;
            if (w) w->userData = 0;
            ReleaseCapture();
            InvalidateRect(hwnd, nullptr, false);
            RECT r;
            GetClientRect(hwnd, &r);
            if (was && base::PtInRect(r, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
                SendMessage(GetParent(hwnd), WM_COMMAND, WPARAM(GetWindowLong(hwnd, GWL_ID)) | (WPARAM(BN_CLICKED) << 16),
                            reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        case WM_KEYUP:
            if (wParam == VK_SPACE)
                SendMessage(GetParent(hwnd), WM_COMMAND, WPARAM(GetWindowLong(hwnd, GWL_ID)), reinterpret_cast<LPARAM>(hwnd));
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, false);
            return r;
        }
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The red disc with a white cross of the error icon, inside a 32 x 32 square at (x, y).
void PaintErrorIcon(HDC dc, int x, int y) {
    const gdi::OwnedObject<HBRUSH> red(gdi::CreateSolidBrush(base::RGB(255, 0, 0)));
    const gdi::OwnedObject<HBRUSH> dark(gdi::CreateSolidBrush(base::RGB(128, 0, 0)));
    HBRUSH white = gdi::GetStockBrush(gdi::WHITE_BRUSH);
    const int r = kIcon / 2;
    for (int row = 0; row < kIcon; ++row) {
        const int dy = 2 * row + 1 - kIcon;  // doubled distance from the centre line
        int half = 0;
        while ((2 * (half + 1)) * (2 * (half + 1)) + dy * dy <= 4 * r * r) ++half;
        if (half == 0) continue;
        gdi::FillRect(dc, {x + r - half, y + row, x + r + half, y + row + 1}, dark.get());
        if (half > 1) gdi::FillRect(dc, {x + r - half + 1, y + row, x + r + half - 1, y + row + 1}, red.get());
    }
    for (int i = 9; i < kIcon - 9; ++i) {
        gdi::FillRect(dc, {x + i - 1, y + i, x + i + 2, y + i + 1}, white);
        gdi::FillRect(dc, {x + kIcon - 1 - i - 1, y + i, x + kIcon - 1 - i + 2, y + i + 1}, white);
    }
}

LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<ModalState*>(GetWindowLong(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            const ControlPaint paint(hwnd, msg, wParam);
            HDC dc = paint.dc();
            if (state && state->icon) PaintErrorIcon(dc, kMargin, kMargin);
            return 0;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK && state) {
                state->done = true;
                state->result = IDOK;
            }
            return 0;
        case WM_CLOSE:
            if (state) state->done = true;
            return 0;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Puts the owner back and removes the box, also when an error leaves the modal loop.
struct BoxGuard {
    HWND box = nullptr;
    HWND owner = nullptr;
    bool reenable = false;
    ~BoxGuard() {
        if (reenable && IsWindow(owner)) EnableWindow(owner, true);
        if (IsWindow(box)) {
            SetWindowLong(box, GWLP_USERDATA, 0);
            DestroyWindow(box);
        }
        if (reenable && IsWindow(owner) && !GetActiveWindow()) SetActiveWindow(owner);
    }
};

bool IsBoxKey(const MSG& m, HWND box) {
    if (m.message != WM_KEYDOWN) return false;
    if (m.hwnd != box && !IsChild(box, m.hwnd) && !(m.hwnd == nullptr && GetActiveWindow() == box)) return false;
    return m.wParam == WPARAM(VK_RETURN) || m.wParam == WPARAM(VK_SPACE) || m.wParam == WPARAM(VK_ESCAPE);
}

}  // namespace

namespace detail {

void RegisterSystemClasses() {
    RegisterMdiClientClass();
    WNDCLASS wc;
    wc.lpszClassName = kDialogClass;
    // What the box covers comes back as it was when it closes (a frozen window beneath never
    // repaints).
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = DialogProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(gdi::COLOR_BTNFACE + 1));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(wc);
    wc.style = 0;
    wc.lpszClassName = "Button";
    wc.lpfnWndProc = ButtonProc;
    RegisterClass(wc);
    wc.lpszClassName = "Static";
    wc.lpfnWndProc = StaticProc;
    RegisterClass(wc);
}

}  // namespace detail

int MessageBox(HWND ownerHandle, std::string_view text, std::string_view caption, UINT type) {
    DesktopState& s = State();
    Window* owner = Lookup(ownerHandle);
    if (owner) owner = TopLevelOf(owner);

    // Measure the text, wrapped at a fixed width.
    RECT textRect{0, 0, kMaxTextWidth, 0};
    {
        const gdi::MemoryDC dc;
        const gdi::SelectedObject<gdi::HFONT> font(dc.get(), gdi::GetStockFont(gdi::DEFAULT_GUI_FONT));
        gdi::DrawText(dc.get(), text, &textRect, gdi::DT_CALCRECT | gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
        SIZE cap{};
        gdi::GetTextExtentPoint32(dc.get(), caption, &cap);
        textRect.right = std::max<int>(textRect.right, std::min(kMaxTextWidth, cap.cx + 40) - kIcon - kMargin);
    }
    const bool icon = (type & 0xF0) == MB_ICONERROR;
    const int textLeft = icon ? kMargin + kIcon + kMargin : kMargin;
    const int textHeight = std::max<int>(textRect.bottom - textRect.top, icon ? kIcon : 0);
    const int clientW = std::max(textLeft + (textRect.right - textRect.left) + kMargin, kButtonWidth + 2 * kMargin);
    const int clientH = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_TOPMOST | WS_EX_DLGMODALFRAME;
    RECT frame{0, 0, clientW, clientH};
    AdjustWindowRectEx(&frame, style, false, exStyle);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    const int x = (s.spec.width - w) / 2, y = (s.spec.height - h) / 2;
    const std::string title(caption);

    ModalState state;
    state.icon = icon;
    BoxGuard guard;
    guard.owner = owner;
    HWND box = CreateWindowEx(exStyle, kDialogClass, title.c_str(), style, x, y, w, h, owner, 0, nullptr);
    if (!box) return 0;
    guard.box = box;
    SetWindowLong(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    const std::string body(text);
    const int textTop = kMargin + (textHeight - (textRect.bottom - textRect.top)) / 2;
    CreateWindowEx(0, "Static", body.c_str(), WS_CHILD | WS_VISIBLE, textLeft, textTop, textRect.right - textRect.left,
                   textRect.bottom - textRect.top, box, kTextId, nullptr);
    HWND ok = CreateWindowEx(0, "Button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, (clientW - kButtonWidth) / 2,
                             clientH - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, box, IDOK, nullptr);

    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, false);
        guard.reenable = true;
    }
    ShowWindow(box, SW_SHOW);
    SetFocus(ok);

    MSG m;
    while (!state.done && IsWindow(box)) {
        if (!GetMessage(&m, nullptr, 0, 0)) {
            // The quit request belongs to the loop outside: hand it on.
            PostQuitMessage(int(m.wParam));
            break;
        }
        if (IsBoxKey(m, box)) {
            state.done = true;
            state.result = IDOK;
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return state.result;
}

}  // namespace user
