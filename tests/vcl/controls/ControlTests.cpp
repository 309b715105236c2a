// Controls on a live desktop: alignment, painting (also into a DC handed in by a WM_PAINT),
// window classes, cursors, keys, borders.
#include <gtest/gtest.h>

#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/controls/ToolWin.h"
#include "tests/vcl/VclFixture.h"

namespace vcl::test {
namespace {

// A graphic control that fills its whole area with one colour.
class TSwatchControl : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
    TColor fill = clRed;
    int paints = 0;

protected:
    void Paint() override {
        ++paints;
        Canvas()->Brush().SetColor(fill);
        Canvas()->FillRect({0, 0, Width(), Height()});
    }
};

TClass TSwatchControl::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TSwatchControl, TGraphicControl>("TSwatchControl").Build();
    return &info;
}

// A windowed control painting itself on its canvas: its client in one colour, a dot in another.
class TPainted : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
    int paints = 0;

protected:
    void Paint() override {
        ++paints;
        Canvas()->Brush().SetColor(clLime);
        Canvas()->FillRect(ClientRect());
        Canvas()->SetPixel(1, 1, clRed);
    }
};

TClass TPainted::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TPainted, TCustomControl>("TPainted").Build();
    return &info;
}

// A memory DC with a 32-bit bitmap selected, as a capture hands one to a control to paint into.
struct MemoryDC {
    MemoryDC(int w, int h)
        : dc(gdi::CreateCompatibleDC(nullptr)), bitmap(gdi::CreateDIBitmap(w, h, gdi::PixelFormat::Bgrx32)),
          old(gdi::SelectObject(dc, bitmap)) {}
    ~MemoryDC() {
        gdi::SelectObject(dc, old);
        gdi::DeleteObject(bitmap);
        gdi::DeleteDC(dc);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    std::uintptr_t Param() const { return reinterpret_cast<std::uintptr_t>(dc); }

    gdi::HDC dc;
    gdi::HBITMAP bitmap;
    gdi::HBITMAP old;
};

class ControlTest : public VclTest {
protected:
    TForm* MakeForm(int w, int h, TColor color = clBlack) {
        app.CreateForm(TForm::StaticClass(), form);
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        form->SetColor(color);
        form->SetBounds(0, 0, w, h);
        return form;
    }
    // A new child of the form, owned by it, at the given bounds.
    template <class T>
    T* AddChild(int left, int top, int width, int height) {
        auto* c = new T(form);
        c->SetBounds(left, top, width, height);
        c->SetParent(form);
        return c;
    }
    TForm* form = nullptr;
};

TEST_F(ControlTest, AlignClientFollowsTheParentsSize) {
    MakeForm(100, 80);
    auto* top = new TSwatchControl(form);
    top->SetHeight(10);
    top->SetAlign(TAlign::alTop);
    auto* left = new TSwatchControl(form);
    left->SetWidth(15);
    left->SetAlign(TAlign::alLeft);
    auto* client = new TImage(form);
    client->SetAlign(TAlign::alClient);
    top->SetParent(form);
    left->SetParent(form);
    client->SetParent(form);
    EXPECT_EQ(top->BoundsRect(), (base::RECT{0, 0, 100, 10}));
    EXPECT_EQ(left->BoundsRect(), (base::RECT{0, 10, 15, 80}));
    EXPECT_EQ(client->BoundsRect(), (base::RECT{15, 10, 100, 80}));

    form->SetBounds(0, 0, 140, 120);
    EXPECT_EQ(client->BoundsRect(), (base::RECT{15, 10, 140, 120}));
    form->SetWidth(160);  // one side alone
    EXPECT_EQ(client->BoundsRect(), (base::RECT{15, 10, 160, 120}));

    // Suspended: nothing moves until the last EnableAlign.
    form->DisableAlign();
    form->DisableAlign();
    form->SetBounds(0, 0, 60, 50);
    EXPECT_EQ(client->Width(), 145);
    form->EnableAlign();
    EXPECT_EQ(client->Width(), 145);
    EXPECT_TRUE(form->ControlState().Contains(TControlStateFlag::csAlignmentNeeded));
    form->EnableAlign();
    EXPECT_EQ(client->BoundsRect(), (base::RECT{15, 10, 60, 50}));
    EXPECT_FALSE(form->ControlState().Contains(TControlStateFlag::csAlignmentNeeded));

    // A hidden control gives its place up.
    top->Hide();
    EXPECT_EQ(left->BoundsRect(), (base::RECT{0, 0, 15, 50}));
}

TEST_F(ControlTest, WindowClassIsTheComponentClassAndTheWindowKnowsItsControl) {
    MakeForm(50, 40);
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetWordWrap(false);
    user::HWND h = memo->Handle();
    EXPECT_EQ(user::GetClassName(h), "TMemo");
    EXPECT_EQ(user::GetClassName(form->Handle()), "TForm");
    EXPECT_EQ(user::GetParent(h), form->Handle());
    EXPECT_EQ(TWinControl::FindControl(h), memo);
    EXPECT_NE(user::GetWindowLong(h, user::GWL_STYLE) & ES_AUTOHSCROLL, 0);
    EXPECT_NE(user::GetWindowLong(h, user::GWL_EXSTYLE) & user::WS_EX_CLIENTEDGE, 0);
    EXPECT_NE(user::GetWindowLong(form->Handle(), user::GWL_STYLE) & user::WS_CLIPCHILDREN, 0);
    // The form is hidden until shown; the memo's own flag says visible.
    EXPECT_FALSE(user::IsWindowVisible(h));
    form->Show();
    EXPECT_TRUE(user::IsWindowVisible(h));
    memo->Hide();
    EXPECT_FALSE(user::IsWindowVisible(h));
    delete memo;
    EXPECT_FALSE(user::IsWindow(h));
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(ControlTest, ChildOrderIsTheZOrder) {
    MakeForm(60, 40);
    auto* a = new TListBox(form);
    auto* b = new TListBox(form);
    a->SetParent(form);
    b->SetParent(form);
    form->HandleNeeded();
    // The last in the list is on top, which is the first child window.
    EXPECT_EQ(user::GetWindow(form->Handle(), user::GW_CHILD), b->Handle());
    form->SetChildOrder(b, 0);
    EXPECT_EQ(form->Controls(0), b);
    EXPECT_EQ(user::GetWindow(form->Handle(), user::GW_CHILD), a->Handle());
}

// The capture path: a WM_PAINT whose wParam is a memory DC paints the control and its graphic
// children there, each at its place, and touches nothing on screen.
TEST_F(ControlTest, PaintWithADcPaintsGraphicChildrenIntoIt) {
    MakeForm(40, 30, clBlue);
    auto* red = AddChild<TSwatchControl>(5, 4, 10, 6);
    auto* green = AddChild<TSwatchControl>(12, 8, 10, 10);  // over red where they meet
    green->fill = clLime;
    auto* hidden = new TSwatchControl(form);
    hidden->SetBounds(0, 0, 40, 30);
    hidden->SetVisible(false);
    hidden->SetParent(form);

    struct Request {
        const char* what;
        std::uint32_t msg;
        std::intptr_t lParam;
    };
    // The erase-and-paint pair of messages, and the print request the window manager turns into
    // an erase and a WM_PRINTCLIENT.
    const Request requests[] = {{"paint", user::WM_PAINT, 0},
                                {"print", user::WM_PRINT, user::PRF_CLIENT | user::PRF_ERASEBKGND}};
    for (const Request& rq : requests) {
        SCOPED_TRACE(rq.what);
        red->paints = 0;
        MemoryDC mem(40, 30);
        if (rq.msg == user::WM_PAINT) user::SendMessage(form->Handle(), user::WM_ERASEBKGND, mem.Param(), 0);
        user::SendMessage(form->Handle(), rq.msg, mem.Param(), rq.lParam);
        struct Probe {
            int x, y;
            base::COLORREF color;
        };
        const Probe probes[] = {{0, 0, base::RGB(0, 0, 255)},   {5, 4, base::RGB(255, 0, 0)},  {11, 9, base::RGB(255, 0, 0)},
                                {12, 8, base::RGB(0, 255, 0)},  {14, 9, base::RGB(0, 255, 0)}, {21, 17, base::RGB(0, 255, 0)},
                                {22, 18, base::RGB(0, 0, 255)}, {39, 29, base::RGB(0, 0, 255)}};
        for (const Probe& p : probes) EXPECT_EQ(gdi::GetPixel(mem.dc, p.x, p.y), p.color) << p.x << "," << p.y;
        EXPECT_EQ(hidden->paints, 0);
        EXPECT_EQ(red->paints, 1);
        // The DC's state is as it was.
        base::POINT org{};
        gdi::GetWindowOrgEx(mem.dc, &org);
        EXPECT_EQ(org, (base::POINT{0, 0}));
    }
    // Nothing reached the screen: the form was never shown.
    EXPECT_NE(stage.ScreenPixel(6, 5), base::RGB(255, 0, 0));
}

// Painting straight onto the screen and through a bitmap (DoubleBuffered) show the same.
class ShownFormTest : public ControlTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ShownFormTest, PaintsItsChildrenOnScreen) {
    MakeForm(40, 30, clBlue);
    form->DoubleBuffered = GetParam();
    auto* red = AddChild<TSwatchControl>(5, 4, 10, 6);
    form->Show();
    stage.Pump();
    EXPECT_EQ(stage.ScreenPixel(0, 0), base::RGB(0, 0, 255));
    EXPECT_EQ(stage.ScreenPixel(5, 4), base::RGB(255, 0, 0));
    EXPECT_EQ(stage.ScreenPixel(14, 9), base::RGB(255, 0, 0));
    red->fill = clYellow;
    red->Invalidate();
    stage.Pump();
    EXPECT_EQ(stage.ScreenPixel(14, 9), base::RGB(255, 255, 0));
    EXPECT_EQ(stage.ScreenPixel(15, 10), base::RGB(0, 0, 255));
}

INSTANTIATE_TEST_SUITE_P(Buffering, ShownFormTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DoubleBuffered" : "Direct"; });

TEST_F(ControlTest, CustomControlPaintsOnItsCanvasOnScreenAndIntoAHandedInDc) {
    MakeForm(60, 40, clBlue);
    auto* painted = AddChild<TPainted>(10, 10, 20, 10);
    form->Show();
    stage.Pump();
    EXPECT_EQ(stage.ScreenPixel(9, 9), base::RGB(0, 0, 255));
    EXPECT_EQ(stage.ScreenPixel(10, 10), base::RGB(0, 255, 0));
    EXPECT_EQ(stage.ScreenPixel(11, 11), base::RGB(255, 0, 0));
    EXPECT_EQ(stage.ScreenPixel(29, 19), base::RGB(0, 255, 0));
    EXPECT_EQ(user::GetClassName(painted->Handle()), "TPainted");

    {
        MemoryDC mem(20, 10);
        const int before = painted->paints;
        user::SendMessage(painted->Handle(), user::WM_PAINT, mem.Param(), 0);
        EXPECT_EQ(painted->paints, before + 1);
        EXPECT_EQ(gdi::GetPixel(mem.dc, 0, 0), base::RGB(0, 255, 0));
        EXPECT_EQ(gdi::GetPixel(mem.dc, 1, 1), base::RGB(255, 0, 0));
    }
    // The canvas gave the DC back: it holds none between paints.
    EXPECT_FALSE(painted->Canvas()->HandleAllocated());
}

TEST_F(ControlTest, CursorNoneHidesThePointerOverTheControlOnly) {
    MakeForm(100, 80);
    auto* image = AddChild<TImage>(0, 0, 50, 80);
    image->SetCursor(crNone);
    form->Show();
    stage.Pump();
    stage.host.Inject(host::MouseEvent(host::InputEvent::Kind::MouseMove, 10, 10));
    stage.Pump();
    EXPECT_FALSE(stage.host.CursorVisible());
    stage.host.Inject(host::MouseEvent(host::InputEvent::Kind::MouseMove, 70, 10));
    stage.Pump();
    EXPECT_TRUE(stage.host.CursorVisible());
    // A change while the pointer rests over the control takes effect at once.
    image->SetBounds(0, 0, 100, 80);
    image->SetCursor(crDefault);
    image->SetCursor(crNone);
    stage.Pump();
    EXPECT_FALSE(stage.host.CursorVisible());
}

TEST_F(ControlTest, KeyPreviewLetsTheFormSeeKeysFirst) {
    MakeForm(60, 40);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    std::vector<std::string> order;
    form->OnKeyDown = TKeyEvent([&](TObject*, std::uint16_t& key, TShiftState s) {
        order.push_back("form " + std::to_string(key) + (s.Contains(TShiftStateFlag::ssShift) ? " shift" : ""));
        if (key == 'X') key = 0;  // eaten
    });
    edit->OnKeyDown = TKeyEvent([&](TObject*, std::uint16_t& key, TShiftState) { order.push_back("edit " + std::to_string(key)); });
    form->Show();
    edit->SetFocus();
    stage.host.InjectKey('A');
    stage.Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"edit 65"}));
    form->SetKeyPreview(true);
    order.clear();
    stage.host.InjectKey('A', host::Modifiers{true, false, false});
    stage.Pump();
    stage.host.InjectKey('X');
    stage.Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"form 65 shift", "edit 65", "form 88"}));
}

