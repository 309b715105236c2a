#pragma once
// Runs a piece of clean-up when the scope ends, also when an exception passes. For a resource
// that has a guard of its own (platform/gdi/Guards.h, platform/user/Guards.h) use that; this is
// for the one-off undo that has none. Neither copies nor moves.
//
// An error the undo raises goes on to the caller like any other, unless the scope is already
// being left by an error: then that first error is the one that travels on, and the undo's is
// dropped (two errors cannot travel at once).
#include <exception>
#include <utility>

namespace base {

template <class F>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(F undo) : undo_(std::move(undo)), errorsInFlight_(std::uncaught_exceptions()) {}
    ~ScopeExit() noexcept(false) {
        if (!armed_) return;
        if (std::uncaught_exceptions() == errorsInFlight_) {
            undo_();
            return;
        }
        try {
            undo_();
        } catch (...) {
        }
    }
    // The undo will not run: the work it guarded has been handed on.
    void Release() { armed_ = false; }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F undo_;
    int errorsInFlight_;
    bool armed_ = true;
};

}  // namespace base
