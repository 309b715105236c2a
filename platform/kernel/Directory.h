#pragma once
// The process's current directory: the real one of the operating system, so that every
// relative name the process opens (by this module, the media devices or the C library) is
// taken from the same place.
#include <string>
#include <string_view>

namespace kernel {

// The current directory as the system reports it: absolute, no closing '/' except for "/".
// Empty when it cannot be read (it was removed); GetLastError then says why.
std::string GetCurrentDirectory();

// Enters `path` (relative names from the current directory). False on failure, with the code
// (2 missing, 3 missing folder on the way, 5 no access, 267 not a folder ...) in GetLastError;
// the current directory is then unchanged.
bool SetCurrentDirectory(std::string_view path);

// As SetCurrentDirectory, raising EInOutError with the code on failure.
void ChDir(std::string_view path);

}  // namespace kernel
