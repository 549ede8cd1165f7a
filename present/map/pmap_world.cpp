/*
 * Keeps two pictures of the whole world, one for each style, and redraws just the squares whose
 * content has changed. A rebuild records what a square would show, compares that record with the
 * one last drawn, adds the squares touched by label changes, draws the marked squares and passes
 * them on as damage to the layer. A new snapshot generation starts a rebuild; the Windows style
 * also rebuilds when its tile pictures change. The state sits in one module created on first use,
 * and the pixel readers return 0 or null until a complete picture has been drawn.
 */
#include "present/map/pmap_world.h"

#include <algorithm>
#include <cstring>

#include "present/dos/dos_assets.h"
#include "present/dos/dos_surface.h"
#include "present/map/pmap_game.h"
#include "present/map/pmap_standins.h"
#include "present/map/pmap_state.h"
#include "present/map/pmap_win.h"

namespace {

constexpr int32_t kDosCell = 16;
constexpr int32_t kDosW = kPmapColumns * kDosCell;  // 1,280
constexpr int32_t kDosH = kPmapRows * kDosCell;     // 800
constexpr int32_t kDescBytes = 20;

// The descriptor of one square as the Windows-style canvas last drew it.
struct Desc {
    uint32_t key;
    uint16_t terrain;
    uint8_t hidden, unseen, city, owner, size, city_bits, colour, unit_nation, unit_type,
        unit_flags, unit_bits;
    // Named filler: 4 + 2 + 11 bytes make 17, and these three bring the record to 20. Descriptors
    // are compared with memcmp, so a byte left unset would make equal squares look different.
    uint8_t zero[3];
};
static_assert(sizeof(Desc) == kDescBytes, "a square's descriptor is 20 bytes");

// A city's name with its square and the pixels it covers; x1 and y1 are exclusive. The x extent is
// not wrapped, so it may start below 0 or end beyond the world's width; the code that uses it
// handles the seam.
struct Label {
    int16_t x = 0, y = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // canvas pixels (y only for the DOS style)
    char name[kSnapNameMax + 1] = {};
};

struct Labels {
    Label at[kWorldLabelsMax];
    int32_t count = 0;
};

// For both styles, tried means that a rebuild was begun for the recorded generation, and valid
// that the picture is complete. They differ when the canvas cannot be allocated: tried then stops
// a new attempt until the snapshot or the tile pictures change.
struct WorldModule {
    HostPtr<uint8_t[]> canvas;
    int32_t valid = 0, tried = 0;
    uint32_t generation = 0;
    uint32_t res_count = 0;
    Desc next[kPmapSquares] = {};
    Desc last[kPmapSquares] = {};
    uint8_t dirty[kPmapSquares] = {};
    Labels labels_new, labels_last;
    // The DOS style.
    DosSurface dos;
    int32_t dos_valid = 0, dos_tried = 0;
    uint32_t dos_generation = 0;
    uint8_t dos_key_new[kPmapSquares][kPmapDosKeyBytes] = {};
    uint8_t dos_key_last[kPmapSquares][kPmapDosKeyBytes] = {};
    uint8_t dos_dirty[kPmapSquares] = {};
    Labels dos_labels_new, dos_labels_last;
};
HostPtr<WorldModule> g_world_p;

// Creates the module on first use, so after pmap_world_free the next call starts with an empty
// one. A reference taken before that free must not be used after it.
WorldModule &world() {
    if (!g_world_p) g_world_p = host_new<WorldModule>();
    return *g_world_p;
}

// Squares are stored column by column: with 50 rows, square (3, 7) has index 157. The snapshot's
// visibility query takes the same index, so the order cannot be changed here alone.
int32_t index_of(int32_t x, int32_t y) {
    return x * kPmapRows + y;
}
// The remainder of a negative number is negative in C++, hence the second step: -1 gives -1, then
// 79.
int32_t wrap80(int32_t x) {
    return ((x % kPmapColumns) + kPmapColumns) % kPmapColumns;
}
// Rounds down where plain division would round toward zero. A label starting at pixel -5 must
// count as column -1, which wraps to 79, and not as column 0.
int32_t floordiv(int32_t a, int32_t b) {
    return static_cast<int32_t>(pmap_fdiv(a, b));
}

// Is a city shown on the square (the canvas's rule)? Its slot, else -1.
int32_t shown_city(PmapSource *s, int32_t x, int32_t y, int32_t *size) {
    if (!(mw_known(s, x, y) & kPgImpCity) || s->draw_mode != 0) return -1;
    const int32_t ci = mw_city_at(s, x, y);
    if (ci < 0) return -1;
    const uint8_t *c = s->city(s, ci);
    // The owner byte is read as signed, so 0xFF becomes -1 and fails the range check.
    const int32_t owner = static_cast<int8_t>(c[kPgCityOwner]);
    if (owner < 0 || owner > 7) return -1;
    // Another nation's city with no known size is treated as not shown. The human's own city
    // reports its real size below, a foreign one the size last known, which may differ from the
    // real one.
    if (owner != s->human && c[kPgCityKnownSize] == 0) return -1;
    if (size != nullptr)
        *size = owner == s->human ? static_cast<uint8_t>(c[kPgCitySizeField]) : c[kPgCityKnownSize];
    return ci;
}

void describe(PmapSource *s, int32_t x, int32_t y, Desc *d) {
    *d = Desc{};
    const uint8_t vis = s->vis(s, index_of(x, y));
    // A hidden square keeps zeros in its other fields, so changes beneath it cause no redraw.
    if (!(vis & s->viewer)) {
        d->hidden = 1;
        return;
    }
    d->key = mw_key(s, x, y);
    d->terrain = static_cast<uint16_t>(mw_terrain(s, x, y));
    if (s->draw_mode != 2) {
        const uint8_t bit = static_cast<uint8_t>(1u << (s->human % 16));
        // Directions 1, 3, 5 and 7 set bits 0 to 3 of unseen. A neighbour coming into sight
        // therefore redraws this square too, although nothing on it has changed. The column wraps
        // so that squares on both sides of the seam see each other.
        for (int32_t k = 0, dir = 1; k < 4; ++k, dir += 2) {
            const int32_t nx = wrap80(x + s->dir_x[dir]), ny = y + s->dir_y[dir];
            if (!(s->vis(s, nx * kPmapRows + ny) & bit)) d->unseen |= static_cast<uint8_t>(1u << k);
        }
    }
    int32_t size = 0;
    const int32_t ci = shown_city(s, x, y, &size);
    if (ci >= 0) {
        const uint8_t *c = s->city(s, ci);
        d->city = 1;
        d->owner = c[kPgCityOwner];
        d->size = static_cast<uint8_t>(size);
        int32_t n = -1;
        const bool occupied = mw_unit_at(s, x, y, &n) >= 0 || c[kPgCityStored] != kPgNone;
        // Bit 1 is set both for a unit standing on the square and for one stored in the city, so
        // going from one to the other leaves the record as it was.
        d->city_bits = static_cast<uint8_t>((c[kPgCityStatus] & 1) | (occupied ? 2 : 0) |
                                            ((c[0] & 0x80) ? 4 : 0));
        d->colour = pmap_res.light[d->owner & 7];
    }
    int32_t n = -1;
    const int32_t u = mw_top_unit(s, x, y, &n);
    if (u >= 0) {
        const uint8_t *r = s->unit(s, n, u);
        // Stored as nation + 1, so that 0 can mean no unit and a unit of nation 0 still differs
        // from an empty square.
        d->unit_nation = static_cast<uint8_t>(n + 1);
        d->unit_type = r[kPgUnitType];
        d->unit_flags = r[kPgUnitFlags];
        // Records that a goto is set, not where it leads, so a new destination alone causes no
        // redraw. Bit 1 tells that another unit is linked to this one.
        d->unit_bits = static_cast<uint8_t>((n == s->human && r[kPgUnitGotoX] != kPgNone ? 1 : 0) |
                                            (r[kPgUnitNext] != kPgNone ? 2 : 0));
    }
}

void collect_labels(PmapSource *s, Labels *out) {
    out->count = 0;
    if (s->draw_mode != 0) return;
    for (int32_t x = 0; x < kPmapColumns; ++x)
        for (int32_t y = 0; y < kPmapRows; ++y) {
            if (!(mw_known(s, x, y) & kPgImpCity)) continue;
            const int32_t ci = mw_city_at(s, x, y);
            if (ci < 0) continue;
            const uint8_t *c = s->city(s, ci);
            if (static_cast<int8_t>(c[kPgCityOwner]) != s->human && c[kPgCityKnownSize] == 0)
                continue;
            // Cities are taken column by column from x = 0, so once the list is full the cities in
            // higher columns go without a label.
            if (out->count >= kWorldLabelsMax) return;
            Label &l = out->at[out->count++];
            l = Label{};
            l.x = static_cast<int16_t>(x);
            l.y = static_cast<int16_t>(y);
            // strncpy adds no terminator to a name that fills the limit. The array is one byte
            // longer and was cleared just above, so the text still ends in a zero.
            std::strncpy(l.name, s->name(s, c[kPgCityNameIndex]), kSnapNameMax);
        }
}

// A city renamed on the same square is no twin: it counts as one label gone and another added.
bool twin(const Label &a, const Label &b) {
    return a.x == b.x && a.y == b.y && std::strcmp(a.name, b.name) == 0;
}
bool same_extent(const Label &a, const Label &b) {
    return a.x0 == b.x0 && a.x1 == b.x1 && a.y0 == b.y0 && a.y1 == b.y1;
}

// Marks dirty the squares a Windows-style label covers: the row below its city.
void mark_win(const Label &l, uint8_t *dirty) {
    // A city in the last row has no row below it, so its label marks nothing.
    const int32_t row = l.y + 1;
    if (row >= kPmapRows) return;
    // For a narrow name at column 2 the extent is -70 to 230, so columns -3 to 7 are marked, the
    // first three of them wrapping to 77, 78 and 79.
    for (int32_t c = floordiv(l.x0, kPmapSquare); c <= floordiv(l.x1 - 1, kPmapSquare); ++c)
        dirty[index_of(wrap80(c), row)] = 1;
}
// Here the rows come from the measured extent and not from the city's row. An extent of zeros
// marks nothing, because its last column, floor(-1 / 16) = -1, lies before its first.
void mark_dos(const Label &l, uint8_t *dirty) {
    for (int32_t r = l.y0 / kDosCell; r <= (l.y1 - 1) / kDosCell; ++r) {
        if (r < 0 || r >= kPmapRows) continue;
        for (int32_t c = floordiv(l.x0, kDosCell); c <= floordiv(l.x1 - 1, kDosCell); ++c)
            dirty[index_of(wrap80(c), r)] = 1;
    }
}

// Marks the area of new and changed labels and also the former area of changed and vanished ones;
// without the latter, old text would stay on the canvas. Labels equal in square, name and extent
// mark nothing.
template <typename Mark>
void label_changes(const Labels &nw, const Labels &old, uint8_t *dirty, Mark mark) {
    for (int32_t i = 0; i < nw.count; ++i) {
        const Label *t = nullptr;
        for (int32_t j = 0; j < old.count && t == nullptr; ++j)
            if (twin(nw.at[i], old.at[j])) t = &old.at[j];
        if (t == nullptr || !same_extent(*t, nw.at[i])) mark(nw.at[i], dirty);
        if (t != nullptr && !same_extent(*t, nw.at[i])) mark(*t, dirty);
    }
    for (int32_t j = 0; j < old.count; ++j) {
        bool found = false;
        for (int32_t i = 0; i < nw.count && !found; ++i) found = twin(nw.at[i], old.at[j]);
        if (!found) mark(old.at[j], dirty);
    }
}

// Damages the layer over the drawn squares (each copy across the seam that
// the picture shows).
void damage_squares(const uint8_t *dirty, int32_t drawn, int32_t cell) {
    // Beyond this many squares one full damage replaces the long list of small rectangles.
    if (drawn > kWorldDamageSquaresMax) {
        pmap_layer_damage_all(0);
        return;
    }
    const PmapGeometry &g = pmap_g.geo;
    if (!g.valid) return;
    for (int32_t x = 0; x < kPmapColumns; ++x)
        for (int32_t y = 0; y < kPmapRows; ++y) {
            if (!dirty[index_of(x, y)]) continue;
            const int32_t wx = x * kPmapSquare;
            // The floor may start one copy too early, which the skip below catches. With g.ox =
            // 2500 and wx = 0 it gives k = 0, whose square ends at 32 and is skipped; k = 1 puts
            // the square at 2560.
            const int32_t k0 = floordiv(g.ox - wx - kPmapSquare + 1, kPmapWorldW);
            for (int32_t k = k0; wx + k * kPmapWorldW < g.ox + g.sw; ++k) {
                const int32_t at = wx + k * kPmapWorldW;
                if (at + kPmapSquare <= g.ox) continue;
                pmap_layer_damage_world(at, y * kPmapSquare, at + kPmapSquare,
                                        (y + 1) * kPmapSquare);
            }
        }
    (void)cell;
}

void rebuild_win() {
    WorldModule &w = world();
    const uint64_t t0 = pmap_wall_us();
    // Has to come before the generation test: new tile pictures must redraw the canvas even when
    // the snapshot is the same.
    const int32_t loaded = mw_res_load();
    bool forced = loaded || w.res_count != pmap_g.n.world_res;
    const PmapSnapshot *snap = pmap_snap_latest();
    if (!forced && w.tried && w.generation == snap->generation) return;
    w.generation = snap->generation;
    w.tried = 1;
    w.res_count = pmap_g.n.world_res;
    if (!w.canvas) {
        w.canvas = host_new_array<uint8_t>(static_cast<uint64_t>(kPmapWorldW) * kPmapWorldH);
        if (!w.canvas) {
            ++pmap_g.n.map_no_memory;
            return;
        }
    }
    // Without a complete picture the last descriptors describe nothing on the canvas, so comparing
    // with them would leave squares undrawn.
    if (!w.valid) forced = true;
    PmapSource src;
    pmap_src_snap(&src, snap);
    std::memset(w.dirty, 0, sizeof w.dirty);
    for (int32_t x = 0; x < kPmapColumns; ++x)
        for (int32_t y = 0; y < kPmapRows; ++y) {
            const int32_t i = index_of(x, y);
            describe(&src, x, y, &w.next[i]);
            if (forced || std::memcmp(&w.next[i], &w.last[i], kDescBytes) != 0) w.dirty[i] = 1;
        }
    collect_labels(&src, &w.labels_new);
    for (int32_t i = 0; i < w.labels_new.count; ++i) {
        Label &l = w.labels_new.at[i];
        const int32_t tw = mw_text_width(l.name);
        const int32_t e = l.x * kPmapSquare;
        // A narrow name covers its whole box, e - 134 to e + 166. A name 320 pixels wide starts at
        // e - 10 - 134 = e - 144 and ends at e + 178, two pixels past its text.
        if (tw <= kMwLabelNarrow) {
            l.x0 = e - kMwLabelLeft;
            l.x1 = e + kMwLabelRight;
        } else {
            l.x0 = e + (kMwLabelBoxW - tw) / 2 - kMwLabelLeft;
            l.x1 = std::max(e + kMwLabelRight, l.x0 + tw + 2);
        }
    }
    if (!forced && (w.labels_new.count > 0 || w.labels_last.count > 0))
        label_changes(w.labels_new, w.labels_last, w.dirty, mark_win);
    if (forced) std::memset(w.dirty, 1, sizeof w.dirty);
    // The new state becomes the last one before drawing starts, and the loop below reads it from
    // there.
    std::memcpy(w.last, w.next, sizeof w.last);
    w.labels_last = w.labels_new;
    const DrawSurface surf{w.canvas.get(), kPmapWorldW, kPmapWorldH, kPmapWorldW, 0};
    int32_t drawn = 0;
    for (int32_t x = 0; x < kPmapColumns; ++x)
        for (int32_t y = 0; y < kPmapRows; ++y) {
            if (!w.dirty[index_of(x, y)]) continue;
            ++drawn;
            const int32_t px = x * kPmapSquare, py = y * kPmapSquare;
            if (w.last[index_of(x, y)].hidden) {
                for (int32_t r = 0; r < kPmapSquare; ++r)
                    std::memset(w.canvas.get() + static_cast<int64_t>(py + r) * kPmapWorldW + px, 0,
                                kPmapSquare);
            } else {
                mw_square(&src, x, y, &surf, px, py);
            }
            // A label spans several squares, of which perhaps one is dirty. Clipping to the square
            // draws just its slice and keeps text from being painted twice on clean neighbours.
            const W16Rect clip{static_cast<int16_t>(px), static_cast<int16_t>(py),
                               static_cast<int16_t>(px + kPmapSquare),
                               static_cast<int16_t>(py + kPmapSquare)};
            for (int32_t i = 0; i < w.labels_last.count; ++i) {
                const Label &l = w.labels_last.at[i];
                if (l.y != y - 1) continue;
                // Tries the label one world to the left and to the right as well. A city at column
                // 0 has a label from -134 to 166; shifted by 2,560 it starts at 2426 and so
                // reaches the squares at the east end.
                for (int32_t k = -1; k <= 1; ++k) {
                    const int32_t shift = k * kPmapWorldW;
                    if (l.x1 + shift <= px || l.x0 + shift >= px + kPmapSquare) continue;
                    mw_label(l.name, l.x * kPmapSquare + shift, l.y * kPmapSquare, &surf, clip);
                }
            }
        }
    w.valid = 1;
    const uint64_t t1 = pmap_wall_us();
    const uint64_t us = t1 > t0 ? t1 - t0 : 0;
    pmap_g.n.world_us += us;
    pmap_g.n.world_max_us = std::max(pmap_g.n.world_max_us, us);
    ++pmap_g.n.world_updates;
    pmap_g.n.world_squares += static_cast<uint32_t>(drawn);
    // The layer needs damage from this canvas just when it was last drawn in the Windows style.
    if (pmap_g.drawn_profile == 0) damage_squares(w.dirty, drawn, kPmapSquare);
}

// Works like rebuild_win but depends on the snapshot alone; world_dos_render decides which squares
// to redraw.
void rebuild_dos() {
    WorldModule &w = world();
    const PmapSnapshot *snap = pmap_snap_latest();
    if (w.dos_tried && w.dos_generation == snap->generation) return;
    const uint64_t t0 = pmap_wall_us();
    w.dos_tried = 1;
    w.dos_generation = snap->generation;
    PmapSource src;
    pmap_src_snap(&src, snap);
    const int32_t n = world_dos_render(&src, 0);
    const uint64_t t1 = pmap_wall_us();
    pmap_g.n.world_dos_us += t1 > t0 ? t1 - t0 : 0;
    ++pmap_g.n.world_dos_updates;
    pmap_g.n.world_dos_squares += static_cast<uint32_t>(n);
    if (pmap_g.drawn_profile == 1) damage_squares(w.dos_dirty, n, kDosCell);
}

}  // namespace

