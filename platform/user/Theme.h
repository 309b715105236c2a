#pragma once
// The visual-theme service: whether themes are on (the test or the program chooses; on by
// default, as on the desktop version the stand-in reports), theme data opened per window class,
// and the elements a theme draws. The one theme class is "Edit": its edit-text part is a
// one-pixel ring in the theme's border colour with a one-pixel ring of the field's fill colour
// inside it; the interior is left alone. Both rings are solid fills, so the element comes out
// the same in every pixel format as any other solid drawing.
#include <string_view>

#include "platform/base/HResult.h"
#include "platform/user/Types.h"

namespace user {

using base::HRESULT;

class ThemeData;
using HTHEME = ThemeData*;

inline constexpr int EP_EDITTEXT = 1;
inline constexpr int ETS_NORMAL = 1;
// GetThemeColor properties.
inline constexpr int TMT_BORDERCOLOR = 3801, TMT_FILLCOLOR = 3802;

// False without a desktop.
bool IsThemeActive();
// Throws base::Exception without a desktop. Theme data opened before stays valid (and keeps
// drawing) until closed, as open handles do when the user switches themes off.
void SetThemeActive(bool on);

// `classList`: class names separated by semicolons, the first one the theme knows wins (case
// ignored). Null when themes are off or no name is known. Each handle is closed once.
HTHEME OpenThemeData(HWND wnd, std::string_view classList);
void CloseThemeData(HTHEME theme);
// Draws the part in `rect` (logical coordinates), only inside `clip` when that is given.
// E_HANDLE for a handle that is not open, E_INVALIDARG for a part or state the class lacks.
HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int partId, int stateId, const RECT* rect, const RECT* clip);
HRESULT GetThemeColor(HTHEME theme, int partId, int stateId, int propId, base::COLORREF* color);

}  // namespace user
