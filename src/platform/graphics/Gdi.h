#pragma once
/// @file
/// The device-context calls the controls make: clip regions, drawn frame
/// controls, text metrics and the beep. A device context (HDC) is a TCanvas;
/// a region (HRGN) is a QRegion behind a handle that DeleteObject frees.
/// Region coordinates are the canvas's logical coordinates.

#include "Graphics.h"

#include <QRegion>

using HDC = TCanvas*;

struct TRegionObject {
    QRegion Region;
};
using HRGN = TRegionObject*;

/// Region kinds, as CombineRgn and the clip calls return them.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

/// CombineRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const TRect& rect);
/// Frees a region; false for nullptr.
bool DeleteObject(HRGN region);
/// dest := src1 `mode` src2 (src2 is unused for RGN_COPY); returns the kind
/// of the result.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, TRect& box);
bool PtInRegion(HRGN region, int x, int y);
bool RectInRegion(HRGN region, const TRect& rect);
bool EqualRgn(HRGN a, HRGN b);

/// Copies the canvas's clip region into `region` and returns 1; without a
/// clip region it returns 0 and sets `region` to the area the canvas can
/// reach, so that selecting it back later changes nothing.
int GetClipRgn(HDC dc, HRGN region);
/// Makes a copy of `region` the clip region; nullptr removes clipping.
int SelectClipRgn(HDC dc, HRGN region);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, TRect& rect);
/// Whether any part of `rect` / the point lies inside the clip region.
bool RectVisible(HDC dc, const TRect& rect);
bool PtVisible(HDC dc, int x, int y);

bool GetTextMetrics(HDC dc, TTextMetric& metrics);

// ---- DrawFrameControl ---------------------------------------------------------

constexpr unsigned DFC_CAPTION = 1;
constexpr unsigned DFC_MENU = 2;
constexpr unsigned DFC_SCROLL = 3;
constexpr unsigned DFC_BUTTON = 4;
constexpr unsigned DFC_POPUPMENU = 5;

constexpr unsigned DFCS_CAPTIONCLOSE = 0x0000;
constexpr unsigned DFCS_CAPTIONMIN = 0x0001;
constexpr unsigned DFCS_CAPTIONMAX = 0x0002;
constexpr unsigned DFCS_CAPTIONRESTORE = 0x0003;
constexpr unsigned DFCS_CAPTIONHELP = 0x0004;

constexpr unsigned DFCS_MENUARROW = 0x0000;
constexpr unsigned DFCS_MENUCHECK = 0x0001;
constexpr unsigned DFCS_MENUBULLET = 0x0002;
constexpr unsigned DFCS_MENUARROWRIGHT = 0x0004;

constexpr unsigned DFCS_SCROLLUP = 0x0000;
constexpr unsigned DFCS_SCROLLDOWN = 0x0001;
constexpr unsigned DFCS_SCROLLLEFT = 0x0002;
constexpr unsigned DFCS_SCROLLRIGHT = 0x0003;
constexpr unsigned DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr unsigned DFCS_SCROLLSIZEGRIP = 0x0008;
constexpr unsigned DFCS_SCROLLSIZEGRIPRIGHT = 0x0010;

constexpr unsigned DFCS_BUTTONCHECK = 0x0000;
constexpr unsigned DFCS_BUTTONRADIOIMAGE = 0x0001;
constexpr unsigned DFCS_BUTTONRADIOMASK = 0x0002;
constexpr unsigned DFCS_BUTTONRADIO = 0x0004;
constexpr unsigned DFCS_BUTTON3STATE = 0x0008;
constexpr unsigned DFCS_BUTTONPUSH = 0x0010;

constexpr unsigned DFCS_INACTIVE = 0x0100;
constexpr unsigned DFCS_PUSHED = 0x0200;
constexpr unsigned DFCS_CHECKED = 0x0400;
constexpr unsigned DFCS_TRANSPARENT = 0x0800;
constexpr unsigned DFCS_HOT = 0x1000;
constexpr unsigned DFCS_ADJUSTRECT = 0x2000;
constexpr unsigned DFCS_FLAT = 0x4000;
constexpr unsigned DFCS_MONO = 0x8000;

/// Draws a button, check box, radio button, scroll or combo button, caption
/// button or menu mark of the given kind and state into `rect` with the
/// application's QStyle. False when the canvas cannot draw or the kind is
/// unknown.
bool DrawFrameControl(HDC dc, const TRect& rect, unsigned type, unsigned state);

// ---- Beep ---------------------------------------------------------------------

constexpr unsigned MB_OK = 0x00000000;
constexpr unsigned MB_ICONHAND = 0x00000010;
constexpr unsigned MB_ICONQUESTION = 0x00000020;
constexpr unsigned MB_ICONEXCLAMATION = 0x00000030;
constexpr unsigned MB_ICONASTERISK = 0x00000040;

/// The default beep of the desktop, whatever the type.
bool MessageBeep(unsigned type);
