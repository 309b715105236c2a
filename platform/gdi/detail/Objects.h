#pragma once
// The objects behind the handles of Gdi.h, and the table that knows which handles are alive.
//
// Invariants: every live object is in the table (a handle not in it is refused, so a stale
// handle never reaches freed memory); `refs` counts the DC states (current and saved) that
// select an object, and an object with refs > 0 is never deleted; a bitmap with refs > 0
// belongs to exactly one DC (`owner`). Stock objects are never deleted and not counted.
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace gdi {

struct GdiObjectBase {
    int refs = 0;
    bool stock = false;
};

class BitmapObject : public GdiObjectBase {
public:
    explicit BitmapObject(std::unique_ptr<Bitmap> b) : bitmap(std::move(b)) {}
    std::unique_ptr<Bitmap> bitmap;
    DC* owner = nullptr;
};

class BrushObject : public GdiObjectBase {
public:
    COLORREF color = 0;
    std::unique_ptr<Bitmap> pattern;  // null: a solid brush
    bool hollow = false;              // NULL_BRUSH: draws nothing
};

class RegionObject : public GdiObjectBase {
public:
    Region region;
};

class PaletteObject : public GdiObjectBase {
public:
    std::vector<PALETTEENTRY> entries;
};

class FontObject : public GdiObjectBase {
public:
    LOGFONT font;
};

// What SaveDC saves: every piece of DC state, selected objects included.
struct DCState {
    POINT windowOrg{};
    std::optional<Region> clip;  // device coordinates; none = the whole device
    POINT brushOrg{};
    HBITMAP bitmap = nullptr;    // memory DCs only
    HBRUSH brush = nullptr;
    HPALETTE palette = nullptr;
    bool paletteBackground = false;
    HFONT font = nullptr;
    int mapMode = MM_TEXT;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
};

class DC {
public:
    DCState state;
    std::vector<DCState> saved;
    std::shared_ptr<DeviceTarget> target;  // null for memory DCs
    // Memory DCs: the compatible device's caps as they were at creation, and where its palette
    // is asked for at use (a target kept alive, or the display registered at that time), so a
    // memory DC that outlives its device never holds a dangling palette.
    DeviceCaps caps;
    std::shared_ptr<DeviceTarget> compatibleTarget;
    bool compatibleWithDisplay = false;
};

namespace detail {

// Handle validation and live counts. One table per process: handles are global in this API.
class ObjectTable {
public:
    template <class T>
    std::unordered_set<T*>& Set();

    template <class T>
    T* Add(std::unique_ptr<T> object) {
        T* raw = object.release();
        Set<T>().insert(raw);
        return raw;
    }
    template <class T>
    bool IsLive(const T* object) {
        return object && Set<T>().contains(const_cast<T*>(object));
    }
    template <class T>
    void Destroy(T* object) {
        Set<T>().erase(object);
        delete object;
    }

private:
    std::unordered_set<DC*> dcs_;
    std::unordered_set<BitmapObject*> bitmaps_;
    std::unordered_set<BrushObject*> brushes_;
    std::unordered_set<RegionObject*> regions_;
    std::unordered_set<PaletteObject*> palettes_;
    std::unordered_set<FontObject*> fonts_;
};

template <> inline std::unordered_set<DC*>& ObjectTable::Set<DC>() { return dcs_; }
template <> inline std::unordered_set<BitmapObject*>& ObjectTable::Set<BitmapObject>() { return bitmaps_; }
template <> inline std::unordered_set<BrushObject*>& ObjectTable::Set<BrushObject>() { return brushes_; }
template <> inline std::unordered_set<RegionObject*>& ObjectTable::Set<RegionObject>() { return regions_; }
template <> inline std::unordered_set<PaletteObject*>& ObjectTable::Set<PaletteObject>() { return palettes_; }
template <> inline std::unordered_set<FontObject*>& ObjectTable::Set<FontObject>() { return fonts_; }

ObjectTable& Objects();

template <class T>
bool Live(const T* object) {
    return Objects().IsLive(object);
}

// Reference counting of what a DC state selects (see the invariants above).
void Retain(DC* dc, const DCState& state);
void Release(const DCState& state);

// The default objects a fresh DC selects.
HBITMAP DefaultBitmap();  // the shared 1x1 monochrome bitmap of new memory DCs
HFONT DefaultFont();

// Region type of a region for the clip and region calls.
int RegionType(const Region& region);

}  // namespace detail
}  // namespace gdi
