// Scrolling containers (forms are these): their scroll bars and the client area, and the
// properties the capture engine reads of them by name.
#include <gtest/gtest.h>

#include "tests/vcl/VclFixture.h"

namespace vcl::test {
namespace {

TEST_F(VclTest, ScrollBarsShowWhileTheRangeExceedsTheClient) {
    TForm* form = nullptr;
    app.CreateForm(TForm::StaticClass(), form);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetBounds(0, 0, 100, 80);
    const user::HWND h = form->Handle();
    auto style = [&] { return user::DWORD(user::GetWindowLong(h, user::GWL_STYLE)); };
    EXPECT_EQ(style() & (user::WS_HSCROLL | user::WS_VSCROLL), 0u);
    form->VertScrollBar()->SetRange(200);
    EXPECT_NE(style() & user::WS_VSCROLL, 0u);
    EXPECT_TRUE(form->VertScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(form->ClientWidth(), 100 - user::GetSystemMetrics(user::SM_CXVSCROLL));
    form->VertScrollBar()->SetPosition(500);  // kept inside the range
    EXPECT_EQ(form->VertScrollBar()->Position(), 200 - 80);
    form->VertScrollBar()->SetVisible(false);
    EXPECT_EQ(style() & user::WS_VSCROLL, 0u);
    EXPECT_EQ(form->ClientWidth(), 100);
    // Read by name, as the capture engine does.
    SetPropValue(*form, "HorzScrollBar.Style", TValue::Ident("ssFlat"));
    EXPECT_EQ(GetPropValue(*form, "HorzScrollBar.Style"), TValue::Ident("ssFlat"));
    EXPECT_EQ(GetPropValue(*form, "VertScrollBar.Visible"), TValue::Boolean(false));
}

}  // namespace
}  // namespace vcl::test
