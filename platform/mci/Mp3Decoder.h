#pragma once
// An MP3 file decoded with libmpg123 to interleaved 16-bit PCM at the file's own rate, read from
// the file piece by piece (never held whole in memory), with the encoder's padding removed.
//
// Opening checks the file the whole way: a file with no MPEG audio frames, or whose first frame
// does not decode, is refused here, not half-way through playing it. The length comes from a
// scan of every frame. One thread at a time.
#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace mci {

class Mp3Decoder {
public:
    // Throws MciError: MCIERR_FILE_NOT_FOUND (no such file, or a folder), MCIERR_FILE_READ (it
    // cannot be read), MCIERR_INVALID_FILE (not an MPEG audio stream, a device or a pipe),
    // MCIERR_OUT_OF_MEMORY.
    explicit Mp3Decoder(const std::string& fileName);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // The format of the samples Next gives now.
    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    // Frames (samples per channel) in the whole file.
    std::int64_t LengthFrames() const { return length_; }

    enum class Result { Data, NewFormat, End };
    // The next piece (replacing out's contents). NewFormat: from here on Rate and Channels are
    // new, and out is empty. End also on a read error in the middle, which ends the track there.
    Result Next(std::vector<std::int16_t>& out);
    void Rewind();

private:
    void ReadFormat();

    mpg123_handle_struct* handle_ = nullptr;
    int fd_ = -1;
    int rate_ = 0;
    int channels_ = 0;
    std::int64_t length_ = 0;
};

}  // namespace mci
