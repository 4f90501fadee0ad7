#pragma once
/// @file
/// The window-manager calls the controls make, on Qt.

#include "Controls.h"

#include <functional>

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT SendMessage(TControl* control, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
/// Queues the message; it is delivered from the event loop, and dropped when
/// the control is gone by then.
bool PostMessage(TControl* control, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

/// Position, size, z-order and visibility in one call. `insertAfter` is
/// HWND_TOP, HWND_TOPMOST or HWND_NOTOPMOST.
bool SetWindowPos(TWinControl* control, intptr_t insertAfter, int x, int y, int cx, int cy,
                  UINT flags);
bool ShowWindow(TWinControl* control, int command);
bool IsWindowVisible(TWinControl* control);
/// Makes the control a top-level pop-up window on the desktop (nullptr) or
/// puts it back into its parent's window. The control keeps its Parent.
void SetParentWindow(TWinControl* control, TWinControl* newParent);

/// Timers deliver WM_TIMER with the caller's identifier to the control.
bool SetTimer(TControl* control, UINT id, UINT milliseconds);
bool KillTimer(TControl* control, UINT id);

/// Mouse capture: every mouse message goes to the capturing control.
void SetCapture(TControl* control);
void ReleaseCapture();
TControl* GetCapture();

TPoint GetCursorPos();
/// The program's window that shows at a screen point (the topmost one there),
/// or nullptr when none of its windows does.
HWND WindowFromPoint(const TPoint& point);
/// Shows `cursor` over the control's window until the next change; a
/// WM_SETCURSOR handler uses it to choose the cursor for part of a window.
void SetWindowCursor(TControl* control, TCursor cursor);
/// The widget with the keyboard focus, as a window handle.
HWND GetFocus();
/// State of a key: the high bit set when down (VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON).
short GetKeyState(int virtualKey);
/// The modifier keys of the input event being handled (Qt's own record does
/// not follow events sent within the program).
void SetInputModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers InputModifiers();

/// System metrics from Qt's screen and style; tests may override any of them.
int GetSystemMetrics(int index);
void SetSystemMetricForTesting(int index, int value);
void ClearSystemMetricOverrides();
bool NewStyleControls();

/// Device contexts. While a control paints, GetDC and BeginPaint give the
/// canvas of that paint; outside a paint GetDC gives a canvas whose drawing
/// reaches the screen by invalidating the control (the next paint draws it
/// again through WM_PAINT).
HDC GetDC(TWinControl* control);
void ReleaseDC(TWinControl* control, HDC dc);
HDC BeginPaint(TWinControl* control);
void EndPaint(TWinControl* control, HDC dc);
void InvalidateRect(TControl* control, const TRect* rect, bool erase);
void ValidateRect(TControl* control, const TRect* rect);

/// Marks `dc` as the canvas of the paint in progress for `control`; GetDC
/// and BeginPaint return it until the scope ends.
class BeginPaintScope {
public:
    BeginPaintScope(TControl* control, HDC dc);
    ~BeginPaintScope();

private:
    TControl* FControl;
    HDC FPrevious;
};
