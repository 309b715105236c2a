#pragma once
// The media control interface: devices opened by command, one device per open file, chosen by
// the file's extension (".mp3" is the MP3 device, "mpegvideo"). Commands carry flags and a
// parameter block and return 0 or an error code whose text mciGetErrorString gives.
//
// Commands: MCI_OPEN (MCI_OPEN_ELEMENT, optionally MCI_OPEN_TYPE; the element is a file name,
// relative names from the process's current directory), MCI_CLOSE, MCI_PLAY (from the current
// position to the end; with MCI_NOTIFY, MM_MCINOTIFY goes to the callback window when the track
// ends), MCI_SEEK (to the start), MCI_STOP, MCI_STATUS (length, position, mode, ready, time
// format, tracks), MCI_GETDEVCAPS, MCI_WHERE. Times are milliseconds. MCI_OPEN, MCI_CLOSE and
// MCI_SEEK return once done (MCI_WAIT is implied); the others never wait for the sound.
//
// Every device plays into the process's one mixer (Mixer.h); two open devices sound at once.
// GUI thread only: the sound runs on threads of its own, and notifications come back through
// the desktop's post box.
#include <cstdint>
#include <string>

#include "platform/base/Geometry.h"

namespace mci {

using MCIERROR = std::uint32_t;
using MCIDEVICEID = std::uint32_t;
using DWORD = std::uint32_t;
using DWORD_PTR = std::uintptr_t;

// ---- Commands ------------------------------------------------------------------------------------
inline constexpr std::uint32_t MCI_OPEN = 0x0803, MCI_CLOSE = 0x0804, MCI_PLAY = 0x0806, MCI_SEEK = 0x0807,
                               MCI_STOP = 0x0808, MCI_GETDEVCAPS = 0x080B, MCI_STATUS = 0x0814,
                               MCI_WHERE = 0x0843;
inline constexpr MCIDEVICEID MCI_ALL_DEVICE_ID = 0xFFFF;

// ---- Flags ---------------------------------------------------------------------------------------
inline constexpr DWORD MCI_NOTIFY = 0x1, MCI_WAIT = 0x2, MCI_FROM = 0x4, MCI_TO = 0x8;
inline constexpr DWORD MCI_OPEN_SHAREABLE = 0x100, MCI_OPEN_ELEMENT = 0x200, MCI_OPEN_ALIAS = 0x400,
                       MCI_OPEN_TYPE = 0x2000;
inline constexpr DWORD MCI_SEEK_TO_START = 0x100, MCI_SEEK_TO_END = 0x200;
inline constexpr DWORD MCI_STATUS_ITEM = 0x100, MCI_GETDEVCAPS_ITEM = 0x100;
inline constexpr DWORD MCI_DGV_WHERE_SOURCE = 0x20000, MCI_DGV_WHERE_DESTINATION = 0x40000;

// ---- Status and capability items, and their answers ---------------------------------------------
inline constexpr DWORD MCI_STATUS_LENGTH = 1, MCI_STATUS_POSITION = 2, MCI_STATUS_NUMBER_OF_TRACKS = 3,
                       MCI_STATUS_MODE = 4, MCI_STATUS_MEDIA_PRESENT = 5, MCI_STATUS_TIME_FORMAT = 6,
                       MCI_STATUS_READY = 7, MCI_STATUS_CURRENT_TRACK = 8;
inline constexpr DWORD MCI_MODE_NOT_READY = 524, MCI_MODE_STOP = 525, MCI_MODE_PLAY = 526, MCI_MODE_RECORD = 527,
                       MCI_MODE_SEEK = 528, MCI_MODE_PAUSE = 529, MCI_MODE_OPEN = 530;
inline constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
inline constexpr DWORD MCI_GETDEVCAPS_CAN_RECORD = 1, MCI_GETDEVCAPS_HAS_AUDIO = 2, MCI_GETDEVCAPS_HAS_VIDEO = 3,
                       MCI_GETDEVCAPS_DEVICE_TYPE = 4, MCI_GETDEVCAPS_USES_FILES = 5,
                       MCI_GETDEVCAPS_COMPOUND_DEVICE = 6, MCI_GETDEVCAPS_CAN_EJECT = 7, MCI_GETDEVCAPS_CAN_PLAY = 8,
                       MCI_GETDEVCAPS_CAN_SAVE = 9;
inline constexpr DWORD MCI_DEVTYPE_VCR = 513, MCI_DEVTYPE_VIDEODISC = 514, MCI_DEVTYPE_OVERLAY = 515,
                       MCI_DEVTYPE_CD_AUDIO = 516, MCI_DEVTYPE_DAT = 517, MCI_DEVTYPE_SCANNER = 518,
                       MCI_DEVTYPE_ANIMATION = 519, MCI_DEVTYPE_DIGITAL_VIDEO = 520, MCI_DEVTYPE_OTHER = 521,
                       MCI_DEVTYPE_WAVEFORM_AUDIO = 522, MCI_DEVTYPE_SEQUENCER = 523;

// ---- Notification --------------------------------------------------------------------------------
// wParam: how the command ended; lParam: the device identifier.
inline constexpr std::uint32_t MM_MCINOTIFY = 0x3B9;
inline constexpr DWORD MCI_NOTIFY_SUCCESSFUL = 0x1, MCI_NOTIFY_SUPERSEDED = 0x2, MCI_NOTIFY_ABORTED = 0x4,
                       MCI_NOTIFY_FAILURE = 0x8;

// ---- Error codes (texts: mciGetErrorString) ------------------------------------------------------
inline constexpr MCIERROR MCIERR_BASE = 256;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1, MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5,
                          MCIERR_HARDWARE = MCIERR_BASE + 6, MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7,
                          MCIERR_OUT_OF_MEMORY = MCIERR_BASE + 8, MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18,
                          MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19, MCIERR_INTERNAL = MCIERR_BASE + 21,
                          MCIERR_EXTENSION_NOT_FOUND = MCIERR_BASE + 25, MCIERR_OUTOFRANGE = MCIERR_BASE + 26,
                          MCIERR_FLAGS_NOT_COMPATIBLE = MCIERR_BASE + 28, MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17,
                          MCIERR_INVALID_FILE = MCIERR_BASE + 40, MCIERR_NULL_PARAMETER_BLOCK = MCIERR_BASE + 41,
                          MCIERR_FILENAME_REQUIRED = MCIERR_BASE + 48, MCIERR_WAVE_OUTPUTSINUSE = MCIERR_BASE + 64,
                          MCIERR_WAVE_OUTPUTSUNSUITABLE = MCIERR_BASE + 68, MCIERR_FILE_READ = MCIERR_BASE + 92;

// ---- Parameter blocks ----------------------------------------------------------------------------
// dwCallback: the window (its handle as a number) that MCI_NOTIFY reports to.
struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback = 0;
};

