/*
 * Draws pixels, rectangles, lines, sprites and copies into 8-bit surfaces, keeping the 16-bit
 * arithmetic and the edge cases of the DOS routines. Port positions go through at_x and at_y to
 * pdos_at_write, while fills and copies whose pixels lie together in memory are written as runs
 * instead. A routine that draws gathers the rectangle it touched and reports it to the surface
 * once, at its end. The order of calls matters on a surface: pdos_pixel and pdos_line leave the
 * port's right clip in the span value, which a later one-pixel-wide pdos_fill_rect reads. A
 * dissolve is spread over many frame calls and keeps its place in DosDissolve.
 */
#include "present/dos/dos_draw.h"

#include <cstdlib>
#include <cstring>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_timing.h"

namespace {

// A port coordinate as the addressing rule takes it: a scale-1 port adds its
// origin in 16-bit arithmetic, a scale-2 port applies it itself.
int32_t at_x(const DosPort *port, int32_t x) {
    return port->scale == 2 ? static_cast<int16_t>(x) : pdos_add16(x, port->x_origin);
}
int32_t at_y(const DosPort *port, int32_t y) {
    return port->scale == 2 ? static_cast<int16_t>(y) : pdos_add16(y, port->y_origin);
}

// The offset of a run of n pixels from the scale-1 position (x, y) when the
// run lies in one piece of the surface's array, else -1. On a flat surface a
// run that passes column 319 goes on in the next row, as on the DOS screen.
int32_t run_offset(const DosSurface *s, int32_t x, int32_t y, int32_t n) {
    if (s->flat != 0) {
        // The offset wraps at 16 bits: x = -1 in row 0 gives 65535, which fails the size test,
        // while x = -1 in row 1 gives 319, the end of the row above. A run of 20 from column 310
        // of row 0 covers offsets 310 to 329 and so ends in column 9 of row 1.
        const auto off = static_cast<uint16_t>(x + kDosScreenW * y);
        return off + n <= kDosScreenBytes ? off : -1;
    }
    // Nothing wraps here, so a run that leaves the surface on any side is refused and the caller
    // goes pixel by pixel. The last test keeps every column within a signed 16-bit coordinate.
    if (x < 0 || y < 0 || y >= s->height || x + n > s->width || x + n - 1 > INT16_MAX) return -1;
    return y * s->pitch + x;
}

// The offset of a rectangle of whole rows at the scale-1 position (x, y)
// when its rows follow each other in memory as one run, else -1.
int32_t block_offset(const DosSurface *s, int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t row = s->flat != 0 ? kDosScreenW : s->pitch;
    const int32_t rows = s->flat != 0 ? kDosScreenH : s->height;
    // Only rows as wide as the memory row leave no gap between them. On a flat surface such a
    // block may still start at any column, since each row then runs on into the next.
    if (width != row || y < 0 || y + height > rows) return -1;
    if (s->flat != 0) return run_offset(s, x, y, width * height);
    return x == 0 ? y * s->pitch : -1;
}

// The surface rectangle that a run of n pixels found by run_offset covers.
DirtyRect run_rect(const DosSurface *s, int32_t off, int32_t n) {
    const int32_t pitch = s->flat != 0 ? kDosScreenW : s->pitch;
    const int32_t row0 = off / pitch;
    const int32_t row1 = (off + n - 1) / pitch;
    if (row0 == row1) return DirtyRect{off % pitch, row0, off % pitch + n, row0 + 1};
    // A run over several rows holds the end of one row and the start of the next, so its rectangle
    // takes the full width: offset 310 with 20 pixels gives columns 0 to 320 and rows 0 to 2, ends
    // excluded.
    return DirtyRect{0, row0, pitch, row1 + 1};
}

// Rows that follow each other in memory are written as one run: a source and
// a destination offset (the same for a fill) and a length.
struct RowRun {
    int32_t from = 0;
    int32_t to = 0;
    int32_t length = 0;
    // The next row starts where the run ends, in both places.
    bool continued_by(int32_t next_from, int32_t next_to) const {
        // A length of 0 means that no run is pending, so the first row always opens a new one.
        return length != 0 && next_from == from + length && next_to == to + length;
    }
};

void fill_run(DosSurface *s, const RowRun &run, uint8_t colour, DirtyRect *touched) {
    if (run.length == 0) return;
    std::memset(&s->pixels[static_cast<size_t>(run.to)], colour, static_cast<size_t>(run.length));
    present_rect_union(touched, run_rect(s, run.to, run.length));
}

void copy_run(const DosSurface *src, DosSurface *dst, const RowRun &run, DirtyRect *touched) {
    if (run.length == 0) return;
    uint8_t *to = &dst->pixels[static_cast<size_t>(run.to)];
    const uint8_t *from = &src->pixels[static_cast<size_t>(run.from)];
    const auto n = static_cast<size_t>(run.length);
    // memcpy is allowed only when the two ranges share no byte; overlapping ranges within one
    // surface need memmove.
    if (src != dst || run.to + run.length <= run.from || run.from + run.length <= run.to)
        std::memcpy(to, from, n);
    else
        std::memmove(to, from, n);
    present_rect_union(touched, run_rect(dst, run.to, run.length));
}

// Pairs are read before they are written, so within one surface a copy to
// the right over its own source repeats pixels: such a run is not one move.
bool moves_as_one(const DosSurface *src, const DosSurface *dst, int32_t from, int32_t to,
                  int32_t n) {
    // With from = 0, to = 2 and n = 6, the pair at 0 lands on 2, is read again from there and
    // lands on 4, so the first two pixels repeat. A memmove would keep the old pixels 2 to 5
    // instead. When the target is at or before the source, each pair is read before it is
    // overwritten and both ways agree.
    return src != dst || to <= from || to >= from + n;
}

// ---- Line clipping ------------------------------------------------------------------------

enum Outcode : int32_t { kRight = 1, kBelow = 2, kAbove = 4, kLeft = 8 };

// The clips are inclusive, so x equal to right_clip is still inside, and the left and top edges
// are always 0. Two points that share a bit lie beyond the same edge, which lets pdos_line drop
// the line at once.
int32_t outcode(const DosPort *port, int16_t x, int16_t y) {
    int32_t c = 0;
    if (x > port->right_clip) c |= kRight;
    if (y > port->bottom_clip) c |= kBelow;
    if (y < 0) c |= kAbove;
    if (x < 0) c |= kLeft;
    return c;
}

// The DOS edition's interpolation: base + a x m / d to its nearest value, in
// 16-bit arithmetic, with its own rounding and overflow answer.
int16_t line_div(int16_t base, int16_t a, int16_t m, int16_t d) {
    const int32_t p = static_cast<int32_t>(a) * static_cast<int32_t>(m);
    constexpr int32_t kOverflowQuotient = 32512;
    int32_t q = 0;
    int32_t r = 0;
    const bool p_neg = p < 0;
    const bool d_neg = d < 0;
    // The test for d = 0 must come first, before anything divides by it. The overflow answer has
    // remainder 0 but still passes through the rounding below, so d = 0 with a positive product
    // gives base + 32513, cut to 16 bits.
    if (d == 0 || p / d > INT16_MAX || p / d < INT16_MIN) {
        q = p_neg == d_neg ? kOverflowQuotient : -kOverflowQuotient;
    } else {
        q = p / d;
        r = p - q * d;
    }
    const int32_t neg = p_neg != d_neg ? 1 : 0;
    const int32_t r2 = neg != 0 ? -r : r;
    // Compares the remainder with half the divisor. For 15 / 4, q = 3 and r = 3, so t = 1 and up =
    // 1, giving 4; for 13 / 4, r = 1, so t = -1 and the result stays 3. With an exact half, the
    // signs of p and d decide the direction.
    const auto t = static_cast<int16_t>(r2 - (d >> 1));
    // When the signs of p and d differ, neg has already moved the quotient one down, and up takes
    // that back if the remainder is small: -15 / 4 gives -3 - 1 + 0 = -4, and -13 / 4 gives -3 - 1
    // + 1 = -3.
    const int32_t up = (t < 0) == p_neg ? 1 : 0;
    return static_cast<int16_t>(base + q - neg + up);
}

struct Pt {
    int16_t x = 0;
    int16_t y = 0;
};

// Clips p (outside, with its outcode) towards the unclipped other end q: false
// when the line misses the port.
bool clip_point(const DosPort *port, Pt *p, int32_t code, Pt q, int16_t dx, int16_t dy) {
    const int16_t right = port->right_clip;
    const int16_t bottom = port->bottom_clip;
    int16_t row = 0;
    if ((code & (kRight | kLeft)) != 0) {
        const int16_t column = p->x < 0 ? 0 : right;
        // Tries the side edge first. With p = (-10, 50), q = (30, 90) and both deltas -40, column
        // 0 gives 90 + (-30 x -40) / -40 = 60, so p becomes (0, 60) if the port reaches down to
        // row 60.
        const int16_t y = line_div(q.y, static_cast<int16_t>(column - q.x), dy, dx);
        if (y >= 0 && y <= bottom) {
            *p = Pt{column, y};
            return true;
        }
        // The line meets the side edge above or below the port, so it can only enter through the
        // top or bottom row, which is tried next.
        row = y < 0 ? 0 : (p->y > bottom ? bottom : 0);
    } else {
        row = p->y > bottom ? bottom : 0;
    }
    const int16_t x = line_div(q.x, static_cast<int16_t>(row - q.y), dx, dy);
    if (x < 0 || x > right) return false;
    *p = Pt{x, row};
    return true;
}

// Takes positions that already include a scale-1 port's origin, so it must not go through at_x and
// at_y, which would add it again.
void line_pixel(const DosPort *port, int32_t x, int32_t y, uint8_t colour, int32_t mode,
                DirtyRect *touched) {
    pdos_at_write(port, static_cast<int16_t>(x), static_cast<int16_t>(y), colour, mode, touched);
}

}  // namespace

