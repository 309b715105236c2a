#pragma once
// The one seam between the desktop stand-in and a real machine: what the screen is, showing it,
// input, waiting, the pointer, the sound output. The desktop (platform/user) owns the screen
// surface and calls Present after drawing; a host never draws by itself.
//
// Two hosts: headless/ (tests, benchmarks: any size and format, injected input, recorded
// presents) and sdl/ (a real full-screen display).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/base/Color.h"
#include "platform/base/Exception.h"
#include "platform/base/Geometry.h"
#include "platform/base/PixelFormat.h"

namespace host {

// What the screen is. `storage` is how the surface is laid out; `planes` and `bitsPixel` are
// what the device reports (a 16-colour screen may report 4 planes of 1 bit; a 5-5-5 screen may
// report 15 or 16 bits).
struct ScreenSpec {
    int width = 1024;
    int height = 768;
    base::PixelFormat storage = base::PixelFormat::Bgrx32;
    int planes = 1;
    int bitsPixel = 32;
};

// A read-only view of the screen surface: a bottom-up device-independent bitmap.
struct SurfaceView {
    const std::uint8_t* bits = nullptr;   // lowest address = bottom row
    int rowBytes = 0;                     // padded to 32 bits
    int width = 0;
    int height = 0;
    base::PixelFormat format = base::PixelFormat::Bgrx32;
    std::span<const base::RGBQUAD> colors;  // colour table of indexed formats (the system palette)
};

// Virtual-key codes of the keys the host translates (Win32 values).
namespace vk {
inline constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
                     Escape = 0x1B, Space = 0x20, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
                     F1 = 0x70;  // letters 'A'..'Z' and digits '0'..'9' are their ASCII codes
}

struct InputEvent {
    enum class Kind { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, Quit };
    Kind kind = Kind::KeyDown;
    int virtualKey = 0;          // keys
    bool shift = false, control = false, alt = false;
    int button = 1;              // mouse: 1 left, 2 middle, 3 right
    base::POINT position{};      // mouse: screen pixels
};

// The sound output's format: interleaved signed 16-bit samples, `channels` to a frame.
struct AudioFormat {
    int rate = 48000;
    int channels = 2;
};

// What feeds the sound output: the process's mixer.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills all of `out` (whole frames in the output's format). realTime: the output plays as it
    // goes, so the source must not wait and plays silence where data is late; otherwise (a host
    // that records) it may wait for data on its way, so what is recorded does not depend on how
    // threads happen to run. Called on the host's audio thread, or the GUI thread of a recording
    // host.
    virtual void Render(std::span<std::int16_t> out, bool realTime) = 0;
};

// Why the sound output could not be opened.
class AudioError : public base::Exception {
public:
    enum class Kind { NoDevice, Busy };
    AudioError(Kind kind, const std::string& message) : base::Exception(message), kind(kind) {}
    Kind kind;
};

class Host {
public:
    virtual ~Host() = default;

    virtual ScreenSpec Screen() const = 0;

    // Show `dirty` (screen coordinates) of the surface on the display; returns when it is shown.
    virtual void Present(const SurfaceView& surface, const base::RECT& dirty) = 0;

    // The next input event, if one is waiting; never blocks.
    virtual std::optional<InputEvent> PollInput() = 0;

    // Waits until input is waiting or base::Clock() reaches deadlineNs (base::kNoDeadline: no
    // deadline). Returns true in both cases (the caller polls to see which), and false only when
    // nothing can ever arrive (a headless host with no input scheduled and no deadline), so a
    // caller never hangs.
    virtual bool WaitForInput(std::int64_t deadlineNs) = 0;

    virtual void SetCursorVisible(bool visible) = 0;
    virtual bool CursorVisible() const = 0;

    // Starts the one sound output, which from then on plays what `source` renders, and returns
    // its format. Throws AudioError when the machine has no sound output (NoDevice) or none that
    // can be had now (Busy). One output at a time; GUI thread.
    virtual AudioFormat OpenAudio(AudioSource& source) {
        (void)source;
        throw AudioError(AudioError::Kind::NoDevice, "this host has no sound output");
    }
    // Stops the output: once it returns, `source` is not called again.
    virtual void CloseAudio() {}

    // Any thread: makes a WaitForInput in progress (or the next one) return, because something
    // other than input (a message from another thread) is waiting.
    virtual void Wake() {}

    // What shows where no window is; empty: the system's desktop colour (COLOR_BACKGROUND).
    virtual std::optional<base::COLORREF> DesktopColor() const { return std::nullopt; }
};

}  // namespace host
