// The non-client area, drawn straight into the 8-bit screen without a device
// context: frames, captions with the system-menu, minimize and maximize
// boxes, titles, the menu bar, window scroll bars and the icons of minimized
// windows; its geometry, the hit test of WM_NCHITTEST, the highlight states
// the tracking loops set, and the small screen-drawing routines the pop-up
// menus share. Nothing of it is stored: every redraw recomputes the parts.
#include <cstring>

#include "platform/host/host.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_wnd_int.h"

namespace {

// Paints the part of a window outside its client area and answers where its pieces lie. nc_parts
// cuts that area up from the window's two rectangles and style bits, and painting, hit testing and
// the part queries go through it, so a click lands on what was drawn. nc_paint takes the region
// from nc_region, draws the frame, then hands caption, menu bar and scroll bars to their own
// routines. Pressed, lit and dragged looks are read from g_wm, so the functions that change them
// store the state first and repaint afterwards. The client rectangle must already agree with the
// window rectangle and style.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLtGray = 0xC0C0C0;
constexpr uint32_t kDkGray = 0x808080;
// Colours hold blue in the high byte and red in the low one, so 0x800000 is a dark blue.
constexpr uint32_t kBlue = 0x800000;
constexpr uint16_t kByPosition = 0x0400;
// Bounds the array on the stack in draw_menu_bar; items past the 48th are not drawn.
constexpr int32_t kMaxMenuItems = 48;

uint8_t idx(uint32_t colour) {
    return w16_color_phys(nullptr, colour);
}

// Lets callers compute in 32 bits and narrow once at the end; the results must fit 16-bit screen
// coordinates, since the casts do not clamp.
W16Rect rc(int32_t l, int32_t t, int32_t r, int32_t b) {
    return W16Rect{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                   static_cast<int16_t>(b)};
}

void fill(const Rgn &region, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    nc_fill(region, rc(l, t, r, b), idx(colour));
}

// One-pixel lines along the four sides of a rectangle.
void outline(const Rgn &region, const W16Rect &r, uint32_t colour) {
    fill(region, r.left, r.top, r.right, r.top + 1, colour);
    fill(region, r.left, r.bottom - 1, r.right, r.bottom, colour);
    // The vertical sides leave out the top and bottom rows already drawn. For a square from 0 to
    // 10, rows 0 and 9 are filled whole and columns 0 and 9 take rows 1 to 8.
    fill(region, r.left, r.top + 1, r.left + 1, r.bottom - 1, colour);
    fill(region, r.right - 1, r.top + 1, r.right, r.bottom - 1, colour);
}

// The region limited to a rectangle.
[[nodiscard]] HostPtr<Rgn> clipped(const Rgn &region, const W16Rect &r) {
    // Works on a copy, so the caller's region stays whole for the parts drawn after this one.
    HostPtr<Rgn> out = host_new<Rgn>();
    rgn_copy(*out, region);
    rgn_and_rect(*out, r);
    return out;
}

// Builds an arrow from one-pixel strips around the centre of r: dir 0 points up, 1 down, 2 left
// and 3 right. Strip i reaches h pixels to both sides of the centre line, so size 4 pointing up
// gives rows 1, 3, 5 and 7 pixels wide, starting two rows above the centre; directions 1 and 3 run
// the widths backwards.
void nc_triangle(const Rgn &region, const W16Rect &r, int dir, int32_t size) {
    const int32_t cx = (r.left + r.right) / 2;
    const int32_t cy = (r.top + r.bottom) / 2;
    for (int32_t i = 0; i < size; ++i) {
        const int32_t h = (dir == 0 || dir == 2) ? i : size - 1 - i;
        if (dir <= 1) {
            const int32_t y = cy - size / 2 + i;
            fill(region, cx - h, y, cx + h + 1, y + 1, kBlack);
        } else {
            const int32_t x = cx - size / 2 + i;
            fill(region, x, cy - h, x + 1, cy + h + 1, kBlack);
        }
    }
}

// A raised face. The order of the fills matters: the dark lines come last and run the full length,
// so the top right and bottom left corners end up dark.
void nc_button(const Rgn &region, const W16Rect &r) {
    fill(region, r.left, r.top, r.right, r.bottom, kLtGray);
    fill(region, r.left, r.top, r.right - 1, r.top + 1, kWhite);
    fill(region, r.left, r.top, r.left + 1, r.bottom - 1, kWhite);
    fill(region, r.left, r.bottom - 1, r.right, r.bottom, kDkGray);
    fill(region, r.right - 1, r.top, r.right, r.bottom, kDkGray);
}

void pressed_face(const Rgn &region, const W16Rect &r) {
    fill(region, r.left, r.top, r.right, r.bottom, kLtGray);
    fill(region, r.left, r.top, r.right, r.top + 1, kDkGray);
    fill(region, r.left, r.top, r.left + 1, r.bottom, kDkGray);
}

// Glyph 0 is the up arrow, 1 the down arrow, and any other value a pair, up in the upper half and
// down in the lower, which draw_caption uses for a maximized window.
void box_glyph(const Rgn &region, const W16Rect &r, int glyph) {
    if (glyph == 0) {
        nc_triangle(region, r, 0, 4);
    } else if (glyph == 1) {
        nc_triangle(region, r, 1, 4);
    } else {
        const int32_t mid = (r.top + r.bottom) / 2;
        nc_triangle(region, rc(r.left, r.top, r.right, mid), 0, 3);
        nc_triangle(region, rc(r.left, mid, r.right, r.bottom), 1, 3);
    }
}

void nc_box(const Rgn &region, const W16Rect &r, int pressed, int glyph) {
    if (pressed) {
        pressed_face(region, r);
        // Moving all four sides by one keeps the size and shifts the glyph's centre one pixel
        // right and down, which gives the pushed-in look.
        box_glyph(region, rc(r.left + 1, r.top + 1, r.right + 1, r.bottom + 1), glyph);
    } else {
        nc_button(region, r);
        box_glyph(region, r, glyph);
    }
}

int32_t text_len(const char *text) {
    return static_cast<int32_t>(std::strlen(text));
}

// Draws the text without its ampersands and underlines the mnemonic letter. The index from
// w16_menu_display counts in the stripped text, so the width of the characters before it gives the
// underline's left end. The local buffer cuts the text to 63 characters.
void nc_menu_text(const Rgn &region, const W16Rect &rect, int32_t x, int32_t y, const char *text,
                  uint8_t index) {
    char shown_text[64];
    int32_t mnemonic = -1;
    const int32_t n = w16_menu_display(text, shown_text, sizeof shown_text, &mnemonic);
    nc_text(region, rect, x, y, shown_text, n, index);
    if (mnemonic < 0) return;
    const int32_t face = sys_face();
    const int32_t ux = x + w16_font_width(face, shown_text, mnemonic);
    const int32_t uw = w16_font_width(face, shown_text + mnemonic, 1);
    const int32_t uy = y + w16_font_ascent(face) + 1;
    // nc_text limits itself to rect, but this fill does not, so the region is cut to rect first;
    // otherwise the underline of a cut-off item could run past its edge.
    nc_fill(*clipped(region, rect), rc(ux, uy, ux + uw, uy + 1), index);
}

// The items of a window's menu laid out along the bar; the count.
int menu_bar_rects(const WindowRecord *w, const W16Rect &bar, W16Rect *out, int maximum) {
    // Items follow one another without gaps, starting at the bar's left edge. The extra 16 pixels
    // leave 8 on either side of the text: a text 30 wide at x 4 takes 4 to 50, and the next item
    // starts at 50. The bar's last row is left out, as it holds the black line. Rectangles are not
    // cut at the bar's right end.
    int32_t x = bar.left;
    int n = 0;
    for (; n < maximum; ++n) {
        const char *text = w16_menu_item_text(w->menu, static_cast<uint16_t>(n), kByPosition);
        // The first position without a text ends the layout, so the count also serves as the
        // number of items found.
        if (text == nullptr) break;
        char shown_text[64];
        int32_t mnemonic = -1;
        const int32_t len = w16_menu_display(text, shown_text, sizeof shown_text, &mnemonic);
        const int32_t width = w16_font_width(sys_face(), shown_text, len);
        out[n] = rc(x, bar.top, x + width + 16, bar.bottom - 1);
        x = out[n].right;
    }
    return n;
}

void draw_menu_bar(const WindowRecord *w, const Rgn &region, const W16Rect &bar) {
    fill(region, bar.left, bar.top, bar.right, bar.bottom - 1, kWhite);
    fill(region, bar.left, bar.bottom - 1, bar.right, bar.bottom, kBlack);
    W16Rect items[kMaxMenuItems];
    const int n = menu_bar_rects(w, bar, items, kMaxMenuItems);
    const int32_t fh = sys_font_height();
    for (int i = 0; i < n; ++i) {
        W16Rect r = items[i];
        // The layout may run past a narrow window, so the item is cut here before it is filled or
        // its text is clipped to it.
        if (r.right > bar.right) r.right = bar.right;
        const bool lit = g_wm.hilite_hwnd == w->handle && g_wm.hilite == i;
        if (lit) fill(region, r.left, r.top, r.right, r.bottom, kBlue);
        const int32_t flags = w16_menu_item_flags(w->menu, static_cast<uint16_t>(i), kByPosition);
        const uint32_t colour =
            (flags >= 0 && (flags & 1) != 0) ? kDkGray : (lit ? kWhite : kBlack);
        const char *text = w16_menu_item_text(w->menu, static_cast<uint16_t>(i), kByPosition);
        if (text == nullptr) continue;
        nc_menu_text(region, r, r.left + 8, r.top + (rh(r) - fh) / 2, text, idx(colour));
    }
}

// Draws one bar, 0 horizontal or 1 vertical, and does nothing when the window lacks it, so callers
// need not check the style.
void draw_scroll_bar(const WindowRecord *w, const Rgn &region, const NcParts &p, int bar) {
    BarParts b;
    bar_parts(w, p, bar, b);
    if (w16_rect_empty(b.bar)) return;
    // Arrows have a fixed glyph size and may be cut short in a small bar; clipping to the bar
    // keeps them from spilling onto its neighbours.
    const HostPtr<Rgn> in = clipped(region, b.bar);
    const Rgn &rg = *in;
    fill(rg, b.bar.left, b.bar.top, b.bar.right, b.bar.bottom, kLtGray);
    if (b.vertical) {
        fill(rg, b.bar.left, b.bar.top, b.bar.left + 1, b.bar.bottom, kBlack);
        // bar_parts leaves one line free between each arrow and the shaft; it is drawn here, just
        // after the first arrow and just before the second.
        fill(rg, b.first.left, b.first.bottom, b.first.right, b.first.bottom + 1, kBlack);
        fill(rg, b.second.left, b.second.top - 1, b.second.right, b.second.top, kBlack);
    } else {
        fill(rg, b.bar.left, b.bar.top, b.bar.right, b.bar.top + 1, kBlack);
        fill(rg, b.first.right, b.first.top, b.first.right + 1, b.first.bottom, kBlack);
        fill(rg, b.second.left - 1, b.second.top, b.second.left, b.second.bottom, kBlack);
    }
    for (int k = 1; k <= 2; ++k) {
        const W16Rect &a = k == 1 ? b.first : b.second;
        // Part 1 is the top or left arrow and part 2 the bottom or right one, the same numbers
        // that sb_pressed holds.
        const int dir = b.vertical ? (k == 1 ? 0 : 1) : (k == 1 ? 2 : 3);
        if (g_wm.sb_hwnd == w->handle && g_wm.sb_bar == bar && g_wm.sb_pressed == k) {
            pressed_face(rg, a);
            nc_triangle(rg, rc(a.left + 1, a.top + 1, a.right + 1, a.bottom + 1), dir, 4);
        } else {
            nc_button(rg, a);
            nc_triangle(rg, a, dir, 4);
        }
    }
    const W16Rect &t = b.thumb;
    // The thumb is empty when the shaft is too short to hold it; the arrows are then drawn alone.
    if (!w16_rect_empty(t)) {
        if (b.vertical) {
            fill(rg, t.left, t.top, t.right, t.top + 1, kBlack);
            fill(rg, t.left, t.bottom - 1, t.right, t.bottom, kBlack);
            nc_button(rg, rc(t.left, t.top + 1, t.right, t.bottom - 1));
        } else {
            fill(rg, t.left, t.top, t.left + 1, t.bottom, kBlack);
            fill(rg, t.right - 1, t.top, t.right, t.bottom, kBlack);
            nc_button(rg, rc(t.left + 1, t.top, t.right - 1, t.bottom));
        }
    }
}

void draw_caption(const WindowRecord *w, const Rgn &region, const NcParts &p) {
    const W16Rect &c = p.caption;
    fill(region, c.left, c.top, c.right, c.bottom - 1, w->active_caption ? kBlue : kWhite);
    fill(region, c.left, c.bottom - 1, c.right, c.bottom, kBlack);
    // tl and tr bound the room left for the title. They start at the caption's ends and move
    // inwards as the boxes are drawn.
    int32_t tl = c.left;
    int32_t tr = c.right;
    if (!w16_rect_empty(p.sysbox)) {
        const W16Rect &s = p.sysbox;
        const int32_t m = (s.top + s.bottom) / 2;
        fill(region, s.left, s.top, s.right - 1, s.bottom,
             g_wm.sys_hwnd == w->handle ? kBlue : kLtGray);
        fill(region, s.right - 1, s.top, s.right, s.bottom, kBlack);
        // The system-menu bar is a black strip three rows high with a white core, and a dark gray
        // shadow one pixel below and to the right.
        fill(region, s.left + 3, m - 1, s.right - 3, m + 2, kBlack);
        fill(region, s.left + 4, m, s.right - 4, m + 1, kWhite);
        fill(region, s.left + 4, m + 2, s.right - 2, m + 3, kDkGray);
        fill(region, s.right - 3, m, s.right - 2, m + 2, kDkGray);
        tl = s.right;
    }
    if (!w16_rect_empty(p.maxbox)) {
        const W16Rect &x = p.maxbox;
        fill(region, x.left, x.top, x.left + 1, x.bottom, kBlack);
        nc_box(region, rc(x.left + 1, x.top, x.right, x.bottom),
               g_wm.box_hwnd == w->handle && g_wm.box == 2, (w->style & WS_MAXIMIZE) != 0 ? 2 : 0);
        tr = x.left;
    }
    // Must come after the maximize box: the minimize box lies to its left, so its edge is the one
    // tr has to end on.
    if (!w16_rect_empty(p.minbox)) {
        const W16Rect &x = p.minbox;
        fill(region, x.left, x.top, x.left + 1, x.bottom, kBlack);
        nc_box(region, rc(x.left + 1, x.top, x.right, x.bottom),
               g_wm.box_hwnd == w->handle && g_wm.box == 1, 1);
        tr = x.left;
    }
    const int32_t len = text_len(w->text.get());
    if (len == 0 || tr <= tl) return;
    const int32_t face = sys_face();
    const int32_t diff = tr - tl - w16_font_width(face, w->text.get(), len);
    // A title that fits is centred, one that does not starts at tl and is cut at tr. With 100
    // pixels of room and a title 60 wide, diff is 40 and the text starts 20 pixels in. A diff of
    // -1 halves to 0, so it gives tl as well.
    const int32_t x = diff < -1 ? tl : tl + diff / 2;
    const int32_t y = c.top + (c.bottom - 1 - c.top - w16_font_height(face)) / 2;
    nc_text(region, rc(tl, c.top, tr, c.bottom - 1), x, y, w->text.get(), len,
            idx(w->active_caption ? kWhite : kBlack));
}

// Paints a minimized window: the desktop colour over its whole rectangle, then the icon pixel by
// pixel from the top left corner. When the icon cannot be decoded, just the background is left.
void draw_icon(const WindowRecord *w, const Rgn &region) {
    nc_fill(region, w->wr, idx(w16_desktop_rgb));
    // Static, so the decoded icon stays off the stack; the buffers are shared by all calls and
    // overwritten by each.
    static uint32_t colours[32 * 32];
    static uint8_t mask[32 * 32];
    int32_t width = 0;
    int32_t height = 0;
    if (!w16_icon_decode(class_icon(w), colours, mask, &width, &height)) return;
    if (width > 32) width = 32;
    if (height > 32) height = 32;
    // The rectangle was just filled with the desktop colour, so the inverted pixels all have the
    // same value: the complement of the palette index, not of the RGB colour.
    const uint8_t inverse = static_cast<uint8_t>(~idx(w16_desktop_rgb));
    uint8_t *screen = w16_screen();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = w->wr.left + x;
            const int32_t sy = w->wr.top + y;
            // These are direct writes into the screen, so this test is what holds them to the
            // pixels the window may touch.
            if (!rgn_has_point(region, static_cast<int16_t>(sx), static_cast<int16_t>(sy)))
                continue;
            const size_t at = static_cast<size_t>(sy) * w16_screen_w + sx;
            // The decoder lays its rows 32 entries apart whatever the width.
            const uint32_t colour = colours[y * 32 + x];
            // A zero mask entry is an opaque pixel. Under a set mask, black leaves the background
            // alone and any other colour inverts it.
            if (mask[y * 32 + x] == 0) {
                screen[at] = idx(colour);
            } else if (colour != 0) {
                screen[at] = inverse;
            }
        }
    }
    W16Rect drawn = rc(w->wr.left, w->wr.top, w->wr.left + width, w->wr.top + height);
    W16Rect bounds;
    rgn_bounds(region, bounds);
    // Only the part of the icon inside the region's bounds is reported as changed; an icon wholly
    // covered reports nothing.
    if (w16_rect_intersect(&drawn, drawn, bounds)) {
        w16_screen_dirty(drawn);
        DrawOp d;
        w16_obs_draw_init(&d, kDrawOpUserFrame, 0, nullptr, &drawn);
        d.rect = w->wr;
        w16_obs_draw(&d);
    }
}