TEST_F(ControlTest, BorderWidthAndBevelsShrinkTheClientArea) {
    MakeForm(100, 80);
    auto* box = new TListBox(form);
    box->SetParent(form);
    box->SetBorderStyle(TBorderStyle::bsNone);
    box->SetBounds(0, 0, 60, 40);
    form->HandleNeeded();
    const int vscroll = user::GetSystemMetrics(user::SM_CXVSCROLL);
    EXPECT_EQ(box->ClientRect(), (base::RECT{0, 0, 60 - vscroll, 40}));
    box->SetBorderWidth(3);
    EXPECT_EQ(box->ClientRect(), (base::RECT{0, 0, 54 - vscroll, 34}));
    box->SetBevelKind(TBevelKind::bkFlat);
    box->SetBevelInner(TBevelCut::bvRaised);
    box->SetBevelOuter(TBevelCut::bvLowered);
    box->SetBevelWidth(2);
    box->SetBevelEdges(TBevelEdges{TBevelEdge::beLeft, TBevelEdge::beTop});
    EXPECT_EQ(box->ClientRect(), (base::RECT{0, 0, 50 - vscroll, 30}));
}

TEST_F(ControlTest, BorderBandIsFilledWithTheBrush) {
    MakeForm(100, 80, clBlack);
    auto* box = new TListBox(form);
    box->SetParent(form);
    box->SetBorderStyle(TBorderStyle::bsNone);
    box->SetBounds(10, 10, 60, 40);
    box->SetColor(clRed);
    box->SetBorderWidth(3);
    form->Show();
    stage.Pump();
    EXPECT_EQ(stage.ScreenPixel(10, 10), base::RGB(255, 0, 0));  // the band
    EXPECT_EQ(stage.ScreenPixel(12, 30), base::RGB(255, 0, 0));
    EXPECT_EQ(stage.ScreenPixel(9, 9), base::RGB(0, 0, 0));  // the form around it
}


