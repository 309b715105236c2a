// Class metadata: ancestry, the nearest class handling a message, published properties by name,
// the virtual constructor and the class registry.
#include <gtest/gtest.h>

#include "platform/user/Types.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/controls/ComCtrls.h"
#include "platform/vcl/controls/ControlCanvas.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/FileCtrl.h"
#include "platform/vcl/controls/OleCtrls.h"
#include "platform/vcl/controls/ToolWin.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/controls/StdCtrls.h"

namespace vcl::test {
namespace {

// The tests describe a sample component to the class metadata and then use it by name only: they
// look up message handlers, read and write properties, create instances and search the registry.
// ClassInfoBuilder ties each name to a member, and the property functions find that entry through
// the object's ClassType, convert the TValue and call the accessor. Lookups that fail in a class
// go on to its parent, which the empty child class makes visible. The class registry is shared
// state, so tests that register sample classes take them out again.
enum class TMood { mdCalm, mdBusy, mdLoud };
// A set's ordinal has one bit for each member by its position: fA is 1, fB is 2 and fC is 4.
enum class TFlag { fA, fB, fC };

// A component with one property of every kind, one published method and a message handler.
class TSample : public TComponent {
public:
    using TComponent::TComponent;
    static TClass StaticClass();
    // Without this override an instance would report its parent's class, and lookups by name would
    // miss the properties added here.
    TClass ClassType() const override { return StaticClass(); }

    int Count() const { return count_; }
    // The counter shows whether a write got as far as the setter; the test of bad writes expects
    // it to stay 0.
    void SetCount(int v) { count_ = v; ++countWrites; }
    // Unsigned and 32 bits wide, so a write of -1 is read back as 4294967295.
    std::uint32_t Period = 1000;
    bool Active = false;
    std::string Label;
    TMood Mood = TMood::mdCalm;
    TSet<TFlag> Flags;
    TColor Shade = clBlack;
    // The declared class limits what may be written: null or a TSample, but not another component.
    TSample* Buddy = nullptr;
    TNotifyEvent OnPing;
    // Published with a getter alone, which makes the property read-only.
    std::string ReadOnlyText() const { return "fixed"; }

    void Pinged(TObject*) { ++pings; }
    // Its parameters differ from those of a TNotifyEvent, so binding it to OnPing by name has to
    // be refused, while Pinged fits.
    void Keyed(TObject*, std::uint16_t&, TShiftState) {}
    void WMUser(TMessage& m) { m.Result = 42; }

    int countWrites = 0;
    int pings = 0;

private:
    int count_ = 0;
};

// The table is built on the first call and lives as long as the program. Its address is the
// identity of the class: tests and lookups compare these pointers. Count goes through a getter and
// a setter, while the others name the same field for reading and writing. The names given for Mood
// and Flags stand in the order of the enumerators, because a name's position is its ordinal.
TClass TSample::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TSample, TComponent>("TSample")
                                       .Property("Count", &TSample::Count, &TSample::SetCount)
                                       .Property("Period", &TSample::Period, &TSample::Period)
                                       .Property("Active", &TSample::Active, &TSample::Active)
                                       .Property("Label", &TSample::Label, &TSample::Label)
                                       .Property("ReadOnlyText", &TSample::ReadOnlyText)
                                       .Enum("Mood", "TMood", {"mdCalm", "mdBusy", "mdLoud"}, &TSample::Mood, &TSample::Mood)
                                       .Set("Flags", "TFlags", {"fA", "fB", "fC"}, &TSample::Flags, &TSample::Flags)
                                       .Color("Shade", &TSample::Shade, &TSample::Shade)
                                       .Property("Buddy", &TSample::Buddy, &TSample::Buddy)
                                       .Event("OnPing", &TSample::OnPing)
                                       .Method("Pinged", &TSample::Pinged)
                                       .Method("Keyed", &TSample::Keyed)
                                       .Message(user::WM_USER, &TSample::WMUser)
                                       .Build();
    return &info;
}

// Adds no entries of its own, so whatever is found for it by name or by message comes from
// TSample.
class TSampleChild : public TSample {
public:
    using TSample::TSample;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
};

TClass TSampleChild::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TSampleChild, TSample>("TSampleChild").Build();
    return &info;
}

TEST(ClassInfo, AncestryAndNames) {
    TSampleChild child(nullptr);
    EXPECT_EQ(child.ClassName(), "TSampleChild");
    EXPECT_EQ(child.ClassType()->Parent, TSample::StaticClass());
    EXPECT_TRUE(child.InheritsFrom(TSample::StaticClass()));
    EXPECT_TRUE(child.InheritsFrom(TComponent::StaticClass()));
    EXPECT_TRUE(child.InheritsFrom(TObject::StaticClass()));
    // The relation runs one way: a parent does not inherit from its child.
    EXPECT_FALSE(TSample::StaticClass()->InheritsFrom(TSampleChild::StaticClass()));
    EXPECT_TRUE(TFileListBox::StaticClass()->InheritsFrom(TCustomListBox::StaticClass()));
    EXPECT_TRUE(TMemo::StaticClass()->InheritsFrom(TCustomEdit::StaticClass()));
    EXPECT_FALSE(TImage::StaticClass()->InheritsFrom(TWinControl::StaticClass()));
}

