#pragma once
// Reading a whole file the way the component library's file stream opens one for reading:
// other readers are welcome, writers are refused. On Linux the refusal is advisory: the file is
// read under a shared flock, and a holder of an exclusive flock (a writer that locked it) makes
// the open fail with a sharing violation.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/kernel/Errors.h"

namespace kernel {

// "Cannot open file "<full path>". <system text>"; ErrorCode is the system code.
class EFOpenError : public base::Exception {
public:
    EFOpenError(std::string_view fullPath, DWORD code);
    DWORD ErrorCode;
};

// A file that opened but could not be read to its end.
class EReadError : public base::Exception {
public:
    EReadError() : base::Exception("Stream read error") {}
};

// All bytes of the file. Throws EFOpenError when it cannot be opened: missing (2, or 3 for a
// missing folder on the way), no access, a folder, a pipe or a device (5), locked by a writer
// (32); the message names the file by its full path (relative names expanded from the current
// directory).
std::vector<std::uint8_t> ReadWholeFile(std::string_view fileName);

}  // namespace kernel
