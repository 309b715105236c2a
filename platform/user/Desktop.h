#pragma once
// The desktop: the one object a host creates. It owns the screen surface (a DIB of the host's
// screen size and storage format), the system palette of an 8-bit screen, the window tree under
// the desktop window, the message queue, the timers, and the focus, capture, caret and cursor
// state. Every call of User.h works on the current desktop.
//
// Creating a Desktop makes it current (and the gdi::Display, so CreateCompatibleDC(0) and
// GetDeviceCaps know the screen) until it is destroyed; desktops nest, so a test simply creates
// its own. Destroying it destroys the windows that remain. Not thread-safe: one GUI thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Device.h"
#include "platform/gdi/Palette.h"
#include "platform/host/Host.h"
#include "platform/user/Types.h"

namespace user {

class DesktopState;

class Desktop final : public gdi::Display {
public:
    explicit Desktop(host::Host& host);
    ~Desktop() override;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    host::Host& Host() { return host_; }
    // The screen surface; its colour table follows the system palette on indexed screens.
    gdi::Bitmap& Screen();
    // The system palette (indexed screens; present but unused on direct-colour ones).
    gdi::SystemPalette& SystemPalette();

    // Presents whatever was drawn and not yet presented (the queue does this when looked at).
    void Flush();

    // The most timers that may exist at once (1000 unless lowered); SetTimer fails past it.
    void SetTimerLimit(int limit);
    int TimerCount() const;

    // gdi::Display.
    gdi::DeviceCaps Caps() override;
    gdi::SystemPalette* Palette() override;

    DesktopState& State() { return *state_; }

private:
    host::Host& host_;
    std::unique_ptr<DesktopState> state_;
    Desktop* previous_ = nullptr;
    gdi::Display* previousDisplay_ = nullptr;
};

// The current desktop; throws base::Exception when there is none.
Desktop& CurrentDesktop();
// Null when there is none.
Desktop* CurrentDesktopOrNull();

}  // namespace user
