// The DOS screens' shared interface elements: outlined and bevelled
// rectangles, the stone texture of the panels, dialog boxes with a bevel and
// a black outline, the decorated page border, and the menu box (a list of
// text rows of which some can be chosen by pointer, arrow keys or hotkey,
// optionally with a portrait header and a help line). Also the loading of
// the interface art (SP299.PIC's right half) into page 2 of a machine.
#pragma once

#include <cstdint>

#include "present/dos/dos_surface.h"

// Page 2 holds the interface art: SP299.PIC's columns 160..319 of rows 50..199.
inline constexpr int32_t kDosArtX = 160;
inline constexpr int32_t kDosArtY = 50;
inline constexpr int32_t kDosArtPage = 2;
// The stone texture tile.
inline constexpr int16_t kDosTextureX = 288;
inline constexpr int16_t kDosTextureY = 120;
inline constexpr int16_t kDosTextureW = 32;
inline constexpr int16_t kDosTextureH = 16;
// The border tiles: style s's tiles start at column 192 + 32 s, corners in
// row 120 and edges in row 128.
inline constexpr int16_t kDosBorderTile = 8;
inline constexpr int16_t kDosBorderX = 192;
inline constexpr int16_t kDosBorderStyleStep = 32;
inline constexpr int16_t kDosBorderCornerY = 120;
inline constexpr int16_t kDosBorderEdgeY = 128;
inline constexpr int32_t kDosBorderStyles = 2;
// The 40 x 60 header portraits of kinds 4..7 at (40 x kind, 140).
inline constexpr int16_t kDosPortraitW = 40;
inline constexpr int16_t kDosPortraitH = 60;
inline constexpr int16_t kDosPortraitY = 140;

// Colours of the interface elements.
inline constexpr uint8_t kDosUiBlack = 0;
inline constexpr uint8_t kDosUiDisabled = 3;  // disabled rows; the highlight under the bar
inline constexpr uint8_t kDosUiFace = 7;      // a plain panel; boxes of this colour are textured
inline constexpr uint8_t kDosUiShade = 8;
inline constexpr uint8_t kDosUiHelp = 10;
inline constexpr uint8_t kDosUiBar = 11;  // the selection bar; the title's underline
inline constexpr uint8_t kDosUiLight = 15;

inline constexpr int32_t kMenuHotkeys = 32;
inline constexpr uint8_t kMenuNoHotkey = 0xFF;
inline constexpr int32_t kMenuHeaderKinds = 7;
inline constexpr int32_t kMenuTitleMax = 64;  // a caption and its suffix, with the terminator

// The layout of a menu box, in port coordinates. A line is selectable when it
// begins with "_" or a space, and its second character is its hotkey; a row
// is a selectable line's number among the selectable lines.
struct MenuBox {
    int16_t x = 0;  // top-left corner
    int16_t y = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    int16_t widest = 0;  // the widest line's width
    int16_t row_height = 0;
    uint8_t eight_pixel_rows = 0;  // kept by layout: rows 8 pixels high
    uint8_t font = 0;              // the port's font at layout
    uint8_t framed = 0;            // y even: a frame and possibly a header
    int16_t visible_rows = 0;
    int16_t first_selectable = -1;  // the line index of row 0, -1 none
    int16_t selectable_count = 0;
    uint8_t inactive = 0;                // set by the owner: no row is hit, no hotkey matches
    uint32_t disabled = 0;               // kept by layout: bit i for row i
    uint32_t ticked = 0;                 // kept by layout: bit i for row i
    int8_t selection = -1;               // the row under the bar
    uint8_t background = 0;              // under the text, outside the bar
    int16_t highlight = -1;              // replaced by 3 under the bar; -1 none
    uint8_t text_colour = 0;             // heading lines
    uint8_t hotkeys[kMenuHotkeys] = {};  // of rows 0..31, kMenuNoHotkey none
    uint8_t help_line = 0;               // kept by layout
    uint8_t header_kind = 0;             // kept by layout: 0 none, 1..7 a portrait header
    int16_t header_title_width = 0;
};

int16_t pdos_clamp16(int16_t low, int16_t value, int16_t high);
// The outline of (w + 1) x (h + 1) pixels.
void pdos_outline(DosPort *port, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour);
// Top and right lines in colour b, bottom and left lines in colour a.
void pdos_bevel(DosPort *port, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t a, uint8_t b);
// The rectangle tiled with the texture of page 2, or colour 7 with the texture disabled.
void pdos_texture(DosMachine *machine, DosPort *port, int16_t x, int16_t y, int16_t w, int16_t h);
// The texture with a bevel on its edge pixels.
void pdos_panel(DosMachine *machine, DosPort *port, int16_t x, int16_t y, int16_t w, int16_t h);
// A dialog box of (w + 3) x (h + 3) pixels: interior, bevel, black outline;
// the port's background colour becomes the colour.
void pdos_box(DosMachine *machine, DosPort *port, int16_t x, int16_t y, int16_t w, int16_t h,
              uint8_t colour);
// The 320 x 200 page border in a style drawn from the random state.
void pdos_border(DosMachine *machine, DosPort *port, uint32_t *random_state);

// Lays the lines out at (x, y) in the port's font (a missing line is empty):
// the selectable count. The eight-pixel flag, the disabled and ticked sets,
// the help-line flag and the header kind stay; everything else is set anew.
int32_t pdos_menubox_layout(MenuBox *box, DosMachine *machine, DosPort *port,
                            const char *const *lines, int32_t n, int16_t x, int16_t y);
// Draws the box with the lines it was laid out with.
void pdos_menubox_draw(DosMachine *machine, DosPort *port, const MenuBox *box,
                       const char *const *lines);
// The area a drawn box covers, right and bottom exclusive.
void pdos_menubox_extent(const MenuBox *box, int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1);
// Moves the selection bar to the row (a negative row removes it).
void pdos_menubox_select(DosPort *port, MenuBox *box, int32_t row);
// The row under the point, or -1; *disabled (when asked) its disabled flag.
int32_t pdos_menubox_row(const MenuBox *box, int32_t px, int32_t py, int32_t *disabled);
// The next row after `after` whose hotkey matches the key in either case, or -1.
int32_t pdos_menubox_hotkey(const MenuBox *box, int32_t after, int32_t key);
// The header's title of kind index 0..6 (kinds 1..3 with the report suffix):
// its length, or -1 when there is none.
int32_t pdos_menubox_header_title(int32_t kind_index, char *text, int32_t capacity);
// The header kind 1..7 when the box shows a header, else 0.
int32_t pdos_menubox_has_header(const MenuBox *box);
void pdos_menubox_help_line(DosPort *port, const MenuBox *box);
// Replace the DOS tables' header captions and suffix, or the help text;
// null captions or a null help text return to the tables. The texts are copied.
void pdos_menubox_set_header_texts(const char *const captions[kMenuHeaderKinds],
                                   const char *suffix);
void pdos_menubox_set_help_text(const char *text);

// Copies the interface art into page 2 from the asset set's decoded SP299.PIC,
// or from the pixels of a 320 x 200 picture: 1 when copied, else 0. Page 2
// is reported wholly damaged; the caller sets the machine's page-2 art flag.
int32_t pdos_page2_from_store(DosMachine *machine);
int32_t pdos_page2_art(DosMachine *machine, const uint8_t *pixels);
