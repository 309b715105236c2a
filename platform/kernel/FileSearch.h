#pragma once
// File search in the component library's shape: FindFirst / FindNext / FindClose over one
// folder, with a wildcard pattern and an attribute mask.
//
// The pattern is a path (absolute, or relative to the current directory) whose last component
// may hold '*' and '?'; names match it without regard to letter case (MatchesPattern). Entries
// come in the folder's own order, not sorted. Attributes are made up from the file: folders faDirectory,
// dot-names (other than "." and "..") faHidden, no owner write permission faReadOnly, regular
// files faArchive, anything that is neither file nor folder faSysFile. An entry is returned
// unless it has a faHidden, faSysFile, faDirectory or faVolumeID bit that the mask lacks.
//
// A TSearchRec holds its open search; FindClose (or the last copy going away) ends it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/Errors.h"

namespace kernel {

inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

struct SearchState;

struct TSearchRec {
    std::string Name;       // bare name as the file system stores it
    int Attr = 0;           // fa* bits
    std::int64_t Size = 0;  // bytes; 0 for folders
    std::int32_t Time = 0;  // last write, local time, packed as DOS date (high word) and time

    std::shared_ptr<SearchState> State;  // the open search; empty once closed
};

// 0 and the first entry in `rec`, or the error code: 2 (ERROR_FILE_NOT_FOUND) when the folder
// has no matching name, 18 (ERROR_NO_MORE_FILES) when names match but the mask excludes them
// all, 3 when the folder does not exist (or a component on the way is a file), 123 for
// wildcards before the last component, 5 when the folder cannot be read; an empty last
// component ("dir/") matches nothing (2). On failure `rec` holds no open search.
int FindFirst(std::string_view pattern, int attrMask, TSearchRec& rec);
// 0 and the next entry, or 18 (ERROR_NO_MORE_FILES) at the end.
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// The pattern match FindFirst applies to one name (no folder part): '*' any run, '?' one
// character (none where the name is at a '.' or its end), letter case ignored (UTF-8, simple
// case mapping). A trailing ".*" also matches names without an extension ("*.*" matches every
// name), a trailing '.' asks for names without one. "." and ".." match only "*" and "*.*".
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace kernel
