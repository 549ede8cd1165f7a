// The popups of the menu loop on the emulated screen: their layout in the
// system font, their place beside the bar, the system box or the parent
// popup, the screen saved under them and put back, and their drawing through
// the non-client drawing routines.
#include <cstring>

#include "platform/host/host.h"
#include "platform/w16/gdi/gdi_calls.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_menutrack_int.h"
#include "platform/w16/user/user_wnd.h"

namespace {

// Lays out, draws and removes the menu loop's popups directly on the screen's pixels. popup_show
// fills a MenuLevel from a menu and the parent's selected item, saves what lies beneath, raises
// ml.open, then reports the overlays and draws; popup_hide undoes this for the deepest level.
// Drawing is clipped to a region without the deeper popups, so redrawing a lower level does not
// paint over those above it. Popups must open and close as a stack, since a saved block may hold
// pixels of the popup below.
constexpr uint32_t kPopupBlack = 0x000000;
constexpr uint32_t kPopupWhite = 0xFFFFFF;
constexpr uint32_t kPopupGrey = 0x808080;
constexpr uint32_t kPopupNavy = 0x800000;
constexpr int32_t kSeparatorHeight = 8;
constexpr int32_t kPopupShadow = 2;
// A popup ends at least this far inside the screen's right and bottom edges.
constexpr int32_t kPopupEdgeRoom = 2;

// Narrows to 16 bits without a check, so callers must pass coordinates that fit.
W16Rect popup_rc(int32_t l, int32_t t, int32_t r, int32_t b) {
    return W16Rect{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                   static_cast<int16_t>(b)};
}

W16Rect screen_bounds() {
    return popup_rc(0, 0, w16_screen_w, w16_screen_h);
}

// The popup's two shadow strips: right of it and below it.
W16Rect shadow_right(const W16Rect &p) {
    // For a popup of (10, 20, 110, 80) this strip is (110, 22, 112, 82) and the one below is (12,
    // 80, 110, 82): the corner belongs to this one and the two do not overlap.
    return popup_rc(p.right, p.top + kPopupShadow, p.right + kPopupShadow, p.bottom + kPopupShadow);
}
W16Rect shadow_below(const W16Rect &p) {
    return popup_rc(p.left + kPopupShadow, p.bottom, p.right, p.bottom + kPopupShadow);
}

int32_t sys_text_extent(const char *text, int32_t length) {
    return w16_font_width(w16_font_system_face(), text, length);
}

// The accelerator text of an item: what follows its first tab, or null.
const char *accel_text(const char *text) {
    // "Open\tCtrl+O" yields "Ctrl+O", a pointer into the same string.
    const char *tab = std::strchr(text, '\t');
    return tab != nullptr ? tab + 1 : nullptr;
}

int32_t display_width(const char *text) {
    char shown[kMenuTextChars + 1];
    int32_t mnemonic = -1;
    const int32_t n = w16_menu_display(text, shown, sizeof shown, &mnemonic);
    return sys_text_extent(shown, n);
}

// The screen less the popups deeper than level and their shadows.
Rgn *popup_region(const MenuLoop &ml, int level) {
    // The caller owns the region and must release it with host_free.
    Rgn *region = static_cast<Rgn *>(host_alloc(sizeof(Rgn)));
    rgn_set(*region, screen_bounds());
    // Shadows are cut out as well as bodies. For the deepest popup the loop does nothing and the
    // whole screen remains.
    for (int k = level + 1; k <= ml.open; ++k) {
        const W16Rect &p = ml.level[k].rect;
        rgn_sub_rect(*region, p);
        rgn_sub_rect(*region, shadow_right(p));
        rgn_sub_rect(*region, shadow_below(p));
    }
    return region;
}

void popup_fill(const Rgn &region, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    w16_nc_fill_rgb(region, static_cast<int16_t>(l), static_cast<int16_t>(t),
                    static_cast<int16_t>(r), static_cast<int16_t>(b), colour);
}

void popup_item_draw(const MenuLoop &ml, const Rgn &region, int level, int32_t index) {
    const MenuLevel &lv = ml.level[level];
    const W16Rect &r = lv.items[index];
    const uint16_t flags = level_flags(ml, level, index);
    if ((flags & MF_SEPARATOR) != 0) {
        popup_fill(region, r.left, r.top, r.right, r.bottom, kPopupWhite);
        // The line is one pixel high in the fourth row: for an item with top 40 it fills row 43 of
        // the eight.
        popup_fill(region, r.left, r.top + 3, r.right, r.top + 4, kPopupBlack);
        return;
    }
    const bool selected = lv.selected == index;
    popup_fill(region, r.left, r.top, r.right, r.bottom, selected ? kPopupNavy : kPopupWhite);
    // Gray wins over the selection, so a selected grayed item keeps gray text on the highlight.
    const uint32_t colour =
        (flags & MF_GRAYED) != 0 ? kPopupGrey : (selected ? kPopupWhite : kPopupBlack);
    const char *text = level_text(ml, level, index);
    w16_nc_menu_text_rgb(region, r, r.left + 16, r.top + 1, text, colour);
    const char *accel = accel_text(text);
    if (accel != nullptr) {
        // Measured from the popup's left edge, so all accelerators share one column. Item text
        // starts at 17 from that edge, which leaves 16 pixels between the widest text and this
        // column.
        w16_nc_text_rgb(region, r, lv.rect.left + lv.text_width + 33, r.top + 1, accel,
                        static_cast<int32_t>(std::strlen(accel)), colour);
    }
    if ((flags & MF_CHECKED) != 0) {
        // A tick of seven two-pixel columns.
        static constexpr int32_t tops[7] = {2, 3, 4, 3, 2, 1, 0};
        // Centres the tick in the item: a 20-pixel item at top 40 gives 40 + 13 / 2 = 46. Its
        // columns lie 4 to 10 pixels in, left of the text at 16.
        const int32_t y = r.top + (r.bottom - r.top - 7) / 2;
        for (int32_t k = 0; k < 7; ++k) {
            popup_fill(region, r.left + 4 + k, y + tops[k], r.left + 5 + k, y + tops[k] + 2,
                       colour);
        }
    }
    if ((flags & MF_POPUP) != 0) {
        // A triangle pointing right, rows 1, 2, 3, 4, 3, 2, 1 pixels wide.
        const int32_t cy = (r.top + r.bottom) / 2;
        for (int32_t k = -3; k <= 3; ++k) {
            // Rows share their left edge and the middle one is widest: k = -3 gives 1, k = 0 gives
            // 4 and k = 3 gives 1.
            const int32_t width = 4 - (k < 0 ? -k : k);
            popup_fill(region, r.right - 12, cy + k, r.right - 12 + width, cy + k + 1,
                       selected ? kPopupWhite : kPopupBlack);
        }
    }
}

// The screen pieces under a popup: its rectangle and its two shadow strips.
void popup_pieces(const W16Rect &p, W16Rect out[3]) {
    out[0] = p;
    out[1] = shadow_right(p);
    out[2] = shadow_below(p);
}

}  // namespace