// The region a window's non-client drawing may touch.
[[nodiscard]] HostPtr<Rgn> nc_region(const WindowRecord *w) {
    HostPtr<Rgn> region = host_new<Rgn>();
    vis_region(w, w->wr, 0, *region);
    // Taking out the client rectangle keeps frame drawing off the window's own contents. A
    // minimized window has its icon drawn over the whole rectangle, so nothing is taken out there.
    if (!is_min(w)) rgn_sub_rect(*region, w->cr);
    return region;
}

}  // namespace

// ---- Geometry and hit test -----------------------------------------------------------

void nc_parts(const WindowRecord *w, NcParts &p) {
    // Starts with all parts empty, and a part the window lacks stays so; callers test with
    // w16_rect_empty instead of looking at the style again.
    p = NcParts{};
    const int32_t L = w->wr.left, T = w->wr.top, R = w->wr.right, B = w->wr.bottom;
    if (is_min(w)) {
        p.interior = w->wr;
        return;
    }
    const int32_t b = frame_width(w->style, w->ex_style);
    p.interior = rc(L + b, T + b, R - b, B - b);
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be set; a plain nonzero
    // test would give every bordered window a caption.
    const bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
    if (caption) {
        const int32_t box = kCaptionBoxSide;
        p.caption = rc(L + b, T + b, R - b, T + b + kCaptionHeight);
        if ((w->style & WS_SYSMENU) != 0) p.sysbox = rc(L + b, T + b, L + b + box, T + b + box);
        if ((w->style & WS_MAXIMIZEBOX) != 0) p.maxbox = rc(R - b - box, T + b, R - b, T + b + box);
        if ((w->style & WS_MINIMIZEBOX) != 0) {
            // Without a maximize box the minimize box moves into its place at the right end.
            const int32_t right = (w->style & WS_MAXIMIZEBOX) != 0 ? p.maxbox.left : R - b;
            p.minbox = rc(right - box, T + b, right, T + b + box);
        }
    }
    // Without a caption the menu bar moves up to the inner edge of the frame. Child windows carry
    // an id rather than a menu, so they get no bar.
    if (!is_child(w) && w->menu != 0) {
        const int32_t y = caption ? T + b + kCaptionHeight : T + b;
        p.menubar = rc(L + b, y, R - b, y + kMenuBarHeight);
    }
    // The bars fill the strips between the client rectangle and the frame; with both present, the
    // square where they would meet becomes the size box.
    if ((w->style & WS_VSCROLL) != 0) p.vscroll = rc(w->cr.right, w->cr.top, R - b, w->cr.bottom);
    if ((w->style & WS_HSCROLL) != 0) p.hscroll = rc(w->cr.left, w->cr.bottom, w->cr.right, B - b);
    if ((w->style & (WS_VSCROLL | WS_HSCROLL)) == (WS_VSCROLL | WS_HSCROLL)) {
        p.sizebox = rc(w->cr.right, w->cr.bottom, R - b, B - b);
    }
}

