// MessageBox of the emulated USER: a popup of the built-in class "#MsgBox"
// with up to 24 lines of text, an optional icon and one to three push
// buttons, centred on the screen over the owner's top-level window (which it
// disables), and run by a modal loop inside the call until a button is
// chosen, the box is destroyed or a quit message arrives. Boxes opened from
// inside a box's loop stack on top of it and end first.
#pragma once

#include <cstdint>

// Styles.
inline constexpr uint16_t MB_OK = 0x0000;
inline constexpr uint16_t MB_OKCANCEL = 0x0001;
inline constexpr uint16_t MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr uint16_t MB_YESNOCANCEL = 0x0003;
inline constexpr uint16_t MB_YESNO = 0x0004;
inline constexpr uint16_t MB_RETRYCANCEL = 0x0005;
inline constexpr uint16_t MB_ICONHAND = 0x0010;
inline constexpr uint16_t MB_ICONQUESTION = 0x0020;
inline constexpr uint16_t MB_ICONEXCLAMATION = 0x0030;
inline constexpr uint16_t MB_ICONASTERISK = 0x0040;
inline constexpr uint16_t MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr uint16_t MB_DEFBUTTON2 = 0x0100;
inline constexpr uint16_t MB_DEFBUTTON3 = 0x0200;
inline constexpr uint16_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint16_t MB_TASKMODAL = 0x2000;
// Answers.
inline constexpr int16_t IDABORT = 3;
inline constexpr int16_t IDRETRY = 4;
inline constexpr int16_t IDIGNORE = 5;
inline constexpr int16_t IDYES = 6;
inline constexpr int16_t IDNO = 7;

inline constexpr int kMsgBoxLines = 24;
inline constexpr int kMsgBoxLineBytes = 160;

// One open box.
struct MsgBoxRecord {
    uint16_t box = 0;
    int32_t button_count = 0;  // 1 to 3
    uint16_t buttons[3] = {};
    int32_t ids[3] = {};
    int32_t default_button = 0;
    int32_t icon = 0;  // MB_ICONHAND ... MB_ICONASTERISK, or 0
    int32_t line_count = 0;
    char lines[kMsgBoxLines][kMsgBoxLineBytes] = {};
    int32_t text_x = 0;  // where the first line is drawn in the client area
    int32_t text_y = 0;
    int32_t result = 0;            // the chosen button id, 0 while none
    MsgBoxRecord *next = nullptr;  // the box open before this one
};
// The newest open box, null when none.
extern MsgBoxRecord *g_mb;

// A box as the presentation reads it (zeroed first).
struct MsgBoxButtonInfo {
    uint16_t id = 0;
    uint16_t window = 0;
    char label[8] = {};
};
struct MsgBoxInfo {
    uint16_t box = 0;
    uint16_t line_count = 0;
    char lines[kMsgBoxLines][kMsgBoxLineBytes] = {};
    uint16_t text_x = 0;
    uint16_t text_y = 0;
    uint16_t icon = 0;
    uint16_t button_count = 0;
    uint16_t default_button = 0;
    MsgBoxButtonInfo buttons[3];
};

// MessageBox: the chosen button's id; IDCANCEL when the box ends without one.
int16_t w16_MessageBox(uint16_t owner, uint32_t text, uint32_t caption, uint16_t style);
// The built-in procedure of "#MsgBox".
int32_t w16_msgbox_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);
// 1 with the record filled when hwnd is the window of an open box that
// exists and is visible; else 0 with the record zeroed.
int w16_msgbox_info(uint16_t hwnd, MsgBoxInfo *out);
// No box is open (USER reset).
void w16_msgbox_reset();
