#include "platform/vcl/graphics/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/base/ScopeExit.h"
#include "platform/gdi/Bitmap.h"
#include "platform/vcl/core/SysUtils.h"

namespace vcl {

EJPEG::EJPEG(int messageCode) : base::Exception(Format("JPEG error #%d", {messageCode})), MessageCode(messageCode) {}

namespace {

// libjpeg's working memory beyond the output rows (progressive coefficient buffers, the
// quantizer's image buffer); past it libjpeg reports an error instead of asking for more.
constexpr long kMaxDecoderMemory = 1L << 30;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code;
};

extern "C" void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->code = err->pub.msg_code;
    std::longjmp(err->jump, 1);
}
extern "C" void IgnoreMessage(j_common_ptr, int) {}
extern "C" void IgnoreOutput(j_common_ptr) {}

// One decompressor; destroyed with its owner whatever happened.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};

    Decompressor() {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = ErrorExit;
        err.pub.emit_message = IgnoreMessage;
        err.pub.output_message = IgnoreOutput;
        jpeg_create_decompress(&cinfo);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// The only frames that call into libjpeg. They hold nothing with a destructor, so the longjmp
// from ErrorExit skips only C frames. Each returns 0 or libjpeg's message number.
int CallReadHeader(Decompressor* d, const unsigned char* data, unsigned long size) {
    if (setjmp(d->err.jump)) return d->err.code;
    jpeg_mem_src(&d->cinfo, data, size);
    jpeg_read_header(&d->cinfo, TRUE);
    return 0;
}

// A source over the first bytes of a file: running out of them suspends the reader instead of
// ending the file, so the header is either whole, or known to need more bytes.
extern "C" void PrefixInit(j_decompress_ptr) {}
extern "C" boolean PrefixFill(j_decompress_ptr) { return FALSE; }
extern "C" void PrefixSkip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    const std::size_t n = std::min(std::size_t(count), src->bytes_in_buffer);
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}
extern "C" void PrefixTerm(j_decompress_ptr) {}

// 1 when the header is whole, 0 when the bytes end first, or libjpeg's message number negated.
int CallReadHeaderFromStart(Decompressor* d, jpeg_source_mgr* source) {
    if (setjmp(d->err.jump)) return -d->err.code;
    d->cinfo.src = source;
    return jpeg_read_header(&d->cinfo, TRUE) == JPEG_HEADER_OK ? 1 : 0;
}

int CallStartDecompress(Decompressor* d) {
    if (setjmp(d->err.jump)) return d->err.code;
    d->cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_start_decompress(&d->cinfo);
    return 0;
}

int CallReadScanline(Decompressor* d, JSAMPROW row) {
    if (setjmp(d->err.jump)) return d->err.code;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&d->cinfo, rows, 1);
    return 0;
}

int CallFinish(Decompressor* d) {
    if (setjmp(d->err.jump)) return d->err.code;
    jpeg_finish_decompress(&d->cinfo);
    return 0;
}

void Check(int code) {
    if (code != 0) throw EJPEG(code);
}

[[noreturn]] void ThrowTooLarge(const jpeg_decompress_struct& c) {
    throw base::EOutOfMemory(Format("Not enough memory to decode a %d x %d picture",
                                    {int(c.image_width), int(c.image_height)}));
}

// While decoding, running out of the decoder's memory (the whole-image buffers of progressive
// files and of the two-pass quantizer live within kMaxDecoderMemory) is no fault of the data.
void CheckDecoding(int code, const jpeg_decompress_struct& c) {
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) ThrowTooLarge(c);
    Check(code);
}

JpegHeader HeaderOf(const jpeg_decompress_struct& c) {
    JpegHeader h;
    h.width = int(c.image_width);
    h.height = int(c.image_height);
    h.components = c.num_components;
    h.grayscale = c.jpeg_color_space == JCS_GRAYSCALE;
    h.progressive = c.progressive_mode != 0;
    h.cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    h.adobeInverted = c.saw_Adobe_marker != 0;
    return h;
}

}  // namespace

base::RGBQUAD CmykToRgb(std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k, bool inverted) {
    if (!inverted) {
        c = std::uint8_t(255 - c);
        m = std::uint8_t(255 - m);
        y = std::uint8_t(255 - y);
        k = std::uint8_t(255 - k);
    }
    auto mix = [k](std::uint8_t v) { return std::uint8_t((unsigned(v) * k + 127) / 255); };
    return {mix(y), mix(m), mix(c), 0};
}

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> bytes) {
    Decompressor d;
    Check(CallReadHeader(&d, bytes.data(), static_cast<unsigned long>(bytes.size())));
    return HeaderOf(d.cinfo);
}