// WM_PRINT with PRF_NONCLIENT draws the frame the library draws itself on screen (the border band,
// a tool window's edges), then the window manager's (here a scroll bar), each at its place in a
// DC standing for the window.
TEST_F(ControlTest, PrintedFrameEqualsTheFrameOnScreen) {
    MakeForm(160, 120, clBlack);
    auto* banded = new TListBox(form);
    banded->SetParent(form);
    banded->SetBounds(4, 4, 70, 50);
    banded->SetBorderStyle(TBorderStyle::bsNone);  // no client edge, so no themed border over it
    banded->SetColor(clRed);
    banded->SetBorderWidth(3);
    banded->SetBevelKind(TBevelKind::bkSoft);
    banded->SetBevelWidth(2);
    auto* tool = new TToolWindow(form);
    tool->SetParent(form);
    tool->SetBounds(80, 4, 60, 40);
    tool->SetColor(clYellow);
    tool->SetEdgeBorders(TEdgeBorders{TEdgeBorder::ebLeft, TEdgeBorder::ebTop, TEdgeBorder::ebBottom});
    form->Show();
    stage.Pump();
    for (TWinControl* c : {static_cast<TWinControl*>(banded), static_cast<TWinControl*>(tool)}) {
        SCOPED_TRACE(c->ClassName());
        base::RECT window{}, client{};
        user::GetWindowRect(c->Handle(), &window);
        user::GetClientRect(c->Handle(), &client);
        base::POINT origin{0, 0};
        user::ClientToScreen(c->Handle(), &origin);
        client = base::OffsetRect(client, origin.x - window.left, origin.y - window.top);
        MemoryDC mem(window.width(), window.height());
        user::SendMessage(c->Handle(), user::WM_PRINT, mem.Param(), user::PRF_NONCLIENT);
        int differ = 0, frame = 0;
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x) {
                if (base::PtInRect(client, {x, y})) continue;
                ++frame;
                differ += gdi::GetPixel(mem.dc, x, y) != stage.ScreenPixel(window.left + x, window.top + y);
            }
        EXPECT_GT(frame, 0);
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
}  // namespace vcl::test