uint8_t pdos_get(const DosPort *port, int16_t x, int16_t y) {
    return pdos_at_read(port, at_x(port, x), at_y(port, y));
}

// Neither clips to the port nor reports: the caller has to pass the gathered rectangle on to the
// surface itself.
void pdos_put(const DosPort *port, int16_t x, int16_t y, uint8_t colour, int32_t mode,
              DirtyRect *touched) {
    pdos_at_write(port, at_x(port, x), at_y(port, y), colour, mode, touched);
}

void pdos_pixel(DosPort *port, int16_t x, int16_t y, uint16_t colour_word) {
    if (x < 0 || x > port->right_clip || y < 0 || y > port->bottom_clip) return;
    // Set only for a pixel inside the clips; a rejected pixel leaves the span value of the last
    // drawing call in place.
    pdos_surf_span(port->surface) = port->right_clip;
    DirtyRect touched;
    pdos_at_write(port, at_x(port, x), at_y(port, y), pdos_word_colour(colour_word),
                  pdos_word_mode(colour_word), &touched);
    pdos_surf_report(port->surface, touched);
}

// Takes surface positions, not port positions: the local port only carries the surface to
// pdos_at_read and no origin is added by at_x or at_y. The const_cast is there because a port
// holds a writable surface pointer.
uint8_t pdos_get_pixel(const DosSurface *surface, int16_t x, int16_t y) {
    DosPort port;
    port.surface = const_cast<DosSurface *>(surface);
    return pdos_at_read(&port, x, y);
}

