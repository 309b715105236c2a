// The command dispatch: the table of open devices, the device kinds by extension and type name,
// the checks every command makes of its flags and block, and the codes for what went wrong.
#include "platform/mci/Mci.h"

#include <map>
#include <memory>
#include <new>
#include <string_view>

#include "platform/kernel/Paths.h"
#include "platform/mci/MciError.h"
#include "platform/mci/Mixer.h"
#include "platform/mci/Mp3Device.h"
#include "platform/user/PostBox.h"

namespace mci {

namespace {

// The extension keeps its leading dot, because it is compared with what ExtractFileExt returns.
struct DeviceKind {
    std::string_view extension;
    std::string_view typeName;
    DWORD deviceType;
};
// Open builds an Mp3Device whichever row matched, and CapabilityOf reports the type of row 0, so a
// further kind needs changes in both.
constexpr DeviceKind kKinds[] = {{".mp3", "mpegvideo", MCI_DEVTYPE_DIGITAL_VIDEO}};

// Ignores the case of ASCII letters only: ".MP3" matches ".mp3", but "mp3" does not.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Owns the open devices by identifier; taking an entry out destroys its device.
class DeviceTable {
public:
    DeviceTable() {
        // The mixer is made first so that it is still there when devices left open at exit close.
        (void)ProcessMixer();
    }

