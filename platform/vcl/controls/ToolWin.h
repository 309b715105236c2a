#pragma once
// TToolWindow: a windowed container framed by edges of its own (EdgeInner, EdgeOuter on the
// sides EdgeBorders names, each one pixel wide, at the window's outer edge) and, inside them, a
// band of BorderWidth filled with its brush, all in the non-client area it paints itself, on
// screen and when printed (the window manager's frame and the windowed control's bevel band are
// not drawn). The three edge
// properties are published: EdgeInner and EdgeOuter read as 0 none, 1 raised, 2 lowered;
// EdgeBorders as bits 0 to 3 for left, top, right, bottom.
#include "platform/vcl/controls/Controls.h"

namespace vcl {

enum class TEdgeBorder { ebLeft, ebTop, ebRight, ebBottom };
using TEdgeBorders = TSet<TEdgeBorder>;
enum class TEdgeStyle { esNone, esRaised, esLowered };

class TToolWindow : public TWinControl {
public:
    explicit TToolWindow(TComponent* owner);
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TEdgeBorders EdgeBorders() const { return edgeBorders_; }
    void SetEdgeBorders(TEdgeBorders b);
    TEdgeStyle EdgeInner() const { return edgeInner_; }
    void SetEdgeInner(TEdgeStyle s);
    TEdgeStyle EdgeOuter() const { return edgeOuter_; }
    void SetEdgeOuter(TEdgeStyle s);

protected:
    void WMNCCalcSize(TMessage& m);
    void WMNCPaint(TMessage& m);
    void PaintNonClientFrame(gdi::HDC dc) override;

private:
    int EdgeWidth() const { return (edgeInner_ != TEdgeStyle::esNone) + (edgeOuter_ != TEdgeStyle::esNone); }
    void FrameChanged();
    template <class T>
    void SetEdgeField(T& field, T value);

    TEdgeBorders edgeBorders_{TEdgeBorder::ebLeft, TEdgeBorder::ebTop, TEdgeBorder::ebRight, TEdgeBorder::ebBottom};
    TEdgeStyle edgeInner_ = TEdgeStyle::esRaised;
    TEdgeStyle edgeOuter_ = TEdgeStyle::esLowered;
};

}  // namespace vcl