// The parent level must have a selected item, because its rectangle is the anchor for the
// placement below.
int popup_show(MenuLoop &ml, int level, uint16_t submenu) {
    const MenuLevel &parent = ml.level[level - 1];
    const int32_t parent_item = parent.selected;
    int32_t count = w16_menu_count(submenu);
    // A level stores at most kMenuItems rectangles, so items beyond that are not shown.
    if (count > kMenuItems) count = kMenuItems;
    // Returns before the level is touched, leaving ml.open and the screen as they were.
    if (count <= 0) return 0;
    MenuLevel &lv = ml.level[level];
    // Starts the level afresh with no selection and no saved pixels. The menu handle has to be set
    // before the layout loop, which reads the items through it.
    lv = MenuLevel{};
    lv.menu = submenu;
    lv.count = count;
    // A popup is part of the system menu when it hangs from the box or from a popup that already
    // is; choose_item uses this to pick the kind of command.
    lv.system = parent.system || (level == 1 && parent.sys_item && parent_item == 0) ? 1 : 0;

    // Layout: items font height + 2 high, separators 8; the widest display
    // text + 34 wide, with room for the widest accelerator text.
    const int32_t font_height = w16_font_height(w16_font_system_face());
    int32_t heights[kMenuItems];
    int32_t widest_accel = 0;
    // One row of frame above the items and one below.
    int32_t height = 2;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t flags = level_flags(ml, level, i);
        const char *text = level_text(ml, level, i);
        heights[i] = (flags & MF_SEPARATOR) != 0 ? kSeparatorHeight : font_height + 2;
        height += heights[i];
        const int32_t w = display_width(text);
        if (w > lv.text_width) lv.text_width = w;
        const char *accel = accel_text(text);
        if (accel != nullptr) {
            const int32_t aw = sys_text_extent(accel, static_cast<int32_t>(std::strlen(accel)));
            if (aw > widest_accel) widest_accel = aw;
        }
    }
    // A widest text of 60 gives 94 pixels; with a widest accelerator of 40 it is 60 + 34 + 40 + 16
    // = 150.
    const int32_t width = lv.text_width + 34 + (widest_accel > 0 ? widest_accel + 16 : 0);

    // Place: below a bar item, below (or above) the system box, right (or
    // left) of the parent popup; then inside the screen.
    const int32_t sw = w16_screen_w;
    const int32_t sh = w16_screen_h;
    int32_t x = 0;
    int32_t y = 0;
    const W16Rect &anchor = parent.items[parent_item];
    if (level == 1 && parent.sys_item && parent_item == 0) {
        x = anchor.left;
        y = anchor.bottom;
        // Flips above the box only if the popup would run past the bottom and fits entirely above;
        // otherwise the clamping below moves it up.
        if (y + height > sh - kPopupEdgeRoom && anchor.top - height >= 0) y = anchor.top - height;
    } else if (level == 1) {
        x = anchor.left;
        y = ml.bar.bottom - 1;
    } else {
        x = parent.rect.right;
        // Items begin one pixel below a popup's top, so this lines the first item up with the
        // parent item.
        y = anchor.top - 1;
        // Goes to the left of the parent only if the right side is too narrow and the left has
        // room for the full width.
        if (x + width > sw - kPopupEdgeRoom && parent.rect.left - width >= 0) {
            x = parent.rect.left - width;
        }
    }
    // On a 640-pixel screen a 150-pixel popup at x = 600 moves to 640 - 2 - 150 = 488. The tests
    // against 0 come last, so a popup larger than the screen shows its top left corner.
    if (x + width > sw - kPopupEdgeRoom) x = sw - kPopupEdgeRoom - width;
    if (y + height > sh - kPopupEdgeRoom) y = sh - kPopupEdgeRoom - height;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    lv.rect = popup_rc(x, y, x + width, y + height);
    int32_t top = y + 1;
    for (int32_t i = 0; i < count; ++i) {
        // Items are inset one pixel on both sides, leaving the frame visible, and their heights
        // add up from y + 1.
        lv.items[i] = popup_rc(x + 1, top, x + width - 1, top + heights[i]);
        top += heights[i];
    }

    // Save the screen under the popup and its shadow.
    w16_rect_intersect(&lv.saved_rect,
                       popup_rc(x, y, x + width + kPopupShadow, y + height + kPopupShadow),
                       screen_bounds());
    // If no part is on the screen, saved stays null and popup_hide has the windows repaint
    // instead.
    if (!w16_rect_empty(lv.saved_rect)) {
        const W16Rect &s = lv.saved_rect;
        const int32_t row = s.right - s.left;
        // One byte a pixel. This copy must be made before popup_draw overwrites the screen; rows
        // are packed in the block but sw bytes apart on the screen.
        lv.saved =
            static_cast<uint8_t *>(host_alloc(static_cast<size_t>(row) * (s.bottom - s.top)));
        const uint8_t *screen = w16_screen();
        for (int32_t yy = s.top; yy < s.bottom; ++yy) {
            std::memcpy(lv.saved + static_cast<size_t>(yy - s.top) * row,
                        screen + static_cast<size_t>(yy) * sw + s.left, row);
        }
    }
    // Raised before the next two calls, because the overlays are collected up to ml.open.
    ml.open = level;
    popup_overlays(ml);
    popup_draw(ml, level);
    return 1;
}

