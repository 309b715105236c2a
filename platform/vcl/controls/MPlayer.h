#pragma once
// TMediaPlayer: a file played through the media control interface. The player opens its file
// on a device the system picks by extension (DeviceType dtAutoSelect) or names, plays it without
// waiting, and closes it when told or when it is destroyed, which stops the sound. The device's
// notifications come to a hidden window of the player's own and end in OnNotify.
//
// Invariant: Open() is true exactly while DeviceID() names a device this player opened. The
// player's buttons are never drawn: the programs here keep it hidden.
#include <cstdint>
#include <string>

#include "platform/base/Exception.h"
#include "platform/base/Geometry.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/core/UtilWindow.h"

namespace vcl {

class EMCIDeviceError : public base::Exception {
public:
    using base::Exception::Exception;
};

enum class TMPDeviceTypes {
    dtAutoSelect, dtAVIVideo, dtCDAudio, dtDAT, dtDigitalVideo, dtMMMovie, dtOther, dtOverlay, dtScanner,
    dtSequencer, dtVCR, dtVideodisc, dtWaveAudio
};
enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
enum class TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

class TMediaPlayer : public TCustomControl {
public:
    explicit TMediaPlayer(TComponent* owner);
    ~TMediaPlayer() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }
    TMPDeviceTypes DeviceType() const { return deviceType_; }
    void SetDeviceType(TMPDeviceTypes t) { deviceType_ = t; }
    bool AutoOpen() const { return autoOpen_; }
    void SetAutoOpen(bool v) { autoOpen_ = v; }
    bool AutoRewind() const { return autoRewind_; }
    void SetAutoRewind(bool v) { autoRewind_ = v; }
    bool Shareable() const { return shareable_; }
    void SetShareable(bool v) { shareable_ = v; }

    // Opens FileName (closing what was open first). Throws EMCIDeviceError with the system's
    // text for the code, or "Unknown error code".
    void Open();
    // Plays from the current position (from the start when it stands at the end and AutoRewind
    // is set) and returns at once. Throws EMCIDeviceError("No MCI device open") when nothing is
    // open; a failure of the play itself is only kept in Error().
    void Play();
    // Closes the device, which stops its sound. Nothing happens when nothing is open.
    void Close();

    bool IsOpen() const { return open_; }
    std::uint32_t DeviceID() const { return deviceId_; }
    // The code of the last command sent (0: it worked).
    std::uint32_t Error() const { return error_; }
    TMPModes Mode();
    // In the device's time format (milliseconds); 0 when nothing is open.
    std::uint32_t Length();
    std::uint32_t Position();
    // What the device answered when it was opened.
    bool CanPlay() const { return canPlay_; }
    bool CanRecord() const { return canRecord_; }
    bool CanEject() const { return canEject_; }
    bool HasVideo() const { return hasVideo_; }
    std::uint32_t MciDeviceType() const { return mciDeviceType_; }
    base::RECT DisplayRect() const { return displayRect_; }
    // How the command that notified last ended.
    TMPNotifyValues NotifyValue() const { return notifyValue_; }
    // The hidden window the device's notifications go to (null until the first open).
    user::HWND NotifyWindow() const { return window_; }

    TNotifyEvent OnNotify;

protected:
    void Loaded() override;
    virtual void DoNotify();

private:
    std::uint32_t Status(std::uint32_t item);
    void NotifyWndProc(TMessage& m);

    std::string fileName_;
    TMPDeviceTypes deviceType_ = TMPDeviceTypes::dtAutoSelect;
    bool autoOpen_ = false;
    bool autoRewind_ = true;
    bool shareable_ = false;

    bool open_ = false;
    std::uint32_t deviceId_ = 0;
    std::uint32_t error_ = 0;
    bool canPlay_ = false, canRecord_ = false, canEject_ = false, hasVideo_ = false;
    std::uint32_t mciDeviceType_ = 0;
    base::RECT displayRect_{};
    TMPNotifyValues notifyValue_ = TMPNotifyValues::nvSuccessful;

    TWndMethod method_;
    user::HWND window_ = nullptr;
};

}  // namespace vcl