// Splits a bar from nc_parts into arrows, shaft and thumb. bar also indexes the scroll arrays, so
// it must be 0 or 1. An absent bar leaves everything empty but the orientation.
void bar_parts(const WindowRecord *w, const NcParts &p, int bar, BarParts &out) {
    out = BarParts{};
    out.bar = bar == 0 ? p.hscroll : p.vscroll;
    out.vertical = bar == 0 ? 0 : 1;
    if (w16_rect_empty(out.bar)) return;
    W16Rect r = out.bar;
    // Across the bar its first line is the border it shares with the client
    // area. Along the bar: lo and hi are top and bottom (vertical) or left and
    // right; each arrow is a side's length less the line that parts it from the shaft.
    int16_t lo;
    int16_t hi;
    if (out.vertical) {
        r.left = static_cast<int16_t>(r.left + 1);
        lo = r.top;
        hi = r.bottom;
    } else {
        r.top = static_cast<int16_t>(r.top + 1);
        lo = r.left;
        hi = r.right;
    }
    auto span = [&](int32_t a, int32_t b) {
        return out.vertical ? rc(r.left, a, r.right, b) : rc(a, r.top, b, r.bottom);
    };
    const int32_t arrow = kScrollBarSide - 1;
    // In a bar shorter than an arrow, each arrow is cut at the far end; in one slightly longer the
    // two may overlap.
    out.first = span(lo, lo + arrow < hi ? lo + arrow : hi);
    out.second = span(hi - arrow > lo ? hi - arrow : lo, hi);
    const int32_t s0 = lo + kScrollBarSide;
    const int32_t s1 = hi - kScrollBarSide;
    // A shaft that cannot hold a thumb of kScrollBarSide is not used: shaft and thumb stay empty.
    if (s1 - s0 < kScrollBarSide) return;
    out.shaft = span(s0, s1);
    // n is the distance the thumb can travel, the shaft less the thumb itself. With n 90, a range
    // of 0 to 100 and position 50, the offset is 45. An empty or reversed range gives 0 and so
    // avoids a division by zero.
    const int32_t n = s1 - s0 - kScrollBarSide;
    const int32_t mn = w->scroll_min[bar];
    const int32_t mx = w->scroll_max[bar];
    int64_t offset = mx <= mn ? 0 : int64_t{w->scroll_pos[bar] - mn} * n / (mx - mn);
    // While the thumb is dragged it follows sb_at, capped at the end of its travel, and not the
    // stored scroll position; a negative sb_at means no drag.
    if (g_wm.sb_hwnd == w->handle && g_wm.sb_bar == bar && g_wm.sb_at >= 0)
        offset = g_wm.sb_at < n ? g_wm.sb_at : n;
    out.thumb = span(s0 + offset, s0 + offset + kScrollBarSide);
}

