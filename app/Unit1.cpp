#include "app/Unit1.h"

#include "platform/kernel/FileSearch.h"
#include "platform/kernel/Paths.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/core/SysUtils.h"

namespace app {

std::string AppFolder;
std::int32_t IntervalLine = 0;
TForm1* Form1 = nullptr;

void ResetProgramState() {
    AppFolder.clear();
    IntervalLine = 0;
}

vcl::TClass TForm1::StaticClass() {
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TForm1, vcl::TForm>("TForm1")
                                            .Field("Image1", &TForm1::Image1)
                                            .Field("FileListBox1", &TForm1::FileListBox1)
                                            .Field("Memo1", &TForm1::Memo1)
                                            .Field("Timer1", &TForm1::Timer1)
                                            .Field("mp", &TForm1::mp)
                                            .Field("mp1", &TForm1::mp1)
                                            .Field("TransitionList1", &TForm1::TransitionList1)
                                            .Field("Transition1", &TForm1::Transition1)
                                            .Method("FormCreate", &TForm1::FormCreate)
                                            .Method("Timer1Timer", &TForm1::Timer1Timer)
                                            .Method("FormKeyDown", &TForm1::FormKeyDown)
                                            .Build();
    return &info;
}

std::string TForm1::OptionsLine(std::int32_t index) const { return Memo1->Lines()->Line(index); }

void TForm1::ReadStartupOptions() {
    try {
        Memo1->Lines()->LoadFromFile(AppFolder + "Data/" + "Options.opt");
        Transition1->SetMilliseconds(vcl::StrToInt(OptionsLine(1)));
        Timer1->SetInterval(std::uint32_t(vcl::StrToInt(OptionsLine(3))));
        IntervalLine = 4;
    } catch (...) {
        // Options are optional: whatever was set before the failure stays.
    }
}

void TForm1::FormCreate(vcl::TObject*) {
    AppFolder = kernel::ExtractFilePath(kernel::GetModuleFileName());
    // The form paints all of itself: invalidating it must not erase first.
    SetControlStyle(ControlStyle() + vcl::TControlStyle{vcl::TControlStyleFlag::csOpaque});
    SetTop(0);
    SetLeft(0);
    SetWidth(user::GetSystemMetrics(user::SM_CXSCREEN));
    SetHeight(user::GetSystemMetrics(user::SM_CYSCREEN));
    FileListBox1->SetDirectory(AppFolder + "Data");
    ReadStartupOptions();
    Image1->SetCursor(vcl::crNone);
    if (FileListBox1->Count() == 0) {
        Close();
    } else {
        FileListBox1->SetItemIndex(0);
        Image1->Picture()->LoadFromFile(FileListBox1->FileName());
        Timer1->SetEnabled(true);
    }
    StartMusic();
}

void TForm1::StartMusic() {
    // Every kind of entry counts, folders too: one named *.mp3 fails at its open, as it should.
    kernel::TSearchRec found;
    if (kernel::FindFirst(AppFolder + "Data/*.mp3", kernel::faAnyFile, found) == 0) {
        mp->SetFileName(found.Name);
        mp->Open();
        mp->Play();
    }
    if (kernel::FindNext(found) == 0) {
        mp1->SetFileName(found.Name);
        mp1->Open();
        mp1->Play();
    }
    kernel::FindClose(found);
}

void TForm1::ShowSelectedSlide() {
    // The old look is frozen before the load, so the new picture shows only through the fade.
    const base::RECT client{0, 0, ClientWidth(), ClientHeight()};
    Transition1->PrepareTransition(this, client);
    // A load that fails leaves the old look frozen until the next tick fades from it.
    Image1->Picture()->LoadFromFile(FileListBox1->FileName());
    // Not prepared (the window is not visible): the new picture shows at the next repaint.
    if (Transition1->Prepared) Transition1->RunTransition();
}

void TForm1::Timer1Timer(vcl::TObject*) {
    const int i = FileListBox1->ItemIndex();
    if (i + 1 < FileListBox1->Count()) {
        try {
            Timer1->SetInterval(std::uint32_t(vcl::StrToInt(OptionsLine(IntervalLine))));
            IntervalLine = IntervalLine + 1;
        } catch (...) {
            // A line that gives no number keeps the interval in force, and is read again next time.
        }
        FileListBox1->SetItemIndex(FileListBox1->ItemIndex() + 1);
        ShowSelectedSlide();
    } else {
        Close();
    }
    Timer1->SetEnabled(false);
    Timer1->SetEnabled(true);
}

void TForm1::FormKeyDown(vcl::TObject*, std::uint16_t& key, vcl::TShiftState) {
    if (key == 27) Close();
}

}  // namespace app
