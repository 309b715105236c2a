/*
 * Measures the screen's colour depth, derives a pixel format from it and caches both. The depth
 * and format readings pass through RenewIfStale first, which fills the caches again when the
 * display generation has changed; after that, the refresh argument decides between a new
 * measurement and the cached value. DecideFormat writes the format cache on each call.
 */
#include "capture/ScreenFormat.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/gdi/Guards.h"
#include "platform/user/Desktop.h"
#include "platform/user/Guards.h"

namespace capture {

std::int32_t CachedScreenBits = 0;
TTEPixelFormat CachedScreenFormat = tepfDevice;

namespace {

// The display the caches were filled on; none at first.
std::optional<std::uint64_t> measuredOn;

int MeasureBits() {
    const user::WindowDC screen;
    CachedScreenBits = gdi::GetDeviceCaps(screen.get(), gdi::PLANES) * gdi::GetDeviceCaps(screen.get(), gdi::BITSPIXEL);
    return CachedScreenBits;
}

TTEPixelFormat DecideFormat(int bits, bool refresh) {
    TTEPixelFormat format;
    switch (bits) {
        case 1: format = tepf1Bit; break;
        case 4: format = tepf4Bit; break;
        case 8: format = tepf8Bit; break;
        case 15: format = tepf15Bit; break;
        // A depth of 16 does not tell 5-5-5 from 5-6-5. The probe takes 256 pixel writes and
        // reads, so without refresh the format found earlier is kept.
        case 16: format = refresh ? DetectHighColorFormat() : CachedScreenFormat; break;
        case 24: format = tepf24Bit; break;
        case 32: format = tepf32Bit; break;
        // Other depths, among them the 0 of an unmeasured screen, are answered as 24-bit.
        default: format = tepf24Bit; break;
    }
    CachedScreenFormat = format;
    return format;
}

// Caches filled on another display than the current one are filled again, as the start-up fills
// them; without a desktop they read as never measured.
void RenewIfStale() {
    const std::uint64_t now = gdi::DisplayGeneration();
    // An empty measuredOn equals no generation, so the first reading fills the caches.
    if (measuredOn == now) return;
    if (user::CurrentDesktopOrNull()) {
        DecideFormat(MeasureBits(), true);
    } else {
        CachedScreenBits = 0;
        CachedScreenFormat = tepfDevice;
    }
    // Recorded without a desktop too, so the caches stay at their unmeasured values until the
    // generation changes again.
    measuredOn = now;
}

}  // namespace

int ScreenBitsPerPixel(bool refresh) {
    RenewIfStale();
    return refresh ? MeasureBits() : CachedScreenBits;
}

TTEPixelFormat DetectHighColorFormat() {
    const user::WindowDC screen;
    const gdi::OwnedObject<gdi::HBITMAP> bitmap(gdi::CreateCompatibleBitmap(screen.get(), 10, 10));
    const gdi::MemoryDC memory(screen.get(), bitmap.get());
    // Starts unlike the first level read, 0, so that level counts as a change. Five bits of green
    // then give 32 changes, which is not above the limit, and six bits give 64.
    int previous = 255;
    int changes = 0;
    for (int i = 0; i <= 255; ++i) {
        gdi::SetPixel(memory.get(), 1, 1, base::RGB(0, std::uint8_t(i), 0));
        const int green = base::GetGValue(gdi::GetPixel(memory.get(), 1, 1));
        if (green != previous) ++changes;
        previous = green;
    }
    return changes > 32 ? tepf16Bit : tepf15Bit;
}

TTEPixelFormat ScreenPixelFormat(bool refresh) {
    RenewIfStale();
    return DecideFormat(ScreenBitsPerPixel(refresh), refresh);
}

bool ScreenIsPaletted(bool refresh) { return ScreenBitsPerPixel(refresh) == 8; }
bool ScreenIsDirectColor(bool refresh) { return ScreenBitsPerPixel(refresh) > 8; }

gdi::HPALETTE CreateSystemPalette() {
    user::WindowDC screen;
    // A device may claim more than 256 entries; the record holds 256.
    const int count = std::clamp(gdi::GetDeviceCaps(screen.get(), gdi::SIZEPALETTE), 0, 256);
    auto log = std::make_unique<gdi::LOGPALETTE>();
    log->palVersion = 0x300;
    log->palNumEntries = std::uint16_t(count);
    gdi::GetSystemPaletteEntries(screen.get(), 0, count, log->palPalEntry);
    return gdi::CreatePalette(*log);
}

}  // namespace capture