// Takes screen coordinates; right and bottom edges are outside. The order of the tests decides: a
// minimized window counts as caption throughout, before its client rectangle is looked at, and the
// client area is settled before any parts are computed.
int16_t nc_hit_test(const WindowRecord *w, int16_t x, int16_t y) {
    auto in = [x, y](const W16Rect &r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    if (!in(w->wr)) return HTNOWHERE;
    if (is_min(w)) return HTCAPTION;
    if (in(w->cr)) return HTCLIENT;
    NcParts p;
    nc_parts(w, p);
    if (!in(p.interior)) {
        // Only a thick frame without a dialog frame can be sized; other frames answer HTBORDER all
        // the way round.
        if ((w->style & WS_THICKFRAME) == 0 || has_dialog_frame(w->style, w->ex_style)) {
            return HTBORDER;
        }
        const W16Rect &r = w->wr;
        const int32_t c = kSizeCornerLength;
        if (y < p.interior.top) {
            // Corners are L-shaped: they reach kSizeCornerLength along both edges that meet there.
            // A point on the top edge is judged by its x, and one on the left edge by its y, so
            // both arms give the same corner code.
            return x < r.left + c ? HTTOPLEFT : (x >= r.right - c ? HTTOPRIGHT : HTTOP);
        }
        if (y >= p.interior.bottom) {
            return x < r.left + c ? HTBOTTOMLEFT : (x >= r.right - c ? HTBOTTOMRIGHT : HTBOTTOM);
        }
        if (x < p.interior.left) {
            return y < r.top + c ? HTTOPLEFT : (y >= r.bottom - c ? HTBOTTOMLEFT : HTLEFT);
        }
        return y < r.top + c ? HTTOPRIGHT : (y >= r.bottom - c ? HTBOTTOMRIGHT : HTRIGHT);
    }
    if (in(p.sizebox)) return HTGROWBOX;
    if (in(p.vscroll)) return HTVSCROLL;
    if (in(p.hscroll)) return HTHSCROLL;
    if (in(p.menubar)) return HTMENU;
    // The three boxes lie inside the caption rectangle, so they have to be tested before it.
    if (in(p.sysbox)) return HTSYSMENU;
    if (in(p.minbox)) return HTREDUCE;
    if (in(p.maxbox)) return HTZOOM;
    if (in(p.caption)) return HTCAPTION;
    return HTNOWHERE;
}

// ---- Drawing -------------------------------------------------------------------------------

void nc_text(const Rgn &region, const W16Rect &rect, int32_t x, int32_t y, const char *text,
             int32_t length, uint8_t index) {
    if (length <= 0) return;
    // Wraps the screen's memory in a temporary target so that the font code can draw on it; the
    // clip is the region cut to rect. x and y may lie outside rect, which only limits what shows.
    const HostPtr<DrawTarget> t = host_new<DrawTarget>();
    t->pixels = w16_screen();
    t->width = t->stride = w16_screen_w;
    t->height = w16_screen_h;
    t->screen = 1;
    rgn_copy(t->clip, region);
    rgn_and_rect(t->clip, rect);
    W16Rect bounds{};
    w16_font_text(t.get(), sys_face(), x, y, text, length, 0, index, 0, &bounds);
    W16Rect part;
    // Reports the drawn part alone; text that falls wholly outside rect marks nothing dirty.
    if (!w16_rect_intersect(&part, bounds, rect)) return;
    w16_screen_dirty(part);
    DrawOp d;
    w16_obs_draw_init(&d, kDrawOpUserFrame, 0, nullptr, &part);
    d.rect = rect;
    w16_obs_draw(&d);
}

// Redraws the whole non-client area. frame_pending is cleared once the window is known to be
// shown, so a hidden window keeps its request for later.
void nc_paint(uint16_t hwnd) {
    WindowRecord *w = window_record(hwnd);
    if (w == nullptr || !shown(w)) return;
    w->frame_pending = 0;
    if (is_min(w)) {
        // A minimized window without a class icon gets nothing drawn here.
        if (class_icon(w) == 0) return;
        // The region is a temporary that lives until the call returns, so passing a reference to
        // it is sound.
        draw_icon(w, *nc_region(w));
        return;
    }
    const HostPtr<Rgn> region = nc_region(w);
    const Rgn &rg = *region;
    const W16Rect &r = w->wr;
    if (has_dialog_frame(w->style, w->ex_style)) {
        const uint32_t band = w->active_caption ? kBlue : kWhite;
        // The number of rings must match frame_width, by which nc_parts insets the interior: four
        // for a dialog frame, three for a thick one, one for a border. A mismatch would leave a
        // gap or overdraw the caption.
        outline(rg, r, kBlack);
        outline(rg, rc(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), band);
        outline(rg, rc(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2), band);
        outline(rg, rc(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3), kBlack);
    } else if ((w->style & WS_THICKFRAME) != 0) {
        outline(rg, r, kBlack);
        outline(rg, rc(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), kLtGray);
        outline(rg, rc(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2), kBlack);
    } else if ((w->style & WS_BORDER) != 0) {
        outline(rg, r, kBlack);
    }
    NcParts p;
    nc_parts(w, p);
    {
        // Fills what no part covers, such as the size box, with gray. The parts drawn below are
        // taken out first, so they are not painted gray and then painted over, which would
        // flicker.
        const HostPtr<Rgn> inner = clipped(rg, p.interior);
        rgn_sub_rect(*inner, p.caption);
        rgn_sub_rect(*inner, p.menubar);
        rgn_sub_rect(*inner, p.vscroll);
        rgn_sub_rect(*inner, p.hscroll);
        nc_fill(*inner, p.interior, idx(kLtGray));
    }
    if (!w16_rect_empty(p.caption)) draw_caption(w, rg, p);
    if (!w16_rect_empty(p.menubar)) draw_menu_bar(w, rg, p.menubar);
    draw_scroll_bar(w, rg, p, 1);
    draw_scroll_bar(w, rg, p, 0);
}

// Repaints one bar without the rest of the frame, for use while an arrow is held or the thumb is
// dragged; frame_pending is left as it is.
void nc_paint_bar(uint16_t hwnd, int bar) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr || !shown(w) || is_min(w)) return;
    NcParts p;
    nc_parts(w, p);
    draw_scroll_bar(w, *nc_region(w), p, bar);
}

