// The form description reader: components by class name, properties by name, events by method
// name, and its errors.
#include <gtest/gtest.h>

#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/FileCtrl.h"
#include "platform/vcl/core/FormReader.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "tests/vcl/VclFixture.h"

namespace vcl::test {
namespace {

// The form the descriptions are read into. Its handlers count or store what they are given, so a
// test can see that an event was bound to the right method. Keyed has a different signature from
// the other two, which lets a test try a binding that must be refused.
class TReadForm : public TForm {
public:
    using TForm::TForm;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
    void Created(TObject* sender) { createdBy = sender; }
    void Ticked(TObject*) { ++ticks; }
    void Keyed(TObject*, std::uint16_t& key, TShiftState) { lastKey = key; }
    // Not set by hand in the tests: the reader fills a field when it makes the component with the
    // same name, and the field is cleared when that component is freed.
    TImage* Image1 = nullptr;
    TTimer* Timer1 = nullptr;
    TObject* createdBy = nullptr;
    int ticks = 0;
    int lastKey = 0;
};

TClass TReadForm::StaticClass() {
    // The reader works from text and can find fields and handlers just by the names registered
    // here. A new field or handler used in a description must be added to this list as well.
    static const TClassInfo info = ClassInfoBuilder<TReadForm, TForm>("TReadForm")
                                       .Field("Image1", &TReadForm::Image1)
                                       .Field("Timer1", &TReadForm::Timer1)
                                       .Method("Created", &TReadForm::Created)
                                       .Method("Ticked", &TReadForm::Ticked)
                                       .Method("Keyed", &TReadForm::Keyed)
                                       .Build();
    return &info;
}

// Covers the value forms the reader takes: a doubled quote inside a string, pieces joined with
// "+", a character code such as #33, a hexadecimal number, a set in square brackets and a string
// list in parentheses. The text starts with an empty line, which the reader must skip.
const char* const kGood = R"(
object ReadForm: TReadForm
  Left = 10
  Top = 20
  ClientWidth = 120
  ClientHeight = 90
  BorderStyle = bsNone
  Caption = 'It''s a ' + 'form'#33
  Color = clBlack
  KeyPreview = True
  OnCreate = Created
  OnKeyDown = Keyed
  object Image1: TImage
    Align = alClient
    Center = True
    Tag = -65
  end
  object Memo1: TMemo
    Visible = False
    WordWrap = False
    Lines.Strings = (
      'one'
      'two ' + 'and a half')
  end
  object Files: TFileListBox
    Mask = '*.jpg'
    FileType = [ftReadOnly, ftDirectory, ftNormal]
    Visible = False
  end
  object Timer1: TTimer
    Enabled = False
    Interval = $FFFFFFFF
    OnTimer = Ticked
  end
end
)";

TEST_F(VclTest, ReaderBuildsTheFormAndItsParts) {
    TReadForm form(nullptr);
    ReadComponentFromText(kGood, &form);
    EXPECT_EQ(form.Name(), "ReadForm");
    // Traced from the text: 'It''s a ' gives "It's a ", then 'form' is joined on, and #33 adds the
    // exclamation mark.
    EXPECT_EQ(form.Caption(), "It's a form!");
    EXPECT_EQ(form.Color(), clBlack);
    EXPECT_EQ(form.BorderStyle(), TFormBorderStyle::bsNone);
    EXPECT_TRUE(form.KeyPreview());
    EXPECT_EQ(form.Left(), 10);
    EXPECT_EQ(form.ClientWidth(), 120);
    EXPECT_EQ(form.ClientHeight(), 90);
    // Image1, Memo1, Files and Timer1: the timer counts too, since ownership covers parts that are
    // not controls. It is an ASSERT because the rest of the test relies on these parts.
    ASSERT_EQ(form.ComponentCount(), 4);
    EXPECT_FALSE(form.ComponentState().Contains(TComponentStateFlag::csLoading));

    ASSERT_NE(form.Image1, nullptr);
    EXPECT_EQ(form.Image1->Parent(), &form);
    EXPECT_TRUE(form.Image1->Center());
    // The description gives the image no position or size, so the 120 by 90 rectangle must come
    // from the form's client area through alClient.
    EXPECT_EQ(form.Image1->Tag(), -65);
    // Aligned once loading is over.
    EXPECT_EQ(form.Image1->BoundsRect(), (base::RECT{0, 0, 120, 90}));

    // Memo1 and Files have no field in TReadForm, so they are looked up by name. The static cast
    // relies on the class written in the description.
    auto* memo = static_cast<TMemo*>(form.FindComponent("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_FALSE(memo->Visible());
    EXPECT_FALSE(memo->WordWrap());
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Get(1), "two and a half");

    auto* files = static_cast<TFileListBox*>(form.FindComponent("Files"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->Mask(), "*.jpg");
    EXPECT_EQ(files->FileType(), (TFileType{TFileAttr::ftReadOnly, TFileAttr::ftDirectory, TFileAttr::ftNormal}));

    ASSERT_NE(form.Timer1, nullptr);
    EXPECT_FALSE(form.Timer1->Enabled());
    // The largest 32-bit value must come through unsigned, not as -1 or cut down.
    EXPECT_EQ(form.Timer1->Interval(), 0xFFFFFFFFu);
    EXPECT_EQ(form.Timer1->OnTimer().MethodName(), "Ticked");
    // Calls the bound handler directly, without waiting for a timer, which is disabled anyway. The
    // count shows that the call reached this form.
    form.Timer1->OnTimer()(form.Timer1);
    EXPECT_EQ(form.ticks, 1);
    ASSERT_TRUE(form.OnCreate);
    form.OnCreate(&form);
    EXPECT_EQ(form.createdBy, &form);
    EXPECT_EQ(GetPropValue(form, "OnKeyDown"), TValue::Method(nullptr, "Keyed"));
}

// The form's own pointer to a part must not outlive the part. The part also leaves the form's
// list, so 4 components become 3.
TEST_F(VclTest, FreeingAPartClearsItsField) {
    TReadForm form(nullptr);
    ReadComponentFromText(kGood, &form);
    delete form.Timer1;
    EXPECT_EQ(form.Timer1, nullptr);
    EXPECT_EQ(form.ComponentCount(), 3);
}

TEST_F(VclTest, ApplicationBuildsARegisteredFormBeforeItsCreateHandler) {
    // The description is registered under the class name, which is how CreateForm can find it from
    // the class alone.
    RegisterFormDescription("TReadForm", kGood);
    TReadForm* form = nullptr;
    app.CreateForm(TReadForm::StaticClass(), form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->createdBy, form);  // OnCreate was read, then fired
    EXPECT_EQ(app.MainForm(), form);
    // The application owns the new form, so the test must not delete it.
    EXPECT_EQ(form->Owner(), &app);
    EXPECT_EQ(user::GetClassName(form->Handle()), "TReadForm");
}

TEST_F(VclTest, ReaderErrorsNameTheLineAndTheCulprit) {
    struct Case {
        const char* text;
        const char* messagePart;
    };
    const Case cases[] = {
        {"object F: TReadForm\n  object X: TNoSuchControl\n  end\nend", "Line 2: Class TNoSuchControl not found"},
        {"object F: TReadForm\n  Colour = clRed\nend", "Line 2: Property F.Colour does not exist"},
        {"object F: TReadForm\n  OnCreate = NoSuchHandler\nend", "Method TReadForm.NoSuchHandler not found"},
        {"object F: TReadForm\n  object T: TTimer\n    OnTimer = Keyed\n  end\nend", "Keyed does not match"},
        {"object F: TReadForm\n  BorderStyle = bsRound\nend", "unknown member bsRound"},
        {"object F: TReadForm\n  Width = 'wide'\nend", "Line 2: Error reading F.Width"},
        {"object F: TReadForm\n  Caption = 'open\nend", "Line 2: Unterminated string"},
        {"object F: TReadForm\n  Left = 12px\nend", "Line 2: Invalid number"},
        {"object F: TReadForm\n  Left = 1\n", "'end' expected"},
        {"object F: TSomethingElse\nend", "of class TSomethingElse, not TReadForm"},
        {"object F: TReadForm\n  object T: TTimer\n    object I: TImage\n    end\n  end\nend", "cannot have TTimer as its parent"},
        {"object F: TReadForm\n  object Image1: TTimer\n  end\nend", "Field TReadForm.Image1 does not hold a TTimer"},
        {"object F: TReadForm\nend\nobject G: TReadForm\nend", "Text after the final 'end'"},
    };
    for (const Case& c : cases) {
        // A fresh form for each case, so parts or properties left by a failed read cannot affect
        // the next one.
        TReadForm form(nullptr);
        try {
            ReadComponentFromText(c.text, &form);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
        }
    }
}

// Panels nested `depth` deep in a form (the form is level 1). The parser does not look classes up.
std::string NestedPanels(int depth) {
    std::string text = "object F: TReadForm\n";
    // Starts at 1 because the form is the first level. A depth of 3 gives the form, P1 and P2,
    // followed by three "end" lines.
    for (int i = 1; i < depth; ++i) text += "object P" + std::to_string(i) + ": TPanel\n";
    for (int i = 0; i < depth; ++i) text += "end\n";
    return text;
}

// Nesting is bounded before the parser's recursion can run out of stack (a description of
// 200000 nested objects used to crash it); a deep but sane tree still reads.
TEST_F(VclTest, ReaderRefusesComponentsNestedTooDeep) {
    // Parses without building components, so the limit is tested on the parser alone. 256 levels
    // is the deepest nesting that must be accepted.
    TFormNode node = ParseFormDescription(NestedPanels(256));
    int depth = 1;
    // Follows the first child downwards. The count starts at 1 for the form itself, so the 255
    // panels bring it to 256.
    for (const TFormNode* n = &node; !n->children.empty(); n = &n->children.front()) ++depth;
    EXPECT_EQ(depth, 256);
    for (int levels : {257, 200000}) {
        TReadForm form(nullptr);
        try {
            ReadComponentFromText(NestedPanels(levels), &form);
            ADD_FAILURE() << "accepted " << levels << " levels";
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find("Line 257: Components nested more than 256 deep"), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace vcl::test
