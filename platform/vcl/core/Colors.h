#pragma once
// TColor: the component library's colour value. 0x00BBGGRR for plain colours; 0x80000000 |
// index for the system colours (resolved through gdi::GetSysColor); clNone and clDefault are
// markers, never drawn as such.
#include <cstdint>

#include "platform/base/Color.h"
#include "platform/gdi/Gdi.h"

namespace vcl {

using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor SystemColor(int index) { return TColor(0x80000000u | unsigned(index)); }
inline constexpr TColor clBtnFace = SystemColor(gdi::COLOR_BTNFACE);
inline constexpr TColor clWindow = SystemColor(gdi::COLOR_WINDOW);
inline constexpr TColor clWindowText = SystemColor(gdi::COLOR_WINDOWTEXT);
inline constexpr TColor clBtnText = SystemColor(gdi::COLOR_BTNTEXT);
inline constexpr TColor clBtnShadow = SystemColor(gdi::COLOR_BTNSHADOW);
inline constexpr TColor clBtnHighlight = SystemColor(gdi::COLOR_BTNHIGHLIGHT);

// The RGB value a colour draws with.
inline base::COLORREF ColorToRGB(TColor c) {
    if (c < 0) return gdi::GetSysColor(int(unsigned(c) & 0xFF));
    return base::COLORREF(c) & 0xFFFFFF;
}

}  // namespace vcl
