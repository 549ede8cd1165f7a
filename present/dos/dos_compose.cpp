#include "present/dos/dos_compose.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_standins.h"

// Composition is incremental. Every change is recorded as a damaged
// rectangle on the frame it shows on: the N damage (page 0, the N palette,
// layer-1 elements) and the A damage (layer-2 elements) plus the core
// damage (the core frame). A frame call converts or recomposes only the
// damaged rectangle and adds it to the rectangle it reports, so that the
// frame always equals one composed from scratch, except under hold
// rectangles, where the A frame keeps what it showed.

namespace dos_compose_cpp {
namespace {

constexpr DirtyRect kNScreen{0, 0, kDosScreenW, kDosScreenH};
constexpr int64_t kNoGeneration = -1;

// An element of the table with the palette generation it was last drawn
// with and the frame area it was last given. The area is kept because the
// owner may resize the surface in place before setting the element again:
// the old area is where the element was drawn, not what its surface says now.
struct Slot {
    ComposeElement e;
    int64_t cached_generation = kNoGeneration;
    DirtyRect area;
};

struct Compose {
    bool ready = false;
    DosMachine mn;
    DosMachine ma;
    PlayCycler play;
    Slot slots[kComposeMaxElements];
    int32_t count = 0;
    DirtyRect n_damage, a_damage, core_damage;
    DirtyRect n_reported, a_reported;
    XrgbFrame n_frame;
    uint8_t n_rgb[kDosDacBytes] = {};
    int64_t n_rgb_generation = kNoGeneration;
    XrgbFrame a_frame;
    int64_t a_play_generation = kNoGeneration;
    bool a_full = true;
    DirtyRect holds[kComposeMaxHolds];
    int32_t hold_count = 0;
    DirtyRect held;
    const XrgbFrame *core_source = nullptr;
    const XrgbFrame *last_core = nullptr;
    bool started = false;
    uint32_t n_page0_generation = 0;
    int32_t wover = 0;
    uint8_t indexed[kDosScreenBytes] = {};
};
Compose g_c;

void reset_all(Compose &c);

// The state, made on first use.
Compose &cs() {
    if (!g_c.ready) reset_all(g_c);
    return g_c;
}

int32_t sat32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The frame rectangle the element's surface covers.
DirtyRect elem_area(const ComposeElement &e) {
    if (e.surface == nullptr) return DirtyRect{};
    return DirtyRect{e.x, e.y, sat32(int64_t{e.x} + int64_t{e.surface->width} * e.scale),
                     sat32(int64_t{e.y} + int64_t{e.surface->height} * e.scale)};
}

// A rectangle of surface pixels in frame coordinates.
DirtyRect surface_to_frame(const ComposeElement &e, DirtyRect r) {
    if (present_rect_empty(r)) return DirtyRect{};
    return DirtyRect{sat32(int64_t{e.x} + int64_t{r.x0} * e.scale),
                     sat32(int64_t{e.y} + int64_t{r.y0} * e.scale),
                     sat32(int64_t{e.x} + int64_t{r.x1} * e.scale),
                     sat32(int64_t{e.y} + int64_t{r.y1} * e.scale)};
}

DirtyRect intersect(DirtyRect a, DirtyRect b) {
    return DirtyRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                     std::min(a.y1, b.y1)};
}

bool same_rect(const DirtyRect &a, const DirtyRect &b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

void damage_layer(Compose &c, uint8_t layer, DirtyRect r) {
    present_rect_union(layer == kComposeLayerN ? &c.n_damage : &c.a_damage, r);
}

bool has_layer(const Compose &c, uint8_t layer) {
    for (int32_t i = 0; i < c.count; ++i)
        if (c.slots[i].e.layer == layer) return true;
    return false;
}

int32_t find(const Compose &c, uint16_t key, uint8_t layer) {
    for (int32_t i = 0; i < c.count; ++i)
        if (c.slots[i].e.key == key && c.slots[i].e.layer == layer) return i;
    return -1;
}

// Calls put(x, y, index) for every pixel the element draws inside r (frame
// coordinates, already within the frame): its transparent colour, its holes
// and its clips left out. Only the holes and clips that reach a row are
// looked at for that row.
template <class Put>
void elem_pixels(const ComposeElement &e, DirtyRect r, Put put) {
    if (e.visible == 0 || e.surface == nullptr || !e.surface->pixels) return;
    const DirtyRect d = intersect(r, elem_area(e));
    if (present_rect_empty(d)) return;
    const int32_t holes = std::clamp(e.hole_count, 0, kComposeMaxHoles);
    const int32_t clips = std::clamp(e.clip_count, 0, kComposeMaxClips);
    const DosSurface &s = *e.surface;
    DirtyRect row_holes[kComposeMaxHoles];
    DirtyRect row_clips[kComposeMaxClips];
    for (int32_t py = d.y0; py < d.y1; ++py) {
        int32_t nh = 0, nc = 0;
        for (int32_t i = 0; i < holes; ++i)
            if (py >= e.holes[i].y0 && py < e.holes[i].y1) row_holes[nh++] = e.holes[i];
        for (int32_t i = 0; i < clips; ++i)
            if (py >= e.clips[i].y0 && py < e.clips[i].y1) row_clips[nc++] = e.clips[i];
        if (clips > 0 && nc == 0) continue;
        const uint8_t *row = &s.pixels[static_cast<size_t>((py - e.y) / e.scale) * s.pitch];
        for (int32_t px = d.x0; px < d.x1; ++px) {
            const uint8_t v = row[(px - e.x) / e.scale];
            if (v == 0 && e.opaque == 0) continue;
            bool skip = false;
            for (int32_t i = 0; i < nh && !skip; ++i)
                skip = px >= row_holes[i].x0 && px < row_holes[i].x1;
            if (skip) continue;
            if (clips > 0) {
                bool inside = false;
                for (int32_t i = 0; i < nc && !inside; ++i)
                    inside = px >= row_clips[i].x0 && px < row_clips[i].x1;
                if (!inside) continue;
            }
            put(px, py, v);
        }
    }
}

// Draws the element into an XRGB frame over r, in its own palette or the
// frame's.
void draw_elem(XrgbFrame *f, const ComposeElement &e, const uint8_t *frame_palette, DirtyRect r) {
    r = intersect(r, DirtyRect{0, 0, f->width, f->height});
    const uint8_t *pal = e.palette != nullptr ? e.palette : frame_palette;
    uint32_t *pixels = f->pixels;
    const int32_t w = f->width;
    elem_pixels(e, r, [&](int32_t x, int32_t y, uint8_t v) {
        const uint8_t *rgb = &pal[3 * v];
        pixels[static_cast<size_t>(y) * w + x] =
            uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]};
    });
}

