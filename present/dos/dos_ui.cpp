#include "present/dos/dos_ui.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "present/dos/dos_assets.h"
#include "present/dos/dos_draw.h"
#include "present/dos/dos_random.h"
#include "present/dos/dos_text_draw.h"

namespace {

// Menu boxes at this row belong to the play screen's bar: their highlight is
// the bar's grey, and an odd y there still draws on the box's own colours.
constexpr int16_t kMenuBarRow = 139;
constexpr int16_t kMenuBarHighlight = 8;
constexpr int16_t kMenuHighlight = 22;
// Text on a screen pixel of colour 15 is drawn in colour 3 instead.
constexpr uint8_t kMenuTextOnLight = 3;
constexpr int32_t kMenuBottomRow = 192;  // rows end above the page's last 8 lines
constexpr int32_t kMenuNineRowFont = 9;  // a font 9 rows high is laid out in rows of 8
constexpr int16_t kMenuEightRows = 8;
constexpr int32_t kMenuTextInset = 5;  // text is drawn 5 pixels right of and below a row's top
constexpr int32_t kMenuMargin = 8;     // right = x + widest + 8
constexpr int32_t kMenuBottomPad = 6;  // bottom = rows + 6, or + 8 with a help line
constexpr int32_t kMenuHelpPad = 8;
constexpr int32_t kMenuExtentPad = 3;         // a box covers 3 pixels past right and bottom
constexpr int32_t kMenuShadowRowHeight = 10;  // heading lines get a shadow from this height
constexpr int32_t kMenuColourRows = 16;       // rows past 15 are drawn in black
constexpr uint8_t kMenuTick = '^';
constexpr int32_t kMenuLineMax = 127;  // characters of a ticked line's copy
// The selection bar starts 3 pixels in and 4 below the row's top, 5 wider than the widest line.
constexpr int32_t kMenuBarInsetX = 3;
constexpr int32_t kMenuBarInsetY = 4;
constexpr int32_t kMenuBarExtraW = 5;
constexpr uint8_t kMenuHotkeyBits = 0x1F;  // letters match in either case
// The header: a box reaching 42 pixels left of and 8 above the menu, at
// least 61 and at most 999 high; the portrait 40 pixels left of the menu.
constexpr int16_t kHeaderLeft = 42;
constexpr int16_t kHeaderTop = 8;
constexpr int32_t kHeaderMinHeight = 61;
constexpr int32_t kHeaderMaxHeight = 999;
constexpr int16_t kHeaderPortraitLeft = 40;
constexpr int32_t kHeaderTallMenu = 52;  // taller menus have the portrait at their bottom
constexpr int16_t kHeaderPortraitTop = 6;
constexpr int16_t kHeaderSpriteTop = 5;
constexpr int32_t kHeaderSpriteKinds = 3;  // kinds 1..3: sprites of family 0
constexpr int32_t kHeaderSpriteFamily = 0;
constexpr int16_t kHeaderTitleTop = 4;
constexpr int16_t kHeaderUnderline = 3;
constexpr int32_t kHeaderSuffixKinds = 3;  // kind indexes 0..2 carry the report suffix
// The help line: the first string of HELP_AVAILABLE, at most 31 characters,
// in font 2 at (right - 74, bottom - 4).
constexpr int32_t kHelpMax = 31;
constexpr uint16_t kHelpFont = 2;
constexpr int16_t kHelpLeft = 74;
constexpr int16_t kHelpUp = 4;
// The interface art's source picture.
constexpr int32_t kArtRow = kDosSheetRows[0];  // SP299.PIC

// Texts that replace the DOS tables' (offered to callers; none by default).
struct UiTexts {
    bool captions_set = false;
    bool caption_present[kMenuHeaderKinds] = {};
    std::string captions[kMenuHeaderKinds];
    bool suffix_present = false;
    std::string suffix;
    bool help_set = false;
    std::string help;
};
UiTexts g_ui_texts;

int16_t add16(int32_t a, int32_t b) {
    return pdos_add16(a, b);
}

// A scale-1 port on page 2 at origin (0, 0): where the interface art is read.
DosPort art_port(DosMachine *machine) {
    DosPort p;
    pdos_port_init(&p, &machine->pages[kDosArtPage], 1);
    return p;
}

void copy_tile(const DosPort *art, int16_t sx, int16_t sy, DosPort *port, int16_t dx, int16_t dy) {
    pdos_copy_rect(art, sx, sy, kDosBorderTile, kDosBorderTile, port, dx, dy);
}

bool selectable(const char *line) {
    return line != nullptr && (line[0] == '_' || line[0] == ' ');
}

bool header_shown(const MenuBox *box) {
    return box->header_kind >= 1 && box->header_kind <= kMenuHeaderKinds && box->framed != 0;
}

// The header box's height for the menu's height h.
int32_t header_height(const MenuBox *box) {
    const int32_t h = box->bottom - box->y;
    return std::min(std::max(h + kHeaderTop, kHeaderMinHeight), kHeaderMaxHeight);
}

// Copies up to the capacity left in text[0..capacity - 1) from `at`: the new length.
int32_t append(char *text, int32_t capacity, int32_t at, const char *s, uint32_t length) {
    while (length > 0 && at < capacity - 1) {
        text[at++] = *s++;
        --length;
    }
    text[at] = '\0';
    return at;
}

// The caption of kind index k and the suffix, from the replacement texts or the tables.
const char *caption_text(int32_t k, uint32_t *length) {
    *length = 0;
    if (k < 0 || k >= kMenuHeaderKinds) return nullptr;
    if (!g_ui_texts.captions_set)
        return pdos_table_str(kTabReportCaptions, static_cast<uint32_t>(k), length);
    if (!g_ui_texts.caption_present[k]) return nullptr;
    *length = static_cast<uint32_t>(g_ui_texts.captions[k].size());
    return g_ui_texts.captions[k].c_str();
}
const char *suffix_text(uint32_t *length) {
    *length = 0;
    if (!g_ui_texts.captions_set) return pdos_table_str(kTabReportSuffix, 0, length);
    if (!g_ui_texts.suffix_present) return nullptr;
    *length = static_cast<uint32_t>(g_ui_texts.suffix.size());
    return g_ui_texts.suffix.c_str();
}
const char *help_text(uint32_t *length) {
    *length = 0;
    if (!g_ui_texts.help_set) return pdos_table_str(kTabHelpAvailable, 0, length);
    *length = static_cast<uint32_t>(g_ui_texts.help.size());
    return g_ui_texts.help.c_str();
}

void draw_header(DosMachine *machine, DosPort *port, const MenuBox *box) {
    const int32_t h = box->bottom - box->y;
    pdos_box(machine, port, add16(box->x, -kHeaderLeft), add16(box->y, -kHeaderTop),
             add16(box->right - box->x, kHeaderLeft), static_cast<int16_t>(header_height(box)),
             kDosUiFace);
    const int32_t kind = box->header_kind;
    if (kind > kHeaderSpriteKinds) {
        const DosPort art = art_port(machine);
        const int16_t top = h > kHeaderTallMenu ? add16(box->y, h - (kDosPortraitH - 1))
                                                : add16(box->y, -kHeaderPortraitTop);
        pdos_copy_rect(&art, static_cast<int16_t>(kDosPortraitW * kind), kDosPortraitY,
                       kDosPortraitW, kDosPortraitH, port, add16(box->x, -kHeaderPortraitLeft),
                       top);
    } else {
        pdos_sprite(port, add16(box->x, -kHeaderPortraitLeft), add16(box->y, -kHeaderSpriteTop),
                    pdos_shape(kHeaderSpriteFamily, kind - 1));
    }
    char title[kMenuTitleMax];
    if (pdos_menubox_header_title(kind - 1, title, kMenuTitleMax) < 0) return;
    const int16_t tx = add16(box->x, kMenuTextInset);
    pdos_text_t(port, title, tx, add16(box->y, -kHeaderTitleTop), kDosUiLight);
    const int16_t uy = add16(box->y, kHeaderUnderline);
    pdos_line(port, tx, uy, add16(tx, box->header_title_width), uy, kDosUiBar);
}

}  // namespace

