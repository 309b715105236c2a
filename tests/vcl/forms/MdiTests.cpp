// MDI forms: the frame's MDI client window, the child forms inside it, and a maximized child.
#include "platform/vcl/controls/ExtCtrls.h"
#include "tests/vcl/controls/ControlsFixture.h"

namespace vcl::test {
namespace {

// The stage's main form as an MDI frame with a panel along its top.
class Mdi : public ::testing::Test {
protected:
    Mdi() {
        frame = s.form;
        // The style is set before any test asks for handles. The MDI client window comes with it,
        // and child forms need it to exist.
        frame->SetFormStyle(TFormStyle::fsMDIForm);
        toolbar = s.Add<TPanel>(0, 0, 10, 20);
        // Aligning to the top overrides the width of 10 given above but keeps the height of 20,
        // the offset found in the expected rectangles below.
        toolbar->SetAlign(TAlign::alTop);
    }
    TForm* MakeChild(base::RECT bounds, TColor color) {
        TForm* child = nullptr;
        // CreateForm leaves the child owned by the application, so tests do not delete it. The
        // stage's form is already the main form, so this one does not take that place.
        s.app.CreateForm(TForm::StaticClass(), child);
        child->SetFormStyle(TFormStyle::fsMDIChild);
        child->SetColor(color);
        child->SetBoundsRect(bounds);
        return child;
    }
    base::RECT ClientOnScreen(user::HWND h) {
        base::RECT r{};
        user::GetClientRect(h, &r);
        base::POINT o{0, 0};
        user::ClientToScreen(h, &o);
        // A client rectangle starts at 0, 0, so moving it by the screen position of that origin
        // gives the client area in screen coordinates.
        return base::OffsetRect(r, o.x, o.y);
    }