void pdos_fill_rect(DosPort *port, int16_t x, int16_t y, int16_t width, int16_t height,
                    uint8_t colour) {
    if (width <= 0 || height <= 0) return;
    const bool scale1 = port->scale != 2;
    if (scale1) {
        x = pdos_add16(x, port->x_origin);
        y = pdos_add16(y, port->y_origin);
    }
    const auto last_row = static_cast<int16_t>(y + height - 1);
    // A rectangle that starts above row 0 is dropped whole, not cut. The second test catches a
    // last row that wrapped: y = 32760 with height 10 ends at -32767.
    if (y < 0 || y > last_row) return;
    DosSurface *s = port->surface;
    // The DOS routine compares the row's ends as unsigned words: a rectangle
    // that starts left of column 0 but reaches into the page draws nothing.
    if (static_cast<uint16_t>(x) > static_cast<uint16_t>(x + width - 1)) {
        // Rows below a flat screen are still counted, one note each, just as in the drawing loop:
        // y = 198 with height 4 gives two notes.
        for (int32_t r = y; r <= last_row; ++r)
            if (s->flat != 0 && r >= kDosScreenH) pdos_diag_note(kDosDiagOob);
        return;
    }
    // Its one-pixel-wide case skips column 0 and the column of the last line's
    // right clip (the span value).
    const bool skip_narrow = width == 1 && (x == 0 || x == pdos_surf_span(s));
    DirtyRect touched;
    // A skipped narrow column must not take this path; it goes through the loop, which then only
    // counts the rows outside the screen. A block that is accepted lies within the surface's rows,
    // so it has none to count.
    const int32_t block = scale1 && !skip_narrow ? block_offset(s, x, y, width, height) : -1;
    if (block >= 0) {
        fill_run(s, RowRun{block, block, width * height}, colour, &touched);
        pdos_surf_report(s, touched);
        return;
    }
    RowRun run;
    for (int32_t r = y; r <= last_row; ++r) {
        if (s->flat != 0 && r >= kDosScreenH) {
            pdos_diag_note(kDosDiagOob);
            continue;
        }
        if (skip_narrow) continue;
        const int32_t off = scale1 ? run_offset(s, x, r, width) : -1;
        if (off >= 0) {
            if (run.continued_by(off, off)) {
                run.length += width;
            } else {
                fill_run(s, run, colour, &touched);
                run = RowRun{off, off, width};
            }
            continue;
        }
        fill_run(s, run, colour, &touched);
        run = RowRun{};
        // Reached by scale-2 ports and by rows that are not one piece of memory; here each column
        // wraps at 16 bits by itself.
        for (int32_t c = 0; c < width; ++c)
            pdos_at_write(port, pdos_add16(x, c), static_cast<int16_t>(r), colour, kDosWriteCopy,
                          &touched);
    }
    fill_run(s, run, colour, &touched);
    pdos_surf_report(s, touched);
}

