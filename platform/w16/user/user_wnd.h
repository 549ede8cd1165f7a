// The window manager of the Windows emulation: window classes and the records
// behind window handles, calling window procedures (built into the emulation
// or translated game code reached through the far-pointer dispatch), sending
// and broadcasting messages, the default window procedure, creation and
// destruction, showing, activation, focus and capture, geometry and the size
// of the emulated screen with the game's saved window layout, update regions
// and the painting protocol, the non-client area drawn straight into the
// 8-bit screen, window attributes, and the hooks through which the message
// queue routes the mouse and finds windows to paint.
//
// There is one thread: every "send" is a direct nested call, and any window
// procedure may create, destroy, show or move windows while the manager is
// inside another operation. Every operation therefore looks its windows up by
// handle again after each call of a procedure and stops quietly when one is
// gone; a handle that names no window makes an operation do nothing and
// give 0, never fault.
#pragma once

#include <cstdint>

#include "platform/w16/gdi/rgn.h"
#include "platform/w16/kernel/kernel_task.h"
#include "platform/w16/user/user_rect.h"

// Window styles.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t WS_MAXIMIZE = 0x01000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr uint32_t WS_EX_DLGMODALFRAME = 0x0001;
inline constexpr uint32_t WS_EX_NOPARENTNOTIFY = 0x0004;

// Class styles.
inline constexpr uint16_t CS_VREDRAW = 0x0001;
inline constexpr uint16_t CS_HREDRAW = 0x0002;
inline constexpr uint16_t CS_DBLCLKS = 0x0008;
inline constexpr uint16_t CS_OWNDC = 0x0020;

// ShowWindow commands.
inline constexpr int16_t SW_HIDE = 0;
inline constexpr int16_t SW_SHOWNORMAL = 1;
inline constexpr int16_t SW_SHOWMINIMIZED = 2;
inline constexpr int16_t SW_SHOWMAXIMIZED = 3;
inline constexpr int16_t SW_SHOWNOACTIVATE = 4;
inline constexpr int16_t SW_SHOW = 5;
inline constexpr int16_t SW_MINIMIZE = 6;
inline constexpr int16_t SW_SHOWMINNOACTIVE = 7;
inline constexpr int16_t SW_SHOWNA = 8;
inline constexpr int16_t SW_RESTORE = 9;

// Hit-test codes of WM_NCHITTEST.
inline constexpr int16_t HTERROR = -2;
inline constexpr int16_t HTNOWHERE = 0;
inline constexpr int16_t HTCLIENT = 1;
inline constexpr int16_t HTCAPTION = 2;
inline constexpr int16_t HTSYSMENU = 3;
inline constexpr int16_t HTGROWBOX = 4;
inline constexpr int16_t HTMENU = 5;
inline constexpr int16_t HTHSCROLL = 6;
inline constexpr int16_t HTVSCROLL = 7;
inline constexpr int16_t HTREDUCE = 8;
inline constexpr int16_t HTZOOM = 9;
inline constexpr int16_t HTLEFT = 10;
inline constexpr int16_t HTRIGHT = 11;
inline constexpr int16_t HTTOP = 12;
inline constexpr int16_t HTTOPLEFT = 13;
inline constexpr int16_t HTTOPRIGHT = 14;
inline constexpr int16_t HTBOTTOM = 15;
inline constexpr int16_t HTBOTTOMLEFT = 16;
inline constexpr int16_t HTBOTTOMRIGHT = 17;
inline constexpr int16_t HTBORDER = 18;

// The procedure value of the emulation's own procedures: FFF4:000n.
inline constexpr uint32_t kBuiltinProcSel = 0xFFF4;
inline constexpr uint32_t kProcDefault = 0xFFF40001;
inline constexpr uint32_t kProcDialog = 0xFFF40002;
inline constexpr uint32_t kProcDesktop = 0xFFF40003;
inline constexpr uint32_t kProcControl = 0xFFF40004;
inline constexpr uint32_t kProcMsgBox = 0xFFF40005;
// The return address of every message the window manager sends.
inline constexpr uint32_t kPlatformReturn = 0xFFF00001;
// CreateWindow's CW_USEDEFAULT.
inline constexpr int16_t CW_USEDEFAULT = static_cast<int16_t>(0x8000);

// The handle pool of windows and menus: handle i is 0x2000 + 2i.
inline constexpr uint16_t kUserPoolBase = 0x2000;
inline constexpr uint32_t kUserHandles = 2048;
inline constexpr int kClassCount = 48;
// A class name's bytes with its NUL.
inline constexpr int kClassNameMax = 40;
// RegisterClass's atom of class entry i is kClassAtomBase + i.
inline constexpr uint16_t kClassAtomBase = 0xC000;
// The extra window bytes of the dialog class.
inline constexpr int16_t DLGWINDOWEXTRA = 30;
// A class brush may be a system colour index + 1.
inline constexpr uint16_t COLOR_WINDOW = 5;