// Draws the element as index bytes into dst, whose origin is the frame point
// (ox, oy), over r.
void draw_elem_index(uint8_t *dst, int32_t stride, int32_t ox, int32_t oy, const ComposeElement &e,
                     DirtyRect r) {
    elem_pixels(e, r, [&](int32_t x, int32_t y, uint8_t v) {
        dst[static_cast<size_t>(y - oy) * stride + (x - ox)] = v;
    });
}

// Draws every element of the layer, in table order, over r.
void draw_layer(Compose &c, XrgbFrame *f, uint8_t layer, const uint8_t *frame_palette,
                DirtyRect r) {
    for (int32_t i = 0; i < c.count; ++i)
        if (c.slots[i].e.layer == layer) draw_elem(f, c.slots[i].e, frame_palette, r);
}

// Takes the layer's surface damage and own-palette changes into its damage.
void take_elem_damage(Compose &c, uint8_t layer) {
    for (int32_t i = 0; i < c.count; ++i) {
        Slot &s = c.slots[i];
        if (s.e.layer != layer || s.e.surface == nullptr) continue;
        const DirtyRect d = pdos_surf_take_damage(s.e.surface);
        damage_layer(c, layer, surface_to_frame(s.e, d));
        // A surface resized since the element was set: both areas change.
        const DirtyRect area = elem_area(s.e);
        if (!same_rect(area, s.area)) {
            damage_layer(c, layer, s.area);
            damage_layer(c, layer, area);
            s.area = area;
        }
        if (s.e.palette != nullptr && s.cached_generation != int64_t{s.e.palette_generation}) {
            s.cached_generation = s.e.palette_generation;
            damage_layer(c, layer, elem_area(s.e));
        }
    }
}

