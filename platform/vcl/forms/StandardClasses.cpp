// The library's own component classes in the class registry, for the form reader.
#include "platform/vcl/controls/ComCtrls.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/FileCtrl.h"
#include "platform/vcl/controls/MPlayer.h"
#include "platform/vcl/forms/Forms.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/controls/ToolWin.h"

namespace vcl {

// Hands the class records of the stock components to RegisterClasses, so that a form reader can
// find them by name.
void RegisterStandardClasses() {
    // A static local is initialised once, even with several threads calling, so repeated calls
    // register nothing twice.
    static const bool done = [] {
        RegisterClasses({TForm::StaticClass(), TTimer::StaticClass(), TImage::StaticClass(), TEdit::StaticClass(),
                         TMemo::StaticClass(), TListBox::StaticClass(), TFileListBox::StaticClass(),
                         TToolWindow::StaticClass(), TPanel::StaticClass(), TRichEdit::StaticClass(),
                         TScrollBox::StaticClass(), TMediaPlayer::StaticClass()});
        return true;
    }();
    (void)done;
}

}  // namespace vcl
