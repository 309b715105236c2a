// TPicture: loading by extension, its messages, and replacing only on success.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/kernel/Files.h"
#include "platform/vcl/graphics/Jpeg.h"
#include "platform/vcl/graphics/Picture.h"
#include "tests/vcl/graphics/JpegFiles.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vcl-picture-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = fs::canonical(tmpl).string();
        picture_.OnChange = [this](TObject*) { ++changes_; };
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Jpeg(const std::string& name, int w = 6, int h = 4) {
        return test::WriteTempFile(folder_, name, test::FlatJpeg(w, h, {30, 60, 90}));
    }
    std::string MessageOf(const std::string& path) {
        try {
            picture_.LoadFromFile(path);
        } catch (const base::Exception& e) {
            return e.what();
        }
        return "(no error)";
    }

    std::string folder_;
    TPicture picture_;
    int changes_ = 0;
};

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
    EXPECT_EQ(changes_, 4);
}

TEST_F(PictureTest, UnknownExtensionsAreRefusedAsTheyStand) {
    picture_.LoadFromFile(Jpeg("kept.jpg"));
    fs::create_directory(folder_ + "/old.jpg");
    const struct { std::string path, message; } cases[] = {
        {folder_ + "/[old.jpg]", "Unknown picture file extension (.jpg])"},
        {folder_ + "/x.png", "Unknown picture file extension (.png)"},
        {folder_ + "/x.PnG", "Unknown picture file extension (.PnG)"},
        {folder_ + "/no.dot/name", "Unknown picture file extension (.)"},
        {folder_ + "/x.jpg.txt", "Unknown picture file extension (.txt)"},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageOf(c.path), c.message) << c.path;
    EXPECT_NE(MessageOf(folder_ + "/x.ico").find("cannot be loaded"), std::string::npos);
    EXPECT_NE(MessageOf(folder_ + "/x.WMF").find("cannot be loaded"), std::string::npos);
    EXPECT_EQ(picture_.Width(), 6) << "the picture before stays";
    EXPECT_EQ(changes_, 1);
}

TEST_F(PictureTest, FilesThatFailKeepThePictureBefore) {
    picture_.LoadFromFile(Jpeg("kept.jpg", 9, 9));
    TGraphic* before = picture_.Graphic();
    const std::string missing = folder_ + "/gone.jpg";
    EXPECT_EQ(MessageOf(missing), "Cannot open file \"" + missing + "\". The system cannot find the file specified.");
    test::WriteTempFile(folder_, "text.jpg", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(MessageOf(folder_ + "/text.jpg").rfind("JPEG error #", 0), 0u);
    test::WriteTempFile(folder_, "bad.bmp", {'B', 'M', 0});
    EXPECT_EQ(MessageOf(folder_ + "/bad.bmp"), "Bitmap image is not valid");
    EXPECT_EQ(picture_.Graphic(), before);
    EXPECT_EQ(picture_.Width(), 9);
    EXPECT_EQ(changes_, 1);
}

TEST_F(PictureTest, EmptyJpegLoadsAndFailsOnlyWhenDrawn) {
    test::WriteTempFile(folder_, "x.jpg", {});
    picture_.LoadFromFile(folder_ + "/x.jpg");
    ASSERT_NE(picture_.Graphic(), nullptr);
    EXPECT_EQ(picture_.Width(), 0);
    TBitmap target;
    target.SetSize(8, 8);
    EXPECT_THROW(target.Canvas().StretchDraw({0, 0, 8, 8}, picture_.Graphic()), EJPEG);
}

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
    EXPECT_NE(picture_.Bitmap(), nullptr) << "asking for a bitmap replaces the JPEG";
    EXPECT_TRUE(picture_.Bitmap()->Empty());
    picture_.SetGraphic(nullptr);
    EXPECT_EQ(picture_.Graphic(), nullptr);
    EXPECT_EQ(picture_.Width(), 0);
}

}  // namespace
}  // namespace vcl
