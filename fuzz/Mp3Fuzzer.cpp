// A music file from its bytes through the open the show's player does (the decoder must find
// real frames, and the first must decode) and, when it opens, decoded to its end, rewound and
// started again, as the device's feeder does. What the open answers with (a media-control error
// code) is an answer; a crash, a sanitizer report, a hang, or decoded pieces the device could not
// take (a piece that is not whole frames, a format of no rate or channels) is a finding.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/ScopeExit.h"
#include "platform/mci/MciError.h"
#include "platform/mci/Mp3Decoder.h"

namespace {

// Enough for a minute of stereo at 48 kHz; a file that small decoding to more is cut off here
// only to keep each input quick (frames of 24 bytes each give 1152 samples).
constexpr std::size_t kMaxSamples = std::size_t(48000) * 2 * 60;

void Check(bool promise) {
    if (!promise) __builtin_trap();
}

void CheckFormat(const mci::Mp3Decoder& d) { Check(d.Rate() > 0 && d.Rate() <= 192000 && (d.Channels() == 1 || d.Channels() == 2)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The decoder opens files by name: the bytes become one that lives only in memory.
    const int fd = memfd_create("tune.mp3", MFD_CLOEXEC);
    if (fd < 0) return 0;
    base::ScopeExit closeIt([fd] { ::close(fd); });
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) return 0;
        done += std::size_t(n);
    }
    try {
        mci::Mp3Decoder decoder("/proc/self/fd/" + std::to_string(fd));
        CheckFormat(decoder);
        Check(decoder.LengthFrames() >= 0);
        std::vector<std::int16_t> piece;
        std::size_t samples = 0;
        for (mci::Mp3Decoder::Result r; samples < kMaxSamples && (r = decoder.Next(piece)) != mci::Mp3Decoder::Result::End;) {
            CheckFormat(decoder);
            Check(piece.size() % std::size_t(decoder.Channels()) == 0);
            samples += piece.size();
        }
        decoder.Rewind();
        decoder.Next(piece);
    } catch (const mci::MciError&) {
    }
    return 0;
}
