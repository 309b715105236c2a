#pragma once
// The slideshow's one window: TForm1 and its three handlers, which are the whole control flow.
// FormCreate fills the screen, lists the slides, reads the options, shows slide 1 and starts the
// first two MP3 files of Data at once;
// Timer1Timer moves to the next slide (or ends the show after the last); FormKeyDown ends it on
// Esc. The form and its parts come from Unit1.dfm.
#include <cstdint>
#include <string>

#include "effects/teBlend.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/FileCtrl.h"
#include "platform/vcl/controls/MPlayer.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "transitions/TransEff.h"

namespace app {

// Program-wide values, set by the start-up and the ticks; reset by ResetProgramState.
// AppFolder: the executable's folder with its closing '/'. IntervalLine: the options line the
// next slide change reads.
extern std::string AppFolder;
extern std::int32_t IntervalLine;
void ResetProgramState();

class TForm1 : public vcl::TForm {
public:
    explicit TForm1(vcl::TComponent* owner) : vcl::TForm(owner) {}
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    vcl::TImage* Image1 = nullptr;
    vcl::TFileListBox* FileListBox1 = nullptr;
    vcl::TMemo* Memo1 = nullptr;
    vcl::TTimer* Timer1 = nullptr;
    // The two background tracks, each played once; they stop when the form goes.
    vcl::TMediaPlayer* mp = nullptr;
    vcl::TMediaPlayer* mp1 = nullptr;
    transitions::TTransitionList* TransitionList1 = nullptr;
    // The cross-fade; its Milliseconds (1000 in the description) is replaced by options line 1
    // when that holds a number, sign included.
    effects::TBlendTransition* Transition1 = nullptr;

    void FormCreate(vcl::TObject* sender);
    void Timer1Timer(vcl::TObject* sender);
    void FormKeyDown(vcl::TObject* sender, std::uint16_t& key, vcl::TShiftState shift);

private:
    // The options step of the start-up: silent on any error, which ends it where it happened.
    void ReadStartupOptions();
    // The last step of the start-up: the first match of Data/*.mp3 on mp, the next on mp1. An open
    // that fails raises its error out of the start-up, and then mp1 is left alone.
    void StartMusic();
    // The change to the selected slide, cross-faded from the window's look: the one place a
    // slide is put on screen after slide 1.
    void ShowSelectedSlide();
    // Options line i (empty past the end).
    std::string OptionsLine(std::int32_t index) const;
};

extern TForm1* Form1;

// The form description (Unit1.dfm), made part of the program at build time.
extern const char* const kUnit1Description;

}  // namespace app
