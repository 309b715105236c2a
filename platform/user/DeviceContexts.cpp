// Window and screen device contexts: gdi device DCs over targets that answer, at every drawing
// operation, where the window is now and which part of the screen it may touch.
#include <optional>

#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

// A one-pixel surface made on first use and kept until the program ends. Surface() returns a
// reference, so it needs something to refer to once the desktop is gone.
gdi::Bitmap& OrphanSurface() {
    static std::unique_ptr<gdi::Bitmap> orphan = gdi::Bitmap::Create(1, 1, base::PixelFormat::Bgrx32);
    return *orphan;
}

// A window DC (client area or whole window) or, without a window, the whole screen. Once its
// window or desktop is gone it draws nothing.
class WindowTarget final : public gdi::DeviceTarget {
public:
    // The target keeps a raw pointer to the desktop state, so the weak alive_ must be tested
    // before state_ is followed. The window's serial is noted here for LiveWindow() to compare; a
    // screen target has serial 0.
    WindowTarget(DesktopState& state, Window* window, bool wholeWindow)
        : state_(&state), alive_(state.alive), window_(window), serial_(window ? window->serial : 0),
          wholeWindow_(wholeWindow) {}

    VisOptions options;
    bool customVis = false;                 // options differ from the window's styles
    std::optional<gdi::Region> intersect;   // screen coordinates
    std::optional<gdi::Region> exclude;     // screen coordinates
    std::optional<gdi::Region> restrict;    // client coordinates (a paint's update region)

    // Finds the window by address in the desktop's table without following window_ itself, which
    // may already be freed. The serial catches a reused address: a DC made for serial 7 gets null
    // if a window with serial 9 now lives there. A screen target also yields null, so use
    // Orphaned() to tell the two cases apart.
    Window* LiveWindow() const {
        if (alive_.expired() || !window_) return nullptr;
        auto it = state_->windows.find(window_);
        if (it == state_->windows.end() || it->second->serial != serial_) return nullptr;
        return window_;
    }
    bool Orphaned() const { return alive_.expired() || (window_ && !LiveWindow()); }
    Window* WindowOf() const { return LiveWindow(); }

    gdi::Bitmap& Surface() override {
        if (alive_.expired()) return OrphanSurface();
        SyncPalette(*state_);
        return *state_->screen;
    }

    // Worked out afresh on each call, so a DC held while its window moves follows it. A screen
    // target answers (0, 0).
    POINT DeviceOrigin() override {
        Window* w = LiveWindow();
        if (!w) return {0, 0};
        return wholeWindow_ ? WindowOrigin(w) : ClientOrigin(w);
    }

    // Works in screen coordinates first, because intersect and exclude are given in them, and
    // shifts to the DC's own origin only afterwards. With the origin at (100, 50), a visible part
    // {100, 50, 300, 200} becomes {0, 0, 200, 150}.
    gdi::Region VisibleRegion() override {
        if (Orphaned()) return {};
        Window* w = LiveWindow();
        // A locked window silences itself and its descendants: the walk starts at w and climbs
        // through the parents. A screen DC has no w and is not affected.
        if (w && state_->locked)
            for (Window* a = w; a; a = a->parent)
                if (a == state_->locked) return {};
        gdi::Region r;
        if (!w) {
            r = gdi::Region(RECT{0, 0, state_->spec.width, state_->spec.height});
        } else if (customVis) {
            r = ComputeVisible(w, !wholeWindow_, options);
        } else {
            r = wholeWindow_ ? WindowVisible(w) : ClientVisible(w);
        }
        if (intersect) r = r.Intersect(*intersect);
        if (exclude) r = r.Subtract(*exclude);
        const POINT o = DeviceOrigin();
        r.Offset(-o.x, -o.y);
        if (restrict && w) {
            gdi::Region limit = *restrict;
            // The update region counts from the client area's corner, a whole-window DC from the
            // window's. With the client area at (4, 23), {0, 0, 10, 10} becomes {4, 23, 14, 33}.
            if (wholeWindow_) limit.Offset(w->client.left, w->client.top);
            r = r.Intersect(limit);
        }
        return r;
    }

    // Grows one dirty rectangle, cut to the screen, that covers everything drawn so far. A
    // transfer on the current desktop is presented at once; other drawing only leaves its mark in
    // dirty.
    void Touched(const RECT& surfaceRect, bool transfer) override {
        if (alive_.expired()) return;
        const RECT screen{0, 0, state_->spec.width, state_->spec.height};
        state_->dirty = base::UnionRect(state_->dirty, base::IntersectRect(surfaceRect, screen));
        if (transfer && &state_->desktop == CurrentDesktopOrNull()) PresentNow({});
    }

    gdi::DeviceCaps Caps() override {
        if (alive_.expired()) return {};
        return state_->desktop.Caps();
    }

    gdi::SystemPalette* Palette() override {
        if (alive_.expired()) return nullptr;
        return state_->desktop.Palette();
    }

private:
    DesktopState* state_;
    std::weak_ptr<int> alive_;
    Window* window_;
    std::uint64_t serial_;
    bool wholeWindow_;
};

HDC MakeDC(std::shared_ptr<WindowTarget> target) { return gdi::CreateDeviceDC(std::move(target)); }

// Null for a DC whose target is of another kind, which is how RealReleaseDC and WindowFromDC turn
// away DCs that were not made here.
WindowTarget* MyTarget(HDC dc) {
    if (!dc) return nullptr;
    return dynamic_cast<WindowTarget*>(gdi::TargetOf(dc));
}

// The changeable table behind the public calls below. It is separate from the constant one in
// SystemImports(), so replacing an entry here leaves callers of that table on the real functions.
ImportTable& Slots() {
    static ImportTable slots{RealGetDC, RealGetDCEx, RealGetWindowDC, RealReleaseDC, RealBeginPaint, RealEndPaint};
    return slots;
}

