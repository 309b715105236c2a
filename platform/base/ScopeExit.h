#pragma once
// Runs a piece of clean-up when the scope ends, also when an exception passes. For a resource
// that has a guard of its own (platform/gdi/Guards.h, platform/user/Guards.h) use that; this is
// for the one-off undo that has none. Neither copies nor moves.
#include <exception>
#include <utility>

namespace base {

template <class F>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(F undo) : undo_(std::move(undo)) {}
    ~ScopeExit() {
        if (armed_) undo_();
    }
    // The undo will not run: the work it guarded has been handed on.
    void Release() { armed_ = false; }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F undo_;
    bool armed_ = true;
};

// Runs a last step when the scope ends, also when an exception passes, for a step that may fail
// itself (an event handler). On a normal end what the step throws goes on to the caller; when an
// exception is passing, that one goes on and what the step throws then is dropped, as only one
// error can leave a scope. Neither copies nor moves.
template <class F>
class [[nodiscard]] ScopeFinally {
public:
    explicit ScopeFinally(F last) : last_(std::move(last)), passing_(std::uncaught_exceptions()) {}
    ~ScopeFinally() noexcept(false) {
        if (std::uncaught_exceptions() == passing_) {
            last_();
            return;
        }
        try {
            last_();
        } catch (...) {
            // The error already passing is the one the caller gets.
        }
    }
    ScopeFinally(const ScopeFinally&) = delete;
    ScopeFinally& operator=(const ScopeFinally&) = delete;

private:
    F last_;
    int passing_;
};

}  // namespace base
