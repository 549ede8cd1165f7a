#include "platform/w16/gdi/gdi_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/obs/w16_obs.h"

namespace {

// A half-open rectangle in 32-bit target coordinates.
struct TextBox {
    int32_t left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

TextBox text_and(const TextBox &a, const TextBox &b) {
    return TextBox{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

// The pieces of a target a run may write: its clip rectangles inside the
// target and the limit, in the clip's order. Rebuilt for every run; runs
// never nest (nothing here calls out).
struct TextClip {
    uint32_t count = 0;
    TextBox boxes[kRgnMaxRects];
};
TextClip g_text_clip;

void text_clip_build(const DrawTarget &t, const W16Rect *limit, TextClip &out) {
    TextBox whole{0, 0, t.width, t.height};
    if (limit != nullptr)
        whole = text_and(whole, {limit->left, limit->top, limit->right, limit->bottom});
    out.count = 0;
    if (whole.empty()) return;
    const Rgn &clip = t.clip_rgn();
    for (uint32_t i = 0; i < clip.count; ++i) {
        const W16Rect &r = clip.rects[i];
        const TextBox piece = text_and(whole, {r.left, r.top, r.right, r.bottom});
        if (!piece.empty()) out.boxes[out.count++] = piece;
    }
}

// For each byte of glyph bits, its 8 pixels as byte masks in memory order
// (pixel 0, the byte's bit 7, first).
constexpr std::array<uint64_t, 256> kTextExpand = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        uint64_t m = 0;
        for (int k = 0; k < 8; ++k) {
            if (b & (0x80 >> k)) m |= uint64_t{0xFF} << (8 * k);
        }
        t[b] = m;
    }
    return t;
}();

constexpr uint64_t text_spread(uint8_t v) {
    return uint64_t{v} * 0x0101'0101'0101'0101ull;
}

// One glyph's pixels inside a piece of its cell. `col0` is the first byte of
// the glyph's bits; with `Safe` each byte is checked against the resource.
struct GlyphJob {
    const DrawTarget *t;
    const uint8_t *data;  // the resource
    uint32_t length;      // its bytes
    uint32_t bits;        // offset of the glyph's bits
    int32_t height;       // pixel height: bytes per column group
    int32_t cell_x;       // the cell's top-left corner, target coordinates
    int32_t cell_y;
    int opaque;
    uint8_t fg;
    uint8_t bg;
    uint64_t fg8;
    uint64_t bg8;
};

// The byte lanes of pixels lo to hi - 1 of a column group (0 <= lo < hi <= 8).
inline uint64_t text_lanes(int32_t lo, int32_t hi) {
    const uint64_t upto = hi == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * hi)) - 1;
    return upto & ~((uint64_t{1} << (8 * lo)) - 1);
}

