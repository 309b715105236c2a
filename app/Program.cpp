#include "app/Program.h"

#include "app/Unit1.h"
#include "capture/teRender.h"
#include "effects/teBlend.h"
#include "platform/user/Desktop.h"
#include "platform/vcl/forms/Forms.h"
#include "transitions/FlickerFree.h"

namespace app {

namespace {

// The engine's modules start before any form exists, in dependency order, and their
// process-wide objects go after the form and its parts.
class EngineModules {
public:
    EngineModules() {
        capture::InitializeCapture();  // measures the screen once
        transitions::InitializeTransitions();
        effects::InitializeBlend();
    }
    ~EngineModules() {
        transitions::FinalizeTransitions();
        capture::FinalizeCapture();
    }
    EngineModules(const EngineModules&) = delete;
    EngineModules& operator=(const EngineModules&) = delete;
};

}  // namespace

int RunSlideshow(host::Host& host, const RunObserver& observer) {
    user::Desktop desktop(host);
    EngineModules modules;
    ResetProgramState();
    vcl::RegisterFormDescription("TForm1", kUnit1Description);
    {
        vcl::TApplication application;
        vcl::TScreen screen;
        application.Initialize();
        application.CreateForm(TForm1::StaticClass(), Form1);
        if (Form1 && Form1->Transition1) Form1->Transition1->FrameObserver = observer.framePresented;
        if (observer.afterCreate) observer.afterCreate();
        application.Run();
        if (observer.beforeShutdown) observer.beforeShutdown();
    }
    Form1 = nullptr;
    return 0;
}

}  // namespace app