// The window manager's metrics, in pixels.
inline constexpr int32_t kDialogFrameWidth = 4;  // a dialog frame (or modal frame)
inline constexpr int32_t kThickFrameWidth = 3;   // a sizing frame
inline constexpr int32_t kBorderWidth = 1;       // a thin border
inline constexpr int32_t kCaptionHeight = 19;
inline constexpr int32_t kMenuBarHeight = 18;
inline constexpr int32_t kCaptionBoxSide = 18;  // the system, minimize and maximize boxes
// A scroll bar's thickness, and the length of its arrows and thumb.
inline constexpr int32_t kScrollBarSide = 16;
// How far along a sizing frame its corners reach.
inline constexpr int32_t kSizeCornerLength = 18;

// ---- Classes, procedures and messages -----------------------------------------

// 1 when hwnd names a window that is not being destroyed.
int w16_wnd_is_window(uint16_t hwnd);
// 1 when hwnd names a window, also one being destroyed.
int w16_wnd_exists(uint16_t hwnd);
// ASCII case-insensitive equality of two names.
int name_eq(const char *a, const char *b);
// Calls a window procedure (built in, or game code through the dispatch) and
// gives its 32-bit result.
uint32_t w16_call_proc(uint32_t procedure, uint32_t ret, uint16_t hwnd, uint16_t message,
                       uint16_t wparam, uint32_t lparam);
// Calls hwnd's own procedure; 0 when hwnd names no window.
uint32_t w16_send(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam);
// SendMessage; HWND_BROADCAST (0xFFFF) reaches every top-level window and gives 0.
int32_t w16_SendMessage(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);
// WM_PALETTECHANGED (wParam = hwnd) to every top-level window.
void w16_user_palette_changed(uint16_t hwnd);
int32_t w16_DefWindowProc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);
// RegisterClass: the atom 0xC000 + entry, or 0.
uint16_t w16_RegisterClass(uint32_t wndclass);
// Registers the message box's class unless it exists.
void w16_wnd_msgbox_class();
uint16_t w16_wnd_class_style(uint16_t hwnd);
uint16_t w16_wnd_class_brush(uint16_t hwnd);
uint16_t w16_wnd_own_dc(uint16_t hwnd);
// Client rectangle to window rectangle, in place, for a window of that style.
void w16_wnd_adjust_rect(W16Rect *rect, uint32_t style, uint32_t ex_style, int has_menu);
// The client origin (screen coordinates) and the visible region of the client
// rectangle; 0, or -1 with nothing written when hwnd names no window. Kept
// between calls while nothing it depends on changed.
int w16_wnd_client_vis(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out);
// The kept region itself, or null (nothing written) when hwnd names no
// window: good until the window tree, the overlays or the screen size change.
const Rgn *w16_wnd_client_vis_kept(uint16_t hwnd, int32_t *x, int32_t *y);
// The same built afresh from the window tree, without the kept copy.
int w16_wnd_client_vis_fresh(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out);
// A number that every change of the window tree makes larger: a window made
// or freed, moved, shown or hidden, restyled or put elsewhere in the order of
// its siblings, and the overlays.
// A change of the screen size makes it larger too (told by the screen).
extern uint64_t g_vis_gen;
inline uint64_t w16_wnd_generation() {
    return g_vis_gen;
}
inline void w16_wnd_screen_resized() {
    ++g_vis_gen;
}
uint32_t w16_wnd_validations();
// Copies a NUL-terminated string of emulated memory, cut to size - 1 characters.
void read_str(uint32_t address, char *buffer, uint32_t size);

// ---- Creation, destruction and the reset ------------------------------------------

uint16_t w16_CreateWindow(uint32_t class_name, uint32_t window_name, uint32_t style, int16_t x,
                          int16_t y, int16_t cx, int16_t cy, uint16_t parent, uint16_t menu,
                          uint16_t instance, uint32_t param);
// The creation routine of CreateWindow, the dialog manager and the message box.
uint16_t w16_create_window(uint32_t ex_style, const char *class_name, uint32_t class_name_ptr,
                           uint32_t window_name_ptr, uint32_t style, int16_t x, int16_t y,
                           int16_t cx, int16_t cy, uint16_t parent, uint16_t menu,
                           uint16_t instance, uint32_t param);
int16_t w16_DestroyWindow(uint16_t hwnd);
// The top-level window above hwnd (hwnd itself when top-level); 0 for no window.
uint16_t w16_wnd_top_level(uint16_t hwnd);
// Handles of the window pool lent to menus.
uint16_t w16_user_handle_new();
void w16_user_handle_free(uint16_t handle);
void w16_user_reset();

