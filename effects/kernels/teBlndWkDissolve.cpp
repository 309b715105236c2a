// The ordered dissolve on plain device contexts: one raster operation per frame, whatever the
// image size. The mask is the only state between frames; a cell once black stays black.
#include <cassert>
#include <utility>

#include "effects/kernels/teBlndWk.h"

namespace effects {

namespace {

// Runs a clean-up step when the scope ends, also when an error passes.
template <class Fn>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Fn fn) : fn_(std::move(fn)) {}
    ~ScopeExit() { fn_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Fn fn_;
};

void TurnCells(gdi::HDC maskDC, int level) {
    for (int k = 1; k <= level; ++k) {
        const TTEDissolveCell cell = DissolveCell(k);
        gdi::SetPixel(maskDC, cell.x, cell.y, gdi::RGB(0, 0, 0));
    }
}

void TurnCells(gdi::HDC like, gdi::HBITMAP mask, int level) {
    gdi::HDC maskDC = gdi::CreateCompatibleDC(like);
    ScopeExit deleteDC([&] { gdi::DeleteDC(maskDC); });
    gdi::HBITMAP previous = gdi::SelectObject(maskDC, mask);
    assert(previous && "the dissolve mask is selected into another DC: pass that DC");
    ScopeExit deselect([&] { gdi::SelectObject(maskDC, previous); });
    TurnCells(maskDC, level);
}

}  // namespace

void DissolveFrameDC(gdi::HDC Work, gdi::HDC Dst, int Width, int Height, int Level, gdi::HBITMAP Mask,
                     gdi::HDC MaskDC) {
    if (Level > 64) Level = 64;
    if (MaskDC)
        TurnCells(MaskDC, Level);
    else
        TurnCells(Work, Mask, Level);

    gdi::HBRUSH pattern = gdi::CreatePatternBrush(Mask);
    ScopeExit deleteBrush([&] { gdi::DeleteObject(pattern); });
    gdi::HBRUSH previousBrush = gdi::SelectObject(Work, pattern);
    ScopeExit restoreBrush([&] { gdi::SelectObject(Work, previousBrush); });
    gdi::POINT previousOrigin{};
    gdi::SetBrushOrgEx(Work, 0, 0, &previousOrigin);
    ScopeExit restoreOrigin([&] { gdi::SetBrushOrgEx(Work, previousOrigin.x, previousOrigin.y, nullptr); });
    // A monochrome pattern draws its 0 bits in the text colour and its 1 bits in the background
    // colour; the operation needs them black and white.
    const gdi::COLORREF previousText = gdi::SetTextColor(Work, gdi::RGB(0, 0, 0));
    const gdi::COLORREF previousBack = gdi::SetBkColor(Work, gdi::RGB(255, 255, 255));
    ScopeExit restoreColors([&] {
        gdi::SetTextColor(Work, previousText);
        gdi::SetBkColor(Work, previousBack);
    });

    gdi::BitBlt(Work, 0, 0, Width, Height, Dst, 0, 0, gdi::ROP_DISSOLVE);
}

}  // namespace effects
