#pragma once
// The file list's half that is not a control: the order names are kept in, and listing a folder
// into a sorted list the way the file list box does it. The list box (a control of its own)
// holds the entries and the selection; this file knows how they are found and ordered.
//
// Order: the user's collation (LC_ALL, then LC_COLLATE, then LANG; "C", "POSIX" or nothing
// give the root collation) as a word sort, letter case ignored but accents counted, punctuation
// before digits before letters, digits compared one by one as characters ("10" before "9"),
// except the hyphen and the apostrophe, which weigh no more than letter case ("co-op" and
// "co'op" sort beside "coop"). Names equal under
// it are ordered case-sensitively and at last bytewise, so the order is total and a listing
// comes out the same whatever order the folder returns its entries in.
#include <memory>
#include <string>
#include <string_view>

#include "platform/vcl/core/Sets.h"
#include "platform/vcl/core/Strings.h"

namespace vcl {

enum class TFileAttr { ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal };
using TFileType = TSet<TFileAttr>;
inline constexpr TFileType kAllFileTypes{TFileAttr::ftReadOnly, TFileAttr::ftHidden, TFileAttr::ftSystem,
                                         TFileAttr::ftVolumeID, TFileAttr::ftDirectory, TFileAttr::ftArchive,
                                         TFileAttr::ftNormal};

// A collation for one locale name ("de_DE.UTF-8", "sv", "" for root). Names are UTF-8 (bytes
// that are not well-formed compare as replacement characters, then bytewise).
class FileNameOrder {
public:
    explicit FileNameOrder(std::string_view locale);
    ~FileNameOrder();
    FileNameOrder(const FileNameOrder&) = delete;
    FileNameOrder& operator=(const FileNameOrder&) = delete;

    // <0, 0 (only for identical names) or >0.
    int Compare(std::string_view a, std::string_view b) const;
    const std::string& Locale() const { return locale_; }

    // The ICU locale name a POSIX locale string stands for ("en_US.UTF-8" -> "en_US").
    static std::string IcuLocaleFor(std::string_view posixLocale);
    // The locale the environment asks for (see above).
    static std::string EnvironmentLocale();

private:
    struct Collators;
    std::string locale_;
    std::unique_ptr<Collators> collators_;
};

// The order of the user's locale, made at first use.
const FileNameOrder& UserFileNameOrder();
int CompareFileNames(std::string_view a, std::string_view b);

// Enters `folder` and lists it into `entries` (see FillFileList). If the folder can't be
// entered, raises kernel::EInOutError with the system's code and changes nothing. Returns the
// list folder: the current directory as the system reports it once inside. The process stays
// in the folder.
std::string ListFolder(std::string_view folder, std::string_view mask, TFileType types, TStringList& entries);

// Clears `entries`, makes it a sorted list in UserFileNameOrder, enters `listFolder` and adds
// every name there matching one of the ';'-separated patterns of `mask` (case ignored) and one
// of `types`: folders as "[name]", files by name. "." and ".." are never listed.
void FillFileList(const std::string& listFolder, std::string_view mask, TFileType types, TStringList& entries);

// The full path of a list entry: folder, a '/' unless the folder ends in one, the entry.
// Empty for an empty entry (nothing selected).
std::string FileListPath(std::string_view listFolder, std::string_view entry);

}  // namespace vcl
