#pragma once
// The window manager's Win32-shaped calls: classes, windows, painting, device contexts, the
// message queue, timers, input, focus, caret, cursor and the message box. Every call works on
// the current desktop (Desktop.h). Without one, questions about a handle answer as for an
// unknown window and everything else throws base::Exception ("There is no desktop").
//
// One GUI thread. Coordinates: a window rectangle is in screen pixels; a child's position
// (CreateWindowEx, SetWindowPos, MoveWindow) is in its parent's client coordinates.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user/Types.h"

namespace user {

// ---- Classes ---------------------------------------------------------------------------------
// Returns a non-zero atom, or 0 when the name is taken or missing.
std::uint16_t RegisterClass(const WNDCLASS& wc);
// False while windows of the class exist or when there is no such class.
bool UnregisterClass(const char* className);
bool GetClassInfo(const char* className, WNDCLASS* out);
int GetClassName(HWND hwnd, char* buffer, int size);  // characters copied (without the 0)
std::string GetClassName(HWND hwnd);
LONG_PTR GetClassLong(HWND hwnd, int index);
LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value);

// ---- Windows -----------------------------------------------------------------------------------
// Sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, then WM_SIZE and WM_MOVE; WM_SHOWWINDOW when
// created WS_VISIBLE. Returns 0 when the class is unknown or WM_NCCREATE/WM_CREATE refuse.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, std::intptr_t id, void* param);
bool DestroyWindow(HWND hwnd);
bool ShowWindow(HWND hwnd, int cmd);  // returns whether it was visible before
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool BringWindowToTop(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);  // first child (0: the topmost top-level window)
HWND GetParent(HWND hwnd);     // the parent of a child, the owner of a popup
HWND GetAncestor(HWND hwnd, UINT flags);  // GA_PARENT 1, GA_ROOT 2, GA_ROOTOWNER 3
inline constexpr UINT GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3;
HWND SetParent(HWND child, HWND newParent);  // returns the previous parent
HWND GetDesktopWindow();
bool IsWindow(HWND hwnd);
bool IsWindowVisible(HWND hwnd);  // the window and all its ancestors have WS_VISIBLE
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool IsChild(HWND parent, HWND hwnd);
bool EnableWindow(HWND hwnd, bool enable);  // returns whether it was disabled before
bool IsWindowEnabled(HWND hwnd);
// GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWLP_USERDATA, GWLP_WNDPROC, GWL_HWNDPARENT. Setting a style
// changes clipping at once and the frame only after SetWindowPos(SWP_FRAMECHANGED).
LONG_PTR GetWindowLong(HWND hwnd, int index);
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);  // returns the previous value
inline LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetWindowLong(hwnd, index); }
inline LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) { return SetWindowLong(hwnd, index, value); }
bool SetProp(HWND hwnd, const char* name, std::intptr_t value);
std::intptr_t GetProp(HWND hwnd, const char* name);  // 0 when not set
std::intptr_t RemoveProp(HWND hwnd, const char* name);
bool GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
bool GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, client width, client height)
bool ClientToScreen(HWND hwnd, POINT* point);
bool ScreenToClient(HWND hwnd, POINT* point);
// From one window's client coordinates to another's (0 = the screen); returns the offset packed
// as MAKELPARAM(dx, dy), as Win32 does.
int MapWindowPoints(HWND from, HWND to, POINT* points, int count);
// The deepest visible window under a screen point; disabled child windows are passed over (their
// parent answers), and where no window is, the desktop window.
HWND WindowFromPoint(POINT screenPoint);
// The child of `parent` under a point of its client area: the parent itself when no child is
// there, 0 when the point lies outside the parent.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);
HWND ChildWindowFromPointEx(HWND parent, POINT clientPoint, UINT flags);
HWND FindWindow(const char* className, const char* windowName);  // top-level; null matches any
// Front to back.
std::vector<HWND> EnumTopLevelWindows();
std::vector<HWND> EnumChildWindows(HWND parent);  // direct children, top to bottom

// Sends WM_SETTEXT; the text-reading forms send WM_GETTEXTLENGTH / WM_GETTEXT.
bool SetWindowText(HWND hwnd, std::string_view text);
int GetWindowText(HWND hwnd, char* buffer, int size);
std::string GetWindowText(HWND hwnd);
int GetWindowTextLength(HWND hwnd);

// The window takes ownership of rgn (window coordinates; null removes the region). Returns 0 on
// failure. The region clips the window's visible region.
int SetWindowRgn(HWND hwnd, HRGN rgn, bool redraw);
// Copies the window region into rgn; ERROR (0) when the window has none.
int GetWindowRgn(HWND hwnd, HRGN rgn);

// The frame and client size of a window with these styles (classic look, no menu).
bool AdjustWindowRectEx(RECT* rect, DWORD style, bool menu, DWORD exStyle);
int GetSystemMetrics(int index);

