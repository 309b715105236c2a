// A slide's JPEG from its bytes to its first drawing, on a small screen of 32, 16 or 8 bits
// (the input's first byte chooses): the header read at load, then the picture fitted into the
// screen as the show draws it, and once more stretched over all of it. What the show reports in
// an error box (base::Exception: a JPEG error, not enough memory) is an answer; a crash, a
// sanitizer report, another exception or a hang is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/headless/HeadlessHost.h"
#include "platform/user/Desktop.h"
#include "platform/vcl/graphics/FitRect.h"
#include "platform/vcl/graphics/Graphics.h"
#include "platform/vcl/graphics/Jpeg.h"

namespace {

constexpr int kWidth = 48, kHeight = 36;
// Pictures above this are left out: what a slide may allocate is the load's own bound to keep,
// and here they would only outgrow the fuzzer's memory limit (2 GB) and its time.
constexpr std::int64_t kMaxPixels = 4096 * 4096;

host::ScreenSpec ScreenFor(std::uint8_t choice) {
    host::ScreenSpec s;
    s.width = kWidth;
    s.height = kHeight;
    switch (choice % 3) {
        case 0: s.storage = base::PixelFormat::Bgrx32, s.bitsPixel = 32; break;
        case 1: s.storage = base::PixelFormat::Rgb565, s.bitsPixel = 16; break;
        default: s.storage = base::PixelFormat::Indexed8, s.bitsPixel = 8; break;
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    host::HeadlessHost host(ScreenFor(data[0]));
    user::Desktop desktop(host);
    vcl::TJPEGImage jpeg;
    try {
        jpeg.LoadFromData(std::vector<std::uint8_t>(data + 1, data + size));
    } catch (const base::Exception&) {
        return 0;
    }
    if (std::int64_t(jpeg.Width()) * jpeg.Height() > kMaxPixels) return 0;
    vcl::TBitmap screen;
    screen.SetSize(kWidth, kHeight);
    for (const base::RECT& r : {vcl::FitPictureRect(kWidth, kHeight, jpeg.Width(), jpeg.Height()),
                                base::RECT{0, 0, kWidth, kHeight}}) {
        try {
            screen.Canvas().StretchDraw(r, &jpeg);
        } catch (const base::Exception&) {
        }
    }
    return 0;
}
