/*
 * Draws fills, copies, sprites and recolourings one pixel at a time, so that each result follows
 * directly from the addressing rule. A caller snapshots a surface, binds a port to the snapshot
 * and then passes that port to the drawing functions. These reach pixels through one shared read
 * and one shared write, which handle scale, origin and bounds. Misses, stopped loops and the
 * touched box accumulate in the caller's effects record, which nothing here resets. The line
 * function stands apart: it returns coordinates and draws nothing.
 */
#include "tests/dos/dos_reference.h"

#include <cstdlib>

namespace dos_reference {

namespace {

// Boxes are half-open. An empty box is replaced, not extended, since min and max against its
// corners would pull in an area nobody touched.
void unite(DirtyRect *r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (r->x0 >= r->x1 || r->y0 >= r->y1) {
        *r = DirtyRect{x0, y0, x1, y1};
        return;
    }
    r->x0 = std::min(r->x0, x0);
    r->y0 = std::min(r->y0, y0);
    r->x1 = std::max(r->x1, x1);
    r->y1 = std::max(r->y1, y1);
}

uint8_t mix(uint8_t old, uint8_t c, int32_t mode) {
    if (mode == 1) return old & c;
    if (mode == 2) return old | c;
    if (mode == 3) return old ^ c;
    return c;
}

// The surface index of a scale-1 position, or -1.
int32_t index1(const RefSurface &s, int32_t x, int32_t y) {
    // A flat surface is addressed by a wrapping 16-bit offset, so x may run into a neighbouring
    // row: (-1, 1) gives 319. Row 200 gives 64000 and misses, while (0, 205) gives 65600, which
    // wraps to 64.
    if (s.flat) {
        const int32_t off = (x + 320 * y) & 0xFFFF;
        return off < 64000 ? off : -1;
    }
    return x >= 0 && y >= 0 && x < s.width && y < s.height ? y * s.width + x : -1;
}

// Wraps to the signed 16-bit range: 40000 becomes -25536.
int16_t w16(int32_t v) {
    return static_cast<int16_t>(v & 0xFFFF);
}

}  // namespace

RefSurface ref_copy(const DosSurface &s) {
    RefSurface r;
    r.width = s.width;
    r.height = s.height;
    r.flat = s.flat != 0;
    // The span is read through the pointer once, so later changes to it do not reach the copy.
    r.span = s.span_ref != nullptr ? *s.span_ref : s.own_span;
    r.pixels.assign(s.pixels.get(), s.pixels.get() + static_cast<size_t>(s.width) * s.height);
    return r;
}

// The port borrows the surface, which must outlive it.
RefPort ref_port(const DosPort &p, RefSurface *s) {
    return RefPort{s, p.scale, p.x_origin, p.y_origin, p.right_clip, p.bottom_clip};
}

uint8_t ref_read(const RefPort &p, int32_t x, int32_t y, RefEffects *fx) {
    const RefSurface &s = *p.surface;
    if (p.scale == 2) {
        const int32_t sx = p.x_origin + 2 * x;
        const int32_t sy = p.y_origin + 2 * y;
        // At scale 2 a read samples only the top left pixel of the 2 x 2 block, whereas a write
        // covers whichever of the four are inside.
        if (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height) return s.pixels[sy * s.width + sx];
    } else {
        const int32_t i = index1(s, w16(x + p.x_origin), w16(y + p.y_origin));
        if (i >= 0) return s.pixels[i];
    }
    ++fx->oob;
    return 0;
}

void ref_write(const RefPort &p, int32_t x, int32_t y, uint8_t colour, int32_t mode,
               RefEffects *fx) {
    RefSurface &s = *p.surface;
    if (p.scale == 2) {
        const int32_t sx = p.x_origin + 2 * x;
        const int32_t sy = p.y_origin + 2 * y;
        bool any = false;
        for (int32_t j = 0; j < 2; ++j)
            for (int32_t i = 0; i < 2; ++i)
                if (sx + i >= 0 && sy + j >= 0 && sx + i < s.width && sy + j < s.height) {
                    uint8_t &px = s.pixels[(sy + j) * s.width + sx + i];
                    px = mix(px, colour, mode);
                    any = true;
                }
        if (!any) {
            ++fx->oob;
            return;
        }
        // The whole block is reported, even where part of it lies off the surface.
        unite(&fx->touched, sx, sy, sx + 2, sy + 2);
        return;
    }
    const int32_t i = index1(s, w16(x + p.x_origin), w16(y + p.y_origin));
    if (i < 0) {
        ++fx->oob;
        return;
    }
    s.pixels[i] = mix(s.pixels[i], colour, mode);
    // The box is worked out from the index, so a wrapped write is reported where the byte landed:
    // (-1, 1) on a flat surface marks column 319 of row 0.
    const int32_t row_len = s.flat ? 320 : s.width;
    unite(&fx->touched, i % row_len, i / row_len, i % row_len + 1, i / row_len + 1);
}

void ref_fill(const RefPort &p, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour,
              RefEffects *fx) {
    if (w <= 0 || h <= 0) return;
    // Positions here are surface positions for scale 1: write through a port
    // without origin.
    RefPort at = p;
    int32_t X = x;
    int32_t Y = y;
    if (p.scale != 2) {
        X = w16(x + p.x_origin);
        Y = w16(y + p.y_origin);
        at.x_origin = 0;
        at.y_origin = 0;
    }
    // A bottom row past 32767 wraps negative, and the test below then drops the whole fill.
    const int32_t last = w16(Y + h - 1);
    if (Y < 0 || Y > last) return;
    for (int32_t r = Y; r <= last; ++r) {
        // Such a row counts as one miss, however wide it is.
        if (p.surface->flat && r >= 200) {
            ++fx->oob;
            continue;
        }
        // A row whose unsigned 16-bit columns wrap is skipped whole: X = -2 with w = 5 runs from
        // 65534 to 2.
        if ((X & 0xFFFF) > ((X + w - 1) & 0xFFFF)) continue;
        if (w == 1 && (X == 0 || X == p.surface->span)) continue;
        for (int32_t c = 0; c < w; ++c) ref_write(at, w16(X + c), r, colour, 0, fx);
    }
}

void ref_copy_rect(const RefPort &src, int16_t sx, int16_t sy, int16_t w, int16_t h,
                   const RefPort &dst, int16_t dx, int16_t dy, RefEffects *fx) {
    if (w <= 0 || h <= 0) return;
    uint32_t count = 0;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; c += 2) {
            const uint8_t a = ref_read(src, w16(sx + c), w16(sy + r), fx);
            if (c + 1 < w) {
                // Both pixels of a pair are read before either is written, which shows when source
                // and destination overlap. Copying A B C D one column to the right writes A B,
                // then reads B D, because C is already overwritten.
                const uint8_t b = ref_read(src, w16(sx + c + 1), w16(sy + r), fx);
                ref_write(dst, w16(dx + c), w16(dy + r), a, 0, fx);
                ref_write(dst, w16(dx + c + 1), w16(dy + r), b, 0, fx);
            } else {
                ref_write(dst, w16(dx + c), w16(dy + r), a, 0, fx);
            }
            ++count;
        }
        // The count is of pairs and is tested after a full row, so the row that passes the cap is
        // still drawn.
        if (count > 16777216) {
            ++fx->loop_cap;
            return;
        }
    }
}

