#pragma once
// Text and list controls: TCustomEdit / TEdit (one line), TCustomMemo / TMemo (lines) and
// TCustomListBox / TListBox. Each is a real window of its own class; it paints its text plainly
// with the desktop's font (good enough for hidden controls and for captures to have pixels).
// With a single border style it has a client edge (WS_EX_CLIENTEDGE, or WS_BORDER without
// Ctl3D), which shows as the themed border while themes are on.
#include <memory>
#include <string>

#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/core/Strings.h"

namespace vcl {

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* owner);
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    // The published Text: the line of an edit, all lines of a memo.
    std::string EditText() const { return Text(); }
    void SetEditText(const std::string& s) { SetText(s); }

protected:
    void CreateParams(TCreateParams& params) override;
    void PaintWindow(gdi::HDC dc) override;
    bool ThemedBorder() const override { return true; }
    // The lines the control shows.
    virtual std::vector<std::string> DisplayLines() const;

private:
    TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
    bool readOnly_ = false;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
};

class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    // The lines; loading text into them follows the text-to-lines rule of TStrings.
    TStrings* Lines() const;
    void SetLines(TStrings* lines);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);

    std::string Text() const override;
    void SetText(const std::string& s) override;

protected:
    void CreateParams(TCreateParams& params) override;
    std::vector<std::string> DisplayLines() const override;
    // After the lines changed (once at the end of an update): the control repaints.
    virtual void LinesChanged() { Invalidate(); }

private:
    class MemoStrings;
    std::unique_ptr<MemoStrings> lines_;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
};

class TMemo : public TCustomMemo {
public:
    explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
};

// Edit-control styles the memo's window carries.
using user::ES_AUTOHSCROLL;
using user::ES_AUTOVSCROLL;
using user::ES_MULTILINE;
using user::ES_READONLY;

// The list controls' common ancestors. A list field looks like an edit field: with themes on its
// client edge is the themed border.
class TCustomListControl : public TWinControl {
public:
    explicit TCustomListControl(TComponent* owner) : TWinControl(owner) {}
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

protected:
    bool ThemedBorder() const override { return true; }
};

class TCustomMultiSelectListControl : public TCustomListControl {
public:
    explicit TCustomMultiSelectListControl(TComponent* owner) : TCustomListControl(owner) {}
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
};

class TCustomListBox : public TCustomMultiSelectListControl {
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    virtual TStrings* Items() const;
    void SetItems(TStrings* items);
    virtual int Count() const { return Items()->Count(); }
    // -1 (none) or 0 .. Count-1; any other value selects nothing, as the list window does.
    int ItemIndex() const { return itemIndex_; }
    virtual void SetItemIndex(int index);
    bool Sorted() const;
    void SetSorted(bool v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int h) { itemHeight_ = h > 0 ? h : 1; }

protected:
    void CreateParams(TCreateParams& params) override;
    void PaintWindow(gdi::HDC dc) override;
    // The list the control shows (subclasses may hand in their own).
    TStringList& ItemList() const;

private:
    class ListStrings;
    std::unique_ptr<ListStrings> items_;
    int itemIndex_ = -1;
    TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
    int itemHeight_ = 13;
};

class TListBox : public TCustomListBox {
public:
    explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
};

}  // namespace vcl
