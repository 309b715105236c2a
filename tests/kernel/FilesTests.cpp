/*
 * Checks reading files whole or in bounded pieces, and the exception raised when a file can't be
 * opened. ReadWholeFile either returns the bytes or throws EFOpenError, whose text joins the
 * expanded path with the system's sentence for the code. ReadOnlyFile exposes the steps
 * separately: a first piece through ReadInto, then the rest up to a limit through ReadToEnd, both
 * appending to the same vector. File sharing rules are modelled with flock, so a helper class
 * plays the other program that holds a lock.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/kernel/Files.h"
#include "tests/support/Privileges.h"
#include "tests/support/TempFolder.h"

namespace kernel {
namespace {

// Another open of the file holding an flock, as a second program would.
class LockHolder {
public:
    // An flock belongs to the open file and not to the process, so this separate open conflicts
    // with the reader's lock even though both live in one test program.
    LockHolder(const std::string& path, int operation) : fd_(::open(path.c_str(), O_RDWR)) {
        // LOCK_NB makes a conflicting request fail at once; without it the test would wait for a
        // lock that its own thread holds.
        ok_ = fd_ >= 0 && ::flock(fd_, operation | LOCK_NB) == 0;
    }
    ~LockHolder() {
        // Closing the descriptor also drops the lock, so the end of a scope marks the moment the
        // other program lets go.
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = false;
};

class ReadWholeFileTest : public ::testing::Test {
protected:
    support::TempFolder dir;
    // Must stay below the folder: members are initialised in declaration order, and this one needs
    // the folder to exist. Error messages hold resolved paths when a relative name was given, so
    // tests compare against this form.
    std::string real = std::filesystem::canonical(dir.Path()).string();
};

TEST_F(ReadWholeFileTest, ReturnsEveryByte) {
    std::string content(200'003, '\0');  // several read chunks, zero bytes included
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& c : content) c = static_cast<char>(random());
    dir.File("big.bin", content);
    const auto bytes = ReadWholeFile(dir / "big.bin");
    ASSERT_EQ(bytes.size(), content.size());
    // Both sides are compared as unsigned bytes. Where char is signed, a byte of 0xFF would
    // otherwise be 255 on one side and -1 on the other.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin(),
                           [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); }));

    dir.File("empty.jpg", "");
    // An empty file is a valid result with no bytes, not an error.
    EXPECT_TRUE(ReadWholeFile(dir / "empty.jpg").empty());
}

// Read in pieces, a file is taken only as far as the reader wants it: past maxBytes reading
// stops, one byte over, having asked for no more memory than that.
TEST_F(ReadWholeFileTest, PiecesAndABoundedRest) {
    std::string content(100'000, '\0');
    // 31 is odd, so the pattern passes through all 256 byte values before it repeats, and data
    // shifted by a single byte no longer matches.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = char(i * 31);
    const std::string path = dir.File("slide.jpg", content);
    // Compares just as many bytes as were read, since a bounded read may stop early; the length is
    // checked separately for that reason.
    const auto same = [&](const std::vector<std::uint8_t>& bytes) {
        return std::equal(bytes.begin(), bytes.end(), content.begin(), [](std::uint8_t b, char c) { return b == std::uint8_t(c); });
    };
    struct Case {
        std::size_t first, maxBytes;
        bool whole;
        std::size_t size;
    };
    // The limit counts the whole vector, first piece included. With 65536 bytes already read and a
    // limit of 70,000, reading stops at 70,001: the one extra byte proves that the file goes on. A
    // limit equal to the file size still counts as whole.
    const Case cases[] = {
        {10, 100'000, true, 100'000},   // exactly enough
        {0, 99'999, false, 100'000},    // one byte too many
        {65536, 70'000, false, 70'001},
        {200'000, 150'000, true, 100'000},  // the first piece already takes it all
    };
    for (const Case& c : cases) {
        ReadOnlyFile file(path);
        EXPECT_EQ(file.Size(), content.size());
        std::vector<std::uint8_t> bytes;
        // ReadInto returns what it delivered, which is less than requested when the file ends
        // first: asking for 200,000 bytes gives 100,000.
        EXPECT_EQ(file.ReadInto(bytes, c.first), std::min(c.first, content.size()));
        EXPECT_EQ(file.ReadToEnd(bytes, c.maxBytes), c.whole) << c.first << " then " << c.maxBytes;
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_TRUE(same(bytes));
    }

    const std::string sparse = dir / "sparse.jpg";
    dir.File("sparse.jpg", "");
    // The file claims a tebibyte while, on a file system with sparse files, taking almost no
    // space. A reader that reserved memory from the reported size would be caught here.
    std::filesystem::resize_file(sparse, std::uint64_t(1) << 40);
    ReadOnlyFile file(sparse);
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(file.ReadToEnd(bytes, 1 << 20));
    EXPECT_EQ(bytes.size(), (1u << 20) + 1);
    // The size alone wouldn't show an oversized reservation, so the capacity is held below twice
    // the limit.
    EXPECT_LT(bytes.capacity(), 2u << 20);
}

TEST_F(ReadWholeFileTest, RelativeNamesComeFromTheCurrentDirectory) {
    dir.File("Options.opt", "1\r\n2\r\n");
    std::filesystem::current_path(dir.Path());
    const auto bytes = ReadWholeFile("Options.opt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1\r\n2\r\n");
}

TEST_F(ReadWholeFileTest, OtherReadersDoNotStopIt) {
    const auto path = dir.File("shared.txt", "abc");
    // Shared locks are compatible with one another, so a second reader is let in where an
    // exclusive holder would keep it out.
    LockHolder reader(path, LOCK_SH);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(ReadWholeFile(path).size(), 3u);
}

struct OpenFailure {
    std::string name;  // as passed
    std::string fullPath;
    DWORD code;
};

void ExpectOpenError(const OpenFailure& c) {
    SCOPED_TRACE(c.name);
    try {
        ReadWholeFile(c.name);
        ADD_FAILURE() << "read";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.ErrorCode, c.code);
        EXPECT_EQ(e.Message(), "Cannot open file \"" + c.fullPath + "\". " + SysErrorMessage(c.code));
        // The code is also left for GetLastError, so callers that look there after catching see
        // the same reason.
        EXPECT_EQ(GetLastError(), c.code);
    }
}

TEST_F(ReadWholeFileTest, OpenFailuresNameTheFileAndTheSystemReason) {
    dir.Folder("old.jpg");
    ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0644), 0);
    dir.File("file.txt");
    // The link points to itself, so resolving it can't end and the system gives up with ELOOP.
    ASSERT_EQ(::symlink("loop.jpg", (dir / "loop.jpg").c_str()), 0);
    const std::string longName(300, 'n');
    // The last two cases are relative names and depend on this. "./gone/../missing.jpg" is folded
    // as text before the open, so the absent folder "gone" doesn't matter and the code is for a
    // missing file, not a missing path.
    std::filesystem::current_path(dir.Path());
    const OpenFailure cases[] = {
        {real + "/missing.jpg", real + "/missing.jpg", ERROR_FILE_NOT_FOUND},
        {real + "/gone/missing.jpg", real + "/gone/missing.jpg", ERROR_PATH_NOT_FOUND},
        {real + "/old.jpg", real + "/old.jpg", ERROR_ACCESS_DENIED},
        {real + "/pipe.jpg", real + "/pipe.jpg", ERROR_ACCESS_DENIED},  // and no hang on the open
        {real + "/file.txt/x.jpg", real + "/file.txt/x.jpg", ERROR_PATH_NOT_FOUND},
        {real + "/loop.jpg", real + "/loop.jpg", ERROR_CANT_RESOLVE_FILENAME},
        {real + "/" + longName, real + "/" + longName, ERROR_FILENAME_EXCED_RANGE},
        {"missing.jpg", real + "/missing.jpg", ERROR_FILE_NOT_FOUND},
        {"./gone/../missing.jpg", real + "/missing.jpg", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) ExpectOpenError(c);

    // The texts a user sees, whole.
    try {
        ReadWholeFile(real + "/missing.jpg");
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + real + "/missing.jpg\". The system cannot find the file specified.");
    }
    try {
        ReadWholeFile(real + "/old.jpg");
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + real + "/old.jpg\". Access is denied.");
    }
}

TEST_F(ReadWholeFileTest, AWriterHoldingTheFileRefusesIt) {
    const auto path = dir.File("locked.jpg", "data");
    {
        // The holder lives in its own block, so its lock is gone before the second half of the
        // test reads the same file.
        LockHolder writer(path, LOCK_EX);
        ASSERT_TRUE(writer.ok());
        ExpectOpenError({path, real + "/locked.jpg", ERROR_SHARING_VIOLATION});
        try {
            ReadWholeFile(path);
        } catch (const base::Exception& e) {
            EXPECT_EQ(e.Message(), "Cannot open file \"" + real +
                                       "/locked.jpg\". The process cannot access the file because it is being used by "
                                       "another process.");
        }
    }
    // Once the writer is gone, and with our own shared lock released, the file reads and others may lock it.
    EXPECT_EQ(ReadWholeFile(path).size(), 4u);
    // An exclusive lock is granted only when nobody else holds one, so this succeeds only if
    // ReadWholeFile left no shared lock behind.
    LockHolder writerAgain(path, LOCK_EX);
    EXPECT_TRUE(writerAgain.ok());
}

// Such a "file" never ends (or never answers): it is refused as the system refuses to open a
// device as a file.
TEST_F(ReadWholeFileTest, ADeviceBehindAFileNameIsRefusedNotReadForever) {
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        // The character after "/dev/" is turned into its number to keep the link names apart:
        // "endless122.jpg" for 'z' and "endless117.jpg" for 'u'.
        const std::string link = dir / (std::string("endless") + std::to_string(device[5]) + ".jpg");
        ASSERT_EQ(::symlink(device, link.c_str()), 0);
        try {
            ReadWholeFile(link);
            FAIL() << device << " was read";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.ErrorCode, ERROR_ACCESS_DENIED) << device;
            EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + link + "\". Access is denied.");
        }
    }
    // /dev/null is a device too, though it ends at once.
    EXPECT_THROW(ReadWholeFile("/dev/null"), EFOpenError);
}

TEST_F(ReadWholeFileTest, NoReadPermissionIsAccessDenied) {
    const auto path = dir.File("secret.jpg");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const std::string expected = "Cannot open file \"" + real + "/secret.jpg\". Access is denied.";
    // The body answers with one integer: 1 if the file could be read, 2 if the message differs,
    // otherwise the error code.
    const int result = support::WithoutPrivileges([&] {
        try {
            ReadWholeFile(path);
            return 1;
        } catch (const EFOpenError& e) {
            return e.Message() == expected ? static_cast<int>(e.ErrorCode) : 2;
        }
    });
    EXPECT_EQ(result, static_cast<int>(ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace kernel
