// The desktop object: the screen surface, presenting, and the one accessor.
#include "platform/user/Desktop.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "platform/base/ScopeExit.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

namespace {
// Desktops form a stack through this pointer and previous_: create A, then B, destroy B, and A is
// current again. This relies on destroying them in reverse order of creation.
Desktop* g_current = nullptr;

LRESULT DesktopWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
}  // namespace

// Orders the class map, so "Button" and "BUTTON" count as the same key. The unsigned char casts
// matter because tolower is undefined for negative char values other than EOF.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

DesktopState::DesktopState(Desktop& d, host::Host& h) : desktop(d), host(h), spec(h.Screen()) {
    postBox = std::make_shared<PostBox>(h);
    screen = gdi::Bitmap::Create(spec.width, spec.height, spec.storage);
}

Desktop::Desktop(host::Host& host) : host_(host), state_(std::make_unique<DesktopState>(*this, host)) {
    // The desktop becomes current before the rest of the setup because the detail helpers reach
    // their state through State(), which throws when no desktop is current.
    previous_ = g_current;
    g_current = this;
    previousDisplay_ = gdi::CurrentDisplay();
    gdi::SetDisplay(this);
    detail::SyncPalette(*state_);

    // The desktop window: the root of every window tree, covering the screen.
    auto cls = std::make_unique<WindowClass>();
    cls->name = "#32769";
    cls->proc = DesktopWindowProc;
    if (const auto color = host.DesktopColor()) {
        // The state owns the brush; the class only borrows its handle.
        state_->desktopBrush = std::make_unique<gdi::OwnedObject<HBRUSH>>(gdi::CreateSolidBrush(*color));
        cls->background = state_->desktopBrush->get();
    } else {
        // Win32 convention: a system colour index plus one stands in for a brush, so that index 0
        // does not look like a null brush.
        cls->background = reinterpret_cast<HBRUSH>(std::intptr_t(gdi::COLOR_BACKGROUND + 1));
    }
    cls->cursor = LoadCursor(nullptr, IDC_ARROW);
    cls->atom = state_->nextAtom++;
    auto root = std::make_unique<Window>();
    root->serial = state_->nextSerial++;
    root->cls = cls.get();
    root->proc = cls->proc;
    root->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    root->rect = {0, 0, state_->spec.width, state_->spec.height};
    root->client = root->rect;
    root->normal = root->rect;
    // The screen starts blank: the desktop window paints its background at the first look.
    root->update = gdi::Region(root->rect);
    root->erase = true;
    // The root is built by hand here, so its class's window count is set by hand too.
    cls->windows = 1;
    // Taken before the unique_ptr moves into the map. The Window itself stays put, so this pointer
    // and the map key remain valid.
    state_->root = root.get();
    state_->windows.emplace(root.get(), std::move(root));
    state_->classes.emplace(cls->name, std::move(cls));
    state_->cursor = LoadCursor(nullptr, IDC_ARROW);
    detail::RegisterSystemClasses();
}

Desktop::~Desktop() {
    // Windows go first, while the desktop is still current: their procedures may call back.
    try {
        // If a newer desktop is current, it comes back after the teardown, even when a procedure
        // throws.
        const base::ScopeExit restore([saved = g_current] { g_current = saved; });
        g_current = this;
        for (;;) {
            // The list is read afresh on each pass, since destroying a window changes it and a
            // procedure may change it further.
            auto& kids = state_->root->children;
            if (kids.empty()) break;
            DestroyWindow(kids.front());
        }
        state_->timers.clear();
    } catch (...) {
        // A procedure that throws while the desktop goes away cannot be reported anywhere.
    }
    if (g_current == this) g_current = previous_;
    if (gdi::CurrentDisplay() == this) gdi::SetDisplay(previousDisplay_);
    state_->postBox->Close();
    // Weak references to this token expire here, before the state itself is torn down.
    state_->alive.reset();
}

