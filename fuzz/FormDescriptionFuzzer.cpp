// The form description reader on the show's own form class: any text parsed, and what parses
// read into a TForm1 (the description's root class taken as TForm1) with the show's component
// classes registered, on a small headless screen. The reader's errors (EReadError, and the
// base::Exception of a property that refuses its value) are answers; a crash, a sanitizer
// report, another exception or a hang is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Unit1.h"
#include "capture/teRender.h"
#include "effects/teBlend.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/user/Desktop.h"
#include "platform/vcl/core/FormReader.h"
#include "platform/vcl/forms/Forms.h"
#include "transitions/TransEff.h"

namespace {

// Made once and kept to the end of the process, as the program keeps them for its run.
struct World {
    World() : host(Screen()), desktop(host) {
        capture::InitializeCapture();
        transitions::InitializeTransitions();
        effects::InitializeBlend();
    }
    static host::ScreenSpec Screen() {
        host::ScreenSpec s;
        s.width = 64;
        s.height = 48;
        return s;
    }
    host::HeadlessHost host;
    user::Desktop desktop;
    vcl::TApplication application;
    vcl::TScreen screen;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vcl::TFormNode root;
    try {
        root = vcl::ParseFormDescription(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const vcl::EReadError&) {
        return 0;
    }
    root.className = "TForm1";
    app::TForm1 form(nullptr);
    try {
        vcl::TReader(std::move(root)).ReadRootComponent(&form);
    } catch (const base::Exception&) {
    }
    return 0;
}