// The N machine's DAC in 8-bit RGB; a rebuilt table damages the whole N frame.
void refresh_n_rgb(Compose &c) {
    if (c.n_rgb_generation == int64_t{c.mn.dac.generation}) return;
    pdos_dac_to_rgb8(&c.mn.dac, c.n_rgb);
    c.n_rgb_generation = c.mn.dac.generation;
    present_rect_union(&c.n_damage, kNScreen);
}

void copy_core(XrgbFrame *a, const XrgbFrame &core, int32_t x0, int32_t x1, int32_t y) {
    const size_t at = static_cast<size_t>(y) * core.width + x0;
    std::memcpy(a->pixels + at, core.pixels + at, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
}

// Recomposes the A frame against the core frame: the damaged rectangle is
// copied from the core and the layer-2 elements drawn over it, except where
// a hold freezes what the A frame shows.
void refresh_a(Compose &c, const XrgbFrame &core) {
    if (!has_layer(c, kComposeLayerCore)) {
        if (c.a_full) {
            c.core_damage = DirtyRect{0, 0, core.width, core.height};
            c.a_full = false;
        }
        return;
    }
    if (c.a_frame.width != core.width || c.a_frame.height != core.height ||
        c.a_frame.pixels == nullptr) {
        present_frame_init(&c.a_frame, core.width, core.height);
        c.a_full = true;
    }
    uint32_t play_generation = 0;
    const uint8_t *play = pdos_play_rgb8(&c.play, &c.ma.dac, &play_generation);
    if (c.a_play_generation != int64_t{play_generation}) {
        c.a_play_generation = play_generation;
        for (int32_t i = 0; i < c.count; ++i) {
            const ComposeElement &e = c.slots[i].e;
            if (e.layer == kComposeLayerCore && e.palette == nullptr)
                present_rect_union(&c.a_damage, elem_area(e));
        }
    }
    take_elem_damage(c, kComposeLayerCore);
    const bool full = c.a_full;
    c.a_full = false;
    DirtyRect r = c.a_damage;
    present_rect_union(&r, c.core_damage);
    if (full) r = DirtyRect{0, 0, core.width, core.height};
    present_rect_clip(&r, core.width, core.height);
    if (!present_rect_empty(r)) {
        if (c.hold_count == 0 || full) {
            for (int32_t y = r.y0; y < r.y1; ++y) copy_core(&c.a_frame, core, r.x0, r.x1, y);
            draw_layer(c, &c.a_frame, kComposeLayerCore, play, r);
        } else {
            for (int32_t i = 0; i < c.hold_count; ++i)
                present_rect_union(&c.held, intersect(c.holds[i], r));
            for (int32_t y = r.y0; y < r.y1; ++y) {
                int32_t x = r.x0;
                while (x < r.x1) {
                    // Inside holds on this row: skip past the farthest of them.
                    int32_t skip_to = x;
                    int32_t run_end = r.x1;
                    for (int32_t i = 0; i < c.hold_count; ++i) {
                        const DirtyRect &h = c.holds[i];
                        if (y < h.y0 || y >= h.y1) continue;
                        if (h.x0 <= x && x < h.x1)
                            skip_to = std::max(skip_to, h.x1);
                        else if (h.x0 > x)
                            run_end = std::min(run_end, h.x0);
                    }
                    if (skip_to > x) {
                        x = skip_to;
                        continue;
                    }
                    copy_core(&c.a_frame, core, x, run_end, y);
                    draw_layer(c, &c.a_frame, kComposeLayerCore, play,
                               DirtyRect{x, y, run_end, y + 1});
                    x = run_end;
                }
            }
        }
        present_rect_union(&c.a_reported, r);
    }
    c.a_damage = DirtyRect{};
    c.core_damage = DirtyRect{};
}

// The N frame brought up to date: page 0 through the N palette with the
// layer-1 elements over it.
void refresh_n(Compose &c) {
    refresh_n_rgb(c);
    present_rect_union(&c.n_damage, pdos_surf_take_damage(&c.mn.pages[0]));
    take_elem_damage(c, kComposeLayerN);
    DirtyRect r = c.n_damage;
    present_rect_clip(&r, kDosScreenW, kDosScreenH);
    if (!present_rect_empty(r)) {
        present_frame_from_indexed(&c.n_frame, c.mn.pages[0].pixels.get(), kDosScreenW, c.n_rgb, r);
        draw_layer(c, &c.n_frame, kComposeLayerN, c.n_rgb, r);
        present_rect_union(&c.n_reported, r);
    }
    c.n_damage = DirtyRect{};
}

// Hands out a frame with its reported damage, which a consuming call clears.
// The damage is kept within the frame: what an A frame of an earlier size
// reported does not reach past the frame that replaced it.
XrgbFrame *hand_out(XrgbFrame *f, DirtyRect *reported, DirtyRect *out, bool consume) {
    present_rect_clip(reported, f->width, f->height);
    if (present_rect_empty(*reported)) *reported = DirtyRect{};
    f->damage = *reported;
    if (out != nullptr) *out = *reported;
    if (consume) {
        *reported = DirtyRect{};
        f->damage = DirtyRect{};
    }
    return f;
}

XrgbFrame *frame_of(const XrgbFrame *core, DirtyRect *out, bool consume) {
    Compose &c = cs();
    c.last_core = core;
    if (pdos_compose_kind() == kComposeShowsN) {
        refresh_n(c);
        return hand_out(&c.n_frame, &c.n_reported, out, consume);
    }
    // A core frame without pixels has nothing to compose on: it is shown as
    // it is, with nothing damaged.
    if (core == nullptr || core->pixels == nullptr || core->width <= 0 || core->height <= 0) {
        if (out != nullptr) *out = DirtyRect{};
        return const_cast<XrgbFrame *>(core);
    }
    refresh_a(c, *core);
    if (has_layer(c, kComposeLayerCore)) return hand_out(&c.a_frame, &c.a_reported, out, consume);
    DirtyRect d = c.core_damage;
    present_rect_clip(&d, core->width, core->height);
    if (present_rect_empty(d)) d = DirtyRect{};
    if (out != nullptr) *out = d;
    if (consume) c.core_damage = DirtyRect{};
    // The core frame is shown as the presentation core made it, not changed.
    return const_cast<XrgbFrame *>(core);
}

int32_t elem_set_at(const ComposeElement *element, bool under) {
    Compose &c = cs();
    if (element == nullptr || element->surface == nullptr ||
        (element->scale != 1 && element->scale != 2) ||
        (element->layer != kComposeLayerN && element->layer != kComposeLayerCore))
        return -1;
    const ComposeElement &e = *element;
    const int32_t at = find(c, e.key, e.layer);
    if (at >= 0) {
        Slot &s = c.slots[at];
        damage_layer(c, e.layer, s.area);
        s.e = e;
        s.cached_generation = kNoGeneration;
        s.area = elem_area(e);
        damage_layer(c, e.layer, s.area);
        return 0;
    }
    if (c.count == kComposeMaxElements) {
        pdos_diag_note(kDosDiagElemFull);
        return -1;
    }
    if (e.layer == kComposeLayerCore && !has_layer(c, kComposeLayerCore)) c.a_full = true;
    int32_t index = c.count;
    if (under) {
        for (int32_t i = c.count; i > 0; --i) c.slots[i] = c.slots[i - 1];
        index = 0;
    }
    c.slots[index] = Slot{e, kNoGeneration, elem_area(e)};
    ++c.count;
    damage_layer(c, e.layer, elem_area(e));
    return 0;
}

void reset_all(Compose &c) {
    if (!c.ready) {
        pdos_mach_init(&c.mn);
        pdos_mach_init(&c.ma);
        c.ready = true;
    }
    pdos_mach_reset(&c.mn);
    pdos_mach_reset(&c.ma);
    pdos_play_reset(&c.play);
    for (Slot &s : c.slots) s = Slot{};
    c.count = 0;
    present_frame_free(&c.a_frame);
    present_frame_free(&c.n_frame);
    present_frame_init(&c.n_frame, kDosScreenW, kDosScreenH);
    c.n_rgb_generation = kNoGeneration;
    c.a_play_generation = kNoGeneration;
    c.n_damage = kNScreen;
    c.n_reported = kNScreen;
    c.a_damage = DirtyRect{};
    c.a_reported = DirtyRect{};
    c.core_damage = DirtyRect{};
    c.a_full = true;
    c.started = false;
    c.wover = 0;
    c.n_page0_generation = c.mn.pages[0].generation;
    for (DirtyRect &h : c.holds) h = DirtyRect{};
    c.hold_count = 0;
    c.held = DirtyRect{};
    c.last_core = nullptr;
    c.core_source = nullptr;
}

}  // namespace
}  // namespace dos_compose_cpp

