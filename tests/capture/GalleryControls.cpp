/*
 * Paints fixed marks in plain colours through several different routes: a control's canvas, device
 * contexts the control fetches for itself, and its non-client messages. The marks sit at known
 * pixels, so tests can compare a captured image with what was drawn. Class metadata connects a
 * message number to its handler, while RegisterGalleryClasses connects a class name to the way a
 * capture paints that class, so the name strings in the two places have to agree. The three Proc
 * functions are the routines handed over for classes with a custom rule; they send WM_PRINT back
 * to the control, so its ordinary painting code does the work.
 */
#include "tests/capture/GalleryControls.h"

#include "platform/gdi/Guards.h"
#include "platform/user/Guards.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace capture::test {

namespace {

void FillColor(gdi::HDC dc, const base::RECT& r, base::COLORREF color) {
    const gdi::OwnedObject<gdi::HBRUSH> brush(gdi::CreateSolidBrush(color));
    gdi::FillRect(dc, r, brush.get());
}

// One-pixel rings of two colours in the frame of a window of the given size, inside `insets`.
void DrawStripes(gdi::HDC dc, int width, int height, int insets) {
    // Ring i lies i pixels in from every side: in a 40 x 30 window, ring 2 is {2, 2, 38, 28}. Even
    // rings are blue and odd ones red, so three insets give blue, red, blue from the outside in.
    for (int i = 0; i < insets; ++i) {
        const base::COLORREF c = i % 2 ? base::RGB(200, 40, 40) : base::RGB(40, 40, 200);
        const gdi::OwnedObject<gdi::HBRUSH> brush(gdi::CreateSolidBrush(c));
        gdi::FrameRect(dc, {i, i, width - i, height - i}, brush.get());
    }
}

// Shared by the size calculation and both paint paths. If they used different widths, the client
// area would cover rings or leave an unpainted gap.
constexpr int kStripeInsets = 3;

void ProcPaint(vcl::TWinControl* control, gdi::HDC dc) {
    // The whole routine paints what the screen shows: the default frame and the box's own paint.
    user::SendMessage(control->Handle(), user::WM_PRINT, reinterpret_cast<user::WPARAM>(dc),
                      user::PRF_NONCLIENT | user::PRF_ERASEBKGND | user::PRF_CLIENT);
}
// The frame half of ProcPaint. Its flag and those of ProcClient add up to the set ProcPaint sends,
// so the split pair covers the same parts.
void ProcFrame(vcl::TWinControl* control, gdi::HDC dc) {
    user::SendMessage(control->Handle(), user::WM_PRINT, reinterpret_cast<user::WPARAM>(dc), user::PRF_NONCLIENT);
}
void ProcClient(vcl::TWinControl* control, gdi::HDC dc) {
    user::SendMessage(control->Handle(), user::WM_PRINT, reinterpret_cast<user::WPARAM>(dc), user::PRF_ERASEBKGND | user::PRF_CLIENT);
}

}  // namespace

// ---- TTestBox ----

TTestBox::TTestBox(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
    controlStyle_.Include(vcl::TControlStyleFlag::csAcceptsControls);
    SetColor(vcl::clTeal);
}

vcl::TClass TTestBox::StaticClass() {
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TTestBox, vcl::TCustomControl>("TTestBox").Build();
    return &info;
}

// The two blocks differ in size and sit in opposite corners. With a 40 x 30 client the second is
// {35, 27, 39, 30}, so a wrong client size moves it while the first stays put.
void TTestBox::Paint() {
    vcl::TCanvas* c = Canvas();
    c->Brush().SetColor(Mark);
    c->FillRect({1, 1, 7, 4});
    c->FillRect({ClientWidth() - 5, ClientHeight() - 3, ClientWidth() - 1, ClientHeight()});
    // With a clear brush the text gets no background block, and the box's colour stays visible
    // between the letters. The style returns to solid at the end so the canvas is not left with a
    // clear brush.
    c->Brush().SetStyle(vcl::bsClear);
    c->Font().SetColor(vcl::clWhite);
    c->TextOut(3, 5, Label);
    c->Brush().SetStyle(vcl::bsSolid);
}

// ---- TSelfPainter ----

TSelfPainter::TSelfPainter(vcl::TComponent* owner) : vcl::TWinControl(owner) { SetColor(vcl::clOlive); }

vcl::TClass TSelfPainter::StaticClass() {
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TSelfPainter, vcl::TWinControl>("TSelfPainter")
                                            .Message(user::WM_PAINT, &TSelfPainter::WMPaint)
                                            .Build();
    return &info;
}

