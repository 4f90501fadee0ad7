/*
 * Defines the message record that travels through a control's WindowProc, helpers that pack two
 * 16-bit halves into a WPARAM or LPARAM and read them back, and the numbers for window, edit,
 * notification, class-library, reflected, dialog-code, key, scroll, mouse, positioning, show,
 * metric and hit-test values. A sender fills a TMessage with Msg and packed parameters, the
 * handler unpacks the halves with the accessors and answers in Result. The CM_ and CN_ values are
 * offsets from their own bases.
 */
#pragma once
/// @file
/// Window messages with their classic numbers, and the message record that
/// travels through a control's WindowProc.

#include <cstdint>

// Declared only so that HWND can name a QWidget pointer without this header including Qt.
class QWidget;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HWND = QWidget*;
using UINT = unsigned int;
using WORD = uint16_t;

// One message: Msg picks the meaning, WParam and LParam carry its arguments, and Result is the
// handler's answer.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    // Starts at 0, so a message that no handler answers reports 0.
    LRESULT Result = 0;

    // The low 16 bits of WParam. Any bits above the 32 split by the two halves are dropped, so for
    // WParam 0x00030001 this gives 1 and WParamHi gives 3.
    WORD WParamLo() const { return WORD(WParam & 0xFFFF); }
    WORD WParamHi() const { return WORD((WParam >> 16) & 0xFFFF); }
    WORD LParamLo() const { return WORD(LParam & 0xFFFF); }
    // LParam is cast to unsigned before the shift, so a negative LParam yields its bit pattern:
    // for -1 both halves are 0xFFFF.
    WORD LParamHi() const { return WORD((uintptr_t(LParam) >> 16) & 0xFFFF); }
};

// Each half is masked to 16 bits and joined as a 32-bit unsigned value, so the LPARAM never turns
// negative. MakeLParam(-2, 5) gives 0x0005FFFE.
constexpr LPARAM MakeLParam(int lo, int hi) {
    return LPARAM(uint32_t((hi & 0xFFFF) << 16) | uint32_t(lo & 0xFFFF));
}
// Packs the same way as MakeLParam, for the WPARAM of a message such as WM_COMMAND.
constexpr WPARAM MakeWParam(int lo, int hi) {
    return WPARAM(uint32_t((hi & 0xFFFF) << 16) | uint32_t(lo & 0xFFFF));
}
/// Signed client coordinates packed into a mouse message's LParam.
constexpr int GetXLParam(LPARAM l) {
    // The int16_t cast reads the low half as signed, so a point left of the client area comes back
    // negative. 0x0005FFFE gives X = -2, matching what MakeLParam packed.
    return int16_t(l & 0xFFFF);
}
constexpr int GetYLParam(LPARAM l) {
    // The mask keeps only bits 16 to 31 whatever the shift brings in from above, and the signed
    // cast gives Y = 5 for 0x0005FFFE.
    return int16_t((l >> 16) & 0xFFFF);
}

/// ---- Window messages ---------------------------------------------------------
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
               WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
               WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
               WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010,
               WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018, WM_CANCELMODE = 0x001F,
               WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021, WM_WINDOWPOSCHANGING = 0x0046,
               WM_WINDOWPOSCHANGED = 0x0047, WM_CONTEXTMENU = 0x007B, WM_NCHITTEST = 0x0084,
               WM_NCPAINT = 0x0085, WM_GETDLGCODE = 0x0087, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101,
               WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
               WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114,
               WM_VSCROLL = 0x0115, WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134,
               WM_CTLCOLORSTATIC = 0x0138, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
               WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
               WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207,
               WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A,
               WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303,
               WM_UNDO = 0x0304, WM_USER = 0x0400;
// Bounds for one range test covering every mouse message from WM_MOUSEMOVE (0x0200) to
// WM_MOUSEWHEEL (0x020A).
constexpr UINT WM_MOUSEFIRST = WM_MOUSEMOVE, WM_MOUSELAST = WM_MOUSEWHEEL;
// WM_KEYLAST is 0x0108, past WM_SYSCHAR (0x0106), so a range test on these bounds also takes the
// key codes up to 0x0108 that have no name in this file.
constexpr UINT WM_KEYFIRST = WM_KEYDOWN, WM_KEYLAST = 0x0108;

/// ---- Edit control messages ---------------------------------------------------
constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3,
               EM_SETRECTNP = 0x00B4, EM_SCROLLCARET = 0x00B7, EM_GETMODIFY = 0x00B8,
               EM_SETMODIFY = 0x00B9, EM_REPLACESEL = 0x00C2, EM_LIMITTEXT = 0x00C5,
               EM_CANUNDO = 0x00C6, EM_UNDO = 0x00C7, EM_SETREADONLY = 0x00CF,
               EM_SETMARGINS = 0x00D3, EM_GETMARGINS = 0x00D4, EM_POSFROMCHAR = 0x00D6,
               EM_CHARFROMPOS = 0x00D7;
// Distinct bits, so both margins can be named at once as 3.
constexpr UINT EC_LEFTMARGIN = 1, EC_RIGHTMARGIN = 2;

/// ---- Notification codes ------------------------------------------------------
constexpr UINT BN_CLICKED = 0, EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300,
               EN_UPDATE = 0x0400;

