#pragma once
// Errors are exceptions that carry the system's own message text. EAbort is the silent one:
// the application's error handler drops it without showing anything.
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

}  // namespace base
