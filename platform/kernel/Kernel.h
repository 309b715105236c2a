#pragma once
// The kernel services of the desktop stand-in in one include: clocks, errors, file search,
// the current directory, whole-file reading, file names and version information.
#include "platform/kernel/Clock.h"
#include "platform/kernel/Directory.h"
#include "platform/kernel/Errors.h"
#include "platform/kernel/FileSearch.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/Version.h"
