/*
 * Turns a format into its bits per pixel through its storage layout; tepfDevice answers 0 before
 * that lookup.
 */
#include "capture/PixelFormat.h"

#include <cassert>

namespace capture {

int PixelFormatBits(TTEPixelFormat format) {
    if (format == tepfDevice) return 0;
    const auto storage = StorageOf(format);
    assert(storage && "tepfCustom has no bit count");
    return storage ? base::BitsPerPixel(*storage) : 0;
}

}  // namespace capture
