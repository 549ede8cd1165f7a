// The guarded queries of device contexts, GDI objects, the screen, the
// cursor and the move or size outline, and the presentation's drawing on its
// own surfaces with the emulation's rasteriser and text renderer.
#include <algorithm>
#include <cstring>

#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/gdi/gdi_text.h"
#include "platform/w16/obs/w16q.h"
#include "platform/w16/obs/w16q_int.h"
#include "platform/w16/user/user_cursor.h"
#include "platform/w16/user/user_syscmd.h"

namespace w16q_gdi {
namespace {

// Limits each side of a surface, so that the clip's right and bottom edges, which equal the width
// and height, also pass the range test of fits16.
constexpr int32_t kMaxSide = 32767;

// The drawing target of w16q_draw_on, rebuilt on every call.
DrawTarget g_replay_target;

// Takes 64 bits so that a sum of two 32-bit values arrives whole: 2147483647 + 1 is rejected here,
// where a 32-bit addition would already have overflowed.
bool fits16(int64_t v) {
    return v >= -32768 && v <= 32767;
}

bool rect_fits(const W16Rect &r, int32_t ox, int32_t oy) {
    return fits16(int64_t{r.left} + ox) && fits16(int64_t{r.right} + ox) &&
           fits16(int64_t{r.top} + oy) && fits16(int64_t{r.bottom} + oy);
}

bool point_fits(int32_t x, int32_t y, int32_t ox, int32_t oy) {
    return fits16(int64_t{x} + ox) && fits16(int64_t{y} + oy);
}

// The request's rectangle and points, moved by the origin, stay in 16 bits,
// whichever of them the op uses.
bool coordinates_fit(const DrawReplay &q) {
    // A field the op does not use can still refuse the request: with origin_x 100, an x2 of 32700
    // gives 32800 and fails even a fill. The clip is not tested, since it is in surface
    // coordinates and the origin does not move it.
    return rect_fits(q.rect, q.origin_x, q.origin_y) &&
           point_fits(q.x1, q.y1, q.origin_x, q.origin_y) &&
           point_fits(q.x2, q.y2, q.origin_x, q.origin_y);
}

// The stride may exceed the width, but stride times height must fit in a signed 32-bit integer. A
// stride of 70000 with 32767 rows gives 2293690000 and is refused, although both sides may be in
// range.
bool surface_usable(const DrawSurface *s) {
    return s != nullptr && s->pixels != nullptr && s->mono == 0 && s->width > 0 &&
           s->width <= kMaxSide && s->height > 0 && s->height <= kMaxSide &&
           s->stride >= s->width && int64_t{s->stride} * s->height <= 2147483647;
}

// The DC-like context a brush is realized or a colour looked up in.
DcRecord context(const DrawReplay &q) {
    // Only the palette and the two colours come from the request; the other fields keep the
    // record's initial values.
    DcRecord dc;
    dc.palette = q.palette;
    dc.text_colour = q.text_colorref;
    dc.bk_colour = q.bk_colorref;
    return dc;
}

// Gives -1 for a refused request and 0 once the text call was made. The 0 does not mean that
// pixels changed; that is told by valid and bounds. The caller passes the same record as q and
// out, so results are stored only after the text call has read its inputs.
int draw_text(const DrawReplay &q, DrawReplay *out, W16Rect *bounds, int *valid) {
    if ((q.font != 0 && w16_obj_kind(q.font, kGdiFont) == nullptr) || q.text == nullptr ||
        q.length < 0) {
        w16q_fail_handle(q.font);
        return -1;
    }
    const int32_t face = q.font != 0 ? w16_font_face_of(q.font) : w16_font_system_face();
    // Longer text is cut, not refused, and the request's own length stays as it was.
    const int32_t n = std::min(q.length, kTextMaxChars);
    if (q.op == kReplayTextOut) {
        // The text call fills these two, but they are not passed on to the request.
        int32_t ax = 0, ay = 0;
        out->result = w16_text_draw(&g_replay_target, face, q.x1, q.y1, q.text_align, q.text, n,
                                    q.opaque, q.colour, q.bk_colour, &ax, &ay, bounds, valid);
    } else {
        int32_t widest = 0;
        out->result = w16_text_box(&g_replay_target, face, q.text, n, q.rect, q.dt_format, q.opaque,
                                   q.colour, q.bk_colour, &widest, bounds, valid);
        out->dt_out = widest;
    }
    return 0;
}

}  // namespace
}  // namespace w16q_gdi

