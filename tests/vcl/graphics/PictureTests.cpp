// TPicture: loading by extension, its messages, and replacing only on success.
#include <gtest/gtest.h>

#include <jerror.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/kernel/Files.h"
#include "platform/vcl/graphics/Jpeg.h"
#include "platform/vcl/graphics/Picture.h"
#include "tests/vcl/graphics/JpegFiles.h"
#include "tests/support/TempFolder.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;

// Counts the picture's change events, so a test can tell a load that replaced the graphic from one
// that left it alone.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override { picture_.OnChange = [this](TObject*) { ++changes_; }; }
    std::string Jpeg(const std::string& name, int w = 6, int h = 4) { return temp_.File(name, test::FlatJpeg(w, h, {30, 60, 90})); }
    // Loads into picture_ itself, so a call that succeeds replaces the picture and raises the
    // change count. Exceptions outside base::Exception pass through and fail the test.
    std::string MessageOf(const std::string& path) {
        try {
            picture_.LoadFromFile(path);
        } catch (const base::Exception& e) {
            return e.what();
        }
        return "(no error)";
    }

    // Has to be declared before folder_, which is initialised from it.
    support::TempFolder temp_{"vcl-picture"};
    const std::string folder_ = temp_.Path();
    TPicture picture_;
    int changes_ = 0;
};

