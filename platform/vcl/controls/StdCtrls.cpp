/*
 * Edit, memo and list box controls that hold their text themselves and paint it line by line. The
 * memo and the list box keep their lines in a ControlStrings list, which reports changes back to
 * its control: the memo answers with LinesChanged, the list box with a repaint. Painting runs from
 * PaintWindow through DrawLines, and a memo joins in by overriding DisplayLines. Settings that
 * live in the window style, such as borders, wrapping and scroll bars, recreate the window so that
 * CreateParams runs again.
 */
#include "platform/vcl/controls/StdCtrls.h"

#include <algorithm>

#include "platform/gdi/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

namespace {
constexpr std::initializer_list<const char*> kBorderStyleNames = {"bsNone", "bsSingle"};
constexpr std::initializer_list<const char*> kScrollStyleNames = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};

// A stock font belongs to the system, so callers select it but never delete it.
gdi::HFONT ControlFont() { return gdi::GetStockFont(gdi::SYSTEM_FONT); }

// Text lines drawn top-down in the window's text colour on what the erase left, in the
// controls' own font whatever the DC held (a DC a capture hands in holds its canvas's).
void DrawLines(gdi::HDC dc, const std::vector<std::string>& lines, int top, int lineHeight, const base::RECT& bounds) {
    const gdi::SavedDC saved(dc);
    gdi::SelectObject(dc, ControlFont());
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, ColorToRGB(clWindowText));
    int y = top;
    for (const std::string& line : lines) {
        // Stops at the first line that starts below the area; one that is partly visible is still
        // drawn.
        if (y >= bounds.bottom) break;
        if (!line.empty()) gdi::TextOut(dc, bounds.left + 2, y, line);
        // Empty lines are not drawn but still take their height, so the rows below keep their
        // places.
        y += lineHeight;
    }
}

// Height of a row in the controls' font, selected just for the measuring. The fallback keeps the
// result positive, which the row arithmetic of the callers needs.
int LineHeight(gdi::HDC dc) {
    const gdi::SelectedObject<gdi::HFONT> font(dc, ControlFont());
    gdi::TEXTMETRIC tm;
    if (gdi::GetTextMetrics(dc, &tm) && tm.tmHeight > 0) return tm.tmHeight;
    return 13;
}

// The lines behind a control: every change repaints it, an update once at its end.
class ControlStrings : public TStringList {
public:
    // Keeps a reference only; the control owns the list, so it outlives it.
    explicit ControlStrings(TControl& control) : control_(control) {}
    void Put(int index, const std::string& s) override {
        TStringList::Put(index, s);
        Changed();
    }
    void Insert(int index, const std::string& s) override {
        TStringList::Insert(index, s);
        Changed();
    }
    // LinesRemoved runs between the removal and the repaint, so state that depends on the count is
    // put right before anything is shown.
    void Delete(int index) override {
        TStringList::Delete(index);
        LinesRemoved();
        Changed();
    }
    void Clear() override {
        TStringList::Clear();
        LinesRemoved();
        Changed();
    }

protected:
    // After lines went away, before the repaint is asked for.
    virtual void LinesRemoved() {}
    // The control shows the change.
    virtual void Refresh() { control_.Invalidate(); }

private:
    // Inside an update the single changes stay silent, and SetUpdateState refreshes once when the
    // update ends, whether or not a line was changed.
    void Changed() override {
        if (UpdateCount() == 0) Refresh();
    }
    void SetUpdateState(bool updating) override {
        if (!updating) Refresh();
    }
    TControl& control_;
};
}  // namespace

// ---- TCustomEdit ----

TClass TCustomEdit::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TCustomEdit, TWinControl>("TCustomEdit")
                                       .Enum("BorderStyle", "TBorderStyle", kBorderStyleNames, &TCustomEdit::BorderStyle,
                                             &TCustomEdit::SetBorderStyle)
                                       .Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
                                       .Property("Text", &TCustomEdit::EditText, &TCustomEdit::SetEditText)
                                       .Build();
    return &info;
}

