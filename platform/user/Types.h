/*
 * Supplies the shared vocabulary of the window manager and its callers: handles, integer types,
 * plain structs and constants. A message reaches a WNDPROC as a number with two pointer-sized
 * parameters, whose meaning depends on that number: a flag, two packed 16-bit halves, or the
 * address of one of the structs below. The structs give their members defaults, so a fresh one
 * holds zeros and nulls, and they own nothing they point to. Numbers repeat between constant
 * families, so a constant has meaning only in the field or parameter it belongs to.
 */
#pragma once
// The window manager's Win32-shaped types, messages, styles and flags, with the values Win32
// gives them. Handles are typed pointers to objects the desktop owns; 0/nullptr is "none".
#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/gdi/Gdi.h"

namespace user {

using base::POINT;
using base::RECT;
using base::SIZE;
using gdi::HBRUSH;
using gdi::HDC;
using gdi::HRGN;

// Declared only, since handles are mere pointers here. Code that includes just this header can
// store and compare them but needs the full class to reach a member.
class Window;
class Cursor;
using HWND = Window*;
using HCURSOR = const Cursor*;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// One message together with when and where it arose. The first four members are in the order in
// which a WNDPROC takes its arguments.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Unsigned 32-bit, so it wraps. Subtract two times rather than ordering them: 0x00000010 -
    // 0xFFFFFFF0 is still 0x20.
    DWORD time = 0;
    POINT pt{};
};

struct PAINTSTRUCT {
    // Being first, it shares its address with the struct, so a pointer to the one can be read as a
    // pointer to the other. A member placed before it would break that.
    HDC hdc = nullptr;  // first field: paint interception relies on it
    // By the Win32 convention, true tells the painter that the background still has to be erased.
    bool fErase = false;
    RECT rcPaint{};
};

struct WNDCLASS {
    UINT style = 0;
    // A plain function pointer: a lambda with captures or a non-static method does not fit, so
    // per-window state has to be found through the HWND.
    WNDPROC lpfnWndProc = nullptr;
    HBRUSH hbrBackground = nullptr;
    HCURSOR hCursor = nullptr;
    // Borrowed, like the brush and the cursor: the text must live at least as long as the call
    // that reads it.
    const char* lpszClassName = nullptr;
};

struct CREATESTRUCT {
    // Passed through untyped, so the creator and the window's handler must agree on the type
    // behind it.
    void* lpCreateParams = nullptr;
    std::intptr_t hMenu = 0;  // the id of a child window
    HWND hwndParent = nullptr;
    // Height comes before width and y before x, which matters when the struct is filled by
    // position: 20, 100, 5, 10 means 100 wide and 20 high at x 10, y 5.
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// lParam of WM_WINDOWPOSCHANGING / WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
    HWND hwnd = nullptr;
    // Either a window or one of the HWND_ markers below, so compare it with those before following
    // it.
    HWND hwndInsertAfter = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    // SWP_ bits mostly switch parts off: SWP_NOMOVE voids x and y, SWP_NOSIZE voids cx and cy,
    // SWP_NOZORDER voids hwndInsertAfter. The default of 0 therefore asks for all of them,
    // including a size of 0 by 0.
    UINT flags = 0;
};

struct SCROLLINFO {
    // SIF_ bits naming the members that count; with the default of 0 none does.
    UINT fMask = 0;
    // Both ends belong to the range in Win32, so 0 to 99 is 100 units.
    int nMin = 0, nMax = 0;
    // With a range of 0 to 99 and a page of 10, the last position by Win32 rules is 99 - 10 + 1 =
    // 90. Cast before such sums: this member is unsigned, and int 5 minus page 10 would come out
    // as 4294967291.
    UINT nPage = 0;
    // nTrackPos has the full 32 bits, while the scroll messages carry a thumb position in a 16-bit
    // word.
    int nPos = 0, nTrackPos = 0;
};