// Fetches three DCs one after another and never looks at the message's own. Nothing is inherited
// here, so BeginPaint is what validates the update region on screen.
void TSelfPainter::WMPaint(vcl::TMessage&) {
    ++Paints;
    {
        // The block ends the paint before the callback and the possible throw. A failing paint has
        // therefore already validated its region and is not asked for again without a new
        // invalidation.
        const user::PaintDC paint(Handle());
        if (paint.get()) FillColor(paint.get(), ClientRect(), base::RGB(120, 160, 40));
    }
    if (DuringPaint) DuringPaint();
    if (FailingPaints > 0) {
        // Counted down before the throw, so each failure uses up one: with 2, two paints fail and
        // the third draws both marks.
        --FailingPaints;
        throw base::Exception("self painter failed");
    }
    {
        // The block releases this DC before the next is fetched, so the second mark also shows
        // that drawing still works after a release.
        const user::WindowDC window(Handle());
        FillColor(window.get(), {3, 3, 12, 9}, base::RGB(250, 250, 0));
    }
    const user::WindowDC again(Handle());
    FillColor(again.get(), {14, 3, 20, 9}, base::RGB(0, 250, 250));
}

// ---- the registered variants ----

vcl::TClass TProcBox::StaticClass() {
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TProcBox, TTestBox>("TProcBox").Build();
    return &info;
}

void TProcBox::CreateParams(vcl::TCreateParams& params) {
    // The inherited call fills in Style first; the border bit is then added to it, giving the
    // frame routines something to paint.
    TTestBox::CreateParams(params);
    params.Style |= user::WS_BORDER;
}

TStripedFrame::TStripedFrame(vcl::TComponent* owner) : TTestBox(owner) {}

vcl::TClass TStripedFrame::StaticClass() {
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TStripedFrame, TTestBox>("TStripedFrame")
                                            .Message(user::WM_NCCALCSIZE, &TStripedFrame::WMNCCalcSize)
                                            .Message(user::WM_NCPAINT, &TStripedFrame::WMNCPaint)
                                            .Build();
    return &info;
}

void TStripedFrame::WMNCCalcSize(vcl::TMessage& m) {
    DispatchInherited(StaticClass(), m);
    // Runs on the rectangle the inherited handler left, taking 3 pixels off each side: 40 x 30
    // becomes 34 x 24. The cast holds for both forms of the message, since NCCALCSIZE_PARAMS
    // begins with the rectangle to change.
    if (auto* r = reinterpret_cast<base::RECT*>(m.LParam)) *r = base::InflateRect(*r, -kStripeInsets, -kStripeInsets);
}

void TStripedFrame::WMNCPaint(vcl::TMessage& m) {
    DispatchInherited(StaticClass(), m);
    // A DC in lParam is the target to paint into (a capture's); otherwise the window's own.
    if (m.LParam) {
        DrawStripes(reinterpret_cast<gdi::HDC>(m.LParam), Width(), Height(), kStripeInsets);
        return;
    }
    // A whole-window DC has its origin at the window's corner, not the client's, so the ring
    // coordinates are the same as in the branch above.
    const user::WholeWindowDC dc(Handle());
    DrawStripes(dc.get(), Width(), Height(), kStripeInsets);
}

vcl::TClass TRenderWindowStandIn::StaticClass() {
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TRenderWindowStandIn, TTestBox>("TTERenderWindow").Build();
    return &info;
}

void TRenderWindowStandIn::CreateParams(vcl::TCreateParams& params) {
    TTestBox::CreateParams(params);
    // An assignment, not an OR: without a parent, all inherited style bits are dropped, the child
    // bit included. With a parent the inherited style stands.
    if (!Parent()) params.Style = user::WS_POPUP;
}

void RegisterGalleryClasses() {
    RegisterCaptureClass("TSelfPainter", ncmPrint, cmPaintHooked, false, false);
    RegisterCaptureClass("TBufferedBox", ncmPrint | rmBuffered, cmPaint | rmBuffered, false, false);
    // Another maker's edit painted whole in the paint-copy state (as the start-up table's
    // TdxInplaceEdit is).
    RegisterCaptureClass("TPaintCopyEdit", rmPaintCopy, rmPaintCopy, false, false);
    RegisterCaptureClass("TProcBox", ncmProc, cmProc, false, false, &ProcPaint, &ProcPaint);
    RegisterCaptureClass("TSplitProcBox", ncmProc, cmProc, false, false, &ProcFrame, &ProcClient);
    RegisterCaptureClass("TFramedToolWindow", ncmFrame, cmPaint, false, false);
    RegisterCaptureClass("THookedToolWindow", ncmPrintHooked, cmPaint, false, false);
    RegisterCaptureClass("TStripedFrame", ncmPrintThenNCPaint, cmPaint, false, false);
}

}  // namespace capture::test