void title_expose(const WindowRecord *w, const W16Rect &wr) {
    // The rectangle comes from the caller and not from the record, so a title can also be exposed
    // at a place the window no longer has.
    desktop_expose(icon_title_rect(w, wr));
}

// ---- For the menu tracking, system commands and scroll-bar tracking -----------------------------

void w16_wnd_nc_redraw(uint16_t hwnd) {
    nc_paint(hwnd);
}

// Returns the item count, or 0 for a window that is hidden or has no menu bar, in which case bar
// and items are not written. Items may extend past the bar's right end.
int w16_wnd_menu_bar(uint16_t hwnd, W16Rect *bar, W16Rect *items, int maximum) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr || !shown(w)) return 0;
    NcParts p;
    nc_parts(w, p);
    if (w16_rect_empty(p.menubar)) return 0;
    *bar = p.menubar;
    return menu_bar_rects(w, p.menubar, items, maximum);
}

void w16_wnd_menu_hilite(uint16_t hwnd, int item) {
    // A zero hwnd stands for the window lit at present. It has to be read before the state is
    // cleared below, or there would be no bar left to redraw.
    const uint16_t h = hwnd != 0 ? hwnd : g_wm.hilite_hwnd;
    // A negative item removes the highlight. The state changes even when the window is not shown;
    // the bar of h alone is then redrawn.
    if (item < 0) {
        g_wm.hilite_hwnd = 0;
        g_wm.hilite = -1;
    } else {
        g_wm.hilite_hwnd = h;
        g_wm.hilite = item;
    }
    const WindowRecord *w = window_record(h);
    if (w == nullptr || !shown(w)) return;
    NcParts p;
    nc_parts(w, p);
    if (w16_rect_empty(p.menubar)) return;
    draw_menu_bar(w, *nc_region(w), p.menubar);
}

