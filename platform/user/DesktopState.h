#pragma once
// Everything a desktop holds, and the helpers the window manager's files share. Internal.
//
// Visible regions are cached per window and recomputed when the desktop's generation moved on;
// every change of geometry, visibility, z-order, style or window region bumps the generation.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Guards.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/Region.h"
#include "platform/host/Host.h"
#include "platform/user/Desktop.h"
#include "platform/user/PostBox.h"
#include "platform/user/Window.h"

namespace user {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct Timer {
    Window* window = nullptr;
    UINT_PTR id = 0;
    UINT elapseMs = 0;
    TIMERPROC proc = nullptr;
    std::int64_t dueNs = 0;
    std::uint64_t order = 0;
};

// Theme data a window opened (Theme.h): the theme class it stands for.
class ThemeData {
public:
    std::string className;
};

struct Caret {
    Window* window = nullptr;
    int width = 0, height = 0;
    POINT pos{};      // client coordinates
    int hidden = 1;   // a new caret is hidden until ShowCaret
    bool drawn = false;
    RECT drawnAt{};   // screen rectangle inverted while drawn
};

struct SavedBitsDeleter {
    void operator()(gdi::HBITMAP bitmap) const;
};

// The screen under a shown top-level window of a CS_SAVEBITS class (a message box): put back
// where the window uncovers it when it goes, instead of repainting what lies beneath, unless
// something beneath was invalidated or changed shape there meanwhile.
struct SavedBits {
    Window* window = nullptr;
    RECT rect{};  // screen coordinates, inside the screen
    std::unique_ptr<gdi::BitmapObject, SavedBitsDeleter> pixels;
};

class DesktopState {
public:
    DesktopState(Desktop& desktop, host::Host& host);

    Desktop& desktop;
    host::Host& host;
    host::ScreenSpec spec;
    std::unique_ptr<gdi::Bitmap> screen;
    // The desktop window's own brush when the host names a desktop colour.
    std::unique_ptr<gdi::OwnedObject<gdi::HBRUSH>> desktopBrush;
    gdi::SystemPalette palette;
    std::uint32_t screenPaletteVersion = 0;  // palette version the surface's colours follow
    RECT dirty{};                             // drawn, not yet presented (screen coordinates)
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    std::uint64_t generation = 1;
    std::uint64_t nextSerial = 1;
    std::map<std::string, std::unique_ptr<WindowClass>, CaseInsensitiveLess> classes;
    std::uint16_t nextAtom = 0xC000;
    std::unordered_map<const Window*, std::unique_ptr<Window>> windows;
    Window* root = nullptr;

    std::deque<MSG> posted;  // posted and input messages in arrival order
    std::shared_ptr<PostBox> postBox;  // messages from other threads, taken in by the queue
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    int timerLimit = 1000;
    UINT_PTR nextTimerId = 1;
    std::uint64_t timerOrder = 0;
    DWORD messageTime = 0;
    POINT messagePos{};
    int sendDepth = 0;
    UINT newQueueBits = 0;

