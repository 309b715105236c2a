// Embedded objects: reference counting, interfaces by type, and drawing through OleDraw.
#include <gtest/gtest.h>

#include "platform/gdi/Guards.h"
#include "platform/ole/Ole.h"

namespace ole {
namespace {

// An object that draws a solid colour and counts what happens to it.
class Swatch final : public RefCounted, public IViewObject {
public:
    Swatch(base::COLORREF c, bool* deleted) : color_(c), deleted_(deleted) {}
    // The flag is written through the caller's pointer, so it must outlive the last reference.
    // Each test declares it before the smart pointers, which are destroyed first.
    ~Swatch() override { *deleted_ = true; }
    HRESULT Draw(DWORD aspect, gdi::HDC dc, const base::RECT& r) override {
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        const gdi::OwnedObject<gdi::HBRUSH> b(gdi::CreateSolidBrush(color_));
        gdi::FillRect(dc, r, b.get());
        return base::S_OK;
    }

private:
    base::COLORREF color_;
    bool* deleted_;
};

// An object that has no picture of itself.
class Blind final : public RefCounted {};

struct Memory {
    // The order of the members matters: the DC is built from the bitmap, and destruction in
    // reverse order ends the DC before the bitmap it draws on.
    Memory() : bitmap(gdi::CreateDIBitmap(8, 8, gdi::PixelFormat::Bgrx32)), dc(nullptr, bitmap.get()) {}
    gdi::OwnedObject<gdi::HBITMAP> bitmap;
    gdi::MemoryDC dc;
};

TEST(OleDraw, DrawsTheContentIntoTheBoundsInLogicalCoordinates) {
    bool deleted = false;
    auto object = ComPtr<IUnknown>::Adopt(new Swatch(base::RGB(0, 0, 255), &deleted));
    Memory m;
    // Logical (0, 0) now lands on device pixel (2, 1), so a drawing that mistook logical for
    // device coordinates would miss the checks below. Logical (-1, 0) is device (1, 1), still
    // inside the 8 x 8 bitmap.
    gdi::SetWindowOrgEx(m.dc.get(), -2, -1, nullptr);
    EXPECT_EQ(OleDraw(object.get(), DVASPECT_CONTENT, m.dc.get(), {0, 0, 3, 2}), base::S_OK);
    EXPECT_EQ(gdi::GetPixel(m.dc.get(), 0, 0), base::RGB(0, 0, 255));
    // Right and bottom are exclusive: bounds {0, 0, 3, 2} end with pixel (2, 1), and (3, 1) is the
    // first one outside.
    EXPECT_EQ(gdi::GetPixel(m.dc.get(), 2, 1), base::RGB(0, 0, 255));
    EXPECT_EQ(gdi::GetPixel(m.dc.get(), 3, 1), base::RGB(0, 0, 0));
    EXPECT_EQ(gdi::GetPixel(m.dc.get(), -1, 0), base::RGB(0, 0, 0));
}

TEST(OleDraw, RefusesWhatCannotBeDrawnAndDrawsNothing) {
    bool deleted = false;
    auto swatch = ComPtr<IUnknown>::Adopt(new Swatch(base::RGB(0, 0, 255), &deleted));
    auto blind = ComPtr<IUnknown>::Adopt(new Blind);
    Memory m;
    struct Case {
        const char* what;
        IUnknown* object;
        DWORD aspect;
        HRESULT result;
    };
    // The table borrows raw pointers, which `swatch` and `blind` keep valid through the loop. The
    // last result is the one Swatch::Draw returns, so OleDraw has to pass it on unchanged.
    const Case cases[] = {{"no object", nullptr, DVASPECT_CONTENT, base::E_INVALIDARG},
                          {"no picture", blind.get(), DVASPECT_CONTENT, base::E_NOINTERFACE},
                          {"another aspect", swatch.get(), DVASPECT_ICON, DV_E_DVASPECT}};
    for (const Case& c : cases) {
        EXPECT_EQ(OleDraw(c.object, c.aspect, m.dc.get(), {0, 0, 8, 8}), c.result) << c.what;
        EXPECT_EQ(gdi::GetPixel(m.dc.get(), 4, 4), base::RGB(0, 0, 0)) << c.what;
    }
}

TEST(References, ObjectLivesWhileReferencedAndDrawingKeepsTheCount) {
    bool deleted = false;
    auto* raw = new Swatch(base::RGB(1, 2, 3), &deleted);
    {
        // Adopt takes over the reference the new object starts with, so the count is 1 here and
        // the AddRef below must report 2.
        auto owner = ComPtr<IUnknown>::Adopt(raw);
        Memory m;
        OleDraw(owner.get(), DVASPECT_CONTENT, m.dc.get(), {0, 0, 1, 1});
        EXPECT_EQ(owner->AddRef(), 2u) << "drawing took no reference for good";
        EXPECT_EQ(owner->Release(), 1u);

        IViewObject* view = QueryInterface<IViewObject>(owner.get());
        // Swatch has two bases, so the cast picks its IViewObject part before the addresses are
        // compared. The assertion stops the test before a wrong pointer is used.
        ASSERT_EQ(view, static_cast<IViewObject*>(raw));
        // The successful query left the count at 2, and this copy makes it 3. The move keeps 3 and
        // empties `copy`, the reset leaves 2, and releasing `view` by hand leaves 1, held by
        // `moved` until the block ends.
        ComPtr<IUnknown> copy = owner;
        ComPtr<IUnknown> moved = std::move(copy);
        EXPECT_FALSE(copy);
        owner.Reset();
        EXPECT_FALSE(deleted);
        EXPECT_EQ(view->Release(), 1u);
        EXPECT_FALSE(deleted) << "the moved reference still holds it";
    }
    EXPECT_TRUE(deleted);
    auto blind = ComPtr<IUnknown>::Adopt(new Blind);
    EXPECT_EQ(QueryInterface<IViewObject>(blind.get()), nullptr);
    EXPECT_EQ(blind->AddRef(), 2u) << "a failed query adds nothing";
    blind->Release();
}

}  // namespace
}  // namespace ole