void w16_wnd_set_overlays(const W16Rect *rects, int count) {
    // Replaces the former list; a count of 0 clears it. Empty rectangles are dropped but still
    // count towards the twelve that are looked at.
    g_wm.noverlay = 0;
    for (int i = 0; i < count && i < kMaxOverlays; ++i) {
        if (!w16_rect_empty(rects[i])) g_wm.overlay[g_wm.noverlay++] = rects[i];
    }
    // Visible regions leave out the overlays, so cached ones must be rebuilt before anything draws
    // again.
    vis_changed();
}

int w16_wnd_sys_box(uint16_t hwnd, W16Rect *rect, int *dialog_frame) {
    const WindowRecord *w = window_record(hwnd);
    // Only shown windows that are not WS_CHILD and have WS_SYSMENU qualify. For a minimized one
    // the whole window rectangle stands in for the box.
    if (w == nullptr || !shown(w) || is_child(w) || (w->style & WS_SYSMENU) == 0) return 0;
    NcParts p;
    nc_parts(w, p);
    *rect = is_min(w) ? w->wr : p.sysbox;
    *dialog_frame = has_dialog_frame(w->style, w->ex_style);
    return 1;
}

void w16_wnd_sys_hilite(uint16_t hwnd, int on) {
    const uint16_t old = g_wm.sys_hwnd;
    // Stored before any painting, since draw_caption compares sys_hwnd with the window. A
    // different window lit before is then repainted first and loses its highlight.
    g_wm.sys_hwnd = on ? hwnd : 0;
    if (old != 0 && old != hwnd) nc_paint(old);
    nc_paint(hwnd);
}

