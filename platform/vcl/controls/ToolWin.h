#pragma once
// TToolWindow: a windowed container framed by edges of its own (EdgeInner, EdgeOuter on the
// sides EdgeBorders names), each edge one pixel wide, drawn in the non-client area.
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

private:
    int EdgeWidth() const { return (edgeInner_ != TEdgeStyle::esNone) + (edgeOuter_ != TEdgeStyle::esNone); }
    void FrameChanged();

    TEdgeBorders edgeBorders_{TEdgeBorder::ebLeft, TEdgeBorder::ebTop, TEdgeBorder::ebRight, TEdgeBorder::ebBottom};
    TEdgeStyle edgeInner_ = TEdgeStyle::esRaised;
    TEdgeStyle edgeOuter_ = TEdgeStyle::esLowered;
};

}  // namespace vcl
