#pragma once
// The boundary to libjpeg: reading a JPEG header and decoding a whole image into rows that the
// caller provides. libjpeg reports errors by calling back; here they are caught with
// setjmp/longjmp in small C-only frames and turned into EJPEG afterwards, so no C++ exception
// ever crosses a libjpeg frame. Warnings (a file that ends early, corrupt data libjpeg can
// step over) are ignored: the decoder goes on as far as it gets and fills the rest itself.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Exception.h"

namespace vcl {

// "JPEG error #%d" with libjpeg's message number.
class EJPEG : public base::Exception {
public:
    explicit EJPEG(int messageCode);
    int MessageCode;
};

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    bool grayscale = false;
    bool progressive = false;
    bool cmyk = false;          // four components (CMYK or YCCK)
    bool adobeInverted = false;  // an Adobe marker: CMYK stored inverted, as Photoshop writes it
};

// The largest picture decoded, 256 megapixels (16384 x 16384): larger ones are refused as out of
// memory before anything is allocated. At 24 bits its bitmap takes 768 MB.
inline constexpr std::int64_t kMaxJpegPixels = std::int64_t(1) << 28;

// What is read of a file to find its header, and what a file may hold besides its picture data:
// metadata, previews, a video stored behind the picture.
inline constexpr std::uint64_t kJpegExtraBytes = std::uint64_t(64) << 20;
// The most a JPEG file of this picture can sensibly hold: two bytes for each of its samples (no
// encoder comes near: noise at quality 100 takes 1.4) and kJpegExtraBytes.
constexpr std::uint64_t MaxJpegFileBytes(std::int64_t width, std::int64_t height, int components) {
    return kJpegExtraBytes + 2 * std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(components);
}
// The same for the largest picture there is, of four components: 2.06 GiB.
inline constexpr std::uint64_t kMaxJpegFileBytes = MaxJpegFileBytes(kMaxJpegPixels, 1, 4);

// Raises EJPEG when the bytes hold no readable header (an empty block included).
JpegHeader ReadJpegHeader(std::span<const std::uint8_t> bytes);
// The header from the first bytes of a longer file: none while they end before the header
// does (read more and ask again); EJPEG when they cannot begin a JPEG file.
std::optional<JpegHeader> ReadJpegHeaderFromStart(std::span<const std::uint8_t> firstBytes);

// How the decoded image is laid out. 24 bits: B,G,R bytes; 8 bits: indexes into `colors`.
struct JpegOutput {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    std::vector<base::RGBQUAD> colors;  // 8 bits only: at most the colours asked for
};

// Where decoded rows go. Start is called once, before any row, and may throw (the decoder is
// then cleaned up and the error passes on); Row(y) is row y counted from the top and must have
// room for width pixels of the output format. End follows a Start however decoding ends, an
// error passing included: rows 0 to rows - 1 are complete, the others were not written.
class JpegRowSink {
public:
    virtual ~JpegRowSink() = default;
    virtual void Start(const JpegOutput& output) = 0;
    virtual std::uint8_t* Row(int y) = 0;
    virtual void End(int rows) noexcept = 0;
};

struct JpegDecodeOptions {
    // 8 bits with a palette of at most `colors` entries (libjpeg's own quantizer and default
    // dithering). Four-component files are always decoded to 24 bits.
    bool quantize = false;
    int colors = 236;
};

// Full size, accurate integer transform, smooth upsampling; progressive files are decoded
// completely. Checks before allocating anything that the image fits in memory and has at most
// kMaxJpegPixels (base::EOutOfMemory otherwise, also when the decoder's own whole-image buffers
// would pass its memory limit). A decoder error raises EJPEG after the rows decoded so far
// have reached the sink.
void DecodeJpeg(std::span<const std::uint8_t> bytes, const JpegDecodeOptions& options, JpegRowSink& sink);

// CMYK to RGB. Inverted (Adobe) values hold 255 - ink, so R = C * K / 255; plain values hold the
// ink, so R = (255 - C) * (255 - K) / 255. Same for G (M) and B (Y).
base::RGBQUAD CmykToRgb(std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k, bool inverted);

}  // namespace vcl
