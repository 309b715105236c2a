#pragma once
// Controls: the visual components. TControl has bounds, alignment, visibility, colour, cursor and
// a message entry (WndProc / Dispatch through the class's message table). TWinControl owns a
// window of the window manager, created on demand with a window class named after its component
// class, and parents other controls; TGraphicControl has no window and is painted by its parent
// (through the parent's WM_PAINT, or a WM_PAINT whose wParam carries a DC). TCustomControl is a
// windowed control that paints on a canvas.
//
// Invariants: a control is in its parent's Controls list exactly while Parent() is that parent;
// the list order is the z-order (first = bottom). A windowed control's Left/Top/Width/Height are
// its window rectangle in the parent's client coordinates (screen coordinates for top-level ones).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Types.h"
#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Colors.h"

namespace vcl {

class TWinControl;
class TCanvas;
class TControlCanvas;
class TBrush;

using TCursor = int;
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crHourGlass = -11,
                         crNo = -18, crHandPoint = -21, crSizeAll = -22;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum class TControlStateFlag {
    csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy,
    csCustomPaint, csDestroyingHandle, csDocking, csDesignerHide, csPanning, csRecreating, csAligning,
    csGlassPaint, csPrintClient
};
using TControlState = TSet<TControlStateFlag>;

enum class TControlStyleFlag {
    csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
    csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
    csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground,
    csPannable, csAlignWithMargins, csGestures, csPaintBlackOpaqueOnGlass, csOverrideStylePaint
};
using TControlStyle = TSet<TControlStyleFlag>;

enum class TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TKeyEvent = TEvent<TObject*, std::uint16_t&, TShiftState>;
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;

enum class TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TBevelEdge { beLeft, beTop, beRight, beBottom };
using TBevelEdges = TSet<TBevelEdge>;
enum class TBorderStyle { bsNone, bsSingle };

// The shift state of a key or mouse message (from the key states the window manager keeps).
TShiftState KeyboardState();

// What CreateParams fills and CreateWnd hands to CreateWindowEx.
struct TCreateParams {
    std::string Caption;
    user::DWORD Style = 0;
    user::DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    user::HWND WndParent = nullptr;
    void* Param = nullptr;
    user::UINT ClassStyle = 0;
    std::string WinClassName;  // the component class name unless a class says otherwise
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    // Bounds, in the parent's client coordinates.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    base::RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    void SetBoundsRect(const base::RECT& r) { SetBounds(r.left, r.top, r.width(), r.height()); }

    // The client area: (0, 0, ClientWidth, ClientHeight).
    virtual base::RECT ClientRect() const;
    int ClientWidth() const { return ClientRect().right; }
    int ClientHeight() const { return ClientRect().bottom; }
    void SetClientWidth(int v);
    void SetClientHeight(int v);
    // Screen position of the client area's top-left.
    virtual base::POINT ClientOrigin() const;
    base::POINT ClientToScreen(base::POINT p) const;
    base::POINT ScreenToClient(base::POINT p) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    virtual bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }
    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& s) { SetText(s); }
    virtual std::string Text() const { return text_; }
    virtual void SetText(const std::string& s);

    TControlState ControlState() const { return controlState_; }
    void SetControlState(TControlState s) { controlState_ = s; }
    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle s) { controlStyle_ = s; }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void Loaded() override;
    void SetParentComponent(TComponent* parent) override;

    // Visible here and in every parent.
    bool Showing() const;
    // Marks the control's area for repainting; Update paints what is pending now.
    virtual void Invalidate();
    // The palette the control draws with; none unless its class supplies one.
    virtual gdi::HPALETTE GetPalette() { return nullptr; }
    virtual void Update();
    void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    // Sends a message straight to WndProc; returns its Result.
    std::intptr_t Perform(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    virtual void WndProc(TMessage& message);
    void DefaultHandler(TMessage& message) override;

    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnClick;
    TNotifyEvent OnResize;

protected:
    friend class TWinControl;
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Click();
    virtual void Resize();
    virtual void ParentColorChanged();
    virtual void ColorChanged() { Invalidate(); }
    virtual void VisibleChanging() {}
    // The rectangle in the parent's client area that the control covers, for InvalidateControl.
    void InvalidateControl(bool isVisible, bool isOpaque);
    void RequestAlign();
    // Bounds changed by the parent's alignment or the window manager: no new realignment.
    void UpdateBoundsRect(const base::RECT& r);
    virtual void BoundsChanged() {}
    // Sets the flag alone (a class's constructor default).
    void SetVisibleField(bool v) { visible_ = v; }
    // Sets the four bound fields alone: nothing is moved, invalidated or told.
    void StoreBounds(const base::RECT& r) {
        left_ = r.left;
        top_ = r.top;
        width_ = r.width();
        height_ = r.height();
    }

    void WMLButtonDown(TMessage& m);
    void WMLButtonUp(TMessage& m);
    void WMRButtonDown(TMessage& m);
    void CMColorChanged(TMessage& m);

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TControlStyle controlStyle_;
    TControlState controlState_;

private:
    TWinControl* parent_ = nullptr;
    TAlign align_ = TAlign::alNone;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = false;
    TCursor cursor_ = crDefault;
    int helpContext_ = 0;
    std::string text_;
    // A client size read from a description waits for the frame styles read after it.
    int pendingClientWidth_ = -1;
    int pendingClientHeight_ = -1;
};

