/*
 * Sets up and tears down the capture module's shared state: the cached screen format and the
 * registry of painting rules by control class. InitializeCapture creates the registry and fills it
 * from one table; FinalizeCapture destroys it. Theme and rich-edit library checks are made while
 * the table is built, so their results stay fixed in the entries until the next initialization.
 */
#include "capture/teRender.h"

namespace capture {

namespace {

// A procedure is given just where the matching mode is ncmProc or cmProc; elsewhere it stays null.
struct Registration {
    const char* className;
    std::uint32_t nonClientMode, clientMode;
    bool repaintNonClientAfter, redrawAfter;
    TTEPaintProc nonClientProc = nullptr, clientProc = nullptr;
};

// Later rows go in front, so they win over earlier ones at lookup.
void RegisterStartupClasses() {
    const bool themes = ThemesEnabled();
    // Rich-edit libraries of version 5 and later render what their view shows; older ones print.
    const TTEPaintProc richEditClient = FileMajorVersion("RICHED32.DLL") >= 5 ? &PaintRichEditFormatted : &PaintRichEditPrinted;
    const TTEPaintProc framedRichEdit = &PaintFramedRichEdit;
    // Base classes stand before their descendants: a TCustomRichEdit is also a TCustomEdit and a
    // TWinControl, and its later row must win over both.
    const Registration rows[] = {
        {"TControl", ncmPrint, cmPaint, false, false},
        {"TWinControl", ncmPrint, cmPaint, false, false},
        {"TCustomListBox", ncmPrint, cmPrint, false, false},
        {"TAnimate", ncmPrint, cmPrint, false, false},
        {"TOleControl", ncmNone, cmOleDraw, true, true},
        {"TCustomEdit", ncmFrame | rmThemed, cmPrint, false, false},
        {"TCustomListControl", ncmFrame | rmThemed, cmPrint, false, false},
        {"TCommonCalendar", ncmFrame | rmThemed, cmPrint, false, false},
        {"TCustomRichEdit", themes ? ncmFrame | rmThemed : ncmPrint, cmProc, false, false, nullptr, richEditClient},
        {"TdxInplaceEdit", rmPaintCopy, rmPaintCopy, false, false},
        {"TCustomdxBarControl", ncmPrintHooked, cmPaint | rmBuffered, true, false},
        {"TCustomdxTreeList", ncmPrintHooked, cmPaint | rmBuffered, true, false},
        {"TwwDBGrid", ncmPrint, cmPaint, false, false},
        {"TwwCustomMaskEdit", ncmPrint, cmPaint | rmFocusedRepaint, false, false},
        {"TwwCustomRichEdit", ncmProc, cmProc, false, false, framedRichEdit, framedRichEdit},
        {"TWPRichText", ncmPrint, cmAuto | rmBuffered, false, false},
    };
    for (const Registration& r : rows)
        RegisterCaptureClass(r.className, r.nonClientMode, r.clientMode, r.repaintNonClientAfter, r.redrawAfter,
                             r.nonClientProc, r.clientProc);
}

}  // namespace

void InitializeCapture() {
    ScreenPixelFormat(true);
    // The registry has to exist before the rows are registered; assigning a new one destroys its
    // predecessor.
    CaptureRegistry = std::make_unique<TTERegControls>();
    RegisterStartupClasses();
}

void FinalizeCapture() { CaptureRegistry.reset(); }

}  // namespace capture
