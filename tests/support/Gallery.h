#pragma once
// Controls and windows that only tests need, for the gallery of trees a capture must reproduce:
// an embedded object and its container, a control that fetches its own DCs to paint, one that
// paints its whole look in the paint-copy state, and a window that belongs to no control of this
// process.
#include <algorithm>
#include <cstdint>

#include "platform/gdi/Guards.h"
#include "platform/ole/Ole.h"
#include "platform/user/Guards.h"
#include "platform/user/User.h"
#include "platform/vcl/controls/OleCtrls.h"
#include "platform/vcl/graphics/Graphics.h"
#include "platform/vcl/core/ClassBuilder.h"

namespace gallery {

using base::COLORREF;
using base::RECT;

// Fills r with a solid colour (any format: the fill converts).
inline void Fill(gdi::HDC dc, const RECT& r, COLORREF color) {
    const gdi::OwnedObject<gdi::HBRUSH> brush(gdi::CreateSolidBrush(color));
    gdi::FillRect(dc, r, brush.get());
}

// An embedded object whose content is horizontal bands, 3 pixels high, of two colours inside a
// one-pixel edge of a third: every pixel of the bounds it is drawn into. It has no other aspect.
class StripesObject final : public ole::RefCounted, public ole::IViewObject {
public:
    StripesObject(COLORREF a, COLORREF b, COLORREF edge) : a_(a), b_(b), edge_(edge) {}
    ole::HRESULT Draw(ole::DWORD aspect, gdi::HDC dc, const RECT& r) override {
        if (aspect != ole::DVASPECT_CONTENT) return ole::DV_E_DVASPECT;
        ++draws;
        for (int y = r.top; y < r.bottom; y += 3) Fill(dc, {r.left, y, r.right, std::min(y + 3, r.bottom)}, ((y - r.top) / 3) % 2 ? b_ : a_);
        const gdi::OwnedObject<gdi::HBRUSH> edge(gdi::CreateSolidBrush(edge_));
        gdi::FrameRect(dc, r, edge.get());
        return base::S_OK;
    }
    int draws = 0;

private:
    COLORREF a_, b_, edge_;
};

// A container of a StripesObject in red and yellow edged in blue.
class TStripesOleControl : public vcl::TOleControl {
public:
    using vcl::TOleControl::TOleControl;
    static vcl::TClass StaticClass() {
        static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TStripesOleControl, vcl::TOleControl>("TStripesOleControl").Build();
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
    StripesObject* Stripes() { return dynamic_cast<StripesObject*>(OleObject()); }

protected:
    ole::ComPtr<ole::IUnknown> CreateOleObject() override {
        return ole::ComPtr<ole::IUnknown>::Adopt(new StripesObject(base::RGB(255, 0, 0), base::RGB(255, 255, 0), base::RGB(0, 0, 255)));
    }
};

// A control that paints the way some controls of other makers do: whatever DC a paint message
// brings, it begins a paint on its own window and fills its client area, then takes the window's
// DC once more (GetDC) for a 3 x 3 marker at its client's top-left.
class TSelfPaintingControl : public vcl::TWinControl {
public:
    explicit TSelfPaintingControl(vcl::TComponent* owner) : vcl::TWinControl(owner) {}
    static vcl::TClass StaticClass() {
        static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TSelfPaintingControl, vcl::TWinControl>("TSelfPaintingControl")
                                                .Message(user::WM_PAINT, &TSelfPaintingControl::WMPaint)
                                                .Build();
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }

    COLORREF fill = base::RGB(0, 128, 0);
    COLORREF marker = base::RGB(255, 0, 255);
    int paints = 0;

private:
    void WMPaint(vcl::TMessage& m) {
        ++paints;
        {
            const user::PaintDC paint(Handle());
            if (paint.get()) Fill(paint.get(), ClientRect(), fill);
        }
        const user::WindowDC dc(Handle());
        if (dc.get()) Fill(dc.get(), {0, 0, 3, 3}, marker);
        m.Result = 0;
    }
};

// An edit field of another maker's kind: a one-pixel border (WS_BORDER) around a client area in
// `fill` with a 4 x 4 `mark` at its top-left. In the paint-copy state it paints its whole look,
// border included, into the DC a paint message brings (the window's top-left at the DC's origin),
// as such controls do for the library's PaintTo.
class TPaintCopyEdit : public vcl::TCustomControl {
public:
    using vcl::TCustomControl::TCustomControl;
    static vcl::TClass StaticClass() {
        static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TPaintCopyEdit, vcl::TCustomControl>("TPaintCopyEdit")
                                                .Message(user::WM_PAINT, &TPaintCopyEdit::WMPaint)
                                                .Build();
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }

    COLORREF fill = base::RGB(255, 255, 192);
    COLORREF mark = base::RGB(128, 0, 128);

protected:
    void CreateParams(vcl::TCreateParams& p) override {
        vcl::TCustomControl::CreateParams(p);
        p.Style |= user::WS_BORDER;
    }
    void Paint() override {
        gdi::HDC dc = Canvas()->Handle();
        Fill(dc, ClientRect(), fill);
        Fill(dc, {0, 0, 4, 4}, mark);
    }

private:
    void WMPaint(vcl::TMessage& m) {
        auto dc = reinterpret_cast<gdi::HDC>(m.WParam);
        if (!dc || !ControlState().Contains(vcl::TControlStateFlag::csPaintCopy)) {
            DispatchInherited(StaticClass(), m);
            return;
        }
        const gdi::SavedDC saved(dc);
        gdi::FrameRect(dc, {0, 0, Width(), Height()}, gdi::GetSysColorBrush(gdi::COLOR_WINDOWFRAME));
        gdi::OffsetWindowOrgEx(dc, -1, -1, nullptr);
        gdi::IntersectClipRect(dc, 0, 0, Width() - 2, Height() - 2);
        PaintHandler(m);
    }
};

// A window of a class of its own, made through the window manager: no control of this process
// owns it. It erases with no brush and paints its client area in `color` (into the DC a paint
// message brings, as the standard controls do, or through its own paint), with a one-pixel
// black frame of WS_BORDER around it.
inline constexpr const char* kForeignClass = "GalleryForeignWindow";

inline user::LRESULT ForeignProc(user::HWND hwnd, user::UINT msg, user::WPARAM wParam, user::LPARAM lParam) {
    if (msg != user::WM_PAINT && msg != user::WM_PRINTCLIENT) return user::DefWindowProc(hwnd, msg, wParam, lParam);
    const auto color = COLORREF(user::GetWindowLong(hwnd, user::GWLP_USERDATA));
    RECT r{};
    user::GetClientRect(hwnd, &r);
    if (wParam) {
        Fill(reinterpret_cast<gdi::HDC>(wParam), r, color);
        return 0;
    }
    const user::PaintDC paint(hwnd);
    if (paint.get()) Fill(paint.get(), r, color);
    return 0;
}

inline user::HWND MakeForeignWindow(user::HWND parent, RECT r, COLORREF color) {
    user::WNDCLASS existing;
    if (!user::GetClassInfo(kForeignClass, &existing)) {
        user::WNDCLASS wc;
        wc.lpszClassName = kForeignClass;
        wc.lpfnWndProc = ForeignProc;
        user::RegisterClass(wc);
    }
    user::HWND w = user::CreateWindowEx(0, kForeignClass, "", user::WS_CHILD | user::WS_VISIBLE | user::WS_BORDER, r.left, r.top,
                                        r.right - r.left, r.bottom - r.top, parent, 0, nullptr);
    user::SetWindowLong(w, user::GWLP_USERDATA, user::LONG_PTR(color));
    user::InvalidateRect(w, nullptr, true);
    return w;
}

}  // namespace gallery
