#pragma once
// The graphics core's Win32-shaped interface: device contexts, GDI objects (bitmaps, brushes,
// regions, palettes, fonts), block transfers and drawing. Engine code written against these
// calls reads like the algorithms it implements.
//
// Handles are typed pointers to objects the core owns; 0/nullptr is "none". Coordinates are
// logical (window origin applied, MM_TEXT only); clip regions are in device coordinates.
// Every drawing call converts between pixel formats and honours origin and clip.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Device.h"
#include "platform/gdi/Region.h"

namespace gdi {

using base::COLORREF;
using base::PALETTEENTRY;
using base::POINT;
using base::RECT;
using base::RGB;
using base::SIZE;

class DC;
class BitmapObject;
class BrushObject;
class RegionObject;
class PaletteObject;
class FontObject;
using HDC = DC*;
using HBITMAP = BitmapObject*;
using HBRUSH = BrushObject*;
using HRGN = RegionObject*;
using HPALETTE = PaletteObject*;
using HFONT = FontObject*;

// ---- Raster operations -------------------------------------------------------------------
using DWORD = std::uint32_t;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;
inline constexpr DWORD CAPTUREBLT = 0x40000000;  // accepted; there are no layered windows
inline constexpr DWORD NOMIRRORBITMAP = 0x80000000;
// Any ternary code (bits 16..23 the truth table over P,S,D) works; this one is the dissolve's:
// result = S xor (P and (D xor S)).
inline constexpr DWORD ROP_DISSOLVE = 0x00AC0744;

inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;

inline constexpr int MM_TEXT = 1;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// ---- Regions -----------------------------------------------------------------------------
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT& r);
HRGN CreateRegion(const Region& region);
// dest := src1 op src2 (src2 unused for RGN_COPY); returns the region type or ERROR.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
bool SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
bool PtInRegion(HRGN rgn, int x, int y);
bool RectInRegion(HRGN rgn, const RECT& r);
bool EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN rgn, RECT* box);
const Region& RegionOf(HRGN rgn);  // enumerate: RegionOf(h).Rects()
void SetRegion(HRGN rgn, const Region& region);

// ---- Bitmaps -------------------------------------------------------------------------------
// A device-independent bitmap of the given format; pixels zero. Throws EOutOfMemory like Bitmap.
HBITMAP CreateDIBitmap(int width, int height, PixelFormat format);
// The same with pixels undefined: the caller writes every row before the bitmap is drawn or read.
HBITMAP CreateDIBitmapForOverwrite(int width, int height, PixelFormat format);
// Win32 CreateBitmap: 1 plane of 1 bit gives a monochrome bitmap; `bits` (rows top-down, padded
// to 16 bits as Win32 wants) may be null.
HBITMAP CreateBitmap(int width, int height, int planes, int bitsPerPixel, const void* bits);
// A bitmap in the format of the DC's device (a memory DC's: its compatible device).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
Bitmap& BitmapOf(HBITMAP bitmap);
SIZE GetBitmapSize(HBITMAP bitmap);

// ---- Brushes -------------------------------------------------------------------------------
HBRUSH CreateSolidBrush(COLORREF color);
// An 8x8 (or any size) pattern brush; a monochrome pattern draws its 0 bits in the DC's text
// colour and its 1 bits in its background colour. The brush keeps its own copy of the bits.
HBRUSH CreatePatternBrush(HBITMAP pattern);
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
                     NULL_BRUSH = 5, DEFAULT_GUI_FONT = 17, SYSTEM_FONT = 13;
HBRUSH GetStockBrush(int which);   // never deleted
HFONT GetStockFont(int which);

// System colours the default drawing uses (DrawEdge, message box, window backgrounds).
inline constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_APPWORKSPACE = 12,
                     COLOR_WINDOWTEXT = 8, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_BTNTEXT = 18,
                     COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22;
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);  // never deleted

// ---- Palettes ------------------------------------------------------------------------------
struct LOGPALETTE {
    std::uint16_t palVersion = 0x300;
    std::uint16_t palNumEntries = 0;
    PALETTEENTRY palPalEntry[256];
};
HPALETTE CreatePalette(const LOGPALETTE& log);
int GetPaletteEntries(HPALETTE pal, int start, int count, PALETTEENTRY* out);
// Selecting into a DC: returns the previous palette (the default palette when none was chosen).
HPALETTE SelectPalette(HDC dc, HPALETTE pal, bool forceBackground);
// Device DCs on a palette device map the selected palette into the system palette; memory DCs
// and direct-colour devices do nothing. Returns the number of entries mapped.
int RealizePalette(HDC dc);
int GetSystemPaletteEntries(HDC dc, int start, int count, PALETTEENTRY* out);
HPALETTE GetStockPalette();  // DEFAULT_PALETTE: the 20 static colours
HPALETTE CopyPalette(HPALETTE pal);

// ---- Fonts ---------------------------------------------------------------------------------
struct LOGFONT {
    int lfHeight = -11;     // negative: character height in pixels; positive: cell height
    int lfWeight = 400;     // 700 bold
    bool lfItalic = false;
    std::string lfFaceName = "DejaVu Sans";
};
HFONT CreateFontIndirect(const LOGFONT& lf);
const LOGFONT& FontOf(HFONT font);

