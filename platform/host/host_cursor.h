// The mouse pointer over the view: a native cursor the host makes from what
// the presentation asks for (the game's cursor resource, a stock cursor by
// its Windows identifier, a picture a profile draws, or nothing), magnified
// by whole factors so that it keeps its size on the emulated screen, and the
// choice of the cursor shown at a point of the view (the game's menus have a
// cursor of their own).
#pragma once

#include <cstdint>

// Stock Windows cursor identifiers with a look of their own.
inline constexpr uint16_t kIdcArrow = 32512;
inline constexpr uint16_t kIdcIbeam = 32513;
inline constexpr uint16_t kIdcWait = 32514;
inline constexpr uint16_t kIdcCross = 32515;
inline constexpr uint16_t kIdcNo = 32648;
inline constexpr uint16_t kIdcHand = 32649;

// The current request (exactly one kind at a time).
extern uint8_t *g_cursor_res;  // a copy of a Win16 cursor resource, or none
extern int32_t g_cursor_len;
extern uint16_t g_cursor_idc;  // stock identifier, 0 when none
extern uint32_t *g_cpix;       // a profile's pointer picture (0xAARRGGBB), or none
extern int32_t g_cpix_w, g_cpix_h, g_cpix_hx, g_cpix_hy;
extern int32_t g_cursor_hidden;           // 1 when nothing is to be shown
extern void *g_cursor;                    // the native cursor built from the request, or none
extern int32_t g_cursor_kx, g_cursor_ky;  // the magnification it was built with
extern int32_t g_menu_shown;              // the cursor shown last was the menu's

// Replaces the request: a copy of resource bytes longer than 4, else a stock
// identifier that is not 0, else hidden. Builds the cursor and shows it.
void host_set_cursor(const uint8_t *resource, int32_t length, uint16_t id);
// Replaces the request by a copy of a 1..256 x 1..256 picture (0xAARRGGBB,
// rows top first; a pixel shows where its top byte is not 0) with its hot
// spot kept inside it; any other size hides the cursor. Builds and shows it.
void host_set_cursor_pixels(const uint32_t *pixels, int32_t width, int32_t height, int32_t hot_x,
                            int32_t hot_y);
// After a change of the view or the scaling options: rebuilds a resource or
// picture cursor whose magnification changed, and shows it.
void refresh_cursor();
// Builds g_cursor from the request at the current magnification.
void make_cursor();
// When the pointer is over the view: chooses and sets the cursor for its
// place (cursor_show_at), forced or not.
void cursor_show(int32_t force);
// Chooses and sets the cursor for a point of the view (device pixels): the
// hidden cursor, the game menus' cursor over the game's menus, the current
// cursor, or the arrow. Unforced, a cursor already set is not set again.
void cursor_show_at(int32_t x, int32_t y, int32_t forced);
// Sets the arrow (the pointer left the view).
void cursor_show_arrow();

// A Win16 cursor resource as an RGBA picture magnified by whole factors:
// 0xAARRGGBB pixels (opaque or transparent), rows top first, with the hot
// spot; false when the resource is not valid or no memory can be had. The
// pixels are the caller's to free() when true.
struct CursorPicture {
    uint32_t *pixels = nullptr;
    int32_t width = 0, height = 0;
    int32_t hot_x = 0, hot_y = 0;
};
bool cursor_picture_of_res(const uint8_t *data, int32_t length, int32_t fx, int32_t fy,
                           CursorPicture *out);
// A native cursor from a resource magnified by the factors, or none.
void *res_cursor(const uint8_t *data, int32_t length, int32_t fx, int32_t fy);
// A native cursor of an RGBA picture in device pixels (hot spot in pixels),
// shown at the display's density: one picture pixel, one device pixel.
void *rgba_cursor(const uint32_t *pixels, int32_t width, int32_t height, int32_t hot_x,
                  int32_t hot_y);

// For tests: no request, no cursors.
void host_cursor_reset();
