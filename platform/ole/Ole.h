#pragma once
// Object linking, as much of it as a container of embedded objects needs: objects with
// reference counting, asked for their interfaces by type, and drawn through OleDraw. Interfaces
// are C++ types rather than numbered identifiers; an object implements one by deriving from it.
//
// An object lives while references to it exist: it starts with one (its maker's) and deletes
// itself when Release takes the last. ComPtr holds one reference.
#include <cstdint>
#include <utility>

#include "platform/base/Geometry.h"
#include "platform/base/HResult.h"
#include "platform/gdi/Gdi.h"

namespace ole {

using base::HRESULT;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;

inline constexpr DWORD DVASPECT_CONTENT = 1, DVASPECT_THUMBNAIL = 2, DVASPECT_ICON = 4, DVASPECT_DOCPRINT = 8;
inline constexpr HRESULT DV_E_DVASPECT = HRESULT(0x8004006Bu);
inline constexpr HRESULT OLE_E_BLANK = HRESULT(0x80040007u);

struct IUnknown {
    virtual ~IUnknown() = default;
    virtual ULONG AddRef() = 0;
    // Deletes the object when the count reaches 0; returns the count left.
    virtual ULONG Release() = 0;
};

// An object that can draw a picture of itself.
struct IViewObject : virtual IUnknown {
    // Draws the aspect into `bounds` (logical coordinates of dc); DV_E_DVASPECT for an aspect
    // the object does not have.
    virtual HRESULT Draw(DWORD aspect, gdi::HDC dc, const base::RECT& bounds) = 0;
};

// The interface I of an object, with a reference added; null when it has none.
template <class I>
I* QueryInterface(IUnknown* object) {
    I* found = dynamic_cast<I*>(object);
    if (found) found->AddRef();
    return found;
}

// Draws an object's aspect through its IViewObject: E_INVALIDARG for no object, E_NOINTERFACE
// when it cannot draw itself, else what its Draw answers.
HRESULT OleDraw(IUnknown* object, DWORD aspect, gdi::HDC dc, const base::RECT& bounds);

// The reference count of an object: derive from it beside the interfaces the object offers.
class RefCounted : public virtual IUnknown {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    ULONG refs_ = 1;
};

// One reference to an object. Adopt takes over a reference the caller holds (a new object's).
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    static ComPtr Adopt(T* object) {
        ComPtr p;
        p.object_ = object;
        return p;
    }
    ComPtr(const ComPtr& o) : object_(o.object_) {
        if (object_) object_->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : object_(std::exchange(o.object_, nullptr)) {}
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(object_, o.object_);
        return *this;
    }
    ~ComPtr() {
        if (object_) object_->Release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void Reset() { ComPtr().swap(*this); }
    void swap(ComPtr& o) noexcept { std::swap(object_, o.object_); }

private:
    T* object_ = nullptr;
};

}  // namespace ole
