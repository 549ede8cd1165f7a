// Win16 message numbers, virtual keys and the bits the message queue and its
// callers use, under their Windows names.
#pragma once

#include <cstdint>

// Gives the numbers by which the emulated USER code and the 16-bit program understand each other,
// so each value is fixed by Windows 3.1 and cannot be renumbered. Message numbers select what a
// window procedure or a modal loop does, and the other groups give meaning to the words that come
// with a message: system commands, mouse button bits, scroll codes and virtual keys. Some
// constants share a value on purpose, because they name the ends of a range and are compared as
// bounds.
inline constexpr uint16_t WM_QUIT = 0x0012;
inline constexpr uint16_t WM_SETCURSOR = 0x0020;
inline constexpr uint16_t WM_MOUSEACTIVATE = 0x0021;
inline constexpr uint16_t WM_NCHITTEST = 0x0084;
// With WM_NCMBUTTONDBLCLK this bounds the non-client mouse messages, both ends included. Their
// order matches the client messages, so one delta converts them all: 0x00A0 + 0x160 = 0x0200,
// WM_MOUSEMOVE.
inline constexpr uint16_t WM_NCMOUSEMOVE = 0x00A0;
inline constexpr uint16_t WM_NCMBUTTONDBLCLK = 0x00A9;
// Same value as WM_KEYDOWN: the lower end of the keyboard range, which runs to WM_KEYLAST and
// takes in the character messages.
inline constexpr uint16_t WM_KEYFIRST = 0x0100;
inline constexpr uint16_t WM_KEYDOWN = 0x0100;
inline constexpr uint16_t WM_KEYUP = 0x0101;
// Its wParam is a character code, while that of WM_KEYDOWN is a virtual key; accelerator matching
// depends on the difference.
inline constexpr uint16_t WM_CHAR = 0x0102;
// The WM_SYS forms stand for keys pressed with Alt held.
inline constexpr uint16_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint16_t WM_SYSKEYUP = 0x0105;
inline constexpr uint16_t WM_SYSCHAR = 0x0106;
inline constexpr uint16_t WM_KEYLAST = 0x0108;
inline constexpr uint16_t WM_COMMAND = 0x0111;
inline constexpr uint16_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint16_t WM_TIMER = 0x0113;
inline constexpr uint16_t WM_MOUSEFIRST = 0x0200;
inline constexpr uint16_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint16_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint16_t WM_LBUTTONUP = 0x0202;
inline constexpr uint16_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint16_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint16_t WM_RBUTTONUP = 0x0205;
inline constexpr uint16_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint16_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint16_t WM_MBUTTONUP = 0x0208;
inline constexpr uint16_t WM_MBUTTONDBLCLK = 0x0209;
// Same value as WM_MBUTTONDBLCLK; the upper end is itself a mouse message, so range tests must
// include it.
inline constexpr uint16_t WM_MOUSELAST = 0x0209;

// The window manager's messages and system commands.
inline constexpr uint16_t WM_CREATE = 0x0001;
inline constexpr uint16_t WM_DESTROY = 0x0002;
inline constexpr uint16_t WM_MOVE = 0x0003;
inline constexpr uint16_t WM_SIZE = 0x0005;
inline constexpr uint16_t WM_ACTIVATE = 0x0006;
inline constexpr uint16_t WM_SETFOCUS = 0x0007;
inline constexpr uint16_t WM_KILLFOCUS = 0x0008;
inline constexpr uint16_t WM_ENABLE = 0x000A;
inline constexpr uint16_t WM_SETTEXT = 0x000C;
inline constexpr uint16_t WM_GETTEXT = 0x000D;
inline constexpr uint16_t WM_GETTEXTLENGTH = 0x000E;
inline constexpr uint16_t WM_CLOSE = 0x0010;
inline constexpr uint16_t WM_QUERYENDSESSION = 0x0011;
inline constexpr uint16_t WM_QUERYOPEN = 0x0013;
inline constexpr uint16_t WM_PAINT = 0x000F;
inline constexpr uint16_t WM_ERASEBKGND = 0x0014;
inline constexpr uint16_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint16_t WM_CTLCOLOR = 0x0019;
inline constexpr uint16_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint16_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint16_t WM_SETFONT = 0x0030;
inline constexpr uint16_t WM_GETFONT = 0x0031;
inline constexpr uint16_t WM_DRAWITEM = 0x002B;
inline constexpr uint16_t WM_NCCREATE = 0x0081;
inline constexpr uint16_t WM_NCDESTROY = 0x0082;
inline constexpr uint16_t WM_NCCALCSIZE = 0x0083;
inline constexpr uint16_t WM_NCPAINT = 0x0085;
inline constexpr uint16_t WM_NCACTIVATE = 0x0086;
inline constexpr uint16_t WM_GETDLGCODE = 0x0087;
inline constexpr uint16_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint16_t WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr uint16_t WM_HSCROLL = 0x0114;
inline constexpr uint16_t WM_VSCROLL = 0x0115;
inline constexpr uint16_t WM_PARENTNOTIFY = 0x0210;
inline constexpr uint16_t WM_QUERYNEWPALETTE = 0x030F;
inline constexpr uint16_t WM_PALETTECHANGED = 0x0311;
// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so a received value is masked
// with 0xFFF0 before it is compared with these.
inline constexpr uint16_t SC_SIZE = 0xF000;
inline constexpr uint16_t SC_MAXIMIZE = 0xF030;
inline constexpr uint16_t SC_RESTORE = 0xF120;