int w16q_dc(uint16_t hdc, DcInfo *out) {
    *out = DcInfo{};
    const DcRecord *d = w16_dc(hdc);
    if (d == nullptr) {
        w16q_fail_handle(hdc);
        return 0;
    }
    out->kind = d->kind;
    out->paint_clip = d->paint_clip;
    out->window = d->window;
    out->pen = d->pen;
    out->brush = d->brush;
    out->font = d->font;
    out->bitmap = d->bitmap;
    out->palette = d->palette;
    out->text_colour = d->text_colour;
    out->bk_colour = d->bk_colour;
    out->bk_mode = static_cast<uint16_t>(d->bk_mode);
    out->poly_fill_mode = static_cast<uint16_t>(d->poly_fill_mode);
    out->text_align = d->text_align;
    out->cur_x = d->cur_x;
    out->cur_y = d->cur_y;
    return 1;
}

int w16q_bitmap(uint16_t hbitmap, BitmapInfo *out) {
    *out = BitmapInfo{};
    const GdiObject *o = w16_obj_kind(hbitmap, kGdiBitmap);
    if (o == nullptr) {
        w16q_fail_handle(hbitmap);
        return 0;
    }
    out->width = static_cast<uint16_t>(o->bitmap.width);
    out->height = static_cast<uint16_t>(o->bitmap.height);
    out->bits_per_pixel = o->bitmap.bits_per_pixel;
    out->pixels = o->bitmap.pixels;
    out->owner = o->bitmap.owner;
    return 1;
}

int w16q_font(uint16_t hfont, FontInfo *out) {
    *out = FontInfo{};
    const GdiObject *o = w16_obj_kind(hfont, kGdiFont);
    if (o == nullptr) {
        w16q_fail_handle(hfont);
        return 0;
    }
    // The measurements come from the face and not from the logical font, so a stock font has them
    // too while its logfont stays zero.
    const int32_t face = w16_font_face_of(hfont);
    out->face = face;
    if (!o->stock) out->logfont = o->font.logfont;
    out->height = static_cast<uint16_t>(w16_font_height(face));
    out->ascent = static_cast<uint16_t>(w16_font_ascent(face));
    out->res_id = static_cast<uint16_t>(w16_font_res_id(face));
    return 1;
}

int w16q_palette(uint16_t hpalette, PaletteInfo *out) {
    *out = PaletteInfo{};
    const GdiObject *o = w16_obj_kind(hpalette, kGdiPalette);
    if (o == nullptr) {
        w16q_fail_handle(hpalette);
        return 0;
    }
    out->count = o->palette.count;
    // Seen as bytes, entry i starts at 4 * i, while its slot is at index i: entry 3 is at byte 12
    // and slots[3].
    out->entries = reinterpret_cast<const uint8_t *>(o->palette.entries);
    out->realized = o->palette.realized;
    out->slots = o->palette.slot_map;
    return 1;
}

const uint8_t *w16q_screen(int32_t *width, int32_t *height) {
    *width = w16_screen_w;
    *height = w16_screen_h;
    return w16_screen();
}

const uint8_t *w16q_system_rgb() {
    return w16_system_rgb();
}

