#include "platform/w16/gdi/gdi_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/host/host.h"
#include "platform/host/host_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/gdi/rgn_bands.h"
#include "platform/w16/gdi/view_clip.h"
#include "platform/w16/obs/w16_obs.h"

namespace {

// The targets the drawing functions resolve their DCs into, rebuilt on every
// call: a target holds a whole region, which is too big to clear on each
// call as a local would be. Drawing never nests (observers draw only through
// the guarded queries, which build their own target).
DrawTarget g_draw_target;
DrawTarget g_draw_source;

int32_t draw_clamp16(int32_t v) {
    return std::clamp<int32_t>(v, -32768, 32767);
}

// A half-open rectangle in 32-bit target coordinates while it is worked on.
struct DrawBox {
    int32_t left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

DrawBox draw_and(const DrawBox &a, const DrawBox &b) {
    return DrawBox{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

DrawBox draw_box(const W16Rect &r) {
    return DrawBox{r.left, r.top, r.right, r.bottom};
}

// The bounds of what a call wrote, grown piece by piece.
struct DrawBounds {
    W16Rect box;
    int valid = 0;
    void add(const DrawBox &p) {
        if (valid) {
            box = gdi_rect(std::min<int32_t>(box.left, p.left), std::min<int32_t>(box.top, p.top),
                           std::max<int32_t>(box.right, p.right),
                           std::max<int32_t>(box.bottom, p.bottom));
        } else {
            box = gdi_rect(p.left, p.top, p.right, p.bottom);
            valid = 1;
        }
    }
    const W16Rect *get() const { return valid ? &box : nullptr; }
};

// The index of the clip rectangle that last held a whole box: only a guess,
// checked against the region at hand before it is used.
uint32_t g_draw_last_rect = 0;

bool draw_inside(const DrawBox &box, const W16Rect &r) {
    return r.left <= box.left && r.top <= box.top && box.right <= r.right && box.bottom <= r.bottom;
}

// Calls f for each piece of the box (target coordinates) inside a clip
// region and a target of width x height, in the order of the clip's
// rectangles; bounds, when known, are the region's bounding box.
template <typename F>
[[gnu::always_inline]] inline void draw_clipped_in(const Rgn &clip, const W16Rect *bounds,
                                                   int32_t width, int32_t height,
                                                   const DrawBox &box, F f) {
    DrawBox whole = draw_and(box, DrawBox{0, 0, width, height});
    // A box outside the region's bounds meets none of its rectangles.
    if (bounds != nullptr) whole = draw_and(whole, draw_box(*bounds));
    if (whole.empty()) return;
    if (clip.count == 1) {
        const DrawBox piece = draw_and(whole, draw_box(clip.rects[0]));
        if (!piece.empty()) f(piece);
        return;
    }
    // The rectangles do not overlap: a box inside one of them is its only
    // piece. Calls that follow each other mostly draw into the same part of
    // a window, so the rectangle that held the last such box is tried first.
    if (g_draw_last_rect < clip.count && draw_inside(whole, clip.rects[g_draw_last_rect])) {
        f(whole);
        return;
    }
    // The region's rectangles are never empty, so a piece exists exactly
    // where one overlaps the box; most do not, and are passed over after a
    // compare or two.
    for (uint32_t i = 0; i < clip.count; ++i) {
        const W16Rect &r = clip.rects[i];
        if (r.top >= whole.bottom || r.bottom <= whole.top || r.left >= whole.right ||
            r.right <= whole.left)
            continue;
        if (draw_inside(whole, r)) g_draw_last_rect = i;
        f(draw_and(whole, draw_box(r)));
    }
}

// The same within a target's clip region and size.
template <typename F>
void draw_clipped(const DrawTarget &t, const DrawBox &box, F f) {
    draw_clipped_in(t.clip_rgn(), t.kept != nullptr ? &t.kept_box : nullptr, t.width, t.height, box,
                    f);
}

// Rows of a rectangle are moved with fixed-size stores chosen once per
// rectangle by its width (two overlapping 16-byte moves cover any width from
// 16 to 32, and so on; one move a width of exactly the piece) instead of a
// library call per row: tiles, frames, line squares and the pieces of
// covered windows are short. The source advances by s_stride a row (0
// repeats one row); source and destination never overlap.
template <int32_t Piece>
inline void draw_move2(uint8_t *d, ptrdiff_t d_stride, const uint8_t *s, ptrdiff_t s_stride,
                       int32_t n, int32_t rows) {
    const int32_t last = n - Piece;
    if (last == 0) {
        for (; rows > 0; --rows, d += d_stride, s += s_stride) std::memcpy(d, s, Piece);
        return;
    }
    for (; rows > 0; --rows, d += d_stride, s += s_stride) {
        // Both loads before both stores: a store between them would make
        // the second load wait on the check that it does not alias.
        uint8_t head[Piece], tail[Piece];
        std::memcpy(head, s, Piece);
        std::memcpy(tail, s + last, Piece);
        std::memcpy(d, head, Piece);
        std::memcpy(d + last, tail, Piece);
    }
}

#if defined(__x86_64__)
// Rows of 32 to 64 bytes with AVX2: one 32-byte load and store for a row of
// exactly 32 (a tile's), two overlapping ones up to 64 (written out, since
// the compiler splits a 32-byte memcpy into two 16-byte moves).
[[gnu::target("avx2")]] void draw_copy_rows_avx2(uint8_t *d, ptrdiff_t d_stride, const uint8_t *s,
                                                 ptrdiff_t s_stride, int32_t n, int32_t rows) {
    const int32_t last = n - 32;
    if (last == 0) {
        for (; rows > 0; --rows, d += d_stride, s += s_stride) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(d),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s)));
        }
        return;
    }
    for (; rows > 0; --rows, d += d_stride, s += s_stride) {
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
        const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + last));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), head);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + last), tail);
    }
}
#endif

}  // namespace