struct MCI_OPEN_PARMS {
    DWORD_PTR dwCallback = 0;
    MCIDEVICEID wDeviceID = 0;          // out
    const char* lpstrDeviceType = nullptr;   // with MCI_OPEN_TYPE: "mpegvideo"
    const char* lpstrElementName = nullptr;  // with MCI_OPEN_ELEMENT: the file
    const char* lpstrAlias = nullptr;
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwFrom = 0;
    DWORD dwTo = 0;
};

struct MCI_SEEK_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwTo = 0;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD_PTR dwReturn = 0;  // out
    DWORD dwItem = 0;
    DWORD dwTrack = 0;
};

struct MCI_GETDEVCAPS_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwReturn = 0;  // out: TRUE/FALSE, or an MCI_DEVTYPE_*
    DWORD dwItem = 0;
};

struct MCI_DGV_RECT_PARMS {
    DWORD_PTR dwCallback = 0;
    base::RECT rc{};  // out
};

// `param` points at the command's parameter block (MCI_GENERIC_PARMS for MCI_CLOSE and
// MCI_STOP, which may also pass none).
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, DWORD_PTR flags, DWORD_PTR param);

// Copies the code's text into buffer (cut to size - 1 characters and terminated). False, with an
// empty buffer, for a code that has no text.
bool mciGetErrorString(MCIERROR code, char* buffer, std::uint32_t size);
// The code's text; empty when it has none.
std::string MciErrorText(MCIERROR code);

}  // namespace mci