template <bool Safe>
void glyph_piece(const GlyphJob &j, const TextBox &p) {
    const int32_t gx0 = p.left - j.cell_x, gx1 = p.right - j.cell_x;
    const int32_t gy0 = p.top - j.cell_y, gy1 = p.bottom - j.cell_y;
    const ptrdiff_t stride = j.t->stride;
    for (int32_t g = gx0 >> 3; g <= (gx1 - 1) >> 3; ++g) {
        const uint32_t col = j.bits + static_cast<uint32_t>(g * j.height);
        const auto byte_at = [&](int32_t y) -> uint8_t {
            const uint64_t at = uint64_t{col} + static_cast<uint32_t>(y);
            if constexpr (Safe) return at < j.length ? j.data[at] : uint8_t{0};
            return j.data[at];
        };
        const int32_t xa = std::max(gx0, g * 8), xb = std::min(gx1, g * 8 + 8);
        const int32_t group_x = j.cell_x + g * 8;  // target x of the group's first pixel
        if (group_x >= 0 && group_x + 8 <= j.t->width) {
            // The group's 8 pixels lie inside the row: 8 at a time, the lanes
            // outside the piece written back as they were.
            const uint64_t lanes = text_lanes(xa - g * 8, xb - g * 8);
            uint8_t *row = j.t->pixels + static_cast<ptrdiff_t>(j.cell_y + gy0) * stride + group_x;
            for (int32_t y = gy0; y < gy1; ++y, row += stride) {
                const uint64_t m = kTextExpand[byte_at(y)];
                uint64_t v;
                if (j.opaque) {
                    v = (m & j.fg8) | (~m & j.bg8);
                    if (lanes != ~uint64_t{0}) {
                        uint64_t d;
                        std::memcpy(&d, row, 8);
                        v = (d & ~lanes) | (v & lanes);
                    }
                } else {
                    const uint64_t mm = m & lanes;
                    if (mm == 0) continue;
                    std::memcpy(&v, row, 8);
                    v = (v & ~mm) | (mm & j.fg8);
                }
                std::memcpy(row, &v, 8);
            }
            continue;
        }
        // At the target's left or right edge: pixel by pixel.
        uint8_t *row =
            j.t->pixels + static_cast<ptrdiff_t>(j.cell_y + gy0) * stride + j.cell_x + xa;
        for (int32_t y = gy0; y < gy1; ++y, row += stride) {
            const uint8_t b = byte_at(y);
            for (int32_t x = xa; x < xb; ++x) {
                if ((b >> (7 - (x & 7))) & 1) {
                    row[x - xa] = j.fg;
                } else if (j.opaque) {
                    row[x - xa] = j.bg;
                }
            }
        }
    }
}

int16_t text_clamp16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

void text_bounds_add(W16Rect *bounds, int *valid, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) {
    if (*valid) {
        left = std::min<int32_t>(left, bounds->left);
        top = std::min<int32_t>(top, bounds->top);
        right = std::max<int32_t>(right, bounds->right);
        bottom = std::max<int32_t>(bottom, bounds->bottom);
    }
    *bounds =
        W16Rect{text_clamp16(left), text_clamp16(top), text_clamp16(right), text_clamp16(bottom)};
    *valid = 1;
}

// The values of the DC's text and background colours on the target.
void text_values(const DrawTarget &t, uint8_t *fg, uint8_t *bg) {
    if (t.mono) {
        *fg = w16_color_mono(t.dc, t.dc->text_colour);
        *bg = w16_color_mono(t.dc, t.dc->bk_colour);
    } else {
        *fg = w16_color_phys(t.dc, t.dc->text_colour);
        *bg = w16_color_phys(t.dc, t.dc->bk_colour);
    }
}

// One line of DrawText after the prefix rule: its characters and the index
// of its mnemonic (-1 none).
struct TextLine {
    char chars[kTextMaxChars];
    int32_t length = 0;
    int32_t mnemonic = -1;
};

void text_prefix(const char *text, int32_t length, bool no_prefix, TextLine &out) {
    out.length = 0;
    out.mnemonic = -1;
    for (int32_t i = 0; i < length; ++i) {
        if (no_prefix || text[i] != '&') {
            out.chars[out.length++] = text[i];
            continue;
        }
        if (i + 1 >= length) break;  // a "&" at the end is dropped
        ++i;
        if (text[i] != '&') out.mnemonic = out.length;
        out.chars[out.length++] = text[i];
    }
}

// The mnemonic's underline: one row, each pixel inside the target, the
// limit and the clip (the clip pieces already hold the first two).
void text_underline(const DrawTarget &t, const TextClip &clip, int32_t x0, int32_t x1, int32_t y,
                    uint8_t value) {
    for (uint32_t i = 0; i < clip.count; ++i) {
        const TextBox &p = clip.boxes[i];
        if (y < p.top || y >= p.bottom) continue;
        const int32_t a = std::max(x0, p.left), b = std::min(x1, p.right);
        if (a < b) std::memset(t.pixels + static_cast<ptrdiff_t>(y) * t.stride + a, value, b - a);
    }
}