bool g_draw_rows_avx2 = host_cpu_avx2();

namespace {

// Copies rows x n bytes (n at least 1).
void draw_copy_rect(uint8_t *d, ptrdiff_t d_stride, const uint8_t *s, ptrdiff_t s_stride, int32_t n,
                    int32_t rows) {
#if defined(__x86_64__)
    if (g_draw_rows_avx2 && n >= 32 && n <= 64) {
        draw_copy_rows_avx2(d, d_stride, s, s_stride, n, rows);
        return;
    }
#endif
    if (n >= 16 && n <= 32) {
        draw_move2<16>(d, d_stride, s, s_stride, n, rows);
    } else if (n >= 8 && n < 16) {
        draw_move2<8>(d, d_stride, s, s_stride, n, rows);
    } else if (n >= 4 && n < 8) {
        draw_move2<4>(d, d_stride, s, s_stride, n, rows);
    } else if (n > 32 && n <= 64) {
        draw_move2<32>(d, d_stride, s, s_stride, n, rows);
    } else {
        for (; rows > 0; --rows, d += d_stride, s += s_stride) std::memcpy(d, s, n);
    }
}

// Sets rows x n bytes (n at least 1) to v.
void draw_set_rect(uint8_t *d, ptrdiff_t d_stride, uint8_t v, int32_t n, int32_t rows) {
    if (n > 64) {
        for (; rows > 0; --rows, d += d_stride) std::memset(d, v, n);
        return;
    }
    uint8_t v64[64];
    std::memset(v64, v, 64);
    draw_copy_rect(d, d_stride, v64, 0, n, rows);
}

// Writes a piece (inside the target) with the brush.
void draw_fill_piece(const DrawTarget &t, const PaintBrush &brush, const DrawBox &p) {
    const int32_t w = p.right - p.left;
    uint8_t *row = t.pixels + static_cast<size_t>(p.top) * t.stride + p.left;
    if (brush.kind == 1) {
        draw_set_rect(row, t.stride, brush.solid, w, p.bottom - p.top);
        return;
    }
    // The pattern is anchored at the target origin; each row repeats with
    // period 8, so it is written 8 bytes at a time from a doubled row.
    const int32_t phase = (p.left - t.origin_x) & 7;
    for (int32_t y = p.top; y < p.bottom; ++y, row += t.stride) {
        const uint8_t *cells = &brush.pattern[((y - t.origin_y) & 7) * 8];
        uint8_t twice[16];
        std::memcpy(twice, cells, 8);
        std::memcpy(twice + 8, cells, 8);
        const uint8_t *from = twice + phase;
        int32_t x = 0;
        for (; x + 8 <= w; x += 8) std::memcpy(row + x, from, 8);
        for (; x < w; ++x) row[x] = from[x & 7];
    }
}

// The pen of the DC when it draws (a pen whose style is not PS_NULL).
const GdiObject *draw_usable_pen(const DcRecord *dc) {
    const GdiObject *pen = w16_obj_kind(dc->pen, kGdiPen);
    return pen != nullptr && pen->pen.style != kPsNull ? pen : nullptr;
}

uint8_t draw_value(const DrawTarget &t, uint32_t colour) {
    return t.mono ? w16_color_mono(t.dc, colour) : w16_color_phys(t.dc, colour);
}

// An empty DrawOp to start records from: a copy is a few vector moves,
// where clearing a fresh record is a slow string store.
const DrawOp kDrawOpEmpty{};

// Records the OBS_DRAW observation of a call: fill(op) sets the op's own
// fields. Without a listener only the count is kept.
template <typename F>
void draw_record(uint16_t op_number, uint16_t hdc, const DrawTarget &t, const W16Rect *bounds,
                 F fill) {
    if (w16_obs_unheard(OBS_DRAW)) return;
    DrawOp op = kDrawOpEmpty;
    w16_obs_draw_init(&op, op_number, hdc, &t, bounds);
    fill(op);
    w16_obs_draw(&op);
}

}  // namespace

namespace gdi_draw_detail {

// A line of width x width squares from (x0, y0), DC coordinates, stepping
// towards (x1, y1), which is never plotted.
void line(const DrawTarget &t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t value,
          int32_t width, W16Rect *bounds, int *bounds_valid) {
    DrawBounds written;
    written.valid = *bounds_valid;
    written.box = *bounds;
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t n = std::max(dx, dy);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = n / 2;
    int32_t x = x0, y = y0;
    const PaintBrush solid{1, value, {}};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t tx = x + t.origin_x, ty = y + t.origin_y;
        draw_clipped(t, DrawBox{tx, ty, tx + width, ty + width}, [&](const DrawBox &p) {
            draw_fill_piece(t, solid, p);
            written.add(p);
        });
        if (dx < dy) {
            y += sy;
            err -= dx;
            if (err < 0) {
                err += dy;
                x += sx;
            }
        } else {
            x += sx;
            err -= dy;
            if (err < 0) {
                err += dx;
                y += sy;
            }
        }
    }
    *bounds = written.box;
    *bounds_valid = written.valid;
}

}  // namespace gdi_draw_detail