gdi::Bitmap& Desktop::Screen() {
    detail::SyncPalette(*state_);
    return *state_->screen;
}

gdi::SystemPalette& Desktop::SystemPalette() { return state_->palette; }

void Desktop::Flush() {
    Desktop* saved = g_current;
    // detail::Flush works on the current desktop, which may be another one when desktops nest.
    g_current = this;
    detail::Flush();
    g_current = saved;
}

// A negative limit becomes 0. Timers that already exist are kept.
void Desktop::SetTimerLimit(int limit) { state_->timerLimit = std::max(0, limit); }
int Desktop::TimerCount() const { return int(state_->timers.size()); }

gdi::DeviceCaps Desktop::Caps() {
    gdi::DeviceCaps caps;
    caps.planes = state_->spec.planes;
    caps.bitsPixel = state_->spec.bitsPixel;
    caps.format = state_->spec.storage;
    caps.sizePalette = state_->spec.storage == base::PixelFormat::Indexed8 ? 256 : 0;
    return caps;
}

gdi::SystemPalette* Desktop::Palette() {
    return state_->spec.storage == base::PixelFormat::Indexed8 ? &state_->palette : nullptr;
}

Desktop& CurrentDesktop() {
    if (!g_current) throw base::Exception("There is no desktop");
    return *g_current;
}

Desktop* CurrentDesktopOrNull() { return g_current; }

namespace detail {

DesktopState& State() { return CurrentDesktop().State(); }

Window* Lookup(HWND hwnd) {
    // Without a desktop this returns null instead of throwing. The handle is only compared as a
    // map key, never dereferenced, so a stale one is harmless to look up.
    if (!hwnd || !g_current) return nullptr;
    auto& windows = g_current->State().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

Window* LookupOrRoot(HWND hwnd) { return hwnd ? Lookup(hwnd) : State().root; }

// The cast keeps the low 32 bits, so the value wraps about every 49.7 days; compare times by
// unsigned difference.
DWORD NowMs() { return DWORD(base::Clock().NowNs() / 1'000'000); }

// The surface's colour table follows the system palette; a change shows on the whole screen,
// since the pixels are indexes.
void SyncPalette(DesktopState& s) {
    if (s.spec.storage != base::PixelFormat::Indexed8) return;
    if (s.screenPaletteVersion == s.palette.Version()) return;
    // Version 0 means the surface has not received any colours yet, so there is no earlier picture
    // to present again.
    const bool first = s.screenPaletteVersion == 0;
    s.screen->SetColors(s.palette.Colors());
    s.screenPaletteVersion = s.palette.Version();
    if (!first) s.dirty = {0, 0, s.spec.width, s.spec.height};
}

void MarkDirty(const RECT& r) {
    DesktopState& s = State();
    // One rectangle covers all pending drawing: {0,0,10,10} and {90,90,100,100} become
    // {0,0,100,100}. Clipping keeps it inside the surface.
    s.dirty = base::UnionRect(s.dirty, base::IntersectRect(r, {0, 0, s.spec.width, s.spec.height}));
}

void PresentNow(const RECT& extra) {
    // This comes before the dirty check, because a palette change alone can make the whole screen
    // dirty.
    SyncPalette(State());
    MarkDirty(extra);
    DesktopState& s = State();
    if (base::IsRectEmpty(s.dirty)) return;
    const RECT area = s.dirty;
    // Cleared before the host is called, so that anything marked during Present waits for the next
    // round instead of being lost.
    s.dirty = {};
    host::SurfaceView view;
    view.bits = s.screen->Bits();
    view.rowBytes = s.screen->RowBytes();
    view.width = s.screen->Width();
    view.height = s.screen->Height();
    view.format = s.screen->Format();
    view.colors = s.screen->Colors();
    // The view describes the whole surface; area tells the host which part changed.
    s.host.Present(view, area);
}

// The empty rectangle adds nothing, so only what is already pending goes out.
void Flush() { PresentNow({}); }

}  // namespace detail
}  // namespace user
