#pragma once
// What a device context draws on, when it is not a memory bitmap: the seam where the window
// manager (platform/user) plugs window and screen DCs into the graphics core. The core knows
// nothing of windows; it asks the target, at every operation, where the device lies on the
// surface and which part of it may be touched, and tells it what was drawn.
#include <cstdint>
#include <memory>

#include "platform/base/Geometry.h"
#include "platform/base/PixelFormat.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Region.h"

namespace gdi {

class SystemPalette;

// What GetDeviceCaps reports for a device.
struct DeviceCaps {
    int planes = 1;
    int bitsPixel = 32;
    int sizePalette = 0;          // 256 on an 8-bit palette device, else 0
    PixelFormat format = PixelFormat::Bgrx32;  // how the device stores pixels
    int logPixelsX = 96;
    int logPixelsY = 96;
    bool rasterPalette() const { return sizePalette > 0; }
};

class DeviceTarget {
public:
    virtual ~DeviceTarget() = default;
    virtual Bitmap& Surface() = 0;
    // Surface position of the device's (0,0).
    virtual POINT DeviceOrigin() = 0;
    // Device coordinates; the part of the device that may be drawn (a window's visible region).
    virtual Region VisibleRegion() = 0;
    // Called after each drawing operation with the surface rectangle it may have changed.
    // `transfer` is true for block transfers, which the desktop presents before they return.
    virtual void Touched(const RECT& surfaceRect, bool transfer) = 0;
    virtual DeviceCaps Caps() = 0;
    // The palette RealizePalette maps into; null on direct-colour devices.
    virtual SystemPalette* Palette() = 0;
};

// The screen as the graphics core needs to know it: the device that CreateCompatibleDC(0) and
// CreateCompatibleBitmap of a screen DC are compatible with. The desktop registers itself;
// without one the core assumes a 32-bit direct-colour device.
class Display {
public:
    virtual ~Display() = default;
    virtual DeviceCaps Caps() = 0;
    virtual SystemPalette* Palette() = 0;
};
void SetDisplay(Display* display);  // nullptr: back to the default
Display* CurrentDisplay();          // nullptr when none is registered
// Moves on at every SetDisplay (a desktop made or gone), so a cache of what the screen is can
// tell that it was filled on another display than the current one.
std::uint64_t DisplayGeneration();

}  // namespace gdi
