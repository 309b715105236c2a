// The texts of the codes this layer returns: the one table of them.
#include <algorithm>
#include <cstring>

#include "platform/mci/Mci.h"

namespace mci {

namespace {

// The texts are string literals, so the pointers stay valid for the whole run and the table owns
// nothing.
struct CodeText {
    MCIERROR code;
    const char* text;
};

// The search goes front to back and takes the first match, so order is free as long as each code
// appears once. A new code needs an entry here, or both functions below treat it as having no
// text.
constexpr CodeText kTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "The device identifier is not that of an open device."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The device does not know this command."},
    {MCIERR_HARDWARE, "The sound hardware reported a fault. Check that it works and is connected."},
    {MCIERR_INVALID_DEVICE_NAME, "There is no device of the type given."},
    {MCIERR_OUT_OF_MEMORY, "There is not enough memory to open or play the file."},
    {MCIERR_MISSING_PARAMETER, "The command needs a parameter that was not given."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The device cannot carry out this command."},
    {MCIERR_FILE_NOT_FOUND, "The file cannot be found. Check that its name and folder are right."},
    {MCIERR_INTERNAL, "The media control interface failed inside."},
    {MCIERR_EXTENSION_NOT_FOUND, "No device plays files with this extension. Name the device to open the file with."},
    {MCIERR_OUTOFRANGE, "The value given is out of range."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The flags given cannot be used together."},
    {MCIERR_INVALID_FILE, "The file cannot be played: it is damaged or not in a format the device reads."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command was given no parameter block."},
    {MCIERR_FILENAME_REQUIRED, "The command needs a file name."},
    {MCIERR_WAVE_OUTPUTSINUSE, "Every sound output is in use. Wait until one is free, then try again."},
    {MCIERR_WAVE_OUTPUTSUNSUITABLE, "There is no sound output device that can play the file."},
    {MCIERR_FILE_READ, "The file cannot be read. Check that it may be read and that the disk works."},
};

}  // namespace

// Code 0, the success result, has no entry and so gives an empty string.
std::string MciErrorText(MCIERROR code) {
    for (const CodeText& t : kTexts)
        if (t.code == code) return t.text;
    return {};
}

bool mciGetErrorString(MCIERROR code, char* buffer, std::uint32_t size) {
    const std::string text = MciErrorText(code);
    if (buffer && size > 0) {
        // Size is known to be above 0 here, so size - 1 cannot wrap. With size 10, the
        // MCIERR_INTERNAL text is cut to the nine characters "The media" plus the terminator.
        const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    // The result depends on the table alone: a known code gives true even when the buffer is null
    // or the text was cut.
    return !text.empty();
}

}  // namespace mci
