#include "transitions/DirtyRects.h"

#include <string>

#include "platform/base/Exception.h"

namespace transitions {

void TFCDirtyRects::GetRect(int index, RECT& rect) const {
    if (index < 0 || index >= Count()) throw base::Exception("List index out of bounds (" + std::to_string(index) + ")");
    rect = *List[std::size_t(index)];
}

}  // namespace transitions
