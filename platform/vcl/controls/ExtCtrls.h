#pragma once
// TTimer, a window timer as a component, and TImage, a picture on a form.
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

}  // namespace vcl