// Component-library messages (CM_*), sent between controls; they never reach the window manager.
inline constexpr std::uint32_t CM_BASE = 0xB000;
inline constexpr std::uint32_t CM_COLORCHANGED = CM_BASE + 1;
inline constexpr std::uint32_t CM_PARENTCOLORCHANGED = CM_BASE + 2;
inline constexpr std::uint32_t CM_VISIBLECHANGED = CM_BASE + 3;
inline constexpr std::uint32_t CM_ENABLEDCHANGED = CM_BASE + 4;
inline constexpr std::uint32_t CM_TEXTCHANGED = CM_BASE + 5;
inline constexpr std::uint32_t CM_CURSORCHANGED = CM_BASE + 6;
inline constexpr std::uint32_t CM_MOUSEENTER = CM_BASE + 7;
inline constexpr std::uint32_t CM_MOUSELEAVE = CM_BASE + 8;
inline constexpr std::uint32_t CM_RELEASE = CM_BASE + 9;

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    // The window, created on first use (with the parent's first).
    user::HWND Handle();
    user::HWND HandleOrNull() const { return handle_; }
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded() { Handle(); }
    // Destroys the window (and the children's); the control stays and makes a new one on demand.
    void DestroyHandle();
    void RecreateWnd();
    // The window of the parent (or, for a top-level control, the owner window), or null.
    virtual user::HWND ParentWindow() const;

    // Children in z-order (first = bottom).
    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int index) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;
    // The visible child (graphic ones included) at a client point, topmost first; null when none.
    TControl* ControlAtPos(base::POINT p, bool allowDisabled, bool allowWinControls = false) const;
    void SetChildOrder(TComponent* child, int order) override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

    // Alignment of the children: suspended between DisableAlign and EnableAlign (nesting);
    // a request while suspended sets csAlignmentNeeded and is carried out by the last EnableAlign.
    void DisableAlign();
    void EnableAlign();
    void Realign();
    bool AlignDisabled() const { return alignLevel_ > 0; }

    TBevelKind BevelKind() const { return bevelKind_; }
    void SetBevelKind(TBevelKind k);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut c);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut c);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    TBevelEdges BevelEdges() const { return bevelEdges_; }
    void SetBevelEdges(TBevelEdges e);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool v);
    // A plain field: the capture engine switches it off for one paint.
    bool DoubleBuffered = false;
    TBrush* Brush() const { return brush_.get(); }

    bool Focused() const;
    virtual bool CanFocus() const;
    virtual void SetFocus();
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int v) { tabOrder_ = v; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) { tabStop_ = v; }

    void SetBounds(int left, int top, int width, int height) override;
    base::RECT ClientRect() const override;
    base::POINT ClientOrigin() const override;
    void Invalidate() override;
    void Update() override;
    void SetText(const std::string& s) override;
    std::string Text() const override;
    void SetEnabled(bool v) override;
    void Loaded() override;

    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    // The window procedure entry: WndProc with every exception handed to the application.
    void MainWndProc(TMessage& message);

    // Paints the control and its graphic children: into message.WParam's DC when it carries
    // one (captures), else through BeginPaint/EndPaint.
    void PaintHandler(TMessage& message);
    // Paints the graphic children (from `first` on, all when null) into dc, each at its place.
    void PaintControls(gdi::HDC dc, TControl* first);

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // The control whose window this is (null for windows of no control of this process).
    static TWinControl* FindControl(user::HWND hwnd);

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void CreateHandle();
    virtual void DestroyWnd();
    // Paints the client area itself (TCustomControl: on its canvas). dc is clipped and at origin.
    virtual void PaintWindow(gdi::HDC dc);
    // Places the aligned children inside rect (the client area less borders).
    virtual void AlignControls(TControl* control, base::RECT& rect);
    // An edit field's look: with themes on, its client edge is drawn as the themed border.
    virtual bool ThemedBorder() const { return false; }
    virtual void AdjustClientRect(base::RECT& rect) const;
    // The frame the control draws itself around the window manager's (the bevel and border band
    // here), into a DC whose (0, 0) is the window's top-left: on screen and when printed.
    virtual void PaintNonClientFrame(gdi::HDC dc);
    // Key handling: the top-level control (a form) sees a key first when it asks to.
    virtual bool DoKeyDown(TMessage& message);
    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    virtual void KeyUp(std::uint16_t& key, TShiftState shift);
    // Asked of the top-level control of a tree about its descendants. Preview: true when the
    // key was consumed (PreviewKeyUp may also clear it); ChildFocused: `control` took the focus;
    // ForcedCursor: a cursor for the whole tree, crDefault letting each control choose.
    virtual bool PreviewKeyDown(TMessage&) { return false; }
    virtual bool PreviewKeyUp(std::uint16_t&) { return false; }
    virtual void ChildFocused(TWinControl*) {}
    virtual TCursor ForcedCursor() const { return crDefault; }
    void BoundsChanged() override;
    // Places the window in the z-order its Controls position asks for.
    void UpdateZOrder();

    // The top of the parent chain (this control when it has no parent).
    TWinControl* TopLevel();

    void WMPaint(TMessage& m);
    void WMEraseBkgnd(TMessage& m);
    void WMPrintClient(TMessage& m);
    void WMNCPaint(TMessage& m);
    void WMNCCalcSize(TMessage& m);
    void WMSetCursor(TMessage& m);
    void WMKeyDown(TMessage& m);
    void WMKeyUp(TMessage& m);
    void WMSize(TMessage& m);
    void WMSetFocus(TMessage& m);
    void WMKillFocus(TMessage& m);
    void WMNCDestroy(TMessage& m);
    void CMColorChanged(TMessage& m);
    void CMVisibleChanged(TMessage& m);

    user::HWND handle_ = nullptr;

