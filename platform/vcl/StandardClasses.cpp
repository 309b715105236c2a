// The library's own component classes in the class registry, for the form reader.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/ToolWin.h"

namespace vcl {

void RegisterStandardClasses() {
    static const bool done = [] {
        RegisterClasses({TForm::StaticClass(), TTimer::StaticClass(), TImage::StaticClass(), TEdit::StaticClass(),
                         TMemo::StaticClass(), TListBox::StaticClass(), TFileListBox::StaticClass(),
                         TToolWindow::StaticClass()});
        return true;
    }();
    (void)done;
}

}  // namespace vcl