int w16q_cursor(CursorInfo *out) {
    *out = CursorInfo{};
    const uint16_t cursor = w16_current_cursor();
    // Having no cursor is a normal state, so unlike a bad handle it is not counted as a failure.
    if (cursor == 0) return 0;
    out->cursor = cursor;
    w16_cursor_info(cursor, &out->instance, &out->resource_id);
    return 1;
}

int w16q_sys_track(W16Rect *rect, int32_t *width) {
    return w16_sys_track_info(rect, width);
}

int w16q_draw_on(const DrawSurface *surface, DrawReplay *request) {
    using namespace w16q_gdi;
    DrawReplay &q = *request;
    // Results are cleared before any check, so a reused record never shows the last call's results
    // after a refusal.
    q.result = 0;
    q.dt_out = 0;
    q.touched = W16Rect{};
    // Op 6 looks a colour up and needs no surface.
    if (q.op == kReplayColour) {
        // Returns ahead of the checks below: the surface may be null here and coordinates are
        // ignored. The 1 means looked up, and touched stays empty.
        const DcRecord dc = context(q);
        q.result = w16_color_phys(&dc, q.lookup);
        return 1;
    }
    // The origin is tested by itself because the sums can hide it: 40000 with every x at -10000
    // gives 30000, which fits, though the origin does not.
    if (!surface_usable(surface) || !fits16(q.origin_x) || !fits16(q.origin_y) ||
        !coordinates_fit(q)) {
        return -1;
    }
    // The target is shared by all calls and keeps its old contents, so each field used is set
    // again, the null ones included. Calls must not overlap.
    DrawTarget &t = g_replay_target;
    t.pixels = surface->pixels;
    t.width = surface->width;
    t.height = surface->height;
    t.stride = surface->stride;
    t.mono = 0;
    t.origin_x = q.origin_x;
    t.origin_y = q.origin_y;
    t.screen = 0;
    t.dc = nullptr;
    t.kept = nullptr;
    // Starting from the whole surface means the request's clip can only narrow it: on a surface
    // 640 wide, a clip from 600 to 700 leaves 600 to 640.
    rgn_set(t.clip, gdi_rect(0, 0, surface->width, surface->height));
    if (!w16_rect_empty(q.clip)) rgn_and_rect(t.clip, q.clip);
    // A clip wholly outside the surface ends here with 0, before the op or any handle is looked
    // at, so even an unknown op gives 0 then.
    if (rgn_empty(t.clip)) return 0;
    W16Rect bounds{};
    int valid = 0;
    switch (q.op) {
        case kReplayFill:
        case kReplayFrame: {
            PaintBrush brush;
            if (q.brush == 0) {
                // The colour is already a system palette index, so no context is needed to realize
                // it.
                brush.kind = 1;
                brush.solid = q.colour;
            } else {
                const GdiObject *o = w16_obj_kind(q.brush, kGdiBrush);
                if (o == nullptr) {
                    w16q_fail_handle(q.brush);
                    return -1;
                }
                const DcRecord dc = context(q);
                w16_paint_brush(&brush, &dc, o, 0);
            }
            valid = q.op == kReplayFill ? w16_rast_fill(t, brush, q.rect.left, q.rect.top,
                                                        q.rect.right, q.rect.bottom, &bounds)
                                        : w16_rast_frame(t, brush, q.rect, &bounds);
            break;
        }
        case kReplayLine:
            valid = w16_rast_line(t, q.x1, q.y1, q.x2, q.y2, q.colour, q.line_width, &bounds);
            break;
        case kReplayTextOut:
        case kReplayDrawText:
            // The text call's result stays in the request even if clipping leaves nothing drawn
            // and 0 is returned below.
            if (draw_text(q, request, &bounds, &valid) != 0) return -1;
            break;
        default:
            return -1;
    }
    // The bounds count only when the drawing call reported them valid; otherwise touched keeps its
    // cleared value.
    if (!valid || w16_rect_empty(bounds)) return 0;
    q.touched = bounds;
    return 1;
}