private:
    friend struct WinControlAccess;
    static std::intptr_t StaticWndProc(user::HWND hwnd, user::UINT msg, user::WPARAM wParam, user::LPARAM lParam);
    void RegisterWindowClass(const TCreateParams& params);
    // The bevel and border band in a DC whose (0, 0) is the window's top-left.
    void DrawBorderBand(gdi::HDC windowDC);
    // WM_PRINT, answered before dispatch (the classes declare no print handler): with
    // PRF_NONCLIENT the control's own frame, then the window manager's print.
    void WMPrint(TMessage& m);
    int BevelBand(TBevelEdge edge) const;
    // Sets one of the fields the border band is made of; a change re-frames the window and
    // realigns the children.
    template <class T>
    void SetBorderField(T& field, T value);
    // The window's rectangle in the parent's client coordinates (the parent window's for a child
    // window without a parent control, the screen's for a top-level one); false when the window
    // manager does not know the window.
    bool WindowBoundsInParent(base::RECT& r) const;

    std::vector<TControl*> controls_;
    std::unique_ptr<TBrush> brush_;
    int alignLevel_ = 0;
    bool inAlign_ = false;
    TBevelKind bevelKind_ = TBevelKind::bkNone;
    TBevelCut bevelInner_ = TBevelCut::bvRaised;
    TBevelCut bevelOuter_ = TBevelCut::bvLowered;
    int bevelWidth_ = 1;
    TBevelEdges bevelEdges_{TBevelEdge::beLeft, TBevelEdge::beTop, TBevelEdge::beRight, TBevelEdge::beBottom};
    int borderWidth_ = 0;
    bool ctl3D_ = true;
    int tabOrder_ = -1;
    bool tabStop_ = false;
};

// A control without a window: painted by its parent into the parent's DC.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TCanvas* Canvas() const;

protected:
    virtual void Paint() {}
    void WMPaint(TMessage& m);

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

// A windowed control that paints itself on a canvas in Paint.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TCanvas* Canvas() const;

protected:
    virtual void Paint() {}
    void PaintWindow(gdi::HDC dc) override;

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

// The window styles a border style asks for: bsSingle is a client edge (WS_EX_CLIENTEDGE), or
// WS_BORDER without Ctl3D; bsNone adds nothing.
void AddBorderStyle(TCreateParams& params, TBorderStyle style, bool ctl3D);

// The HCURSOR a TCursor stands for (crNone: none, which hides the pointer).
user::HCURSOR CursorHandle(TCursor cursor);
// Lets the window under the pointer choose its cursor now (as a mouse move would), for a cursor
// or a window that changed while the pointer rested.
void RefreshCursorUnderPointer();

}  // namespace vcl
