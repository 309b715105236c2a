/*
 * Drives a timer component from a hidden window of its own, which receives WM_TIMER messages. The
 * setters store a value and call UpdateTimer, which stops a running timer and starts a new one
 * only if interval, enabled flag and handler all allow it. The ticks arrive in WndProc, which
 * passes them on to Timer and the event handler.
 */
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/core/EventErrors.h"

namespace vcl {

namespace {
constexpr user::UINT_PTR kTimerId = 1;
}

TClass TTimer::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TTimer, TComponent>("TTimer")
                                       .Property("Interval", &TTimer::Interval, &TTimer::SetInterval)
                                       .Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled)
                                       .Event("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer)
                                       .Build();
    return &info;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), method_([this](TMessage& m) { WndProc(m); }) {}

TTimer::~TTimer() {
    if (window_ && user::CurrentDesktopOrNull()) {
        if (running_) user::KillTimer(window_, kTimerId);
        DeallocateHWnd(window_);
    }
}

// The window is made at the first real start and then kept for later restarts. running_ drops to
// false before SetTimer, so a thrown EOutOfResources leaves the component marked as stopped.
void TTimer::UpdateTimer() {
    if (window_ && running_) user::KillTimer(window_, kTimerId);
    running_ = false;
    if (interval_ == 0 || !enabled_ || !onTimer_) return;
    if (!window_) window_ = AllocateHWnd(&method_);
    if (user::SetTimer(window_, kTimerId, interval_, nullptr) == 0) throw EOutOfResources("Not enough timers available");
    running_ = true;
}

void TTimer::SetInterval(std::uint32_t ms) {
    if (ms == interval_) return;
    interval_ = ms;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    UpdateTimer();
}

// Handlers are not compared, so assigning one restarts the current interval.
void TTimer::SetOnTimer(TNotifyEvent handler) {
    onTimer_ = std::move(handler);
    UpdateTimer();
}

void TTimer::Timer() {
    if (enabled_ && onTimer_) onTimer_(this);
}

void TTimer::WndProc(TMessage& m) {
    if (m.Msg == user::WM_TIMER) {
        CallReportingErrors(this, [&] { Timer(); });
        return;
    }
    DefaultUtilMessage(window_, m);
}

}  // namespace vcl