// A dot in a folder name does not count, and a trailing dot gives an empty extension. A leading
// dot does count, so ".hidden" gives "hidden", where std::filesystem would report no extension.
TEST(PictureFileExtension, IsThePartAfterTheNamesLastDot) {
    struct Case { const char* path; const char* ext; };
    const Case cases[] = {
        {"/data/a.jpg", "jpg"},      {"/data/a.b.JPEG", "JPEG"}, {"/data/[old.jpg]", "jpg]"},
        {"/da.ta/name", ""},         {"/data/name.", ""},        {"a.tar.gz", "gz"},
        {"/data/.hidden", "hidden"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureFileExtension(c.path), c.ext) << c.path;
}

TEST_F(PictureTest, JpegExtensionsInAnyCaseMakeAJpegImage) {
    for (const char* name : {"a.jpg", "b.JPG", "c.Jpeg", "d.JPEG"}) {
        picture_.LoadFromFile(Jpeg(name, 7, 3));
        EXPECT_NE(dynamic_cast<TJPEGImage*>(picture_.Graphic()), nullptr) << name;
        EXPECT_EQ(picture_.Width(), 7);
        EXPECT_EQ(picture_.Height(), 3);
    }
    // Four loads, one change event for each.
    EXPECT_EQ(changes_, 4);
}

TEST_F(PictureTest, UnknownExtensionsAreRefusedAsTheyStand) {
    picture_.LoadFromFile(Jpeg("kept.jpg"));
    fs::create_directory(folder_ + "/old.jpg");
    // The message repeats the extension as written, with its case and the stray bracket. A name
    // without an extension leaves just the dot.
    const struct { std::string path, message; } cases[] = {
        {folder_ + "/[old.jpg]", "Unknown picture file extension (.jpg])"},
        {folder_ + "/x.png", "Unknown picture file extension (.png)"},
        {folder_ + "/x.PnG", "Unknown picture file extension (.PnG)"},
        {folder_ + "/no.dot/name", "Unknown picture file extension (.)"},
        {folder_ + "/x.jpg.txt", "Unknown picture file extension (.txt)"},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageOf(c.path), c.message) << c.path;
    // These two extensions get a different message from the unknown ones, and they too are matched
    // in any case.
    EXPECT_NE(MessageOf(folder_ + "/x.ico").find("cannot be loaded"), std::string::npos);
    EXPECT_NE(MessageOf(folder_ + "/x.WMF").find("cannot be loaded"), std::string::npos);
    EXPECT_EQ(picture_.Width(), 6) << "the picture before stays";
    // The one event comes from kept.jpg; the refused loads raised none.
    EXPECT_EQ(changes_, 1);
}

// Covers three points of failure: opening the file, reading a JPEG header and reading a bitmap.
// After each the same graphic object must still be in place, not just an equal one.
TEST_F(PictureTest, FilesThatFailKeepThePictureBefore) {
    picture_.LoadFromFile(Jpeg("kept.jpg", 9, 9));
    TGraphic* before = picture_.Graphic();
    const std::string missing = folder_ + "/gone.jpg";
    EXPECT_EQ(MessageOf(missing), "Cannot open file \"" + missing + "\". The system cannot find the file specified.");
    temp_.File("text.jpg", "hello");
    // rfind with position 0 tests only for the prefix, as the number that follows depends on
    // libjpeg.
    EXPECT_EQ(MessageOf(folder_ + "/text.jpg").rfind("JPEG error #", 0), 0u);
    temp_.File("bad.bmp", std::vector<std::uint8_t>{'B', 'M', 0});
    EXPECT_EQ(MessageOf(folder_ + "/bad.bmp"), "Bitmap image is not valid");
    EXPECT_EQ(picture_.Graphic(), before);
    EXPECT_EQ(picture_.Width(), 9);
    EXPECT_EQ(changes_, 1);
}

TEST_F(PictureTest, EmptyJpegLoadsAndFailsOnlyWhenDrawn) {
    temp_.File("x.jpg", "");
    picture_.LoadFromFile(folder_ + "/x.jpg");
    ASSERT_NE(picture_.Graphic(), nullptr);
    EXPECT_EQ(picture_.Width(), 0);
    TBitmap target;
    target.SetSize(8, 8);
    EXPECT_THROW(target.Canvas().StretchDraw({0, 0, 8, 8}, picture_.Graphic()), EJPEG);
}

// Bytes this process has read from files so far.
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    // The file holds lines such as "rchar: 1234". Extraction splits at white space, so the key
    // keeps its colon.
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// A file of `size` bytes that starts with `start` and holds zeros after it, on disk only as far
// as `start` goes.
std::string SparseFile(const support::TempFolder& folder, const std::string& name, std::uint64_t size,
                       const std::vector<std::uint8_t>& start) {
    const std::string path = folder.File(name, start);
    // Growing the file fills it with zeros. `size` must not be below the length of `start`, or
    // this would cut the start off.
    fs::resize_file(path, size);
    return path;
}

// A JPEG whose header has `count` 60000-byte metadata segments before its frame header.
std::vector<std::uint8_t> WithMetadata(std::vector<std::uint8_t> jpeg, int count) {
    // 0xEA62 is 60002, a length that counts its own two bytes but not the marker; with the marker
    // a segment takes 60004 bytes.
    std::vector<std::uint8_t> segment{0xFF, 0xE1, 0xEA, 0x62};  // APP1, length 60002
    segment.resize(60004, 'x');
    // Offset 2 is just behind the start-of-image marker, which has to stay first.
    for (int i = 0; i < count; ++i) jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// A hostile slide file costs what its header says a picture of its size may cost, not what the
// file claims: a file larger than any JPEG the decoder takes is refused unread, one larger than
// its picture can be after its header, and nothing larger than the header allowance is read to
// find the header.
TEST_F(PictureTest, HostileFilesAreRefusedHavingReadLittle) {
    const std::vector<std::uint8_t> small = test::FlatJpeg(8, 8, {1, 2, 3});
    const std::uint64_t GB = std::uint64_t(1) << 30, MB = std::uint64_t(1) << 20;
    // Starts with the quote that closes the file name, because the check below puts the path in
    // front of it.
    const std::string tooLarge = "\" is too large for a JPEG picture (";
    struct Case {
        const char* name;
        std::uint64_t size;
        std::vector<std::uint8_t> start;
        std::string message;  // empty: loads; the part after the file's name
        std::uint64_t mayRead;
    };
    // GB << 10 is 2^40 = 1099511627776 bytes. The general limit, 2214592512, is 2 GB plus 64 MB;
    // the limit for the 8 x 8 picture, 67109248, is 64 MB plus 384 bytes. The last two cases load:
    // extra data within the limit and a long but complete header are both accepted.
    const Case cases[] = {
        {"nothing.jpg", GB << 10, {}, tooLarge + "1099511627776 bytes; at most 2214592512)", 0},
        {"behind-header.jpg", 3 * GB, small, tooLarge + "3221225472 bytes; at most 2214592512)", 0},
        {"past-picture.jpg", 3 * GB / 2, small, "\" is too large for a 8 x 8 JPEG picture (1610612736 bytes; at most 67109248)", MB},
        {"zeros.jpg", 3 * GB / 2, {}, "JPEG error #" + std::to_string(JERR_NO_SOI), MB},
        {"no-header-end.jpg", 70 * MB, {0xFF, 0xD8}, "\" is too large for a JPEG picture (its header runs past 67108864 bytes)", 65 * MB},
        {"video-behind.jpg", small.size() + 10 * MB, small, "", 11 * MB},
        {"metadata.jpg", 0, WithMetadata(small, 4), "", MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The metadata case gives size 0, so the larger value keeps its whole start.
        const std::string path = SparseFile(temp_, c.name, std::max<std::uint64_t>(c.size, c.start.size()), c.start);
        const std::uint64_t before = BytesRead();
        const std::string message = MessageOf(path);
        // The extra 64 KB leaves room for reads other than the picture's, such as those BytesRead
        // makes itself.
        EXPECT_LE(BytesRead() - before, c.mayRead + 64 * 1024);
        if (c.message.empty()) {
            EXPECT_EQ(message, "(no error)");
            EXPECT_EQ(picture_.Width(), 8);
        } else if (c.message.rfind("JPEG error", 0) == 0) {
            // Decoder errors do not name the file, so the text is compared without the path.
            EXPECT_EQ(message, c.message);
        } else {
            EXPECT_EQ(message, "File \"" + path + c.message);
        }
    }
}

// SetGraphic and Assign take copies, so the caller keeps its own object. Resizing through Bitmap()
// works on the picture's copy and is reported as a change of the picture.
TEST_F(PictureTest, GraphicsAreCopiedAndChangesReported) {
    TBitmap b;
    b.SetSize(3, 2);
    picture_.SetGraphic(&b);
    ASSERT_NE(picture_.Graphic(), nullptr);
    EXPECT_NE(picture_.Graphic(), &b);
    EXPECT_EQ(picture_.Width(), 3);
    const int before = changes_;
    picture_.Bitmap()->SetSize(5, 5);
    EXPECT_GT(changes_, before) << "a change of the graphic is the picture's";

    TPicture other;
    other.Assign(&picture_);
    EXPECT_EQ(other.Width(), 5);
    picture_.LoadFromFile(Jpeg("j.jpg"));
    // This call has an effect: it drops the JPEG and puts an empty bitmap in its place, so it is
    // not a harmless query.
    EXPECT_NE(picture_.Bitmap(), nullptr) << "asking for a bitmap replaces the JPEG";
    EXPECT_TRUE(picture_.Bitmap()->Empty());
    // Null is allowed and clears the picture, whose width is then 0.
    picture_.SetGraphic(nullptr);
    EXPECT_EQ(picture_.Graphic(), nullptr);
    EXPECT_EQ(picture_.Width(), 0);
}

}  // namespace
}  // namespace vcl