    std::array<bool, 256> keys{};
    POINT cursorPos{};
    Window* hover = nullptr;            // the window last told which cursor to show
    std::uint64_t hoverGeneration = 0;  // window tree the hover was found in
    Window* focus = nullptr;
    Window* active = nullptr;
    Window* capture = nullptr;
    Window* locked = nullptr;  // LockWindowUpdate
    HCURSOR cursor = nullptr;
    int showCount = 0;
    Caret caret;
    bool themeActive = true;
    std::vector<std::unique_ptr<ThemeData>> themes;  // open theme data
    std::vector<SavedBits> savedBits;
};

namespace detail {

DesktopState& State();
WindowClass* FindClass(const char* name);  // null when unknown or missing
// The live window behind a handle, or null (0, stale or foreign handles).
Window* Lookup(HWND hwnd);
// Like Lookup, but 0 stands for the desktop window.
Window* LookupOrRoot(HWND hwnd);
inline HWND Handle(Window* w) { return w; }
bool IsRoot(const Window* w);
bool IsTopLevel(const Window* w);  // a direct child of the desktop window
Window* TopLevelOf(Window* w);
// w is top or one of its descendants.
bool InSubtree(const Window* w, const Window* top);

// Geometry in screen coordinates.
POINT WindowOrigin(const Window* w);
POINT ClientOrigin(const Window* w);
RECT ScreenRect(const Window* w);
RECT ScreenClient(const Window* w);
RECT FrameInsets(DWORD style, DWORD exStyle);  // left, top, right, bottom thickness
int BorderThickness(DWORD style, DWORD exStyle);  // the outer frame alone

// The window and all its ancestors have WS_VISIBLE, and no top-level ancestor is minimized.
bool Showing(const Window* w);
// The window's rectangle cut to its window region (screen coordinates).
gdi::Region Shape(const Window* w);
// What a DC may touch: the window (or its client area) inside every ancestor's client area,
// minus what lies above it, minus its children when it clips them. Screen coordinates.
struct VisOptions {
    bool clipChildren = false;   // force, whatever the style says
    bool clipSiblings = false;   // force, whatever the style says
    bool parentClip = false;
};
gdi::Region ComputeVisible(Window* w, bool clientOnly, VisOptions options);
const gdi::Region& ClientVisible(Window* w);
const gdi::Region& WindowVisible(Window* w);
// The pixels the window shows itself (a tiling of the screen among the windows).
gdi::Region OwnArea(Window* w);
void Changed();

// Every window, parents before children, top-level windows from the bottom of the z-order up.
std::vector<Window*> PaintOrder();
void CollectSubtree(Window* w, std::vector<Window*>& out);

// Runs `change` and hands each window the part of the screen it newly shows (update region,
// erase flag, frame). `moved` (with its subtree) counts as wholly new. `redraw` false: nothing
// is invalidated and the pixels stay.
template <class F>
void WithExposure(bool redraw, Window* moved, F&& change);
struct ExposureSnapshot {
    std::vector<std::pair<Window*, gdi::Region>> own;
    std::vector<const Window*> showing;
    // Each showing window's shape, taken only while screens are saved.
    std::vector<std::pair<const Window*, gdi::Region>> shapes;
};
ExposureSnapshot TakeSnapshot();
void ApplyExposure(const ExposureSnapshot& before, Window* moved);
template <class F>
void WithExposure(bool redraw, Window* moved, F&& change) {
    // The caches go stale also when a procedure called during the change throws.
    struct Bump {
        ~Bump() { Changed(); }
    };
    if (!redraw) {
        Bump bump;
        change();
        return;
    }
    ExposureSnapshot before = TakeSnapshot();
    {
        Bump bump;
        change();
    }
    ApplyExposure(before, moved);
}
// Adds a screen area to a window's update region (erase set) or frame.
void InvalidateScreenArea(Window* w, const gdi::Region& screenArea, bool erase);

// Saved screens (SavedBits.cpp). An invalidation of `w` over a screen area makes the screens
// saved under other windows there stale.
void ForgetSavedBitsUnder(const Window* w, const gdi::Region& screenArea);
// Around a change of the window tree: the screens of windows that stopped showing, taken out of
// the list (those hidden without exposure are dropped), and the screens made stale by a shape
// that changed beneath them.
std::vector<SavedBits> TakeSavedBitsOfGone(const ExposureSnapshot& before);
// Puts saved pixels back where `exposed` (screen coordinates) meets them; returns the rest.
gdi::Region PutBackSavedBits(const std::vector<SavedBits>& bits, const gdi::Region& exposed);
// Saves the screen under every top-level window of a CS_SAVEBITS class the change showed.
void SaveBitsOfShown(const ExposureSnapshot& before);

// Presenting.
void MarkDirty(const RECT& screenRect);
void PresentNow(const RECT& extra);
void Flush();
void SyncPalette(DesktopState& s);

// Messages.
LRESULT Send(Window* w, UINT msg, WPARAM wParam, LPARAM lParam);
void DestroyTimersOf(Window* w);
void RemoveMessagesOf(Window* w);
void PumpInput();

// Focus and activation as windows go away.
// Focus, capture and the lock leave a window that goes away (destroyed: also activation, caret).
void ForgetWindow(Window* w, bool destroyed);
void ActivateNext(Window* leaving);
bool Activate(Window* w, bool bringToTop);

// Caret drawing (painting hides it over the window it belongs to).
void HideCaretFor(Window* w);
void ShowCaretFor(Window* w);
void RefreshCursor();

// The real DC entry points.
HDC RealGetDC(HWND hwnd);
HDC RealGetDCEx(HWND hwnd, HRGN clipRgn, DWORD flags);
HDC RealGetWindowDC(HWND hwnd);
int RealReleaseDC(HWND hwnd, HDC dc);
HDC RealBeginPaint(HWND hwnd, PAINTSTRUCT* ps);
bool RealEndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// Drawing of the default window procedure: the whole frame with the window's top-left at the
// DC's logical (0, 0). Flat scroll bars are drawn on screen only; a print leaves them out.
enum class FrameFor { Screen, Print };
void DrawFrame(HDC dc, Window* w, FrameFor purpose = FrameFor::Screen);
HBRUSH ClassBrush(const WindowClass* cls);
// "#32770" (the message box), "Button", "Static" and "MDICLIENT", there from the start as in Win32.
void RegisterSystemClasses();
void RegisterMdiClientClass();
// MDI children (WS_EX_MDICHILD windows of an "MDICLIENT" window): where a maximized one goes (its
// parent's client area with its own frame outside), and the client's look following its
// children (no client edge while one is maximized).
bool IsMdiChild(const Window* w);
RECT MaximizedMdiRect(const Window* w);
void MdiChildrenChanged(Window* client);
DWORD NowMs();

}  // namespace detail
}  // namespace user
