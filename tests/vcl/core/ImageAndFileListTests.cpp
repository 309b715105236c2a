// TImage's picture rectangle for its three flags, and TFileListBox's folder, selection and path.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kernel/Directory.h"
#include "platform/kernel/Errors.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/FileCtrl.h"
#include "platform/vcl/graphics/Jpeg.h"
#include "tests/support/TempFolder.h"

namespace vcl::test {
namespace {

// A picture of w x h: a bitmap stands in (its size is all DestRect reads).
void SetPicture(TImage& image, int w, int h) {
    // This bitmap is gone once the helper returns, while callers go on to read DestRect, so the
    // tests rely on the picture not needing the caller's object after SetGraphic.
    TBitmap bmp;
    bmp.SetSize(w, h);
    image.Picture()->SetGraphic(&bmp);
}

// Each row fixes one combination of flags and picture size. Proportional scaling takes the smaller
// of the two ratios: 40 x 10 gives min(100/40, 50/10) = 2.5, so 100 x 25, and centring puts the
// top at (50 - 25) / 2 = 12 with the half dropped, hence 12 to 37. Centring alone may go negative:
// 400 x 100 starts at (100 - 400) / 2 = -150 and (50 - 100) / 2 = -25.
TEST(Image, DestRectFollowsCenterStretchAndProportional) {
    struct Case {
        bool center, stretch, proportional;
        int w, h;
        base::RECT expected;
    };
    // The client is 100 x 50.
    const Case cases[] = {
        {false, false, false, 20, 10, {0, 0, 20, 10}},
        {true, false, false, 20, 10, {40, 20, 60, 30}},
        {false, true, false, 20, 10, {0, 0, 100, 50}},
        {false, true, true, 20, 20, {0, 0, 50, 50}},
        {true, true, true, 20, 20, {25, 0, 75, 50}},
        {true, true, true, 40, 10, {0, 12, 100, 37}},
        {false, false, true, 20, 10, {0, 0, 20, 10}},      // smaller: proportional alone does not enlarge
        {true, false, true, 400, 100, {0, 12, 100, 37}},   // larger: proportional shrinks it
        {true, false, false, 400, 100, {-150, -25, 250, 75}},
        {true, true, true, 0, 0, {0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        TImage image(nullptr);
        image.SetBounds(0, 0, 100, 50);
        image.SetCenter(c.center);
        image.SetStretch(c.stretch);
        image.SetProportional(c.proportional);
        // The 0 x 0 row leaves the picture unset, and its expected rectangle is the whole client
        // even with proportional on, since there is no ratio to keep.
        if (c.w > 0) SetPicture(image, c.w, c.h);
        EXPECT_EQ(image.DestRect(), c.expected) << c.w << "x" << c.h << " center " << c.center << " stretch " << c.stretch
                                                << " proportional " << c.proportional;
    }
}

// The opaque flag has to follow each change of stretch, proportion and picture. A 10 x 10 picture
// stretched freely fills 100 x 50, but in proportion it becomes 50 x 50 and leaves half the
// control showing what lies behind it.
TEST(Image, OpaqueOnlyWhenThePictureCoversTheControl) {
    TImage image(nullptr);
    image.SetBounds(0, 0, 100, 50);
    image.SetStretch(true);
    SetPicture(image, 10, 10);
    EXPECT_TRUE(image.ControlStyle().Contains(TControlStyleFlag::csOpaque));
    image.SetProportional(true);
    EXPECT_FALSE(image.ControlStyle().Contains(TControlStyleFlag::csOpaque));
    image.Picture()->SetGraphic(nullptr);
    EXPECT_FALSE(image.ControlStyle().Contains(TControlStyleFlag::csOpaque));
}

class FileListTest : public ::testing::Test {
protected:
    // old.jpg is made as a folder although its name matches the mask, so a listing has to tell
    // folders from files by their kind and not by their extension.
    FileListTest() {
        temp_.Folder("pics/old.jpg");
        for (const char* name : {"b.JPG", "a.jpg", "10 z.jpg", "9 z.jpg", "notes.txt", ".hidden.jpg"})
            temp_.File(std::string("pics/") + name);
    }
    support::TempFolder temp_{"vcl-filelist"};
    // saved_ is read before a test body can change the current directory. root_ reads temp_, so it
    // must stay declared after it, because members are initialized in declaration order.
    const std::string saved_ = kernel::GetCurrentDirectory(), root_ = temp_.Path();
};

TEST_F(FileListTest, DirectoryListsSortedEntersTheFolderAndGivesPaths) {
    TFileListBox box(nullptr);
    EXPECT_EQ(box.Directory(), saved_);
    box.SetMask("*.jpg");
    // With every file type allowed, the listing also takes in the hidden file and the folder,
    // which appears in brackets. notes.txt is still kept out by the mask.
    box.SetFileType(kAllFileTypes);
    box.SetDirectory(root_ + "/pics");
    // The temporary path may run through a symbolic link, and the current directory is reported
    // with links resolved, so the expected folder is resolved too.
    const std::string folder = std::filesystem::canonical(root_ + "/pics").string();
    EXPECT_EQ(box.Directory(), folder);
    EXPECT_EQ(kernel::GetCurrentDirectory(), folder);
    // Punctuation first ('.' before '['), then digits as characters, then letters without case.
    std::vector<std::string> names;
    for (int i = 0; i < box.Count(); ++i) names.push_back(box.Items()->Get(i));
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.jpg", "[old.jpg]", "10 z.jpg", "9 z.jpg", "a.jpg", "b.JPG"}));
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.FileName(), "");
    // Index 5 is the last of the six entries; FileName joins the folder and the entry with a
    // slash.
    box.SetItemIndex(5);
    EXPECT_EQ(box.FileName(), folder + "/b.JPG");
    box.SetItemIndex(6);  // past the end selects nothing
    EXPECT_EQ(box.ItemIndex(), -1);
}

// Entering the folder has to succeed before the box touches its list or its own folder name. The
// good folder is loaded first so that there is a state to compare with after the failure.
TEST_F(FileListTest, AFolderThatCannotBeEnteredChangesNothing) {
    TFileListBox box(nullptr);
    box.SetMask("*.jpg");
    box.SetDirectory(root_ + "/pics");
    const int count = box.Count();
    const std::string folder = box.Directory();
    try {
        box.SetDirectory(root_ + "/missing");
        FAIL() << "entered a missing folder";
    } catch (const kernel::EInOutError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(box.Directory(), folder);
    EXPECT_EQ(box.Count(), count);
    EXPECT_EQ(kernel::GetCurrentDirectory(), folder);
}

TEST_F(FileListTest, NeverListedUntilAskedAndTheSelectedPathIsNoNewFolder) {
    // The folder is entered before the box is built, because a new box takes the current directory
    // as its own.
    kernel::SetCurrentDirectory(root_ + "/pics");
    TFileListBox box(nullptr);
    box.SetMask("*.txt");
    // Asking for the count lists the folder the box was made in.
    EXPECT_EQ(box.Count(), 1);
    box.SetItemIndex(0);
    const std::string selected = box.FileName();
    box.SetDirectory(selected);  // equal to the selected path: nothing happens
    EXPECT_EQ(box.Count(), 1);
    // An empty name must not trigger a new listing either; the selection still standing at 0 shows
    // that.
    box.SetDirectory("");
    EXPECT_EQ(box.ItemIndex(), 0);
}

}  // namespace
}  // namespace vcl::test
