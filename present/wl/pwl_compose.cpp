// Windowless mode: composing the frame from the emulated screen, re-skinning
// the menu bar and open menus with the game's colours and the menu picture,
// and mapping a point of the composed frame back to the emulated screen.
//
// Composition is incremental: only the damaged rectangle of the composed
// frame is rebuilt, and every step draws the same pixels whether it runs on
// the whole frame or a part of it, so that any sequence of damaged
// compositions leaves the frame a full composition would give.
#include <algorithm>
#include <cstring>

#include "present/present_dos_look.h"
#include "present/wl/pwl_state.h"
#include "res/png.h"

namespace pwl_compose_cpp {
namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;
// The colours of the Windows menus that re-skinning looks for.
constexpr uint32_t kMenuWhite = 0xFFFFFF;
constexpr uint32_t kMenuGrey = 0x808080;  // disabled text
constexpr uint32_t kMenuNavy = 0x000080;  // the highlighted item
// Disabled text over the texture: a checkerboard of two dark greys.
constexpr uint32_t kGreyOdd = 0x505050;
constexpr uint32_t kGreyEven = 0x202020;

enum class Skin { Bar, Popup };

struct Compose {
    const XrgbFrame &src;  // the emulated screen
    XrgbFrame &dst;        // the composed frame
    const WindowlessScene &s;
    const WindowlessArrangement &a;

    uint32_t *out_row(int32_t y) const { return dst.pixels + static_cast<size_t>(y) * dst.width; }
    const uint32_t *in_row(int32_t y) const {
        return src.pixels + static_cast<size_t>(y) * src.width;
    }
    DirtyRect screen() const { return pwl_size_rect(src.width, src.height); }

    void fill(const DirtyRect &r, uint32_t colour) const {
        if (pwl_empty(r)) return;
        for (int32_t y = r.y0; y < r.y1; ++y)
            std::fill(out_row(y) + r.x0, out_row(y) + r.x1, colour);
    }
    // Copies the screen rectangle to its place (dx, dy), limited to the clip.
    void copy(const DirtyRect &r, int32_t dx, int32_t dy, const DirtyRect &clip) const {
        const DirtyRect to = pwl_and(pwl_move(pwl_and(r, screen()), dx, dy), clip);
        if (pwl_empty(to)) return;
        const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(to.x1 - to.x0);
        for (int32_t y = to.y0; y < to.y1; ++y)
            std::memcpy(out_row(y) + to.x0, in_row(y - dy) + (to.x0 - dx), bytes);
    }

