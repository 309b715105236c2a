// The painting methods on tiny windows: the engine-drawn frame against the DrawEdge call its
// tables call for, the messages the message methods send and what they put back, and the small
// questions (window region, class ancestry by name, platform version).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/Guards.h"
#include "platform/kernel/Version.h"
#include "platform/vcl/controls/ToolWin.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "tests/capture/CaptureFixture.h"
#include "tests/capture/GalleryControls.h"

namespace capture::test {
namespace {

using namespace vcl;

// Prints nothing, so what an engine method draws shows alone; logs the messages it gets with the
// DC's window origin at that moment.
class TQuietBox : public TTestBox {
public:
    using TTestBox::TTestBox;
    static TClass StaticClass() {
        static const TClassInfo info = ClassInfoBuilder<TQuietBox, TTestBox>("TQuietBox").Build();
        return &info;
    }
    TClass ClassType() const override { return StaticClass(); }
    // A snapshot taken as the message arrives. The painting methods put the control's flags back
    // before they return, so a test could not see the values in force during the message by
    // looking afterwards.
    struct Seen {
        std::uint32_t msg;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        bool doubleBuffered, paintCopy;
        base::POINT origin;
    };
    std::vector<Seen> Log;
    // Makes WM_PAINT throw after it has been logged. It stays on until a test clears it, so
    // repeated paints fail too.
    bool Fail = false;
    bool MoveOriginOnErase = false;

protected:
    // Logs the three paint messages first, then acts: a print ends here, a paint may throw, and an
    // erase may shift the origin before the inherited handler runs. Other messages pass through
    // unlogged.
    void WndProc(TMessage& m) override {
        if (m.Msg == user::WM_PRINT || m.Msg == user::WM_PAINT || m.Msg == user::WM_ERASEBKGND) {
            base::POINT org{};
            // A paint from the message queue carries no DC in wParam; its origin is logged as (0,
            // 0).
            if (m.WParam) gdi::GetWindowOrgEx(reinterpret_cast<gdi::HDC>(m.WParam), &org);
            Log.push_back({m.Msg, m.WParam, m.LParam, DoubleBuffered, ControlState().Contains(TControlStateFlag::csPaintCopy), org});
            if (m.Msg == user::WM_PRINT) return;
            if (Fail && m.Msg == user::WM_PAINT) throw base::Exception("quiet box failed");
            if (MoveOriginOnErase && m.Msg == user::WM_ERASEBKGND)
                gdi::SetWindowOrgEx(reinterpret_cast<gdi::HDC>(m.WParam), 99, 99, nullptr);
        }
        TTestBox::WndProc(m);
    }
};

// A pixel that still has this colour after a painting call was not drawn on.
constexpr base::COLORREF kSentinel = base::RGB(7, 7, 7);

// A 32-bit memory DC of w x h filled with the sentinel colour.
struct Surface {
    Surface(int w, int h) : width(w), height(h), bitmap(gdi::CreateDIBitmap(w, h, gdi::PixelFormat::Bgrx32)), dc(nullptr, bitmap.get()) {
        const gdi::OwnedObject<gdi::HBRUSH> b(gdi::CreateSolidBrush(kSentinel));
        gdi::FillRect(dc.get(), {0, 0, w, h}, b.get());
    }
    // Reads the surface through its DC, so tests lift any clipping before comparing images.
    support::Image Image() const { return support::ReadImage(dc.get(), width, height); }
    int width, height;
    // Declared before the DC because members are built in this order and the DC needs the bitmap.
    // Destruction runs the other way, so the DC is gone before the bitmap it holds is deleted.
    gdi::OwnedObject<gdi::HBITMAP> bitmap;
    gdi::MemoryDC dc;
};

class PaintMethods : public ::testing::Test {
protected:
    // The tests call the painting methods directly, so the gallery's capture rules are not
    // registered here. The box is 40 x 30, the size of the surfaces the tests paint on, and its
    // red shows up against the sentinel.
    PaintMethods() {
        form = st.MakeForm({0, 0, 120, 100});
        box = AddControl<TQuietBox>(form, {10, 10, 50, 40});
        box->SetColor(clRed);
        form->Show();
        // Gets the first screen paints over with. They are logged as well, so tests clear the log
        // before they count messages.
        st.Pump();
    }
    CaptureStage st;
    TForm* form = nullptr;
    TQuietBox* box = nullptr;
};

// Builds the expected picture with plain GDI calls from the arguments in the table, then compares
// all pixels with what DrawBevelFrame painted.
TEST_F(PaintMethods, BevelFrameDrawsTheEdgeItsTablesCallFor) {
    struct Case {
        const char* what;
        TBevelKind kind;
        TBevelCut inner, outer;
        int bevelWidth;
        std::uint32_t edges;  // beLeft 1, beTop 2, beRight 4, beBottom 8
        int borderWidth;
        bool ctl3D, vscroll;
        base::RECT edgeRect;  // where DrawEdge goes, window coordinates
        unsigned edge, flags;  // the DrawEdge arguments, as plain numbers
    };
    // The edge argument combines the two cuts: raised inner is 0x4 and lowered outer 0x2, so the
    // second case passes both. In the flags, the low four bits repeat the listed edges, 0x1000
    // goes with the soft kind, 0x4000 with the flat one and 0x8000 with Ctl3D off. The first case
    // has no bevel, so its edge rectangle and arguments are not used.
    const Case cases[] = {
        {"border band only", TBevelKind::bkNone, TBevelCut::bvRaised, TBevelCut::bvLowered, 1, 0xF, 3, true, false, {}, 0, 0},
        {"raised inner, lowered outer, width 2: 4 on every listed edge", TBevelKind::bkTile, TBevelCut::bvRaised,
         TBevelCut::bvLowered, 2, 0xF, 0, true, false, {0, 0, 40, 30}, 0x4 | 0x2, 0xF | 0x2000},
        {"soft, lowered inner only, left and top", TBevelKind::bkSoft, TBevelCut::bvLowered, TBevelCut::bvNone, 1, 0x3, 1,
         true, false, {0, 0, 40, 30}, 0x8, 0x3 | 0x1000 | 0x2000},
        {"flat, raised outer, space inner counts its width, no 3-D", TBevelKind::bkFlat, TBevelCut::bvSpace,
         TBevelCut::bvRaised, 1, 0xC, 0, false, false, {0, 0, 40, 30}, 0x1, 0xC | 0x4000 | 0x8000 | 0x2000},
        {"a vertical scroll bar widens the edge even without beRight", TBevelKind::bkTile, TBevelCut::bvNone,
         TBevelCut::bvLowered, 1, 0x9, 0, true, true, {0, 0, 40, 30}, 0x2, 0x9 | 0x2000},
    };
    // The same box serves all cases, so every property is set anew in each round, including the
    // scroll bar, which is hidden again when a case has none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->SetBevelKind(c.kind);
        box->SetBevelInner(c.inner);
        box->SetBevelOuter(c.outer);
        box->SetBevelWidth(c.bevelWidth);
        box->SetBevelEdges(TBevelEdges::FromBits(c.edges));
        box->SetBorderWidth(c.borderWidth);
        box->SetCtl3D(c.ctl3D);
        user::ShowScrollBar(box->Handle(), user::SB_VERT, c.vscroll);
        Surface actual(40, 30), expected(40, 30);
        DrawBevelFrame(*box, actual.dc.get(), false);

        // What the tables say: the edge, then the brush in what lies between it and the client.
        base::RECT client{}, inside = c.edgeRect;
        user::GetClientRect(box->Handle(), &client);
        // GetClientRect starts at (0, 0). The offset moves it to where the client lies in the
        // window, the coordinates the frame is drawn in.
        const base::POINT off = NonClientOffset(box);
        client = base::OffsetRect(client, off.x, off.y);
        gdi::HDC e = expected.dc.get();
        // Excluding the client first keeps both the edge and the later fill out of it.
        gdi::ExcludeClipRect(e, client.left, client.top, client.right, client.bottom);
        // DrawEdge gets the rectangle by pointer and leaves in it what lies within the edge it
        // drew. Without a bevel the area is the client grown by the border: a border of 3 turns
        // {3, 3, 37, 27} back into {0, 0, 40, 30}.
        if (c.kind != TBevelKind::bkNone) gdi::DrawEdge(e, &inside, c.edge, c.flags);
        else inside = base::InflateRect(client, c.borderWidth, c.borderWidth);
        // Narrows the clip to the band between edge and client, so the full-size fill colours
        // nothing else. In the second case the bevel takes 4 pixels a side and DrawEdge uses 2 of
        // them, which leaves a band 2 pixels wide for the brush.
        gdi::IntersectClipRect(e, inside.left, inside.top, inside.right, inside.bottom);
        gdi::FillRect(e, {0, 0, 40, 30}, box->Brush()->Handle());
        gdi::SelectClipRgn(e, nullptr);
        EXPECT_TRUE(support::SameImage("painted", actual.Image(), expected.Image()));
        // One pixel in from the client's corner. The comparison alone would not say which of the
        // two pictures had kept the client clear.
        EXPECT_EQ(gdi::GetPixel(actual.dc.get(), client.left + 1, client.top + 1), kSentinel) << "the client area is left alone";
    }
}

// The box swallows WM_PRINT, so an unchanged surface means the method drew nothing itself, and the
// single log entry shows that it still asked the control to print its frame.
TEST_F(PaintMethods, WithoutBevelOrBorderOnlyThePrintRuns) {
    Surface actual(40, 30), untouched(40, 30);
    box->Log.clear();
    DrawBevelFrame(*box, actual.dc.get(), false);
    EXPECT_TRUE(support::SameImage("untouched", actual.Image(), untouched.Image()));
    ASSERT_EQ(box->Log.size(), 1u);
    EXPECT_EQ(box->Log[0].msg, user::WM_PRINT);
    EXPECT_EQ(box->Log[0].lParam, user::PRF_NONCLIENT);
    EXPECT_EQ(box->Log[0].wParam, reinterpret_cast<std::uintptr_t>(actual.dc.get()));
}

// Same approach as for the bevel frame, but the expected picture is the edge alone, with no brush
// fill between it and the client.
TEST_F(PaintMethods, ToolWindowEdgesFollowItsPublishedProperties) {
    struct Case {
        TEdgeStyle inner, outer;
        std::uint32_t borders;
        bool ctl3D;
        unsigned edge, flags;
    };
    // Edge and flags follow the same scheme as the bevel table: lowered inner 0x8 with raised
    // outer 0x1, borders 0x5, and 0x8000 added because Ctl3D is off. A style of esNone adds
    // nothing, so the last case passes just 0x2.
    const Case cases[] = {
        {TEdgeStyle::esRaised, TEdgeStyle::esLowered, 0xF, true, 0x4 | 0x2, 0xF | 0x2000},
        {TEdgeStyle::esLowered, TEdgeStyle::esRaised, 0x5, false, 0x8 | 0x1, 0x5 | 0x8000 | 0x2000},
        {TEdgeStyle::esNone, TEdgeStyle::esLowered, 0xA, true, 0x2, 0xA | 0x2000},
    };
    // Also 40 x 30, to match the surfaces.
    auto* tool = AddControl<TToolWindow>(form, {60, 10, 100, 40});
    tool->SetColor(clLime);
    for (const Case& c : cases) {
        tool->SetEdgeInner(c.inner);
        tool->SetEdgeOuter(c.outer);
        tool->SetEdgeBorders(TEdgeBorders::FromBits(c.borders));
        tool->SetCtl3D(c.ctl3D);
        Surface actual(40, 30), expected(40, 30);
        {
            // Undoes whatever the call changes in the DC, such as its clipping, before the surface
            // is read back.
            const gdi::SavedDC saved(actual.dc.get());
            DrawToolWindowEdges(*tool, actual.dc.get());
        }
        base::RECT client{}, r{0, 0, 40, 30};
        user::GetClientRect(tool->Handle(), &client);
        const base::POINT off = NonClientOffset(tool);
        client = base::OffsetRect(client, off.x, off.y);
        gdi::ExcludeClipRect(expected.dc.get(), client.left, client.top, client.right, client.bottom);
        gdi::DrawEdge(expected.dc.get(), &r, c.edge, c.flags);
        gdi::SelectClipRgn(expected.dc.get(), nullptr);
        EXPECT_TRUE(support::SameImage("edge", actual.Image(), expected.Image())) << std::hex << c.edge << " " << c.flags;
    }
}

// Checks the order of the two messages, the state in which each arrives, and that the control's
// own setting is back afterwards, with and without a failure.
TEST_F(PaintMethods, PaintByMessagesErasesInASavedStateThenPaintsStraightIntoTheDc) {
    Surface s(40, 30);
    box->DoubleBuffered = true;
    box->MoveOriginOnErase = true;
    // Neither the default (0, 0) nor the (99, 99) the erase sets, so the origin logged with the
    // paint tells whether the DC's state was restored between the two messages.
    gdi::SetWindowOrgEx(s.dc.get(), -3, -4, nullptr);
    box->Log.clear();
    PaintByMessages(s.dc.get(), box, box->Handle());
    ASSERT_EQ(box->Log.size(), 2u);
    EXPECT_EQ(box->Log[0].msg, user::WM_ERASEBKGND);
    EXPECT_EQ(box->Log[1].msg, user::WM_PAINT);
    for (const auto& seen : box->Log) {
        EXPECT_EQ(seen.wParam, reinterpret_cast<std::uintptr_t>(s.dc.get()));
        EXPECT_EQ(seen.lParam, 0);
        // DoubleBuffered was set to true above, yet both messages must find it off; otherwise the
        // control could paint by way of a buffer instead of straight into the given DC.
        EXPECT_FALSE(seen.doubleBuffered);
    }
    EXPECT_EQ(box->Log[1].origin, (base::POINT{-3, -4})) << "what the erase changed is put back";
    EXPECT_TRUE(box->DoubleBuffered);
    box->Fail = true;
    // The scope object lives inside the tested statement, so it is in force for this one call and
    // gone before the next check.
    EXPECT_THROW(
        {
            const PassingEventErrors passing;
            PaintByMessages(s.dc.get(), box, box->Handle());
        },
        base::Exception);
    EXPECT_TRUE(box->DoubleBuffered) << "put back also when the paint fails";
}

// One log entry means a paint with no erase before it. The flag is read twice: from the log, as it
// was during the message, and from the control, after the call.
TEST_F(PaintMethods, PaintCopyPaintsOnceInPaintCopyStateAndLeavesIt) {
    Surface s(40, 30);
    box->Log.clear();
    PaintCopy(s.dc.get(), box);
    ASSERT_EQ(box->Log.size(), 1u);
    EXPECT_EQ(box->Log[0].msg, user::WM_PAINT);
    EXPECT_TRUE(box->Log[0].paintCopy);
    EXPECT_FALSE(box->ControlState().Contains(TControlStateFlag::csPaintCopy));
    box->Fail = true;
    EXPECT_THROW(
        {
            const PassingEventErrors passing;
            PaintCopy(s.dc.get(), box);
        },
        base::Exception);
    // The exception leaves the method halfway, so the flag has to be taken off on that path too.
    // Left on, it would make later ordinary paints run as copies.
    EXPECT_FALSE(box->ControlState().Contains(TControlStateFlag::csPaintCopy));
    PaintCopy(s.dc.get(), nullptr);  // no control: nothing
}

// Logs the DCs its print requests bring.
class TPrintLoggingForm : public TForm {
public:
    using TForm::TForm;
    static TClass StaticClass() {
        static const TClassInfo info = ClassInfoBuilder<TPrintLoggingForm, TForm>("TPrintLoggingForm").Build();
        return &info;
    }
    TClass ClassType() const override { return StaticClass(); }
    // Kept as plain numbers to compare with a known handle. A DC logged here may no longer exist
    // when the test looks at it.
    std::vector<std::uintptr_t> PrintDCs;

protected:
    void WndProc(TMessage& m) override {
        // Unlike TQuietBox, this passes the print on, so a real frame is painted and can be
        // compared.
        if (m.Msg == user::WM_PRINT) PrintDCs.push_back(m.WParam);
        TForm::WndProc(m);
    }
};

// Tells a detour by the DC the child is asked to print into: the target itself when printing is
// direct, some other DC when a bitmap comes between.
TEST(PrintNonClientDetour, AShapedMdiChildPrintsThroughABitmapOfItsOwnFromFivePointOneOn) {
    CaptureStage st;
    TForm* frame = st.MakeForm({0, 0, 200, 150});
    // The frame becomes an MDI form before the child turns into an MDI child, because such a child
    // lives in the frame's client window.
    frame->SetFormStyle(TFormStyle::fsMDIForm);
    TPrintLoggingForm* child = nullptr;
    st.app.CreateForm(TPrintLoggingForm::StaticClass(), child);
    child->SetFormStyle(TFormStyle::fsMDIChild);
    child->SetBounds(5, 5, 80, 60);
    frame->Show();
    child->Show();
    st.Pump();
    Surface target(80, 60), direct(80, 60);
    struct Case {
        bool region;
        kernel::DWORD major, minor;
        bool detour;
    };
    // The detour needs both a window region and version 5.1 or later. 6.1 without a region prints
    // directly, and so does 5.0 with one.
    const Case cases[] = {{false, 6, 1, false}, {true, 6, 1, true}, {true, 5, 1, true}, {true, 5, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + (c.region ? " shaped" : ""));
        // The system owns a region once it has been set on a window, so each round creates a new
        // one and nothing here deletes it. Null takes the previous region away.
        user::SetWindowRgn(child->Handle(), c.region ? gdi::CreateRectRgn(0, 0, 70, 50) : nullptr, false);
        // Lasts to the end of the round, so each case sees its own version numbers.
        const kernel::PlatformVersionScope version({kernel::VER_PLATFORM_WIN32_NT, c.major, c.minor, 0});
        // Needed in every round: the direct print near the end of the loop is logged too and would
        // spoil the count of one.
        child->PrintDCs.clear();
        // As a capture calls it: the client area clipped away, only the frame to paint.
        const base::POINT off = NonClientOffset(child);
        {
            // Takes the client exclusion off the target again, since the same surface serves all
            // cases.
            const gdi::SavedDC saved(target.dc.get());
            gdi::ExcludeClipRect(target.dc.get(), off.x, off.y, off.x + child->ClientWidth(), off.y + child->ClientHeight());
            PrintNonClient(target.dc.get(), child, child->Handle());
        }
        ASSERT_EQ(child->PrintDCs.size(), 1u);
        EXPECT_EQ(child->PrintDCs[0] != reinterpret_cast<std::uintptr_t>(target.dc.get()), c.detour);
        // Either way the frame comes out the same.
        user::SendMessage(child->Handle(), user::WM_PRINT, reinterpret_cast<user::WPARAM>(direct.dc.get()), user::PRF_NONCLIENT);
        // The child printed once through PrintNonClient and once straight into the other surface.
        // Equal pictures show that the detour loses or shifts nothing.
        EXPECT_TRUE(support::SameImage("through_the_dc", target.Image(), direct.Image()));
    }
}

// Three independent helpers checked by plain answers: regions on a live form, class names against
// the metadata chain, and version numbers under a substituted platform.
TEST(PaintMethodQuestions, WindowRegionsClassNamesAndThePlatformVersion) {
    CaptureStage st;
    TForm* form = st.MakeForm({0, 0, 50, 50});
    EXPECT_FALSE(HasWindowRegion(form->Handle()));
    user::SetWindowRgn(form->Handle(), gdi::CreateRectRgn(0, 0, 10, 10), false);
    EXPECT_TRUE(HasWindowRegion(form->Handle()));
    user::SetWindowRgn(form->Handle(), gdi::CreateRectRgn(0, 0, 0, 0), false);
    EXPECT_TRUE(HasWindowRegion(form->Handle())) << "an empty region is a region";

    // Found although the case differs and the class is an ancestor, not TQuietBox itself. The
    // shortened name further down fails, so a matching beginning is not enough.
    EXPECT_TRUE(InheritsFromClassName(TQuietBox::StaticClass(), "tcustomcontrol"));
    EXPECT_TRUE(InheritsFromClassName(TQuietBox::StaticClass(), "TQuietBox"));
    EXPECT_TRUE(InheritsFromClassName(TQuietBox::StaticClass(), "TComponent"));
    EXPECT_FALSE(InheritsFromClassName(TQuietBox::StaticClass(), "TObject")) << "the root class does not count";
    EXPECT_FALSE(InheritsFromClassName(TQuietBox::StaticClass(), "TCustomContro"));
    EXPECT_FALSE(InheritsFromClassName(TQuietBox::StaticClass(), "TToolWindow"));
    // A null class is accepted as input and has no ancestors, so the answer is false.
    EXPECT_FALSE(InheritsFromClassName(nullptr, "TControl"));

    struct Version {
        kernel::DWORD platform, major, minor;
        bool five, xp;
    };
    // The rows sit on both sides of each limit: NT 5.0 passes the first question but not the
    // second, and NT 4.0 fails both. The last row shows that the platform counts as well as the
    // numbers.
    const Version versions[] = {
        {kernel::VER_PLATFORM_WIN32_NT, 6, 1, true, true},    {kernel::VER_PLATFORM_WIN32_NT, 5, 1, true, true},
        {kernel::VER_PLATFORM_WIN32_NT, 5, 0, true, false},   {kernel::VER_PLATFORM_WIN32_NT, 4, 0, false, false},
        {kernel::VER_PLATFORM_WIN32_WINDOWS, 4, 90, false, false},
    };
    for (const Version& v : versions) {
        // Replaces the reported version for this round and ends with it, so no row influences the
        // next.
        const kernel::PlatformVersionScope scope({v.platform, v.major, v.minor, 0});
        EXPECT_EQ(IsNTFamilyFiveOrLater(), v.five) << v.major << "." << v.minor;
        EXPECT_EQ(IsWindowsXPOrLater(), v.xp) << v.major << "." << v.minor;
    }
}

}  // namespace
}  // namespace capture::test