// draw_run on clip pieces built before.
int32_t text_run(const DrawTarget &t, int32_t face, int32_t x, int32_t y, const char *text,
                 int32_t length, int opaque, uint8_t text_value, uint8_t bk_value,
                 const TextClip &clip, W16Rect *bounds, int *bounds_valid) {
    // 1. The face by the index rule; nothing without faces.
    const FontFace *f = w16_font_at(face);
    if (f == nullptr || length <= 0) return 0;
    GlyphJob j{};
    j.t = &t;
    j.data = f->data;
    j.length = f->length;
    j.height = f->pix_height;
    j.cell_y = y + t.origin_y;
    j.opaque = opaque;
    j.fg = text_value;
    j.bg = bk_value;
    j.fg8 = text_spread(text_value);
    j.bg8 = text_spread(bk_value);
    int32_t pen = x + t.origin_x;
    const int32_t start = pen;
    for (int32_t i = 0; i < length; ++i) {
        // 2. The character's cell at the pen.
        const uint8_t c = w16_font_map(*f, static_cast<uint8_t>(text[i]));
        const int32_t w = w16_font_char_width(*f, c);
        if (w > 0 && j.height > 0) {
            // 3. Its pixels inside the target, the limit and the clip.
            j.bits = w16_font_char_bits(*f, c);
            j.cell_x = pen;
            const TextBox cell{pen, j.cell_y, pen + w, j.cell_y + j.height};
            const bool inside = uint64_t{j.bits} + uint64_t((w + 7) / 8) * j.height <= j.length;
            for (uint32_t k = 0; k < clip.count; ++k) {
                const TextBox p = text_and(cell, clip.boxes[k]);
                if (p.empty()) continue;
                if (inside) {
                    glyph_piece<false>(j, p);
                } else {
                    glyph_piece<true>(j, p);
                }
            }
            // 4. The cell counts in the bounds whether or not it was drawn.
            text_bounds_add(bounds, bounds_valid, cell.left, cell.top, cell.right, cell.bottom);
        }
        // 5. The pen moves on.
        pen += w;
    }
    return pen - start;
}

DrawTarget g_text_target;

}  // namespace

int32_t draw_run(const DrawTarget *t, int32_t face, int32_t x, int32_t y, const char *text,
                 int32_t length, int opaque, uint8_t text_value, uint8_t bk_value,
                 const W16Rect *limit, W16Rect *bounds, int *bounds_valid) {
    if (w16_font_at(face) == nullptr || length <= 0) return 0;
    text_clip_build(*t, limit, g_text_clip);
    return text_run(*t, face, x, y, text, length, opaque, text_value, bk_value, g_text_clip, bounds,
                    bounds_valid);
}

int32_t w16_font_text(const DrawTarget *target, int32_t face, int32_t x, int32_t y,
                      const char *text, int32_t length, int opaque, uint8_t text_value,
                      uint8_t bk_value, W16Rect *bounds) {
    int valid = 0;
    const int32_t width = draw_run(target, face, x, y, text, length, opaque, text_value, bk_value,
                                   nullptr, bounds, &valid);
    if (!valid) *bounds = W16Rect{};
    return width;
}

int32_t w16_text_draw(const DrawTarget *target, int32_t face, int32_t x, int32_t y,
                      uint16_t alignment, const char *text, int32_t length, int opaque,
                      uint8_t text_value, uint8_t bk_value, int32_t *out_x, int32_t *out_y,
                      W16Rect *bounds, int *bounds_valid) {
    const int32_t width = w16_font_width(face, text, length);
    switch (alignment & kTaCenter) {
        case kTaRight:
            x -= width;
            break;
        case kTaCenter:
            x -= width / 2;
            break;
        default:
            break;
    }
    switch (alignment & kTaBaseline) {
        case kTaBaseline:
            y -= w16_font_ascent(face);
            break;
        case kTaBottom:
            y -= w16_font_height(face);
            break;
        default:
            break;
    }
    *out_x = x;
    *out_y = y;
    draw_run(target, face, x, y, text, length, opaque, text_value, bk_value, nullptr, bounds,
             bounds_valid);
    return width;
}

