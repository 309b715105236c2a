/*
 * Implements the line lists on a small set of virtual primitives. The abstract list builds its
 * bulk operations (setting text, loading a file, assigning) from Clear and Add, and Add in turn
 * from Insert, so a descendant that overrides Insert takes part in all of them. Bulk changes are
 * bracketed by a nested update counter, and the stored list holds back its change notice until
 * that counter returns to zero. Sorting relies on one comparison, used both to order existing
 * lines and to find the place of a new one.
 */
#include "platform/vcl/core/Strings.h"

#include <algorithm>
#include <cstring>

#include "platform/base/ScopeExit.h"
#include "platform/kernel/Files.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/core/SysUtils.h"

namespace vcl {

namespace {
// Makes `change` one update of the list (one change notice at its end), also when it throws.
template <class Change>
void InOneUpdate(TStrings& list, Change change) {
    list.BeginUpdate();
    const base::ScopeExit end([&list] { list.EndUpdate(); });
    change();
}
}  // namespace

// For "a\n\rb" the LF closes "a", the CR closes an empty line, and the rest gives "b": three
// lines. With "a\r\nb" the pair is skipped in one step, giving two.
std::vector<std::string> SplitTextLines(std::string_view text) {
    const auto zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(text.substr(start, i - start));
        // Only CR followed by LF is one break; LF followed by CR is two.
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    // Keeps a last line that has no break; after a closing break start equals the size and nothing
    // is added.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// ---- TStrings ------------------------------------------------------------------------------

void TStrings::IndexError(int index) {
    throw EStringListError(ListIndexMessage(index));
}

// The object is fetched first because Delete drops it with the line. That call also checks the
// index before anything is changed.
void TStrings::Put(int index, const std::string& s) {
    TObject* object = GetObject(index);
    Delete(index);
    Insert(index, s);
    PutObject(index, object);
}

// The base list stores no objects: it checks the range and answers null. PutObject likewise checks
// and discards, so descendants with storage override both.
TObject* TStrings::GetObject(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return nullptr;
}

void TStrings::PutObject(int index, TObject*) {
    if (index < 0 || index >= Count()) IndexError(index);
}

int TStrings::Add(const std::string& s) {
    const int index = Count();
    Insert(index, s);
    return index;
}

// Uses the index Add returns, since a sorted list may not place the line at the end.
int TStrings::AddObject(const std::string& s, TObject* object) {
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

int TStrings::IndexOf(const std::string& s) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (Get(i) == s) return i;
    return -1;
}

std::string TStrings::Line(int index) const {
    if (index < 0 || index >= Count()) return {};
    std::string s = Get(index);
    if (s.size() > kMaxLineLength) s.resize(kMaxLineLength);
    return s;
}

// The last line gets its break too, so a trailing empty line survives a round trip: "a" and ""
// become "a\r\n\r\n", which splits back into two lines.
std::string TStrings::Text() const {
    std::string text;
    for (int i = 0, n = Count(); i < n; ++i) {
        text += Get(i);
        text += "\r\n";
    }
    return text;
}

// Clear runs before the text is split, so the view must not point into storage that Clear
// releases.
void TStrings::SetText(std::string_view text) {
    InOneUpdate(*this, [&] {
        Clear();
        for (const std::string& line : SplitTextLines(text)) Add(line);
    });
}

TClass TStrings::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TStrings, TPersistent>("TStrings").Build();
    return &info;
}

TClass TStringList::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TStringList, TStrings>("TStringList").Build();
    return &info;
}

// A zero byte in the file ends the text there, as SplitTextLines stops at it.
void TStrings::LoadFromFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = kernel::ReadWholeFile(path);
    SetText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A source that is not a string list, null included, is left to the base class.
void TStrings::Assign(const TPersistent* source) {
    const auto* list = dynamic_cast<const TStrings*>(source);
    if (!list) {
        TPersistent::Assign(source);
        return;
    }
    // Without this, Clear would empty the source before it is copied.
    if (list == this) return;
    InOneUpdate(*this, [&] {
        Clear();
        for (int i = 0, n = list->Count(); i < n; ++i) AddObject(list->Get(i), list->GetObject(i));
    });
}

// Calls nest: only the outermost pair reaches SetUpdateState, and a surplus EndUpdate is ignored.
void TStrings::BeginUpdate() {
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

// ---- TStringList ---------------------------------------------------------------------------

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
}

// Callers use only the sign, so a custom comparison may return any magnitude. The default orders
// bytes as unsigned values, putting those above 127 after ASCII.
int TStringList::CompareLines(const std::string& a, const std::string& b) const {
    if (compare_) return compare_(a, b);
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[std::size_t(index)].text;
}

void TStringList::Put(int index, const std::string& s) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    items_[std::size_t(index)].text = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[std::size_t(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index);
    items_[std::size_t(index)].object = object;
    Changed();
}

// An index equal to Count appends. On a sorted list only Add gets through, by raising
// placingSorted_ around its call.
void TStringList::Insert(int index, const std::string& s) {
    if (sorted_ && !placingSorted_) throw EStringListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count()) IndexError(index);
    items_.insert(items_.begin() + index, Item{s, nullptr});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
    // The counter is already zero when EndUpdate gets here, so Changed is free to fire.
    if (!updating) Changed();
}

// With a, b, b, c and a new b: mid 2 is b, so lo becomes 3; mid 3 is c, so hi becomes 3; the
// result is 3, behind both equal lines. The lines must already be in comparison order.
int TStringList::SortedIndexFor(const std::string& s) const {
    // Upper bound: the first line that sorts after s.
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareLines(items_[std::size_t(mid)].text, s) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int TStringList::Add(const std::string& s) {
    if (!sorted_) return TStrings::Add(s);
    const int index = SortedIndexFor(s);
    placingSorted_ = true;
    // Lowers the flag even when Insert or an OnChange handler throws; otherwise outside inserts
    // would be let in.
    const base::ScopeExit placed([this] { placingSorted_ = false; });
    Insert(index, s);
    return index;
}

// Scans linearly even when sorted, because a custom comparison may call different texts equal
// while this match is exact.
int TStringList::IndexOf(const std::string& s) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].text == s) return int(i);
    return -1;
}

// Turning sorting off leaves the order as it is. Fewer than two lines need no sort and cause no
// change notice.
void TStringList::SetSorted(bool sorted) {
    const bool sortNow = sorted && !sorted_;
    sorted_ = sorted;
    if (!sortNow || items_.size() < 2) return;
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareLines(a.text, b.text) < 0; });
    Changed();
}

void TStringList::SetCompare(CompareFunc compare) {
    compare_ = std::move(compare);
    if (sorted_) {
        // Dropped for a moment so that SetSorted sees a change from unsorted to sorted and sorts
        // again under the new comparison.
        sorted_ = false;
        SetSorted(true);
    }
}

}  // namespace vcl