DirtyRect ref_sprite_clipped(const RefPort &p, int16_t x, int16_t y, const DosSprite &sprite,
                             RefEffects *fx) {
    // Every pixel of the sprite inside the clip rectangle is drawn; the result
    // is the box of the visible part.
    DirtyRect box;
    for (int32_t r = 0; r < sprite.height; ++r) {
        for (int32_t c = 0; c < sprite.width; ++c) {
            const int32_t px = x + c;
            const int32_t py = y + r;
            if (px < 0 || py < 0 || px > p.right || py > p.bottom) continue;
            // The box grows before the zero test, so transparent pixels count as visible. The
            // right and bottom clip edges are inclusive.
            unite(&box, px, py, px + 1, py + 1);
            const uint8_t v = sprite.pixels[r * sprite.width + c];
            if (v != 0) ref_write(p, px, py, v, 0, fx);
        }
    }
    return box;
}

void ref_recolour(const RefPort &p, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t from,
                  uint8_t to, RefEffects *fx) {
    // Sizes are unsigned here, unlike in the fill: 0 means 65536 and -1 means 65535.
    const int32_t W = (w & 0xFFFF) == 0 ? 65536 : (w & 0xFFFF);
    const int32_t H = (h & 0xFFFF) == 0 ? 65536 : (h & 0xFFFF);
    int64_t examined = 0;
    for (int32_t r = 0; r < H; ++r)
        for (int32_t c = 0; c < W; ++c) {
            if (++examined > 16777216) {
                ++fx->loop_cap;
                return;
            }
            // A missed read returns 0, so when from is 0 the write is attempted as well and may
            // count a second miss.
            if (ref_read(p, w16(x + c), w16(y + r), fx) == from)
                ref_write(p, w16(x + c), w16(y + r), to, 0, fx);
        }
}

std::vector<std::pair<int32_t, int32_t>> ref_line_points(int32_t x0, int32_t y0, int32_t x1,
                                                         int32_t y1) {
    // Drawn from the upper end (the start when level); the minor coordinate
    // after i major steps is floor((i * minor + major - (major + 1) / 2) / major).
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int32_t adx = std::abs(x1 - x0);
    const int32_t dy = y1 - y0;
    const int32_t sx = x1 < x0 ? -1 : 1;
    const int32_t major = std::max(adx, dy);
    const int32_t minor = std::min(adx, dy);
    std::vector<std::pair<int32_t, int32_t>> out;
    if (major == 0) {
        out.emplace_back(x0, y0);
        return out;
    }
    for (int32_t i = 0; i <= major; ++i) {
        // The added term is major / 2 rounded down, so halves round up. With major 4 and minor 1,
        // m runs 0, 0, 1, 1, 1 and ends exactly on minor.
        const int32_t m = (i * minor + major - (major + 1) / 2) / major;
        if (adx > dy)
            out.emplace_back(x0 + sx * i, y0 + m);
        else
            out.emplace_back(x0 + sx * m, y0 + i);
    }
    return out;
}

}  // namespace dos_reference