    // The identifier must come from FreeId: emplace keeps an existing entry, and the new device
    // would be dropped.
    MCIDEVICEID Add(std::unique_ptr<Mp3Device> device, MCIDEVICEID id) {
        devices_.emplace(id, std::move(device));
        return id;
    }
    // Steps over 0, the "all devices" identifier and those still open. The counter moves on even
    // if the open then fails, and a closed number is not reused until it wraps: after 1, 2 and 3,
    // closing 2 still gives 4 next.
    MCIDEVICEID FreeId() {
        while (next_ == 0 || next_ == MCI_ALL_DEVICE_ID || devices_.count(next_)) ++next_;
        return next_++;
    }
    // The reference holds until that device is closed; opening or closing others does not move it.
    Mp3Device& Find(MCIDEVICEID id) {
        auto it = devices_.find(id);
        if (it == devices_.end()) throw MciError(MCIERR_INVALID_DEVICE_ID);
        return *it->second;
    }
    // Closing all succeeds even with nothing open, whereas a single unknown identifier throws.
    void Close(MCIDEVICEID id) {
        if (id == MCI_ALL_DEVICE_ID) {
            devices_.clear();
            return;
        }
        auto it = devices_.find(id);
        if (it == devices_.end()) throw MciError(MCIERR_INVALID_DEVICE_ID);
        devices_.erase(it);
    }

private:
    std::map<MCIDEVICEID, std::unique_ptr<Mp3Device>> devices_;
    MCIDEVICEID next_ = 1;
};

DeviceTable& Devices() {
    static DeviceTable table;
    return table;
}

// The block's type cannot be checked, so each caller must name the one that belongs to its
// command.
template <class Block>
Block& BlockOf(DWORD_PTR param) {
    if (!param) throw MciError(MCIERR_NULL_PARAMETER_BLOCK);
    return *reinterpret_cast<Block*>(param);
}

// Flags outside `known` are ones this layer cannot carry out.
void CheckFlags(DWORD_PTR flags, DWORD known) {
    // Widening before the complement keeps the upper bits of the mask set. Complemented as 32
    // bits, it would let unknown flags above bit 31 pass on a 64-bit build.
    if ((flags & ~DWORD_PTR(known | MCI_NOTIFY | MCI_WAIT)) != 0) throw MciError(MCIERR_UNSUPPORTED_FUNCTION);
}

// A given type name decides alone, and the extension is not looked at: "a.dat" opens as
// "mpegvideo", but without MCI_OPEN_TYPE it ends in MCIERR_EXTENSION_NOT_FOUND. The element name
// must be non-null, which Open checks first.
const DeviceKind& KindFor(DWORD_PTR flags, const MCI_OPEN_PARMS& p) {
    if (flags & MCI_OPEN_TYPE) {
        if (!p.lpstrDeviceType) throw MciError(MCIERR_MISSING_PARAMETER);
        for (const DeviceKind& k : kKinds)
            if (SameText(k.typeName, p.lpstrDeviceType)) return k;
        throw MciError(MCIERR_INVALID_DEVICE_NAME);
    }
    const std::string extension = kernel::ExtractFileExt(p.lpstrElementName);
    for (const DeviceKind& k : kKinds)
        if (SameText(k.extension, extension)) return k;
    throw MciError(MCIERR_EXTENSION_NOT_FOUND);
}

MCIDEVICEID Open(DWORD_PTR flags, MCI_OPEN_PARMS& p) {
    CheckFlags(flags, MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE);
    // Every kind here plays files: a device without one has nothing to do.
    if (!(flags & MCI_OPEN_ELEMENT) || !p.lpstrElementName || !*p.lpstrElementName)
        throw MciError(MCIERR_FILENAME_REQUIRED);
    (void)KindFor(flags, p);
    DeviceTable& table = Devices();
    // If the device's constructor throws, nothing has entered the table and wDeviceID is not
    // written.
    const MCIDEVICEID id = table.FreeId();
    table.Add(std::make_unique<Mp3Device>(p.lpstrElementName, id), id);
    p.wDeviceID = id;
    return id;
}

DWORD_PTR StatusOf(Mp3Device& d, DWORD item) {
    switch (item) {
        case MCI_STATUS_LENGTH: return d.LengthMs();
        case MCI_STATUS_POSITION: return d.PositionMs();
        case MCI_STATUS_MODE: return d.Playing() ? MCI_MODE_PLAY : MCI_MODE_STOP;
        case MCI_STATUS_NUMBER_OF_TRACKS:
        case MCI_STATUS_CURRENT_TRACK: return 1;
        case MCI_STATUS_READY:
        case MCI_STATUS_MEDIA_PRESENT: return 1;
        case MCI_STATUS_TIME_FORMAT: return MCI_FORMAT_MILLISECONDS;
        default: throw MciError(MCIERR_UNSUPPORTED_FUNCTION);
    }
}

// The answers are the same for every device, so none is passed in.
DWORD CapabilityOf(DWORD item) {
    switch (item) {
        case MCI_GETDEVCAPS_CAN_PLAY:
        case MCI_GETDEVCAPS_HAS_AUDIO:
        case MCI_GETDEVCAPS_USES_FILES:
        case MCI_GETDEVCAPS_COMPOUND_DEVICE: return 1;
        case MCI_GETDEVCAPS_CAN_RECORD:
        case MCI_GETDEVCAPS_HAS_VIDEO:
        case MCI_GETDEVCAPS_CAN_EJECT:
        case MCI_GETDEVCAPS_CAN_SAVE: return 0;
        case MCI_GETDEVCAPS_DEVICE_TYPE: return kKinds[0].deviceType;
        default: throw MciError(MCIERR_UNSUPPORTED_FUNCTION);
    }
}

// Works for any command's block because each of them begins with dwCallback. No block means no
// window, 0.
DWORD_PTR CallbackOf(DWORD_PTR param) { return param ? reinterpret_cast<const MCI_GENERIC_PARMS*>(param)->dwCallback : 0; }

// Carries out one command on an open device; MCI_NOTIFY of every command but play is answered
// here, once the command is done.
void Run(MCIDEVICEID id, std::uint32_t command, DWORD_PTR flags, DWORD_PTR param) {
    // The lookup comes first, so a bad identifier is reported ahead of an unknown command or wrong
    // flags.
    Mp3Device& d = Devices().Find(id);
    const bool notify = (flags & MCI_NOTIFY) != 0;
    switch (command) {
        case MCI_PLAY: {
            // Tested separately because CheckFlags lets MCI_WAIT through for every command.
            if (flags & MCI_WAIT) throw MciError(MCIERR_UNSUPPORTED_FUNCTION);  // the GUI thread never waits for a track
            CheckFlags(flags, 0);
            // The window goes to the device, and the return skips the shared notification below,
            // which would otherwise report success as the track starts. The block is read only
            // with MCI_NOTIFY, so a plain play may pass none.
            d.Play(notify ? BlockOf<MCI_PLAY_PARMS>(param).dwCallback : 0);
            return;
        }
        case MCI_STOP:
            CheckFlags(flags, 0);
            d.Stop();
            break;
        case MCI_SEEK: {
            CheckFlags(flags, MCI_SEEK_TO_START);
            if (!(flags & MCI_SEEK_TO_START)) throw MciError(MCIERR_MISSING_PARAMETER);
            d.SeekToStart();
            break;
        }
        case MCI_STATUS: {
            CheckFlags(flags, MCI_STATUS_ITEM);
            // The block is checked before the item flag, so a null block is the error reported
            // when both are missing.
            auto& p = BlockOf<MCI_STATUS_PARMS>(param);
            if (!(flags & MCI_STATUS_ITEM)) throw MciError(MCIERR_MISSING_PARAMETER);
            p.dwReturn = StatusOf(d, p.dwItem);
            break;
        }
        case MCI_GETDEVCAPS: {
            CheckFlags(flags, MCI_GETDEVCAPS_ITEM);
            auto& p = BlockOf<MCI_GETDEVCAPS_PARMS>(param);
            if (!(flags & MCI_GETDEVCAPS_ITEM)) throw MciError(MCIERR_MISSING_PARAMETER);
            p.dwReturn = CapabilityOf(p.dwItem);
            break;
        }
        case MCI_WHERE: {
            CheckFlags(flags, MCI_DGV_WHERE_SOURCE | MCI_DGV_WHERE_DESTINATION);
            // Sound has no picture: both rectangles are empty.
            BlockOf<MCI_DGV_RECT_PARMS>(param).rc = {};
            break;
        }
        default: throw MciError(MCIERR_UNRECOGNIZED_COMMAND);
    }
    // Only commands that left the switch by break arrive here; one that threw sends no success
    // message.
    if (notify) {
        const DWORD_PTR window = CallbackOf(param);
        d.Notify().Arm(window);
        d.Notify().Fire(MCI_NOTIFY_SUCCESSFUL);
    }
}

}  // namespace

// Turns exceptions into return codes for all the functions above. The bad_alloc handler must stand
// before the std::exception one, its base class, or running out of memory would be reported as
// MCIERR_INTERNAL.
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, DWORD_PTR flags, DWORD_PTR param) {
    try {
        // MCI_OPEN and MCI_CLOSE are handled outside Run, which needs a device that exists before
        // and after the command. The device argument plays no part in an open.
        if (command == MCI_OPEN) {
            auto& p = BlockOf<MCI_OPEN_PARMS>(param);
            const MCIDEVICEID id = Open(flags, p);
            if (flags & MCI_NOTIFY) Devices().Find(id).Notify().Tell(p.dwCallback, MCI_NOTIFY_SUCCESSFUL);
            return 0;
        }
        if (command == MCI_CLOSE) {
            CheckFlags(flags, 0);
            // Closing comes first, so an unknown identifier throws before anything is posted. The
            // device and its notifier are gone by then, which is why the message goes straight to
            // the post box. After closing all, lParam carries MCI_ALL_DEVICE_ID.
            Devices().Close(device);
            if (const DWORD_PTR window = (flags & MCI_NOTIFY) ? CallbackOf(param) : 0)
                user::CurrentPostBox()->Post(reinterpret_cast<user::HWND>(window), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL,
                                             user::LPARAM(device));
            return 0;
        }
        Run(device, command, flags, param);
        return 0;
    } catch (const MciError& e) {
        return e.code;
    } catch (const std::bad_alloc&) {
        return MCIERR_OUT_OF_MEMORY;
    } catch (const std::exception&) {
        return MCIERR_INTERNAL;
    }
}

}  // namespace mci