void w16_paint_brush(PaintBrush *out, const DcRecord *dc, const GdiObject *brush, int mono) {
    out->kind = 0;
    out->solid = 0;
    if (brush == nullptr || brush->brush.style == kBsNull) return;
    auto match = [&](uint32_t colour) {
        return mono ? w16_color_mono(dc, colour) : w16_color_phys(dc, colour);
    };
    if (brush->brush.style == kBsSolid) {
        out->kind = 1;
        out->solid = match(brush->brush.colour);
        return;
    }
    out->kind = 2;
    if (brush->brush.pattern_mono) {
        const uint8_t fore = match(dc != nullptr ? dc->text_colour : 0);
        const uint8_t back = match(dc != nullptr ? dc->bk_colour : 0xFFFFFF);
        for (int i = 0; i < 64; ++i) out->pattern[i] = brush->brush.pattern[i] == 0 ? fore : back;
    } else {
        for (int i = 0; i < 64; ++i) {
            const uint8_t v = brush->brush.pattern[i];
            out->pattern[i] = mono ? w16_phys_mono(v) : v;
        }
    }
}

int w16_rast_fill(const DrawTarget &t, const PaintBrush &brush, int32_t left, int32_t top,
                  int32_t right, int32_t bottom, W16Rect *bounds) {
    if (brush.kind == 0) return 0;
    const DrawBox box{draw_clamp16(left + t.origin_x), draw_clamp16(top + t.origin_y),
                      draw_clamp16(right + t.origin_x), draw_clamp16(bottom + t.origin_y)};
    DrawBounds written;
    draw_clipped(t, box, [&](const DrawBox &p) {
        draw_fill_piece(t, brush, p);
        written.add(p);
    });
    if (written.valid && bounds != nullptr) *bounds = written.box;
    return written.valid;
}

int w16_rast_frame(const DrawTarget &t, const PaintBrush &brush, const W16Rect &r,
                   W16Rect *bounds) {
    if (w16_rect_empty(r)) return 0;
    const DrawBox sides[4] = {
        {r.left, r.top, r.right, r.top + 1},
        {r.left, r.bottom - 1, r.right, r.bottom},
        {r.left, r.top, r.left + 1, r.bottom},
        {r.right - 1, r.top, r.right, r.bottom},
    };
    DrawBounds written;
    for (const DrawBox &s : sides) {
        W16Rect piece;
        if (w16_rast_fill(t, brush, s.left, s.top, s.right, s.bottom, &piece)) {
            written.add(draw_box(piece));
        }
    }
    if (written.valid && bounds != nullptr) *bounds = written.box;
    return written.valid;
}

int w16_rast_line(const DrawTarget &t, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                  uint8_t value, int32_t width, W16Rect *bounds) {
    W16Rect box;
    int valid = 0;
    gdi_draw_detail::line(t, x0, y0, x1, y1, value, std::max(width, 1), &box, &valid);
    if (valid && bounds != nullptr) *bounds = box;
    return valid;
}

// ---- FillRect and FrameRect ---------------------------------------------------

namespace {

int16_t draw_rect_call(uint16_t op_number, uint16_t hdc, uint32_t rect_at, uint16_t hbrush) {
    const GdiObject *brush = w16_obj_kind(hbrush, kGdiBrush);
    DrawTarget &t = g_draw_target;
    if (brush == nullptr || w16_dc_target_kept(hdc, &t) != 0) return 0;
    W16Rect r;
    w16_rect_read(rect_at, &r);
    PaintBrush paint;
    w16_paint_brush(&paint, t.dc, brush, t.mono);
    W16Rect box;
    const int drawn = op_number == kDrawOpFillRect
                          ? w16_rast_fill(t, paint, r.left, r.top, r.right, r.bottom, &box)
                          : w16_rast_frame(t, paint, r, &box);
    const W16Rect *bounds = drawn ? &box : nullptr;
    w16_target_done(&t, bounds);
    draw_record(op_number, hdc, t, bounds, [&](DrawOp &op) {
        op.rect = r;
        op.brush = hbrush;
    });
    return 1;
}

}  // namespace

int16_t w16_FillRect(uint16_t hdc, uint32_t rect, uint16_t hbrush) {
    return draw_rect_call(kDrawOpFillRect, hdc, rect, hbrush);
}

int16_t w16_FrameRect(uint16_t hdc, uint32_t rect, uint16_t hbrush) {
    return draw_rect_call(kDrawOpFrameRect, hdc, rect, hbrush);
}

// ---- Lines ------------------------------------------------------------------------