DosMachine *pdos_mn() {
    using namespace dos_compose_cpp;
    return &cs().mn;
}

DosMachine *pdos_ma() {
    using namespace dos_compose_cpp;
    return &cs().ma;
}

PlayCycler *pdos_play() {
    using namespace dos_compose_cpp;
    return &cs().play;
}

uint32_t pdos_compose_n_dac_gen() {
    using namespace dos_compose_cpp;
    return cs().mn.dac.generation;
}

void pdos_compose_reset() {
    using namespace dos_compose_cpp;
    reset_all(g_c);
}

int32_t pdos_compose_elem_set(const ComposeElement *element) {
    using namespace dos_compose_cpp;
    return elem_set_at(element, false);
}

int32_t pdos_compose_elem_set_under(const ComposeElement *element) {
    using namespace dos_compose_cpp;
    return elem_set_at(element, true);
}

void pdos_compose_elem_remove(uint16_t key, uint8_t layer) {
    using namespace dos_compose_cpp;
    Compose &c = cs();
    const int32_t at = find(c, key, layer);
    if (at < 0) return;
    damage_layer(c, layer, c.slots[at].area);
    for (int32_t i = at; i + 1 < c.count; ++i) c.slots[i] = c.slots[i + 1];
    --c.count;
    c.slots[c.count] = Slot{};
    if (layer == kComposeLayerCore && !has_layer(c, kComposeLayerCore)) c.a_full = true;
}