    void copy_part(int32_t part, const DirtyRect &from, int32_t dx, int32_t dy,
                   const DirtyRect &clip) const;
    void stretched_status(const DirtyRect &clip) const;
    void bar_extension(const DirtyRect &clip) const;
    void reskin(const DirtyRect &q, int32_t dx, int32_t dy, const DirtyRect &clip, Skin mode) const;
    void clear_uncovered(const DirtyRect &d) const;
    void run(const DirtyRect &d) const;
};

bool in_pieces(int32_t n, const DirtyRect *pieces, const DirtyRect &whole, int32_t x, int32_t y) {
    if (n < 0) return pwl_has(whole, x, y);
    for (int32_t i = 0; i < n; ++i) {
        if (pwl_has(pieces[i], x, y)) return true;
    }
    return false;
}

// A part's visible pieces: the window's (or the bar's), or the whole client
// area (bar) when there were too many to keep.
void part_pieces(const WindowlessScene &s, int32_t part, int32_t *n, const DirtyRect **pieces,
                 const DirtyRect **whole) {
    if (part == kPwlPartBar) {
        *n = s.menu_count;
        *pieces = s.menu_pieces;
        *whole = &s.menu_bar;
    } else {
        *n = s.windows[part].piece_count;
        *pieces = s.windows[part].pieces;
        *whole = &s.windows[part].client;
    }
}

bool on_piece(const WindowlessScene &s, int32_t part, int32_t x, int32_t y) {
    int32_t n = 0;
    const DirtyRect *pieces = nullptr, *whole = nullptr;
    part_pieces(s, part, &n, &pieces, &whole);
    return in_pieces(n, pieces, *whole, x, y);
}

void Compose::copy_part(int32_t part, const DirtyRect &from, int32_t dx, int32_t dy,
                        const DirtyRect &clip) const {
    int32_t n = 0;
    const DirtyRect *pieces = nullptr, *whole = nullptr;
    part_pieces(s, part, &n, &pieces, &whole);
    if (n < 0) {
        copy(pwl_and(*whole, from), dx, dy, clip);
    } else {
        for (int32_t i = 0; i < n; ++i) copy(pwl_and(pieces[i], from), dx, dy, clip);
    }
    // Boxes drawn by the DOS re-skin are in no window's region: cut them out
    // where they do not move with this copy.
    for (int32_t i = 0; i < a.float_count; ++i) {
        const ArrangedFloat &f = a.floats[i];
        if (!f.dropped || (f.dx == dx && f.dy == dy)) continue;
        fill(pwl_and(pwl_move(pwl_and(f.rect, from), dx, dy), clip), 0);
    }
}

// The status window cut at the split: the rows above at their place, the
// rows below moved down by the gap, and the gap filled with the band of
// rows just above the split, repeated.
void Compose::stretched_status(const DirtyRect &clip) const {
    const ArrangedPart &p = a.parts[kPwlPartStatus];
    const int32_t split = a.status_split, gap = a.status_gap;
    copy_part(kPwlPartStatus, DirtyRect{p.src.x0, p.src.y0, p.src.x1, split}, p.dx, p.dy, clip);
    copy_part(kPwlPartStatus, DirtyRect{p.src.x0, split, p.src.x1, p.src.y1}, p.dx, p.dy + gap,
              clip);
    const DirtyRect band = pwl_and(
        DirtyRect{p.src.x0 + p.dx, split + p.dy, p.src.x1 + p.dx, split + p.dy + gap}, clip);
    if (pwl_empty(band)) return;
    const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(band.x1 - band.x0);
    for (int32_t y = band.y0; y < band.y1; ++y) {
        const int32_t sy = split - kPwlBandRows + (y - (split + p.dy)) % kPwlBandRows;
        if (sy < 0 || sy >= src.height) {
            std::fill(out_row(y) + band.x0, out_row(y) + band.x1, 0u);
            continue;
        }
        std::memcpy(out_row(y) + band.x0, in_row(sy) + (band.x0 - p.dx), bytes);
    }
}

// The bar continued to the right edge with the colour of its last column.
void Compose::bar_extension(const DirtyRect &clip) const {
    const ArrangedPart &p = a.parts[kPwlPartBar];
    const int32_t x0 = std::max(p.dx + p.src.x1, clip.x0);
    if (x0 >= clip.x1) return;
    const int32_t sx = p.src.x1 - 1;
    const auto bar_ext = present_dos_look().reskin_bar_ext;
    for (int32_t y = clip.y0; y < clip.y1; ++y) {
        const int32_t sy = y - p.dy;
        const bool in = on_piece(s, kPwlPartBar, sx, sy) && pwl_has(screen(), sx, sy);
        uint32_t *row = out_row(y);
        const uint32_t colour = in ? in_row(sy)[sx] : 0;
        for (int32_t x = x0; x < clip.x1; ++x) {
            uint32_t rgb = 0;
            row[x] = s.dos_look && in && bar_ext != nullptr && bar_ext(x - p.dx, sy, &rgb) ? rgb
                                                                                           : colour;
        }
    }
}

// The white areas of a menu take the skin (a textured popup) and disabled
// grey text next to them turns dark; white text on the navy highlight stays.
void Compose::reskin(const DirtyRect &q_in, int32_t dx, int32_t dy, const DirtyRect &clip,
                     Skin mode) const {
    const DirtyRect q = pwl_and(q_in, screen());
    if (pwl_empty(q) || pwl_empty(clip)) return;
    const bool popup = mode == Skin::Popup;
    const bool own = g_pwl.menu_w > 0 && g_pwl.menu_h > 0;
    const uint32_t *tex = own ? g_pwl.menu_pixels : s.skin_pixels;
    const int32_t tw = own ? g_pwl.menu_w : s.skin_w, th = own ? g_pwl.menu_h : s.skin_h;
    const bool textured = popup && tw > 0 && th > 0;
    for (int32_t y = std::max(clip.y0, q.y0 + dy); y < std::min(clip.y1, q.y1 + dy); ++y) {
        const int32_t sy = y - dy;
        const uint32_t *in = in_row(sy);
        uint32_t *out = out_row(y);
        const uint32_t *tex_row =
            textured ? tex + static_cast<size_t>((sy - q.y0) % th) * tw : nullptr;
        for (int32_t x = q.x0; x < q.x1;) {
            const uint32_t c = in[x] & kRgbMask;
            int32_t e = x + 1;
            while (e < q.x1 && (in[e] & kRgbMask) == c) ++e;
            const bool white_left = x > q.x0 && (in[x - 1] & kRgbMask) == kMenuWhite;
            const bool white_end = e < q.x1 && (in[e] & kRgbMask) == kMenuWhite;
            if (c == kMenuGrey && textured && (white_left || white_end)) {
                const int32_t from = std::max(x + dx, clip.x0), to = std::min(e + dx, clip.x1);
                for (int32_t ox = from; ox < to; ++ox) {
                    if ((out[ox] & kRgbMask) != kMenuGrey) continue;
                    const int32_t sx = ox - dx;
                    out[ox] = ((sx + sy + q.y0 - q.x0) & 1) != 0 ? kGreyOdd : kGreyEven;
                }
            } else if (c == kMenuWhite) {
                const bool highlit = x > q.x0 && (in[x - 1] & kRgbMask) == kMenuNavy && e < q.x1 &&
                                     (in[e] & kRgbMask) == kMenuNavy;
                if (!highlit) {
                    const int32_t end = !popup && e == q.x1 ? clip.x1 : e + dx;
                    const int32_t from = std::max(x + dx, clip.x0), to = std::min(end, clip.x1);
                    for (int32_t ox = from; ox < to; ++ox) {
                        if ((out[ox] & kRgbMask) != kMenuWhite) continue;
                        out[ox] = textured ? tex_row[(ox - dx - q.x0) % tw] : s.skin_colour;
                    }
                }
            }
            x = e;
        }
    }
}

// A part whose place its copy fills completely: its pieces cover its source
// and no DOS box is cut out of it.
bool solid(const WindowlessScene &s, const WindowlessArrangement &a, int32_t part) {
    const ArrangedPart &p = a.parts[part];
    if (!p.on) return false;
    for (int32_t i = 0; i < a.float_count; ++i) {
        if (a.floats[i].dropped) return false;
    }
    int32_t n = 0;
    const DirtyRect *pieces = nullptr, *whole = nullptr;
    part_pieces(s, part, &n, &pieces, &whole);
    const DirtyRect &cover = n < 0 ? *whole : pieces[0];
    return (n < 0 || n == 1) && pwl_same(pwl_and(cover, p.src), p.src);
}

// Black where no solid part will draw: the same pixels as filling all of
// the rectangle first, without writing most of them twice.
void Compose::clear_uncovered(const DirtyRect &d) const {
    DirtyRect places[kPwlParts];
    int32_t n = 0;
    for (int32_t part = 0; part < kPwlParts; ++part) {
        if (!solid(s, a, part)) continue;
        const DirtyRect r = pwl_and(pwl_part_place(a, part), d);
        if (!pwl_empty(r)) places[n++] = r;
    }
    for (int32_t i = 1; i < n; ++i) {  // left to right
        for (int32_t j = i; j > 0 && places[j].x0 < places[j - 1].x0; --j)
            std::swap(places[j], places[j - 1]);
    }
    for (int32_t y = d.y0; y < d.y1; ++y) {
        uint32_t *row = out_row(y);
        int32_t x = d.x0;
        for (int32_t i = 0; i < n; ++i) {
            const DirtyRect &r = places[i];
            if (y < r.y0 || y >= r.y1) continue;
            if (r.x0 > x) std::fill(row + x, row + r.x0, 0u);
            x = std::max(x, r.x1);
        }
        if (x < d.x1) std::fill(row + x, row + d.x1, 0u);
    }
}

void Compose::run(const DirtyRect &d) const {
    clear_uncovered(d);
    for (int32_t part = 0; part < kPwlParts; ++part) {
        const ArrangedPart &p = a.parts[part];
        if (!p.on) continue;
        const DirtyRect clip = pwl_and(d, pwl_part_place(a, part));
        if (pwl_empty(clip)) continue;
        if (part == kPwlPartStatus && a.status_gap > 0) {
            stretched_status(clip);
            continue;
        }
        copy_part(part, p.src, p.dx, p.dy, clip);
        if (part != kPwlPartBar) continue;
        bar_extension(clip);
        if (s.windows_look) reskin(p.src, p.dx, p.dy, clip, Skin::Bar);
    }
    for (int32_t i = 0; i < a.float_count; ++i) {
        const ArrangedFloat &f = a.floats[i];
        copy(f.rect, f.dx, f.dy, d);
        if (!s.windows_look || pwl_empty(f.popup_rect)) continue;
        const DirtyRect q = pwl_and(f.popup_rect, screen());
        reskin(q, f.dx, f.dy, pwl_and(pwl_move(q, f.dx, f.dy), d), Skin::Popup);
    }
}

// Windowless display applies to a screen frame of the scene's size while
// the mode is on and arranged.
bool applies(const XrgbFrame *frame) {
    const PwlRun &r = g_pwl.run;
    return g_pwl.enabled && r.taken && r.arr.active && !r.arr.paused && frame != nullptr &&
           frame->pixels != nullptr && frame->width == r.scene.screen_w &&
           frame->height == r.scene.screen_h;
}

void ensure_composed() {
    XrgbFrame &c = g_pwl.run.composed;
    const WindowlessArrangement &a = g_pwl.run.arr;
    if (c.pixels != nullptr && c.width == a.width && c.height == a.height) return;
    present_frame_init(&c, a.width, a.height);
    g_pwl.run.full = 1;
}

// Undoes the status window's stretch for a screen row.
int32_t unstretch(const WindowlessArrangement &a, int32_t row) {
    if (a.status_gap <= 0 || row < a.status_split) return row;
    if (row - a.status_gap >= a.status_split) return row - a.status_gap;
    return a.status_split - kPwlBandRows + (row - a.status_split) % kPwlBandRows;
}

// A composed-frame point mapped through a part: the status window's
// stretch undone, the bar's column limited to its last.
void through_part(const WindowlessArrangement &a, int32_t part, int32_t x, int32_t y, int32_t *sx,
                  int32_t *sy) {
    const ArrangedPart &p = a.parts[part];
    *sx = x - p.dx;
    *sy = y - p.dy;
    if (part == kPwlPartStatus) *sy = unstretch(a, *sy);
    if (part == kPwlPartBar) *sx = std::min(*sx, p.src.x1 - 1);
}

int32_t distance(const DirtyRect &r, int32_t x, int32_t y) {
    const int32_t hx = x < r.x0 ? r.x0 - x : x >= r.x1 ? x - (r.x1 - 1) : 0;
    const int32_t hy = y < r.y0 ? r.y0 - y : y >= r.y1 ? y - (r.y1 - 1) : 0;
    return hx + hy;
}

// Steps 1 to 5 of the mapping: the screen point, its target and the result.
int32_t map_point(const WindowlessScene &s, const WindowlessArrangement &a, int32_t x, int32_t y,
                  int32_t captured, int32_t *sx, int32_t *sy, int32_t *id) {
    if (captured >= 0) {
        if (captured < kPwlTargetFloat && a.parts[captured].on) {
            through_part(a, captured, x, y, sx, sy);
            *id = captured;
            return 1;
        }
        if (captured >= kPwlTargetFloat && captured < kPwlTargetFloat + a.float_count) {
            const ArrangedFloat &f = a.floats[captured - kPwlTargetFloat];
            *sx = x - f.dx;
            *sy = y - f.dy;
            *id = captured;
            return 1;
        }
        if (captured == kPwlTargetBar && a.parts[kPwlPartBar].on) {
            through_part(a, kPwlPartBar, x, y, sx, sy);
            *id = captured;
            return 1;
        }
    }
    for (int32_t i = a.float_count - 1; i >= 0; --i) {
        const ArrangedFloat &f = a.floats[i];
        if (!pwl_has(pwl_move(f.rect, f.dx, f.dy), x, y)) continue;
        *sx = x - f.dx;
        *sy = y - f.dy;
        *id = kPwlTargetFloat + i;
        return 1;
    }
    for (const int32_t part : {kPwlPartMap, kPwlPartWorld, kPwlPartStatus}) {
        if (!a.parts[part].on || !pwl_has(pwl_part_place(a, part), x, y)) continue;
        through_part(a, part, x, y, sx, sy);
        if (!on_piece(s, part, *sx, *sy)) return 0;
        *id = part;
        return 1;
    }
    const ArrangedPart &bar = a.parts[kPwlPartBar];
    if (bar.on && pwl_has(pwl_part_place(a, kPwlPartBar), x, y)) {
        through_part(a, kPwlPartBar, x, y, sx, sy);
        if (!on_piece(s, kPwlPartBar, *sx, *sy)) return 0;
        *id = kPwlTargetBar;
        return 1;
    }
    // In no part: the nearest part's closest point, not a hit.
    int32_t best = -1, best_d = 0;
    for (int32_t part = 0; part < kPwlParts; ++part) {
        if (!a.parts[part].on) continue;
        const int32_t dist = distance(pwl_part_place(a, part), x, y);
        if (best < 0 || dist < best_d) best = part, best_d = dist;
    }
    if (best < 0) {
        *sx = x;
        *sy = y;
        return 0;
    }
    const DirtyRect r = pwl_part_place(a, best);
    through_part(a, best, std::clamp(x, r.x0, r.x1 - 1), std::clamp(y, r.y0, r.y1 - 1), sx, sy);
    return 0;
}

}  // namespace
}  // namespace pwl_compose_cpp