// ---- Messages ------------------------------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                      WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
                      WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
                      WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
                      WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018, WM_ACTIVATEAPP = 0x001C,
                      WM_CANCELMODE = 0x001F, WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021,
                      WM_SETFONT = 0x0030, WM_GETFONT = 0x0031, WM_WINDOWPOSCHANGING = 0x0046,
                      WM_WINDOWPOSCHANGED = 0x0047, WM_STYLECHANGING = 0x007C, WM_STYLECHANGED = 0x007D,
                      WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082, WM_NCCALCSIZE = 0x0083,
                      WM_NCHITTEST = 0x0084, WM_NCPAINT = 0x0085, WM_NCACTIVATE = 0x0086,
                      WM_GETDLGCODE = 0x0087, WM_KEYFIRST = 0x0100, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101,
                      WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
                      WM_KEYLAST = 0x0108, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
                      WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_MOUSEFIRST = 0x0200,
                      WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                      WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                      WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MOUSELAST = 0x0209,
                      WM_CAPTURECHANGED = 0x0215, WM_PRINT = 0x0317, WM_PRINTCLIENT = 0x0318,
                      WM_USER = 0x0400;
// Declared for the component library's message tables; the window manager itself does not send them.
inline constexpr UINT WM_CHILDACTIVATE = 0x0022, WM_GETMINMAXINFO = 0x0024, WM_DRAWITEM = 0x002B,
                      WM_NOTIFY = 0x004E, WM_CONTEXTMENU = 0x007B, WM_DISPLAYCHANGE = 0x007E,
                      WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1, WM_CTLCOLOREDIT = 0x0133,
                      WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORSTATIC = 0x0138, WM_MOUSEWHEEL = 0x020A,
                      WM_QUERYNEWPALETTE = 0x030F, WM_PALETTECHANGED = 0x0311, WM_APP = 0x8000;

// MDI client requests (wParam: the child window).
inline constexpr UINT WM_MDIDESTROY = 0x0221, WM_MDIACTIVATE = 0x0222, WM_MDIRESTORE = 0x0223, WM_MDIMAXIMIZE = 0x0225,
                      WM_MDIGETACTIVE = 0x0229;

// WM_SIZE wParam.
inline constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// WM_ACTIVATE wParam (low word).
inline constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
// WM_SYSCOMMAND wParam.
inline constexpr WPARAM SC_CLOSE = 0xF060, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_RESTORE = 0xF120;
// WM_NCHITTEST results.
inline constexpr LRESULT HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2,
                         HTHSCROLL = 6, HTVSCROLL = 7, HTBORDER = 18;
// Mouse message wParam.
inline constexpr WPARAM MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10;
// WM_PRINT lParam.
inline constexpr LPARAM PRF_CHECKVISIBLE = 0x1, PRF_NONCLIENT = 0x2, PRF_CLIENT = 0x4, PRF_ERASEBKGND = 0x8,
                        PRF_CHILDREN = 0x10, PRF_OWNED = 0x20;

// Word packing of message parameters.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    // Cutting each half to 16 bits first keeps a negative `lo` from spilling into the upper half:
    // (-2, 3) gives 0x0003FFFE. The unsigned steps also keep a 64-bit result from being
    // sign-extended.
    return LPARAM(std::uint32_t(std::uint16_t(lo)) | (std::uint32_t(std::uint16_t(hi)) << 16));
}
// Yields 0 to 65535, so a packed -2 reads back as 65534. Use GET_X_LPARAM where the value may be
// negative.
constexpr int LOWORD(std::uintptr_t v) { return int(v & 0xFFFF); }
// The mask after the shift drops everything above bit 31, which a 64-bit parameter may have set.
constexpr int HIWORD(std::uintptr_t v) { return int((v >> 16) & 0xFFFF); }
// Signed coordinates of mouse messages.
constexpr int GET_X_LPARAM(LPARAM l) { return std::int16_t(l & 0xFFFF); }
// Going through int16_t restores the sign: an upper half of 0xFFF6 gives -10, as for a captured
// mouse above the client area.
constexpr int GET_Y_LPARAM(LPARAM l) { return std::int16_t((l >> 16) & 0xFFFF); }

// ---- Window and class styles ---------------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                       WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                       WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
                       WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
                       WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
                       WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
                       WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
                       WS_OVERLAPPEDWINDOW = 0x00CF0000, WS_POPUPWINDOW = 0x80880000;
// These go in dwExStyle, never in style, where the same bits mean other things:
// WS_EX_CONTROLPARENT equals WS_TABSTOP and WS_EX_STATICEDGE equals WS_GROUP.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x1, WS_EX_NOPARENTNOTIFY = 0x4, WS_EX_TOPMOST = 0x8,
                       WS_EX_TRANSPARENT = 0x20, WS_EX_MDICHILD = 0x40, WS_EX_TOOLWINDOW = 0x80,
                       WS_EX_WINDOWEDGE = 0x100, WS_EX_CLIENTEDGE = 0x200, WS_EX_CONTROLPARENT = 0x10000,
                       WS_EX_STATICEDGE = 0x20000, WS_EX_APPWINDOW = 0x40000;