std::optional<JpegHeader> ReadJpegHeaderFromStart(std::span<const std::uint8_t> firstBytes) {
    Decompressor d;
    jpeg_source_mgr source{};
    source.next_input_byte = firstBytes.data();
    source.bytes_in_buffer = firstBytes.size();
    source.init_source = PrefixInit;
    source.fill_input_buffer = PrefixFill;
    source.skip_input_data = PrefixSkip;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = PrefixTerm;
    const int result = CallReadHeaderFromStart(&d, &source);
    // The source lives in this frame only; libjpeg must not see it once it is gone.
    d.cinfo.src = nullptr;
    if (result < 0) throw EJPEG(-result);
    if (result == 0) return std::nullopt;
    return HeaderOf(d.cinfo);
}

void DecodeJpeg(std::span<const std::uint8_t> bytes, const JpegDecodeOptions& options, JpegRowSink& sink) {
    Decompressor d;
    jpeg_decompress_struct& c = d.cinfo;
    Check(CallReadHeader(&d, bytes.data(), static_cast<unsigned long>(bytes.size())));
    const JpegHeader header = HeaderOf(c);

    c.scale_num = 1;
    c.scale_denom = 1;
    c.dct_method = JDCT_ISLOW;
    c.do_fancy_upsampling = TRUE;
    c.buffered_image = FALSE;
    const bool quantize = options.quantize && !header.cmyk;
    if (header.cmyk) {
        c.out_color_space = JCS_CMYK;
    } else if (quantize) {
        c.out_color_space = header.grayscale ? JCS_GRAYSCALE : JCS_RGB;
        c.quantize_colors = TRUE;
        c.desired_number_of_colors = options.colors;
    } else {
        c.out_color_space = JCS_EXT_BGR;
    }

    // Refuse before anything large is allocated: the output block as a bitmap would hold it.
    if (std::int64_t(header.width) * header.height > kMaxJpegPixels)
        throw base::EOutOfMemory(Format("Not enough memory to decode a %d x %d picture (at most %d pixels)",
                                        {header.width, header.height, int(kMaxJpegPixels)}));
    const int bpp = quantize ? 8 : 24;
    const std::int64_t rowBytes = ((std::int64_t(header.width) * bpp + 31) / 32) * 4;
    if (rowBytes * header.height > gdi::kMaxBitmapBytes) ThrowTooLarge(c);

    CheckDecoding(CallStartDecompress(&d), c);

    JpegOutput out;
    out.width = int(c.output_width);
    out.height = int(c.output_height);
    out.bitsPerPixel = bpp;
    if (quantize) {
        for (int i = 0; i < c.actual_number_of_colors; ++i) {
            const std::uint8_t r = c.colormap[0][i];
            const std::uint8_t g = c.out_color_components > 1 ? c.colormap[1][i] : r;
            const std::uint8_t b = c.out_color_components > 2 ? c.colormap[2][i] : r;
            out.colors.push_back({b, g, r, 0});
        }
    }
    sink.Start(out);
    int rowsDone = 0;
    const base::ScopeExit end([&] { sink.End(rowsDone); });

    std::vector<std::uint8_t> cmykRow(header.cmyk ? std::size_t(out.width) * 4 : 0);
    while (c.output_scanline < c.output_height) {
        const int y = int(c.output_scanline);
        std::uint8_t* dest = sink.Row(y);
        CheckDecoding(CallReadScanline(&d, header.cmyk ? cmykRow.data() : dest), c);
        // A memory source never suspends; a decoder that stops anyway must not spin here.
        if (int(c.output_scanline) == y) break;
        if (header.cmyk) {
            for (int x = 0; x < out.width; ++x) {
                const std::uint8_t* p = &cmykRow[std::size_t(x) * 4];
                const base::RGBQUAD q = CmykToRgb(p[0], p[1], p[2], p[3], header.adobeInverted);
                dest[x * 3 + 0] = q.rgbBlue;
                dest[x * 3 + 1] = q.rgbGreen;
                dest[x * 3 + 2] = q.rgbRed;
            }
        }
        rowsDone = y + 1;
    }
    Check(CallFinish(&d));
}

}  // namespace vcl