int16_t pdos_clamp16(int16_t low, int16_t value, int16_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

void pdos_outline(DosPort *port, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour) {
    const int16_t r = add16(x, w), b = add16(y, h);
    pdos_line(port, x, y, r, y, colour);
    pdos_line(port, x, b, r, b, colour);
    pdos_line(port, r, y, r, b, colour);
    pdos_line(port, x, y, x, b, colour);
}

void pdos_bevel(DosPort *port, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t a, uint8_t b) {
    const int16_t r = add16(x, w), bottom = add16(y, h);
    pdos_line(port, x, y, r, y, b);
    pdos_line(port, r, y, r, bottom, b);
    pdos_line(port, x, bottom, r, bottom, a);
    pdos_line(port, x, add16(y, 1), x, bottom, a);
}

void pdos_texture(DosMachine *machine, DosPort *port, int16_t x, int16_t y, int16_t w, int16_t h) {
    if (machine->texture_enabled == 0) {
        pdos_fill_rect(port, x, y, w, h, kDosUiFace);
        return;
    }
    const DosPort art = art_port(machine);
    for (int32_t ty = 0; ty < h; ty += kDosTextureH)
        for (int32_t tx = 0; tx < w; tx += kDosTextureW)
            pdos_copy_rect(&art, kDosTextureX, kDosTextureY,
                           static_cast<int16_t>(std::min<int32_t>(kDosTextureW, w - tx)),
                           static_cast<int16_t>(std::min<int32_t>(kDosTextureH, h - ty)), port,
                           add16(x, tx), add16(y, ty));
}

void pdos_panel(DosMachine *machine, DosPort *port, int16_t x, int16_t y, int16_t w, int16_t h) {
    pdos_texture(machine, port, x, y, w, h);
    const int16_t r = add16(x, w - 1), b = add16(y, h - 1);
    pdos_line(port, x, y, r, y, kDosUiShade);
    pdos_line(port, x, b, r, b, kDosUiLight);
    pdos_line(port, r, y, r, b, kDosUiShade);
    pdos_line(port, x, add16(y, 1), x, b, kDosUiLight);
}

void pdos_box(DosMachine *machine, DosPort *port, int16_t x, int16_t y, int16_t w, int16_t h,
              uint8_t colour) {
    const int16_t x1 = add16(x, 1), y1 = add16(y, 1);
    if (colour != kDosUiFace || machine->page2_art == 0)
        pdos_fill_rect(port, x1, y1, w, h, colour);
    else
        pdos_texture(machine, port, x1, y1, w, h);
    port->background = colour;
    // The bevel inside the outline: shade above and right, light below and left.
    const int16_t r1 = add16(x, w + 1), b1 = add16(y, h + 1);
    pdos_line(port, x1, y1, r1, y1, kDosUiShade);
    pdos_line(port, x1, b1, r1, b1, kDosUiLight);
    pdos_line(port, r1, y1, r1, b1, kDosUiShade);
    pdos_line(port, x1, add16(y, 2), x1, b1, kDosUiLight);
    pdos_outline(port, x, y, add16(w, 2), add16(h, 2), kDosUiBlack);
}

void pdos_border(DosMachine *machine, DosPort *port, uint32_t *random_state) {
    const int16_t s =
        static_cast<int16_t>(kDosBorderStyleStep * pdos_random(random_state, kDosBorderStyles));
    const DosPort art = art_port(machine);
    const int16_t t = kDosBorderTile;
    // Tiles of a style, left to right: top-left corner / top edge, top-right
    // corner / right edge, bottom-left corner / bottom edge, bottom-right
    // corner / left edge.
    const int16_t top = add16(kDosBorderX, s), right = add16(top, t), bottom = add16(right, t),
                  left = add16(bottom, t);
    const int16_t last_x = kDosScreenW - t, last_y = kDosScreenH - t;
    copy_tile(&art, top, kDosBorderCornerY, port, 0, 0);
    copy_tile(&art, right, kDosBorderCornerY, port, last_x, 0);
    copy_tile(&art, left, kDosBorderCornerY, port, last_x, last_y);
    copy_tile(&art, bottom, kDosBorderCornerY, port, 0, last_y);
    for (int16_t y = t; y < last_y; y = add16(y, t)) {
        copy_tile(&art, left, kDosBorderEdgeY, port, 0, y);
        copy_tile(&art, right, kDosBorderEdgeY, port, last_x, y);
    }
    for (int16_t x = t; x < last_x; x = add16(x, t)) {
        copy_tile(&art, top, kDosBorderEdgeY, port, x, 0);
        copy_tile(&art, bottom, kDosBorderEdgeY, port, x, last_y);
    }
}

int32_t pdos_menubox_layout(MenuBox *box, DosMachine *machine, DosPort *port,
                            const char *const *lines, int32_t n, int16_t x, int16_t y) {
    MenuBox kept;
    kept.eight_pixel_rows = box->eight_pixel_rows;
    kept.disabled = box->disabled;
    kept.ticked = box->ticked;
    kept.help_line = box->help_line;
    kept.header_kind = box->header_kind;
    *box = kept;
    box->x = x;
    box->y = y;
    box->selection = -1;
    box->font = static_cast<uint8_t>(port->font);
    box->background = kDosUiFace;
    box->highlight = y == kMenuBarRow ? kMenuBarHighlight : kMenuHighlight;
    box->text_colour = kDosUiLight;
    const bool odd = (y & 1) != 0;
    if (odd && y != kMenuBarRow) {
        // An odd y shows the screen behind the box: its colour is the background.
        box->background = pdos_get(pdos_mach_port(machine, 0), x, y);
        box->highlight = -1;
        box->text_colour = box->background == kDosUiLight ? kMenuTextOnLight : kDosUiLight;
    }
    if (machine->texture_enabled == 0) box->highlight = -1;
    const int32_t line_height = pdos_line_height(port->font);
    box->row_height = static_cast<int16_t>(
        box->eight_pixel_rows != 0 || line_height == kMenuNineRowFont ? kMenuEightRows
                                                                      : line_height);
    std::memset(box->hotkeys, kMenuNoHotkey, sizeof box->hotkeys);
    box->first_selectable = -1;
    for (int32_t i = 0; i < n; ++i) {
        const char *line = lines[i];
        if (selectable(line)) {
            if (box->selectable_count < kMenuHotkeys)
                box->hotkeys[box->selectable_count] = static_cast<uint8_t>(line[1]);
            if (box->first_selectable < 0) box->first_selectable = static_cast<int16_t>(i);
            ++box->selectable_count;
        }
        if (line != nullptr)
            box->widest = std::max(box->widest, static_cast<int16_t>(pdos_text_width(port, line)));
    }
    const int32_t fit = box->row_height > 0 ? (kMenuBottomRow - y) / box->row_height : 0;
    box->visible_rows = static_cast<int16_t>(std::min(n, fit));
    box->right = add16(x, box->widest + kMenuMargin);
    box->bottom = add16(y, box->row_height * box->visible_rows +
                               (box->help_line != 0 ? kMenuHelpPad : kMenuBottomPad));
    box->framed = odd ? 0 : 1;
    if (box->header_kind >= 1 && box->header_kind <= kMenuHeaderKinds && !odd) {
        char title[kMenuTitleMax];
        if (pdos_menubox_header_title(box->header_kind - 1, title, kMenuTitleMax) >= 0) {
            box->header_title_width = static_cast<int16_t>(pdos_text_width(port, title));
            box->right = std::max(box->right, add16(x, box->header_title_width + kMenuMargin));
        }
    }
    return box->selectable_count;
}

void pdos_menubox_draw(DosMachine *machine, DosPort *port, const MenuBox *box,
                       const char *const *lines) {
    if (header_shown(box))
        draw_header(machine, port, box);
    else if (box->framed != 0)
        pdos_box(machine, port, box->x, box->y, add16(box->right, -box->x),
                 add16(box->bottom, -box->y), kDosUiFace);
    if (box->help_line != 0) pdos_menubox_help_line(port, box);

    port->colour = box->text_colour;
    const int16_t tx = add16(box->x, kMenuTextInset);
    // The colour counter: -1 on the heading lines before the first selectable
    // line, then one up at every selectable line after it.
    int32_t i = box->visible_rows > 0 && selectable(lines[0]) ? 0 : -1;
    for (int32_t j = 0; j < box->visible_rows; ++j) {
        const char *line = lines[j];
        const int16_t ry = add16(box->y, box->row_height * j);
        const int16_t ty = add16(ry, kMenuTextInset);
        if (i < 0) {
            if (box->row_height >= kMenuShadowRowHeight)
                pdos_text_t(port, line, tx, add16(ty, 1), kDosUiBlack);
            pdos_text_t(port, line, tx, ty, box->text_colour);
        } else if (i >= kMenuColourRows) {
            pdos_text_t(port, line, tx, ty, kDosUiBlack);
        } else {
            const uint8_t colour = (box->disabled >> i & 1) != 0 ? kDosUiDisabled : kDosUiBlack;
            if ((box->ticked >> i & 1) != 0 && line != nullptr && line[0] != '\0') {
                char copy[kMenuLineMax + 1];
                std::strncpy(copy, line, kMenuLineMax);
                copy[kMenuLineMax] = '\0';
                copy[0] = kMenuTick;
                pdos_text_t(port, copy, tx, ty, colour);
            } else {
                pdos_text_t(port, line, tx, ty, colour);
            }
        }
        // The next line is read only while it is one of the rows drawn.
        if (j + 1 < box->visible_rows && selectable(lines[j + 1])) ++i;
    }
}

void pdos_menubox_extent(const MenuBox *box, int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1) {
    *x1 = box->right + kMenuExtentPad;
    *y1 = box->bottom + kMenuExtentPad;
    if (!header_shown(box)) {
        *x0 = box->x;
        *y0 = box->y;
        return;
    }
    *x0 = box->x - kHeaderLeft;
    *y0 = box->y - kHeaderTop;
    *y1 = std::max(*y1, box->y - kHeaderTop + header_height(box) + kMenuExtentPad);
}

void pdos_menubox_select(DosPort *port, MenuBox *box, int32_t row) {
    if (row == box->selection) return;
    const int16_t bar_w = add16(box->widest, kMenuBarExtraW);
    const int16_t bar_h = box->row_height;
    // A bar of no width or height would be taken as 65536 pixels long by the
    // colour replacement and recolour pixels all over the page: it has none.
    const bool bar = bar_w > 0 && bar_h > 0;
    const auto bar_top = [&](int32_t r) {
        return add16(box->y, box->row_height * (r + box->first_selectable) + kMenuBarInsetY);
    };
    const int16_t bx = add16(box->x, kMenuBarInsetX);
    const uint8_t highlight = static_cast<uint8_t>(box->highlight);
    if (box->selection >= 0 && bar) {
        const int16_t by = bar_top(box->selection);
        pdos_recolour(port, bx, by, bar_w, bar_h, kDosUiBar, box->background);
        if (box->highlight != -1)
            pdos_recolour(port, bx, by, bar_w, bar_h, kDosUiDisabled, highlight);
    }
    if (row >= 0 && bar) {
        const int16_t by = bar_top(row);
        pdos_recolour(port, bx, by, bar_w, bar_h, box->background, kDosUiBar);
        if (box->highlight != -1)
            pdos_recolour(port, bx, by, bar_w, bar_h, highlight, kDosUiDisabled);
    }
    box->selection = static_cast<int8_t>(row);
}

int32_t pdos_menubox_row(const MenuBox *box, int32_t px, int32_t py, int32_t *disabled) {
    if (disabled != nullptr) *disabled = 0;
    if (box->row_height <= 0 || px < box->x || px > box->right) return -1;
    // A 16-bit division, truncated toward zero: 3 pixels above the first row still hit it.
    const int16_t q = static_cast<int16_t>(add16(py, -box->y - kMenuBarInsetY) / box->row_height);
    const int32_t d = q - box->first_selectable;
    if (d < 0 || d >= box->selectable_count || box->inactive != 0) return -1;
    if (disabled != nullptr && d < kMenuColourRows) *disabled = (box->disabled >> d) & 1;
    return d;
}

int32_t pdos_menubox_hotkey(const MenuBox *box, int32_t after, int32_t key) {
    for (int32_t r = std::max(after + 1, 0); r < kMenuHotkeys; ++r) {
        const uint8_t k = box->hotkeys[r];
        if (k == kMenuNoHotkey || (k & kMenuHotkeyBits) != (key & kMenuHotkeyBits)) continue;
        if (r >= box->selectable_count || box->inactive != 0) return -1;
        return r;
    }
    return -1;
}

int32_t pdos_menubox_header_title(int32_t kind_index, char *text, int32_t capacity) {
    if (text == nullptr || capacity <= 0) return -1;
    uint32_t length = 0;
    const char *caption = caption_text(kind_index, &length);
    if (caption == nullptr) return -1;
    int32_t at = append(text, capacity, 0, caption, length);
    if (kind_index < kHeaderSuffixKinds) {
        const char *suffix = suffix_text(&length);
        if (suffix != nullptr) at = append(text, capacity, at, suffix, length);
    }
    return at;
}

int32_t pdos_menubox_has_header(const MenuBox *box) {
    return header_shown(box) ? box->header_kind : 0;
}

void pdos_menubox_help_line(DosPort *port, const MenuBox *box) {
    uint32_t length = 0;
    const char *help = help_text(&length);
    if (help == nullptr) return;
    char line[kHelpMax + 1];
    append(line, kHelpMax + 1, 0, help, length);
    const uint16_t font = port->font;
    port->font = kHelpFont;
    pdos_text_t(port, line, add16(box->right, -kHelpLeft), add16(box->bottom, -kHelpUp),
                kDosUiHelp);
    port->font = font;
}

void pdos_menubox_set_header_texts(const char *const captions[kMenuHeaderKinds],
                                   const char *suffix) {
    g_ui_texts.captions_set = captions != nullptr;
    g_ui_texts.suffix_present = captions != nullptr && suffix != nullptr;
    g_ui_texts.suffix = g_ui_texts.suffix_present ? suffix : "";
    for (int32_t k = 0; k < kMenuHeaderKinds; ++k) {
        g_ui_texts.caption_present[k] = captions != nullptr && captions[k] != nullptr;
        g_ui_texts.captions[k] = g_ui_texts.caption_present[k] ? captions[k] : "";
    }
}

void pdos_menubox_set_help_text(const char *text) {
    g_ui_texts.help_set = text != nullptr;
    g_ui_texts.help = text != nullptr ? text : "";
}

int32_t pdos_page2_art(DosMachine *machine, const uint8_t *pixels) {
    if (machine == nullptr || pixels == nullptr) return 0;
    DosSurface &page = machine->pages[kDosArtPage];
    if (page.pixels == nullptr) return 0;  // not an initialised machine
    for (int32_t y = kDosArtY; y < kDosScreenH; ++y)
        std::memcpy(&page.pixels[y * kDosScreenW + kDosArtX], pixels + y * kDosScreenW + kDosArtX,
                    kDosScreenW - kDosArtX);
    pdos_surf_dirty(&page, 0, 0, kDosScreenW, kDosScreenH);
    return 1;
}

int32_t pdos_page2_from_store(DosMachine *machine) {
    const DosPicture *pic = pdos_pic(kArtRow);
    if (pic == nullptr || pic->pixels == nullptr || pic->width != kDosScreenW ||
        pic->height != kDosScreenH)
        return 0;
    return pdos_page2_art(machine, pic->pixels);
}
