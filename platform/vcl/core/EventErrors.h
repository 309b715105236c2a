#pragma once
// Where an exception that leaves an event handler goes. While an application is current it
// installs its handler here (the standard error box, or its OnException); with none installed the
// exception goes on to the caller. Every dispatch of an event reports through this one place.
#include <functional>
#include <utility>

namespace vcl {

class TObject;

using TEventErrorHandler = std::function<void(TObject* sender)>;

// Installs `handler` (empty: none) and returns the one it replaces, so holders can nest.
TEventErrorHandler SetEventErrorHandler(TEventErrorHandler handler);

// Inside a catch block only: hands the exception in flight to the installed handler, or
// rethrows it when there is none.
void HandleEventError(TObject* sender);

// Runs `handler`; what it throws is reported as HandleEventError does.
template <class F>
void CallReportingErrors(TObject* sender, F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (...) {
        HandleEventError(sender);
    }
}

}  // namespace vcl