// The window a DC on hwnd draws in: nullptr for the whole screen (no hwnd, or the desktop
// window); nothing when hwnd names no window.
std::optional<Window*> DrawnWindow(HWND hwnd) {
    Window* w = hwnd ? Lookup(hwnd) : nullptr;
    if (hwnd && !w) return std::nullopt;
    if (w && IsRoot(w)) w = nullptr;
    return w;
}

// A client-area (or with wholeWindow, whole-window) DC on hwnd with no clipping options.
HDC PlainWindowDC(HWND hwnd, bool wholeWindow) {
    DesktopState& s = State();
    const std::optional<Window*> w = DrawnWindow(hwnd);
    // This tests whether the optional holds a value, not whether the pointer is null: a held null
    // pointer is valid and means the whole screen.
    return w ? MakeDC(std::make_shared<WindowTarget>(s, *w, wholeWindow)) : nullptr;
}

}  // namespace

namespace detail {

HDC RealGetDC(HWND hwnd) { return PlainWindowDC(hwnd, false); }

HDC RealGetWindowDC(HWND hwnd) { return PlainWindowDC(hwnd, true); }

HDC RealGetDCEx(HWND hwnd, HRGN clipRgn, DWORD flags) {
    DesktopState& s = State();
    const std::optional<Window*> drawn = DrawnWindow(hwnd);
    if (!drawn) return nullptr;
    Window* w = *drawn;
    auto t = std::make_shared<WindowTarget>(s, w, (flags & DCX_WINDOW) != 0);
    t->options.clipChildren = (flags & DCX_CLIPCHILDREN) != 0;
    t->options.clipSiblings = (flags & DCX_CLIPSIBLINGS) != 0;
    t->options.parentClip = (flags & DCX_PARENTCLIP) != 0;
    t->customVis = t->options.clipChildren || t->options.clipSiblings || t->options.parentClip;
    // The region is in screen coordinates and stays the caller's.
    if (clipRgn && (flags & DCX_INTERSECTRGN)) t->intersect = gdi::RegionOf(clipRgn);
    if (clipRgn && (flags & DCX_EXCLUDERGN)) t->exclude = gdi::RegionOf(clipRgn);
    if (w && (flags & DCX_INTERSECTUPDATE)) {
        // Taken before DCX_VALIDATE empties the window's update region; the other way round the DC
        // would be limited to nothing.
        t->restrict = w->update;
        if (flags & DCX_VALIDATE) {
            w->update = {};
            w->erase = false;
        }
    }
    return MakeDC(std::move(t));
}

// The window argument plays no part; the DC alone decides. Null or a foreign DC gives 0 and is
// left undeleted.
int RealReleaseDC(HWND, HDC dc) {
    if (!MyTarget(dc)) return 0;
    gdi::DeleteDC(dc);
    return 1;
}

HDC RealBeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = Lookup(hwnd);
    if (!w || !ps) return nullptr;
    HideCaretFor(w);
    if (w->ncPaint) {
        // Cleared before the message goes out, so a handler that begins a paint itself does not
        // send WM_NCPAINT again. The handler may also destroy the window, hence the new lookup
        // before w is used further.
        w->ncPaint = false;
        Send(w, WM_NCPAINT, 1, 0);
        if (!Lookup(w)) return nullptr;
    }
    gdi::Region area = w->update;
    const bool erase = w->erase;
    // The pending state is emptied before WM_ERASEBKGND and the caller's drawing, so whatever they
    // invalidate stays pending for a later paint.
    w->update = {};
    w->erase = false;
    w->internalPaint = false;

    auto t = std::make_shared<WindowTarget>(State(), w, false);
    // Set even when the area is empty, in which case the DC can draw nothing.
    t->restrict = area;
    HDC dc = MakeDC(std::move(t));
    ps->hdc = dc;
    ps->rcPaint = area.Bounds();
    ps->fErase = erase;
    // fErase stays true only when an erase was due and the handler returned 0, telling the caller
    // that the background is still to be done.
    if (erase && Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0) ps->fErase = false;
    return dc;
}

bool RealEndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) RealReleaseDC(hwnd, ps->hdc);
    // Looked up again because the window may have been destroyed while painting. This balances the
    // HideCaretFor() of RealBeginPaint.
    if (Window* w = Lookup(hwnd)) ShowCaretFor(w);
    Flush();
    return true;
}

}  // namespace detail

ImportTable& ModuleImports() { return Slots(); }

const ImportTable& SystemImports() {
    static const ImportTable real{RealGetDC, RealGetDCEx, RealGetWindowDC, RealReleaseDC, RealBeginPaint, RealEndPaint};
    return real;
}

HDC GetDC(HWND hwnd) { return Slots().GetDC(hwnd); }
HDC GetDCEx(HWND hwnd, HRGN clipRgn, DWORD flags) { return Slots().GetDCEx(hwnd, clipRgn, flags); }
HDC GetWindowDC(HWND hwnd) { return Slots().GetWindowDC(hwnd); }
int ReleaseDC(HWND hwnd, HDC dc) { return Slots().ReleaseDC(hwnd, dc); }
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) { return Slots().BeginPaint(hwnd, ps); }
bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps) { return Slots().EndPaint(hwnd, ps); }

HWND WindowFromDC(HDC dc) {
    WindowTarget* t = MyTarget(dc);
    if (!t) return nullptr;
    if (Window* w = t->WindowOf()) return w;
    // A live target without a window is the whole screen, reported as the desktop window; an
    // orphaned one names no window.
    return t->Orphaned() ? nullptr : GetDesktopWindow();
}

}  // namespace user
