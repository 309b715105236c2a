// The visual-theme service: the switch, open theme data, and the edit field's element.
#include "platform/user/Theme.h"

#include <algorithm>
#include <cctype>

#include "platform/gdi/Guards.h"
#include "platform/user/DesktopState.h"
#include "platform/user/User.h"

namespace user {

using namespace detail;

namespace {

constexpr const char* kEditClass = "Edit";
constexpr base::COLORREF kEditBorder = base::RGB(127, 157, 185);

// Lengths are compared first because std::equal reads as many characters of `b` as `a` has. The
// casts matter as std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Only compares addresses and never reads through the handle, so a closed or foreign pointer can
// be tested as well.
bool IsOpen(HTHEME theme) {
    DesktopState* s = CurrentDesktopOrNull() ? &State() : nullptr;
    if (!s || !theme) return false;
    return std::any_of(s->themes.begin(), s->themes.end(), [&](const auto& t) { return t.get() == theme; });
}

bool KnownPart(int partId, int stateId) { return partId == EP_EDITTEXT && stateId == ETS_NORMAL; }

}  // namespace

// The desktop is tested first, so State() is not reached without one.
bool IsThemeActive() { return CurrentDesktopOrNull() && State().themeActive; }

void SetThemeActive(bool on) { State().themeActive = on; }

HTHEME OpenThemeData(HWND, std::string_view classList) {
    if (!IsThemeActive()) return nullptr;
    while (!classList.empty()) {
        // For "Button; edit" the first pass cuts at 6 and finds no match; the second has " edit"
        // left, which matches once trimmed. Without a semicolon, npos is brought down to the
        // length.
        const std::size_t end = std::min(classList.find(';'), classList.size());
        if (SameName(Trim(classList.substr(0, end)), kEditClass)) {
            auto data = std::make_unique<ThemeData>();
            data->className = kEditClass;
            State().themes.push_back(std::move(data));
            // The list holds owning pointers, so the object stays where it is when the list grows
            // or other handles are closed.
            return State().themes.back().get();
        }
        // Skips the semicolon too. The limit covers the last name, after which there is none, as
        // removing more than is left is undefined.
        classList.remove_prefix(std::min(end + 1, classList.size()));
    }
    return nullptr;
}

void CloseThemeData(HTHEME theme) {
    // Guarantees that the search below finds an entry, since erasing end() is undefined. Null and
    // already closed handles end here.
    if (!IsOpen(theme)) return;
    auto& themes = State().themes;
    themes.erase(std::find_if(themes.begin(), themes.end(), [&](const auto& t) { return t.get() == theme; }));
}

HRESULT GetThemeColor(HTHEME theme, int partId, int stateId, int propId, base::COLORREF* color) {
    // The handle is checked before the pointer and the part, so a closed handle gives E_HANDLE
    // whatever else is wrong. On failure `*color` is left untouched.
    if (!IsOpen(theme)) return base::E_HANDLE;
    if (!color) return base::E_POINTER;
    if (!KnownPart(partId, stateId)) return base::E_INVALIDARG;
    switch (propId) {
        case TMT_BORDERCOLOR: *color = kEditBorder; return base::S_OK;
        case TMT_FILLCOLOR: *color = gdi::GetSysColor(gdi::COLOR_WINDOW); return base::S_OK;
        default: return base::E_INVALIDARG;
    }
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int partId, int stateId, const RECT* rect, const RECT* clip) {
    if (!IsOpen(theme)) return base::E_HANDLE;
    if (!dc || !rect) return base::E_POINTER;
    if (!KnownPart(partId, stateId)) return base::E_INVALIDARG;
    gdi::SavedDC saved(dc);
    if (clip) gdi::IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    base::COLORREF border = 0, fill = 0;
    // The results can be ignored: handle and part were checked above, and both properties are
    // known.
    GetThemeColor(theme, partId, stateId, TMT_BORDERCOLOR, &border);
    GetThemeColor(theme, partId, stateId, TMT_FILLCOLOR, &fill);
    const gdi::OwnedObject<gdi::HBRUSH> outer(gdi::CreateSolidBrush(border));
    const gdi::OwnedObject<gdi::HBRUSH> inner(gdi::CreateSolidBrush(fill));
    gdi::FrameRect(dc, *rect, outer.get());
    // For a rect of (0, 0, 100, 20) this ring follows the edge of (1, 1, 99, 19), directly inside
    // the border.
    gdi::FrameRect(dc, base::InflateRect(*rect, -1, -1), inner.get());
    return base::S_OK;
}

}  // namespace user
