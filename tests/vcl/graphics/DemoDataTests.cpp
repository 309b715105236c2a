// The demo generator's folder, read the way the slideshow reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/vcl/core/FileList.h"
#include "platform/vcl/graphics/Jpeg.h"
#include "platform/vcl/graphics/Picture.h"
#include "platform/vcl/core/SysUtils.h"
#include "tests/support/TempFolder.h"

#ifdef MAKE_DEMO_DATA

namespace vcl {
namespace {

namespace fs = std::filesystem;

TEST(DemoData, IsAShowOfVariedSlidesInNameOrderWithItsOptions) {
    const support::TempFolder temp("vcl-demo");
    const fs::path folder = fs::path(temp.Path()) / "Data";
    // The quotes keep the shell from splitting a path that contains spaces. The Data folder is not
    // made here, so the generator has to create it.
    const std::string command = std::string("'") + MAKE_DEMO_DATA + "' '" + folder.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    struct Expected { const char* name; int width, height; bool gray, progressive; };
    // The order ignores case and compares digits as characters: "10 Harbour" comes before "9
    // Meadow", and "a Tower" before "B Forest". The latter's upper-case extension must still match
    // the *.jpg filter.
    const Expected slides[] = {
        {"01 Dawn.jpg", 4000, 3000, false, false},   {"10 Harbour.jpg", 1920, 1080, false, false},
        {"9 Meadow.jpg", 800, 600, false, false},    {"a Tower.jpg", 600, 800, false, false},
        {"B Forest.JPG", 1080, 1920, false, false},  {"c tiny.jpg", 3, 2, false, false},
        {"Dot16.jpg", 16, 16, false, false},         {"e Panorama.jpg", 3000, 800, false, false},
        {"Fjord huge.jpg", 6000, 4000, false, false}, {"g Gray.jpg", 1200, 900, true, false},
        {"h Progressive.jpg", 1600, 1200, false, true}, {"I sunset.jpg", 1280, 720, false, false},
    };
    TStringList entries;
    const std::string listFolder = ListFolder(folder.string(), "*.jpg", kAllFileTypes, entries);
    // This stops the test on a mismatch, because the loop uses the entry's index to read the
    // table.
    ASSERT_EQ(entries.Count(), int(std::size(slides)));
    for (int i = 0; i < entries.Count(); ++i) {
        const Expected& e = slides[i];
        EXPECT_EQ(entries[i], e.name);
        TPicture picture;
        picture.LoadFromFile(FileListPath(listFolder, entries[i]));
        // The picture chooses its graphic class while loading, so the cast also checks that the
        // file was taken as a JPEG.
        auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic());
        ASSERT_NE(jpeg, nullptr) << e.name;
        EXPECT_EQ(jpeg->Width(), e.width) << e.name;
        EXPECT_EQ(jpeg->Height(), e.height) << e.name;
        EXPECT_EQ(jpeg->Grayscale(), e.gray) << e.name;
        EXPECT_EQ(jpeg->ProgressiveEncoding(), e.progressive) << e.name;
    }

    // Cross-fade on line 1, then one interval per slide from line 3; a short show.
    TStringList options;
    options.LoadFromFile((folder / "Options.opt").string());
    EXPECT_EQ(options.Count(), 3 + int(std::size(slides)));
    std::int32_t fade = 0, interval = 0, total = 0;
    EXPECT_FALSE(TryStrToInt(options.Line(0), fade));
    ASSERT_TRUE(TryStrToInt(options.Line(1), fade));
    EXPECT_FALSE(TryStrToInt(options.Line(2), interval));
    for (int line = 3; line < options.Count(); ++line) {
        ASSERT_TRUE(TryStrToInt(options.Line(line), interval)) << line;
        EXPECT_GT(interval, 0);
        // Each slide costs its interval plus one fade, so with twelve slides the limit of 40000
        // allows about 3333 for the two together.
        total += interval + fade;
    }
    EXPECT_GT(fade, 0);
    EXPECT_LT(total, 40000) << "the demo runs well under a minute";

    // The small slides decode to real pictures, not flat fills.
    TPicture tiny;
    tiny.LoadFromFile((folder / "Dot16.jpg").string());
    TBitmap* bitmap = static_cast<TJPEGImage*>(tiny.Graphic())->Bitmap();
    ASSERT_NE(bitmap, nullptr);
    // Compares the first and last of 16 rows over 16 pixels of 3 bytes, 48 bytes in all; a flat
    // fill would make them equal.
    EXPECT_NE(std::memcmp(bitmap->ScanLine(0), bitmap->ScanLine(15), 16 * 3), 0);
}

}  // namespace
}  // namespace vcl

#endif