int16_t w16_LineTo(uint16_t hdc, int16_t x, int16_t y) {
    DrawTarget &t = g_draw_target;
    if (w16_dc_target_kept(hdc, &t) != 0) return 0;
    DcRecord *dc = t.dc;
    const int16_t from_x = dc->cur_x, from_y = dc->cur_y;
    W16Rect box;
    int valid = 0;
    if (const GdiObject *pen = draw_usable_pen(dc)) {
        gdi_draw_detail::line(t, from_x, from_y, x, y, draw_value(t, pen->pen.colour),
                              std::max<int32_t>(pen->pen.width, 1), &box, &valid);
    }
    dc->cur_x = x;
    dc->cur_y = y;
    const W16Rect *bounds = valid ? &box : nullptr;
    w16_target_done(&t, bounds);
    draw_record(kDrawOpLineTo, hdc, t, bounds, [&](DrawOp &op) {
        op.rect = W16Rect{from_x, from_y, x, y};
        op.point_x = x;
        op.point_y = y;
    });
    return 1;
}

namespace {

// Point i of a POINT array, the offset wrapping within the segment.
void draw_point_at(uint32_t points, int32_t i, int32_t *x, int32_t *y) {
    const uint32_t at = fp_add(points, 4 * i);
    *x = static_cast<int16_t>(mem_rd16(at));
    *y = static_cast<int16_t>(mem_rd16(fp_add(at, 2)));
}

}  // namespace

int16_t w16_Polyline(uint16_t hdc, uint32_t points, int16_t count) {
    DrawTarget &t = g_draw_target;
    if (count < 2 || w16_dc_target_kept(hdc, &t) != 0) return 0;
    W16Rect box;
    int valid = 0;
    if (const GdiObject *pen = draw_usable_pen(t.dc)) {
        const uint8_t value = draw_value(t, pen->pen.colour);
        const int32_t width = std::max<int32_t>(pen->pen.width, 1);
        int32_t x0 = 0, y0 = 0;
        draw_point_at(points, 0, &x0, &y0);
        for (int32_t i = 1; i < count; ++i) {
            int32_t x1 = 0, y1 = 0;
            draw_point_at(points, i, &x1, &y1);
            gdi_draw_detail::line(t, x0, y0, x1, y1, value, width, &box, &valid);
            x0 = x1;
            y0 = y1;
        }
    }
    const W16Rect *bounds = valid ? &box : nullptr;
    w16_target_done(&t, bounds);
    // The observation's copy reads without faulting: with a null pen the
    // points were not read at all.
    int16_t copy[2 * 256];
    const int32_t n = std::min<int32_t>(count, 256);
    for (int32_t i = 0; i < 2 * n; ++i) {
        copy[i] = static_cast<int16_t>(w16q_rd16(fp_add(points, 2 * i), nullptr));
    }
    draw_record(kDrawOpPolyline, hdc, t, bounds, [&](DrawOp &op) {
        op.points = copy;
        op.point_count = static_cast<uint16_t>(n);
    });
    return 1;
}

// ---- Polygon ----------------------------------------------------------------------

namespace {

constexpr int kPolygonMaxPoints = 64;

// The smallest integer not below num / den (den not 0).
int64_t draw_ceil_div(int64_t num, int64_t den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return num >= 0 ? (num + den - 1) / den : -((-num) / den);
}

// Fills the polygon row by row: a pixel is inside when its centre is, a
// centre on a left or top edge counting as inside and one on a right or
// bottom edge as outside.
void draw_polygon_fill(const DrawTarget &t, const PaintBrush &brush, const int32_t *px,
                       const int32_t *py, int count, int16_t fill_mode, DrawBounds *written) {
    int32_t ymin = py[0], ymax = py[0];
    for (int j = 1; j < count; ++j) {
        ymin = std::min(ymin, py[j]);
        ymax = std::max(ymax, py[j]);
    }
    int64_t cross_x[kPolygonMaxPoints];
    int cross_dir[kPolygonMaxPoints];
    for (int32_t y = ymin; y < ymax; ++y) {
        // Scan line through the pixel centres, in doubled coordinates.
        const int64_t c = 2 * int64_t{y} + 1;
        int n = 0;
        for (int j = 0; j < count; ++j) {
            const int k = (j + 1) % count;
            const int64_t a = 2 * int64_t{py[j]}, b = 2 * int64_t{py[k]};
            if (!((a <= c && c < b) || (b <= c && c < a))) continue;
            // x_j - 1/2 + (c - a)(x_k - x_j) / (b - a), rounded up, exactly.
            const int64_t num = (2 * int64_t{px[j]} - 1) * (b - a) + 2 * (c - a) * (px[k] - px[j]);
            const int64_t x = draw_ceil_div(num, 2 * (b - a));
            const int dir = b > a ? 1 : -1;
            // Stable insertion: equal crossings keep edge order.
            int at = n;
            while (at > 0 && cross_x[at - 1] > x) {
                cross_x[at] = cross_x[at - 1];
                cross_dir[at] = cross_dir[at - 1];
                --at;
            }
            cross_x[at] = x;
            cross_dir[at] = dir;
            ++n;
        }
        int winding = 0;
        for (int k = 0; k + 1 < n; ++k) {
            winding += cross_dir[k];
            const bool inside = fill_mode == kWinding ? winding != 0 : (k & 1) == 0;
            if (!inside || cross_x[k] >= cross_x[k + 1]) continue;
            W16Rect piece;
            // Crossings lie within one pixel of their edge's ends.
            if (w16_rast_fill(t, brush, static_cast<int32_t>(cross_x[k]), y,
                              static_cast<int32_t>(cross_x[k + 1]), y + 1, &piece)) {
                written->add(draw_box(piece));
            }
        }
    }
}

}  // namespace

