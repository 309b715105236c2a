/*
 * One function-local static holds the process-wide handler: it exists from first use, installing
 * swaps it, and reporting calls it or rethrows.
 */
#include "platform/vcl/core/EventErrors.h"

#include <exception>

namespace vcl {

namespace {
TEventErrorHandler& Installed() {
    static TEventErrorHandler handler;
    return handler;
}
}  // namespace

TEventErrorHandler SetEventErrorHandler(TEventErrorHandler handler) {
    return std::exchange(Installed(), std::move(handler));
}

void HandleEventError(TObject* sender) {
    if (!Installed()) throw;
    Installed()(sender);
}

}  // namespace vcl