// ---- Damage ------------------------------------------------------------------------------

DirtyRect pwl_part_place(const WindowlessArrangement &a, int32_t part) {
    const ArrangedPart &p = a.parts[part];
    if (!p.on) return DirtyRect{};
    DirtyRect r = pwl_move(p.src, p.dx, p.dy);
    if (part == kPwlPartBar) r.x0 = 0, r.x1 = a.width;
    if (part == kPwlPartStatus) r.y1 += a.status_gap;
    return r;
}

void pwl_damage_through(const WindowlessArrangement &a, int32_t part, const DirtyRect &r,
                        DirtyRect *acc) {
    const ArrangedPart &p = a.parts[part];
    if (!p.on) return;
    const DirtyRect in = pwl_and(r, p.src);
    if (pwl_empty(in)) return;
    if (part == kPwlPartStatus && a.status_gap > 0) {
        const int32_t split = a.status_split, gap = a.status_gap;
        const DirtyRect above = pwl_and(in, DirtyRect{in.x0, in.y0, in.x1, split});
        const DirtyRect below = pwl_and(in, DirtyRect{in.x0, split, in.x1, in.y1});
        if (!pwl_empty(above)) present_rect_union(acc, pwl_move(above, p.dx, p.dy));
        if (!pwl_empty(below)) present_rect_union(acc, pwl_move(below, p.dx, p.dy + gap));
        if (in.y0 < split && in.y1 > split - kPwlBandRows)
            present_rect_union(
                acc, DirtyRect{in.x0 + p.dx, split + p.dy, in.x1 + p.dx, split + p.dy + gap});
        return;
    }
    DirtyRect moved = pwl_move(in, p.dx, p.dy);
    // The bar's re-skinning treats each row as runs of one colour, and how a
    // run is drawn depends on the pixels at both its ends, and a run that
    // reaches the bar's end runs on to the frame's edge: a damaged row of
    // the bar is redrawn whole.
    if (part == kPwlPartBar) moved.x0 = 0, moved.x1 = a.width;
    present_rect_union(acc, moved);
}