// Set in WNDCLASS::style and shared by the windows of that class, so they are tested on the class
// and not on a window's own style.
inline constexpr UINT CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8, CS_OWNDC = 0x20, CS_PARENTDC = 0x80,
                      CS_SAVEBITS = 0x800;

// The cast yields the lowest int, -2147483648. Test for it before any arithmetic, since negating
// it or subtracting from it overflows.
inline constexpr int CW_USEDEFAULT = int(0x80000000);

// ---- Window positions and relations --------------------------------------------------------
inline constexpr UINT SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8,
                      SWP_NOACTIVATE = 0x10, SWP_FRAMECHANGED = 0x20, SWP_SHOWWINDOW = 0x40,
                      SWP_HIDEWINDOW = 0x80, SWP_NOCOPYBITS = 0x100, SWP_NOOWNERZORDER = 0x200,
                      SWP_NOSENDCHANGING = 0x400;
// The same value as "no window", so an insert-after handle left null asks for the top of the
// z-order.
inline const HWND HWND_TOP = nullptr;
// Const rather than constexpr, because reinterpret_cast is not allowed in a constant expression.
// The markers can therefore not be used as case labels.
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t(1));
// The step through intptr_t fills the whole pointer width on 32-bit and 64-bit builds alike. Like
// the other markers it points to no object and must not be followed.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t(-2));

// Consecutive numbers, not bits, so they are compared and never combined. Some share a value, such
// as SW_SHOWMAXIMIZED and SW_MAXIMIZE, and cannot both be labels in one switch.
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
                     SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6,
                     SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8, SW_RESTORE = 9;

// Also plain numbers. The first four move among siblings, the last two start from the window
// itself; a command left at 0 asks for the first sibling.
inline constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4,
                      GW_CHILD = 5;

// Negative, as Win32 keeps indexes from 0 up for a window's extra bytes. The GWL_ and GWLP_
// spellings of an index are equal, so one case label serves both.
inline constexpr int GWL_WNDPROC = -4, GWLP_WNDPROC = -4, GWL_HWNDPARENT = -8, GWL_ID = -12, GWLP_ID = -12,
                     GWL_STYLE = -16, GWL_EXSTYLE = -20, GWL_USERDATA = -21, GWLP_USERDATA = -21;
// A separate index space for class data: -12 is the cursor here but the id among the window
// indexes above.
inline constexpr int GCL_HBRBACKGROUND = -10, GCL_HCURSOR = -12, GCL_WNDPROC = -24, GCL_STYLE = -26;

// ChildWindowFromPointEx flags.
inline constexpr UINT CWP_ALL = 0x0, CWP_SKIPINVISIBLE = 0x1, CWP_SKIPDISABLED = 0x2;

// ---- Painting --------------------------------------------------------------------------------
inline constexpr DWORD DCX_WINDOW = 0x1, DCX_CACHE = 0x2, DCX_NORESETATTRS = 0x4, DCX_CLIPCHILDREN = 0x8,
                       DCX_CLIPSIBLINGS = 0x10, DCX_PARENTCLIP = 0x20, DCX_EXCLUDERGN = 0x40,
                       DCX_INTERSECTRGN = 0x80, DCX_INTERSECTUPDATE = 0x200, DCX_VALIDATE = 0x200000;
// Bits to combine: invalidating with erasing for all children is 0x1 | 0x4 | 0x80 = 0x85. Several
// come as opposites, such as RDW_ERASE and RDW_NOERASE, and giving neither is a third choice.
inline constexpr UINT RDW_INVALIDATE = 0x1, RDW_INTERNALPAINT = 0x2, RDW_ERASE = 0x4, RDW_VALIDATE = 0x8,
                      RDW_NOINTERNALPAINT = 0x10, RDW_NOERASE = 0x20, RDW_NOCHILDREN = 0x40,
                      RDW_ALLCHILDREN = 0x80, RDW_UPDATENOW = 0x100, RDW_ERASENOW = 0x200, RDW_FRAME = 0x400,
                      RDW_NOFRAME = 0x800;

