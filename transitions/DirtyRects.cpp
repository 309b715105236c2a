/*
 * Checked read of the list: the index is tested before the element is dereferenced, so on an error
 * rect stays untouched.
 */
#include "transitions/DirtyRects.h"

#include "platform/vcl/core/Classes.h"

namespace transitions {

void TFCDirtyRects::GetRect(int index, RECT& rect) const {
    if (index < 0 || index >= Count()) throw vcl::EListError(vcl::ListIndexMessage(index));
    rect = *List[std::size_t(index)];
}

}  // namespace transitions
