#pragma once
// Lists of text lines: TStrings (the abstract list a memo or list box exposes) and TStringList
// (the stored one, optionally kept sorted under a comparison of its owner's choosing), and the
// rule that turns a block of single-byte text into lines.
//
// Text is single-byte; lines never hold their line break. Every list line may carry an object
// pointer (not owned).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/vcl/core/Classes.h"

namespace vcl {

class EStringListError : public base::Exception {
public:
    using base::Exception::Exception;
};

// The longest text Line() hands out: what a reader with a 4096-character buffer gets.
inline constexpr std::size_t kMaxLineLength = 4096;

// Splits text into lines. The text ends at its first zero byte; CR LF, a lone LF and a lone CR
// each end a line (LF then CR is two breaks). A break at the very end opens no further line, so
// "a\r\n" is one line and the empty text none. Lines are not shortened here.
std::vector<std::string> SplitTextLines(std::string_view text);

class TStrings : public TPersistent {
public:
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    virtual int Count() const = 0;
    // Line i (0 <= i < Count, else EStringListError "List index out of bounds (%d)").
    virtual std::string Get(int index) const = 0;
    virtual void Put(int index, const std::string& s);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    // Adds at the end (a sorted list: at its sorted place); returns the index.
    virtual int Add(const std::string& s);
    int AddObject(const std::string& s, TObject* object);
    virtual int IndexOf(const std::string& s) const;  // exact match, -1 when absent

    std::string operator[](int index) const { return Get(index); }
    // The line for a reader that may ask past the end: the empty text there, and at most the
    // first kMaxLineLength characters of a line.
    std::string Line(int index) const;

    // Lines joined, each followed by CR LF. Setting replaces every line by SplitTextLines(text).
    std::string Text() const;
    virtual void SetText(std::string_view text);
    // Reads the whole file (its "Cannot open file" error passes on) and sets Text from it.
    void LoadFromFile(const std::string& path);

    // From another list: copies its lines and objects.
    void Assign(const TPersistent* source) override;

    // Between BeginUpdate and the matching EndUpdate a visual list may defer its repainting.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

protected:
    [[noreturn]] static void IndexError(int index);
    virtual void SetUpdateState(bool /*updating*/) {}

private:
    int updateCount_ = 0;
};

// A stored list. When Sorted, Add places a line where the comparison puts it (after any equal
// lines) by calling Insert with that index, so a subclass that watches Insert sees every
// addition; Insert called from outside a sorted list is refused. The default comparison is a
// plain byte comparison; owners that need another order set Compare before filling.
// OnChange follows every change made outside BeginUpdate/EndUpdate, and each EndUpdate.
class TStringList : public TStrings {
public:
    using CompareFunc = std::function<int(const std::string&, const std::string&)>;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    int Count() const override { return int(items_.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const std::string& s) override;
    int IndexOf(const std::string& s) const override;

    bool Sorted() const { return sorted_; }
    // Turning sorting on sorts the lines present (stably).
    void SetSorted(bool sorted);
    void SetCompare(CompareFunc compare);
    // The index a line would take in a sorted list (after equal lines).
    int SortedIndexFor(const std::string& s) const;

    TNotifyEvent OnChange;

protected:
    void SetUpdateState(bool updating) override;
    // Fires OnChange unless an update is in progress.
    virtual void Changed();

private:
    struct Item {
        std::string text;
        TObject* object = nullptr;
    };
    int CompareLines(const std::string& a, const std::string& b) const;
    void CheckIndex(int index) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    bool placingSorted_ = false;  // Add is inserting at the sorted place
    CompareFunc compare_;
};

}  // namespace vcl
