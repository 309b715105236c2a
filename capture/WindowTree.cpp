/*
 * Paints a window and its visible descendants into one DC by walking the window tree.
 * PaintWindowTree settles the coordinates, PaintWindow looks up the rules and clips, and
 * PaintWindowContent paints the client part, then the child windows, each through PaintWindow
 * again, then the frame. Each level moves the DC's origin to its own window and narrows the clip
 * it was given, and scoped guards undo both, so the nesting of the blocks matters. Some steps
 * change the live windows too: an MDI client can lose its sunken edge and a container its flat
 * scroll bars.
 */
#include "capture/WindowTree.h"

#include <optional>
#include <string>

#include "capture/Bitmaps.h"
#include "capture/PaintInterception.h"
#include "capture/PaintMethods.h"
#include "platform/base/ScopeExit.h"
#include "platform/gdi/Guards.h"
#include "platform/user/FlatScrollBar.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/Bevels.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/OleCtrls.h"
#include "platform/vcl/core/EventErrors.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/graphics/Graphics.h"

namespace capture {

namespace {

constexpr const char* kRenderWindowClass = "TTERenderWindow";
constexpr const char* kMDIClientClass = "MDICLIENT";

struct ClientGeometry {
    base::POINT offset;  // the client area's top-left in the window's own coordinates
    int width = 0, height = 0;
};

ClientGeometry ClientGeometryOf(vcl::TWinControl* control, user::HWND wnd, bool maxMDIChild) {
    base::RECT client{};
    user::GetClientRect(wnd, &client);
    // A maximized MDI child is painted as if its window were the MDI client's area, so just the
    // border width counts as frame and the real caption and edges do not. The flag is set for a
    // known control alone, so control is not null here.
    if (maxMDIChild) return {{control->BorderWidth(), control->BorderWidth()}, client.width(), client.height()};
    base::RECT window{};
    user::GetWindowRect(wnd, &window);
    base::POINT origin{0, 0};
    user::ClientToScreen(wnd, &origin);
    // With the window at (100, 100) on screen and its client origin at (104, 130), the offset is
    // (4, 30).
    return {{origin.x - window.left, origin.y - window.top}, client.width(), client.height()};
}

const vcl::TCustomForm* AsForm(const vcl::TControl* control) { return dynamic_cast<const vcl::TCustomForm*>(control); }

// Null is allowed and has no style; MDIMainForm relies on this when there is no application or
// main form.
bool HasFormStyle(const vcl::TControl* control, vcl::TFormStyle style) {
    const vcl::TCustomForm* form = AsForm(control);
    return form && form->FormStyle() == style;
}

// The application's main form when it is an MDI frame.
const vcl::TCustomForm* MDIMainForm() {
    vcl::TApplication* app = vcl::TApplication::CurrentOrNull();
    const vcl::TCustomForm* main = app ? app->MainForm() : nullptr;
    return HasFormStyle(main, vcl::TFormStyle::fsMDIForm) ? main : nullptr;
}

bool AnyMDIChildMaximized(const vcl::TCustomForm& frame) {
    for (int i = 0; i < frame.MDIChildCount(); ++i)
        if (frame.MDIChildren(i)->WindowState() == vcl::TWindowState::wsMaximized) return true;
    return false;
}

// Under a maximized child the frame's MDI client shows no sunken edge (nor gets it back).
void DropMDIClientEdge(const vcl::TCustomForm& frame) {
    const user::HWND client = frame.ClientHandle();
    if (!client) return;
    const auto ex = user::GetWindowLong(client, user::GWL_EXSTYLE);
    user::SetWindowLong(client, user::GWL_EXSTYLE, ex & ~user::LONG_PTR(user::WS_EX_CLIENTEDGE));
    // A changed edge style takes effect once the frame is computed again, which SWP_FRAMECHANGED
    // asks for; the other flags keep place, size, z-order and activation as they are.
    user::SetWindowPos(client, nullptr, 0, 0, 0, 0,
                       user::SWP_FRAMECHANGED | user::SWP_NOACTIVATE | user::SWP_NOZORDER | user::SWP_NOMOVE | user::SWP_NOSIZE);
}

// Pattern and hatch brushes line up with the window as they do on screen: the DC's brush origin
// is the window's own, moved to where the window's (0, 0) lies on the device, for the paint.
template <class Paint>
void WithWindowBrushOrigin(gdi::HDC dc, user::HWND wnd, Paint&& paint) {
    // Brush origins are in device units. With the window's corner at device (40, 20) and a brush
    // origin of (0, 0) in its own DC, the capture DC gets (40, 20), and a pattern starts at the
    // window's corner instead of the bitmap's.
    base::POINT at{0, 0};
    gdi::LPtoDP(dc, &at, 1);
    base::POINT own{};
    {
        const user::WindowDC windowDC(wnd);
        gdi::GetBrushOrgEx(windowDC.get(), &own);
    }
    gdi::SetBrushOrgEx(dc, own.x + at.x, own.y + at.y, nullptr);
    const base::ScopeExit back([&] { gdi::SetBrushOrgEx(dc, own.x, own.y, nullptr); });
    paint(dc);
}

// Paints through a device-format bitmap of width x height, then copies it in at (0, 0).
template <class Paint>
void ThroughBitmap(gdi::HDC dc, int width, int height, Paint&& paint) {
    // The painting happens in a DC with its own origin and without the target's clip; the target's
    // origin and clip take effect when the result is copied.
    vcl::TBitmap temp;
    PrepareBitmap(temp, nullptr, width, height, tepfDevice);
    const LockedSurface locked(temp);
    gdi::HDC tempDC = temp.Canvas().Handle();
    paint(tempDC);
    gdi::BitBlt(dc, 0, 0, width, height, tempDC, 0, 0, gdi::SRCCOPY);
}

void ClipToWindow(user::HWND wnd, gdi::HDC dc, bool useWindowRegion, bool maxMDIChild, int width, int height) {
    const gdi::OwnedObject<gdi::HRGN> shape(gdi::CreateRectRgn(0, 0, width, height));
    if (useWindowRegion && !maxMDIChild) {
        // The window region, cut to the window as the screen cuts it.
        const gdi::OwnedObject<gdi::HRGN> region(gdi::CreateRectRgn(0, 0, 0, 0));
        // ERROR means the window has no region, and the full rectangle stays in use.
        if (user::GetWindowRgn(wnd, region.get()) != gdi::ERROR) gdi::CombineRgn(shape.get(), shape.get(), region.get(), gdi::RGN_AND);
    }
    base::POINT at{0, 0};
    gdi::LPtoDP(dc, &at, 1);
    // Clip regions are in device units, unlike the shape so far: a 100 x 50 window whose corner
    // lies at device (40, 20) becomes (40, 20)-(140, 70).
    gdi::OffsetRgn(shape.get(), at.x, at.y);
    const gdi::OwnedObject<gdi::HRGN> clip(gdi::CreateRectRgn(0, 0, 0, 0));
    // An answer of 1 means the DC has a clip region. Keeping the overlap stops a child from
    // painting outside the area its parent left it.
    if (gdi::GetClipRgn(dc, clip.get()) == 1) gdi::CombineRgn(shape.get(), shape.get(), clip.get(), gdi::RGN_AND);
    gdi::SelectClipRgn(dc, shape.get());
}

void PaintWindow(user::HWND wnd, user::HWND stopWnd, vcl::TWinControl* control, gdi::HDC dc, const base::RECT& rect,
                 bool checkVisible, bool useWindowRegion);

void PaintChildWindows(gdi::HDC dc, user::HWND parentWnd, user::HWND stopWnd, const base::RECT& rect, base::POINT offset,
                       bool mdiClientMax) {
    user::HWND child = user::GetWindow(parentWnd, user::GW_CHILD);
    if (!child) return;
    // Bottom of the z-order first, so that upper siblings cover lower ones; in an MDI client
    // showing a maximized child, only the topmost child, over the whole area.
    child = user::GetWindow(child, mdiClientMax ? user::GW_HWNDFIRST : user::GW_HWNDLAST);
    // Reaching stopWnd ends this level, so it and the siblings above it stay out. The levels
    // further up go on: siblings above the window that holds stopWnd are still painted.
    while (child && child != stopWnd) {
        if (user::IsWindowVisible(child)) {
            base::RECT r = rect;
            base::POINT org{0, 0};
            if (!mdiClientMax) {
                // The rectangle is in the parent's window coordinates, so the child's place in the
                // client area is moved by the client offset. A 100 x 20 child at client (30, 40)
                // under an offset of (4, 30) covers (34, 70)-(134, 90); a rect of (0, 0)-(100,
                // 200) leaves (34, 70)-(100, 90), which is (0, 0)-(66, 20) in the child's own
                // coordinates.
                base::RECT window{};
                user::GetWindowRect(child, &window);
                window = base::OffsetRect(vcl::MapRect(nullptr, parentWnd, window), offset.x, offset.y);
                org = {window.left, window.top};
                r = base::OffsetRect(base::IntersectRect(window, rect), -org.x, -org.y);
            }
            if (!base::IsRectEmpty(r)) {
                // Puts the child's top-left at logical (0, 0) for its paint and is undone before
                // the next sibling is placed.
                const gdi::WindowOrgShift shift(dc, -org.x, -org.y);
                PaintWindow(child, stopWnd, nullptr, dc, r, true, true);
            }
        }
        if (mdiClientMax) break;
        child = user::GetWindow(child, user::GW_HWNDPREV);
    }
}

void PaintWindowContent(gdi::HDC dc, vcl::TWinControl* control, user::HWND wnd, TTERegControl& rules, const base::RECT& rect,
                        int width, int height, bool maxMDIChild, bool mdiClientMax, user::HWND stopWnd) {
    // A reference, so bits cleared below are also gone when PaintClientPart and PaintNonClientPart
    // choose their method from the same rules.
    std::uint32_t& flags = rules.Flags;
    if (flags & (rcNCPaintCopy | rcClientPaintCopy)) {
        // A focused control with methods for both parts is painted by them; otherwise the
        // paint copy is the only method.
        if ((flags & kNCMethodBits) && (flags & kClientMethodBits) && control && control->Focused())
            flags &= ~(rcNCPaintCopy | rcClientPaintCopy);
        else
            flags &= ~(kNCMethodBits | kClientMethodBits);
    }
    const bool ncOn = flags & rcNCEnabled;
    const bool clientOn = flags & rcClientEnabled;
    // One method paints frame and client area together when both parts name the same procedure or
    // a paint-copy bit is left. The client step is then skipped, and the control is painted once,
    // after its child windows and with its client area not excluded.
    const bool whole = (ncOn && clientOn && rules.NonClientProc && rules.NonClientProc == rules.ClientProc) ||
                       (flags & (rcNCPaintCopy | rcClientPaintCopy));

    ClientGeometry g = ClientGeometryOf(control, wnd, maxMDIChild);
    {
        // Two scopes on purpose: the inner one takes the origin back to the window's corner before
        // the children are placed, while the clip to the client area lasts until they are painted.
        const gdi::SavedClipRegion clip(dc);
        {
            const gdi::WindowOrgShift toClient(dc, -g.offset.x, -g.offset.y);
            gdi::IntersectClipRect(dc, 0, 0, g.width, g.height);
            if (!whole && clientOn) {
                if (flags & rcClientBuffered) {
                    ThroughBitmap(dc, g.width, g.height, [&](gdi::HDC temp) { PaintClientPart(temp, control, wnd, rules); });
                } else {
                    WithWindowBrushOrigin(dc, wnd, [&](gdi::HDC d) { PaintClientPart(d, control, wnd, rules); });
                }
            }
        }
        // An embedded object's container is all its object's picture.
        if (!dynamic_cast<vcl::TOleControl*>(control)) PaintChildWindows(dc, wnd, stopWnd, rect, g.offset, mdiClientMax);
    }

    // Measured again because painting ran the control's own code, which may have changed its
    // client area.
    g = ClientGeometryOf(control, wnd, maxMDIChild);
    const bool hasFrame = g.width != width || g.height != height;
    const auto paintFrame = [&](bool buffered) {
        std::optional<gdi::WindowOrgShift> maximized;
        // A maximized child can lie at a negative Left and Top, its frame beyond the visible area.
        // With a Left of -4, the window's corner lands 4 pixels left of that area and the frame is
        // clipped away there.
        if (maxMDIChild) maximized.emplace(dc, -control->Left(), -control->Top());
        if (buffered) ThroughBitmap(dc, width, height, [&](gdi::HDC temp) { PaintNonClientPart(temp, control, wnd, rules); });
        else WithWindowBrushOrigin(dc, wnd, [&](gdi::HDC d) { PaintNonClientPart(d, control, wnd, rules); });
    };
    if (whole) {
        paintFrame(flags & (rcNCBuffered | rcClientBuffered));
    } else if (ncOn && hasFrame) {
        const gdi::SavedClipRegion clip(dc);
        // The frame methods may paint over the full window, so the client area, already finished
        // with its children, is taken out of the clip first.
        gdi::ExcludeClipRect(dc, g.offset.x, g.offset.y, g.offset.x + g.width, g.offset.y + g.height);
        paintFrame(flags & rcNCBuffered);
    }
}

void PaintWindow(user::HWND wnd, user::HWND stopWnd, vcl::TWinControl* control, gdi::HDC dc, const base::RECT& rect,
                 bool checkVisible, bool useWindowRegion) {
    // Child windows arrive without a control and are looked up here. The result may still be null
    // for a window no control owns; the class name then comes from the window itself.
    if (!control) control = vcl::TWinControl::FindControl(wnd);
    bool maxMDIChild = false;
    bool mdiClientMax = false;
    std::string className;
    if (control) {
        maxMDIChild = IsMaximizedMDIChildContext(control);
        className = control->ClassName();
        if (IsMDIFormWithMaximizedChild(control)) DropMDIClientEdge(*MDIMainForm());
    } else {
        // A longer class name is cut to 63 characters, which does no harm: it is compared with two
        // much shorter names.
        char name[64] = {};
        user::GetClassName(wnd, name, int(sizeof name));
        className = name;
        mdiClientMax = IsMDIClientWithMaximizedChild(className);
    }
    if (vcl::SameText(className, kRenderWindowClass)) return;

    TTERegControl rules;
    GetCaptureRules(control, rules);
    if (checkVisible && !user::IsWindowVisible(wnd)) return;

    const gdi::SavedClipRegion clip(dc);
    base::RECT extent{};
    if (maxMDIChild) {
        // A maximized child's own window rectangle reaches beyond the MDI client, so the parent's
        // client area serves as its extent.
        user::GetClientRect(user::GetParent(wnd), &extent);
    } else {
        user::GetWindowRect(wnd, &extent);
    }
    ClipToWindow(wnd, dc, useWindowRegion, maxMDIChild, extent.width(), extent.height());
    if (!base::IsRectEmpty(rect))
        PaintWindowContent(dc, control, wnd, rules, rect, extent.width(), extent.height(), maxMDIChild, mdiClientMax, stopWnd);
}

}  // namespace

std::unique_ptr<vcl::TBitmap> CaptureWindow(user::HWND wnd, user::HWND stopWnd, vcl::TWinControl* control, const base::RECT& rect,
                                            bool clientCoords, bool useWindowRegion, TTEPixelFormat format) {
    // A control's error must not open an error box (and its message loop) in mid-capture.
    const vcl::PassingEventErrors passing;
    auto bitmap = std::make_unique<vcl::TBitmap>();
    PrepareBitmap(*bitmap, nullptr, rect.width(), rect.height(), format);
    const LockedSurface locked(*bitmap);
    gdi::HDC dc = bitmap->Canvas().Handle();
    // Logical (rect.left, rect.top) falls on the bitmap's first pixel: for a rect of (10,
    // 20)-(110, 70), the bitmap is 100 x 50 and logical (10, 20) is its pixel (0, 0).
    gdi::SetWindowOrgEx(dc, rect.left, rect.top, nullptr);
    {
        // Given in device units, hence from 0 despite the moved origin. SelectClipRgn takes a
        // copy, so the region can be freed at the end of the block.
        const gdi::OwnedObject<gdi::HRGN> area(gdi::CreateRectRgn(0, 0, rect.width(), rect.height()));
        gdi::SelectClipRgn(dc, area.get());
    }
    // Declared after the bitmap and its lock, so it runs before either is released, and the caller
    // gets a canvas with a plain origin and no clip.
    const base::ScopeExit reset([&] {
        gdi::SelectClipRgn(dc, nullptr);
        gdi::SetWindowOrgEx(dc, 0, 0, nullptr);
    });
    PaintWindowTree(wnd, stopWnd, control, dc, rect, clientCoords, useWindowRegion);
    return bitmap;
}

std::unique_ptr<vcl::TBitmap> CaptureControl(vcl::TControl* control, const base::RECT& rect, bool clientCoords,
                                             bool useWindowRegion, TTEPixelFormat format) {
    auto* windowed = dynamic_cast<vcl::TWinControl*>(control);
    // A control without a window has no tree to paint and yields no bitmap.
    if (!windowed) return nullptr;
    return CaptureWindow(windowed->Handle(), nullptr, windowed, rect, clientCoords, useWindowRegion, format);
}

void PaintWindowTree(user::HWND wnd, user::HWND stopWnd, vcl::TWinControl* control, gdi::HDC dc, const base::RECT& rect,
                     bool clientCoords, bool useWindowRegion) {
    // Nothing is painted in these cases, and CaptureWindow still returns its prepared bitmap.
    if (wnd == stopWnd || !user::IsWindowVisible(wnd)) return;
    base::RECT r = rect;
    std::optional<gdi::WindowOrgShift> toWindow;
    if (clientCoords && !IsMaximizedMDIChildContext(control)) {
        // The rectangle in the window's own coordinates; the bitmap still shows the client
        // point rect's top-left at (0, 0).
        const base::POINT off = NonClientOffset(control);
        // With an offset of (4, 30), a client rect of (0, 0)-(50, 50) becomes (4, 30)-(54, 80),
        // and the origin moves by the same amount. Without a control the offset is (0, 0), so the
        // rect counts as window coordinates.
        r = base::OffsetRect(r, off.x, off.y);
        toWindow.emplace(dc, off.x, off.y);
    }
    PaintWindow(wnd, stopWnd, control, dc, r, false, useWindowRegion);
}

void PaintNonClientPart(gdi::HDC dc, vcl::TWinControl* control, user::HWND wnd, const TTERegControl& rules) {
    // The print leaves flat scroll bars out; a container whose shown bars are regular ones gets
    // them back as the window manager's (for good).
    if (auto* scrolling = dynamic_cast<vcl::TScrollingWinControl*>(control)) {
        const auto regular = [](const vcl::TControlScrollBar& bar) { return bar.Style() == vcl::TScrollBarStyle::ssRegular; };
        const auto shownRegular = [&](const vcl::TControlScrollBar& bar) { return bar.IsScrollBarVisible() && regular(bar); };
        const auto hiddenOrRegular = [&](const vcl::TControlScrollBar& bar) { return !bar.IsScrollBarVisible() || regular(bar); };
        const vcl::TControlScrollBar& h = *scrolling->HorzScrollBar();
        const vcl::TControlScrollBar& v = *scrolling->VertScrollBar();
        // Needs one shown regular bar and no shown bar of another style: a regular horizontal bar
        // beside a shown flat vertical one leaves both as they are.
        if ((shownRegular(h) && hiddenOrRegular(v)) || (shownRegular(v) && hiddenOrRegular(h))) user::UninitializeFlatSB(wnd);
    }
    const gdi::SavedDC saved(dc);
    const std::uint32_t flags = rules.Flags;
    // The tests run in order of precedence: with several method bits set, the first match paints
    // and the rest are ignored.
    if (flags & rcNCPrint) {
        PrintNonClient(dc, control, wnd);
    } else if (flags & rcNCPrintNCPaint) {
        PrintNonClient(dc, control, wnd);
        // WM_NCPAINT gives lParam no meaning of its own; here it carries the DC to a control whose
        // handler takes it from there.
        user::SendMessage(wnd, user::WM_NCPAINT, 0, reinterpret_cast<user::LPARAM>(dc));
    } else if (flags & rcNCProc) {
        if (control && rules.NonClientProc) rules.NonClientProc(control, dc);
    } else if (flags & rcNCPrintHooked) {
        PrintNonClient(dc, control, wnd);
        PaintNonClientHooked(dc, wnd);
    } else if (flags & (rcNCPaintCopy | rcClientPaintCopy)) {
        // Either bit leads here, the client one too, because PaintWindowContent sends a paint-copy
        // control through the frame step alone.
        PaintCopy(dc, control);
    } else {
        DrawFrame(dc, control, wnd, flags & rcThemedFrame);
    }
}

void PaintClientPart(gdi::HDC dc, vcl::TWinControl* control, user::HWND wnd, const TTERegControl& rules) {
    const gdi::SavedDC saved(dc);
    const std::uint32_t flags = rules.Flags;
    if (flags & rcClientPrint) {
        // PRF_CHILDREN is left out because PaintChildWindows paints the children afterwards, each
        // by its own rules.
        user::SendMessage(wnd, user::WM_PRINT, reinterpret_cast<user::WPARAM>(dc), user::PRF_CLIENT | user::PRF_ERASEBKGND);
    } else if (flags & rcClientPaint) {
        PaintByMessages(dc, control, wnd);
    } else if (flags & rcClientProc) {
        if (rules.ClientProc) rules.ClientProc(control, dc);
    } else if (flags & rcClientPaintHooked) {
        if (control) PaintByMessagesHooked(dc, *control);
    } else {
        OleDrawControl(dc, control);
    }
}

base::POINT NonClientOffset(vcl::TControl* control) {
    auto* windowed = dynamic_cast<vcl::TWinControl*>(control);
    // Without a window there is no frame to step over, and null ends here as well.
    if (!windowed) return {0, 0};
    const user::HWND wnd = windowed->Handle();
    base::RECT window{};
    user::GetWindowRect(wnd, &window);
    base::POINT origin{0, 0};
    user::ClientToScreen(wnd, &origin);
    return {origin.x - window.left, origin.y - window.top};
}

bool IsMaximizedMDIChildContext(const vcl::TControl* form) {
    if (!HasFormStyle(form, vcl::TFormStyle::fsMDIChild)) return false;
    const vcl::TCustomForm* main = MDIMainForm();
    if (!main) return false;
    // A child that is not maximized itself also qualifies while another child of the main form is.
    return AsForm(form)->WindowState() == vcl::TWindowState::wsMaximized || AnyMDIChildMaximized(*main);
}

bool IsMDIClientWithMaximizedChild(std::string_view className) {
    if (!vcl::SameText(std::string(className), kMDIClientClass)) return false;
    const vcl::TCustomForm* main = MDIMainForm();
    return main && AnyMDIChildMaximized(*main);
}

bool IsMDIFormWithMaximizedChild(const vcl::TControl* form) {
    // With the class name given as the constant, the second test comes down to whether the main
    // MDI form has a maximized child.
    return HasFormStyle(form, vcl::TFormStyle::fsMDIForm) && IsMDIClientWithMaximizedChild(kMDIClientClass);
}

}  // namespace capture
