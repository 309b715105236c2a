#pragma once
// TCustomRichEdit / TRichEdit: a memo of plain lines in its own font, laid out as the rich-edit
// library lays out text, with the library's two messages for the text's geometry and for
// rendering it anywhere: EM_GETRECT (the formatting rectangle: the client area less a one-pixel
// margin at the left and the top) and EM_FORMATRANGE (lay out or render a range of the text into
// a rectangle given in twips of a DC, whole lines only; or drop what is cached).
//
// Its look on screen is that same rendering of the whole text into the view, so a rendering of
// the text into another DC at the view's place reproduces it:
// - lines wrap (WordWrap) at the formatting rectangle's width less its last pixel column; without
//   word wrap the window has ES_AUTOHSCROLL and lines never wrap;
// - the view is scrolled by the window's scroll positions (GetScrollPos, in pixels; WM_HSCROLL and
//   WM_VSCROLL move them), and a scrolled axis shows one pixel more of the scrolled-away text, the
//   library's own offset, so the view's left (top) is the formatting rectangle's minus the position
//   minus 1 once the position is not 0;
// - the text is drawn in the font's colour without a background, over what the erase painted.
#include <memory>

#include "platform/user/Types.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

class TCustomRichEdit : public TCustomMemo {
public:
    explicit TCustomRichEdit(TComponent* owner);
    ~TCustomRichEdit() override;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TFont* Font() const { return font_.get(); }

protected:
    void CreateWnd() override;
    void PaintWindow(gdi::HDC dc) override;
    void LinesChanged() override;

    void EMGetRect(TMessage& m);
    void EMFormatRange(TMessage& m);
    void WMHScroll(TMessage& m);
    void WMVScroll(TMessage& m);
    void WMSize(TMessage& m);

private:
    struct Layout;
    // The formatting rectangle (EM_GETRECT).
    base::RECT FormatRect() const;
    // Where the view's text starts and how wide it wraps: the rectangle a rendering of the whole
    // text reproduces the view in (its bottom unbounded).
    base::RECT ViewRect() const;
    // Lines of the whole text wrapped at `width` (none: no wrapping), measured on dc.
    Layout Lay(gdi::HDC dc, const int* width) const;
    // Sets the scroll ranges from the text's extent and keeps the positions inside them.
    void UpdateScrollRanges();
    void Scroll(int bar, int request, int thumb);

    std::unique_ptr<TFont> font_;
    std::unique_ptr<Layout> formatCache_;  // the last EM_FORMATRANGE's lines
    int formatCacheWidth_ = 0;
};

class TRichEdit : public TCustomRichEdit {
public:
    explicit TRichEdit(TComponent* owner) : TCustomRichEdit(owner) {}
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
};

}  // namespace vcl
