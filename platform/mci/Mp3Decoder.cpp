/*
 * Turns an MP3 file into 16-bit samples through an mpg123 handle that reads from a descriptor this
 * code opens and closes itself. The constructor scans the file, decodes a first piece as a test
 * and rewinds, so the caller's first Next starts at the beginning of the track. A format change in
 * the stream comes back from Next as a result of its own, after ReadFormat has stored the new rate
 * and channel count.
 */
#include "platform/mci/Mp3Decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/base/ScopeExit.h"
#include "platform/mci/MciError.h"

namespace mci {

namespace {

int OpenFile(const std::string& name) {
    // Non-blocking, so that a pipe with no writer cannot hang the open.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw MciError(errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? MCIERR_FILE_NOT_FOUND : MCIERR_FILE_READ);
    // Closes the descriptor on each throw below; after Release it belongs to the caller.
    base::ScopeExit closeIt([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw MciError(MCIERR_FILE_READ);
    if (S_ISDIR(st.st_mode)) throw MciError(MCIERR_FILE_NOT_FOUND);
    if (!S_ISREG(st.st_mode)) throw MciError(MCIERR_INVALID_FILE);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    closeIt.Release();
    return fd;
}

}  // namespace

Mp3Decoder::Mp3Decoder(const std::string& fileName) {
    static std::once_flag initialized;
    std::call_once(initialized, [] { mpg123_init(); });
    fd_ = OpenFile(fileName);
    // The destructor does not run for a constructor that throws, so until the end this guard frees
    // the handle, if there is one, and the descriptor.
    base::ScopeExit undo([this] {
        if (handle_) mpg123_delete(handle_);
        ::close(fd_);
    });
    int err = MPG123_OK;
    handle_ = mpg123_new(nullptr, &err);
    if (!handle_) throw MciError(MCIERR_OUT_OF_MEMORY);
    // The library would otherwise report damaged frames on the program's standard error.
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Clears the library's default formats, so that only the signed 16-bit ones added below can
    // come out.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    if (mpg123_open_fd(handle_, fd_) != MPG123_OK) throw MciError(MCIERR_INVALID_FILE);
    if (mpg123_scan(handle_) != MPG123_OK) throw MciError(MCIERR_INVALID_FILE);
    const off_t length = mpg123_length(handle_);
    if (length < 0) throw MciError(MCIERR_INVALID_FILE);
    length_ = std::int64_t(length);
    ReadFormat();
    // A frame header alone proves little: the first frame must decode too.
    std::vector<std::int16_t> first;
    // The library may announce the format before it gives samples, so announcements are skipped
    // until data or the end comes.
    Result r = Next(first);
    while (r == Result::NewFormat) r = Next(first);
    if (r == Result::End && length_ > 0) throw MciError(MCIERR_INVALID_FILE);
    Rewind();
    undo.Release();
}

Mp3Decoder::~Mp3Decoder() {
    mpg123_delete(handle_);
    ::close(fd_);
}

void Mp3Decoder::ReadFormat() {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0)
        throw MciError(MCIERR_INVALID_FILE);
    rate_ = int(rate);
    channels_ = channels;
}

Mp3Decoder::Result Mp3Decoder::Next(std::vector<std::int16_t>& out) {
    constexpr std::size_t kSamples = 4608;  // two frames of stereo layer III
    out.resize(kSamples);
    std::size_t bytes = 0;
    const int r = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out.data()), kSamples * sizeof(std::int16_t), &bytes);
    out.resize(bytes / sizeof(std::int16_t));
    if (r == MPG123_NEW_FORMAT) {
        ReadFormat();
        out.clear();
        return Result::NewFormat;
    }
    // Samples that arrive together with an error or the end are still handed out; End is for a
    // call that yields none.
    if (r == MPG123_OK || !out.empty()) return Result::Data;
    return Result::End;
}

void Mp3Decoder::Rewind() {
    if (mpg123_seek(handle_, 0, SEEK_SET) < 0) throw MciError(MCIERR_FILE_READ);
}

}  // namespace mci
