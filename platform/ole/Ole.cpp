/*
 * Draws an object through its IViewObject; the ComPtr gives back the reference QueryInterface
 * added, even when Draw fails.
 */
#include "platform/ole/Ole.h"

namespace ole {

HRESULT OleDraw(IUnknown* object, DWORD aspect, gdi::HDC dc, const base::RECT& bounds) {
    if (!object) return base::E_INVALIDARG;
    const ComPtr<IViewObject> view = ComPtr<IViewObject>::Adopt(QueryInterface<IViewObject>(object));
    if (!view) return base::E_NOINTERFACE;
    return view->Draw(aspect, dc, bounds);
}

}  // namespace ole