/// ---- Control messages of the class library -----------------------------------
constexpr UINT CM_BASE = 0xB000;
// Each class-library message is an offset from CM_BASE, and the offsets have gaps. A new message
// needs an unused offset: two equal values would become duplicate case labels in a switch on Msg.
constexpr UINT CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE = CM_BASE + 1, CM_GOTFOCUS = CM_BASE + 2,
               CM_LOSTFOCUS = CM_BASE + 3, CM_CANCELMODE = CM_BASE + 4, CM_DIALOGKEY = CM_BASE + 5,
               CM_DIALOGCHAR = CM_BASE + 6, CM_FOCUSCHANGED = CM_BASE + 7,
               CM_PARENTFONTCHANGED = CM_BASE + 8, CM_PARENTCOLORCHANGED = CM_BASE + 9,
               CM_HITTEST = CM_BASE + 10, CM_VISIBLECHANGED = CM_BASE + 11,
               CM_ENABLEDCHANGED = CM_BASE + 12, CM_COLORCHANGED = CM_BASE + 13,
               CM_FONTCHANGED = CM_BASE + 14, CM_CURSORCHANGED = CM_BASE + 15,
               CM_CTL3DCHANGED = CM_BASE + 16, CM_PARENTCTL3DCHANGED = CM_BASE + 17,
               CM_TEXTCHANGED = CM_BASE + 18, CM_MOUSEENTER = CM_BASE + 19,
               CM_MOUSELEAVE = CM_BASE + 20, CM_BUTTONPRESSED = CM_BASE + 24,
               CM_SHOWINGCHANGED = CM_BASE + 25, CM_ENTER = CM_BASE + 26, CM_EXIT = CM_BASE + 27,
               CM_WANTSPECIALKEY = CM_BASE + 30, CM_RELEASE = CM_BASE + 33,
               CM_SHOWHINTCHANGED = CM_BASE + 34, CM_PARENTSHOWHINTCHANGED = CM_BASE + 35,
               CM_TABSTOPCHANGED = CM_BASE + 40, CM_CONTROLLISTCHANGE = CM_BASE + 44,
               CM_GETDATALINK = CM_BASE + 45, CM_CHILDKEY = CM_BASE + 46;
/// Asks a grid's window for what a cell reads as (LPARAM: a TAccCellText*);
/// grid hosting answers for its hosted columns.
constexpr UINT CM_ACCCELLTEXT = CM_BASE + 100;

/// Messages reflected back to the control that caused them.
constexpr UINT CN_BASE = 0xBC00;
// A reflected code is CN_BASE plus the window message it mirrors, so CN_COMMAND is 0xBC00 + 0x0111
// = 0xBD11. Subtracting CN_BASE gives back the original.
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND, CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT,
               CN_KEYDOWN = CN_BASE + WM_KEYDOWN, CN_CHAR = CN_BASE + WM_CHAR,
               CN_HSCROLL = CN_BASE + WM_HSCROLL, CN_VSCROLL = CN_BASE + WM_VSCROLL;

/// ---- Dialog codes ------------------------------------------------------------
constexpr LRESULT DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004,
                  DLGC_WANTMESSAGE = 0x0004, DLGC_HASSETSEL = 0x0008, DLGC_DEFPUSHBUTTON = 0x0010,
                  DLGC_UNDEFPUSHBUTTON = 0x0020, DLGC_RADIOBUTTON = 0x0040, DLGC_WANTCHARS = 0x0080,
                  DLGC_STATIC = 0x0100, DLGC_BUTTON = 0x2000;

/// ---- Virtual keys ------------------------------------------------------------
constexpr WORD VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
               VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
               VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
               VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
               VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
               VK_SELECT = 0x29, VK_PRINT = 0x2A, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
               VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A,
               VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
               VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73,
               VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79,
               VK_F11 = 0x7A, VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
/// The punctuation keys of a US keyboard, named by their unshifted characters.
constexpr WORD VK_OEM_1 = 0xBA /* ;: */, VK_OEM_PLUS = 0xBB /* =+ */, VK_OEM_COMMA = 0xBC /* ,< */,
               VK_OEM_MINUS = 0xBD /* -_ */, VK_OEM_PERIOD = 0xBE /* .> */,
               VK_OEM_2 = 0xBF /* /? */, VK_OEM_3 = 0xC0 /* `~ */, VK_OEM_4 = 0xDB /* [{ */,
               VK_OEM_5 = 0xDC /* \| */, VK_OEM_6 = 0xDD /* ]} */, VK_OEM_7 = 0xDE /* '" */;

/// ---- Scroll bars -------------------------------------------------------------
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
// The vertical and horizontal names share values (SB_TOP and SB_LEFT are both 6), so the code
// alone does not tell the bars apart. Which bar is meant depends on whether WM_VSCROLL or
// WM_HSCROLL carried it.
constexpr int SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
              SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
              SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7,
              SB_ENDSCROLL = 8;

/// ---- Mouse key flags ---------------------------------------------------------
constexpr WPARAM MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
                 MK_MBUTTON = 0x0010;

/// ---- Window positions --------------------------------------------------------
constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
               SWP_NOREDRAW = 0x0008, SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020,
               SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080, SWP_NOCOPYBITS = 0x0100,
               SWP_NOOWNERZORDER = 0x0200;
/// z-order targets for SetWindowPos
constexpr intptr_t HWND_TOP = 0, HWND_BOTTOM = 1, HWND_TOPMOST = -1, HWND_NOTOPMOST = -2;
// Show commands are plain values, not bits: SW_SHOWNORMAL | SW_SHOWNOACTIVATE would equal SW_SHOW.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_SHOWNA = 8;

/// ---- System metrics ----------------------------------------------------------
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3,
              SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7,
              SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12,
              SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15, SM_CYVSCROLL = 20,
              SM_CXHSCROLL = 21, SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXEDGE = 45, SM_CYEDGE = 46;

/// ---- Hit tests ---------------------------------------------------------------
constexpr LRESULT HTNOWHERE = 0, HTCLIENT = 1;