void pdos_line(DosPort *port, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
               uint16_t colour_word) {
    DosSurface *s = port->surface;
    pdos_surf_span(s) = port->right_clip;
    Pt start{x0, y0};
    Pt end{x1, y1};
    const int32_t c0 = outcode(port, x0, y0);
    const int32_t c1 = outcode(port, x1, y1);
    // The span value is already set at this point, so even a line that is dropped changes what a
    // later narrow fill does.
    if ((c0 & c1) != 0) return;
    bool start_clipped = false;
    if ((c0 | c1) != 0) {
        // The deltas run from the first point to be clipped to the other end
        // and are taken once, halved together when either leaves 16 bits.
        const Pt first = c1 != 0 ? end : start;
        const Pt other = c1 != 0 ? start : end;
        int32_t dx = first.x - other.x;
        int32_t dy = first.y - other.y;
        // Halving both deltas keeps the slope while making them fit: 30000 - (-10000) = 40000
        // becomes 20000, and dy is halved with it even if it was small enough.
        if (dx != static_cast<int16_t>(dx) || dy != static_cast<int16_t>(dy)) {
            dx >>= 1;
            dy >>= 1;
        }
        // Each end is clipped against the other end as it was given. Using an end that is already
        // clipped and rounded would shift the line slightly. The same deltas serve both calls,
        // because only their ratio counts and its sign does not depend on the direction.
        const Pt start0 = start;
        const Pt end0 = end;
        if (c1 != 0 &&
            !clip_point(port, &end, c1, start0, static_cast<int16_t>(dx), static_cast<int16_t>(dy)))
            return;
        if (c0 != 0) {
            if (!clip_point(port, &start, c0, end0, static_cast<int16_t>(dx),
                            static_cast<int16_t>(dy)))
                return;
            start_clipped = true;
        }
    }
    // The origin comes after clipping because the clips are measured in port coordinates.
    if (port->scale != 2) {
        start = Pt{pdos_add16(start.x, port->x_origin), pdos_add16(start.y, port->y_origin)};
        end = Pt{pdos_add16(end.x, port->x_origin), pdos_add16(end.y, port->y_origin)};
    }
    // Every line is drawn from its upper end (rows compared as unsigned words).
    const Pt k = start_clipped ? end : start;
    const Pt c = start_clipped ? start : end;
    // The comparison is strict, so k stays the starting point when both ends share a row. As an
    // unsigned word, row -1 counts as 65535 and is therefore the lower end.
    const bool c_first = static_cast<uint16_t>(k.y) > static_cast<uint16_t>(c.y);
    const Pt from = c_first ? c : k;
    const Pt to = c_first ? k : c;
    const uint8_t colour = pdos_word_colour(colour_word);
    const int32_t mode = pdos_word_mode(colour_word);
    DirtyRect touched;
    if (from.x == to.x && from.y == to.y) {
        line_pixel(port, from.x, from.y, colour, mode, &touched);
        pdos_surf_report(s, touched);
        return;
    }
    // The order chosen above makes this difference 0 to 65535, so y only ever steps downwards and
    // just x needs a sign.
    const int32_t dy = static_cast<uint16_t>(to.y - from.y);
    const int32_t sx = to.x < from.x ? -1 : 1;
    const int32_t adx = std::abs(to.x - from.x);
    const int32_t major = adx > dy ? adx : dy;
    const int32_t minor = adx > dy ? dy : adx;
    int32_t x = from.x;
    int32_t y = from.y;
    const bool x_major = adx > dy;
    // Horizontal, vertical and exact diagonal lines need no error term: the longer axis always
    // steps, and both step when the distances are equal.
    if (adx == dy || minor == 0) {
        const int32_t step_x = adx >= dy ? sx : 0;
        const int32_t step_y = adx <= dy ? 1 : 0;
        for (int32_t i = 0; i <= major; ++i) {
            line_pixel(port, x, y, colour, mode, &touched);
            x += step_x;
            y += step_y;
        }
    } else {
        // From (0, 0) to (5, 2) the error starts at -3 and gains 2 per pixel, which draws (0,0),
        // (1,0), (2,1), (3,1), (4,2), (5,2). Each time it reaches 0 or more, the shorter axis
        // steps and 5 is taken off.
        int32_t error = -((major + 1) >> 1);
        for (int32_t i = 0; i <= major; ++i) {
            line_pixel(port, x, y, colour, mode, &touched);
            if (x_major)
                x += sx;
            else
                ++y;
            error += minor;
            if (error >= 0) {
                if (x_major)
                    ++y;
                else
                    x += sx;
                error -= major;
            }
        }
    }
    pdos_surf_report(s, touched);
}

