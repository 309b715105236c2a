/*
 * Checks the splitting and expanding of file names and the lookup of the running program's path.
 * The splitting functions work on text alone, so the names in their table need not exist.
 * ExpandFileName also needs the process's current directory, and GetModuleFileName yields the real
 * executable unless a ModuleFileNameScope object is alive.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kernel/Paths.h"
#include "tests/support/TempFolder.h"

namespace kernel {
namespace {

struct NameCase {
    const char* name;
    const char* path;
    const char* file;
    const char* ext;
    const char* asBmp;  // ChangeFileExt(name, ".bmp")
};

TEST(FileNames, SplitAtTheLastSeparatorAndDot) {
    // The extension starts at the last dot of the file part, so the dot in the folder "/a.d/"
    // doesn't count and ".hidden" is all extension. In "[old.jpg]" the closing bracket belongs to
    // the extension, and replacing it gives "[old.bmp" without the bracket.
    const NameCase cases[] = {
        {"/a/b/c.jpg", "/a/b/", "c.jpg", ".jpg", "/a/b/c.bmp"},
        {"c.jpg", "", "c.jpg", ".jpg", "c.bmp"},
        {"/a.d/c", "/a.d/", "c", "", "/a.d/c.bmp"},
        {"/x/archive.tar.gz", "/x/", "archive.tar.gz", ".gz", "/x/archive.tar.bmp"},
        {"/x/[old.jpg]", "/x/", "[old.jpg]", ".jpg]", "/x/[old.bmp"},
        {"/x/dir/", "/x/dir/", "", "", "/x/dir/.bmp"},
        {"/", "/", "", "", "/.bmp"},
        {"", "", "", "", ".bmp"},
        {"/x/.hidden", "/x/", ".hidden", ".hidden", "/x/.bmp"},
        {"/x/name.", "/x/", "name.", ".", "/x/name.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileName(c.name), c.file);
        EXPECT_EQ(ExtractFileExt(c.name), c.ext);
        EXPECT_EQ(ChangeFileExt(c.name, ".bmp"), c.asBmp);
        // Path and file part must join back into the original name, so no character, the separator
        // included, is lost or doubled.
        EXPECT_EQ(ExtractFilePath(c.name) + ExtractFileName(c.name), c.name);
    }
    // An empty extension removes the old one together with its dot.
    EXPECT_EQ(ChangeFileExt("/a/b.jpg", ""), "/a/b");
}

TEST(FileNames, ExpandResolvesAgainstTheCurrentDirectory) {
    support::TempFolder dir;
    std::filesystem::current_path(dir.Path());
    const auto cwd = std::filesystem::current_path().string();
    // Expansion folds "." and "..", joins doubled separators and stops at the root when ".." would
    // go above it. A trailing separator survives, and an empty name gives the current directory
    // itself.
    const std::pair<const char*, std::string> cases[] = {
        {"a.jpg", cwd + "/a.jpg"},
        {"./x/../a.jpg", cwd + "/a.jpg"},
        {"", cwd},
        {"sub/", cwd + "/sub/"},
        {"/abs//x/./y", "/abs/x/y"},
        {"/../..", "/"},
        {"/a/b/../../c", "/c"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(ExpandFileName(name), expected) << name;
}

TEST(ModuleFileName, IsTheRunningExecutableUnlessAScopeSaysOtherwise) {
    // Taken before a scope exists, so the last check can tell that the original answer came back.
    const auto real = GetModuleFileName();
    EXPECT_EQ(real, std::filesystem::canonical("/proc/self/exe").string());
    // Ties the test to the name of the test program: building it under another name fails here.
    EXPECT_EQ(ExtractFileName(real), "kernel_tests");
    {
        // Scopes nest: the inner one hides the outer, and its end brings back the outer's value,
        // not the real path.
        ModuleFileNameScope outer("/tmp/app/slideshow");
        EXPECT_EQ(GetModuleFileName(), "/tmp/app/slideshow");
        {
            ModuleFileNameScope inner("/other/prog");
            EXPECT_EQ(GetModuleFileName(), "/other/prog");
        }
        EXPECT_EQ(GetModuleFileName(), "/tmp/app/slideshow");
    }
    EXPECT_EQ(GetModuleFileName(), real);
}

}  // namespace
}  // namespace kernel
