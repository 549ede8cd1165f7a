// The built-in controls of the emulated USER: push buttons (plain, default
// and owner-drawn), automatic radio buttons, static texts (left, centred, right), the single-line
// edit control and the list boxes (user_listbox.h), all behind one window procedure,
// w16_control_proc (user_calls.h). Only the control styles the game uses are carried; window
// creation refuses every other one.
//
// This header gives the message, notification and style numbers the other
// USER modules (dialogs, message boxes) share with the controls, and the
// records through which the guarded queries read a button or an edit
// control.
#pragma once

#include <cstdint>

#include "platform/w16/user/user_msg.h"

// ---- Styles --------------------------------------------------------------------

inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr uint32_t BS_OWNERDRAW = 0xB;
inline constexpr uint32_t BS_LEFTTEXT = 0x20;
inline constexpr uint32_t SS_LEFT = 0x0;
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t LBS_NOTIFY = 0x0001;
inline constexpr uint32_t LBS_SORT = 0x0002;
inline constexpr uint32_t LBS_NOREDRAW = 0x0004;
inline constexpr uint32_t LBS_HASSTRINGS = 0x0040;
inline constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr uint32_t LBS_MULTICOLUMN = 0x0200;

// ---- Messages --------------------------------------------------------------------

inline constexpr uint16_t BM_GETCHECK = 0x0400;
inline constexpr uint16_t BM_SETCHECK = 0x0401;
inline constexpr uint16_t BM_GETSTATE = 0x0402;
inline constexpr uint16_t BM_SETSTATE = 0x0403;
inline constexpr uint16_t BM_SETSTYLE = 0x0404;

inline constexpr uint16_t EM_GETSEL = 0x0400;
inline constexpr uint16_t EM_SETSEL = 0x0401;
inline constexpr uint16_t EM_GETMODIFY = 0x0408;
inline constexpr uint16_t EM_SETMODIFY = 0x0409;
inline constexpr uint16_t EM_REPLACESEL = 0x0412;
inline constexpr uint16_t EM_LIMITTEXT = 0x0415;
// The edit messages: those of this range that are not carried stop the program.
inline constexpr uint16_t kEmFirst = 0x0400;
inline constexpr uint16_t kEmLast = 0x041F;

inline constexpr uint16_t LB_ADDSTRING = 0x0401;
inline constexpr uint16_t LB_INSERTSTRING = 0x0402;
inline constexpr uint16_t LB_DELETESTRING = 0x0403;
inline constexpr uint16_t LB_RESETCONTENT = 0x0405;
inline constexpr uint16_t LB_SETCURSEL = 0x0407;
inline constexpr uint16_t LB_GETCURSEL = 0x0409;
inline constexpr uint16_t LB_GETTEXT = 0x040A;
inline constexpr uint16_t LB_GETTEXTLEN = 0x040B;
inline constexpr uint16_t LB_GETCOUNT = 0x040C;
inline constexpr uint16_t LB_GETTOPINDEX = 0x040F;
inline constexpr uint16_t LB_SETCOLUMNWIDTH = 0x0416;
inline constexpr uint16_t LB_SETTOPINDEX = 0x0418;
inline constexpr uint16_t LB_GETITEMRECT = 0x0419;
// The list-box messages: those of this range that are not carried stop the program.
inline constexpr uint16_t kLbFirst = 0x0400;
inline constexpr uint16_t kLbLast = 0x042F;
inline constexpr int32_t LB_ERR = -1;
inline constexpr int32_t LB_ERRSPACE = -2;

// ---- Notifications (WM_COMMAND, code in the high word of lParam) -------------------

inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr uint16_t EN_SETFOCUS = 0x0100;
inline constexpr uint16_t EN_KILLFOCUS = 0x0200;
inline constexpr uint16_t EN_CHANGE = 0x0300;
inline constexpr uint16_t EN_UPDATE = 0x0400;
inline constexpr uint16_t EN_MAXTEXT = 0x0501;
inline constexpr uint16_t LBN_SELCHANGE = 1;
inline constexpr uint16_t LBN_DBLCLK = 2;
inline constexpr uint16_t LBN_SETFOCUS = 4;
inline constexpr uint16_t LBN_KILLFOCUS = 5;

// ---- WM_GETDLGCODE answers -----------------------------------------------------------

inline constexpr uint16_t DLGC_WANTARROWS = 0x0001;
inline constexpr uint16_t DLGC_WANTTAB = 0x0002;
inline constexpr uint16_t DLGC_WANTALLKEYS = 0x0004;
inline constexpr uint16_t DLGC_HASSETSEL = 0x0008;
inline constexpr uint16_t DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr uint16_t DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr uint16_t DLGC_RADIOBUTTON = 0x0040;
inline constexpr uint16_t DLGC_WANTCHARS = 0x0080;
inline constexpr uint16_t DLGC_STATIC = 0x0100;
inline constexpr uint16_t DLGC_BUTTON = 0x2000;

// ---- WM_CTLCOLOR types (high word of lParam) and owner drawing ---------------------------

inline constexpr uint16_t CTLCOLOR_EDIT = 1;
inline constexpr uint16_t CTLCOLOR_LISTBOX = 2;
inline constexpr uint16_t CTLCOLOR_BTN = 3;
inline constexpr uint16_t CTLCOLOR_DLG = 4;
inline constexpr uint16_t CTLCOLOR_STATIC = 6;

inline constexpr uint16_t ODT_BUTTON = 4;
inline constexpr uint16_t ODA_DRAWENTIRE = 1;
inline constexpr uint16_t ODA_SELECT = 2;
inline constexpr uint16_t ODA_FOCUS = 4;
inline constexpr uint16_t ODS_SELECTED = 0x01;
inline constexpr uint16_t ODS_DISABLED = 0x04;
inline constexpr uint16_t ODS_FOCUS = 0x10;
// The DRAWITEMSTRUCT of WM_DRAWITEM in emulated memory: offsets of its fields.
inline constexpr uint32_t kDrawItemBytes = 26;
inline constexpr int32_t kDisCtlType = 0;
inline constexpr int32_t kDisCtlId = 2;
inline constexpr int32_t kDisItemId = 4;
inline constexpr int32_t kDisItemAction = 6;
inline constexpr int32_t kDisItemState = 8;
inline constexpr int32_t kDisHwndItem = 10;
inline constexpr int32_t kDisHdc = 12;
inline constexpr int32_t kDisRcItem = 14;
inline constexpr int32_t kDisItemData = 22;

// ---- What the guarded queries read ----------------------------------------------------------

struct ButtonInfo {
    uint32_t style = 0;
    uint8_t checked = 0;  // a radio button's check
    uint8_t pressed = 0;
    uint8_t focus = 0;
    uint8_t tracking = 0;
};

// The longest text an edit control holds.
inline constexpr int32_t kEditMaxText = 255;

struct EditInfo {
    uint16_t anchor = 0;  // 0 before the control's first message
    uint16_t caret = 0;
    uint16_t limit = 0;  // 30000 before the control's first message
    uint8_t focus = 0;
    uint8_t modified = 0;
    uint8_t border = 0;
    uint16_t text_length = 0;          // at most 255
    char text[kEditMaxText + 1] = {};  // the first characters of the text and a NUL
};

// 1 with the record filled when hwnd names an existing "BUTTON" window, else
// 0 with the record zeroed.
int w16_btn_info(uint16_t hwnd, ButtonInfo *out);
// 1 with the record filled when hwnd names an existing "EDIT" window, else 0
// with the record zeroed.
int w16_edit_info(uint16_t hwnd, EditInfo *out);
