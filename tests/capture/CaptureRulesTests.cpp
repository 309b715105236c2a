// The capture registry: the start-up table and its resulting rules, the decoding of registration
// modes, lookup by ancestry in list order, detection of open methods from the message tables, and
// the rules of a window that belongs to no control.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/Version.h"
#include "platform/user/Theme.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/controls/ToolWin.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "tests/capture/CaptureFixture.h"
#include "tests/capture/GalleryControls.h"
#include "tests/capture/NamedClass.h"

namespace capture::test {
namespace {

using namespace vcl;

// The two bodies are empty because only their addresses are compared. Two different routines let a
// test see whether the non-client and the client one were mixed up.
void PaintA(TWinControl*, gdi::HDC) {}
void PaintB(TWinControl*, gdi::HDC) {}

// Classes that exist only by name for the registry, and ones that declare the two messages
// detection looks at.
using TRichLike = TNamed<TCustomEdit, "TCustomRichEdit">;
// Has a print handler of its own but inherits its frame painting from TWinControl.
class TPrinting : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    TClass ClassType() const override { return StaticClass(); }
    static TClass StaticClass() {
        static const TClassInfo info =
            ClassInfoBuilder<TPrinting, TCustomControl>("TPrinting").Message(user::WM_PRINT, &TPrinting::Handler).Build();
        return &info;
    }
    // Empty, because detection only looks at which messages a class has registered.
    void Handler(TMessage&) {}
};
// Adds a frame painter below a class that already prints, so the print handler is the older of the
// two and cannot know this frame. The inherited Handler serves both messages: the class that
// registers each one makes the difference, not the function.
class TPrintingFramer : public TPrinting {
public:
    using TPrinting::TPrinting;
    TClass ClassType() const override { return StaticClass(); }
    static TClass StaticClass() {
        static const TClassInfo info = ClassInfoBuilder<TPrintingFramer, TPrinting>("TPrintingFramer")
                                           .Message(user::WM_NCPAINT, &TPrintingFramer::Handler)
                                           .Build();
        return &info;
    }
};
// The reverse order: TToolWindow brings the frame painter and this class adds the print handler
// below it, so the newer print handler is taken to cover the frame.
class TFramerPrinting : public TToolWindow {
public:
    using TToolWindow::TToolWindow;
    TClass ClassType() const override { return StaticClass(); }
    static TClass StaticClass() {
        static const TClassInfo info = ClassInfoBuilder<TFramerPrinting, TToolWindow>("TFramerPrinting")
                                           .Message(user::WM_PRINT, &TFramerPrinting::Handler)
                                           .Build();
        return &info;
    }
    void Handler(TMessage&) {}
};
// Not a control at all: neither message has a handler anywhere in its ancestry.
using TPlainComponent = TNamed<TComponent, "TPlainComponent">;

// Each test gets a new stage and with it a registry holding just the start-up table, so classes
// registered in one test do not reach the next.
class CaptureRules : public ::testing::Test {
protected:
    CaptureStage st;
};

// The table as registered at start-up, with visual themes on (the default) and off.
class StartupTable : public ::testing::TestWithParam<bool> {};

TEST_P(StartupTable, HoldsTheSixteenClassesLatestFirst) {
    const bool themes = GetParam();
    // A bare stage is used in place of CaptureStage, whose constructor would start the capture
    // module before the theme setting could be changed.
    const support::Stage stage(support::TestScreen(160, 120));
    // Must come before InitializeCapture, because the themed modifier is resolved as each class is
    // registered. Switching later would leave the flags as they were.
    user::SetThemeActive(themes);
    InitializeCapture();
    struct Row {
        const char* name;
        // For the edit, list control and calendar the two columns differ only in the themed bit
        // 0x00200000. The rich edit also changes its frame method, from 4 (frame) with themes to 1
        // (print) without.
        std::uint32_t themed, unthemed;
    };
    // Registration order; the list holds them the other way round.
    const Row rows[] = {
        {"TControl", 0x0C000041, 0x0C000041},           {"TWinControl", 0x0C000041, 0x0C000041},
        {"TCustomListBox", 0x0C000021, 0x0C000021},     {"TAnimate", 0x0C000021, 0x0C000021},
        {"TOleControl", 0xC8000080, 0xC8000080},        {"TCustomEdit", 0x0C200024, 0x0C000024},
        {"TCustomListControl", 0x0C200024, 0x0C000024}, {"TCommonCalendar", 0x0C200024, 0x0C000024},
        {"TCustomRichEdit", 0x0C200104, 0x0C000101},    {"TdxInplaceEdit", 0x3CC00000, 0x3CC00000},
        {"TCustomdxBarControl", 0x4E000050, 0x4E000050}, {"TCustomdxTreeList", 0x4E000050, 0x4E000050},
        {"TwwDBGrid", 0x0C000041, 0x0C000041},          {"TwwCustomMaskEdit", 0x2C000041, 0x2C000041},
        {"TwwCustomRichEdit", 0x0C000108, 0x0C000108},  {"TWPRichText", 0x0E000001, 0x0E000001},
    };
    ASSERT_EQ(CaptureRegistry->Count(), 16);
    for (int i = 0; i < 16; ++i) {
        // Index 0 of the list is the last registration, TWPRichText in rows[15], and index 15 is
        // the first, TControl. The order matters because a lookup stops at the first match.
        const Row& row = rows[15 - i];
        EXPECT_EQ(CaptureRegistry->Names(i), row.name);
        EXPECT_EQ(CaptureRegistry->Rules(i).Flags, themes ? row.themed : row.unthemed) << row.name;
    }
    // The bare stage does not finish the module, so the test does it while the stage still exists.
    // The null check shows that the pointer is cleared and not left dangling.
    FinalizeCapture();
    EXPECT_EQ(CaptureRegistry, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Themes, StartupTable, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ThemesOn" : "ThemesOff"; });

TEST_F(CaptureRules, ModesAndModifiersDecodeToRuleBits) {
    struct Case {
        std::uint32_t nonClient, client;
        // repaintAfter sets 0x40000000 and redrawAfter sets 0x80000000, whatever the two modes
        // are.
        bool repaintAfter, redrawAfter, themes;
        std::uint32_t flags;
    };
    // The flags are a sum of independent bits. For ncmPrint with cmPrint, 0x1 and 0x20 are the
    // methods and 0x04000000 and 0x08000000 enable the two sides, together 0x0C000021. A None mode
    // leaves out its side's enable bit but keeps its modifiers: in the 0xE1800000 row, buffering
    // gives 0x01000000, paint copy 0x20800000 and the two after-capture switches 0xC0000000.
    const Case cases[] = {
        {ncmNone, cmNone, false, false, true, 0},
        {ncmAuto, cmAuto, false, false, true, rcNCEnabled | rcClientEnabled},
        {ncmPrintThenNCPaint, cmPaint, false, false, true, 0x0C000042},
        {ncmPrint, cmPrint, false, false, true, 0x0C000021},
        {ncmFrame, cmOleDraw, false, false, true, 0x0C000084},
        {ncmProc, cmProc, false, false, true, 0x0C000108},
        {ncmPrintHooked, cmPaintHooked, false, false, true, 0x0C000210},
        {77, 1234, false, false, true, rcNCEnabled | rcClientEnabled},  // unknown numbers read as auto
        {ncmFrame | rmThemed, cmPrint, false, false, true, 0x0C200024},
        {ncmFrame | rmThemed, cmPrint, false, false, false, 0x0C000024},  // no themes: the modifier is dropped
        {ncmPrint | rmBuffered, cmPaint | rmBuffered, false, false, true, 0x0F000041},
        {ncmPrint | rmFocusedRepaint, cmPaint | rmFocusedRepaint, false, false, true, 0x3C000041},
        {rmPaintCopy, rmPaintCopy, false, false, true, 0x3CC00000},
        {ncmNone | rmBuffered, cmNone | rmPaintCopy, true, true, true, 0xE1800000},
        {ncmPrint, cmPaint, true, false, true, 0x4C000041},
        {ncmPrint, cmPaint, false, true, true, 0x8C000041},
        // The client side has no themed modifier: the bit stays in the number, which reads as auto.
        {ncmPrint, cmPrint | rmThemed, false, false, true, 0x0C000001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeCaptureModes(c.nonClient, c.client, c.repaintAfter, c.redrawAfter, c.themes), c.flags)
            << std::hex << c.nonClient << " " << c.client;
}

TEST_F(CaptureRules, RoutinesAreKeptOnlyWithTheProcMode) {
    // New entries go in front, so after the four registrations TNotProc is at index 0, TClientOnly
    // at 1, TNeither at 2 and TBoth at 3.
    RegisterCaptureClass("TBoth", ncmProc, cmProc, false, false, &PaintA, &PaintB);
    RegisterCaptureClass("TNeither", ncmPrint, cmPaint, false, false, &PaintA, &PaintB);
    RegisterCaptureClass("TClientOnly", ncmFrame | rmThemed, cmProc | rmBuffered, false, false, &PaintA, &PaintB);
    RegisterCaptureClass("TNotProc", ncmProc | rmBuffered, cmProc | rmThemed, false, false, &PaintA, &PaintB);
    EXPECT_EQ(CaptureRegistry->Rules(0).NonClientProc, &PaintA) << "modifiers are not part of the mode number";
    EXPECT_EQ(CaptureRegistry->Rules(0).ClientProc, nullptr) << "the client has no themed modifier: the mode is no proc";
    // With no method bit set the client part counts as open, just as if cmAuto had been given.
    EXPECT_EQ(CaptureRegistry->Rules(0).Flags & kClientMethodBits, 0u);
    EXPECT_EQ(CaptureRegistry->Rules(3).NonClientProc, &PaintA);
    EXPECT_EQ(CaptureRegistry->Rules(3).ClientProc, &PaintB);
    EXPECT_EQ(CaptureRegistry->Rules(2).NonClientProc, nullptr);
    EXPECT_EQ(CaptureRegistry->Rules(2).ClientProc, nullptr);
    EXPECT_EQ(CaptureRegistry->Rules(1).NonClientProc, nullptr);
    EXPECT_EQ(CaptureRegistry->Rules(1).ClientProc, &PaintB);
}

TEST_F(CaptureRules, ARegistrationAgainKeepsItsPlaceANewOneGoesInFront) {
    const int count = CaptureRegistry->Count();
    // The name matches without regard to case, so this replaces the rule of TWinControl and adds
    // no entry. The new flags are 0x8 and 0x100 for the two routines, 0x0C000000 for the enabled
    // sides and 0xC0000000 for repaint and redraw.
    RegisterCaptureClass("twinCONTROL", ncmProc, cmProc, true, true, &PaintA, &PaintA);
    EXPECT_EQ(CaptureRegistry->Count(), count);
    // TControl was registered first and is therefore last, at count - 1, with TWinControl just
    // before it.
    EXPECT_EQ(CaptureRegistry->Names(count - 2), "TWinControl") << "the name as first registered";
    EXPECT_EQ(CaptureRegistry->Rules(count - 2).Flags, 0xCC000108u);
    EXPECT_EQ(CaptureRegistry->Rules(count - 2).ClientProc, &PaintA);
    RegisterCaptureClass("TBrandNew", ncmPrint, cmPrint, false, false);
    EXPECT_EQ(CaptureRegistry->Count(), count + 1);
    EXPECT_EQ(CaptureRegistry->Names(0), "TBrandNew");
}

TEST_F(CaptureRules, FindRulesTakesTheFirstEntryNamingTheClassOrAnAncestor) {
    struct Case {
        TClass cls;
        std::uint32_t flags;
        const char* why;
    };
    const Case cases[] = {
        {TRichLike::StaticClass(), 0x0C200104, "the rich edit entry came later than the edit's, so it is in front"},
        {TEdit::StaticClass(), 0x0C200024, "an edit finds TCustomEdit"},
        {TMemo::StaticClass(), 0x0C200024, "so does a memo, two levels up"},
        {TListBox::StaticClass(), 0x0C200024, "a list box finds TCustomListControl, entered after TCustomListBox"},
        {TForm::StaticClass(), 0x0C000041, "a form finds TWinControl"},
        {TToolWindow::StaticClass(), 0x0C000041, "so does a tool window"},
        {TImage::StaticClass(), 0x0C000041, "a graphic control finds TControl"},
    };
    for (const Case& c : cases) {
        // A new record for each row, because a lookup without a match writes nothing and would
        // otherwise pass with the flags of the row before.
        TTERegControl rules;
        CaptureRegistry->FindRules(c.cls, rules);
        EXPECT_EQ(rules.Flags, c.flags) << c.cls->Name << ": " << c.why;
    }
    // An entry for an ancestor's name made after a more specific one hides it.
    RegisterCaptureClass("TWinControl", ncmNone, cmPrint, false, false);
    // This name is not in the start-up table, so it becomes a new entry at the front and matches
    // TPrinting's ancestor despite the lower case. cmNone leaves out the client's enable bit,
    // which gives 0x04000001.
    RegisterCaptureClass("tcustomcontrol", ncmPrint, cmNone, false, false);
    TTERegControl edit, box;
    CaptureRegistry->FindRules(TEdit::StaticClass(), edit);
    CaptureRegistry->FindRules(TPrinting::StaticClass(), box);
    EXPECT_EQ(edit.Flags, 0x0C200024u) << "TWinControl kept its place behind TCustomEdit";
    EXPECT_EQ(box.Flags, 0x04000001u) << "TCustomControl is in front of everything";
}

TEST_F(CaptureRules, FindRulesLeavesTheRecordAloneWithoutAMatch) {
    // Filled with recognisable values, so that any write would show. A caller has to put its
    // defaults in the record before the lookup, since a miss keeps them.
    TTERegControl rules(0x1234, &PaintA, &PaintB);
    CaptureRegistry->FindRules(nullptr, rules);
    EXPECT_EQ(rules.Flags, 0x1234u);
    CaptureRegistry->FindRules(TPlainComponent::StaticClass(), rules);
    EXPECT_EQ(rules.Flags, 0x1234u) << "TComponent is no control";
    EXPECT_EQ(rules.ClientProc, &PaintB);
}

TEST_F(CaptureRules, DetectMethodsFillsOnlyOpenParts) {
    struct Case {
        TClass cls;
        std::uint32_t flags, detected;
        const char* why;
    };
    // Both sides enabled with no method chosen, which is what ncmAuto and cmAuto decode to.
    constexpr std::uint32_t both = rcNCEnabled | rcClientEnabled;
    // The client part becomes a print if the class has a print handler anywhere in its ancestry,
    // else a paint. TWinControl's own frame gives rcNCFrame. Any other frame painter gives
    // rcNCPrint, with rcNCRepaint added when no print handler is at least as new as it.
    // TToolWindow has a frame painter but no print handler, so it gets print, repaint and client
    // paint.
    const Case cases[] = {
        {TTestBox::StaticClass(), both, both | rcNCFrame | rcClientPaint, "no print handler; the frame is TWinControl's"},
        {TPrinting::StaticClass(), both, both | rcNCFrame | rcClientPrint, "its own print handler; TWinControl's frame"},
        {TToolWindow::StaticClass(), both, both | rcNCPrint | rcNCRepaint | rcClientPaint,
         "paints a frame of its own that no print handler knows: repainted after"},
        {TPrintingFramer::StaticClass(), both, both | rcNCPrint | rcNCRepaint | rcClientPrint,
         "its print handler is older than its frame painter: repainted after"},
        {TFramerPrinting::StaticClass(), both, both | rcNCPrint | rcClientPrint, "prints what its frame painter draws"},
        {TPlainComponent::StaticClass(), both, both | rcNCPrint | rcClientPaint, "no handler of either message"},
        {TPrinting::StaticClass(), rcNCEnabled, rcNCEnabled | rcNCFrame, "only the non-client part is open"},
        {TPrinting::StaticClass(), rcClientEnabled | rcClientBuffered, rcClientEnabled | rcClientBuffered | rcClientPrint,
         "only the client part, modifiers kept"},
        {TPrinting::StaticClass(), 0x0C000041, 0x0C000041, "both parts have a method"},
        {TPrinting::StaticClass(), 0, 0, "neither part is painted"},
        {TPrinting::StaticClass(), 0x3CC00000, 0x3CC00000, "paint copy closes both"},
        {TPrinting::StaticClass(), both | rcClientProc, both | rcClientProc,
         "a client routine keeps the frame from being detected (it is drawn by the engine)"},
        {TPrinting::StaticClass(), both | rcNCProc, both | rcNCProc | rcClientPrint,
         "a frame routine closes its part: detection would put a print before it"},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectMethods(c.cls, c.flags), c.detected) << c.cls->Name << ": " << c.why;
    // Without a class there are no message tables to look at, and the flags come back unchanged.
    EXPECT_EQ(DetectMethods(nullptr, both), both);
}

TEST_F(CaptureRules, AutoClientModeOfARegisteredClassIsDetected) {
    // TWPRichText's rule leaves the client method open.
    RegisterCaptureClass("TPrinting", ncmPrint, cmAuto | rmBuffered, false, false);
    // Both classes are registered with the same modes, so any difference in the results comes from
    // detection.
    RegisterCaptureClass("TTestBox", ncmPrint, cmAuto | rmBuffered, false, false);
    TForm* form = st.MakeForm({0, 0, 100, 100});
    auto* printing = AddControl<TPrinting>(form, {0, 0, 10, 10});
    auto* painting = AddControl<TTestBox>(form, {0, 0, 10, 10});
    TTERegControl a, b;
    GetCaptureRules(printing, a);
    GetCaptureRules(painting, b);
    // 0x0C000000 enables both sides, 0x02000000 is the client's buffering and 0x1 the frame's
    // print. Detection adds only the client method: 0x20 (print) here and 0x40 (paint) for the
    // other box.
    EXPECT_EQ(a.Flags, 0x0E000021u);
    EXPECT_EQ(b.Flags, 0x0E000041u);
}

TEST_F(CaptureRules, AWindowOfNoControlPrintsItsFrameAndPaintsItsClientUnmarked) {
    // The flags start at 0 and the routines are set, so the checks can tell which fields are
    // written.
    TTERegControl rules(0, &PaintA, &PaintB);
    GetCaptureRules(nullptr, rules);
    // Both sides are enabled, with print (0x1) for the frame and paint (0x40) for the client.
    // Neither after-capture bit is set, so nothing is asked to repaint afterwards.
    EXPECT_EQ(rules.Flags, 0x0C000041u);
    EXPECT_EQ(rules.NonClientProc, &PaintA) << "the routines are left as they were";
}

TEST_F(CaptureRules, RichEditLibraryVersionComesFromItsVersionResource) {
    EXPECT_EQ(FileMajorVersion("RICHED32.DLL"), 5);
    // A full path in another letter case finds the same module as the bare name.
    EXPECT_EQ(FileMajorVersion("C:/Windows/System32/riched32.dll"), 5);
    // An unknown library gives 0, which is lower than any real major version.
    EXPECT_EQ(FileMajorVersion("NOSUCH.DLL"), 0);
    // The changed version holds until the end of this test. Reading 4 after the earlier 5 also
    // shows that the version is looked up on each call and not remembered.
    const kernel::ModuleVersionScope older("RICHED32.DLL", {4, 0, 993, 4});
    EXPECT_EQ(FileMajorVersion("RICHED32.DLL"), 4);
}

TEST_F(CaptureRules, CopyFromTakesAllThreeFields) {
    // Different values in all three fields, so a missed field or two swapped routines would fail a
    // check.
    const TTERegControl source(0xABCD, &PaintA, &PaintB);
    TTERegControl copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Flags, 0xABCDu);
    EXPECT_EQ(copy.NonClientProc, &PaintA);
    EXPECT_EQ(copy.ClientProc, &PaintB);
}

}  // namespace
}  // namespace capture::test