// ---- Showing, activation, focus and capture ----------------------------------------

int16_t w16_ShowWindow(uint16_t hwnd, int16_t command);
uint16_t w16_SetFocus(uint16_t hwnd);
uint16_t w16_SetCapture(uint16_t hwnd);
void w16_ReleaseCapture();
uint16_t w16_wnd_capture();
// 1 when hwnd lost the capture, or (check_button) the left button is up.
int w16_wnd_track_lost(uint16_t hwnd, int check_button);

// ---- Geometry, screen size and layout -----------------------------------------------

void w16_GetWindowRect(uint16_t hwnd, uint32_t rect);
void w16_GetClientRect(uint16_t hwnd, uint32_t rect);
void w16_ScreenToClient(uint16_t hwnd, uint32_t point);
int16_t w16_MoveWindow(uint16_t hwnd, int16_t x, int16_t y, int16_t cx, int16_t cy,
                       int16_t repaint);
// The tracking limits that WM_GETMINMAXINFO answers; 0 for no window.
int w16_wnd_track_limits(uint16_t hwnd, int32_t *min_w, int32_t *min_h, int32_t *max_w,
                         int32_t *max_h);
// Changes the emulated screen size (640 x 480 to 2726 x 1600).
void w16_set_screen_size(int32_t width, int32_t height);
// The screen follows the host window (each PeekMessage).
void w16_screen_follow();
// Refreshes the game's saved layout before a write of the preferences.
void w16_layout_on_write(uint32_t address, uint16_t count);
// What the game brings to the window manager, which the program installs at
// start-up: the class of its main window, whose first top-level window asks
// the host for the game's screen size, and the three windows whose
// rectangles its preferences record keeps (the saved layout). Without it the
// window manager is plain Windows.
inline constexpr int kLayoutWindows = 3;
struct W16LayoutWindow {
    const char *cls;  // the window's class
    uint16_t offset;  // of its rectangle in the preferences record
    int16_t min_w;    // the smallest width and height that count as sound
    int16_t min_h;
    W16Rect def;  // the default; right or bottom 0: the screen's width or height
};
struct W16GameFacts {
    const char *main_class;
    uint32_t prefs;        // far address of the preferences record
    uint16_t prefs_bytes;  // the bytes the game writes of it at once
    W16LayoutWindow layout[kLayoutWindows];
    // The game's main dialog, shrunk when the layout is fitted: its resource
    // id, class and size as the template gives it, and the size it gets.
    uint16_t main_dialog;
    const char *main_dialog_class;
    int16_t main_dialog_cx;
    int16_t main_dialog_cy;
    int16_t fitted_dialog_cx;
    int16_t fitted_dialog_cy;
};
// Installs the facts (null: none); they stay through w16_user_reset.
void w16_set_game_facts(const W16GameFacts *facts);
const W16GameFacts *w16_game_facts();
// Set by the program's start-up: fit the layout, the screen the saved layout
// was made for (0: 640 x 480), and who is told when the layout is refreshed.
extern int w16_fit_layout;
extern int32_t w16_layout_screen_w;
extern int32_t w16_layout_screen_h;
extern void (*w16_layout_saved)(int32_t width, int32_t height);

// ---- Invalidation and painting -------------------------------------------------------

void w16_InvalidateRect(uint16_t hwnd, uint32_t rect, int16_t erase);
void w16_ValidateRect(uint16_t hwnd, uint32_t rect);
void w16_UpdateWindow(uint16_t hwnd);
uint16_t w16_BeginPaint(uint16_t hwnd, uint32_t paintstruct);
void w16_EndPaint(uint16_t hwnd, uint32_t paintstruct);
// Repaints a screen rectangle: the desktop under it and every window in it.
void w16_wnd_expose(const W16Rect &rect);

// ---- Non-client area ------------------------------------------------------------------

// The record of one window scroll bar for the scroll-bar tracking.
struct ScrollBarInfo {
    W16Rect first_arrow;
    W16Rect second_arrow;
    W16Rect shaft;
    W16Rect thumb;
    uint32_t vertical;
    int16_t minimum;
    int16_t maximum;
    int16_t position;
};

// Redraws the non-client area of a shown window (DrawMenuBar).
void w16_wnd_nc_redraw(uint16_t hwnd);
int w16_wnd_menu_bar(uint16_t hwnd, W16Rect *bar, W16Rect *items, int maximum);
void w16_wnd_menu_hilite(uint16_t hwnd, int item);
void w16_wnd_set_overlays(const W16Rect *rects, int count);
int w16_wnd_sys_box(uint16_t hwnd, W16Rect *rect, int *dialog_frame);
void w16_wnd_sys_hilite(uint16_t hwnd, int on);
void w16_nc_fill_rgb(const Rgn &region, int16_t left, int16_t top, int16_t right, int16_t bottom,
                     uint32_t colour);