// Scroll bar state of WS_HSCROLL / WS_VSCROLL; ShowScrollBar sets or clears those styles and
// recomputes the frame.
int GetScrollPos(HWND hwnd, int bar);
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw);  // returns the previous position
bool SetScrollRange(HWND hwnd, int bar, int min, int max, bool redraw);
bool GetScrollRange(HWND hwnd, int bar, int* min, int* max);
bool ShowScrollBar(HWND hwnd, int bar, bool show);
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);

// ---- Window procedures ------------------------------------------------------------------------
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Device contexts ------------------------------------------------------------------------
// Window DCs draw straight onto the screen surface, clipped at every operation to the window's
// current visible region (so one held across a move stays right). GetDC(0) is the whole screen.
//
// These six go through the module's import table (ImportTable below), so a paint can be
// redirected into a capture; the window manager's own drawing (DefWindowProc, the message box)
// uses the real ones.
HDC GetDC(HWND hwnd);
// clipRgn (DCX_INTERSECTRGN / DCX_EXCLUDERGN) is in screen coordinates; it is copied and stays
// the caller's to delete. DCX_CLIPCHILDREN / DCX_CLIPSIBLINGS add to what the styles ask for.
HDC GetDCEx(HWND hwnd, HRGN clipRgn, DWORD flags);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HWND WindowFromDC(HDC dc);

// The slots through which the six calls above reach the window manager. A capture may write
// other routines into them for the time of one paint and must put the saved ones back.
struct ImportTable {
    HDC (*GetDC)(HWND);
    HDC (*GetDCEx)(HWND, HRGN, DWORD);
    HDC (*GetWindowDC)(HWND);
    int (*ReleaseDC)(HWND, HDC);
    HDC (*BeginPaint)(HWND, PAINTSTRUCT*);
    bool (*EndPaint)(HWND, const PAINTSTRUCT*);
};
ImportTable& ModuleImports();
// The real entry points, whatever the slots hold.
const ImportTable& SystemImports();

// ---- Painting ---------------------------------------------------------------------------------
// hwnd 0 stands for every top-level window. Rectangles are client coordinates; null = all.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool InvalidateRgn(HWND hwnd, HRGN rgn, bool erase);
bool ValidateRect(HWND hwnd, const RECT* rect);
bool ValidateRgn(HWND hwnd, HRGN rgn);
// The bounds of the update region (client coordinates); true when it is not empty. With erase,
// a pending erase is carried out now (WM_ERASEBKGND).
bool GetUpdateRect(HWND hwnd, RECT* rect, bool erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, bool erase);
bool UpdateWindow(HWND hwnd);
bool RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
bool LockWindowUpdate(HWND hwnd);

// ---- Messages ---------------------------------------------------------------------------------
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Order: posted and input messages in arrival order, then WM_PAINT for a window with a non-empty
// update region (generated, not queued), then WM_TIMER for due timers. Looking at the queue
// also presents what was drawn since the last look.
bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// False on WM_QUIT. Waits through the host; throws base::Exception("the desktop is idle and
// nothing can wake it") when the host says nothing can ever arrive.
bool GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
bool WaitMessage();
DWORD GetMessageTime();
DWORD GetMessagePos();  // MAKELPARAM(x, y) of the pointer when the last message was taken
DWORD GetQueueStatus(UINT flags);  // high word: kinds waiting; low word: new since last call
bool InSendMessage();

// ---- Timers -----------------------------------------------------------------------------------
// Returns the timer id (a new one when hwnd is 0), 0 when the desktop's timer limit is reached.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
bool KillTimer(HWND hwnd, UINT_PTR id);

// ---- Input and focus --------------------------------------------------------------------------
std::int16_t GetKeyState(int virtualKey);       // high bit set while down
std::int16_t GetAsyncKeyState(int virtualKey);
HWND SetFocus(HWND hwnd);  // returns the previous focus
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();
bool GetCursorPos(POINT* point);
bool SetCursorPos(int x, int y);

// ---- Cursor -----------------------------------------------------------------------------------
// Cursors are shapes the desktop knows by id; a null cursor hides the pointer.
HCURSOR LoadCursor(void* instance, int id);
HCURSOR SetCursor(HCURSOR cursor);  // returns the previous one
HCURSOR GetCursor();
int ShowCursor(bool show);  // display counter; the pointer shows while it is >= 0

// ---- Caret ------------------------------------------------------------------------------------
// One caret per desktop; steady (no blinking): drawn by inverting its rectangle while shown.
bool CreateCaret(HWND hwnd, gdi::HBITMAP bitmap, int width, int height);
bool DestroyCaret();
bool SetCaretPos(int x, int y);
bool GetCaretPos(POINT* point);
bool HideCaret(HWND hwnd);  // nests: each Hide needs a Show
bool ShowCaret(HWND hwnd);

// ---- Message box ------------------------------------------------------------------------------
// A modal top-level dialog (class "#32770", topmost, centred) with the caption, an error icon
// for MB_ICONERROR, the text and an OK button. The owner is disabled while it is open; its loop
// goes on dispatching every message (timers, paints) until Enter, Space, Esc or a click on OK.
// Returns IDOK.
int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type);

}  // namespace user
