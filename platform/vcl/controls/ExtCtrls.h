#pragma once
// TTimer, a window timer as a component, TImage, a picture on a form, and TPanel, a bevelled
// container with a caption.
#include <cstdint>
#include <memory>

#include "platform/user/Types.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/graphics/Picture.h"
#include "platform/vcl/core/UtilWindow.h"

namespace vcl {

class EOutOfResources : public base::Exception {
public:
    using base::Exception::Exception;
};

// Ticks OnTimer every Interval ms while Enabled. Writing Interval, Enabled or OnTimer restarts
// the count when the value changes: the system timer is killed and, with a non-zero Interval,
// Enabled and a handler, set anew ("Not enough timers available" when that fails). An exception
// from a tick goes to the error box; the timer keeps running.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    std::uint32_t Interval() const { return interval_; }
    void SetInterval(std::uint32_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent handler);

    // The window the system timer is set on (null until one was needed).
    user::HWND WindowHandle() const { return window_; }
    // Whether a system timer is running now.
    bool Running() const { return running_; }

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    void WndProc(TMessage& m);

    std::uint32_t interval_ = 1000;
    bool enabled_ = true;
    TNotifyEvent onTimer_;
    TWndMethod method_;
    user::HWND window_ = nullptr;
    bool running_ = false;
};

// Shows a picture: at its own size from the top-left, or (Stretch) scaled to the client,
// proportions kept when Proportional (a picture larger than the client is then shrunk even
// without Stretch), and centred when Center.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* picture);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);

    // Where the picture is drawn, in client coordinates.
    base::RECT DestRect() const;
    // The picture's palette (none for a picture without one).
    gdi::HPALETTE GetPalette() override;

protected:
    void Paint() override;

private:
    void PictureChanged(TObject* sender);

    std::unique_ptr<TPicture> picture_;
    bool center_ = false;
    bool proportional_ = false;
    bool stretch_ = false;
};

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// Draws `width` rings just inside r, each with its top and left lines in topColor and then its
// bottom and right lines in bottomColor (which so owns the top-right and bottom-left corners),
// and leaves r as the rectangle inside them.
void Frame3D(TCanvas& canvas, base::RECT& r, TColor topColor, TColor bottomColor, int width);

// A container that paints itself in its client area: from the outside in, its outer bevel
// (BevelWidth wide), a band of BorderWidth in its Color, its inner bevel, then its Color and the
// caption (centred vertically, placed as Alignment says). A raised bevel is light at the top
// left and shadowed at the bottom right, a lowered one the other way round, bvSpace is a gap in
// the panel's Color, bvNone takes no room. BorderStyle bsSingle adds a client edge (WS_BORDER
// without Ctl3D). Children are aligned inside the bevels and the band.
//
// The bevels, the band and BorderWidth here are the panel's own (as in the component library,
// they hide the windowed control's same-named settings): they paint in the client area. The
// windowed control's BevelKind band, from its own BevelInner, BevelOuter, BevelWidth and
// BorderWidth, stays what it is: a frame in the non-client area.
class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* owner);
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut c);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut c);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    void SetText(const std::string& s) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(base::RECT& rect) const override;
    void Paint() override;

private:
    template <class T>
    void SetLook(T& field, T value);

    TAlignment alignment_ = TAlignment::taCenter;
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = TBorderStyle::bsNone;
};

class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
};

}  // namespace vcl