// ---- Frames ------------------------------------------------------------------------------

XrgbFrame *pwl_frame(XrgbFrame *frame, DirtyRect *damage) {
    using namespace pwl_compose_cpp;
    PwlRun &run = g_pwl.run;
    if (!applies(frame)) {
        run.showing = 0;
        return frame;
    }
    ensure_composed();
    const WindowlessArrangement &a = run.arr;
    XrgbFrame &c = run.composed;
    DirtyRect d = pwl_size_rect(c.width, c.height);
    if (run.showing && run.source == frame && run.source_pixels == frame->pixels && !run.full) {
        d = run.damage;
        DirtyRect fd = damage != nullptr ? *damage : DirtyRect{};
        present_rect_clip(&fd, frame->width, frame->height);
        if (!pwl_empty(fd)) {
            for (int32_t p = 0; p < kPwlParts; ++p) pwl_damage_through(a, p, fd, &d);
            for (int32_t i = 0; i < a.float_count; ++i) {
                const ArrangedFloat &f = a.floats[i];
                const DirtyRect under = pwl_and(fd, f.rect);
                if (!pwl_empty(under)) present_rect_union(&d, pwl_move(under, f.dx, f.dy));
                // A re-skinned popup's damaged rows are redrawn across it,
                // for the runs that reach past the damage (as for the bar).
                const DirtyRect rows = pwl_and(fd, f.popup_rect);
                if (!pwl_empty(rows))
                    present_rect_union(
                        &d, pwl_move(DirtyRect{f.popup_rect.x0, rows.y0, f.popup_rect.x1, rows.y1},
                                     f.dx, f.dy));
            }
        }
        present_rect_clip(&d, c.width, c.height);
    }
    if (!pwl_empty(d)) Compose{*frame, c, run.scene, a}.run(d);
    run.full = 0;
    run.damage = DirtyRect{};
    run.source = frame;
    run.source_pixels = frame->pixels;
    run.showing = 1;
    if (damage != nullptr) *damage = pwl_norm(d);
    c.damage = DirtyRect{};
    return &c;
}

