#pragma once
// The capture rules: for every window the engine paints, how to paint its non-client part (frame,
// borders, scroll bars) and its client part, whether either goes through an intermediate bitmap,
// and what must be repainted on screen once the transition is over. The registry maps control
// class names to rules; a class finds the first entry, in list order, that names it or an
// ancestor, so a later registration of a more general name hides a more specific one.
//
// GUI thread only; register further classes only while no capture runs.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/core/Classes.h"

namespace vcl {
class TWinControl;
}

namespace capture {

// A routine that paints (part of) a control into a DC.
using TTEPaintProc = void (*)(vcl::TWinControl* control, gdi::HDC dc);

// ---- Rule bits. Within the non-client group (bits 0 to 4) and the client group (5 to 9) the
// painter takes the first bit set.
inline constexpr std::uint32_t rcNCPrint = 0x00000001;          // WM_PRINT, non-client only
inline constexpr std::uint32_t rcNCPrintNCPaint = 0x00000002;   // WM_PRINT, then WM_NCPAINT carrying the DC
inline constexpr std::uint32_t rcNCFrame = 0x00000004;          // the engine draws the frame, then prints the rest
inline constexpr std::uint32_t rcNCProc = 0x00000008;           // NonClientProc
inline constexpr std::uint32_t rcNCPrintHooked = 0x00000010;    // WM_PRINT, then WM_NCPAINT with the window DCs redirected
inline constexpr std::uint32_t rcClientPrint = 0x00000020;      // WM_PRINT, client and background
inline constexpr std::uint32_t rcClientPaint = 0x00000040;      // WM_ERASEBKGND, then WM_PAINT, carrying the DC
inline constexpr std::uint32_t rcClientOleDraw = 0x00000080;    // the embedded object's drawing
inline constexpr std::uint32_t rcClientProc = 0x00000100;       // ClientProc
inline constexpr std::uint32_t rcClientPaintHooked = 0x00000200;  // as rcClientPaint, the paint calls redirected
inline constexpr std::uint32_t rcThemedFrame = 0x00200000;      // the engine's frame ends with the themed edit border
inline constexpr std::uint32_t rcNCPaintCopy = 0x00400000;      // the whole control in one paint-copy WM_PAINT
inline constexpr std::uint32_t rcClientPaintCopy = 0x00800000;  // the same, asked for by the client side
inline constexpr std::uint32_t rcNCBuffered = 0x01000000;       // non-client (or whole) painting through a bitmap
inline constexpr std::uint32_t rcClientBuffered = 0x02000000;   // client painting through a bitmap
inline constexpr std::uint32_t rcNCEnabled = 0x04000000;        // the non-client part is painted at all
inline constexpr std::uint32_t rcClientEnabled = 0x08000000;    // the client part is painted at all
inline constexpr std::uint32_t rcFocusedNCRepaint = 0x10000000; // afterwards: repaint the frame if focused
inline constexpr std::uint32_t rcFocusedRedraw = 0x20000000;    // afterwards: redraw the window if focused
inline constexpr std::uint32_t rcNCRepaint = 0x40000000;        // afterwards: repaint the frame
inline constexpr std::uint32_t rcRedraw = 0x80000000;           // afterwards: redraw the window

inline constexpr std::uint32_t kNCMethodBits = 0x0000001F;      // bits 0 to 4
inline constexpr std::uint32_t kClientMethodBits = 0x000003E0;  // bits 5 to 9

// ---- Registration modes (what is left of a mode argument once its modifier bits are taken out).
inline constexpr std::uint32_t ncmNone = 0x80000000, ncmAuto = 0, ncmPrintThenNCPaint = 1, ncmPrint = 2, ncmFrame = 3,
                               ncmProc = 4, ncmPrintHooked = 5;
inline constexpr std::uint32_t cmNone = 0x80000000, cmAuto = 0, cmPaint = 1, cmPrint = 2, cmOleDraw = 3, cmProc = 4,
                               cmPaintHooked = 5;
// Modifiers. rmThemed applies to the non-client mode only, and only while themes are enabled.
inline constexpr std::uint32_t rmThemed = 0x08000000, rmBuffered = 0x40000000, rmFocusedRepaint = 0x20000000,
                               rmPaintCopy = 0x10000000;

// One rule.
class TTERegControl : public vcl::TObject {
public:
    TTERegControl(std::uint32_t flags = 0, TTEPaintProc nonClientProc = nullptr, TTEPaintProc clientProc = nullptr)
        : Flags(flags), NonClientProc(nonClientProc), ClientProc(clientProc) {}
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    void CopyFrom(const TTERegControl& source);

    std::uint32_t Flags;
    TTEPaintProc NonClientProc;  // non-client part (or the whole control), when the rule says so
    TTEPaintProc ClientProc;     // client part, when the rule says so
};

// The registry: (class name, rule) pairs in list order, names unique without regard to case.
class TTERegControls {
public:
    int Count() const { return int(entries_.size()); }
    const std::string& Names(int index) const { return entries_.at(std::size_t(index)).first; }
    const TTERegControl& Rules(int index) const { return *entries_.at(std::size_t(index)).second; }

    // Overwrites the entry of that name in its place, or puts a new one in front of all others.
    void RegisterControl(const std::string& name, std::uint32_t flags, TTEPaintProc nonClientProc, TTEPaintProc clientProc);
    // Copies the first entry naming the class or an ancestor into `rules`; leaves `rules` alone
    // for no class or no match.
    void FindRules(vcl::TClass classRef, TTERegControl& rules) const;

private:
    std::vector<std::pair<std::string, std::unique_ptr<TTERegControl>>> entries_;
};

// The process's one registry, made with its start-up entries by InitializeCapture (teRender.h).
extern std::unique_ptr<TTERegControls> CaptureRegistry;

// Registers a class: the modifier bits are taken out of each mode (non-client: rmThemed, kept
// only while themes are enabled, then rmBuffered, rmFocusedRepaint, rmPaintCopy; client: the
// last three), what is left is read as a mode number (unknown numbers as auto). A routine is
// kept only with the proc mode of its part.
void RegisterCaptureClass(const std::string& className, std::uint32_t nonClientMode, std::uint32_t clientMode,
                          bool repaintNonClientAfter, bool redrawAfter, TTEPaintProc nonClientProc = nullptr,
                          TTEPaintProc clientProc = nullptr);

// Whether visual themes are enabled now (the rmThemed modifier is kept only then).
bool ThemesEnabled();

// The rule bits of a registration, as RegisterCaptureClass decodes them.
std::uint32_t DecodeCaptureModes(std::uint32_t nonClientMode, std::uint32_t clientMode, bool repaintNonClientAfter,
                                 bool redrawAfter, bool themesEnabled);

// Fills the methods a rule left open (its part enabled, no method bit) from the message
// handlers the class or an ancestor declares for WM_PRINT and WM_NCPAINT.
std::uint32_t DetectMethods(vcl::TClass classRef, std::uint32_t flags);

// The rules for one window about to be painted (`control` none: a window of no control of this
// process), methods detected; the control is marked for the restore after the capture.
void GetCaptureRules(vcl::TWinControl* control, TTERegControl& rules);

// The major file version in a module's version resource; 0 when it has none.
int FileMajorVersion(std::string_view fileName);

}  // namespace capture
