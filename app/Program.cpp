#include "app/Program.h"

#include "app/Unit1.h"
#include "platform/user/Desktop.h"
#include "platform/vcl/Forms.h"

namespace app {

int RunSlideshow(host::Host& host, const RunObserver& observer) {
    user::Desktop desktop(host);
    ResetProgramState();
    vcl::RegisterFormDescription("TForm1", kUnit1Description);
    {
        vcl::TApplication application;
        vcl::TScreen screen;
        application.Initialize();
        application.CreateForm(TForm1::StaticClass(), Form1);
        if (observer.afterCreate) observer.afterCreate();
        application.Run();
        if (observer.beforeShutdown) observer.beforeShutdown();
    }
    Form1 = nullptr;
    return 0;
}

}  // namespace app
