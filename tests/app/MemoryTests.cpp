// Only the current slide is held: a long show ends with the resident memory it had early on.
#include <fstream>

#include "tests/app/ShowHarness.h"

namespace app::test {
namespace {

long ResidentKb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * 4;
}

TEST(Memory, TwoHundredSlidesEndAsTwoDo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory in its quarantine; resident size says nothing here";
#endif
    ShowHarness show(320, 240);
    // Each slide decodes to 600 x 450 x 3 bytes (810 KB): holding them all would add 160 MB.
    const auto jpeg = MakeJpeg({600, 450, {120, 160, 200}});
    for (int i = 0; i < 200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.jpg", i);
        show.AddFile(name, jpeg);
    }
    show.Options({"x", "1", "y", "5"});
    long afterTwo = 0, atEnd = 0;
    show.atSlide = [&](int index) {
        if (index == 1) afterTwo = ResidentKb();
        if (index == 199) atEnd = ResidentKb();
    };
    EXPECT_EQ(show.Run(), 0);
    EXPECT_EQ(show.Changes().size(), 200u);
    ASSERT_GT(afterTwo, 0);
    EXPECT_LT(atEnd - afterTwo, 4 * 1024) << "resident grew from " << afterTwo << " KB to " << atEnd << " KB";
}

}  // namespace
}  // namespace app::test