// Returns the visible part in port coordinates, transparent pixels included, or an empty rectangle
// when nothing is visible. This is separate from the touched rectangle, which is reported to the
// surface.
DirtyRect pdos_sprite_clipped(DosPort *port, int16_t x, int16_t y, const DosSprite *sprite) {
    if (sprite == nullptr || sprite->pixels == nullptr || sprite->width == 0 || sprite->height == 0)
        return DirtyRect{};
    const int32_t w = sprite->width;
    const int32_t h = sprite->height;
    const int32_t right = port->right_clip;
    const int32_t bottom = port->bottom_clip;
    const int32_t top_cut = y < 0 ? -y : 0;
    if (top_cut >= h || bottom < 0 || bottom < y) return DirtyRect{};
    const int32_t left_cut = x < 0 ? -x : 0;
    if (left_cut >= w || right < 0 || right < x) return DirtyRect{};
    // The cuts are counted in sprite columns: x = -3 and w = 10 with a right clip of 319 give
    // left_cut 3 and right_cut 0, so columns 3 to 9 land on port columns 0 to 6.
    const int32_t right_cut = x + w - 1 - right > 0 ? x + w - 1 - right : 0;
    const int32_t columns = w - left_cut - right_cut;
    if (columns <= 0) return DirtyRect{};
    const int32_t bottom_cut = y + h - 1 - bottom > 0 ? y + h - 1 - bottom : 0;
    const int32_t rows = h - top_cut - bottom_cut;
    if (rows <= 0) return DirtyRect{};
    DirtyRect touched;
    for (int32_t r = top_cut; r < top_cut + rows; ++r) {
        const uint8_t *src = sprite->pixels + static_cast<size_t>(r) * w;
        for (int32_t col = left_cut; col < left_cut + columns; ++col) {
            // Colour 0 is transparent and leaves the pixel below as it is.
            if (src[col] == 0) continue;
            pdos_at_write(port, at_x(port, x + col), at_y(port, y + r), src[col], kDosWriteCopy,
                          &touched);
        }
    }
    pdos_surf_report(port->surface, touched);
    return DirtyRect{x + left_cut, y + top_cut, x + left_cut + columns, y + top_cut + rows};
}

