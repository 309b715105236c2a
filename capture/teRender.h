#pragma once
// The capture module: making a window tree paint itself into a bitmap exactly as it looks on
// screen, screen grabs, and the display's pixel format and palette utilities every bitmap of the
// engine is made with. This header gathers the module's pieces.
#include "capture/Bitmaps.h"
#include "capture/ControlPalettes.h"
#include "capture/PixelFormat.h"
#include "capture/ScreenFormat.h"

namespace capture {

// The module's start-up, before any form exists: measures the screen once (every later caller
// reads the cached format).
void InitializeCapture();

}  // namespace capture