int32_t w16_text_box(const DrawTarget *target, int32_t face, const char *text, int32_t length,
                     const W16Rect &rect, uint16_t format, int opaque, uint8_t text_value,
                     uint8_t bk_value, int32_t *widest, W16Rect *bounds, int *bounds_valid) {
    static TextLine line;
    const int32_t h = w16_font_height(face);
    const bool single = (format & kDtSingleLine) != 0;
    const bool measure = (format & kDtCalcRect) != 0 || target == nullptr;
    // 2. The first line's top.
    int32_t top = rect.top;
    if (single) {
        if (format & kDtVCenter) {
            top = rect.top + (rect.bottom - rect.top - h) / 2;
        } else if (format & kDtBottom) {
            top = rect.bottom - h;
        }
    }
    W16Rect limit{};
    const W16Rect *limit_at = nullptr;
    if (!measure && !(format & kDtNoClip)) {
        limit = W16Rect{text_clamp16(rect.left + target->origin_x),
                        text_clamp16(rect.top + target->origin_y),
                        text_clamp16(rect.right + target->origin_x),
                        text_clamp16(rect.bottom + target->origin_y)};
        limit_at = &limit;
    }
    if (!measure) text_clip_build(*target, limit_at, g_text_clip);
    *widest = 0;
    int32_t lines = 0;
    int32_t at = 0;
    // 1. The lines: the whole text, or cut at every CR, LF or CR LF; a break
    // at the very end starts no further line, an empty text is one line.
    for (;;) {
        int32_t end = at;
        if (single) {
            end = length;
        } else {
            while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
        }
        // 3. The prefix rule.
        text_prefix(text + at, end - at, (format & kDtNoPrefix) != 0, line);
        // 4. The width and the line's left.
        const int32_t width = w16_font_width(face, line.chars, line.length);
        *widest = std::max(*widest, width);
        int32_t left = rect.left;
        if (format & kDtCenter) {
            left = rect.left + (rect.right - rect.left - width) / 2;
        } else if (format & kDtRight) {
            left = rect.right - width;
        }
        // 5. The line and its mnemonic's underline.
        const int32_t line_top = top + lines * h;
        if (!measure) {
            text_run(*target, face, left, line_top, line.chars, line.length, opaque, text_value,
                     bk_value, g_text_clip, bounds, bounds_valid);
            const FontFace *f = w16_font_at(face);
            if (line.mnemonic >= 0 && f != nullptr) {
                const int32_t x0 =
                    left + target->origin_x + w16_font_width(face, line.chars, line.mnemonic);
                const int32_t w = w16_font_char_width(
                    *f, w16_font_map(*f, static_cast<uint8_t>(line.chars[line.mnemonic])));
                text_underline(*target, g_text_clip, x0, x0 + w,
                               line_top + target->origin_y + f->ascent, text_value);
            }
        }
        ++lines;
        if (end >= length) break;
        at = end + (text[end] == '\r' && end + 1 < length && text[end + 1] == '\n' ? 2 : 1);
        if (at >= length) break;
    }
    return lines;
}