void w16_nc_text_rgb(const Rgn &region, const W16Rect &rect, int32_t x, int32_t y, const char *text,
                     int32_t length, uint32_t colour);
void w16_nc_menu_text_rgb(const Rgn &region, const W16Rect &rect, int32_t x, int32_t y,
                          const char *text, uint32_t colour);
int32_t w16_menu_display(const char *text, char *out, int32_t size, int32_t *mnemonic);
int w16_wnd_box_rect(uint16_t hwnd, int box, W16Rect *rect);
void w16_wnd_box_show(uint16_t hwnd, int box, int pressed);
int w16_wnd_window_rect(uint16_t hwnd, W16Rect *rect);
int w16_wnd_scroll_bar(uint16_t hwnd, int bar, ScrollBarInfo *out);
void w16_wnd_scroll_show(uint16_t hwnd, int bar, int pressed, int32_t thumb_offset);

// ---- Window attributes -------------------------------------------------------------------

uint16_t w16_GetWindowWord(uint16_t hwnd, int16_t index);
uint16_t w16_SetWindowWord(uint16_t hwnd, int16_t index, uint16_t value);
int32_t w16_wnd_get_long(uint16_t hwnd, int16_t index);
int32_t w16_SetWindowLong(uint16_t hwnd, int16_t index, int32_t value);
uint16_t w16_GetParent(uint16_t hwnd);
int16_t w16_IsChild(uint16_t parent, uint16_t hwnd);
uint16_t w16_GetDesktopWindow();
int16_t w16_EnableWindow(uint16_t hwnd, int16_t enable);
int16_t w16_IsWindowEnabled(uint16_t hwnd);
int16_t w16_GetDlgCtrlID(uint16_t hwnd);
uint16_t w16_GetDlgItem(uint16_t hwnd, int16_t id);
uint16_t w16_GetMenu(uint16_t hwnd);
void w16_SetScrollRange(uint16_t hwnd, int16_t bar, int16_t minimum, int16_t maximum,
                        int16_t redraw);
int16_t w16_SetScrollPos(uint16_t hwnd, int16_t bar, int16_t position, int16_t redraw);
void w16_GetScrollRange(uint16_t hwnd, int16_t bar, uint32_t minimum, uint32_t maximum);
int32_t w16_SetWindowText(uint16_t hwnd, uint32_t text);
int16_t w16_GetWindowText(uint16_t hwnd, uint32_t text, int16_t maximum);

// Native accessors (0, empty or zeros for a handle that names no window).
uint16_t w16_wnd_first_child(uint16_t hwnd);
uint16_t w16_wnd_next(uint16_t hwnd);
uint32_t w16_wnd_style(uint16_t hwnd);
uint16_t w16_wnd_focus();
uint16_t w16_wnd_active();
const char *w16_wnd_text(uint16_t hwnd);
void w16_wnd_set_text(uint16_t hwnd, const char *text);
uint16_t w16_wnd_font(uint16_t hwnd);
void w16_wnd_client_size(uint16_t hwnd, int32_t *width, int32_t *height);
void w16_wnd_client_origin(uint16_t hwnd, int32_t *x, int32_t *y);
int w16_wnd_visible(uint16_t hwnd);
int w16_wnd_class_is(uint16_t hwnd, const char *name);

// ---- What the guarded queries read (w16q.h) -------------------------------------

struct WndInfo;
// 1 with the window's description, 0 with the record zeroed for a dead handle.
int w16_wnd_info(uint16_t hwnd, WndInfo *out);
// The visible region of the window rectangle (screen coordinates): 0, empty
// for a window being destroyed; -1 with the region cleared for a dead handle.
int w16_wnd_vis(uint16_t hwnd, Rgn *out);
// The same for the client rectangle, whose origin goes to x and y.
int w16_wnd_client_vis_obs(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out);
// Either region (client 1: the client rectangle's) as if the listed windows
// did not exist; x and y (may be null) receive the rectangle's left and top.
int w16_wnd_vis_skip(uint16_t hwnd, const uint16_t *skipped, int32_t count, int client, int32_t *x,
                     int32_t *y, Rgn *out);
// 1 when a visible window whose rectangle meets the rectangle still has
// something in its update region.
int w16_wnd_upd_pending(const W16Rect &rect);
// The emulated desktop window (0 before the emulation is set up).
uint16_t w16_wnd_desktop();