// Ignores the port's clips and passes every pixel that is not 0 to pdos_at_write;
// pdos_sprite_clipped is the variant that cuts at the port's edges.
void pdos_sprite(DosPort *port, int16_t x, int16_t y, const DosSprite *sprite) {
    if (sprite == nullptr || sprite->pixels == nullptr) return;
    DirtyRect touched;
    for (int32_t r = 0; r < sprite->height; ++r) {
        const uint8_t *src = sprite->pixels + static_cast<size_t>(r) * sprite->width;
        for (int32_t col = 0; col < sprite->width; ++col) {
            if (src[col] == 0) continue;
            pdos_at_write(port, at_x(port, x + col), at_y(port, y + r), src[col], kDosWriteCopy,
                          &touched);
        }
    }
    pdos_surf_report(port->surface, touched);
}

void pdos_copy_rect(const DosPort *source, int16_t sx, int16_t sy, int16_t width, int16_t height,
                    DosPort *destination, int16_t dx, int16_t dy) {
    if (width <= 0 || height <= 0) return;
    DosSurface *src = source->surface;
    DosSurface *dst = destination->surface;
    const bool scale1 = source->scale != 2 && destination->scale != 2;
    const int32_t ax = at_x(source, sx);
    const int32_t ay = at_y(source, sy);
    const int32_t bx = at_x(destination, dx);
    const int32_t by = at_y(destination, dy);
    const int32_t units_per_row = (width + 1) / 2;  // pairs and a last single pixel
    uint32_t units = 0;
    DirtyRect touched;
    // The single move is taken only if the whole copy stays within the loop cap, because only the
    // row loop below can stop part of the way.
    if (scale1 && uint64_t{static_cast<uint32_t>(units_per_row)} * static_cast<uint32_t>(height) <=
                      kDosLoopCap) {
        const int32_t from = block_offset(src, ax, ay, width, height);
        const int32_t to = block_offset(dst, bx, by, width, height);
        if (from >= 0 && to >= 0 && moves_as_one(src, dst, from, to, width * height)) {
            copy_run(src, dst, RowRun{from, to, width * height}, &touched);
            pdos_surf_report(dst, touched);
            return;
        }
    }
    RowRun run;
    for (int32_t r = 0; r < height; ++r) {
        const int32_t from_off = scale1 ? run_offset(src, ax, pdos_add16(ay, r), width) : -1;
        const int32_t to_off = scale1 ? run_offset(dst, bx, pdos_add16(by, r), width) : -1;
        if (from_off >= 0 && to_off >= 0 && moves_as_one(src, dst, from_off, to_off, width)) {
            // Joining rows must not change what is read. Copying four full rows two rows down on a
            // flat screen joins the first two, but the third reads what the first wrote, so the
            // pending run has to be written before it.
            if (run.continued_by(from_off, to_off) &&
                moves_as_one(src, dst, run.from, run.to, run.length + width)) {
                run.length += width;
            } else {
                copy_run(src, dst, run, &touched);
                run = RowRun{from_off, to_off, width};
            }
        } else {
            // The pending run must land first, since the pairs below may read pixels that it
            // writes.
            copy_run(src, dst, run, &touched);
            run = RowRun{};
            for (int32_t c = 0; c < width; c += 2) {
                const int32_t n = c + 1 < width ? 2 : 1;
                uint8_t pair[2] = {};
                for (int32_t i = 0; i < n; ++i)
                    pair[i] = pdos_at_read(source, static_cast<int16_t>(ax + c + i),
                                           static_cast<int16_t>(ay + r));
                for (int32_t i = 0; i < n; ++i)
                    pdos_at_write(destination, static_cast<int16_t>(bx + c + i),
                                  static_cast<int16_t>(by + r), pair[i], kDosWriteCopy, &touched);
            }
        }
        units += static_cast<uint32_t>(units_per_row);
        // Tested after a row is done, so the row that passes the cap is still copied whole and the
        // rest are left out. The run pending at the break is written after the loop.
        if (units > kDosLoopCap) {
            pdos_diag_note(kDosDiagLoopCap);
            break;
        }
    }
    copy_run(src, dst, run, &touched);
    pdos_surf_report(dst, touched);
}

