// The Windows 3.x constants the game's code was compiled with: message
// numbers, styles and flags under their Windows names, then allocation
// flags, raster operations, device capabilities, pen styles, background
// modes and colours. The game's functions include no platform
// header, so they take these from here.
#pragma once

#include <cstdint>

namespace win16 {

// Messages.
inline constexpr uint16_t WM_CREATE = 0x0001;
inline constexpr uint16_t WM_PAINT = 0x000F;
inline constexpr uint16_t WM_ERASEBKGND = 0x0014;
inline constexpr uint16_t WM_CTLCOLOR = 0x0019;
inline constexpr uint16_t WM_KEYDOWN = 0x0100;
inline constexpr uint16_t WM_CHAR = 0x0102;
inline constexpr uint16_t WM_COMMAND = 0x0111;
inline constexpr uint16_t WM_TIMER = 0x0113;
inline constexpr uint16_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint16_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint16_t WM_LBUTTONUP = 0x0202;
inline constexpr uint16_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint16_t WM_USER = 0x0400;
inline constexpr uint16_t WM_KEYFIRST = 0x0100;
inline constexpr uint16_t WM_KEYLAST = 0x0108;
inline constexpr uint16_t WM_MOUSEFIRST = 0x0200;
inline constexpr uint16_t WM_MOUSELAST = 0x0209;

// PeekMessage.
inline constexpr uint16_t PM_REMOVE = 0x0001;

// Window and class styles, window words and longs, ShowWindow.
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint16_t CS_VREDRAW = 0x0001;
inline constexpr uint16_t CS_HREDRAW = 0x0002;
inline constexpr uint16_t CS_DBLCLKS = 0x0008;
inline constexpr int16_t GWW_ID = -12;
inline constexpr int16_t GWL_WNDPROC = -4;
inline constexpr int16_t SW_HIDE = 0;
inline constexpr int16_t SW_SHOW = 5;

// Drawing.
inline constexpr int16_t TRANSPARENT = 1;
inline constexpr int16_t OPAQUE = 2;
inline constexpr int16_t WINDING = 2;
inline constexpr int16_t PS_SOLID = 0;
inline constexpr uint16_t DT_SINGLELINE = 0x0020;
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCINVERT = 0x00660046;
inline constexpr uint32_t SRCAND = 0x008800C6;
inline constexpr int16_t BITSPIXEL = 12;
inline constexpr int16_t PLANES = 14;
inline constexpr uint32_t RGB_BLACK = 0x000000;
inline constexpr uint32_t RGB_WHITE = 0xFFFFFF;

// Global memory.
inline constexpr uint16_t GMEM_MOVEABLE = 0x0002;
inline constexpr uint16_t GMEM_ZEROINIT = 0x0040;

// A TEXTMETRIC (31 bytes, TextMetricRecord) in a frame takes a whole number
// of words. The layouts of the Windows records are views in
// core/gen/zan_records.h.
inline constexpr uint16_t kTextMetricFrameBytes = 32;

// Fonts, list boxes and stock objects of the list, text-entry and newspaper
// dialogs.
inline constexpr uint16_t WM_SETFONT = 0x0030;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t LBS_NOTIFY = 0x0001;
inline constexpr uint32_t LBS_SORT = 0x0002;
inline constexpr uint32_t LBS_MULTICOLUMN = 0x0200;
inline constexpr uint16_t LB_ADDSTRING = 0x0401;
inline constexpr uint16_t LB_SETCURSEL = 0x0407;
inline constexpr uint16_t LB_GETCURSEL = 0x0409;
inline constexpr uint16_t LB_GETTEXT = 0x040A;
inline constexpr uint16_t LB_GETTEXTLEN = 0x040B;
inline constexpr uint16_t LB_GETCOUNT = 0x040C;
inline constexpr uint16_t LB_SETCOLUMNWIDTH = 0x0416;
inline constexpr uint16_t LB_GETITEMRECT = 0x0419;
inline constexpr uint16_t LBN_DBLCLK = 2;
inline constexpr int16_t WHITE_BRUSH = 0;
inline constexpr int16_t LTGRAY_BRUSH = 1;

// Scroll bars: which bar, and the codes of WM_HSCROLL and WM_VSCROLL.
inline constexpr int16_t SB_HORZ = 0;
inline constexpr int16_t SB_VERT = 1;
inline constexpr int16_t SB_LINEUP = 0;
inline constexpr int16_t SB_LINEDOWN = 1;
inline constexpr int16_t SB_PAGEUP = 2;
inline constexpr int16_t SB_PAGEDOWN = 3;

// Messages the shell sends or handles besides the ones above.
inline constexpr uint16_t WM_QUIT = 0x0012;
inline constexpr uint16_t WM_FONTCHANGE = 0x001D;
inline constexpr uint16_t WM_INITDIALOG = 0x0110;
inline constexpr uint16_t HWND_BROADCAST = 0xFFFF;
inline constexpr uint16_t HELP_QUIT = 0x0002;

// Messages of the game's main window, and the codes they carry.
inline constexpr uint16_t WM_DESTROY = 0x0002;
inline constexpr uint16_t WM_MOVE = 0x0003;
inline constexpr uint16_t WM_SIZE = 0x0005;
inline constexpr uint16_t WM_CLOSE = 0x0010;
inline constexpr uint16_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint16_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint16_t WM_HSCROLL = 0x0114;
inline constexpr uint16_t WM_VSCROLL = 0x0115;
inline constexpr uint16_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint16_t WM_RBUTTONUP = 0x0205;
inline constexpr uint16_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint16_t WM_MBUTTONUP = 0x0208;
inline constexpr uint16_t WM_QUERYNEWPALETTE = 0x030F;
inline constexpr uint16_t WM_PALETTECHANGED = 0x0311;
inline constexpr int16_t SB_THUMBPOSITION = 4;
inline constexpr uint16_t CTLCOLOR_DLG = 4;
// MINMAXINFO: the smallest and the largest tracking size (x, y words).
inline constexpr uint16_t MINMAXINFO_ptMinTrackSize = 12;
inline constexpr uint16_t MINMAXINFO_ptMaxTrackSize = 16;

// ShowWindow, class styles, cursors and keys.
inline constexpr int16_t SW_RESTORE = 9;
inline constexpr uint16_t CS_OWNDC = 0x0020;
inline constexpr uint32_t IDC_ARROW = 0x7F00;
inline constexpr uint8_t VK_NUMLOCK = 0x90;

// Message boxes and their answers.
inline constexpr uint16_t MB_YESNOCANCEL = 0x0003;
inline constexpr uint16_t MB_ICONHAND = 0x0010;
inline constexpr uint16_t MB_ICONSTOP = MB_ICONHAND;
inline constexpr uint16_t MB_ICONQUESTION = 0x0020;
inline constexpr uint16_t MB_ICONEXCLAMATION = 0x0030;
inline constexpr uint16_t MB_ICONINFORMATION = 0x0040;
inline constexpr int16_t IDCANCEL = 2;
inline constexpr int16_t IDYES = 6;
inline constexpr int16_t IDNO = 7;

// Menu item flags.
inline constexpr uint16_t MF_BYCOMMAND = 0x0000;
inline constexpr uint16_t MF_ENABLED = 0x0000;
inline constexpr uint16_t MF_UNCHECKED = 0x0000;
inline constexpr uint16_t MF_GRAYED = 0x0001;
inline constexpr uint16_t MF_CHECKED = 0x0008;

// System metrics.
inline constexpr int16_t SM_CYCAPTION = 4;
inline constexpr int16_t SM_CXDLGFRAME = 7;
inline constexpr int16_t SM_CYDLGFRAME = 8;
inline constexpr int16_t SM_CYCURSOR = 14;
inline constexpr int16_t SM_CYMENU = 15;
inline constexpr int16_t SM_CXFRAME = 32;
inline constexpr int16_t SM_CYFRAME = 33;

// Device capabilities, stock objects, text alignment, font types.
inline constexpr int16_t NUMCOLORS = 24;
inline constexpr int16_t RASTERCAPS = 38;
inline constexpr int16_t RC_PALETTE = 0x0100;
inline constexpr int16_t BLACK_BRUSH = 4;
inline constexpr int16_t SYSTEM_FONT = 13;
inline constexpr uint16_t TA_TOPLEFT = 0x0000;
inline constexpr int16_t RASTER_FONTTYPE = 0x0001;

}  // namespace win16

// The combinations the game's functions pass to the bridges most, under
// names of their own; each value is the Windows one above.

// GlobalAlloc flags (GMEM_FIXED is 0).
inline constexpr uint16_t kGmemZeroInit = win16::GMEM_ZEROINIT;
inline constexpr uint16_t kGmemMoveableZeroInit = win16::GMEM_MOVEABLE | win16::GMEM_ZEROINIT;

// BitBlt raster operations.
inline constexpr uint32_t kRopSrcCopy = win16::SRCCOPY;
inline constexpr uint32_t kRopSrcInvert = win16::SRCINVERT;
inline constexpr uint32_t kRopSrcAnd = win16::SRCAND;

// GetDeviceCaps indexes.
inline constexpr int16_t kCapsBitsPixel = win16::BITSPIXEL;
inline constexpr int16_t kCapsPlanes = win16::PLANES;

// CreatePen style and SetBkMode mode.
inline constexpr int16_t kPenSolid = win16::PS_SOLID;
inline constexpr int16_t kBkModeTransparent = win16::TRANSPARENT;

// RGB colours.
inline constexpr uint32_t kRgbBlack = win16::RGB_BLACK;
inline constexpr uint32_t kRgbWhite = win16::RGB_WHITE;