void popup_hide(MenuLoop &ml) {
    const int level = ml.open;
    if (level <= 0) return;
    MenuLevel &lv = ml.level[level];
    // Lowered first, so that the overlays and the redrawing below no longer count this popup.
    ml.open = level - 1;
    popup_overlays(ml);
    W16Rect piece[3];
    popup_pieces(lv.rect, piece);
    if (lv.saved != nullptr) {
        const W16Rect &s = lv.saved_rect;
        const int32_t row = s.right - s.left;
        uint8_t *screen = w16_screen();
        // Only the body and the shadow strips are put back. The block also covers the two corners
        // outside the shadow, which the popup did not paint.
        for (const W16Rect &p : piece) {
            // A piece wholly off the screen is still recorded, with no bounds.
            W16Rect part;
            if (w16_rect_intersect(&part, p, s)) {
                for (int32_t yy = part.top; yy < part.bottom; ++yy) {
                    // The source offset is relative to the saved block: with s at (100, 50), a row
                    // of 152 and a part at (250, 52), it is 2 * 152 + 150 = 454.
                    std::memcpy(
                        screen + static_cast<size_t>(yy) * w16_screen_w + part.left,
                        lv.saved + static_cast<size_t>(yy - s.top) * row + (part.left - s.left),
                        part.right - part.left);
                }
                w16_screen_dirty(part);
            } else {
                part = W16Rect{};
            }
            DrawOp d;
            w16_obs_draw_init(&d, kDrawOpPopupClose, 0, nullptr, &part);
            // The record keeps the full piece here, while its bounds came from the part clipped to
            // the saved area.
            d.rect = p;
            w16_obs_draw(&d);
        }
    } else {
        // Without saved pixels the windows beneath are asked to paint the area again.
        for (const W16Rect &p : piece) w16_wnd_expose(p);
    }
    host_free(lv.saved);
    lv.saved = nullptr;
    // The pixels put back date from when this popup opened, so the remaining popups are redrawn in
    // their present state, shallowest first.
    for (int k = 1; k <= ml.open; ++k) popup_draw(ml, k);
    // Uses lv.rect, which closing leaves in place; the rectangle reported includes the shadow.
    const W16Rect closed = popup_rc(lv.rect.left, lv.rect.top, lv.rect.right + kPopupShadow,
                                    lv.rect.bottom + kPopupShadow);
    w16_obs_menu(OBS_POPUP_CLOSE, ml.hwnd, lv.menu, static_cast<uint8_t>(level), -1, &closed);
}