// A mouse message's non-client form lies 0x160 below it.
inline constexpr uint16_t kWmNonClientDelta = 0x160;

inline constexpr uint16_t SC_CLOSE = 0xF060;

// Menus and the rest of the system commands.
inline constexpr uint16_t WM_INITMENU = 0x0116;
// Follows WM_INITMENU when an accelerator's command lies in a popup; the low word of lParam is the
// popup's position.
inline constexpr uint16_t WM_INITMENUPOPUP = 0x0117;
inline constexpr uint16_t WM_MENUSELECT = 0x011F;
inline constexpr uint16_t SC_MOVE = 0xF010;
inline constexpr uint16_t SC_MINIMIZE = 0xF020;
inline constexpr uint16_t SC_VSCROLL = 0xF070;
inline constexpr uint16_t SC_HSCROLL = 0xF080;
inline constexpr uint16_t SC_MOUSEMENU = 0xF090;
inline constexpr uint16_t SC_KEYMENU = 0xF100;
inline constexpr uint16_t SC_TASKLIST = 0xF130;

// MK_ bits of a mouse message's wParam.
inline constexpr uint16_t MK_LBUTTON = 0x0001;
// The bits combine: the left button with Shift held is 0x0001 | 0x0004 = 0x0005.
inline constexpr uint16_t MK_RBUTTON = 0x0002;
inline constexpr uint16_t MK_SHIFT = 0x0004;
inline constexpr uint16_t MK_CONTROL = 0x0008;
inline constexpr uint16_t MK_MBUTTON = 0x0010;

// Without this bit PeekMessage leaves the message in the queue; modal_take passes it so that its
// loop moves on.
inline constexpr uint16_t PM_REMOVE = 0x0001;

// The window scroll bars and the codes of WM_HSCROLL and WM_VSCROLL.
inline constexpr int16_t SB_HORZ = 0;
inline constexpr int16_t SB_VERT = 1;
// The codes serve both bars: in WM_HSCROLL, up and down mean left and right.
inline constexpr uint16_t SB_LINEUP = 0;
inline constexpr uint16_t SB_LINEDOWN = 1;
inline constexpr uint16_t SB_PAGEUP = 2;
inline constexpr uint16_t SB_PAGEDOWN = 3;
inline constexpr uint16_t SB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged; SB_THUMBPOSITION comes once, when it is let go.
inline constexpr uint16_t SB_THUMBTRACK = 5;
inline constexpr uint16_t SB_TOP = 6;
inline constexpr uint16_t SB_BOTTOM = 7;
inline constexpr uint16_t SB_ENDSCROLL = 8;

// Virtual keys are not characters: 0x2E is VK_DELETE here but a full stop in WM_CHAR.
inline constexpr uint8_t VK_LBUTTON = 0x01;
inline constexpr uint8_t VK_RBUTTON = 0x02;
inline constexpr uint8_t VK_BACK = 0x08;
inline constexpr uint8_t VK_TAB = 0x09;
inline constexpr uint8_t VK_RETURN = 0x0D;
inline constexpr uint8_t VK_SHIFT = 0x10;
inline constexpr uint8_t VK_CONTROL = 0x11;
// The Alt key.
inline constexpr uint8_t VK_MENU = 0x12;
inline constexpr uint8_t VK_ESCAPE = 0x1B;
inline constexpr uint8_t VK_SPACE = 0x20;
inline constexpr uint8_t VK_PRIOR = 0x21;
inline constexpr uint8_t VK_NEXT = 0x22;
inline constexpr uint8_t VK_END = 0x23;
inline constexpr uint8_t VK_HOME = 0x24;
inline constexpr uint8_t VK_LEFT = 0x25;
inline constexpr uint8_t VK_UP = 0x26;
inline constexpr uint8_t VK_RIGHT = 0x27;
inline constexpr uint8_t VK_DOWN = 0x28;
inline constexpr uint8_t VK_DELETE = 0x2E;
// The digits follow in order: numeric keypad 5 is 0x60 + 5 = 0x65.
inline constexpr uint8_t VK_NUMPAD0 = 0x60;
inline constexpr uint8_t VK_DECIMAL = 0x6E;
inline constexpr uint8_t VK_F4 = 0x73;
// Function keys are numbered in a row, so F10 is six above F4: 0x73 + 6 = 0x79.
inline constexpr uint8_t VK_F10 = 0x79;
inline constexpr uint8_t VK_NUMLOCK = 0x90;
