// The dialog manager of the emulated USER: CreateDialog builds a dialog
// window and its controls from a DIALOG resource of the player's executable;
// DefDlgProc calls the dialog procedure and supplies the default dialog
// behaviour; IsDialogMessage moves the focus with Tab and the arrows and
// turns Enter and Escape into commands. There is no DialogBox or EndDialog:
// the game makes every dialog with CreateDialog and runs its own loops
// around it. Each dialog keeps the control that is to get the focus back when
// it is activated again, and its default push button; window activation,
// EnableWindow and the host's character input ask for them.
#pragma once

#include <cstdint>

#include "platform/w16/user/user_msg.h"

// Dialog styles and messages.
inline constexpr uint32_t DS_ABSALIGN = 0x01;
inline constexpr uint32_t DS_SETFONT = 0x40;
inline constexpr uint32_t DS_MODALFRAME = 0x80;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint16_t WM_NEXTDLGCTL = 0x0028;
inline constexpr uint16_t WM_VKEYTOITEM = 0x002E;
inline constexpr uint16_t WM_CHARTOITEM = 0x002F;
inline constexpr uint16_t WM_QUERYDRAGICON = 0x0037;
inline constexpr uint16_t WM_COMPAREITEM = 0x0039;
inline constexpr uint16_t WM_INITDIALOG = 0x0110;
inline constexpr uint16_t DM_GETDEFID = 0x0400;
inline constexpr uint16_t DM_SETDEFID = 0x0401;
inline constexpr uint16_t DC_HASDEFID = 0x534B;
inline constexpr int16_t DWL_MSGRESULT = 0;
inline constexpr int16_t DWL_DLGPROC = 4;
inline constexpr uint16_t IDOK = 1;
inline constexpr uint16_t IDCANCEL = 2;

// GetDialogBaseUnits: 8 pixels across and 16 down per base unit, so one
// dialog unit (a quarter across, an eighth down) is 2 pixels either way.
inline constexpr uint32_t kDialogBaseUnits = 0x00100008;

// What the dialog manager keeps per window handle.
struct DialogState {
    uint8_t in_use = 0;        // made by CreateDialog
    uint8_t owns_font = 0;     // CreateDialog made the font
    uint16_t font = 0;         // that font, or 0
    uint16_t saved_focus = 0;  // gets the focus when the dialog is activated again
    uint16_t default_id = 0;   // control id of the default push button, 0 none

    friend bool operator==(const DialogState &, const DialogState &) = default;
};
inline constexpr int kDialogStates = 2048;
// Indexed by (handle >> 1) & 0x7FF for the window handles 0x2000 to 0x2FFF;
// the dialog manager reaches an entry only through its lookup, which notes
// the entries the reset must clear.
extern DialogState g_dlg[kDialogStates];

// Windows functions.
uint16_t w16_CreateDialog(uint16_t instance, uint32_t template_name, uint16_t parent,
                          uint32_t dialog_proc);
int32_t w16_DefDlgProc(uint16_t hdlg, uint16_t message, uint16_t wparam, int32_t lparam);
int16_t w16_IsDialogMessage(uint16_t hdlg, uint32_t msg);
int32_t w16_SendDlgItemMessage(uint16_t hdlg, int16_t id, uint16_t message, uint16_t wparam,
                               int32_t lparam);
uint32_t w16_GetDialogBaseUnits();

// The children the dialog manager looks at: the first 64 of a window in z-order.
inline constexpr int kDialogChildrenMax = 64;
// The group of a window's child among those children: the run from the
// nearest child at or before it that has WS_GROUP (the first child always
// starts a group) up to the child before the next one with WS_GROUP. Gives
// the count written to out (kDialogChildrenMax entries), with the child's
// index in the group in *at; 0 when the child is not among them.
int w16_dlg_group(uint16_t parent, uint16_t child, uint16_t *out, int *at);

// The built-in procedure of "#32770": DefDlgProc.
int32_t w16_dialog_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);
// The saved focus of the dialog while it still lies inside it, else 0.
uint16_t w16_dlg_saved_focus(uint16_t hwnd);
// The window that takes the focus when hwnd, holding it, is disabled: the
// default button, else the first tab stop, else the dialog; 0 when hwnd
// lies in no visible, enabled dialog.
uint16_t w16_dlg_focus_successor(uint16_t hwnd);
// Host character input aimed at a dialog: posted as WM_CHAR input (0, or -1
// when the queue is full) for a visible, enabled top-level dialog without a
// Cancel button; 1 when nothing was posted.
int w16_dlg_post_char(uint16_t hwnd, uint16_t character, uint32_t lparam);
// A destroyed window: its owned font is deleted and its entry cleared.
void w16_dlg_window_gone(uint16_t hwnd);
// Clears every entry (USER reset).
void w16_dlg_reset();