int16_t w16_Polygon(uint16_t hdc, uint32_t points, int16_t count) {
    DrawTarget &t = g_draw_target;
    if (count < 2 || w16_dc_target_kept(hdc, &t) != 0) return 0;
    if (count > kPolygonMaxPoints) {
        host_log("w16: Polygon with more than 64 points refused");
        return 0;
    }
    int32_t px[kPolygonMaxPoints], py[kPolygonMaxPoints];
    int16_t copy[2 * kPolygonMaxPoints];
    for (int j = 0; j < count; ++j) {
        draw_point_at(points, j, &px[j], &py[j]);
        copy[2 * j] = static_cast<int16_t>(px[j]);
        copy[2 * j + 1] = static_cast<int16_t>(py[j]);
    }
    DcRecord *dc = t.dc;
    DrawBounds written;
    const GdiObject *brush = w16_obj_kind(dc->brush, kGdiBrush);
    if (brush != nullptr && brush->brush.style != kBsNull) {
        PaintBrush paint;
        w16_paint_brush(&paint, dc, brush, t.mono);
        draw_polygon_fill(t, paint, px, py, count, dc->poly_fill_mode, &written);
    }
    if (const GdiObject *pen = draw_usable_pen(dc)) {
        const uint8_t value = draw_value(t, pen->pen.colour);
        const int32_t width = std::max<int32_t>(pen->pen.width, 1);
        for (int j = 0; j < count; ++j) {
            const int k = (j + 1) % count;
            gdi_draw_detail::line(t, px[j], py[j], px[k], py[k], value, width, &written.box,
                                  &written.valid);
        }
    }
    w16_target_done(&t, written.get());
    draw_record(kDrawOpPolygon, hdc, t, written.get(), [&](DrawOp &op) {
        op.points = copy;
        op.point_count = static_cast<uint16_t>(count);
    });
    return 1;
}

// ---- Pixels -----------------------------------------------------------------------

namespace {

// The target pixel of a DC position when it lies inside the target and its
// clip region, else null.
uint8_t *draw_pixel_at(const DrawTarget &t, int16_t x, int16_t y, int32_t *tx, int32_t *ty) {
    *tx = x + t.origin_x;
    *ty = y + t.origin_y;
    if (*tx < 0 || *tx >= t.width || *ty < 0 || *ty >= t.height) return nullptr;
    if (!rgn_has_point(t.clip_rgn(), static_cast<int16_t>(*tx), static_cast<int16_t>(*ty)))
        return nullptr;
    return t.pixels + static_cast<size_t>(*ty) * t.stride + *tx;
}

}  // namespace

uint32_t w16_SetPixel(uint16_t hdc, int16_t x, int16_t y, uint32_t colour) {
    DrawTarget &t = g_draw_target;
    if (w16_dc_target_kept(hdc, &t) != 0) return 0xFFFFFFFF;
    int32_t tx = 0, ty = 0;
    uint8_t *p = draw_pixel_at(t, x, y, &tx, &ty);
    if (p == nullptr) return 0xFFFFFFFF;
    uint32_t result = 0;
    W16Rect box;
    const W16Rect *bounds = nullptr;
    if (t.mono) {
        *p = w16_color_mono(t.dc, colour);
        result = *p ? 0xFFFFFF : 0;
    } else {
        *p = w16_color_phys(t.dc, colour);
        box = gdi_rect(tx, ty, tx + 1, ty + 1);
        bounds = &box;
        w16_target_done(&t, bounds);
        result = w16_phys_rgb(*p);
    }
    draw_record(kDrawOpSetPixel, hdc, t, bounds, [&](DrawOp &op) {
        op.point_x = x;
        op.point_y = y;
        op.value = colour;
    });
    return result;
}

uint32_t w16_GetPixel(uint16_t hdc, int16_t x, int16_t y) {
    DrawTarget &t = g_draw_target;
    if (w16_dc_target_kept(hdc, &t) != 0) return 0xFFFFFFFF;
    int32_t tx = 0, ty = 0;
    const uint8_t *p = draw_pixel_at(t, x, y, &tx, &ty);
    if (p == nullptr) return 0xFFFFFFFF;
    if (t.mono) return *p ? 0xFFFFFF : 0;
    return w16_phys_rgb(*p);
}

// ---- BitBlt -------------------------------------------------------------------------