void pdos_recolour(DosPort *port, int16_t x, int16_t y, int16_t width, int16_t height, uint8_t from,
                   uint8_t to) {
    constexpr int32_t kWholeWord = 65536;  // a size of 0 stands for a whole 16-bit count
    // A negative size is read as an unsigned word too, so a width of -1 means 65535 columns.
    const int32_t w = static_cast<uint16_t>(width) == 0 ? kWholeWord : static_cast<uint16_t>(width);
    const int32_t h =
        static_cast<uint16_t>(height) == 0 ? kWholeWord : static_cast<uint16_t>(height);
    const int32_t ax = at_x(port, x);
    const int32_t ay = at_y(port, y);
    uint32_t examined = 0;
    DirtyRect touched;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            // The cap counts pixels looked at, not pixels changed. What was recoloured up to here
            // is reported before leaving.
            if (examined == kDosLoopCap) {
                pdos_diag_note(kDosDiagLoopCap);
                pdos_surf_report(port->surface, touched);
                return;
            }
            ++examined;
            const auto px = static_cast<int16_t>(ax + c);
            const auto py = static_cast<int16_t>(ay + r);
            if (pdos_at_read(port, px, py) == from)
                pdos_at_write(port, px, py, to, kDosWriteCopy, &touched);
        }
    }
    pdos_surf_report(port->surface, touched);
}