TClass TEdit::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TEdit, TCustomEdit>("TEdit").Build();
    return &info;
}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    width_ = 121;
    height_ = 21;
    SetTabStop(true);
    SetColor(clWindow);
    // With csSetCaption, VCL controls take their name as text; an edit should start without it.
    controlStyle_.Exclude(TControlStyleFlag::csSetCaption);
}

void TCustomEdit::SetBorderStyle(TBorderStyle s) {
    if (s == borderStyle_) return;
    borderStyle_ = s;
    // The border is read in CreateParams, so an existing window has to be made again to show it.
    RecreateWnd();
}

void TCustomEdit::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.Style |= ES_AUTOHSCROLL;
    if (readOnly_) p.Style |= ES_READONLY;
    AddBorderStyle(p, borderStyle_, Ctl3D());
}

// The whole text as one line. PaintWindow draws whatever this returns, so a derived control
// changes what is painted by overriding it.
std::vector<std::string> TCustomEdit::DisplayLines() const { return {Text()}; }

void TCustomEdit::PaintWindow(gdi::HDC dc) {
    base::RECT r = ClientRect();
    DrawLines(dc, DisplayLines(), 1, LineHeight(dc), r);
}

// ---- TCustomMemo ----

class TCustomMemo::MemoStrings final : public ControlStrings {
public:
    explicit MemoStrings(TCustomMemo& memo) : ControlStrings(memo), memo_(memo) {}

private:
    // Sends changes through LinesChanged rather than straight to Invalidate, so a derived memo can
    // update what it computes from the lines before it is painted.
    void Refresh() override { memo_.LinesChanged(); }
    TCustomMemo& memo_;
};

TClass TCustomMemo::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TCustomMemo, TCustomEdit>("TCustomMemo")
                                       .Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines)
                                       .Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
                                       .Enum("ScrollBars", "TScrollStyle", kScrollStyleNames, &TCustomMemo::ScrollBars,
                                             &TCustomMemo::SetScrollBars)
                                       .Build();
    return &info;
}

TClass TMemo::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TMemo, TCustomMemo>("TMemo").Build();
    return &info;
}

// The list receives *this while the memo is still being built, which works because its constructor
// just stores the reference.
TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<MemoStrings>(*this)) {
    width_ = 185;
    height_ = 89;
}

TCustomMemo::~TCustomMemo() = default;

TStrings* TCustomMemo::Lines() const { return lines_.get(); }

void TCustomMemo::SetLines(TStrings* lines) { lines_->Assign(lines); }

void TCustomMemo::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    // Wrapping shows in the window style, see CreateParams, so the window is recreated.
    RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle s) {
    if (s == scrollBars_) return;
    scrollBars_ = s;
    RecreateWnd();
}

// The lines are the memo's one store of text: Text joins them and SetText splits into them, so
// both views agree.
std::string TCustomMemo::Text() const { return lines_->Text(); }

void TCustomMemo::SetText(const std::string& s) { lines_->SetText(s); }

void TCustomMemo::CreateParams(TCreateParams& p) {
    TCustomEdit::CreateParams(p);
    // TCustomEdit has just set ES_AUTOHSCROLL for its single line; it is taken out here and put
    // back when the memo doesn't wrap.
    p.Style = (p.Style & ~ES_AUTOHSCROLL) | ES_MULTILINE | ES_AUTOVSCROLL;
    if (!wordWrap_) p.Style |= ES_AUTOHSCROLL;
    if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) p.Style |= user::WS_VSCROLL;
    // Wrapped text has nothing to scroll sideways, so ssBoth with word wrap gives the vertical bar
    // alone.
    if ((scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) && !wordWrap_)
        p.Style |= user::WS_HSCROLL;
}

std::vector<std::string> TCustomMemo::DisplayLines() const {
    std::vector<std::string> out;
    for (int i = 0; i < lines_->Count(); ++i) out.push_back(lines_->Get(i));
    return out;
}

// ---- TCustomListBox ----