namespace {

// Where BitBlt reads source pixels: source pixel (sx, sy) lies at
// at + (sy - y0) x stride + (sx - x0).
struct BltSource {
    const uint8_t *at;
    int32_t stride;
    int32_t x0;
    int32_t y0;
    const uint8_t *row(int32_t sx, int32_t sy) const {
        return at + static_cast<ptrdiff_t>(sy - y0) * stride + (sx - x0);
    }
};

// A copy of source pixels for a blit within one surface, kept between calls
// and only grown, so that blits do not allocate.
uint8_t *g_blt_snapshot = nullptr;
size_t g_blt_snapshot_bytes = 0;

const uint8_t *blt_snapshot(const DrawTarget &src, const DrawBox &box) {
    const size_t w = static_cast<size_t>(box.right - box.left);
    const size_t need = w * static_cast<size_t>(box.bottom - box.top);
    if (need > g_blt_snapshot_bytes) {
        host_free(g_blt_snapshot);
        g_blt_snapshot = static_cast<uint8_t *>(host_alloc(need));
        g_blt_snapshot_bytes = need;
    }
    for (int32_t y = box.top; y < box.bottom; ++y) {
        std::memcpy(g_blt_snapshot + (y - box.top) * w,
                    src.pixels + static_cast<size_t>(y) * src.stride + box.left, w);
    }
    return g_blt_snapshot;
}

// One row of SRCAND or SRCINVERT, or of a copy through a map (a null map
// leaves values unchanged; plain copies go through draw_copy_rect).
void blt_row(uint8_t *d, const uint8_t *s, int32_t n, const uint8_t *map, uint32_t rop) {
    if (map == nullptr) {
        if (rop == kSrcAnd) {
            for (int32_t i = 0; i < n; ++i) d[i] &= s[i];
        } else {
            for (int32_t i = 0; i < n; ++i) d[i] ^= s[i];
        }
        return;
    }
    if (rop == kSrcCopy) {
        for (int32_t i = 0; i < n; ++i) d[i] = map[s[i]];
    } else if (rop == kSrcAnd) {
        for (int32_t i = 0; i < n; ++i) d[i] &= map[s[i]];
    } else {
        for (int32_t i = 0; i < n; ++i) d[i] ^= map[s[i]];
    }
}

}  // namespace