// The nearest class from the given one upwards whose own table lists the message.
TEST(ClassInfo, NearestClassHandlingAMessage) {
    // An expected null means that no class up to the root lists the message.
    struct Case {
        TClass cls;
        std::uint32_t msg;
        TClass expected;
    };
    // The search starts at the class itself. TForm's own table and TCustomForm's are passed over
    // for WM_NCPAINT before TWinControl answers, whereas WM_CLOSE stops at TCustomForm. TImage has
    // no windowed ancestor, so it finds WM_PAINT in TGraphicControl and nothing for WM_NCPAINT.
    const Case cases[] = {
        {TForm::StaticClass(), user::WM_NCPAINT, TWinControl::StaticClass()},
        {TMemo::StaticClass(), user::WM_NCPAINT, TWinControl::StaticClass()},
        {TForm::StaticClass(), user::WM_CLOSE, TCustomForm::StaticClass()},
        {TImage::StaticClass(), user::WM_PAINT, TGraphicControl::StaticClass()},
        {TFileListBox::StaticClass(), user::WM_PAINT, TWinControl::StaticClass()},
        {TImage::StaticClass(), user::WM_LBUTTONDOWN, TControl::StaticClass()},
        {TForm::StaticClass(), user::WM_PRINT, nullptr},
        {TImage::StaticClass(), user::WM_NCPAINT, nullptr},
        {TSampleChild::StaticClass(), user::WM_USER, TSample::StaticClass()},
        // What a capture decides its methods by: none of the library's controls handles the
        // print request itself, the tool window alone paints its own non-client area.
        {TPanel::StaticClass(), user::WM_NCPAINT, TWinControl::StaticClass()},
        {TRichEdit::StaticClass(), user::WM_NCPAINT, TWinControl::StaticClass()},
        {TListBox::StaticClass(), user::WM_NCPAINT, TWinControl::StaticClass()},
        {TScrollBox::StaticClass(), user::WM_NCPAINT, TWinControl::StaticClass()},
        {TOleControl::StaticClass(), user::WM_NCPAINT, TWinControl::StaticClass()},
        {TToolWindow::StaticClass(), user::WM_NCPAINT, TToolWindow::StaticClass()},
        {TPanel::StaticClass(), user::WM_PRINT, nullptr},
        {TRichEdit::StaticClass(), user::WM_PRINT, nullptr},
        {TListBox::StaticClass(), user::WM_PRINT, nullptr},
        {TToolWindow::StaticClass(), user::WM_PRINT, nullptr},
        {TOleControl::StaticClass(), user::WM_PRINT, nullptr},
        {TRichEdit::StaticClass(), user::EM_FORMATRANGE, TCustomRichEdit::StaticClass()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cls->MessageHandlerClass(c.msg), c.expected) << c.cls->Name << " message " << c.msg;
}

TEST(ClassInfo, DispatchRunsTheNearestHandler) {
    TSampleChild s(nullptr);
    // The last member is the result. It starts at 0, so the 42 can only come from TSample's
    // handler, reached through the child.
    TMessage m{user::WM_USER, 0, 0, 0};
    s.Dispatch(m);
    EXPECT_EQ(m.Result, 42);
    // The result starts at 7 rather than 0, so that a default handler that cleared it would be
    // noticed.
    TMessage other{user::WM_USER + 1, 0, 0, 7};
    other.Result = 7;
    s.Dispatch(other);  // no handler: the default handler leaves it alone
    EXPECT_EQ(other.Result, 7);
}

TEST(Properties, ReadAndWriteByName) {
    TSample s(nullptr), buddy(nullptr);
    struct Case {
        const char* name;
        TValue value;
        TValue readBack;
    };
    // What is read back is the normal form and not always what was written: enumeration names get
    // their declared spelling, set members come in declared order whatever the order written, and
    // a colour name becomes its number. True and False are accepted as identifiers for a Boolean.
    const Case cases[] = {
        {"Count", TValue::Integer(-5), TValue::Integer(-5)},
        {"count", TValue::Integer(9), TValue::Integer(9)},  // names ignore case
        {"Period", TValue::Integer(4294967295), TValue::Integer(4294967295)},
        {"Period", TValue::Integer(-1), TValue::Integer(4294967295)},  // a negative 32-bit pattern
        {"Active", TValue::Ident("True"), TValue::Boolean(true)},
        {"Active", TValue::Boolean(false), TValue::Boolean(false)},
        {"Label", TValue::String("it's"), TValue::String("it's")},
        {"Mood", TValue::Ident("mdLoud"), TValue::Ident("mdLoud")},
        {"Mood", TValue::Ident("MDBUSY"), TValue::Ident("mdBusy")},
        {"Flags", TValue::Names({"fC", "fA"}), TValue::Names({"fA", "fC"})},
        {"Flags", TValue::Names({}), TValue::Names({})},
        {"Shade", TValue::Ident("clRed"), TValue::Integer(clRed)},
        {"Shade", TValue::Integer(0x123456), TValue::Integer(0x123456)},
        {"Shade", TValue::Ident("clBtnFace"), TValue::Integer(clBtnFace)},
        {"Buddy", TValue::Object(&buddy), TValue::Object(&buddy)},
        {"Buddy", TValue::Object(nullptr), TValue::Object(nullptr)},
        {"OnPing", TValue::Method(&s, "Pinged"), TValue::Method(nullptr, "Pinged")},
    };
    // All writes go to the same object in order, so after the loop each property holds the last
    // value listed for it.
    for (const Case& c : cases) {
        SetPropValue(s, c.name, c.value);
        EXPECT_EQ(GetPropValue(s, c.name), c.readBack) << c.name;
    }
    // The value read back for OnPing is compared with one that has no instance. Calling the event
    // shows that the write bound the method to s.
    s.OnPing(&s);
    EXPECT_EQ(s.pings, 1);
    EXPECT_EQ(s.Mood, TMood::mdBusy);
    EXPECT_EQ(GetPropInfo(s, "Mood")->Type(), "TMood");
    EXPECT_EQ(GetPropInfo(s, "Period")->Type(), "Cardinal");
    EXPECT_EQ(GetPropInfo(s, "Buddy")->Type(), "TSample");
    EXPECT_EQ(GetPropInfo(s, "OnPing")->Kind, TPropKind::Event);
}

TEST(Properties, BadWritesNameWhatIsWrongAndChangeNothing) {
    TSample s(nullptr);
    // Only here as an object of the wrong class for Buddy.
    TTimer timer(nullptr);
    struct Case {
        const char* name;
        TValue value;
        const char* messagePart;
    };
    // Each value fails at a different check: the name, the access, the member names, the kind of
    // value, its range, the object's class, or the method's name and parameters. 1 shifted by 40
    // needs 41 bits and cannot fit Count. In the set with fA and fZ one good member does not save
    // the write: the whole value is refused.
    const Case cases[] = {
        {"Missing", TValue::Integer(1), "TSample.Missing does not exist"},
        {"ReadOnlyText", TValue::String("x"), "read-only"},
        {"Mood", TValue::Ident("mdAngry"), "unknown member mdAngry"},
        {"Flags", TValue::Names({"fA", "fZ"}), "unknown member fZ"},
        {"Count", TValue::String("3"), "an integer is expected"},
        {"Count", TValue::Integer(std::int64_t(1) << 40), "out of range"},
        {"Active", TValue::Ident("Maybe"), "True or False"},
        {"Shade", TValue::Ident("clPlaid"), "unknown colour clPlaid"},
        {"Buddy", TValue::Object(&timer), "TTimer is not a TSample"},
        {"OnPing", TValue::Method(&s, "Nope"), "TSample.Nope not found"},
        {"OnPing", TValue::Method(&s, "Keyed"), "does not match"},
    };
    for (const Case& c : cases) {
        // A name that does not exist has no value to read, so this case gets an empty one and
        // skips the comparison after the write.
        const TValue before = GetPropInfo(s, c.name) ? GetPropValue(s, c.name) : TValue();
        try {
            SetPropValue(s, c.name, c.value);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << " accepted a bad value";
        } catch (const base::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
        }
        if (GetPropInfo(s, c.name)) {
            EXPECT_EQ(GetPropValue(s, c.name), before) << c.name;
        }
    }
    // The values for Count were refused before its setter was called, not set and put back.
    EXPECT_EQ(s.countWrites, 0);
}

TEST(Properties, DottedNamesReachSubObjects) {
    TImage image(nullptr);
    EXPECT_EQ(GetPropValue(image, "Picture").AsObject(), image.Picture());
    TForm form(nullptr);
    // The part before the dot is read as an object, and the rest is looked up in that object's
    // class. The change reaches the form's own brush, as the next line shows.
    SetPropValue(form, "Brush.Color", TValue::Ident("clLime"));
    EXPECT_EQ(form.Brush()->Color(), clLime);
    EXPECT_THROW(SetPropValue(form, "Brush.Nothing", TValue::Integer(1)), EPropertyError);
}

TEST(Properties, OrdinalValuesOfEveryKindThatHasOne) {
    TSample s(nullptr);
    s.SetCount(-7);
    s.Period = 0xFFFFFFFFu;
    s.Active = true;
    s.Mood = TMood::mdLoud;
    s.Flags = {TFlag::fA, TFlag::fC};
    s.Shade = clBtnFace;
    // Period comes out as 4294967295 and not -1, because the 64-bit result keeps its unsigned
    // value. The set of fA and fC gives 1 + 4 = 5.
    const std::pair<const char*, std::int64_t> cases[] = {{"Count", -7},   {"Period", 0xFFFFFFFF}, {"Active", 1},
                                                          {"Mood", 2},     {"Flags", 0b101},        {"Shade", clBtnFace}};
    for (auto [name, value] : cases) EXPECT_EQ(GetOrdProp(s, name), value) << name;
    // The ordinal is the stored number; it is not checked against the three names.
    s.Mood = TMood(7);
    EXPECT_EQ(GetOrdProp(s, "Mood"), 7) << "past the named members";
    s.Flags = {};
    EXPECT_EQ(GetOrdProp(s, "Flags"), 0);
    // Strings, objects and events have no ordinal and give a conversion error, while an unknown
    // name gives the general property error.
    for (const char* name : {"Label", "Buddy", "OnPing"}) EXPECT_THROW(GetOrdProp(s, name), EPropertyConvertError) << name;
    EXPECT_THROW(GetOrdProp(s, "Missing"), EPropertyError);
}

TEST(Properties, AllPropertiesListAncestorsFirst) {
    std::vector<std::string> names;
    for (const TPropInfo* p : TTimer::StaticClass()->AllProperties()) names.push_back(p->Name);
    // Name and Tag come from TComponent, the other three from TTimer. The order is part of what is
    // checked.
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Interval", "Enabled", "OnTimer"}));
}

TEST(Registry, FindsRegisteredClassesByName) {
    RegisterStandardClasses();
    RegisterClass(TSample::StaticClass());
    EXPECT_EQ(FindClass("TSample"), TSample::StaticClass());
    // Class names are found without regard to case, as property names are.
    EXPECT_EQ(FindClass("tsample"), TSample::StaticClass());
    EXPECT_EQ(FindClass("TFileListBox"), TFileListBox::StaticClass());
    // GetClass answers null for an unknown name; FindClass throws an error that names the class.
    EXPECT_EQ(GetClass("TNoSuchThing"), nullptr);
    try {
        FindClass("TNoSuchThing");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "Class TNoSuchThing not found");
    }
    // The registry outlives the test, so the sample class is taken out, and the lookup after it
    // proves that it is gone.
    UnRegisterClass(TSample::StaticClass());
    EXPECT_EQ(GetClass("TSample"), nullptr);
}

