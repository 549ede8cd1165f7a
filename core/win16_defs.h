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

// Global memory.
inline constexpr uint16_t GMEM_MOVEABLE = 0x0002;
inline constexpr uint16_t GMEM_ZEROINIT = 0x0040;

// The sizes of the Windows records the game keeps in its frames.
inline constexpr uint16_t kPaintStructBytes = 32;
inline constexpr uint16_t kWndClassBytes = 26;
inline constexpr uint16_t kTextMetricBytes = 31;
inline constexpr uint16_t kCreateStructStyle = 18;  // offset of the style in a CREATESTRUCT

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

}  // namespace win16

// Values the game's functions pass to the bridges, under names of their own
// (the Windows name in the comment).

// GlobalAlloc flags.
inline constexpr uint16_t kGmemZeroInit = 0x40;          // GMEM_FIXED | GMEM_ZEROINIT
inline constexpr uint16_t kGmemMoveableZeroInit = 0x42;  // GMEM_MOVEABLE | GMEM_ZEROINIT

// BitBlt raster operations.
inline constexpr uint32_t kRopSrcCopy = 0x00CC0020;    // SRCCOPY
inline constexpr uint32_t kRopSrcInvert = 0x00660046;  // SRCINVERT
inline constexpr uint32_t kRopSrcAnd = 0x008800C6;     // SRCAND

// GetDeviceCaps indexes.
inline constexpr int16_t kCapsBitsPixel = 12;  // BITSPIXEL
inline constexpr int16_t kCapsPlanes = 14;     // PLANES

// CreatePen style and SetBkMode mode.
inline constexpr int16_t kPenSolid = 0;           // PS_SOLID
inline constexpr int16_t kBkModeTransparent = 1;  // TRANSPARENT

// RGB colours.
inline constexpr uint32_t kRgbBlack = 0x000000;
inline constexpr uint32_t kRgbWhite = 0xFFFFFF;