void pmap_world_update() {
    pmap_world_update_prof(pmap_layer_profile());
}

void pmap_world_update_prof(int32_t profile) {
    // Nothing is rebuilt at level 0 or above. The canvas then falls behind, and the generation
    // test brings it up to date on the first update at a negative level.
    if (!pmap_g.ready || pmap_g.level >= 0) return;
    if (profile == 1) {
        if (pdos_assets_status() == 0) rebuild_dos();
        return;
    }
    rebuild_win();
}

// Compares generations and draws nothing. A change of the tile pictures alone is not reported
// here; rebuild_win finds it.
int32_t pmap_world_stale() {
    if (!pmap_g.ready || pmap_g.level >= 0) return 0;
    const WorldModule &w = world();
    const uint32_t gen = pmap_snap_latest()->generation;
    if (pmap_layer_profile() == 1)
        return pdos_assets_status() == 0 && (!w.dos_tried || w.dos_generation != gen) ? 1 : 0;
    return !w.tried || w.generation != gen ? 1 : 0;
}

// The caller must keep x within 0 to 2,559 and y within 0 to 1,599, since neither is checked or
// wrapped.
uint8_t pmap_ring_px(int32_t x, int32_t y) {
    const WorldModule &w = world();
    if (!w.canvas || !w.valid) return 0;
    return w.canvas[static_cast<int64_t>(y) * kPmapWorldW + x];
}

