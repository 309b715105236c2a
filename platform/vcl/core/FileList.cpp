#include "platform/vcl/core/FileList.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <cstring>

#include "platform/kernel/Directory.h"
#include "platform/kernel/Errors.h"
#include "platform/kernel/FileSearch.h"

namespace vcl {

// Two strengths of the same collation: the primary order (case ignored) and the tie-break.
struct FileNameOrder::Collators {
    std::unique_ptr<icu::Collator> caseless;
    std::unique_ptr<icu::Collator> cased;
};

namespace {

// The list control's word sort: the hyphen and the apostrophe weigh only as much as letter case
// ("co-op" sorts beside "coop"), while every other punctuation mark, "[" of a folder entry
// included, keeps its full weight before digits and letters. In ICU terms they are made
// secondary ignorable: their only weight is a tertiary one. ('' is an apostrophe in ICU rules.)
constexpr char16_t kWordSortRules[] = u"&[last secondary ignorable]<<<'-'<<<''";

std::unique_ptr<icu::Collator> TailoredForWordSort(std::unique_ptr<icu::Collator> base) {
    const auto* rules = dynamic_cast<const icu::RuleBasedCollator*>(base.get());
    if (!rules) return base;
    UErrorCode status = U_ZERO_ERROR;
    auto tailored = std::make_unique<icu::RuleBasedCollator>(rules->getRules() + icu::UnicodeString(kWordSortRules), status);
    return U_SUCCESS(status) ? std::move(tailored) : std::move(base);
}

// The word-sort collation of a locale at tertiary strength (root when the locale has none).
std::unique_ptr<icu::Collator> MakeCollator(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = locale.empty() ? icu::Locale::getRoot() : icu::Locale(locale.c_str());
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(loc, status));
    if (U_FAILURE(status) || !c) {
        status = U_ZERO_ERROR;
        c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (U_FAILURE(status) || !c) return nullptr;
    c = TailoredForWordSort(std::move(c));
    c->setStrength(icu::Collator::TERTIARY);
    // Punctuation and spaces must count (they sort before digits), and digits stay characters.
    c->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
    c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_OFF, status);
    return c;
}

// The same collation ignoring letter case; a copy, as building a tailoring is what costs.
std::unique_ptr<icu::Collator> Caseless(const icu::Collator* cased) {
    if (!cased) return nullptr;
    std::unique_ptr<icu::Collator> c(cased->clone());
    if (c) c->setStrength(icu::Collator::SECONDARY);
    return c;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

FileNameOrder::FileNameOrder(std::string_view locale)
    : locale_(IcuLocaleFor(locale)), collators_(std::make_unique<Collators>()) {
    collators_->cased = MakeCollator(locale_);
    collators_->caseless = Caseless(collators_->cased.get());
}

FileNameOrder::~FileNameOrder() = default;

int FileNameOrder::Compare(std::string_view a, std::string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece pa(a.data(), int32_t(a.size()));
    const icu::StringPiece pb(b.data(), int32_t(b.size()));
    for (const auto* c : {collators_->caseless.get(), collators_->cased.get()}) {
        if (!c) continue;
        const UCollationResult r = c->compareUTF8(pa, pb, status);
        if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
        status = U_ZERO_ERROR;
    }
    const std::size_t n = std::min(a.size(), b.size());
    const int r = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (r != 0) return Sign(r);
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string FileNameOrder::IcuLocaleFor(std::string_view posix) {
    std::string s(posix.substr(0, posix.find_first_of(".@")));
    if (s == "C" || s == "POSIX") s.clear();
    return s;
}

std::string FileNameOrder::EnvironmentLocale() {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return {};
}

const FileNameOrder& UserFileNameOrder() {
    static const FileNameOrder order(FileNameOrder::EnvironmentLocale());
    return order;
}

int CompareFileNames(std::string_view a, std::string_view b) { return UserFileNameOrder().Compare(a, b); }

std::string FileListPath(std::string_view listFolder, std::string_view entry) {
    if (entry.empty()) return {};
    std::string path(listFolder);
    if (path.empty() || path.back() != '/') path += '/';
    path += entry;
    return path;
}

namespace {

int AttributeMask(TFileType types) {
    int mask = 0;
    if (types.Contains(TFileAttr::ftReadOnly)) mask |= kernel::faReadOnly;
    if (types.Contains(TFileAttr::ftHidden)) mask |= kernel::faHidden;
    if (types.Contains(TFileAttr::ftSystem)) mask |= kernel::faSysFile;
    if (types.Contains(TFileAttr::ftVolumeID)) mask |= kernel::faVolumeID;
    if (types.Contains(TFileAttr::ftDirectory)) mask |= kernel::faDirectory;
    if (types.Contains(TFileAttr::ftArchive)) mask |= kernel::faArchive;
    return mask;
}

// Whether a found entry is one of the kinds asked for. The search has already refused hidden,
// system and folder entries the mask lacks; a plain file without ftNormal needs one of the
// other asked-for bits.
bool Wanted(const kernel::TSearchRec& rec, TFileType types, int mask) {
    if (rec.Attr & kernel::faDirectory) return types.Contains(TFileAttr::ftDirectory);
    if (types.Contains(TFileAttr::ftNormal)) return true;
    return (rec.Attr & mask & ~kernel::faDirectory) != 0;
}

}  // namespace

void FillFileList(const std::string& listFolder, std::string_view mask, TFileType types, TStringList& entries) {
    entries.Clear();
    entries.SetCompare([](const std::string& a, const std::string& b) { return CompareFileNames(a, b); });
    entries.SetSorted(true);
    kernel::ChDir(listFolder);
    const int attrMask = AttributeMask(types);
    std::size_t start = 0;
    while (start <= mask.size()) {
        std::size_t end = mask.find(';', start);
        if (end == std::string_view::npos) end = mask.size();
        const std::string_view pattern = mask.substr(start, end - start);
        start = end + 1;
        if (pattern.empty()) continue;
        kernel::TSearchRec rec;
        for (int r = kernel::FindFirst(pattern, attrMask, rec); r == 0; r = kernel::FindNext(rec)) {
            if (rec.Name == "." || rec.Name == "..") continue;
            if (!Wanted(rec, types, attrMask)) continue;
            entries.Add((rec.Attr & kernel::faDirectory) ? "[" + rec.Name + "]" : rec.Name);
        }
        kernel::FindClose(rec);
    }
}

std::string ListFolder(std::string_view folder, std::string_view mask, TFileType types, TStringList& entries) {
    if (!kernel::SetCurrentDirectory(folder)) throw kernel::EInOutError(kernel::GetLastError());
    std::string listFolder = kernel::GetCurrentDirectory();
    FillFileList(listFolder, mask, types, entries);
    return listFolder;
}

}  // namespace vcl
