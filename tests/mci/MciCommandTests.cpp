// The commands around playing: what open refuses and with which code and text, the answers of
// status, capabilities and where, and the checks of devices, flags and blocks.
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <set>

#include "tests/mci/MciFixture.h"

namespace mci::test {
namespace {

// The seed is fixed and std::mt19937's sequence is set by the standard, so every run gets the same
// bytes and a chance match with an MPEG header cannot come and go. The cast keeps the low 8 bits
// of each number.
std::vector<std::uint8_t> Garbage(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = std::uint8_t(rng());
    return bytes;
}

// An ID3v2 header (as a real file has) followed by bytes that are no MPEG audio.
std::vector<std::uint8_t> Id3Then(std::vector<std::uint8_t> body) {
    // Ten bytes of header (the mark, version 4.0, no flags, a size of 10 in the last four bytes),
    // then the ten zero bytes that size announces. The body therefore starts at offset 20, just
    // where a reader that skips the tag arrives.
    std::vector<std::uint8_t> bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST(MciOpen, RefusesWhatCannotBePlayedWithItsCode) {
    const std::vector<std::uint8_t> good = support::ToneMp3({});
    // The step in `make` puts the file into the stage's folder before the open. `name` is relative
    // and resolves there because the stage makes that folder the current directory.
    struct Case {
        const char* what;
        const char* name;
        std::function<void(MciStage&)> make;
        MCIERROR code;
    };
    // The first two cases hold playable bytes under a wrong name, so the extension alone must
    // refuse them. The others end in .mp3, which gets them past that check to the file itself. A
    // folder counts as not found, while a pipe is an invalid file.
    const Case cases[] = {
        {"no device for the extension", "tune.wav", [&](MciStage& s) { s.AddBytes("tune.wav", good); }, MCIERR_EXTENSION_NOT_FOUND},
        {"no extension", "tune", [&](MciStage& s) { s.AddBytes("tune", good); }, MCIERR_EXTENSION_NOT_FOUND},
        {"missing file", "missing.mp3", [](MciStage&) {}, MCIERR_FILE_NOT_FOUND},
        {"a folder", "tunes.mp3", [](MciStage& s) { std::filesystem::create_directory(s.folder + "/tunes.mp3"); }, MCIERR_FILE_NOT_FOUND},
        {"a text file", "notes.mp3", [](MciStage& s) {
             const std::string text = "These are not the notes you are looking for.\r\n";
             std::vector<std::uint8_t> bytes;
             // 46 characters a hundred times make 4600 bytes, so this file is refused for what it
             // holds and not for being short.
             for (int i = 0; i < 100; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
             s.AddBytes("notes.mp3", bytes);
         }, MCIERR_INVALID_FILE},
        {"an empty file", "empty.mp3", [](MciStage& s) { s.AddBytes("empty.mp3", {}); }, MCIERR_INVALID_FILE},
        {"zeros", "zeros.mp3", [](MciStage& s) { s.AddBytes("zeros.mp3", std::vector<std::uint8_t>(8000)); }, MCIERR_INVALID_FILE},
        {"random bytes after a tag", "noise.mp3", [](MciStage& s) { s.AddBytes("noise.mp3", Id3Then(Garbage(20000, 7))); }, MCIERR_INVALID_FILE},
        {"only the first frame's header", "cut.mp3", [&](MciStage& s) {
             // The tag frame carries no sound; keep the next header and a few bytes of its frame.
             std::size_t second = 4;
             while (second + 1 < good.size() && !(good[second] == 0xFF && (good[second + 1] & 0xE0) == 0xE0)) ++second;
             // The search began at 4 to step over the first frame's own header and stopped at the
             // next 11 set bits. From there 40 bytes are kept: the four of the header and 36 of
             // its frame. This relies on the tone holding a second frame at least that long.
             s.AddBytes("cut.mp3", std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(second + 40)));
         }, MCIERR_INVALID_FILE},
        {"a pipe", "pipe.mp3", [](MciStage& s) { ::mkfifo((s.folder + "/pipe.mp3").c_str(), 0600); }, MCIERR_INVALID_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a stage of its own, so a file or device from one cannot change the
        // outcome of the next.
        MciStage s;
        c.make(s);
        MCIDEVICEID id = 99;
        EXPECT_EQ(s.Open(c.name, &id), c.code);
        EXPECT_FALSE(s.host.AudioOpen()) << "a refused open leaves no output open";
        // Each refusal must also have a text to show to the user, not only a code.
        EXPECT_NE(MciErrorText(c.code), "");
    }
}

TEST(MciOpen, WithoutASoundOutput) {
    struct Case {
        const char* what;
        bool device, busy;
        MCIERROR code;
    };
    // The file is a good tone in both cases, so the code can only come from the output. A missing
    // device and a taken one are told apart.
    const Case cases[] = {{"no device at all", false, false, MCIERR_WAVE_OUTPUTSUNSUITABLE},
                          {"the device is taken", true, true, MCIERR_WAVE_OUTPUTSINUSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MciStage s;
        s.AddTone("a.mp3", {});
        if (!c.device) s.host.SetAudioDevice(std::nullopt);
        s.host.SetAudioBusy(c.busy);
        EXPECT_EQ(s.Open("a.mp3"), c.code);
        // The next open, with the output back, works: nothing was left half open.
        s.host.SetAudioBusy(false);
        // Only the taken device has come back at this point. In the other case the output is still
        // missing, so a second open would be refused again.
        if (c.device) {
            EXPECT_EQ(s.Open("a.mp3"), 0u);
        }
    }
}

TEST(MciOpen, FindsTheFileInTheCurrentDirectoryWhateverTheCaseOfItsExtension) {
    MciStage s;
    s.AddTone("Loud.MP3", {});
    std::filesystem::create_directory(s.folder + "/sub");
    s.AddTone("sub/deep.mp3", {});
    // Both devices stay open together, so their ids must differ, and neither may be 0, the value
    // they start with.
    MCIDEVICEID a = 0, b = 0;
    EXPECT_EQ(s.Open("Loud.MP3", &a), 0u);
    EXPECT_EQ(s.Open("sub/deep.mp3", &b), 0u);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // The relative name now means sub/Loud.MP3, which does not exist. The device already open on
    // the file of that name in the parent folder must not make it found.
    kernel::SetCurrentDirectory(s.folder + "/sub");
    EXPECT_EQ(s.Open("Loud.MP3"), MCIERR_FILE_NOT_FOUND);
}

TEST(MciOpen, ByTypeName) {
    MciStage s;
    s.AddTone("a.bin", {});
    MCI_OPEN_PARMS p;
    p.lpstrElementName = "a.bin";
    // The extension .bin names no player here, so the open succeeds only because the given type
    // picks the device. The block is reused, and only the type changes between the rounds. The
    // device opened in the first round is closed by the stage's destructor.
    for (auto [type, code] : {std::pair{"MPEGVideo", 0u}, std::pair{"waveaudio", MCIERR_INVALID_DEVICE_NAME}}) {
        p.lpstrDeviceType = type;
        EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&p)), code) << type;
    }
}

TEST(MciErrors, EveryCodeHasItsOwnTextAndUnknownCodesHaveNone) {
    const MCIERROR codes[] = {MCIERR_INVALID_DEVICE_ID, MCIERR_UNRECOGNIZED_COMMAND, MCIERR_HARDWARE,
                              MCIERR_INVALID_DEVICE_NAME, MCIERR_OUT_OF_MEMORY, MCIERR_MISSING_PARAMETER,
                              MCIERR_UNSUPPORTED_FUNCTION, MCIERR_FILE_NOT_FOUND, MCIERR_INTERNAL,
                              MCIERR_EXTENSION_NOT_FOUND, MCIERR_OUTOFRANGE, MCIERR_FLAGS_NOT_COMPATIBLE,
                              MCIERR_INVALID_FILE, MCIERR_NULL_PARAMETER_BLOCK, MCIERR_FILENAME_REQUIRED,
                              MCIERR_WAVE_OUTPUTSINUSE, MCIERR_WAVE_OUTPUTSUNSUITABLE, MCIERR_FILE_READ};
    // Equal texts collapse into one entry, so the set reaches the number of codes only if no two
    // codes share a text. A new code needs a text of its own and a place in the list above.
    std::set<std::string> texts;
    for (MCIERROR c : codes) {
        char buffer[256];
        ASSERT_TRUE(mciGetErrorString(c, buffer, sizeof buffer)) << c;
        EXPECT_EQ(buffer, MciErrorText(c));
        EXPECT_EQ(std::string(buffer).back(), '.') << c;
        texts.insert(buffer);
    }
    EXPECT_EQ(texts.size(), std::size(codes));

    // Eight bytes hold seven characters and the terminator. A text that is too long is cut to fit,
    // and the call still succeeds.
    char small[8];
    EXPECT_TRUE(mciGetErrorString(MCIERR_FILE_NOT_FOUND, small, sizeof small));
    EXPECT_EQ(std::string(small), MciErrorText(MCIERR_FILE_NOT_FOUND).substr(0, 7));
    // It starts with a character in it, so the first unknown code must be seen to empty the buffer
    // as well as return false.
    char none[16] = "x";
    for (MCIERROR unknown : {0u, 1u, 256u, 999u}) {
        EXPECT_FALSE(mciGetErrorString(unknown, none, sizeof none)) << unknown;
        EXPECT_EQ(std::string(none), "");
    }
}

TEST(MciStatus, AnswersOfAFreshlyOpenedFile) {
    MciStage s;
    s.AddTone("a.mp3", {440, 0.75});
    const MCIDEVICEID id = s.MustOpen("a.mp3");
    // 0.75 seconds of tone are 750 ms exactly: silence added by the encoder or the decoder must
    // not count towards the length.
    EXPECT_EQ(s.Status(id, MCI_STATUS_LENGTH), 750u);
    EXPECT_EQ(s.Status(id, MCI_STATUS_POSITION), 0u);
    EXPECT_EQ(s.Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(s.Status(id, MCI_STATUS_READY), 1u);
    EXPECT_EQ(s.Status(id, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MILLISECONDS);

    struct Cap {
        DWORD item, value;
    };
    // The device calls itself digital video by type, yet denies having video, since it only plays
    // sound.
    for (const Cap c : {Cap{MCI_GETDEVCAPS_CAN_PLAY, 1}, Cap{MCI_GETDEVCAPS_CAN_RECORD, 0}, Cap{MCI_GETDEVCAPS_CAN_EJECT, 0},
                        Cap{MCI_GETDEVCAPS_HAS_VIDEO, 0}, Cap{MCI_GETDEVCAPS_HAS_AUDIO, 1},
                        Cap{MCI_GETDEVCAPS_DEVICE_TYPE, MCI_DEVTYPE_DIGITAL_VIDEO}}) {
        MCI_GETDEVCAPS_PARMS p;
        p.dwItem = c.item;
        // A value that no capability here expects, so an answer of 0 must really have been written
        // into the block.
        p.dwReturn = 12345;
        EXPECT_EQ(mciSendCommand(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, reinterpret_cast<DWORD_PTR>(&p)), 0u);
        EXPECT_EQ(p.dwReturn, c.value) << c.item;
    }
    MCI_DGV_RECT_PARMS where;
    where.rc = {1, 2, 3, 4};
    // The rectangle was filled with other numbers first, so the call must overwrite it with an
    // empty one, as there is no picture.
    EXPECT_EQ(mciSendCommand(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, reinterpret_cast<DWORD_PTR>(&where)), 0u);
    EXPECT_EQ(where.rc, (base::RECT{0, 0, 0, 0}));
}

TEST(MciCommands, BadDevicesFlagsAndBlocks) {
    MciStage s;
    s.AddTone("a.mp3", {});
    const MCIDEVICEID id = s.MustOpen("a.mp3");
    MCI_STATUS_PARMS status;
    // The item is filled in, so the status without MCI_STATUS_ITEM is refused for the missing flag
    // and not for the block's contents.
    status.dwItem = MCI_STATUS_LENGTH;
    MCI_PLAY_PARMS play;
    MCI_OPEN_PARMS open;
    struct Case {
        const char* what;
        MCIDEVICEID device;
        std::uint32_t command;
        DWORD_PTR flags;
        void* block;
        MCIERROR code;
    };
    // The codes also fix the order of the checks. Closing an unknown device without a block
    // reports the device, and an open with an alias reports the alias although the file name is
    // missing too. Only one device is open, so id + 7 belongs to none.
    const Case cases[] = {
        {"no such device", id + 7, MCI_STATUS, MCI_STATUS_ITEM, &status, MCIERR_INVALID_DEVICE_ID},
        {"device 0", 0, MCI_PLAY, 0, &play, MCIERR_INVALID_DEVICE_ID},
        {"close of no device", id + 7, MCI_CLOSE, MCI_WAIT, nullptr, MCIERR_INVALID_DEVICE_ID},
        {"unknown command", id, 0x0899, 0, &play, MCIERR_UNRECOGNIZED_COMMAND},
        {"status without an item", id, MCI_STATUS, 0, &status, MCIERR_MISSING_PARAMETER},
        {"status without a block", id, MCI_STATUS, MCI_STATUS_ITEM, nullptr, MCIERR_NULL_PARAMETER_BLOCK},
        {"a play that would wait", id, MCI_PLAY, MCI_WAIT, &play, MCIERR_UNSUPPORTED_FUNCTION},
        {"a play from a position", id, MCI_PLAY, MCI_FROM, &play, MCIERR_UNSUPPORTED_FUNCTION},
        {"a seek with no target", id, MCI_SEEK, MCI_WAIT, &play, MCIERR_MISSING_PARAMETER},
        {"open without a block", 0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, nullptr, MCIERR_NULL_PARAMETER_BLOCK},
        {"open without a file", 0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &open, MCIERR_FILENAME_REQUIRED},
        {"open with an alias", 0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS, &open, MCIERR_UNSUPPORTED_FUNCTION},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mciSendCommand(c.device, c.command, c.flags, reinterpret_cast<DWORD_PTR>(c.block)), c.code) << c.what;
    // None of it disturbed the device.
    EXPECT_EQ(s.Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(s.Close(id), 0u);
    // An id ends with its device, so the second close finds nothing to close.
    EXPECT_EQ(s.Close(id), MCIERR_INVALID_DEVICE_ID);
}

// Status and close are finished when the call returns, but with MCI_NOTIFY each still sends its
// message to the window.
TEST(MciCommands, NotifyOfCommandsThatEndAtOnce) {
    MciStage s;
    s.AddTone("a.mp3", {});
    const MCIDEVICEID id = s.MustOpen("a.mp3");
    MCI_STATUS_PARMS p;
    p.dwCallback = s.Callback();
    p.dwItem = MCI_STATUS_LENGTH;
    EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&p)), 0u);
    MCI_GENERIC_PARMS g;
    g.dwCallback = s.Callback();
    EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, MCI_WAIT | MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&g)), 0u);
    // The notices are collected only when the window's messages are dispatched, which happens in
    // here.
    s.RunMs(10);
    // One notice is for the status and one for the close. The close reports success, not an abort,
    // and names the device although it is already gone.
    ASSERT_EQ(s.notices.size(), 2u);
    for (const Notice& n : s.notices) {
        EXPECT_EQ(n.how, MCI_NOTIFY_SUCCESSFUL);
        EXPECT_EQ(n.device, id);
    }
}

}  // namespace
}  // namespace mci::test