uint8_t pmap_ring_px_dos(int32_t x, int32_t y) {
    const WorldModule &w = world();
    if (!w.dos.pixels || !w.dos_valid) return 0;
    // Takes the same world pixels as pmap_ring_px, two to each DOS pixel: (2559, 1599) reads
    // (1279, 799).
    return w.dos.pixels[static_cast<int64_t>(y / 2) * w.dos.pitch + x / 2];
}

const uint8_t *pmap_world_canvas() {
    const WorldModule &w = world();
    return w.canvas && w.valid ? w.canvas.get() : nullptr;
}

void pmap_bench_world_canvas(const uint8_t *pixels) {
    WorldModule &w = world();
    const uint64_t bytes = static_cast<uint64_t>(kPmapWorldW) * kPmapWorldH;
    if (!w.canvas) w.canvas = host_new_array<uint8_t>(bytes);
    if (!w.canvas) return;
    std::memcpy(w.canvas.get(), pixels, bytes);
    w.valid = 1;
    // With the generation and tile count below, this makes rebuild_win return early, so the given
    // pixels stay until one of them changes.
    w.tried = 1;
    w.generation = pmap_snap_latest()->generation;
    w.res_count = pmap_g.n.world_res;
}

void pmap_world_free() {
    if (g_world_p) pdos_surf_free(&g_world_p->dos);
    g_world_p.reset();
    mw_res_free();
}

