#pragma once
// The common stage on a small screen, with a temporary current directory to put sound files in
// and a window that keeps the MM_MCINOTIFY messages it is sent. Time moves only in RunMs, which
// lets the host record the sound due and dispatches what came.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/Directory.h"
#include "platform/mci/Mci.h"
#include "platform/user/User.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/Stage.h"
#include "tests/support/TempFolder.h"

namespace mci::test {

struct Notice {
    DWORD how;
    MCIDEVICEID device;
    double atMs;
};

class MciStage : public support::Stage {
public:
    MciStage() : support::Stage(support::TestScreen(8, 8)) {
        kernel::SetCurrentDirectory(folder);
        user::WNDCLASS wc;
        wc.lpfnWndProc = SinkProc;
        wc.lpszClassName = "MciSink";
        user::RegisterClass(wc);
        sink = user::CreateWindowEx(0, "MciSink", "", user::WS_POPUP, 0, 0, 1, 1, nullptr, 0, this);
        user::SetWindowLongPtr(sink, user::GWLP_USERDATA, reinterpret_cast<user::LONG_PTR>(this));
    }
    ~MciStage() {
        mciSendCommand(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, 0);
        user::DestroyWindow(sink);
    }

    void AddTone(const std::string& name, const support::ToneRecipe& recipe) {
        support::WriteFile(folder + "/" + name, support::ToneMp3(recipe));
    }
    void AddBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        support::WriteFile(folder + "/" + name, bytes);
    }

    // The code, and the device in `id`.
    MCIERROR Open(const std::string& name, MCIDEVICEID* id = nullptr) {
        MCI_OPEN_PARMS p;
        p.dwCallback = Callback();
        p.lpstrElementName = name.c_str();
        const MCIERROR r = mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&p));
        if (id) *id = p.wDeviceID;
        return r;
    }
    MCIDEVICEID MustOpen(const std::string& name) {
        MCIDEVICEID id = 0;
        EXPECT_EQ(Open(name, &id), 0u) << name;
        return id;
    }
    MCIERROR Play(MCIDEVICEID id, bool notify = true) {
        MCI_PLAY_PARMS p;
        p.dwCallback = Callback();
        return mciSendCommand(id, MCI_PLAY, notify ? MCI_NOTIFY : 0, reinterpret_cast<DWORD_PTR>(&p));
    }
    // Both open and playing (with notification), the first started first.
    std::array<MCIDEVICEID, 2> PlayBoth(const std::string& first, const std::string& second) {
        const std::array<MCIDEVICEID, 2> ids{MustOpen(first), MustOpen(second)};
        for (MCIDEVICEID id : ids) EXPECT_EQ(Play(id), 0u);
        return ids;
    }
    MCIERROR Close(MCIDEVICEID id) { return mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0); }
    DWORD_PTR Status(MCIDEVICEID id, DWORD item) {
        MCI_STATUS_PARMS p;
        p.dwItem = item;
        EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&p)), 0u);
        return p.dwReturn;
    }
    DWORD_PTR Callback() const { return reinterpret_cast<DWORD_PTR>(sink); }

    // Moves the clock on in 10 ms steps, recording the sound and dispatching at each.
    void RunMs(double ms) {
        for (double done = 0; done < ms; done += 10) {
            clock.AdvanceMs(std::min(10.0, ms - done));
            user::MSG m;
            while (user::PeekMessage(&m, nullptr, 0, 0, user::PM_REMOVE)) user::DispatchMessage(&m);
        }
    }
    double NowMs() const { return double(clock.Peek() - host.AudioStartNs()) / 1e6; }

    // The recording, and the frame of a time since the recording's start.
    std::span<const std::int16_t> Pcm() const { return host.AudioRecording(); }
    int Rate() const { return host.AudioDevice()->rate; }
    int Channels() const { return host.AudioDevice()->channels; }
    std::size_t FrameAt(double ms) const { return std::size_t(ms * Rate() / 1000.0); }
    double Level(double hz, double fromMs, double lengthMs, int channel = 0) const {
        return support::ToneLevel(Pcm(), Channels(), Rate(), hz, FrameAt(fromMs), FrameAt(lengthMs), channel);
    }
    int Peak(double fromMs, double lengthMs) const { return support::PeakOf(Pcm(), Channels(), FrameAt(fromMs), FrameAt(lengthMs)); }

    support::TempFolder temp{"mci-test"};  // also gives the current directory back
    const std::string folder = temp.Path();
    user::HWND sink = nullptr;
    std::vector<Notice> notices;

private:
    static user::LRESULT SinkProc(user::HWND w, user::UINT msg, user::WPARAM wp, user::LPARAM lp) {
        if (msg == MM_MCINOTIFY) {
            auto* self = reinterpret_cast<MciStage*>(user::GetWindowLongPtr(w, user::GWLP_USERDATA));
            if (self) self->notices.push_back({DWORD(wp), MCIDEVICEID(lp), self->NowMs()});
            return 0;
        }
        return user::DefWindowProc(w, msg, wp, lp);
    }
};

}  // namespace mci::test
