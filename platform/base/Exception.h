#pragma once
// Errors are exceptions that carry the system's own message text. EAbort is the silent one:
// the application's error handler drops it without showing anything.
#include <new>
#include <stdexcept>
#include <string>

namespace base {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
    explicit EOutOfMemory(const std::string& message) : Exception(message) {}
};

// The standard library's ways of failing to allocate: std::bad_alloc, and std::length_error for
// a size no container can hold. Shown to a user, they are an EOutOfMemory.
inline bool IsAllocationFailure(const std::exception& e) {
    return dynamic_cast<const std::bad_alloc*>(&e) != nullptr || dynamic_cast<const std::length_error*>(&e) != nullptr;
}
// What a user reads of an error.
inline std::string UserMessage(const std::exception& e) { return IsAllocationFailure(e) ? EOutOfMemory().Message() : e.what(); }

}  // namespace base
