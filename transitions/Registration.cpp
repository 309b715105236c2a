// The framework's class registration, start-up and shutdown.
#include <algorithm>

#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/core/Classes.h"
#include "transitions/FlickerFree.h"
#include "transitions/TransEff.h"

namespace transitions {

namespace {
std::vector<vcl::TClass>& Registered() {
    // Created on first use, so a registration made during static initialisation finds a working
    // list.
    static std::vector<vcl::TClass> classes;
    return classes;
}
}  // namespace

void RegisterTransitionEffect(vcl::TClass effectClass) {
    auto& classes = Registered();
    // Registering a class twice keeps one entry in its first position; the group and class
    // registrations below are still repeated.
    if (std::find(classes.begin(), classes.end(), effectClass) == classes.end()) classes.push_back(effectClass);
    vcl::StartClassGroup(vcl::TControl::StaticClass());
    vcl::ActivateClassGroup(vcl::TControl::StaticClass());
    vcl::GroupDescendentsWith(effectClass, vcl::TControl::StaticClass());
    vcl::RegisterClass(effectClass);
}

// A reference to the live list: a later registration can invalidate iterators into it.
const std::vector<vcl::TClass>& RegisteredTransitions() { return Registered(); }

void InitializeTransitions() {
    // Form descriptions hold the list by class name.
    vcl::RegisterClass(TTransitionList::StaticClass());
    RegisterTransitionEffect(TFlickerFreeTransition::StaticClass());
    // Has no owner to free it, so FinalizeTransitions must.
    FlickerFreeTransition = new TFlickerFreeTransition(nullptr);
    FlickerFreeTransition->FlickerFreeWhenDisabled = true;
    TransitionsDisabled = false;
    TransitionPrepared = false;
}

void FinalizeTransitions() {
    delete FlickerFreeTransition;
    FlickerFreeTransition = nullptr;
    // Empties only the framework's own list; the registrations made with vcl are not withdrawn
    // here.
    Registered().clear();
}

}  // namespace transitions
