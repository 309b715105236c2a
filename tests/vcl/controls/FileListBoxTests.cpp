// TFileListBox: its folder, the sorted listing, the selection and its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/Directory.h"
#include "platform/kernel/Errors.h"
#include "platform/vcl/controls/FileCtrl.h"
#include "tests/support/TempFolder.h"

namespace vcl::test {
namespace {

// Exercises a file list box against a folder on disk holding a mix of names, one of them a
// subfolder that also matches the mask. The box and these tests share the process's current
// directory: a box starts in whatever that is when it is made, and entering a folder moves it.
class FileListTest : public ::testing::Test {
protected:
    FileListTest() {
        temp_.Folder("pics/old.jpg");
        for (const char* name : {"b.JPG", "a.jpg", "10 z.jpg", "9 z.jpg", "notes.txt", ".hidden.jpg"})
            temp_.File(std::string("pics/") + name);
    }
    support::TempFolder temp_{"vcl-filelist"};
    // Read before any test body changes the directory; root_ needs temp_ to be constructed first.
    const std::string saved_ = kernel::GetCurrentDirectory(), root_ = temp_.Path();
};

TEST_F(FileListTest, DirectoryListsSortedEntersTheFolderAndGivesPaths) {
    TFileListBox box(nullptr);
    EXPECT_EQ(box.Directory(), saved_);
    box.SetMask("*.jpg");
    box.SetFileType(kAllFileTypes);
    box.SetDirectory(root_ + "/pics");
    // Canonical form, because the temporary path may pass through a symbolic link that the entered
    // folder's own path no longer shows.
    const std::string folder = std::filesystem::canonical(root_ + "/pics").string();
    EXPECT_EQ(box.Directory(), folder);
    EXPECT_EQ(kernel::GetCurrentDirectory(), folder);
    // Punctuation first ('.' before '['), then digits as characters, then letters without case.
    std::vector<std::string> names;
    for (int i = 0; i < box.Count(); ++i) names.push_back(box.Items()->Get(i));
    // "10 z.jpg" precedes "9 z.jpg" because '1' sorts below '9'. The mask *.jpg also admits b.JPG
    // and drops notes.txt.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.jpg", "[old.jpg]", "10 z.jpg", "9 z.jpg", "a.jpg", "b.JPG"}));
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.FileName(), "");
    box.SetItemIndex(5);
    EXPECT_EQ(box.FileName(), folder + "/b.JPG");
    box.SetItemIndex(6);  // past the end selects nothing
    EXPECT_EQ(box.ItemIndex(), -1);
}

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
    // Must come before the box is made, since the box takes its folder from the current directory
    // at that moment.
    kernel::SetCurrentDirectory(root_ + "/pics");
    TFileListBox box(nullptr);
    box.SetMask("*.txt");
    // Asking for the count lists the folder the box was made in.
    EXPECT_EQ(box.Count(), 1);
    box.SetItemIndex(0);
    const std::string selected = box.FileName();
    // This path names a file, so trying to enter it as a folder would raise an error.
    box.SetDirectory(selected);  // equal to the selected path: nothing happens
    EXPECT_EQ(box.Count(), 1);
    // An empty name is ignored too: the selection stays at 0 instead of being reset to -1.
    box.SetDirectory("");
    EXPECT_EQ(box.ItemIndex(), 0);
}

}  // namespace
}  // namespace vcl::test