void pdos_grab(const DosSurface *surface, int16_t x, int16_t y, int16_t width, int16_t height,
               DosSprite *out) {
    *out = DosSprite{};
    // The target was reset before this test, so an empty size leaves a default sprite and not the
    // previous image.
    if (width <= 0 || height <= 0) return;
    out->owned =
        host_new_array<uint8_t>(static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            out->owned[static_cast<size_t>(r) * width + c] =
                pdos_get_pixel(surface, pdos_add16(x, c), pdos_add16(y, r));
    out->width = static_cast<uint16_t>(width);
    out->height = static_cast<uint16_t>(height);
    // Points into the array that the sprite owns, so it is valid only as long as that array stays
    // with the sprite.
    out->pixels = out->owned.get();
}

void pdos_shapebuf_free(DosSprite *sprite) {
    *sprite = DosSprite{};
}

void pdos_write_row(DosSurface *surface, int16_t x, int16_t y, const uint8_t *bytes,
                    int32_t count) {
    if (count <= 0) return;
    // The DOS routine writes words: an odd count writes one byte more.
    if ((count & 1) != 0) ++count;
    DosPort port;
    port.surface = surface;
    DirtyRect touched;
    for (int32_t i = 0; i < count; ++i)
        pdos_at_write(&port, pdos_add16(x, i), y, bytes[i], kDosWriteCopy, &touched);
    pdos_surf_report(surface, touched);
}

void pdos_show_page(DosMachine *machine, int32_t n) {
    // Page 0 is the screen itself, so it is not a valid source here, while pdos_clear_page does
    // accept it.
    if (n < 1 || n >= kDosPages) return;
    DosSurface &screen = machine->pages[0];
    std::memcpy(screen.pixels.get(), machine->pages[n].pixels.get(), kDosScreenBytes);
    pdos_surf_dirty(&screen, 0, 0, kDosScreenW, kDosScreenH);
}

void pdos_clear_page(DosMachine *machine, int32_t n, uint8_t colour) {
    if (n < 0 || n >= kDosPages) return;
    DosSurface &page = machine->pages[n];
    std::memset(page.pixels.get(), colour, kDosScreenBytes);
    pdos_surf_dirty(&page, 0, 0, kDosScreenW, kDosScreenH);
}

// ---- Dissolve ------------------------------------------------------------------------

void pdos_dissolve_start(DosDissolve *dissolve, int32_t source_page, uint16_t rate) {
    dissolve->source_page = source_page;
    // The register must not start at 0, because shifting and conditional XOR would keep it at 0
    // for good.
    dissolve->state = 1;
    dissolve->copied = 0;
    dissolve->per_frame = pdos_dissolve_rate(rate);
}

int32_t pdos_dissolve_frame(DosDissolve *dissolve, DosMachine *machine) {
    // Without a usable source page the dissolve counts as finished and the screen stays unchanged,
    // which also ends the loop in pdos_dissolve_finish.
    if (dissolve->source_page < 1 || dissolve->source_page >= kDosPages) {
        dissolve->copied = kDosScreenBytes;
        return 1;
    }
    // A 16-bit Galois shift register visits 1..65535 once per period; values
    // above 64000 are passed over, so every pixel is copied exactly once.
    constexpr uint16_t kTaps = 0xB400;
    uint8_t *screen = machine->pages[0].pixels.get();
    const uint8_t *from = machine->pages[dissolve->source_page].pixels.get();
    uint16_t state = dissolve->state;
    for (int32_t n = 0; dissolve->copied < kDosScreenBytes && n < dissolve->per_frame; ++n) {
        // From state 1 the low bit is set, so the shift leaves 0 and the XOR gives 0xB400 = 46080,
        // which copies offset 46079. The next state is 23040. State 1 itself comes back last in
        // the period, so offset 0 is the last pixel copied.
        do {
            const bool low = (state & 1) != 0;
            state = static_cast<uint16_t>(state >> 1);
            if (low) state ^= kTaps;
        } while (state > kDosScreenBytes);
        // The state is never 0, so subtracting one maps 1 to 64000 onto offsets 0 to 63999.
        screen[state - 1] = from[state - 1];
        ++dissolve->copied;
    }
    dissolve->state = state;
    // The copied pixels are scattered over the picture, so the whole screen is marked on every
    // frame.
    pdos_surf_dirty(&machine->pages[0], 0, 0, kDosScreenW, kDosScreenH);
    return dissolve->copied >= kDosScreenBytes ? 1 : 0;
}

// Runs the remaining frames at once. It relies on per_frame being above 0, since a frame that
// copies nothing would never bring the count to its end.
void pdos_dissolve_finish(DosDissolve *dissolve, DosMachine *machine) {
    while (pdos_dissolve_frame(dissolve, machine) == 0) {
    }
}
