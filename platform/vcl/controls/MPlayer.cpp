/*
 * Drives one media device by MCI commands and turns its end-of-play message into an event. Open
 * sends the open command, stores the device's id and then asks the device for its abilities; Play,
 * Close and the status queries address the device by that id. Nearly all commands leave their
 * result in error_, so a later query overwrites the code of an earlier one. Notifications arrive
 * at a hidden window made by the first Open, pass through NotifyWndProc and end in DoNotify.
 */
#include "platform/vcl/controls/MPlayer.h"

#include "platform/mci/Mci.h"
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/core/EventErrors.h"

namespace vcl {

namespace {

// The system's device type names, in TMPDeviceTypes order (none for dtAutoSelect).
constexpr const char* kDeviceTypeNames[] = {nullptr, "AVIVideo", "CDAudio", "DAT", "DigitalVideo", "MMMovie", "Other",
                                            "Overlay", "Scanner", "Sequencer", "VCR", "Videodisc", "WaveAudio"};

[[noreturn]] void RaiseMciError(std::uint32_t code) {
    std::string text = mci::MciErrorText(code);
    throw EMCIDeviceError(text.empty() ? "Unknown error code" : text);
}

}  // namespace

TClass TMediaPlayer::StaticClass() {
    static const TClassInfo info =
        ClassInfoBuilder<TMediaPlayer, TCustomControl>("TMediaPlayer")
            .Property("FileName", &TMediaPlayer::FileName, &TMediaPlayer::SetFileName)
            .Enum("DeviceType", "TMPDeviceTypes",
                  {"dtAutoSelect", "dtAVIVideo", "dtCDAudio", "dtDAT", "dtDigitalVideo", "dtMMMovie", "dtOther",
                   "dtOverlay", "dtScanner", "dtSequencer", "dtVCR", "dtVideodisc", "dtWaveAudio"},
                  &TMediaPlayer::DeviceType, &TMediaPlayer::SetDeviceType)
            .Property("AutoOpen", &TMediaPlayer::AutoOpen, &TMediaPlayer::SetAutoOpen)
            .Property("AutoRewind", &TMediaPlayer::AutoRewind, &TMediaPlayer::SetAutoRewind)
            .Property("Shareable", &TMediaPlayer::Shareable, &TMediaPlayer::SetShareable)
            .Event("OnNotify", &TMediaPlayer::OnNotify)
            .Build();
    return &info;
}

// method_ routes the hidden window's messages to NotifyWndProc; the window itself waits for the
// first Open.
TMediaPlayer::TMediaPlayer(TComponent* owner) : TCustomControl(owner), method_([this](TMessage& m) { NotifyWndProc(m); }) {}

TMediaPlayer::~TMediaPlayer() {
    // The device is closed before the window goes, as a play still running names that window as
    // its callback.
    if (open_) mci::mciSendCommand(deviceId_, mci::MCI_CLOSE, mci::MCI_WAIT, 0);
    // Without a current desktop the window is not deallocated here.
    if (window_ && user::CurrentDesktopOrNull()) DeallocateHWnd(window_);
}

void TMediaPlayer::Loaded() {
    TCustomControl::Loaded();
    // Opening waits until the inherited Loaded has run, and is skipped while the form is being
    // designed.
    if (autoOpen_ && !ComponentState().Contains(TComponentStateFlag::csDesigning)) Open();
}

void TMediaPlayer::Open() {
    // The old device goes first, so if the new open fails the player is left closed, with open_
    // false and deviceId_ 0.
    if (open_) Close();
    // The window survives Close and is reused by the next Open.
    if (!window_) window_ = AllocateHWnd(&method_);
    mci::MCI_OPEN_PARMS p;
    p.dwCallback = reinterpret_cast<mci::DWORD_PTR>(window_);
    // The pointer borrows fileName_'s buffer, which stays unchanged during the call.
    p.lpstrElementName = fileName_.c_str();
    mci::DWORD flags = mci::MCI_WAIT | mci::MCI_OPEN_ELEMENT;
    // dtAutoSelect is entry 0 of the name table, a null pointer, so the type flag and name are
    // left out for it.
    if (deviceType_ != TMPDeviceTypes::dtAutoSelect) {
        flags |= mci::MCI_OPEN_TYPE;
        p.lpstrDeviceType = kDeviceTypeNames[int(deviceType_)];
    }
    if (shareable_) flags |= mci::MCI_OPEN_SHAREABLE;
    error_ = mci::mciSendCommand(0, mci::MCI_OPEN, flags, reinterpret_cast<mci::DWORD_PTR>(&p));
    // Thrown before deviceId_ and open_ are set, so a failed open leaves no half-open state.
    if (error_ != 0) RaiseMciError(error_);
    deviceId_ = p.wDeviceID;
    open_ = true;

    // What the buttons would show; the answers change nothing audible.
    (void)Length();
    // Asks for one capability. A failed query counts as 0, so the flags below become false rather
    // than making Open fail.
    auto cap = [this](std::uint32_t item) {
        mci::MCI_GETDEVCAPS_PARMS c;
        c.dwItem = item;
        error_ = mci::mciSendCommand(deviceId_, mci::MCI_GETDEVCAPS, mci::MCI_GETDEVCAPS_ITEM, reinterpret_cast<mci::DWORD_PTR>(&c));
        return error_ == 0 ? c.dwReturn : 0;
    };
    canPlay_ = cap(mci::MCI_GETDEVCAPS_CAN_PLAY) != 0;
    canRecord_ = cap(mci::MCI_GETDEVCAPS_CAN_RECORD) != 0;
    canEject_ = cap(mci::MCI_GETDEVCAPS_CAN_EJECT) != 0;
    hasVideo_ = cap(mci::MCI_GETDEVCAPS_HAS_VIDEO) != 0;
    mciDeviceType_ = cap(mci::MCI_GETDEVCAPS_DEVICE_TYPE);
    mci::MCI_DGV_RECT_PARMS where;
    error_ = mci::mciSendCommand(deviceId_, mci::MCI_WHERE, mci::MCI_DGV_WHERE_SOURCE, reinterpret_cast<mci::DWORD_PTR>(&where));
    // A device that can't answer, such as one without a picture, leaves an empty rectangle.
    displayRect_ = error_ == 0 ? where.rc : base::RECT{};
    (void)Mode();
}

void TMediaPlayer::Play() {
    if (!open_) throw EMCIDeviceError("No MCI device open");
    // At the end both values agree, for instance 5000 of 5000, and the seek puts the device back
    // to its start. MCI_WAIT makes the seek finish before the play command is sent.
    if (autoRewind_ && Position() == Length()) {
        mci::MCI_SEEK_PARMS s;
        error_ = mci::mciSendCommand(deviceId_, mci::MCI_SEEK, mci::MCI_WAIT | mci::MCI_SEEK_TO_START, reinterpret_cast<mci::DWORD_PTR>(&s));
    }
    mci::MCI_PLAY_PARMS p;
    p.dwCallback = reinterpret_cast<mci::DWORD_PTR>(window_);
    // MCI_NOTIFY without MCI_WAIT lets the call return while the sound runs; the end is reported
    // to window_ as MM_MCINOTIFY.
    error_ = mci::mciSendCommand(deviceId_, mci::MCI_PLAY, mci::MCI_NOTIFY, reinterpret_cast<mci::DWORD_PTR>(&p));
}

void TMediaPlayer::Close() {
    if (!open_) return;
    error_ = mci::mciSendCommand(deviceId_, mci::MCI_CLOSE, mci::MCI_WAIT, 0);
    // The player counts as closed even when the close command reports an error, which stays in
    // error_.
    open_ = false;
    deviceId_ = 0;
}

// Both a closed player and a failed query give 0, so callers must look at Error() to tell a real 0
// from a failure. With nothing open, error_ is left as it was.
std::uint32_t TMediaPlayer::Status(std::uint32_t item) {
    if (!open_) return 0;
    mci::MCI_STATUS_PARMS p;
    p.dwItem = item;
    error_ = mci::mciSendCommand(deviceId_, mci::MCI_STATUS, mci::MCI_STATUS_ITEM, reinterpret_cast<mci::DWORD_PTR>(&p));
    return error_ == 0 ? std::uint32_t(p.dwReturn) : 0;
}

std::uint32_t TMediaPlayer::Length() { return Status(mci::MCI_STATUS_LENGTH); }
std::uint32_t TMediaPlayer::Position() { return Status(mci::MCI_STATUS_POSITION); }

TMPModes TMediaPlayer::Mode() {
    const std::uint32_t mode = Status(mci::MCI_STATUS_MODE);
    // A failed Status gives 0, which lies below the range and so becomes mpNotReady. Inside it the
    // enum follows the MCI order: MCI_MODE_PLAY is two above MCI_MODE_NOT_READY and gives
    // mpPlaying.
    if (mode < mci::MCI_MODE_NOT_READY || mode > mci::MCI_MODE_OPEN) return TMPModes::mpNotReady;
    return TMPModes(mode - mci::MCI_MODE_NOT_READY);
}

void TMediaPlayer::DoNotify() {
    if (OnNotify) OnNotify(this);
}

void TMediaPlayer::NotifyWndProc(TMessage& m) {
    if (m.Msg == mci::MM_MCINOTIFY) {
        // A notification of a device this player has since closed is not its business.
        if (!open_ || std::uint32_t(m.LParam) != deviceId_) return;
        switch (m.WParam) {
            case mci::MCI_NOTIFY_SUPERSEDED: notifyValue_ = TMPNotifyValues::nvSuperseded; break;
            case mci::MCI_NOTIFY_ABORTED: notifyValue_ = TMPNotifyValues::nvAborted; break;
            case mci::MCI_NOTIFY_FAILURE: notifyValue_ = TMPNotifyValues::nvFailure; break;
            default: notifyValue_ = TMPNotifyValues::nvSuccessful; break;
        }
        // notifyValue_ is set before this call, so an OnNotify handler can read how the command
        // ended.
        CallReportingErrors(this, [&] { DoNotify(); });
        return;
    }
    DefaultUtilMessage(window_, m);
}

}  // namespace vcl