int32_t world_dos_render(PmapSource *src, int32_t full) {
    WorldModule &w = world();
    if (!w.dos.pixels) {
        pdos_surf_init(&w.dos, kDosW, kDosH, 0);
        w.dos_valid = 0;
    }
    // Until a first render is complete the stored keys match no drawn picture, so the whole world
    // is drawn whatever the caller asked for.
    const bool forced = full == 1 || !w.dos_valid;
    std::memset(w.dos_dirty, 0, sizeof w.dos_dirty);
    for (int32_t x = 0; x < kPmapColumns; ++x)
        for (int32_t y = 0; y < kPmapRows; ++y) {
            const int32_t i = index_of(x, y);
            pmap_dos_key(src, x, y, w.dos_key_new[i]);
            if (forced || std::memcmp(w.dos_key_new[i], w.dos_key_last[i], kPmapDosKeyBytes) != 0)
                w.dos_dirty[i] = 1;
        }
    collect_labels(src, &w.dos_labels_new);
    for (int32_t i = 0; i < w.dos_labels_new.count; ++i) {
        Label &l = w.dos_labels_new.at[i];
        DirtyRect r{};
        // With no surface to draw on, this call serves to measure: the label's extent comes back
        // in r.
        pmap_dos_ring_label(l.name, l.x * kDosCell, l.y * kDosCell, nullptr, DirtyRect{}, &r);
        l.x0 = r.x0;
        l.y0 = r.y0;
        l.x1 = r.x1;
        l.y1 = r.y1;
    }
    if (!forced) {
        label_changes(w.dos_labels_new, w.dos_labels_last, w.dos_dirty, mark_dos);
    } else {
        std::memset(w.dos_dirty, 1, sizeof w.dos_dirty);
    }
    std::memcpy(w.dos_key_last, w.dos_key_new, sizeof w.dos_key_last);
    w.dos_labels_last = w.dos_labels_new;
    int32_t count = 0;
    for (int32_t x = 0; x < kPmapColumns; ++x)
        for (int32_t y = 0; y < kPmapRows; ++y) {
            const int32_t i = index_of(x, y);
            if (!w.dos_dirty[i]) continue;
            const int32_t px = x * kDosCell, py = y * kDosCell;
            const DirtyRect clip{px, py, px + kDosCell, py + kDosCell};
            for (int32_t r = 0; r < kDosCell; ++r)
                std::memset(w.dos.pixels.get() + static_cast<int64_t>(py + r) * w.dos.pitch + px, 0,
                            kDosCell);
            // A nonzero first key byte leaves the square as cleared above. The clearing is needed
            // for drawn squares too, so that no old label text remains.
            if (!w.dos_key_last[i][0]) pmap_dos_ring_square(src, x, y, &w.dos, px, py, clip);
            for (int32_t k = 0; k < w.dos_labels_last.count; ++k) {
                const Label &l = w.dos_labels_last.at[k];
                for (int32_t s = -1; s <= 1; ++s) {
                    const int32_t shift = s * kDosW;
                    // Unlike the Windows loop, this also tests the rows, because a DOS label's
                    // height is measured.
                    if (l.x1 + shift <= clip.x0 || l.x0 + shift >= clip.x1 || l.y1 <= clip.y0 ||
                        l.y0 >= clip.y1)
                        continue;
                    DirtyRect r{};
                    pmap_dos_ring_label(l.name, l.x * kDosCell + shift, l.y * kDosCell, &w.dos,
                                        clip, &r);
                }
            }
            ++count;
        }
    w.dos_valid = 1;
    return count;
}

void pmap_test_world_dos(PmapSource *source) {
    world_dos_render(source, 1);
    world().dos_tried = 1;
    world().dos_generation = pmap_snap_latest()->generation;
}