    ControlsStage s;
    TForm* frame = nullptr;
    TPanel* toolbar = nullptr;
};

// The MDI client is a plain window with no control object behind it, yet it must fill what the
// aligned controls leave: below the 20 pixel panel that is 20 to 120 on the 160 x 120 frame.
TEST_F(Mdi, FrameHoldsAnMdiClientOfNoControlBelowItsAlignedControls) {
    user::HWND client = frame->ClientHandle();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(user::GetClassName(client), "MDICLIENT");
    EXPECT_EQ(user::GetParent(client), frame->Handle());
    EXPECT_EQ(TWinControl::FindControl(client), nullptr);
    base::RECT r{};
    user::GetWindowRect(client, &r);
    EXPECT_EQ(r, (base::RECT{0, 20, 160, 120}));
    frame->SetBounds(0, 0, 140, 100);
    user::GetWindowRect(client, &r);
    EXPECT_EQ(r, (base::RECT{0, 20, 140, 100})) << "it follows the frame";
    s.ShowAndPaint();
    // No child form is open, so this point shows the workspace colour of the client itself.
    EXPECT_EQ(s.Pixel(50, 60), s.System(gdi::COLOR_APPWORKSPACE));

    // Another style, no client; back again, a new one.
    frame->SetFormStyle(TFormStyle::fsNormal);
    EXPECT_EQ(frame->ClientHandle(), nullptr);
    // Leaving the MDI style destroyed the client, so coming back has to create another. A handle
    // kept from before must not be used again.
    frame->SetFormStyle(TFormStyle::fsMDIForm);
    EXPECT_TRUE(user::IsWindow(frame->ClientHandle()));
}

TEST_F(Mdi, ChildFormsLiveInTheClientPlacedInItsCoordinates) {
    TForm* a = MakeChild({5, 5, 65, 55}, clYellow);
    TForm* b = MakeChild({30, 20, 100, 70}, clLime);
    a->Show();
    b->Show();
    s.ShowAndPaint();
    for (TForm* c : {a, b}) {
        EXPECT_EQ(user::GetParent(c->Handle()), frame->ClientHandle());
        EXPECT_NE(user::GetWindowLong(c->Handle(), user::GWL_EXSTYLE) & user::WS_EX_MDICHILD, 0);
    }
    // Bounds count from the client's origin and not from the screen or the frame, so they read
    // back as they were set.
    EXPECT_EQ(a->BoundsRect(), (base::RECT{5, 5, 65, 55}));
    EXPECT_EQ(frame->MDIChildCount(), 2);
    EXPECT_EQ(frame->MDIChildren(0), a);
    EXPECT_EQ(frame->MDIChildren(1), b);
    const base::RECT inB = ClientOnScreen(b->Handle());
    // The two forms overlap; b was shown last, so its colour is expected inside its own area.
    EXPECT_EQ(s.Pixel(inB.left + 2, inB.top + 2), s.Stored(clLime));
    base::RECT onScreen{};
    user::GetWindowRect(a->Handle(), &onScreen);
    // The client's sunken edge takes 2 pixels and the child starts 5 further in, so 7 across;
    // down, the panel adds its 20 for 27.
    EXPECT_EQ(onScreen.left, 2 + 5) << "inside the client's edge";
    EXPECT_EQ(onScreen.top, 20 + 2 + 5);
}

TEST_F(Mdi, MaximizedChildFillsTheClientWithItsFrameOutside) {
    TForm* a = MakeChild({5, 5, 65, 55}, clYellow);
    // The border width makes a band of 2 pixels around the child's client area, which the
    // rectangle check below has to add back.
    a->SetBorderWidth(2);
    a->SetWindowState(TWindowState::wsMaximized);
    a->Show();
    s.ShowAndPaint();
    user::HWND client = frame->ClientHandle();
    EXPECT_TRUE(user::IsZoomed(a->Handle()));
    // The client drops its sunken edge while a child is maximized and takes it back once the child
    // is restored.
    EXPECT_EQ(user::GetWindowLong(client, user::GWL_EXSTYLE) & user::WS_EX_CLIENTEDGE, 0);
    // The client area with the windowed control's band around it fills the MDI client.
    EXPECT_EQ(base::InflateRect(ClientOnScreen(a->Handle()), 2, 2), ClientOnScreen(client));
    EXPECT_LT(a->Left(), 0);
    EXPECT_LT(a->Top(), 0);
    base::RECT clientArea{};
    user::GetClientRect(client, &clientArea);
    // If the left side hangs out by n, the width must be the client's plus 2n; with n = 4 and a
    // client of 160 that means left -4 and width 168.
    EXPECT_EQ(a->Left() + a->Width() - clientArea.right, -a->Left()) << "the frame hangs out alike on both sides";
    EXPECT_EQ(s.Pixel(0, 20), s.Stored(clYellow)) << "the band";
    EXPECT_EQ(s.Pixel(80, 70), s.Stored(clYellow));
    EXPECT_EQ(s.Pixel(159, 119), s.Stored(clYellow));

    a->SetWindowState(TWindowState::wsNormal);
    s.stage.Pump();
    EXPECT_NE(user::GetWindowLong(client, user::GWL_EXSTYLE) & user::WS_EX_CLIENTEDGE, 0);
    // The bounds from before the maximizing must have been remembered, not worked out from the
    // maximized size.
    EXPECT_EQ(a->BoundsRect(), (base::RECT{5, 5, 65, 55}));
}

TEST(MdiChildForm, NeedsAnMdiFrameAsTheMainForm) {
    ControlsStage s;
    TForm* child = nullptr;
    s.app.CreateForm(TForm::StaticClass(), child);
    // The stage's main form keeps its ordinary style here, so there is no MDI client for this
    // child to live in.
    child->SetFormStyle(TFormStyle::fsMDIChild);
    try {
        // The missing frame is noticed when the window is created; setting the style alone raises
        // nothing.
        child->HandleNeeded();
        ADD_FAILURE() << "no MDI frame";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot create form. No MDI forms are currently active");
    }
}

}  // namespace
}  // namespace vcl::test
