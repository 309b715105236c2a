// Reading a whole file through a name that leads to a device: such a "file" never ends (or
// never answers), so it is refused as the system refuses to open a device as a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/kernel/Files.h"
#include "tests/support/TempFolder.h"

namespace kernel {
namespace {

TEST(ReviewReadWholeFile, ADeviceBehindASlideNameIsRefusedNotReadForever) {
    support::TempFolder dir;
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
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

}  // namespace
}  // namespace kernel
