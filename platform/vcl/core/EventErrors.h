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

// For its lifetime no handler is installed, so what an event handler throws goes on to the
// code that sent the message (a capture that must put process-wide state back before any error
// box runs a message loop); the handler in force before comes back on leaving.
class [[nodiscard]] PassingEventErrors {
public:
    PassingEventErrors() : previous_(SetEventErrorHandler({})) {}
    ~PassingEventErrors() { SetEventErrorHandler(std::move(previous_)); }
    PassingEventErrors(const PassingEventErrors&) = delete;
    PassingEventErrors& operator=(const PassingEventErrors&) = delete;

private:
    TEventErrorHandler previous_;
};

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