void popup_draw(const MenuLoop &ml, int level) {
    const MenuLevel &lv = ml.level[level];
    Rgn *region = popup_region(ml, level);
    const W16Rect &p = lv.rect;
    // The whole body is filled black, then the items paint over all but the outermost pixels,
    // which leaves a one-pixel frame.
    popup_fill(*region, p.left, p.top, p.right, p.bottom, kPopupBlack);
    for (int32_t i = 0; i < lv.count; ++i) popup_item_draw(ml, *region, level, i);
    const W16Rect right = shadow_right(p);
    const W16Rect below = shadow_below(p);
    popup_fill(*region, right.left, right.top, right.right, right.bottom, kPopupGrey);
    popup_fill(*region, below.left, below.top, below.right, below.bottom, kPopupGrey);
    host_free(region);
}

void popup_draw_item(const MenuLoop &ml, int level, int32_t item) {
    // Accepts -1 and level 0 quietly, so select_item can pass an old or new selection without
    // testing it.
    if (level < 1 || level > ml.open || item < 0 || item >= ml.level[level].count) return;
    Rgn *region = popup_region(ml, level);
    popup_item_draw(ml, *region, level, item);
    host_free(region);
}

void popup_overlays(const MenuLoop &ml) {
    // Three pieces for each popup that can be open, nine in all. With none open, n is 0 and an
    // empty list is reported.
    W16Rect rects[3 * (kMenuLevels - 1)];
    int n = 0;
    for (int k = 1; k <= ml.open; ++k) {
        popup_pieces(ml.level[k].rect, rects + n);
        n += 3;
    }
    w16_wnd_set_overlays(rects, n);
}
