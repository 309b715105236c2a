/*
 * Decodes registration modes into rule bits, files them by class name and resolves them for a
 * control about to be painted. RegisterCaptureClass writes to CaptureRegistry, so the registry has
 * to be created first. GetCaptureRules copies the matching entry, lets DetectMethods choose the
 * methods still open and marks the control from the result. The entry keeps its undetected bits,
 * so detection runs again on the next lookup. FileMajorVersion stands apart and only reads a
 * version resource.
 */
#include "capture/CaptureRules.h"

#include <cassert>
#include <iterator>
#include <vector>

#include "capture/CaptureMarks.h"
#include "capture/PaintMethods.h"
#include "platform/kernel/Version.h"
#include "platform/user/Theme.h"
#include "platform/user/Types.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/core/ClassBuilder.h"

namespace capture {

std::unique_ptr<TTERegControls> CaptureRegistry;

namespace {

// Bits 0 to 4, 8 and 22. Without bit 3 (rcNCProc) a frame routine would be passed over for the
// print that detection adds in front of it.
constexpr std::uint32_t kNCOpenBlockers = 0x0040011F;
constexpr std::uint32_t kClientOpenBlockers = 0x008003E0;  // bits 5 to 9 and 23

// How one part's mode argument reads: its modifiers, in the order they are taken out, and the
// method bit of each mode number (0 is auto: the part enabled, no method).
struct Modifier {
    std::uint32_t bit;
    std::uint32_t sets;
};
struct PartModes {
    Modifier modifiers[4];
    std::uint32_t enabled;
    std::uint32_t methods[6];
};
constexpr PartModes kNonClientModes{
    {{rmThemed, rcThemedFrame}, {rmBuffered, rcNCBuffered}, {rmFocusedRepaint, rcFocusedNCRepaint},
     {rmPaintCopy, rcNCPaintCopy | rcFocusedNCRepaint}},
    rcNCEnabled,
    {0, rcNCPrintNCPaint, rcNCPrint, rcNCFrame, rcNCProc, rcNCPrintHooked}};
// The client part has no themed modifier.
constexpr PartModes kClientModes{
    {{rmBuffered, rcClientBuffered}, {rmFocusedRepaint, rcFocusedRedraw}, {rmPaintCopy, rcClientPaintCopy | rcFocusedRedraw}, {}},
    rcClientEnabled,
    {0, rcClientPaint, rcClientPrint, rcClientOleDraw, rcClientProc, rcClientPaintHooked}};
// DecodeMode compares with ncmNone for both parts, which works only while the two constants are
// equal.
static_assert(ncmNone == cmNone);

struct DecodedMode {
    std::uint32_t bits;
    std::uint32_t number;  // what is left once the modifiers are out
};

// Strips the modifiers first, then uses the rest as an index into the method table. Example: the
// non-client mode rmThemed | rmBuffered | ncmFrame is 0x48000003. Its number is 3, and the bits
// are rcNCBuffered | rcNCEnabled | rcNCFrame = 0x05000004, plus rcThemedFrame with themes on,
// giving 0x05200004.
DecodedMode DecodeMode(const PartModes& part, std::uint32_t mode, bool themesEnabled) {
    std::uint32_t bits = 0;
    for (const Modifier& m : part.modifiers) {
        // A zero bit is the filler entry of the client table, which has one modifier fewer.
        if (!m.bit || !(mode & m.bit)) continue;
        // Cleared even when themes are off: left in, the bit would make the number too large for
        // the table and the method would be lost.
        mode &= ~m.bit;
        if (m.bit != rmThemed || themesEnabled) bits |= m.sets;
    }
    // The part stays disabled, but bits already set by its modifiers are kept.
    if (mode == ncmNone) return {bits, mode};
    bits |= part.enabled;
    if (mode < std::size(part.methods)) bits |= part.methods[mode];
    return {bits, mode};
}

}  // namespace

bool ThemesEnabled() { return user::IsThemeActive(); }

vcl::TClass TTERegControl::StaticClass() {
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TTERegControl, vcl::TObject>("TTERegControl").Build();
    return &info;
}

void TTERegControl::CopyFrom(const TTERegControl& source) {
    Flags = source.Flags;
    NonClientProc = source.NonClientProc;
    ClientProc = source.ClientProc;
}

void TTERegControls::RegisterControl(const std::string& name, std::uint32_t flags, TTEPaintProc nonClientProc,
                                     TTEPaintProc clientProc) {
    for (auto& [entryName, rules] : entries_)
        if (vcl::SameText(entryName, name)) {
            rules->Flags = flags;
            rules->NonClientProc = nonClientProc;
            rules->ClientProc = clientProc;
            return;
        }
    // The newest name goes to the front and is tried before older ones, whereas the overwrite
    // above keeps an entry's position.
    entries_.emplace(entries_.begin(), name, std::make_unique<TTERegControl>(flags, nonClientProc, clientProc));
}

void TTERegControls::FindRules(vcl::TClass classRef, TTERegControl& rules) const {
    if (!classRef) return;
    for (const auto& [name, entry] : entries_)
        if (InheritsFromClassName(classRef, name)) {
            // Handing out a copy keeps the bits DetectMethods adds for one control out of the
            // registry.
            rules.CopyFrom(*entry);
            return;
        }
}

std::uint32_t DecodeCaptureModes(std::uint32_t nonClientMode, std::uint32_t clientMode, bool repaintNonClientAfter,
                                 bool redrawAfter, bool themesEnabled) {
    std::uint32_t flags = DecodeMode(kNonClientModes, nonClientMode, themesEnabled).bits | DecodeMode(kClientModes, clientMode, false).bits;
    if (repaintNonClientAfter) flags |= rcNCRepaint;
    if (redrawAfter) flags |= rcRedraw;
    return flags;
}

void RegisterCaptureClass(const std::string& className, std::uint32_t nonClientMode, std::uint32_t clientMode,
                          bool repaintNonClientAfter, bool redrawAfter, TTEPaintProc nonClientProc, TTEPaintProc clientProc) {
    assert(CaptureRegistry && "the capture module starts before classes register");
    const bool themes = ThemesEnabled();
    const std::uint32_t flags = DecodeCaptureModes(nonClientMode, clientMode, repaintNonClientAfter, redrawAfter, themes);
    const bool ncProc = DecodeMode(kNonClientModes, nonClientMode, themes).number == ncmProc;
    const bool clientProcMode = DecodeMode(kClientModes, clientMode, false).number == cmProc;
    CaptureRegistry->RegisterControl(className, flags, ncProc ? nonClientProc : nullptr, clientProcMode ? clientProc : nullptr);
}

// A part is filled in only if it is enabled and carries none of its blocking bits. The method
// added is itself a blocking bit, so a second pass changes nothing. Example: flags 0x0C000000, for
// a class whose WM_NCPAINT handler is TWinControl's and which has no WM_PRINT handler, gain
// rcClientPaint and rcNCFrame and become 0x0C000044.
std::uint32_t DetectMethods(vcl::TClass classRef, std::uint32_t flags) {
    const bool ncOpen = (flags & rcNCEnabled) && !(flags & kNCOpenBlockers);
    const bool clientOpen = (flags & rcClientEnabled) && !(flags & kClientOpenBlockers);
    if ((!ncOpen && !clientOpen) || !classRef) return flags;
    const vcl::TClass printOwner = classRef->MessageHandlerClass(user::WM_PRINT);
    if (clientOpen) flags |= printOwner ? rcClientPrint : rcClientPaint;
    if (ncOpen) {
        const vcl::TClass ncOwner = classRef->MessageHandlerClass(user::WM_NCPAINT);
        if (!ncOwner) flags |= rcNCPrint;
        else if (vcl::SameText(ncOwner->Name, "TWinControl")) flags |= rcNCFrame;
        // A print handler older than the frame painter does not know what that one draws.
        else if (!printOwner || !printOwner->InheritsFrom(ncOwner)) flags |= rcNCPrint | rcNCRepaint;
        else flags |= rcNCPrint;
    }
    return flags;
}

// FindRules leaves `rules` untouched when no entry matches, so pass in a fresh object: its zero
// flags then mean that neither part is painted. Without a control only Flags is written, and
// nothing is marked.
void GetCaptureRules(vcl::TWinControl* control, TTERegControl& rules) {
    if (!control) {
        rules.Flags = rcNCEnabled | rcClientEnabled | rcNCPrint | rcClientPaint;
        return;
    }
    CaptureRegistry->FindRules(control->ClassType(), rules);
    // Detection has to come before marking, since an rcNCRepaint added here must be reflected in
    // the mark.
    rules.Flags = DetectMethods(control->ClassType(), rules.Flags);
    MarkForRestore(*control, rules);
}

int FileMajorVersion(std::string_view fileName) {
    kernel::DWORD handle = 0;
    const kernel::DWORD size = kernel::GetFileVersionInfoSize(fileName, &handle);
    if (size == 0) return 0;
    std::vector<std::uint8_t> data(size);
    if (!kernel::GetFileVersionInfo(fileName, handle, size, data.data())) return 0;
    void* value = nullptr;
    std::uint32_t length = 0;
    if (!kernel::VerQueryValue(data.data(), "\\", &value, &length) || length < sizeof(kernel::VS_FIXEDFILEINFO)) return 0;
    // The major number is the high word: 0x00060002 gives 6. `value` points into `data`, so it is
    // read while the vector is alive.
    return int(static_cast<const kernel::VS_FIXEDFILEINFO*>(value)->dwFileVersionMS >> 16);
}

}  // namespace capture
