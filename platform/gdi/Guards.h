#pragma once
// Scope guards for DC state. Every routine that changes a DC's state puts it back when it
// leaves, also when an exception passes; these make that the default. Each guard is bound to
// one DC and restores exactly what it changed; none of them copies or moves.
#include <utility>

#include "platform/gdi/Gdi.h"

namespace gdi {

// SaveDC now, RestoreDC to that level on leaving (which also drops any deeper saves).
class [[nodiscard]] SavedDC {
public:
    explicit SavedDC(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
    ~SavedDC() {
        if (level_ > 0) RestoreDC(dc_, level_);
    }
    int Level() const { return level_; }  // 0 when the save failed
    SavedDC(const SavedDC&) = delete;
    SavedDC& operator=(const SavedDC&) = delete;

private:
    HDC dc_;
    int level_;
};

// Keeps a copy of the DC's own clip (or that there was none) and selects it back on leaving.
class [[nodiscard]] SavedClipRegion {
public:
    explicit SavedClipRegion(HDC dc) : dc_(dc), region_(CreateRectRgn(0, 0, 0, 0)), hadClip_(GetClipRgn(dc, region_) == 1) {}
    ~SavedClipRegion() {
        SelectClipRgn(dc_, hadClip_ ? region_ : nullptr);
        DeleteObject(region_);
    }
    SavedClipRegion(const SavedClipRegion&) = delete;
    SavedClipRegion& operator=(const SavedClipRegion&) = delete;

private:
    HDC dc_;
    HRGN region_;
    bool hadClip_;
};

// SelectObject(dc, object) now and the previous object back on leaving. T is HBITMAP, HBRUSH
// or HFONT. When the selection fails (Selected() false) nothing is put back.
template <class T>
class [[nodiscard]] SelectedObject {
public:
    SelectedObject(HDC dc, T object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectedObject() {
        if (previous_) SelectObject(dc_, previous_);
    }
    bool Selected() const { return previous_ != nullptr; }
    T Previous() const { return previous_; }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    T previous_;
};

// SelectPalette now and the previous palette back on leaving; the previous one is selected with
// `restoreInBackground` (true, as it is usual to put a palette back without taking the
// foreground).
class [[nodiscard]] SelectedPalette {
public:
    SelectedPalette(HDC dc, HPALETTE palette, bool forceBackground, bool restoreInBackground = true)
        : dc_(dc), previous_(SelectPalette(dc, palette, forceBackground)), restoreInBackground_(restoreInBackground) {}
    ~SelectedPalette() {
        if (previous_) SelectPalette(dc_, previous_, restoreInBackground_);
    }
    bool Selected() const { return previous_ != nullptr; }
    HPALETTE Previous() const { return previous_; }
    SelectedPalette(const SelectedPalette&) = delete;
    SelectedPalette& operator=(const SelectedPalette&) = delete;

private:
    HDC dc_;
    HPALETTE previous_;
    bool restoreInBackground_;
};

// Moves the window origin by (dx, dy) and puts the previous origin back on leaving.
class [[nodiscard]] WindowOrgShift {
public:
    WindowOrgShift(HDC dc, int dx, int dy) : dc_(dc) { OffsetWindowOrgEx(dc, dx, dy, &previous_); }
    ~WindowOrgShift() { SetWindowOrgEx(dc_, previous_.x, previous_.y, nullptr); }
    WindowOrgShift(const WindowOrgShift&) = delete;
    WindowOrgShift& operator=(const WindowOrgShift&) = delete;

private:
    HDC dc_;
    POINT previous_{};
};

// SetStretchBltMode now and the previous mode back on leaving.
class [[nodiscard]] StretchMode {
public:
    StretchMode(HDC dc, int mode) : dc_(dc), previous_(SetStretchBltMode(dc, mode)) {}
    ~StretchMode() {
        if (previous_) SetStretchBltMode(dc_, previous_);
    }
    StretchMode(const StretchMode&) = delete;
    StretchMode& operator=(const StretchMode&) = delete;

private:
    HDC dc_;
    int previous_;
};

// A memory DC compatible with `like` (null: the screen), deleted on leaving. With a bitmap, the
// bitmap is selected into it and deselected before the DC goes (the bitmap stays the caller's).
class [[nodiscard]] MemoryDC {
public:
    explicit MemoryDC(HDC like = nullptr, HBITMAP bitmap = nullptr) : dc_(CreateCompatibleDC(like)) {
        if (dc_ && bitmap) previous_ = SelectObject(dc_, bitmap);
    }
    ~MemoryDC() {
        if (previous_) SelectObject(dc_, previous_);
        if (dc_) DeleteDC(dc_);
    }
    HDC get() const { return dc_; }  // null when the DC could not be made
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

private:
    HDC dc_;
    HBITMAP previous_ = nullptr;
};

// A drawing object (bitmap, brush, region, palette, font) the scope owns: DeleteObject on leaving
// unless Release() handed it on.
template <class T>
class [[nodiscard]] OwnedObject {
public:
    explicit OwnedObject(T object) : object_(object) {}
    ~OwnedObject() {
        if (object_) DeleteObject(object_);
    }
    T get() const { return object_; }
    T Release() { return std::exchange(object_, nullptr); }
    OwnedObject(const OwnedObject&) = delete;
    OwnedObject& operator=(const OwnedObject&) = delete;

private:
    T object_;
};

}  // namespace gdi