XrgbFrame *pwl_peek(XrgbFrame *frame) {
    using namespace pwl_compose_cpp;
    if (!applies(frame)) {
        g_pwl.run.showing = 0;
        return frame;
    }
    ensure_composed();
    g_pwl.run.showing = 1;
    return &g_pwl.run.composed;
}

int32_t pwl_showing() {
    return g_pwl.run.showing;
}

// ---- The menu picture ----------------------------------------------------------------------

int32_t pwl_menu_png(const uint8_t *png, int32_t length) {
    if (g_pwl.menu_w > 0) {
        g_pwl.menu_w = g_pwl.menu_h = 0;
        g_pwl.run.full = 1;
    }
    if (png == nullptr || length <= 0) return 0;
    PngImage img{};
    if (png_decode(png, static_cast<size_t>(length), kPwlMenuPngMax, &img, nullptr, 0) != 0)
        return 0;
    if (img.width % kPwlMenuReduce != 0 || img.height % kPwlMenuReduce != 0) {
        png_free(&img);
        return 0;
    }
    const int32_t w = img.width / kPwlMenuReduce, h = img.height / kPwlMenuReduce;
    constexpr uint32_t kCells = kPwlMenuReduce * kPwlMenuReduce;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t sum[3] = {};
            for (int32_t j = 0; j < kPwlMenuReduce; ++j) {
                const uint32_t *row = img.pixels +
                                      static_cast<size_t>(y * kPwlMenuReduce + j) * img.width +
                                      x * kPwlMenuReduce;
                for (int32_t i = 0; i < kPwlMenuReduce; ++i) {
                    sum[0] += row[i] >> 16 & 0xFF;
                    sum[1] += row[i] >> 8 & 0xFF;
                    sum[2] += row[i] & 0xFF;
                }
            }
            const auto mean = [](uint32_t v) { return (v + kCells / 2) / kCells; };
            g_pwl.menu_pixels[y * w + x] = mean(sum[0]) << 16 | mean(sum[1]) << 8 | mean(sum[2]);
        }
    }
    png_free(&img);
    g_pwl.menu_w = w;
    g_pwl.menu_h = h;
    g_pwl.run.full = 1;
    return 1;
}

int32_t pwl_menu_image(int32_t *width, int32_t *height) {
    if (width != nullptr) *width = g_pwl.menu_w;
    if (height != nullptr) *height = g_pwl.menu_h;
    return g_pwl.menu_w > 0 ? 1 : 0;
}

// ---- The pointer -------------------------------------------------------------------------

int32_t pwl_point(int32_t x, int32_t y, int32_t captured, int32_t *out_x, int32_t *out_y,
                  int32_t *out_target) {
    using namespace pwl_compose_cpp;
    const WindowlessScene &s = g_pwl.run.scene;
    int32_t sx = x, sy = y, id = -1;
    const int32_t hit = map_point(s, g_pwl.run.arr, x, y, captured, &sx, &sy, &id);
    if (out_x != nullptr) *out_x = std::clamp(sx, 0, std::max(s.screen_w - 1, 0));
    if (out_y != nullptr) *out_y = std::clamp(sy, 0, std::max(s.screen_h - 1, 0));
    if (out_target != nullptr) *out_target = id;
    return hit;
}