void w16_nc_fill_rgb(const Rgn &region, int16_t left, int16_t top, int16_t right, int16_t bottom,
                     uint32_t colour) {
    nc_fill(region, W16Rect{left, top, right, bottom}, idx(colour));
}

void w16_nc_text_rgb(const Rgn &region, const W16Rect &rect, int32_t x, int32_t y, const char *text,
                     int32_t length, uint32_t colour) {
    nc_text(region, rect, x, y, text, length, idx(colour));
}

void w16_nc_menu_text_rgb(const Rgn &region, const W16Rect &rect, int32_t x, int32_t y,
                          const char *text, uint32_t colour) {
    nc_menu_text(region, rect, x, y, text, idx(colour));
}

// Turns a menu text into what is shown. "Save &As" gives "Save As" with mnemonic 5, "R&&D" gives
// "R&D" with -1. A tab ends the text, the first single ampersand sets the mnemonic, and later ones
// are dropped. The result is the length without the terminator.
int32_t w16_menu_display(const char *text, char *out, int32_t size, int32_t *mnemonic) {
    int32_t n = 0;
    *mnemonic = -1;
    // n + 1 < size keeps a byte free for the terminator, so a long text is cut and never overruns
    // the buffer.
    for (const char *s = text; *s != 0 && *s != '\t' && n + 1 < size; ++s) {
        if (*s == '&') {
            if (s[1] == '&') {
                out[n++] = '&';
                ++s;
                continue;
            }
            // An ampersand with no character after it is dropped without setting the mnemonic, so
            // the index always refers to a character that is written.
            if (s[1] == 0 || s[1] == '\t') continue;
            if (*mnemonic < 0) *mnemonic = n;
            continue;
        }
        out[n++] = *s;
    }
    if (size > 0) out[n] = 0;
    return n;
}