int16_t w16_TextOut(uint16_t hdc, int16_t x, int16_t y, uint32_t text, int16_t count) {
    // 1. The DC and the characters.
    DrawTarget &t = g_text_target;
    if (w16_dc_target_kept(hdc, &t) != 0) return 0;
    DcRecord *d = t.dc;
    const int32_t n = count <= 0 ? 0 : std::min<int32_t>(count, kTextMaxChars);
    char chars[kTextMaxChars];
    mem_read_bytes(text, chars, static_cast<uint32_t>(n));
    // 2. TA_UPDATECP: the current position is the origin.
    int32_t px = x, py = y;
    if (d->text_align & kTaUpdateCp) {
        px = d->cur_x;
        py = d->cur_y;
    }
    // 3, 4. Aligned and drawn.
    const int32_t face = w16_font_face_of(d->font);
    uint8_t fg = 0, bg = 0;
    text_values(t, &fg, &bg);
    W16Rect bounds{};
    int valid = 0;
    int32_t ax = 0, ay = 0;
    const int32_t width = w16_text_draw(&t, face, px, py, d->text_align, chars, n,
                                        d->bk_mode == kOpaque, fg, bg, &ax, &ay, &bounds, &valid);
    // 5. The current position follows left and right alignment.
    if (d->text_align & kTaUpdateCp) {
        switch (d->text_align & kTaCenter) {
            case kTaRight:
                d->cur_x = static_cast<int16_t>(d->cur_x - width);
                break;
            case kTaCenter:
                break;
            default:
                d->cur_x = static_cast<int16_t>(d->cur_x + width);
                break;
        }
    }
    // 6, 7. The damage and the observation.
    w16_target_done(&t, valid ? &bounds : nullptr);
    DrawOp op;
    w16_obs_draw_init(&op, kDrawOpTextOut, hdc, &t, valid ? &bounds : nullptr);
    w16_obs_rect32(&op.rect, ax, ay, ax + width, ay + w16_font_height(face));
    op.point_x = static_cast<int16_t>(px);
    op.point_y = static_cast<int16_t>(py);
    op.text = text;
    op.text_len = static_cast<uint16_t>(n);
    w16_obs_draw(&op);
    return 1;
}

int16_t w16_DrawText(uint16_t hdc, uint32_t text, int16_t count, uint32_t rect, uint16_t format) {
    // 1. The DC, the characters and the rectangle.
    DrawTarget &t = g_text_target;
    if (w16_dc_target_kept(hdc, &t) != 0) return 0;
    const DcRecord *d = t.dc;
    char chars[kTextMaxChars];
    int32_t n = 0;
    if (count < 0) {
        while (n < kTextMaxChars) {
            const uint8_t c = mem_rd8(fp_add(text, n));
            if (c == 0) break;
            chars[n++] = static_cast<char>(c);
        }
    } else {
        n = std::min<int32_t>(count, kTextMaxChars);
        mem_read_bytes(text, chars, static_cast<uint32_t>(n));
    }
    W16Rect r;
    mem_read_bytes(rect, &r, sizeof r);
    // 2, 3. The layout.
    const int32_t face = w16_font_face_of(d->font);
    const int32_t h = w16_font_height(face);
    uint8_t fg = 0, bg = 0;
    if (!(format & kDtCalcRect)) text_values(t, &fg, &bg);
    W16Rect bounds{};
    int valid = 0;
    int32_t widest = 0;
    const int32_t lines = w16_text_box(&t, face, chars, n, r, format, d->bk_mode == kOpaque, fg, bg,
                                       &widest, &bounds, &valid);
    const int16_t result = static_cast<int16_t>(h * lines);
    // 4. Measuring: the rectangle grows to the text.
    if (format & kDtCalcRect) {
        r.right = static_cast<int16_t>(r.left + widest);
        r.bottom = static_cast<int16_t>(r.top + h * lines);
        mem_write_bytes(rect, &r, sizeof r);
        return result;
    }
    // 5. The damage and the observation.
    w16_target_done(&t, valid ? &bounds : nullptr);
    DrawOp op;
    w16_obs_draw_init(&op, kDrawOpDrawText, hdc, &t, valid ? &bounds : nullptr);
    op.rect = r;
    op.point_x = r.left;
    op.point_y = r.top;
    op.text = text;
    op.text_len = static_cast<uint16_t>(n);
    op.dt_format = format;
    w16_obs_draw(&op);
    return result;
}