// ---- Objects -------------------------------------------------------------------------------
// Selecting returns what was selected before. A bitmap can be selected into one memory DC at a time.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HFONT SelectObject(HDC dc, HFONT font);
// Regions are copied into the DC's clip (as SelectClipRgn).
int SelectObject(HDC dc, HRGN rgn);
HBITMAP GetCurrentBitmap(HDC dc);
HBRUSH GetCurrentBrush(HDC dc);
HPALETTE GetCurrentPalette(HDC dc);
HFONT GetCurrentFont(HDC dc);

bool DeleteObject(HBITMAP);   // false while selected into a DC
bool DeleteObject(HBRUSH);
bool DeleteObject(HRGN);
bool DeleteObject(HPALETTE);  // false while selected into a DC
bool DeleteObject(HFONT);
// What a handle is, for a value that may carry one of several kinds (a WM_NCPAINT wParam holds a
// region or a DC); 0 when it is no live object.
inline constexpr int OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8,
                     OBJ_MEMDC = 10;
int GetObjectType(const void* handle);
// Live objects of each kind, for leak tests.
struct ObjectCounts { int dcs, bitmaps, brushes, regions, palettes, fonts; };
ObjectCounts LiveObjects();

// ---- Device contexts ---------------------------------------------------------------------
// A memory DC with a 1x1 monochrome bitmap selected, compatible with `dc`'s device (0: the display).
HDC CreateCompatibleDC(HDC dc);
// A DC that draws on a device target (window and screen DCs of the desktop); it keeps the
// target alive.
HDC CreateDeviceDC(std::shared_ptr<DeviceTarget> target);
bool DeleteDC(HDC dc);
DeviceTarget* TargetOf(HDC dc);  // nullptr for memory DCs

inline constexpr int PLANES = 14, BITSPIXEL = 12, SIZEPALETTE = 104, LOGPIXELSX = 88, LOGPIXELSY = 90,
                     RASTERCAPS = 38, HORZRES = 8, VERTRES = 10, NUMCOLORS = 24;
inline constexpr int RC_PALETTE = 0x100;
int GetDeviceCaps(HDC dc, int index);

// State stack: SaveDC returns the new depth (1 = first save); RestoreDC(dc, n) with n > 0 goes
// back to the state saved as n, with n < 0 pops -n states; false when no such state exists.
int SaveDC(HDC dc);
bool RestoreDC(HDC dc, int savedDC);

bool SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
bool GetWindowOrgEx(HDC dc, POINT* origin);
bool OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous);
bool LPtoDP(HDC dc, POINT* points, int count);
bool DPtoLP(HDC dc, POINT* points, int count);
bool SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
bool GetBrushOrgEx(HDC dc, POINT* origin);
int SetMapMode(HDC dc, int mode);  // only MM_TEXT exists; returns the previous mode
int GetMapMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// Clipping (device coordinates for regions, logical for the rectangles). nullptr clears.
int SelectClipRgn(HDC dc, HRGN rgn);
// Copies the DC's own clip into rgn: 1 when there is one, 0 when there is none (rgn unchanged).
int GetClipRgn(HDC dc, HRGN rgn);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* box);  // logical; the visible part of the device within the clip

// ---- Drawing -------------------------------------------------------------------------------
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
bool PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
int FillRect(HDC dc, const RECT& r, HBRUSH brush);
int FrameRect(HDC dc, const RECT& r, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);  // returns the colour actually set
COLORREF GetPixel(HDC dc, int x, int y);                  // CLR_INVALID outside the clip/device

// DrawEdge.
inline constexpr unsigned BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8;
inline constexpr unsigned EDGE_RAISED = 0x5, EDGE_SUNKEN = 0xA, EDGE_ETCHED = 0x6, EDGE_BUMP = 0x9;
inline constexpr unsigned BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF,
                          BF_DIAGONAL = 0x10, BF_MIDDLE = 0x800, BF_SOFT = 0x1000, BF_ADJUST = 0x2000,
                          BF_FLAT = 0x4000, BF_MONO = 0x8000;
bool DrawEdge(HDC dc, RECT* r, unsigned edge, unsigned flags);

// Text, drawn with FreeType from a font found through fontconfig.
inline constexpr unsigned DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
                          DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
                          DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_EDITCONTROL = 0x2000,
                          DT_END_ELLIPSIS = 0x8000;
// UTF-8 text. TextOut draws at (x, y) = the top-left of the text cell.
bool TextOut(HDC dc, int x, int y, std::string_view text);
// Returns the height of the drawn text; with DT_CALCRECT measures only and sets r's right/bottom.
int DrawText(HDC dc, std::string_view text, RECT* r, unsigned format);
bool GetTextExtentPoint32(HDC dc, std::string_view text, SIZE* size);
struct TEXTMETRIC { int tmHeight = 0, tmAscent = 0, tmDescent = 0, tmAveCharWidth = 0, tmMaxCharWidth = 0; };
bool GetTextMetrics(HDC dc, TEXTMETRIC* tm);

}  // namespace gdi