TEST(Registry, VirtualConstructorMakesTheRegisteredClassUnderItsOwner) {
    TComponent owner(nullptr);
    // The class is created through its metadata without being registered first; only the result's
    // ClassType tells which class was made. The owner counts it as its component and frees it at
    // the end.
    TComponent* made = TSampleChild::StaticClass()->Create(&owner);
    EXPECT_EQ(made->ClassType(), TSampleChild::StaticClass());
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_EQ(owner.ComponentCount(), 1);
    // Classes that cannot be made by name say so.
    EXPECT_THROW(TControlCanvas::StaticClass()->Create(&owner), EComponentError);
}

TEST(Registry, GroupsPreferTheActiveGroup) {
    // Two classes of the same name in different groups: the active group's wins.
    static const TClassInfo other = [] {
        // Filled by hand instead of by the builder: a name and a parent are enough to register and
        // find a class that is never created.
        TClassInfo i;
        i.Name = "TSampleTwin";
        i.Parent = TTimer::StaticClass();
        return i;
    }();
    static const TClassInfo mine = [] {
        TClassInfo i;
        i.Name = "TSampleTwin";
        i.Parent = TSample::StaticClass();
        return i;
    }();
    // The group has to exist before the two classes are registered. The first one descends from
    // TSample, the class that starts the group, and the other from TTimer, which lies outside it;
    // this lets both keep the same name.
    StartClassGroup(TSample::StaticClass());
    RegisterClass(&mine);
    RegisterClass(&other);
    ActivateClassGroup(TSample::StaticClass());
    EXPECT_EQ(GetClass("TSampleTwin"), &mine);
    // With no active group the preference for TSample's side is gone, and the same name now finds
    // the other class.
    ActivateClassGroup(nullptr);
    EXPECT_EQ(GetClass("TSampleTwin"), &other);
    // Both entries are removed by their address, since the name alone would not tell them apart.
    UnRegisterClass(&mine);
    UnRegisterClass(&other);
}

}  // namespace
}  // namespace vcl::test
