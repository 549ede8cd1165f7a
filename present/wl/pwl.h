// Windowless mode: the game's three play windows (the map window, the world
// map window and the status window) cut out of the emulated screen at their
// client areas and packed edge to edge into one picture, the composed frame,
// with the map window's menu bar across the top. Dialogs, message boxes, open
// menus and the other windows float over the packed windows and move along
// with the window they belong to.
//
// The mode reads the emulated windows through the guarded queries only and
// never changes them: the game keeps running on its own desktop underneath.
// Reading and arranging: pwl_arrange.cpp (the scene from the queries in
// pwl_read.cpp); composing, the menu picture and the pointer: pwl_compose.cpp.
//
// Every rectangle is a DirtyRect in emulated screen coordinates unless said
// otherwise; a place in the composed frame is a screen point plus the
// translation (dx, dy) of the piece it belongs to.
#pragma once

#include <cstdint>

#include "present/present_frame.h"

inline constexpr int32_t kPwlPieceMax = 48;   // visible pieces kept per window or bar
inline constexpr int32_t kPwlFloatMax = 32;   // floating pieces
inline constexpr int32_t kPwlSkinMax = 64;    // the game's background tile, per side
inline constexpr int32_t kPwlWindows = 3;     // the play windows
inline constexpr int32_t kPwlParts = 4;       // the play windows and the menu bar
inline constexpr int32_t kPwlPartMap = 0;     // the map window ("ZAN")
inline constexpr int32_t kPwlPartWorld = 1;   // the world map window ("WdwSmMap")
inline constexpr int32_t kPwlPartStatus = 2;  // the status window ("WdwStatus")
inline constexpr int32_t kPwlPartBar = 3;     // the map window's menu bar
// Pointer targets: the parts 0 to 2, float i as 3 + i, the menu bar.
inline constexpr int32_t kPwlTargetFloat = 3;
inline constexpr int32_t kPwlTargetBar = kPwlTargetFloat + kPwlFloatMax;
// The stretched status window repeats the rows just above its split in
// bands of this height.
inline constexpr int32_t kPwlBandRows = 32;

// One play window as read.
struct SceneWindow {
    uint8_t shown = 0;  // exists, expected class, visible, not minimized
    uint16_t hwnd = 0;
    DirtyRect outer;
    DirtyRect client;
    int32_t piece_count = 0;         // -1 when there were more than kPwlPieceMax
    DirtyRect pieces[kPwlPieceMax];  // the visible client region within client
};

// Everything read from the game for one arrangement.
struct WindowlessScene {
    int32_t screen_w = 0;
    int32_t screen_h = 0;
    SceneWindow windows[kPwlWindows];
    DirtyRect menu_bar;      // clipped to the screen, all zero when empty
    int32_t menu_count = 0;  // -1 when there were more than kPwlPieceMax
    DirtyRect menu_pieces[kPwlPieceMax];
    int32_t float_count = 0;
    DirtyRect floats[kPwlFloatMax];  // drawing order: first drawn first
    // The rectangle whose centre decides which window a float moves with.
    DirtyRect float_owner_rects[kPwlFloatMax];
    uint8_t float_dropped[kPwlFloatMax] = {};  // a box drawn by the DOS re-skin
    uint8_t float_popup[kPwlFloatMax] = {};    // an open menu popup
    uint8_t windows_look = 0;
    uint8_t dos_look = 0;
    uint32_t skin_colour = 0;  // 0x00RRGGBB for re-skinned white menu areas
    int32_t skin_w = 0;
    int32_t skin_h = 0;
    uint32_t skin_pixels[kPwlSkinMax * kPwlSkinMax] = {};
    DirtyRect popup_rects[kPwlFloatMax];  // per popup float, the popup's rectangle
};

// The place of one part in the composed frame.
struct ArrangedPart {
    uint8_t on = 0;
    DirtyRect src;  // the screen rectangle shown
    int32_t dx = 0;
    int32_t dy = 0;
};

struct ArrangedFloat {
    DirtyRect rect;     // clipped to the screen
    int32_t owner = 0;  // the part it moves with
    int32_t dx = 0;
    int32_t dy = 0;
    uint8_t dropped = 0;
    DirtyRect popup_rect;  // re-skinned area of a popup (Windows look), else zero
};

struct WindowlessArrangement {
    uint8_t active = 0;
    uint8_t paused = 0;     // a float does not fit: the ordinary screen is shown
    uint8_t side_left = 0;  // the side column stands left of the map (or there is none)
    int32_t width = 0;
    int32_t height = 0;
    ArrangedPart parts[kPwlParts];
    int32_t status_split = 0;  // screen row where the stretched status window is cut
    int32_t status_gap = 0;    // rows inserted there (0: not stretched)
    int32_t float_count = 0;
    ArrangedFloat floats[kPwlFloatMax];
};

// ---- Reading and arranging ------------------------------------------------------------

// Switches the mode; switching on marks a read and a full redraw due,
// switching off stops showing at once. Returns 1.
int32_t pwl_set(int32_t on);
int32_t pwl_get();
// Frees the composed frame and forgets scene, arrangement and damage; a read
// is due when the mode is on. The menu picture stays.
void pwl_reset();
// When the mode is on, reads a new scene for the look (1 the DOS look, any
// other value the Windows look) and takes it.
void pwl_read(int32_t look);
// 1 when the presentation core has windowless work to do.
int32_t pwl_pending();
// 1 while the composed frame's geometry applies (on, arranged, not paused).
int32_t pwl_geo_active();
const WindowlessArrangement *pwl_arr();
const WindowlessScene *pwl_scene();
// The map part's translation while the geometry applies (1), else 0, 0 (0).
int32_t pwl_map_offset(int32_t *x, int32_t *y);
// The floats' composed-frame rectangles in drawing order while the geometry
// applies, at most capacity; the count.
int32_t pwl_float_rects(DirtyRect *out, int32_t capacity);
// The emulated screen size that lets the arrangement fill a view of the
// given size: 1 when computed, else 0 with the view's size.
int32_t pwl_screen_for_view(int32_t view_w, int32_t view_h, int32_t *out_w, int32_t *out_h);
int32_t pwl_screen_of(const WindowlessScene *scene, const WindowlessArrangement *arr,
                      int32_t view_w, int32_t view_h, int32_t *out_w, int32_t *out_h);
// The arrangement of a scene.
void pwl_arrange(const WindowlessScene *scene, WindowlessArrangement *out);

// ---- Composition, menu picture and pointer ------------------------------------------------

// The composed frame brought up to date (the damage replaced by its own)
// while windowless display applies to the screen frame; else the screen
// frame with its damage untouched.
XrgbFrame *pwl_frame(XrgbFrame *frame, DirtyRect *damage);
// The frame that would be shown, without composing.
XrgbFrame *pwl_peek(XrgbFrame *frame);
// 1 while the composed frame is what is shown.
int32_t pwl_showing();
// Installs the menu picture from PNG bytes (sides multiples of 4, at most
// 512), reduced by 4 each way: 1, or 0 when refused (the game's tile then
// serves). A picture installed before is dropped first.
int32_t pwl_menu_png(const uint8_t *png, int32_t length);
// The installed menu picture's size: 1 when there is one.
int32_t pwl_menu_image(int32_t *width, int32_t *height);
// Maps a composed-frame point to the emulated screen, keeping a captured
// target (-1 none): 1 when it hits a shown piece, with the target's id.
int32_t pwl_point(int32_t x, int32_t y, int32_t captured, int32_t *out_x, int32_t *out_y,
                  int32_t *out_target);
