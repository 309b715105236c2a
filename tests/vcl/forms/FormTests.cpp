// Forms: their window styles, closing (main form or not, refused, freed), the screen object.
#include <gtest/gtest.h>

#include "tests/vcl/VclFixture.h"

namespace vcl::test {
namespace {

// In each row all bits of must and exMust have to be set and no bit of mustNot. Bits in neither
// mask are left open, so a row states just what is typical of its border.
TEST_F(VclTest, BorderAndFormStylesGiveTheWindowStyles) {
    struct Case {
        TFormBorderStyle border;
        TFormStyle style;
        user::DWORD must, mustNot, exMust;
    };
    const Case cases[] = {
        {TFormBorderStyle::bsNone, TFormStyle::fsNormal, user::WS_POPUP | user::WS_CLIPCHILDREN, user::WS_CAPTION | user::WS_CHILD, 0},
        {TFormBorderStyle::bsSingle, TFormStyle::fsNormal, user::WS_CAPTION | user::WS_SYSMENU, user::WS_THICKFRAME, 0},
        {TFormBorderStyle::bsSizeable, TFormStyle::fsNormal, user::WS_CAPTION | user::WS_THICKFRAME, 0, 0},
        {TFormBorderStyle::bsDialog, TFormStyle::fsNormal, user::WS_POPUP | user::WS_CAPTION, user::WS_THICKFRAME, user::WS_EX_DLGMODALFRAME},
        {TFormBorderStyle::bsToolWindow, TFormStyle::fsNormal, user::WS_CAPTION, user::WS_THICKFRAME, user::WS_EX_TOOLWINDOW},
        {TFormBorderStyle::bsSizeToolWin, TFormStyle::fsNormal, user::WS_THICKFRAME, 0, user::WS_EX_TOOLWINDOW},
        {TFormBorderStyle::bsNone, TFormStyle::fsStayOnTop, user::WS_POPUP, 0, user::WS_EX_TOPMOST},
    };
    for (const Case& c : cases) {
        // Each row gets a new form and sets both styles before the first use of Handle, so the
        // window is created with them.
        TForm form(&app);
        form.SetBorderStyle(c.border);
        form.SetFormStyle(c.style);
        auto style = user::DWORD(user::GetWindowLong(form.Handle(), user::GWL_STYLE));
        auto ex = user::DWORD(user::GetWindowLong(form.Handle(), user::GWL_EXSTYLE));
        // The masked value is compared with the whole mask, because WS_CAPTION is made of two bits
        // and a test for nonzero would accept a window with just a border.
        EXPECT_EQ(style & c.must, c.must) << int(c.border) << " " << int(c.style);
        EXPECT_EQ(style & c.mustNot, 0u) << int(c.border) << " " << int(c.style);
        EXPECT_EQ(ex & c.exMust, c.exMust) << int(c.border) << " " << int(c.style);
        // Top-level forms are owned by the application's hidden window.
        EXPECT_EQ(user::GetParent(form.Handle()), app.Handle());
        EXPECT_EQ(user::GetClassName(form.Handle()), "TForm");
    }
}

TEST_F(VclTest, ClosingTheMainFormTerminatesAnyOtherHides) {
    TForm* main = nullptr;
    TForm* other = nullptr;
    app.CreateForm(TForm::StaticClass(), main);
    app.CreateForm(TForm::StaticClass(), other);
    // The form created first through the application becomes its main form; the rest of the test
    // depends on that.
    ASSERT_EQ(app.MainForm(), main);
    other->Show();
    other->Close();
    EXPECT_FALSE(other->Visible());
    EXPECT_FALSE(app.Terminated());

    // The handler captures this by reference, so flipping it later changes the answer without
    // assigning a new handler.
    bool allow = false;
    main->OnCloseQuery = TCloseQueryEvent([&](TObject*, bool& canClose) { canClose = allow; });
    main->Close();
    EXPECT_FALSE(app.Terminated());
    allow = true;
    // The query now agrees, but OnClose has the last word: caNone keeps the main form open and the
    // application running.
    main->OnClose = TCloseEvent([](TObject*, TCloseAction& a) { a = TCloseAction::caNone; });
    main->Close();
    EXPECT_FALSE(app.Terminated());
    // An empty event removes the handler, so the default action for a main form applies and
    // terminates the application.
    main->OnClose = TCloseEvent();
    main->Close();
    EXPECT_TRUE(app.Terminated());
    // The quit message ends a loop that runs now.
    app.Run();
}

TEST_F(VclTest, WMCloseClosesAndCaFreeReleasesTheForm) {
    TForm* main = nullptr;
    TForm* other = nullptr;
    app.CreateForm(TForm::StaticClass(), main);
    app.CreateForm(TForm::StaticClass(), other);
    // The name is what FindComponent looks for below, to show that the application no longer holds
    // the form.
    other->SetName("Other");
    other->OnClose = TCloseEvent([](TObject*, TCloseAction& a) { a = TCloseAction::caFree; });
    // The handle is kept in a local because the form object is gone after the pump and must not be
    // asked for it then.
    user::HWND h = other->Handle();
    // The message is posted, so nothing happens until Pump dispatches it. Closing and freeing both
    // take place there, and the main form is the one left in the screen's count.
    user::PostMessage(h, user::WM_CLOSE, 0, 0);
    stage.Pump();
    EXPECT_FALSE(user::IsWindow(h));
    EXPECT_EQ(app.FindComponent("Other"), nullptr);
    EXPECT_EQ(screen.FormCount(), 1);
    EXPECT_FALSE(app.Terminated());
}

TEST_F(VclTest, ScreenKnowsTheScreenAndTheActiveForm) {
    EXPECT_EQ(screen.Width(), 160);
    EXPECT_EQ(screen.Height(), 120);
    TForm* form = nullptr;
    app.CreateForm(TForm::StaticClass(), form);
    EXPECT_EQ(screen.FormCount(), 1);
    EXPECT_EQ(screen.Forms(0), form);
    // A form is listed as soon as it is created, but it becomes active only when shown. With no
    // controls on it, the form itself then counts as the active control.
    EXPECT_EQ(screen.ActiveForm(), nullptr);
    form->Show();
    EXPECT_EQ(screen.ActiveForm(), form);
    EXPECT_EQ(screen.ActiveControl(), form);
    // A cursor for the whole application wins over the controls' own.
    screen.SetCursor(crNone);
    EXPECT_FALSE(stage.host.CursorVisible());
    screen.SetCursor(crDefault);
    // The cursor's visibility is checked after a mouse move over the form has been dispatched,
    // since that is when a window gets to choose its cursor.
    stage.host.Inject(host::MouseEvent(host::InputEvent::Kind::MouseMove, 5, 5));
    stage.Pump();
    EXPECT_TRUE(stage.host.CursorVisible());
}

TEST_F(VclTest, AnErrorInOnCreateIsShownAndDoesNotEscape) {
    // Built without an owner and on the stack, the form is destroyed by this scope. DoCreate is
    // called directly to run the OnCreate handler alone.
    TForm form(nullptr);
    form.OnCreate = TNotifyEvent([](TObject*) { throw base::Exception("no Data"); });
    // The error is caught inside DoCreate and goes to the application's box, so the caller carries
    // on as if creation had succeeded.
    EXPECT_NO_THROW(form.DoCreate());
    ASSERT_EQ(stage.answered.size(), 1u);
    EXPECT_EQ(stage.answered[0].text, "no Data.");
}

}  // namespace
}  // namespace vcl::test
