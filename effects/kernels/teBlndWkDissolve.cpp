// The ordered dissolve on plain device contexts: one raster operation per frame, whatever the
// image size. The mask is the only state between frames; a cell once black stays black.
#include <cassert>

#include "effects/kernels/teBlndWk.h"
#include "platform/base/ScopeExit.h"
#include "platform/gdi/Guards.h"

namespace effects {

namespace {

void TurnCells(gdi::HDC maskDC, int level) {
    for (int k = 1; k <= level; ++k) {
        const TTEDissolveCell cell = DissolveCell(k);
        gdi::SetPixel(maskDC, cell.x, cell.y, gdi::RGB(0, 0, 0));
    }
}

void TurnCells(gdi::HDC like, gdi::HBITMAP mask, int level) {
    const gdi::MemoryDC maskDC(like);
    const gdi::SelectedObject<gdi::HBITMAP> selected(maskDC.get(), mask);
    assert(selected.Selected() && "the dissolve mask is selected into another DC: pass that DC");
    TurnCells(maskDC.get(), level);
}

}  // namespace

void DissolveFrameDC(gdi::HDC Work, gdi::HDC Dst, int Width, int Height, int Level, gdi::HBITMAP Mask,
                     gdi::HDC MaskDC) {
    if (Level > 64) Level = 64;
    if (MaskDC)
        TurnCells(MaskDC, Level);
    else
        TurnCells(Work, Mask, Level);

    const gdi::OwnedObject<gdi::HBRUSH> pattern(gdi::CreatePatternBrush(Mask));
    const gdi::SelectedObject<gdi::HBRUSH> selected(Work, pattern.get());
    gdi::POINT previousOrigin{};
    gdi::SetBrushOrgEx(Work, 0, 0, &previousOrigin);
    const base::ScopeExit restoreOrigin([&] { gdi::SetBrushOrgEx(Work, previousOrigin.x, previousOrigin.y, nullptr); });
    // A monochrome pattern draws its 0 bits in the text colour and its 1 bits in the background
    // colour; the operation needs them black and white.
    const gdi::COLORREF previousText = gdi::SetTextColor(Work, gdi::RGB(0, 0, 0));
    const gdi::COLORREF previousBack = gdi::SetBkColor(Work, gdi::RGB(255, 255, 255));
    const base::ScopeExit restoreColors([&] {
        gdi::SetTextColor(Work, previousText);
        gdi::SetBkColor(Work, previousBack);
    });

    gdi::BitBlt(Work, 0, 0, Width, Height, Dst, 0, 0, gdi::ROP_DISSOLVE);
}

}  // namespace effects
