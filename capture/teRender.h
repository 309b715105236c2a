#pragma once
// The capture module: making a window tree paint itself into a bitmap exactly as it looks on
// screen (the capture rules, the painting methods, paint-call interception, the window-tree
// painter), screen grabs and the coverage test, and the display's pixel format and palette
// utilities every bitmap of the engine is made with. This header gathers the module's pieces.
#include "capture/Bitmaps.h"
#include "capture/CaptureMarks.h"
#include "capture/CaptureRules.h"
#include "capture/ControlPalettes.h"
#include "capture/PaintInterception.h"
#include "capture/PaintMethods.h"
#include "capture/PixelFormat.h"
#include "capture/RichEditMethods.h"
#include "capture/ScreenFormat.h"
#include "capture/ScreenGrab.h"
#include "capture/SystemVersion.h"
#include "capture/WindowTree.h"

namespace capture {

// The module's start-up, before any form exists: measures the screen once (every later caller
// reads the cached format), then makes CaptureRegistry with its sixteen entries. Starting again
// makes a new registry (themes as they are then).
void InitializeCapture();
// Shutdown: the registry goes, with its entries.
void FinalizeCapture();

}  // namespace capture
