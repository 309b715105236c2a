#pragma once
// Runs a piece of clean-up when the scope ends, also when an exception passes. For a resource
// that has a guard of its own (platform/gdi/Guards.h, platform/user/Guards.h) use that; this is
// for the one-off undo that has none. Neither copies nor moves.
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

}  // namespace base
