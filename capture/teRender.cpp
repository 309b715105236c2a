#include "capture/teRender.h"

namespace capture {

void InitializeCapture() { ScreenPixelFormat(true); }

}  // namespace capture