void pdos_compose_elem_damage(uint16_t key, uint8_t layer, DirtyRect r) {
    using namespace dos_compose_cpp;
    Compose &c = cs();
    const int32_t at = find(c, key, layer);
    if (at >= 0) damage_layer(c, layer, surface_to_frame(c.slots[at].e, r));
}

int32_t pdos_compose_elem_count(uint8_t layer) {
    using namespace dos_compose_cpp;
    const Compose &c = cs();
    int32_t n = 0;
    for (int32_t i = 0; i < c.count; ++i) n += c.slots[i].e.layer == layer ? 1 : 0;
    return n;
}

void pdos_compose_n_read(DirtyRect r, uint16_t key, uint8_t *destination, int32_t stride) {
    using namespace dos_compose_cpp;
    Compose &c = cs();
    DirtyRect d = r;
    present_rect_clip(&d, kDosScreenW, kDosScreenH);
    if (present_rect_empty(d) || destination == nullptr) return;
    const uint8_t *page = c.mn.pages[0].pixels.get();
    for (int32_t y = d.y0; y < d.y1; ++y)
        std::memcpy(destination + static_cast<size_t>(y - r.y0) * stride + (d.x0 - r.x0),
                    page + static_cast<size_t>(y) * kDosScreenW + d.x0,
                    static_cast<size_t>(d.x1 - d.x0));
    for (int32_t i = 0; i < c.count; ++i) {
        const ComposeElement &e = c.slots[i].e;
        if (e.layer != kComposeLayerN) continue;
        if (e.key == key) break;
        draw_elem_index(destination, stride, r.x0, r.y0, e, d);
    }
}