namespace {

// The destination box of a blit, target coordinates, each side cut to the
// 16-bit range.
[[gnu::always_inline]] inline DrawBox blt_box(int32_t dx0, int32_t dy0, int16_t width,
                                              int16_t height) {
    return DrawBox{draw_clamp16(dx0), draw_clamp16(dy0), draw_clamp16(dx0 + width),
                   draw_clamp16(dy0 + height)};
}

// A BitBlt call as its observation tells it: the arguments, the DCs' records
// and the screen flags of their targets.
struct BltCall {
    const DcRecord *dst;
    const DcRecord *src;
    uint16_t hdc, src_hdc;
    int16_t x, y, width, height, src_x, src_y;
    uint32_t rop;
    int dst_screen, src_screen;
};

// Records BitBlt's OBS_DRAW observation (someone reads it), with no targets
// built.
[[gnu::noinline]] void blt_record(const BltCall &c, const W16Rect *bounds) {
    DrawOp op;
    w16_obs_draw_init_dc(&op, kDrawOpBitBlt, c.hdc, c.dst, c.dst_screen, bounds);
    op.rect = W16Rect{c.x, c.y, static_cast<int16_t>(std::min<int32_t>(c.x + c.width, 32767)),
                      static_cast<int16_t>(std::min<int32_t>(c.y + c.height, 32767))};
    op.src_dc = c.src_hdc;
    op.src_bitmap = c.src->kind == kDcMemory ? c.src->bitmap : 0;
    op.src_screen = static_cast<uint8_t>(c.src_screen);
    op.src_x = c.src_x;
    op.src_y = c.src_y;
    op.value = c.rop;
    w16_obs_draw_wnd(&op, c.dst->window);
}

// The clip of a window DC's kept region (resolved, not null).
inline ViewClip &view_clip_of(const DcRecord &view) {
    return view_clip(view.view_vis, view.view_gen);
}

// A copy from a colour bitmap into a window without a paint clip, the blit
// of every tile and sprite: the call (its dst the window DC, its view
// resolved; a window DC's target is the screen, a memory DC's is not) and
// the selected bitmap.
struct TileBlt {
    BltCall call;
    const GdiObject *bitmap;
};

// The tile's blit when the clip or the source cuts the box: the DCs' records
// and the window's kept region are read straight, with no targets built, and
// the call does what the general road does for it. Out of line, so that the
// whole tile's road sets up no frame for it.
[[gnu::noinline]] void blt_tile_pieces(const TileBlt &t) {
    const BltCall &c = t.call;
    const DcRecord &view = *c.dst;
    const GdiObject &b = *t.bitmap;
    // A memory DC's origin is 0, 0. The pieces lie inside the region, which
    // lies inside the screen: the box needs no cutting to 16 bits.
    const int32_t left = c.x + view.view_x, top = c.y + view.view_y;
    const int32_t shift_x = c.src_x - left, shift_y = c.src_y - top;
    const DrawBox box{left, top, left + c.width, top + c.height};
    const DrawBox sampled = draw_and(
        box, DrawBox{-shift_x, -shift_y, b.bitmap.width - shift_x, b.bitmap.height - shift_y});
    const BltSource from{b.bitmap.pixels, b.bitmap.width, 0, 0};
    uint8_t *screen = w16_screen();
    const int32_t stride = w16_screen_w;
    DrawBounds written;
    auto copy = [&](const DrawBox &piece) {
        written.add(piece);
        const DrawBox q = draw_and(piece, sampled);
        if (q.empty()) return;
        draw_copy_rect(screen + static_cast<size_t>(q.top) * stride + q.left, stride,
                       from.row(q.left + shift_x, q.top + shift_y), from.stride, q.right - q.left,
                       q.bottom - q.top);
    };
    const RgnBands &bands = view_clip_of(view).bands;
    if (bands.indexed) {
        const DrawBox whole = draw_and(box, draw_box(view.view_box));
        if (!whole.empty()) {
            rgn_bands_meeting(bands, *view.view_vis, whole.left, whole.top, whole.right,
                              whole.bottom,
                              [&](const W16Rect &r) { copy(draw_and(whole, draw_box(r))); });
        }
    } else {
        draw_clipped_in(*view.view_vis, &view.view_box, w16_screen_w, w16_screen_h, box, copy);
    }
    if (written.valid) w16_screen_dirty(written.box);
    if (!w16_obs_draw_unheard(view.window)) blt_record(c, written.get());
}

// The same when the whole box lies in one clip rectangle and the whole
// source rectangle in the bitmap, as a tile's mostly does: the box is the
// one piece, the damage and what the call writes.
[[gnu::always_inline]] inline void blt_tile_whole(const TileBlt &t) {
    const BltCall &c = t.call;
    // The clip's rectangles lie inside the screen, and the box's sides inside
    // one of them fit in 16 bits as they are.
    const int32_t left = c.x + c.dst->view_x, top = c.y + c.dst->view_y;
    const int32_t stride = w16_screen_w, src_stride = t.bitmap->bitmap.width;
    draw_copy_rect(w16_screen() + static_cast<ptrdiff_t>(top) * stride + left, stride,
                   t.bitmap->bitmap.pixels + static_cast<ptrdiff_t>(c.src_y) * src_stride + c.src_x,
                   src_stride, c.width, c.height);
    const W16Rect box = gdi_rect(left, top, left + c.width, top + c.height);
    w16_screen_dirty_add(box);
    if (!w16_obs_unheard_pair(OBS_DAMAGE, OBS_DRAW)) {
        if (!w16_obs_unheard(OBS_DAMAGE)) w16_obs_damage_heard(box);
        if (!w16_obs_draw_unheard(c.dst->window)) blt_record(c, &box);
    }
}

// The cut or hidden tile whose source rectangle lies whole in the bitmap:
// each piece copies its rows straight; a hidden tile writes nothing and only
// tells its call.
[[gnu::always_inline]] inline void blt_tile_cut(const TileBlt &t, const TileCut &cut) {
    const BltCall &c = t.call;
    const DcRecord &view = *c.dst;
    if (cut.count != 0) {
        uint8_t *screen = w16_screen();
        const ptrdiff_t stride = w16_screen_w, src_stride = t.bitmap->bitmap.width;
        // Screen pixel (x, y) takes source pixel (x + shift_x, y + shift_y).
        const uint8_t *pixels = t.bitmap->bitmap.pixels;
        const int32_t shift_x = c.src_x - (c.x + view.view_x),
                      shift_y = c.src_y - (c.y + view.view_y);
        for (uint32_t i = 0; i < cut.count; ++i) {
            const W16Rect &q = cut.pieces[i];
            draw_copy_rect(screen + q.top * stride + q.left, stride,
                           pixels + (q.top + shift_y) * src_stride + q.left + shift_x, src_stride,
                           q.right - q.left, q.bottom - q.top);
        }
        w16_screen_dirty(cut.bounds);
    }
    if (!w16_obs_draw_unheard(view.window)) blt_record(c, cut.count != 0 ? &cut.bounds : nullptr);
}

// The same when the clip rectangle tried first does not hold the whole box:
// where the box falls in the region, remembered or worked out from its bands,
// tells which rectangle does, if any, or the box's pieces.
[[gnu::noinline]] void blt_tile_search(const TileBlt &t) {
    const BltCall &c = t.call;
    const DcRecord &view = *c.dst;
    ViewClip &v = view_clip_of(view);
    if (!v.bands.indexed) {
        blt_tile_pieces(t);
        return;
    }
    const int32_t left = c.x + view.view_x, top = c.y + view.view_y;
    const TileCut cut = view_clip_cut(v, left, top, left + c.width, top + c.height, view.view_box);
    if (cut.holder < 0) {
        blt_tile_cut(t, cut);
        return;
    }
    g_draw_last_rect = static_cast<uint32_t>(cut.holder);
    blt_tile_whole(t);
}

// A copy (width and height positive) from a colour bitmap into a window
// without a paint clip. 1 when it did the call, 0 when the call takes the
// general road (nothing was done then).
[[gnu::always_inline]] inline int blt_tile(uint16_t hdc, int16_t x, int16_t y, int16_t width,
                                           int16_t height, uint16_t src_hdc, int16_t src_x,
                                           int16_t src_y) {
    DcRecord *d = w16_dc(hdc);
    const DcRecord *s = w16_dc(src_hdc);
    if (d == nullptr || s == nullptr || d->kind != kDcWindow || s->kind != kDcMemory ||
        d->paint_clip)
        return 0;
    const GdiObject *b = s->bitmap_record;
    if (b == nullptr || s->bitmap_record_handle != s->bitmap || b->bitmap.bits_per_pixel == 1)
        return 0;
    const DcRecord &view = w16_dc_view(d);
    const Rgn *vis = view.view_vis;
    if (vis == nullptr || vis->count == 0) return 0;
    // Built where a road needs it, so that the whole tile's road keeps the
    // call in registers.
    auto tile = [&] {
        return TileBlt{{&view, s, hdc, src_hdc, x, y, width, height, src_x, src_y, kSrcCopy, 1, 0},
                       b};
    };
    if (src_x < 0 || src_y < 0 || src_x + width > b->bitmap.width ||
        src_y + height > b->bitmap.height) {
        blt_tile_pieces(tile());
        return 1;
    }
    const int32_t left = x + view.view_x, top = y + view.view_y;
    const W16Rect &r = vis->rects[g_draw_last_rect < vis->count ? g_draw_last_rect : 0];
    if (left < r.left || top < r.top || left + width > r.right || top + height > r.bottom) {
        blt_tile_search(tile());
        return 1;
    }
    blt_tile_whole(tile());
    return 1;
}

// Every other blit: the DCs resolved into targets, any raster operation,
// conversion between monochrome and colour, overlapping copies and any
// number of clip pieces. Out of line, so that a tile's blit sets up no frame
// for it.
[[gnu::noinline]] int16_t blt_general(uint16_t hdc, int16_t x, int16_t y, int16_t width,
                                      int16_t height, uint16_t src_hdc, int16_t src_x,
                                      int16_t src_y, uint32_t rop) {
    DrawTarget &dst = g_draw_target, &src = g_draw_source;
    if (w16_dc_target_kept(hdc, &dst) != 0 || w16_dc_source(src_hdc, &src) != 0) return 0;
    DrawBounds written;
    if (width > 0 && height > 0) {
        // 4. Destination pixel (X, Y) takes the source sample at (X + shift_x,
        // Y + shift_y); a sample exists where that lies inside the source.
        const int32_t dx0 = x + dst.origin_x, dy0 = y + dst.origin_y;
        const int32_t shift_x = src_x + src.origin_x - dx0, shift_y = src_y + src.origin_y - dy0;
        const DrawBox box = blt_box(dx0, dy0, width, height);
        const DrawBox sampled =
            draw_and(box, DrawBox{-shift_x, -shift_y, src.width - shift_x, src.height - shift_y});
        // 5. Conversion between monochrome and colour.
        uint8_t map_storage[256];
        const uint8_t *map = nullptr;
        if (!dst.mono && src.mono) {
            std::memset(map_storage, w16_color_phys(dst.dc, dst.dc->bk_colour), 256);
            map_storage[0] = w16_color_phys(dst.dc, dst.dc->text_colour);
            map = map_storage;
        } else if (dst.mono && !src.mono) {
            std::memset(map_storage, 0, 256);
            map_storage[w16_color_phys(src.dc, src.dc->bk_colour)] = 1;
            map = map_storage;
        }
        // The whole source counts as sampled before anything is written: a
        // blit within one surface whose source and destination overlap reads
        // from a copy.
        BltSource from{src.pixels, src.stride, 0, 0};
        const DrawBox need{sampled.left + shift_x, sampled.top + shift_y, sampled.right + shift_x,
                           sampled.bottom + shift_y};
        if (src.pixels == dst.pixels && !sampled.empty() && !draw_and(need, sampled).empty()) {
            from = BltSource{blt_snapshot(src, need), need.right - need.left, need.left, need.top};
        }
        // 6. Each clip piece of the destination rectangle.
        draw_clipped(dst, box, [&](const DrawBox &piece) {
            written.add(piece);
            const DrawBox q = draw_and(piece, sampled);
            if (q.empty()) return;
            uint8_t *d = dst.pixels + static_cast<size_t>(q.top) * dst.stride + q.left;
            const uint8_t *s = from.row(q.left + shift_x, q.top + shift_y);
            if (map == nullptr && rop == kSrcCopy) {
                draw_copy_rect(d, dst.stride, s, from.stride, q.right - q.left, q.bottom - q.top);
                return;
            }
            for (int32_t row = q.top; row < q.bottom; ++row, d += dst.stride, s += from.stride) {
                blt_row(d, s, q.right - q.left, map, rop);
            }
        });
    }
    // 7.
    w16_target_done(&dst, written.get());
    if (!w16_obs_unheard(OBS_DRAW)) {
        const BltCall c{dst.dc, src.dc, hdc,   src_hdc, x,          y,         width,
                        height, src_x,  src_y, rop,     dst.screen, src.screen};
        blt_record(c, written.get());
    }
    return 1;
}

}  // namespace

int16_t w16_BitBlt(uint16_t hdc, int16_t x, int16_t y, int16_t width, int16_t height,
                   uint16_t src_hdc, int16_t src_x, int16_t src_y, uint32_t rop) {
    // 1, 2.
    if (rop == kSrcCopy) [[likely]] {
        if (width > 0 && height > 0 && blt_tile(hdc, x, y, width, height, src_hdc, src_x, src_y))
            return 1;
    } else if (rop != kSrcAnd && rop != kSrcInvert) {
        host_log("w16: BitBlt with an unsupported raster operation");
        return 0;
    }
    return blt_general(hdc, x, y, width, height, src_hdc, src_x, src_y, rop);
}