// ---- Edit and rich-edit controls -------------------------------------------------------------
inline constexpr DWORD ES_MULTILINE = 0x4, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800;
// EM_GETRECT: lParam a RECT* that receives the formatting rectangle (client coordinates).
inline constexpr UINT EM_GETRECT = 0x00B2;
// EM_FORMATRANGE: lParam a FORMATRANGE* to lay out (wParam 0) or render (wParam non-zero) the range
// into it, answering the first character not rendered; lParam 0 drops what is cached.
inline constexpr UINT EM_FORMATRANGE = WM_USER + 57;

struct CHARRANGE {
    // The end is not included: 3 to 8 covers the five characters 3 to 7, and the default of 0 to 0
    // is empty.
    LONG cpMin = 0;
    LONG cpMax = 0;  // -1: to the end
};

// rc and rcPage in twips (1/1440 inch) of hdc; the text is laid out for hdcTarget.
struct FORMATRANGE {
    // Drawing goes here while line breaks follow hdcTarget, so a screen preview can break lines as
    // the printer will.
    HDC hdc = nullptr;
    HDC hdcTarget = nullptr;
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so 816 pixels are 12240 twips. Pixel
    // values put in unconverted would give a far too small area.
    RECT rc{};
    RECT rcPage{};
    // To print page by page, put the answer of one EM_FORMATRANGE into cpMin for the next.
    CHARRANGE chrg{};
};

// ---- Scroll bars -----------------------------------------------------------------------------
inline constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
// WM_HSCROLL / WM_VSCROLL requests (low word of wParam; the high word carries a thumb position).
inline constexpr int SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
                     SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6,
                     SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
// SIF_ALL is the sum of the four others, 0x1 + 0x2 + 0x4 + 0x10; bit 0x8 is not part of it.
inline constexpr UINT SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_TRACKPOS = 0x10, SIF_ALL = 0x17;

// ---- System metrics --------------------------------------------------------------------------
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
                     SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8,
                     SM_CXFIXEDFRAME = 7, SM_CYFIXEDFRAME = 8, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10,
                     SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15,
                     SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21,
                     SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32,
                     SM_CYFRAME = 33, SM_CXSIZEFRAME = 32, SM_CYSIZEFRAME = 33, SM_CXEDGE = 45, SM_CYEDGE = 46,
                     SM_CYSMCAPTION = 51, SM_CXMAXIMIZED = 61, SM_CYMAXIMIZED = 62,
                     SM_XVIRTUALSCREEN = 76, SM_YVIRTUALSCREEN = 77, SM_CXVIRTUALSCREEN = 78,
                     SM_CYVIRTUALSCREEN = 79, SM_CMONITORS = 80;

// ---- Queue -------------------------------------------------------------------------------------
inline constexpr UINT PM_NOREMOVE = 0x0, PM_REMOVE = 0x1, PM_NOYIELD = 0x2;
// The last three are unions: QS_MOUSE is moves and buttons (0x2 | 0x4), QS_INPUT adds keys, and
// QS_ALLINPUT covers all seven single bits. A new bit would have to be added there as well.
inline constexpr UINT QS_KEY = 0x1, QS_MOUSEMOVE = 0x2, QS_MOUSEBUTTON = 0x4, QS_POSTMESSAGE = 0x8,
                      QS_TIMER = 0x10, QS_PAINT = 0x20, QS_SENDMESSAGE = 0x40, QS_MOUSE = 0x6, QS_INPUT = 0x7,
                      QS_ALLINPUT = 0x7F;

// ---- Keys and cursors ------------------------------------------------------------------------
inline constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_BACK = 0x08, VK_TAB = 0x09,
                     VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B,
                     VK_SPACE = 0x20, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
                     VK_F1 = 0x70;
// Numbers that name a cursor, not cursors: an HCURSOR is a pointer and has to be obtained for the
// id first.
inline constexpr int IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
                     IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649;

// ---- Message box -----------------------------------------------------------------------------
inline constexpr UINT MB_OK = 0x0, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
                      MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;
// Both differ from 0, so a result of 0 cannot be mistaken for a button.
inline constexpr int IDOK = 1, IDCANCEL = 2;

using gdi::COMPLEXREGION;
using gdi::ERROR;
using gdi::NULLREGION;
using gdi::SIMPLEREGION;

}  // namespace user