void pdos_compose_core_present(DirtyRect damage) {
    using namespace dos_compose_cpp;
    Compose &c = cs();
    present_rect_union(&c.core_damage, damage);
    c.started = true;
}

void pdos_compose_note_n_drawn() {
    using namespace dos_compose_cpp;
    cs().started = true;
}

void pdos_compose_set_core(const XrgbFrame *core) {
    using namespace dos_compose_cpp;
    cs().core_source = core;
}

void pdos_compose_set_wover(int32_t n) {
    using namespace dos_compose_cpp;
    Compose &c = cs();
    if (n > 0 && c.wover == 0 && pdos_scene_wants_n() != 0) pdos_diag_note(kDosDiagWOverN);
    c.wover = std::max(n, 0);
}

int32_t pdos_compose_wover() {
    using namespace dos_compose_cpp;
    return cs().wover;
}

int32_t pdos_compose_kind() {
    using namespace dos_compose_cpp;
    const Compose &c = cs();
    // Until the game shows a frame or a DOS screen is drawn, the freshly
    // reset N screen is what there is to show.
    if (!c.started && c.mn.pages[0].generation == c.n_page0_generation) return kComposeShowsN;
    return c.wover == 0 && pdos_scene_wants_n() != 0 ? kComposeShowsN : kComposeShowsCore;
}

int32_t pdos_compose_input_frame() {
    return pdos_compose_kind();
}

void pdos_compose_hold(const DirtyRect *rects, int32_t count) {
    using namespace dos_compose_cpp;
    Compose &c = cs();
    const int32_t n = rects == nullptr ? 0 : std::clamp(count, 0, kComposeMaxHolds);
    if (n == c.hold_count && std::equal(rects, rects + n, c.holds, same_rect)) return;
    // What the old holds froze is composed once more under them, then
    // repainted from the current core frame under the new ones.
    const XrgbFrame *core = c.last_core != nullptr ? c.last_core : c.core_source;
    if (core != nullptr && core->pixels != nullptr && core->width > 0 && core->height > 0 &&
        has_layer(c, kComposeLayerCore)) {
        refresh_a(c, *core);
        c.last_core = core;
    }
    present_rect_union(&c.a_damage, c.held);
    c.held = DirtyRect{};
    c.hold_count = 0;
    for (int32_t i = 0; i < n; ++i)
        if (!present_rect_empty(rects[i])) c.holds[c.hold_count++] = rects[i];
}

XrgbFrame *pdos_compose_frame(const XrgbFrame *core, DirtyRect *damage) {
    using namespace dos_compose_cpp;
    return frame_of(core, damage, true);
}

XrgbFrame *pdos_compose_peek(const XrgbFrame *core) {
    using namespace dos_compose_cpp;
    return frame_of(core, nullptr, false);
}

int32_t pdos_compose_indexed(const uint8_t **pixels, int32_t *width, int32_t *height,
                             const uint8_t **palette) {
    using namespace dos_compose_cpp;
    Compose &c = cs();
    // Before composition starts the N frame is always the one shown.
    if (pdos_compose_kind() != kComposeShowsN) return 0;
    refresh_n_rgb(c);
    const uint8_t *page = c.mn.pages[0].pixels.get();
    const uint8_t *view = page;
    bool any = false;
    for (int32_t i = 0; i < c.count && !any; ++i)
        any = c.slots[i].e.layer == kComposeLayerN && c.slots[i].e.visible != 0;
    if (any) {
        std::memcpy(c.indexed, page, sizeof c.indexed);
        for (int32_t i = 0; i < c.count; ++i)
            if (c.slots[i].e.layer == kComposeLayerN)
                draw_elem_index(c.indexed, kDosScreenW, 0, 0, c.slots[i].e, kNScreen);
        view = c.indexed;
    }
    if (pixels != nullptr) *pixels = view;
    if (width != nullptr) *width = kDosScreenW;
    if (height != nullptr) *height = kDosScreenH;
    if (palette != nullptr) *palette = c.n_rgb;
    return 1;
}
