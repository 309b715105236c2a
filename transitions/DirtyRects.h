#pragma once
// TFCDirtyRects: the changed rectangles a frame may carry, for one pass. The timed effect creates
// it at the start of a pass and frees it at the end; UpdateRenderWindow copies rectangle by
// rectangle only when it holds two or more, and empties it after each copy when AutoClear is set.
#include <memory>
#include <vector>

#include "platform/base/Geometry.h"

namespace transitions {

using base::RECT;

class TFCDirtyRects {
public:
    TFCDirtyRects() = default;

    int Count() const { return int(List.size()); }
    // Copies rectangle `index`; an index outside 0..Count-1 raises the list index error
    // (vcl::EListError).
    void GetRect(int index, RECT& rect) const;
    void Add(const RECT& rect) { List.push_back(std::make_unique<RECT>(rect)); }
    // Frees every rectangle; AutoClear and Bounds stay.
    void Clear() { List.clear(); }

    std::vector<std::unique_ptr<RECT>> List;  // each rectangle allocated on its own, owned
    bool Flag = false;                        // read by nothing; kept for the record's shape
    bool AutoClear = true;
    RECT Bounds{};
};

}  // namespace transitions