// The items: a selection past the last item (all of them, once cleared) selects nothing.
class TCustomListBox::ListStrings final : public ControlStrings {
public:
    explicit ListStrings(TCustomListBox& box) : ControlStrings(box), box_(box) {}

private:
    void LinesRemoved() override {
        // With five items and the last one (index 4) selected, deleting one leaves a count of 4,
        // so the index is past the end and becomes -1. After Clear the count is 0 and a selection
        // always goes.
        if (box_.itemIndex_ >= Count()) box_.itemIndex_ = -1;
    }
    TCustomListBox& box_;
};

TClass TCustomListControl::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TCustomListControl, TWinControl>("TCustomListControl").Build();
    return &info;
}

TClass TCustomMultiSelectListControl::StaticClass() {
    static const TClassInfo info =
        ClassInfoBuilder<TCustomMultiSelectListControl, TCustomListControl>("TCustomMultiSelectListControl").Build();
    return &info;
}

TClass TCustomListBox::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TCustomListBox, TCustomMultiSelectListControl>("TCustomListBox")
                                       .Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems)
                                       .Property("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex)
                                       .Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted)
                                       .Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
                                       .Enum("BorderStyle", "TBorderStyle", kBorderStyleNames, &TCustomListBox::BorderStyle,
                                             &TCustomListBox::SetBorderStyle)
                                       .Build();
    return &info;
}

TClass TListBox::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TListBox, TCustomListBox>("TListBox").Build();
    return &info;
}

// As in the memo, the list just stores the reference to the box under construction.
TCustomListBox::TCustomListBox(TComponent* owner) : TCustomMultiSelectListControl(owner), items_(std::make_unique<ListStrings>(*this)) {
    width_ = 121;
    height_ = 97;
    SetTabStop(true);
    SetColor(clWindow);
}

TCustomListBox::~TCustomListBox() = default;

TStrings* TCustomListBox::Items() const { return items_.get(); }
TStringList& TCustomListBox::ItemList() const { return *items_; }

void TCustomListBox::SetItems(TStrings* items) { items_->Assign(items); }

void TCustomListBox::SetItemIndex(int index) {
    int n = Count();
    // An index outside the items clears the selection instead of failing: 7 in a list of five
    // gives -1. The comparison below uses this corrected value, so clearing an already empty
    // selection doesn't repaint.
    int next = (index >= 0 && index < n) ? index : -1;
    if (next == itemIndex_) return;
    itemIndex_ = next;
    Invalidate();
}

bool TCustomListBox::Sorted() const { return items_->Sorted(); }
void TCustomListBox::SetSorted(bool v) { items_->SetSorted(v); }

void TCustomListBox::SetBorderStyle(TBorderStyle s) {
    if (s == borderStyle_) return;
    borderStyle_ = s;
    RecreateWnd();
}

void TCustomListBox::CreateParams(TCreateParams& p) {
    TCustomMultiSelectListControl::CreateParams(p);
    p.Style |= user::WS_VSCROLL;
    AddBorderStyle(p, borderStyle_, Ctl3D());
}

void TCustomListBox::PaintWindow(gdi::HDC dc) {
    base::RECT r = ClientRect();
    // A row is never lower than the font, so an itemHeight_ that is too small can't make lines
    // overlap.
    int lh = std::max(itemHeight_, LineHeight(dc));
    std::vector<std::string> lines;
    // Collects the rows whose top is in view: with rows of 16 and a client height of 40 these are
    // 0, 1 and 2, the last one cut off.
    for (int i = 0; i < items_->Count() && i * lh < r.bottom; ++i) lines.push_back(items_->Get(i));
    // The bar goes down before the text, which is drawn over it with a transparent background.
    if (itemIndex_ >= 0 && itemIndex_ * lh < r.bottom) {
        base::RECT sel{r.left, itemIndex_ * lh, r.right, (itemIndex_ + 1) * lh};
        const gdi::OwnedObject<gdi::HBRUSH> brush(gdi::CreateSolidBrush(ColorToRGB(clNavy)));
        gdi::FillRect(dc, sel, brush.get());
    }
    // Starts at 0 with the same row height as the bar, so text and selection line up: row 2 begins
    // at 32 in both.
    DrawLines(dc, lines, 0, lh, r);
}

}  // namespace vcl