int w16_wnd_box_rect(uint16_t hwnd, int box, W16Rect *rect) {
    const WindowRecord *w = window_record(hwnd);
    if (w == nullptr || !shown(w)) return 0;
    NcParts p;
    nc_parts(w, p);
    *rect = box == 1 ? p.minbox : p.maxbox;
    return w16_rect_empty(*rect) ? 0 : 1;
}

void w16_wnd_box_show(uint16_t hwnd, int box, int pressed) {
    // Releasing clears the window, which is enough: draw_caption looks at the box number only when
    // box_hwnd matches.
    g_wm.box_hwnd = pressed ? hwnd : 0;
    g_wm.box = box;
    nc_paint(hwnd);
}

int w16_wnd_window_rect(uint16_t hwnd, W16Rect *rect) {
    const WindowRecord *w = window_record(hwnd);
    // Hidden windows are answered too, unlike in the part queries.
    if (w == nullptr) return 0;
    *rect = w->wr;
    return 1;
}

int w16_wnd_scroll_bar(uint16_t hwnd, int bar, ScrollBarInfo *out) {
    const WindowRecord *w = window_record(hwnd);
    // The range check on bar has to precede the reads of the scroll arrays, which have two
    // entries.
    if (w == nullptr || !shown(w) || bar < 0 || bar > 1) return 0;
    if ((w->style & (bar == 0 ? WS_HSCROLL : WS_VSCROLL)) == 0) return 0;
    NcParts p;
    nc_parts(w, p);
    BarParts b;
    bar_parts(w, p, bar, b);
    if (w16_rect_empty(b.bar)) return 0;
    out->first_arrow = b.first;
    out->second_arrow = b.second;
    out->shaft = b.shaft;
    // During a drag the thumb shows the dragged place while position below still gives the stored
    // one. In a short bar, shaft and thumb are empty.
    out->thumb = b.thumb;
    out->vertical = static_cast<uint32_t>(b.vertical);
    out->minimum = w->scroll_min[bar];
    out->maximum = w->scroll_max[bar];
    out->position = w->scroll_pos[bar];
    return 1;
}

void w16_wnd_scroll_show(uint16_t hwnd, int bar, int pressed, int32_t thumb_offset) {
    // Nothing is active when no arrow (1 or 2) is pressed and the offset is negative; sb_hwnd is
    // then 0, and the bar is redrawn in its normal state from the stored position.
    const bool none = pressed != 1 && pressed != 2 && thumb_offset < 0;
    g_wm.sb_hwnd = none ? 0 : hwnd;
    g_wm.sb_bar = bar;
    g_wm.sb_pressed = pressed;
    g_wm.sb_at = thumb_offset;
    nc_paint_bar(hwnd, bar);
}
