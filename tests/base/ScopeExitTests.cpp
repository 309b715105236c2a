// The one scope guard: when its undo runs, and which error travels on when the undo fails too.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/base/ScopeExit.h"

namespace {

TEST(ScopeExit, UndoesOnEveryWayOutUnlessReleased) {
    int undone = 0;
    { base::ScopeExit undo([&] { ++undone; }); }
    EXPECT_EQ(undone, 1);
    try {
        base::ScopeExit undo([&] { ++undone; });
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "work failed") << "the work's error passes on unchanged";
    }
    EXPECT_EQ(undone, 2);
    {
        base::ScopeExit undo([&] { ++undone; });
        undo.Release();
    }
    EXPECT_EQ(undone, 2);
}

TEST(ScopeExit, AFailedUndoReachesTheCallerUnlessAnotherErrorIsOnItsWay) {
    auto failingUndo = [] { throw std::runtime_error("undo failed"); };
    EXPECT_THROW({ base::ScopeExit undo(failingUndo); }, std::runtime_error);
    // The first error travels on; a runtime_error escaping here would fail the check.
    EXPECT_THROW(
        {
            base::ScopeExit undo(failingUndo);
            throw std::logic_error("work failed");
        },
        std::logic_error);
}

}  // namespace
