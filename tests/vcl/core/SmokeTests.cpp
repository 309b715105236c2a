/*
 * Shows a borderless red form, pumps its messages, then checks one screen pixel and the window
 * class to prove the stack works.
 */
#include "tests/vcl/core/VclFixture.h"
#include "platform/vcl/ExtCtrls.h"

namespace vcl::test {
namespace {
TEST_F(VclTest, FormShows) {
    TForm* f = nullptr;
    app.CreateForm(TForm::StaticClass(), f);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetColor(clRed);
    f->SetBounds(0, 0, 100, 80);
    f->Show();
    stage.Pump();
    EXPECT_EQ(stage.Screen(10, 10), base::RGB(255, 0, 0));
    EXPECT_EQ(user::GetClassName(f->Handle()), "TForm");
}
}
}
