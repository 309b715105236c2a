// CS_SAVEBITS: the screen under a shown window of such a class is kept, and put back where the
// window uncovers it when it goes, so that what lies beneath is not repainted. This is how a
// message box closes over a window that never paints (a transition's frozen render window)
// without leaving its image behind. A saved screen is dropped as soon as anything beneath it is
// invalidated or changes shape there: it would no longer be what the windows beneath show.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Guards.h"
#include "platform/user/DesktopState.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"

namespace user {

void SavedBitsDeleter::operator()(gdi::HBITMAP bitmap) const { gdi::DeleteObject(bitmap); }

namespace detail {

namespace {

bool Contains(const std::vector<const Window*>& windows, const Window* w) {
    return std::find(windows.begin(), windows.end(), w) != windows.end();
}

const gdi::Region* ShapeIn(const ExposureSnapshot& snapshot, const Window* w) {
    for (const auto& [window, shape] : snapshot.shapes)
        if (window == w) return &shape;
    return nullptr;
}

// Whether a window other than the saving one's tree came, went or changed shape over its rect.
bool ChangedBeneath(const SavedBits& bits, const ExposureSnapshot& before) {
    const gdi::Region rect(bits.rect);
    for (Window* w : PaintOrder()) {
        if (InSubtree(w, bits.window)) continue;
        const gdi::Region* was = ShapeIn(before, w);
        const gdi::Region now = Showing(w) ? Shape(w) : gdi::Region();
        const gdi::Region old = was ? *was : gdi::Region();
        if (!now.Subtract(old).Union(old.Subtract(now)).Intersect(rect).IsEmpty()) return true;
    }
    // Windows that went altogether.
    for (const auto& [window, shape] : before.shapes)
        if (!Lookup(const_cast<Window*>(window)) && !shape.Intersect(rect).IsEmpty()) return true;
    return false;
}

RECT OnScreen(const Window* w) {
    const DesktopState& s = State();
    return base::IntersectRect(ScreenRect(w), {0, 0, s.spec.width, s.spec.height});
}

}  // namespace

void ForgetSavedBitsUnder(const Window* w, const gdi::Region& screenArea) {
    auto& saved = State().savedBits;
    if (saved.empty()) return;
    std::erase_if(saved, [&](const SavedBits& bits) {
        return !InSubtree(w, bits.window) && !screenArea.Intersect(gdi::Region(bits.rect)).IsEmpty();
    });
}

std::vector<SavedBits> TakeSavedBitsOfGone(const ExposureSnapshot& before) {
    auto& saved = State().savedBits;
    std::vector<SavedBits> gone;
    std::vector<SavedBits> kept;
    for (SavedBits& bits : saved) {
        const bool alive = Lookup(bits.window) != nullptr;
        const bool showing = alive && Showing(bits.window);
        if (!showing) {
            // Hidden without exposure (SWP_NOREDRAW) the pixels were left as they were.
            if (Contains(before.showing, bits.window)) gone.push_back(std::move(bits));
        } else if (OnScreen(bits.window) == bits.rect && !ChangedBeneath(bits, before)) {
            kept.push_back(std::move(bits));
        }
    }
    saved = std::move(kept);
    // A window that went over another's saved screen took its own part of it away.
    for (SavedBits& bits : gone)
        if (ChangedBeneath(bits, before)) bits.pixels.reset();
    std::erase_if(gone, [](const SavedBits& bits) { return !bits.pixels; });
    return gone;
}

gdi::Region PutBackSavedBits(const std::vector<SavedBits>& bits, const gdi::Region& exposed) {
    gdi::Region rest = exposed;
    for (const SavedBits& b : bits) {
        const gdi::Region area = rest.Intersect(gdi::Region(b.rect));
        if (area.IsEmpty()) continue;
        const WindowDC screen(nullptr, SystemImports());
        const gdi::MemoryDC memory(screen.get(), b.pixels.get());
        const gdi::SavedClipRegion savedClip(screen.get());
        const gdi::OwnedObject<gdi::HRGN> clip(gdi::CreateRegion(area));
        gdi::SelectClipRgn(screen.get(), clip.get());
        gdi::BitBlt(screen.get(), b.rect.left, b.rect.top, b.rect.width(), b.rect.height(), memory.get(), 0, 0, gdi::SRCCOPY);
        rest = rest.Subtract(area);
    }
    return rest;
}

void SaveBitsOfShown(const ExposureSnapshot& before) {
    DesktopState& s = State();
    for (Window* w : s.root->children) {
        if (!(w->cls->style & CS_SAVEBITS) || !Showing(w) || Contains(before.showing, w)) continue;
        const bool saved = std::any_of(s.savedBits.begin(), s.savedBits.end(), [w](const SavedBits& b) { return b.window == w; });
        const RECT rect = OnScreen(w);
        if (saved || base::IsRectEmpty(rect)) continue;
        const WindowDC screen(nullptr, SystemImports());
        SavedBits bits{w, rect, {}};
        bits.pixels.reset(gdi::CreateCompatibleBitmap(screen.get(), rect.width(), rect.height()));
        {
            const gdi::MemoryDC memory(screen.get(), bits.pixels.get());
            gdi::BitBlt(memory.get(), 0, 0, rect.width(), rect.height(), screen.get(), rect.left, rect.top, gdi::SRCCOPY);
        }
        s.savedBits.push_back(std::move(bits));
    }
}

}  // namespace detail
}  // namespace user
