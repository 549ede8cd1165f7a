// Frame composition of the "dos" look: the frame built incrementally equals
// one composed from scratch by a plain reference after any sequence of
// element, drawing, palette, core frame, hold and frame-kind changes (and
// its reported damage covers every pixel that changed), plus the rules a
// random sequence rarely shows on its own: the frame right after reset,
// replacing in place, the full table, the plain core frame, palette
// changes, scale, clips and holes, what lies beneath an element, holds and
// the indexed view.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "present/dos/dos_compose.h"
#include "present/dos/dos_diag.h"
#include "present/dos/dos_standins.h"
#include "tests/support/zan_test.h"

namespace dos_compose_test_cpp {

// ---- The reference -------------------------------------------------------------------------

// A 6-bit DAC component in 8 bits, computed here rather than through the engine's table.
uint8_t v8(uint8_t v) {
    // Masking keeps the low six bits, and the result is rounded to the nearest value: 63 gives
    // 255, 32 gives 129.5 and so 130 (0x82), 31 gives 125.5 less a little and so 125 (0x7D). The
    // literal colours in later tests rest on these numbers.
    return static_cast<uint8_t>(std::lround((v & 63) * 255.0 / 63.0));
}
uint32_t dac_xrgb(const DosDac &d, uint8_t i) {
    return uint32_t{v8(d.colours[3 * i])} << 16 | uint32_t{v8(d.colours[3 * i + 1])} << 8 |
           v8(d.colours[3 * i + 2]);
}
// An element's own palette already holds 8-bit components, so they are used unscaled: 200 becomes
// 0xC8. Passing DAC bytes here would give a picture about four times too dark.
uint32_t pal_xrgb(const uint8_t *pal, uint8_t i) {
    return uint32_t{pal[3 * i]} << 16 | uint32_t{pal[3 * i + 1]} << 8 | pal[3 * i + 2];
}
// Rectangles are half open: {10, 10, 20, 20} holds 10 to 19 both ways. A rectangle whose end is
// not past its start contains nothing, so empty entries need no special case.
bool inside(const DirtyRect &r, int32_t x, int32_t y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}
bool in_any(const DirtyRect *rects, int32_t count, int32_t max, int32_t x, int32_t y) {
    // The count is capped at the array's limit, and a negative one runs the loop zero times. A
    // clip count of 40 therefore looks at the first 32 entries.
    for (int32_t i = 0; i < std::min(count, max); ++i)
        if (inside(rects[i], x, y)) return true;
    return false;
}

// Lays the layer's elements, first to last, over a w x h frame: put(x, y,
// colour index, element) for every frame pixel each surface pixel covers
// and does not leave out.
template <class Put>
void lay(const std::vector<ComposeElement> &elems, uint8_t layer, int32_t w, int32_t h, Put put) {
    for (const ComposeElement &e : elems) {
        if (e.layer != layer || e.visible == 0) continue;
        const DosSurface &s = *e.surface;
        for (int32_t sy = 0; sy < s.height; ++sy)
            for (int32_t sx = 0; sx < s.width; ++sx) {
                const uint8_t v = s.pixels[static_cast<size_t>(sy) * s.pitch + sx];
                // Colour 0 is see-through unless the element is opaque, in which case it is drawn
                // like any other index, through the palette in use.
                if (v == 0 && e.opaque == 0) continue;
                for (int32_t dy = 0; dy < e.scale; ++dy)
                    for (int32_t dx = 0; dx < e.scale; ++dx) {
                        // Each surface pixel covers a square of scale x scale frame pixels. At x =
                        // 10 and scale 2, surface column 1 lands on frame columns 12 and 13.
                        const int32_t px = e.x + sx * e.scale + dx, py = e.y + sy * e.scale + dy;
                        if (px < 0 || py < 0 || px >= w || py >= h) continue;
                        // Holes are tested before clips and end the pixel at once, so a hole wins
                        // where the two overlap. Clips count only when their number is above 0;
                        // with none, the whole element may show.
                        if (in_any(e.holes, e.hole_count, kComposeMaxHoles, px, py)) continue;
                        if (e.clip_count > 0 &&
                            !in_any(e.clips, e.clip_count, kComposeMaxClips, px, py))
                            continue;
                        put(px, py, v, e);
                    }
            }
    }
}

// The element table and frame choice as the rules describe them, with the
// A frame as a person saw it (a hold keeps what was shown under it).
struct Model {
    // Vector order is drawing order: the first element lies at the bottom. Both layers share the
    // list, and lay() picks out the one it needs.
    std::vector<ComposeElement> elems;
    bool started = false;
    // Set when page 0 was drawn on, even if pdos_compose_note_n_drawn was not called. Either this
    // or started is enough to leave the state right after a reset.
    bool page0_changed = false;
    // Whether the engine has been given a core frame since the last reset. A hold that arrives
    // earlier has no picture to freeze, so the model composes ahead of a hold only when this is
    // set.
    bool core_known = false;
    int32_t wover = 0;
    // The expected value of the kDosDiagWOverN counter. A reset of the composition leaves that
    // counter standing, so whoever assigns a fresh Model has to load the current count into this
    // field again.
    uint64_t w_over_n = 0;
    // The last composed core frame, kept from one check to the next. It is the source of the
    // pixels under a hold, which cannot be worked out again once the core has changed.
    std::vector<uint32_t> a;
    int32_t aw = 0, ah = 0;
    // While true, the next compose_a() paints under the holds as well. It starts true and is set
    // again when the size changes or the core layer gets its first element, because the old
    // picture is then no longer what was shown.
    bool a_full = true;
    std::vector<DirtyRect> holds;

    bool has2() const {
        return std::any_of(elems.begin(), elems.end(),
                           [](const ComposeElement &e) { return e.layer == kComposeLayerCore; });
    }
    // Mirrors the engine's order of decisions: a malformed element is refused first, then an
    // existing one with the same key and layer is replaced, and only a new one can meet a full
    // table. Replacing ignores under and keeps the old place in the drawing order.
    int32_t set(const ComposeElement &e, bool under) {
        if (e.surface == nullptr || (e.scale != 1 && e.scale != 2) ||
            (e.layer != kComposeLayerN && e.layer != kComposeLayerCore))
            return -1;
        for (ComposeElement &old : elems)
            if (old.key == e.key && old.layer == e.layer) {
                old = e;
                return 0;
            }
        if (elems.size() == size_t(kComposeMaxElements)) return -1;
        // Must look at the table before the insertion, since afterwards has2() is true in any case
        // and the change from plain core frame to composed frame would go unseen.
        if (e.layer == kComposeLayerCore && !has2()) a_full = true;
        elems.insert(under ? elems.begin() : elems.end(), e);
        return 0;
    }
    void remove(uint16_t key, uint8_t layer) {
        for (size_t i = 0; i < elems.size(); ++i)
            if (elems[i].key == key && elems[i].layer == layer) {
                elems.erase(elems.begin() + long(i));
                return;
            }
    }
    int32_t kind() const {
        // Right after a reset the N screen shows whatever the windows and the scene stack say. The
        // wishes count only from the first core frame, drawn N screen or change of page 0.
        if (!started && !page0_changed) return kComposeShowsN;
        // The N screen needs both a scene that wants it and no window over it. With one window
        // open, the core frame shows even though N is wanted.
        return wover == 0 && pdos_scene_wants_n() != 0 ? kComposeShowsN : kComposeShowsCore;
    }
    std::vector<uint8_t> n_index() const {
        const DosSurface &p = pdos_mn()->pages[0];
        // Works on a copy, so that elements do not end up in page 0 itself. An element's own
        // palette has no effect here: only its raw colour indices go into the indexed view.
        std::vector<uint8_t> out(p.pixels.get(), p.pixels.get() + kDosScreenBytes);
        uint8_t *o = out.data();
        lay(elems, kComposeLayerN, kDosScreenW, kDosScreenH,
            [&](int32_t x, int32_t y, uint8_t v, const ComposeElement &) {
                o[size_t(y) * kDosScreenW + x] = v;
            });
        return out;
    }
    std::vector<uint32_t> n_frame() const {
        const DosDac &dac = pdos_mn()->dac;
        const DosSurface &p = pdos_mn()->pages[0];
        uint32_t colours[kDosColours];
        // Page pixels and elements without their own palette share this table, built from the N
        // machine's DAC as it stands now. A single DAC change can thus touch the whole frame,
        // unlike in the core frame.
        for (int32_t i = 0; i < kDosColours; ++i) colours[i] = dac_xrgb(dac, uint8_t(i));
        std::vector<uint32_t> out(kDosScreenBytes);
        const uint8_t *page = p.pixels.get();
        uint32_t *o = out.data();
        for (int32_t i = 0; i < kDosScreenBytes; ++i) o[i] = colours[page[i]];
        lay(elems, kComposeLayerN, kDosScreenW, kDosScreenH,
            [&](int32_t x, int32_t y, uint8_t v, const ComposeElement &e) {
                out[size_t(y) * kDosScreenW + x] =
                    e.palette != nullptr ? pal_xrgb(e.palette, v) : colours[v];
            });
        return out;
    }
    // Starts from the game's finished pixels and lays the core elements on top. Indices without an
    // own palette go through the play palette of pdos_ma(), not through the N machine's DAC.
    std::vector<uint32_t> a_from_scratch(const XrgbFrame &core) const {
        const DosDac &play = pdos_ma()->dac;
        std::vector<uint32_t> out(core.pixels, core.pixels + size_t(core.width) * core.height);
        lay(elems, kComposeLayerCore, core.width, core.height,
            [&](int32_t x, int32_t y, uint8_t v, const ComposeElement &e) {
                out[size_t(y) * core.width + x] =
                    e.palette != nullptr ? pal_xrgb(e.palette, v) : dac_xrgb(play, v);
            });
        return out;
    }
    // The A frame recomposed: from scratch, except under the holds of an
    // A frame that was already shown at this size.
    void compose_a(const XrgbFrame &core) {
        // A new frame size makes the old picture useless, even under the holds: it is cleared and
        // composed whole.
        if (aw != core.width || ah != core.height) {
            aw = core.width, ah = core.height;
            a.assign(size_t(aw) * ah, 0);
            a_full = true;
        }
        const std::vector<uint32_t> full = a_from_scratch(core);
        for (int32_t y = 0; y < ah; ++y)
            for (int32_t x = 0; x < aw; ++x) {
                const bool held = std::any_of(holds.begin(), holds.end(),
                                              [&](const DirtyRect &h) { return inside(h, x, y); });
                // Outside the holds each pixel is brought up to date; inside, the old value stays
                // unless a full repaint is due. With a hold over 10 to 19 and the core going from
                // 0x111111 to 0x222222, column 19 keeps the first and column 20 takes the second.
                if (a_full || !held) a[size_t(y) * aw + x] = full[size_t(y) * aw + x];
            }
        a_full = false;
    }
};

// ---- Fixtures ------------------------------------------------------------------------------

class DosCompose : public ZanTest {
  public:
    XrgbFrame core;
    void SetUp() override {
        ZanTest::SetUp();
        pdos_scene_standin_wants_n(0);
        // Clearing the counters lets the tests below compare them with plain numbers, such as 2
        // refused elements, and not with differences.
        pdos_diag_reset();
        pdos_compose_reset();
        present_frame_init(&core, 64, 48);
    }
    void TearDown() override {
        pdos_scene_standin_wants_n(0);
        // The composition was handed a pointer to core, so it is reset before the frame is freed.
        pdos_compose_reset();
        present_frame_free(&core);
        ZanTest::TearDown();
    }
    // Changes pixels only and tells the composition nothing. A test has to call present_core with
    // the same area, or the change may be missing from the next frame. The rectangle is a clipped
    // copy, so it may reach past the frame.
    void fill_core(DirtyRect r, uint32_t colour) {
        present_rect_clip(&r, core.width, core.height);
        for (int32_t y = r.y0; y < r.y1; ++y)
            for (int32_t x = r.x0; x < r.x1; ++x) core.pixels[size_t(y) * core.width + x] = colour;
    }
    // The core frame handed over and presented, as the profile does.
    void present_core(DirtyRect r) {
        // The frame is set before its damage is reported, so that the report refers to this frame.
        // An empty rectangle is allowed and still counts as a presented core frame, which some
        // tests use merely to leave the state after a reset.
        pdos_compose_set_core(&core);
        pdos_compose_core_present(r);
    }
    uint32_t at(const XrgbFrame *f, int32_t x, int32_t y) const {
        return f->pixels[size_t(y) * f->width + x];
    }
};

// A surface of w x h filled with one colour index.
struct Surface {
    DosSurface s;
    // memset writes w * h bytes in one run, which needs rows that follow each other without gaps.
    // Elements keep a pointer to s, so a Surface has to outlive the frames built from it.
    Surface(int32_t w, int32_t h, uint8_t colour) {
        pdos_surf_init(&s, w, h, 0);
        std::memset(s.pixels.get(), colour, size_t(w) * h);
    }
    void put(int32_t x, int32_t y, uint8_t v) { s.pixels[size_t(y) * s.pitch + x] = v; }
};

// Sets only the fields that the tests have in common and leaves palette, scale, opacity, clips and
// holes at the type's own defaults. Tests change those on the returned copy before handing it to
// pdos_compose_elem_set.
ComposeElement element(uint16_t key, uint8_t layer, DosSurface *s, int32_t x, int32_t y) {
    ComposeElement e;
    e.key = key;
    e.layer = layer;
    e.surface = s;
    e.x = x;
    e.y = y;
    e.visible = 1;
    return e;
}

// ---- Incremental against full composition -------------------------------------------------

// Up to 18 key and layer pairs: the table can fill up. Half of the runs
// use 2 keys, so that layers empty and fill again often.
constexpr int32_t kKeys = 9;

// Runs the engine and the Model through the same random steps. step() applies one change to both,
// and roughly every fifth step is check(), which compares the pictures and the damage. Since most
// steps change something without looking, several changes pile up between two frames.
struct Property : DosCompose {
    std::mt19937 rng;
    int32_t keys = kKeys;
    Model m;
    // Indexed by key and layer, both counted from 1, so row 0 and column 0 stay empty. The
    // surfaces are made on first use, live on across resets and seeds, and are deleted in
    // TearDown.
    Surface *surfaces[kKeys + 1][3] = {};
    uint8_t palettes[kKeys + 1][3][kDosDacBytes] = {};
    // Raised each time the palette bytes change. The element carries only a pointer to the bytes,
    // so a higher number is how the engine learns that they differ.
    uint32_t palette_gen[kKeys + 1][3] = {};
    std::vector<uint32_t> seen;  // the picture last consumed
    int32_t seen_w = 0, seen_h = 0;

    void TearDown() override {
        for (auto &row : surfaces)
            for (Surface *s : row) delete s;
        DosCompose::TearDown();
    }
    // Both ends are included: pick(1, 2) gives 1 or 2. hi must not be below lo; at hi = lo - 1 the
    // modulus would be 0.
    int32_t pick(int32_t lo, int32_t hi) { return lo + int32_t(rng() % uint32_t(hi - lo + 1)); }
    // About one pixel in four is colour 0, far more than an even spread over 256 values would
    // give, so transparency and opacity are met in nearly every surface.
    uint8_t colour() { return rng() % 4 == 0 ? 0 : uint8_t(rng()); }
    DirtyRect rect_in(int32_t w, int32_t h, int32_t margin) {
        // The corner may lie before the frame or exactly on its far edge, and the size may be 0,
        // so rectangles that are empty, outside or only partly inside all occur. For 64 columns
        // and a margin of 6, x0 runs from -6 to 64 and the width from 0 to 38.
        const int32_t x0 = pick(-margin, w), y0 = pick(-margin, h);
        return DirtyRect{x0, y0, x0 + pick(0, w / 2 + margin), y0 + pick(0, h / 2 + margin)};
    }
    void frame_size(uint8_t layer, int32_t *w, int32_t *h) const {
        *w = layer == kComposeLayerN ? kDosScreenW : core.width;
        *h = layer == kComposeLayerN ? kDosScreenH : core.height;
    }
    void fill_surface(DosSurface *s) {
        for (int32_t i = 0; i < s->width * s->height; ++i) s->pixels[i] = colour();
    }
    Surface *surface(int32_t key, int32_t layer) {
        Surface *&s = surfaces[key][layer];
        // The reference s aliases the table slot, so storing the new surface in it also remembers
        // it for later calls. Its size is drawn once here and changes afterwards only in the
        // resize step.
        if (s == nullptr) {
            s = new Surface(pick(1, 24), pick(1, 16), 0);
            fill_surface(&s->s);
        }
        return s;
    }
    ComposeElement random_element() {
        const auto key = uint16_t(pick(1, keys));
        const auto layer = uint8_t(rng() % 16 == 0 ? 3 : pick(1, 2));  // now and then invalid
        int32_t w = 0, h = 0;
        frame_size(layer == 3 ? 1 : layer, &w, &h);
        // Layer 3 has no column in surfaces, so it borrows the surface of layer 1. Positions start
        // at -20 and -16 for surfaces of up to 24 x 16, so elements hang over each edge or lie
        // just beyond it.
        ComposeElement e = element(key, layer, &surface(key, layer == 3 ? 1 : layer)->s,
                                   pick(-20, w), pick(-16, h));
        e.scale = uint8_t(pick(1, 2));
        e.opaque = uint8_t(rng() % 3 == 0);
        e.visible = uint8_t(rng() % 6 != 0);
        // The layer test also guards the array access: palettes has columns 0 to 2 only, and the
        // invalid layer 3 would index past them.
        if (rng() % 3 == 0 && layer != 3) {
            e.palette = palettes[key][layer];
            e.palette_generation = palette_gen[key][layer];
        }
        // The values -1 and 0 both mean no clipping. The counts 40 and 13 exceed the 32 clips and
        // 12 holes an element can store, so the cut to the limit is tried as well.
        const int32_t clip_counts[] = {-1, 0, 0, 0, 1, 2, 40};
        const int32_t hole_counts[] = {0, 0, 0, 1, 3, 13};
        e.clip_count = clip_counts[rng() % 7];
        e.hole_count = hole_counts[rng() % 6];
        // All entries are filled whatever the counts say, so entries beyond a count would show up
        // in the picture if the engine read them.
        for (DirtyRect &r : e.clips) r = rect_in(w, h, 8);
        for (DirtyRect &r : e.holes) r = rect_in(w, h, 8);
        return e;
    }

    void step() {
        // The number picks an operation by cumulative bounds, so each one's share in percent is
        // the gap to the bound before it: setting an element has 14, a reset has 1, and check()
        // has the last 21.
        const int32_t op = pick(0, 99);
        if (op < 14) {  // set an element, on top or beneath all
            const ComposeElement e = random_element();
            const bool under = rng() % 4 == 0;
            // The model decides first and the engine must return the same. Reading the counter
            // just before the call limits the comparison to this one element.
            const int32_t want = m.set(e, under);
            const uint64_t full0 = pdos_diag_count(kDosDiagElemFull);
            ASSERT_EQ(under ? pdos_compose_elem_set_under(&e) : pdos_compose_elem_set(&e), want);
            // Within these random elements the only malformed thing is layer 3. Any other refusal
            // can only come from a full table, and that is the refusal the counter records.
            const bool refused_full = want < 0 && e.layer != 3;
            EXPECT_EQ(pdos_diag_count(kDosDiagElemFull), full0 + (refused_full ? 1 : 0));
        } else if (op < 20) {  // remove one
            const auto key = uint16_t(pick(1, keys));
            const auto layer = uint8_t(pick(1, 2));
            m.remove(key, layer);
            pdos_compose_elem_remove(key, layer);
        } else if (op < 34) {  // draw on an element's surface
            const int32_t key = pick(1, keys), layer = pick(1, 2);
            DosSurface &s = surface(key, layer)->s;
            DirtyRect r = rect_in(s.width, s.height, 0);
            present_rect_clip(&r, s.width, s.height);
            for (int32_t y = r.y0; y < r.y1; ++y)
                for (int32_t x = r.x0; x < r.x1; ++x) s.pixels[size_t(y) * s.pitch + x] = colour();
            // New pixels reach the engine in two ways, by the surface's own dirty mark or by
            // damage named with key and layer. Each is used alone here, so neither can hide a
            // fault in the other.
            if (rng() % 2 == 0)
                pdos_surf_dirty(&s, r.x0, r.y0, r.x1, r.y1);
            else
                pdos_compose_elem_damage(uint16_t(key), uint8_t(layer), r);
        } else if (op < 37) {  // an element's surface takes another size
            const int32_t key = pick(1, keys), layer = pick(1, 2);
            DosSurface &s = surface(key, layer)->s;
            pdos_surf_resize(&s, pick(1, 24), pick(1, 16));
            fill_surface(&s);
            // Now and then a frame is built before the owner sets the
            // element again: the area it had must still be repainted.
            if (rng() % 2 == 0) return;
            // The model needs no call of its own, because lay() reads the surface's size each
            // time. The engine has to be told, and only if the element is in the table at all;
            // setting it here otherwise would add one the model lacks.
            for (const ComposeElement &e : m.elems)
                if (e.key == key && e.layer == layer) {
                    const ComposeElement again = e;
                    ASSERT_EQ(pdos_compose_elem_set(&again), 0);
                    break;
                }
        } else if (op < 40) {  // the owner changes an element's own palette
            const int32_t key = pick(1, keys), layer = pick(1, 2);
            for (int32_t i = 0; i < 8; ++i)
                palettes[key][layer][rng() % kDosDacBytes] = uint8_t(rng());
            ++palette_gen[key][layer];
            for (const ComposeElement &e : m.elems)
                if (e.key == key && e.layer == layer && e.palette != nullptr) {
                    ComposeElement again = e;
                    again.palette_generation = palette_gen[key][layer];
                    // The key and layer are known to exist, so this replaces in place and the
                    // vector does not move under the running loop. The generation is the only
                    // field that differs; the pointer to the palette is the same.
                    m.set(again, false);
                    ASSERT_EQ(pdos_compose_elem_set(&again), 0);
                    break;
                }
        } else if (op < 50) {  // draw on the N machine's page 0
            DosSurface &p = pdos_mn()->pages[0];
            DirtyRect r = rect_in(kDosScreenW, kDosScreenH, 0);
            present_rect_clip(&r, kDosScreenW, kDosScreenH);
            const uint8_t v = colour();
            for (int32_t y = r.y0; y < r.y1; ++y)
                for (int32_t x = r.x0; x < r.x1; ++x) p.pixels[size_t(y) * kDosScreenW + x] = v;
            // Reporting the change to page 0 is enough to leave the state after a reset, so the
            // model notes it each time. The explicit note follows only half the time, which tests
            // both ways.
            pdos_surf_dirty(&p, r.x0, r.y0, r.x1, r.y1);
            m.page0_changed = true;
            if (rng() % 2 == 0) {
                pdos_compose_note_n_drawn();
                m.started = true;
            }
        } else if (op < 56) {  // a DAC colour: the N machine's or the play palette
            DosDac &d = rng() % 2 == 0 ? pdos_mn()->dac : pdos_ma()->dac;
            pdos_dac_set(&d, pick(0, 255), pick(0, 63), pick(0, 63), pick(0, 63));
        } else if (op < 68) {  // the game presents a core frame
            if (rng() % 12 == 0) {
                // The frame takes a new size at the same address, so the engine has to notice the
                // change from its width and height and not from the pointer. Filling and
                // presenting it whole leaves no old pixels in it.
                present_frame_init(&core, pick(40, 72), pick(30, 50));
                fill_core(DirtyRect{0, 0, core.width, core.height}, rng() & 0xFFFFFF);
                present_core(DirtyRect{0, 0, core.width, core.height});
            } else {
                const DirtyRect r = rect_in(core.width, core.height, 6);
                fill_core(r, rng() & 0xFFFFFF);
                // Passes the unclipped rectangle, while fill_core cut its own copy. The engine
                // therefore sees damage that reaches past the frame and has to clip it.
                present_core(r);
            }
            m.started = true;
            m.core_known = true;
        } else if (op < 74) {  // holds installed or released
            DirtyRect rects[kComposeMaxHolds + 2];
            const int32_t n = rng() % 3 == 0 ? 0 : pick(1, 3);
            for (int32_t i = 0; i < n; ++i)
                rects[i] = rng() % 5 == 0 ? DirtyRect{} : rect_in(core.width, core.height, 4);
            // Must happen before the new holds are stored. A hold freezes the picture as it is at
            // that moment, including core changes for which no frame was built yet, while the old
            // holds still protect their own areas.
            if (m.has2() && m.core_known) m.compose_a(core);
            m.holds.clear();
            // The engine gets the empty rectangles too and has to ignore them; the model just
            // leaves them out.
            for (int32_t i = 0; i < n; ++i)
                if (!present_rect_empty(rects[i])) m.holds.push_back(rects[i]);
            pdos_compose_hold(rng() % 8 == 0 && n == 0 ? nullptr : rects, n);
        } else if (op < 78) {  // windows over the N screen, the scene stack's wish
            if (rng() % 2 == 0) {
                const int32_t n = pick(-1, 2);
                // Reads the old window count, so it has to come before the assignment below. Only
                // a rise from 0 while N is wanted counts: going from 1 to 2 adds nothing, and -1
                // is stored as 0.
                if (n > 0 && m.wover == 0 && pdos_scene_wants_n() != 0) ++m.w_over_n;
                m.wover = std::max(n, 0);
                pdos_compose_set_wover(n);
            } else {
                pdos_scene_standin_wants_n(int32_t(rng() % 2));
            }
        } else if (op < 79) {  // reset
            pdos_compose_reset();
            m = Model{};
            // The diagnostic counter survives the reset, so the fresh model takes over its current
            // value; starting at 0 would make the next check fail.
            m.w_over_n = pdos_diag_count(kDosDiagWOverN);
        } else {
            check(rng() % 3 != 0);
        }
    }

    void check(bool consume) {
        ASSERT_EQ(pdos_compose_kind(), m.kind());
        ASSERT_EQ(pdos_compose_input_frame(), m.kind());
        ASSERT_EQ(pdos_diag_count(kDosDiagWOverN), m.w_over_n);
        DirtyRect damage{};
        // A peek gives the same picture but no damage, so damage stays empty and the checks on it
        // below do not apply.
        const XrgbFrame *f =
            consume ? pdos_compose_frame(&core, &damage) : pdos_compose_peek(&core);
        // Either call is handed the core frame, so from here on a hold has something to freeze,
        // even if nothing was presented since the last reset.
        m.core_known = true;
        ASSERT_NE(f, nullptr);
        std::vector<uint32_t> want;
        if (m.kind() == kComposeShowsN) {
            want = m.n_frame();
            const uint8_t *view = nullptr, *palette = nullptr;
            int32_t w = 0, h = 0;
            ASSERT_EQ(pdos_compose_indexed(&view, &w, &h, &palette), 1);
            ASSERT_EQ(std::memcmp(view, m.n_index().data(), kDosScreenBytes), 0);
            // The returned palette is in 8-bit components and is compared with the reference's own
            // conversion of the 6-bit DAC, colour by colour.
            for (int32_t i = 0; i < kDosColours; ++i)
                ASSERT_EQ(pal_xrgb(palette, uint8_t(i)), dac_xrgb(pdos_mn()->dac, uint8_t(i)));
        } else {
            // With the core frame shown there is no indexed view, and the call has to accept null
            // for each output.
            ASSERT_EQ(pdos_compose_indexed(nullptr, nullptr, nullptr, nullptr), 0);
            if (m.has2()) {
                m.compose_a(core);
                want = m.a;
                // One core element is enough for a composed frame, even an invisible one, because
                // has2() does not look at visibility. Without any, the engine has to hand back the
                // caller's own frame and not a copy.
                ASSERT_NE(f, &core);
            } else {
                ASSERT_EQ(f, &core);
                want.assign(core.pixels, core.pixels + size_t(core.width) * core.height);
            }
        }
        ASSERT_EQ(size_t(f->width) * f->height, want.size());
        // The fast comparison of the whole picture runs on each check; the search for the first
        // wrong pixel only runs to write the failure text.
        if (std::memcmp(want.data(), f->pixels, want.size() * sizeof(uint32_t)) != 0) {
            const auto diff = std::mismatch(want.begin(), want.end(), f->pixels);
            const auto i = int32_t(diff.first - want.begin());
            FAIL() << "pixel " << i % f->width << "," << i / f->width << " of " << f->width << "x"
                   << f->height << ": " << std::hex << *diff.second << ", want " << *diff.first;
        }
        if (!present_rect_empty(damage)) {
            ASSERT_TRUE(damage.x0 >= 0 && damage.y0 >= 0 && damage.x1 <= f->width &&
                        damage.y1 <= f->height)
                << "damage " << damage.x0 << "," << damage.y0 << "," << damage.x1 << ","
                << damage.y1 << " reaches past the " << f->width << "x" << f->height << " frame";
        }
        // A peek leaves the last consumed picture in seen. Changes it revealed must still lie in
        // the damage of the next consuming call.
        if (!consume) return;
        // The consumer draws the damage over the picture it showed last,
        // whichever frame that came from (a picture of another size is
        // laid out and drawn whole): every pixel that differs from it lies
        // inside the damage.
        if (seen_w == f->width && seen_h == f->height) {
            // Row by row: the parts of each row outside the damage are unchanged.
            const int32_t w = f->width;
            for (int32_t y = 0; y < f->height; ++y) {
                const bool row_in = y >= damage.y0 && y < damage.y1;
                // On a row within the damage, the parts left of x0 and from x1 on must be
                // unchanged: at width 64 and damage from 10 to 20, those are columns 0 to 9 and 20
                // to 63. On other rows x0 = x1 = w, so the first comparison takes the whole row
                // and the second has length 0.
                const int32_t x0 = row_in ? std::clamp(damage.x0, 0, w) : w;
                const int32_t x1 = row_in ? std::clamp(damage.x1, x0, w) : w;
                const uint32_t *a = seen.data() + size_t(y) * w, *b = want.data() + size_t(y) * w;
                if (std::memcmp(a, b, size_t(x0) * 4) != 0 ||
                    std::memcmp(a + x1, b + x1, size_t(w - x1) * 4) != 0)
                    FAIL() << "row " << y << " changed outside the damage " << damage.x0 << ","
                           << damage.y0 << "," << damage.x1 << "," << damage.y1;
            }
        }
        seen = want;
        seen_w = f->width;
        seen_h = f->height;
    }
};

TEST_F(Property, IncrementalFramesEqualFramesComposedFromScratch) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        rng.seed(seed);
        keys = seed % 2 != 0 ? kKeys : 2;
        pdos_compose_reset();
        m = Model{};
        m.w_over_n = pdos_diag_count(kDosDiagWOverN);
        // A size of 0 x 0 matches no frame, so the first picture of a seed is not held against the
        // last one of the seed before.
        seen_w = seen_h = 0;
        pdos_scene_standin_wants_n(0);
        // The seed before may have left the core at another size; each run starts at 64 x 48
        // again.
        present_frame_init(&core, 64, 48);
        fill_core(DirtyRect{0, 0, 64, 48}, 0x203040);
        for (int32_t i = 0; i < 700; ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            step();
            // A fatal assertion only leaves the function it stands in, here step() or check().
            // Without this line the run would go on with model and engine out of step and bury the
            // first failure.
            if (HasFatalFailure()) return;
        }
    }
}

// ---- The rules one at a time ---------------------------------------------------------------

TEST_F(DosCompose, RightAfterResetTheFreshNScreenIsShown) {
    // act is what happens after the reset; the scene's wish and the window count are set before
    // it. In the first two cases nothing happens, and the N screen shows even with a window over
    // it.
    struct Case {
        const char *what;
        void (*act)(DosCompose *t);
        int32_t wants_n, wover;
        int32_t kind;
    };
    const Case cases[] = {
        {"nothing yet", [](DosCompose *) {}, 0, 0, kComposeShowsN},
        {"nothing yet, a window over it", [](DosCompose *) {}, 1, 1, kComposeShowsN},
        {"a core frame",
         [](DosCompose *t) {
             t->present_core(DirtyRect{0, 0, 1, 1});
         },
         0, 0, kComposeShowsCore},
        {"an N screen drawn", [](DosCompose *) { pdos_compose_note_n_drawn(); }, 0, 0,
         kComposeShowsCore},
        {"page 0 changed", [](DosCompose *) { pdos_surf_dirty(&pdos_mn()->pages[0], 0, 0, 1, 1); },
         0, 0, kComposeShowsCore},
        {"a core frame, N wanted", [](DosCompose *t) { t->present_core(DirtyRect{}); }, 1, 0,
         kComposeShowsN},
        {"a core frame, N wanted under a window",
         [](DosCompose *t) { t->present_core(DirtyRect{}); }, 1, 1, kComposeShowsCore},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pdos_compose_reset();
        pdos_scene_standin_wants_n(c.wants_n);
        pdos_compose_set_wover(c.wover);
        c.act(this);
        EXPECT_EQ(pdos_compose_kind(), c.kind);
        EXPECT_EQ(pdos_compose_input_frame(), c.kind);
    }
    // The fresh N screen: 320 x 200 of colour 0, through the DAC, all damaged.
    pdos_compose_reset();
    // The scene does not want N here, so the N frame below can only come from the reset. That also
    // shows that the reset forgets the page change and core frames of the cases above.
    pdos_scene_standin_wants_n(0);
    // Changing a DAC colour does not end the state after a reset: the kind stays N, and the colour
    // shows at once. 63, 32, 0 becomes 0xFF8200 in eight bits.
    pdos_dac_set(&pdos_mn()->dac, 0, 63, 32, 0);
    DirtyRect d{};
    const XrgbFrame *f = pdos_compose_frame(&core, &d);
    ASSERT_EQ(f->width, kDosScreenW);
    ASSERT_EQ(f->height, kDosScreenH);
    EXPECT_TRUE(d.x0 == 0 && d.y0 == 0 && d.x1 == kDosScreenW && d.y1 == kDosScreenH);
    EXPECT_EQ(at(f, 0, 0), 0xFF8200u);
    EXPECT_EQ(at(f, 319, 199), 0xFF8200u);
    pdos_compose_frame(&core, &d);
    EXPECT_EQ(present_rect_empty(d), 1) << "the damage was consumed";
}

TEST_F(DosCompose, ReplacingKeepsTheDrawingOrderAndTheLayerIsPartOfTheKey) {
    Surface red(8, 8, 5), green(8, 8, 6), blue(8, 8, 7);
    pdos_dac_set(&pdos_ma()->dac, 5, 63, 0, 0);
    pdos_dac_set(&pdos_ma()->dac, 6, 0, 63, 0);
    pdos_dac_set(&pdos_ma()->dac, 7, 0, 0, 63);
    present_core(DirtyRect{0, 0, 64, 48});
    ComposeElement one = element(1, kComposeLayerCore, &red.s, 10, 10);
    const ComposeElement two = element(2, kComposeLayerCore, &green.s, 14, 14);
    ASSERT_EQ(pdos_compose_elem_set(&one), 0);
    ASSERT_EQ(pdos_compose_elem_set(&two), 0);
    // Changing the local copy has no effect until it is set again. The second set finds the same
    // key and layer and so moves the element without raising it.
    one.x = 12;
    one.y = 12;
    ASSERT_EQ(pdos_compose_elem_set(&one), 0);  // moved, still beneath two
    const ComposeElement three = element(3, kComposeLayerCore, &blue.s, 11, 11);
    ASSERT_EQ(pdos_compose_elem_set_under(&three), 0);  // beneath all
    // The same key 1 in the other layer is a separate element, so this replaces nothing and the
    // counts come to 3 and 1.
    const ComposeElement one_n = element(1, kComposeLayerN, &blue.s, 0, 0);
    ASSERT_EQ(pdos_compose_elem_set(&one_n), 0);
    EXPECT_EQ(pdos_compose_elem_count(kComposeLayerCore), 3);
    EXPECT_EQ(pdos_compose_elem_count(kComposeLayerN), 1);
    DirtyRect d{};
    const XrgbFrame *f = pdos_compose_frame(&core, &d);
    // All three overlap at (15, 15): three covers 11 to 18, one 12 to 19, two 14 to 21. Stepping
    // back to 12, 11 and 10 leaves the topmost out each time, down to the bare core, so each line
    // checks one step of the order.
    EXPECT_EQ(at(f, 15, 15), 0x00FF00u) << "two stays on top of the moved one";
    EXPECT_EQ(at(f, 12, 12), 0xFF0000u) << "the moved one over three";
    EXPECT_EQ(at(f, 11, 11), 0x0000FFu) << "three beneath";
    EXPECT_EQ(at(f, 10, 10), 0u) << "where one was before";
    // Removing key 1 of layer 1 leaves key 1 of layer 2.
    pdos_compose_elem_remove(1, kComposeLayerN);
    pdos_compose_elem_remove(9, kComposeLayerCore);  // none: nothing happens
    EXPECT_EQ(pdos_compose_elem_count(kComposeLayerN), 0);
    EXPECT_EQ(pdos_compose_elem_count(kComposeLayerCore), 3);
    f = pdos_compose_frame(&core, &d);
    EXPECT_EQ(at(f, 12, 12), 0xFF0000u);
}

TEST_F(DosCompose, AFullTableRefusesTheSeventeenthWithItsCounter) {
    Surface s(2, 2, 1);
    for (int32_t k = 0; k < kComposeMaxElements; ++k) {
        // Even keys go to the N layer and odd ones to the core layer, eight each, which shows that
        // the limit of 16 holds for both layers together.
        const ComposeElement e =
            element(uint16_t(k), k % 2 == 0 ? kComposeLayerN : kComposeLayerCore, &s.s, k, 0);
        ASSERT_EQ(pdos_compose_elem_set(&e), 0) << k;
    }
    const ComposeElement extra = element(99, kComposeLayerN, &s.s, 0, 0);
    EXPECT_EQ(pdos_compose_elem_set(&extra), -1);
    EXPECT_EQ(pdos_compose_elem_set_under(&extra), -1);
    EXPECT_EQ(pdos_diag_count(kDosDiagElemFull), 2u);
    // Key 4 is even and so already stands in the N layer; a lookup before the room check lets it
    // through although the table is full.
    const ComposeElement again = element(4, kComposeLayerN, &s.s, 30, 30);
    EXPECT_EQ(pdos_compose_elem_set(&again), 0) << "replacing needs no room";
    // Refused without a counter: what is not an element.
    pdos_compose_reset();
    struct Bad {
        const char *what;
        DosSurface *surface;
        uint8_t layer, scale;
    };
    const Bad bad[] = {
        {"no surface", nullptr, 1, 1}, {"scale 0", &s.s, 1, 0}, {"scale 3", &s.s, 2, 3},
        {"layer 0", &s.s, 0, 1},       {"layer 3", &s.s, 3, 1},
    };
    for (const Bad &b : bad) {
        ComposeElement e = element(1, b.layer, b.surface, 0, 0);
        e.scale = b.scale;
        EXPECT_EQ(pdos_compose_elem_set(&e), -1) << b.what;
    }
    EXPECT_EQ(pdos_compose_elem_set(nullptr), -1);
    EXPECT_EQ(pdos_compose_elem_count(kComposeLayerN) + pdos_compose_elem_count(kComposeLayerCore),
              0);
    // Still the 2 from the full table. The malformed elements and the null pointer added nothing,
    // and the reset in between did not clear the counter.
    EXPECT_EQ(pdos_diag_count(kDosDiagElemFull), 2u);
}

TEST_F(DosCompose, WithoutCoreElementsThePlainCoreFrameIsShown) {
    Surface s(4, 4, 3);
    fill_core(DirtyRect{0, 0, 64, 48}, 0x102030);
    present_core(DirtyRect{0, 0, 64, 48});
    DirtyRect d{};
    // The address itself is compared: without a core element the caller's frame comes back
    // uncopied.
    EXPECT_EQ(pdos_compose_frame(&core, &d), &core);
    const ComposeElement e = element(1, kComposeLayerCore, &s.s, 5, 5);
    ASSERT_EQ(pdos_compose_elem_set(&e), 0);
    const XrgbFrame *f = pdos_compose_frame(&core, &d);
    EXPECT_NE(f, &core);
    EXPECT_TRUE(d.x0 == 0 && d.y0 == 0 && d.x1 == 64 && d.y1 == 48) << "the first element: whole";
    // The core changes while the element is shown, then the element goes.
    fill_core(DirtyRect{40, 30, 50, 40}, 0xABCDEF);
    present_core(DirtyRect{40, 30, 50, 40});
    pdos_compose_frame(&core, &d);
    pdos_compose_elem_remove(1, kComposeLayerCore);
    EXPECT_EQ(pdos_compose_frame(&core, &d), &core);
    EXPECT_TRUE(d.x0 == 0 && d.y0 == 0 && d.x1 == 64 && d.y1 == 48) << "the last removed: whole";
    // A core damage reaching past the frame is clipped.
    present_core(DirtyRect{60, 40, 90, 90});
    EXPECT_EQ(pdos_compose_frame(&core, &d), &core);
    // Only the part inside the 64 x 48 frame is left: 60 to 64 across and 40 to 48 down, from
    // damage that reached to 90 both ways.
    EXPECT_TRUE(d.x0 == 60 && d.y0 == 40 && d.x1 == 64 && d.y1 == 48);
}

// A core frame without pixels has nothing to compose on: it comes back as it
// is, undamaged, and what was pending waits for the next real core frame.
TEST_F(DosCompose, ACoreFrameWithoutPixelsComesBackAsItIs) {
    Surface s(4, 4, 3);
    XrgbFrame no_pixels;
    no_pixels.width = 64;
    no_pixels.height = 48;
    XrgbFrame no_size = core;
    no_size.width = 0;
    const XrgbFrame *const empty[] = {nullptr, &no_pixels, &no_size};
    for (const bool with_element : {false, true}) {
        SCOPED_TRACE(with_element ? "a layer-2 element" : "no element");
        pdos_compose_reset();
        const ComposeElement e = element(1, kComposeLayerCore, &s.s, 5, 5);
        if (with_element) {
            ASSERT_EQ(pdos_compose_elem_set(&e), 0);
        }
        present_core(DirtyRect{8, 8, 16, 16});
        for (const XrgbFrame *f : empty) {
            // Starts with a rectangle that is not empty, so the check below proves that the call
            // clears the damage and does not just leave it untouched.
            DirtyRect d{1, 1, 2, 2};
            EXPECT_EQ(pdos_compose_frame(f, &d), f);
            EXPECT_EQ(present_rect_empty(d), 1);
            EXPECT_EQ(pdos_compose_peek(f), f);
        }
        DirtyRect d{};
        const XrgbFrame *f = pdos_compose_frame(&core, &d);
        EXPECT_EQ(f == &core, !with_element);
        // Tested as containing {8, 8, 16, 16} and not as equal to it, because with an element the
        // first composed frame is damaged whole. What matters is that the empty frames before did
        // not use up the presented area.
        EXPECT_TRUE(d.x0 <= 8 && d.y0 <= 8 && d.x1 >= 16 && d.y1 >= 16) << "still pending";
    }
}

TEST_F(DosCompose, APlayPaletteChangeRedrawsOnlyTheElementsThatUseIt) {
    Surface a(4, 4, 9), b(4, 4, 9);
    uint8_t own[kDosDacBytes] = {};
    // Three bytes per colour, so 3 * 9 + 2 is the blue of colour 9. Both surfaces use index 9, and
    // only the palette tells them apart.
    own[3 * 9 + 2] = 200;  // colour 9 of the own palette: blue
    present_core(DirtyRect{0, 0, 64, 48});
    const ComposeElement play = element(1, kComposeLayerCore, &a.s, 2, 2);
    ComposeElement mine = element(2, kComposeLayerCore, &b.s, 30, 30);
    mine.palette = own;
    mine.palette_generation = 7;
    ASSERT_EQ(pdos_compose_elem_set(&play), 0);
    ASSERT_EQ(pdos_compose_elem_set(&mine), 0);
    DirtyRect d{};
    pdos_compose_frame(&core, &d);
    pdos_dac_set(&pdos_ma()->dac, 9, 63, 63, 0);
    const XrgbFrame *f = pdos_compose_frame(&core, &d);
    // Just the 4 x 4 area of the element at (2, 2). The one at (30, 30) uses the same index but
    // its own palette, keeps its 0x0000C8 and must not widen the damage.
    EXPECT_TRUE(d.x0 == 2 && d.y0 == 2 && d.x1 == 6 && d.y1 == 6)
        << d.x0 << "," << d.y0 << "," << d.x1 << "," << d.y1;
    EXPECT_EQ(at(f, 3, 3), 0xFFFF00u);
    EXPECT_EQ(at(f, 31, 31), 0x0000C8u);
    // A palette change of the N machine redraws the whole N frame.
    pdos_scene_standin_wants_n(1);
    // Switching to the N screen damages the whole frame by itself. Consuming that first makes sure
    // that the full damage checked below comes from the palette change.
    pdos_compose_frame(&core, &d);
    pdos_dac_set(&pdos_mn()->dac, 200, 1, 2, 3);
    pdos_compose_frame(&core, &d);
    EXPECT_TRUE(d.x0 == 0 && d.y0 == 0 && d.x1 == kDosScreenW && d.y1 == kDosScreenH);
}

// A 4 x 3 surface at (10, 8), scale 2, colour sy * 4 + sx (the top-left
// pixel 0), over a core of one colour; one clip, one hole overlapping it.
TEST_F(DosCompose, ScaleTwoClipsAndHolesHolesWinning) {
    constexpr uint32_t kCore = 0x123456;
    fill_core(DirtyRect{0, 0, 64, 48}, kCore);
    present_core(DirtyRect{0, 0, 64, 48});
    Surface s(4, 3, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) s.put(x, y, uint8_t(y * 4 + x));
    // Colour i has red 5 * i, so each of the 12 surface pixels can be told from the others in the
    // frame; the largest, 55, still fits into six bits.
    for (int32_t i = 0; i < 12; ++i) pdos_dac_set(&pdos_ma()->dac, i, 5 * i, 0, 0);
    const auto colour = [](int32_t i) { return uint32_t{v8(uint8_t(5 * i))} << 16; };
    struct Probe {
        int32_t x, y;
        int32_t clipped, plain, opaque;  // the colour index, -1 the core
    };
    const Probe probes[] = {
        {10, 8, -1, -1, 0},                          // colour 0: transparent unless opaque
        {12, 8, 1, 1, 1},     {13, 9, 1, 1, 1},      // one surface pixel covers 2 x 2
        {14, 8, -1, -1, -1},  {15, 9, -1, -1, -1},   // inside the hole and the clip: the hole wins
        {14, 10, 6, 6, 6},                           // below the hole, inside the clip
        {16, 8, -1, -1, -1},                         // in the hole, right of the clip
        {16, 10, -1, 7, 7},                          // right of the clip
        {12, 12, -1, 9, 9},                          // below the clip
        {17, 13, -1, 11, 11},                        // the last pixel covered
        {18, 13, -1, -1, -1}, {17, 14, -1, -1, -1},  // past the extent
        {9, 8, -1, -1, -1},
    };
    struct Variant {
        const char *what;
        int32_t clip_count;
        uint8_t opaque;
        // Points to one of Probe's three result columns, so all variants share one list of probes
        // and each names the column it expects.
        int32_t Probe::*want;
    };
    const Variant variants[] = {
        {"a clip", 1, 0, &Probe::clipped},
        {"no clip (count 0)", 0, 0, &Probe::plain},
        {"no clip (count -1)", -1, 0, &Probe::plain},
        {"opaque, no clip", 0, 1, &Probe::opaque},
    };
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.what);
        ComposeElement e = element(1, kComposeLayerCore, &s.s, 10, 8);
        e.scale = 2;
        e.opaque = v.opaque;
        e.clip_count = v.clip_count;
        // The clip covers columns 10 to 15 and rows 8 to 11, the hole columns 14 to 17 and rows 8
        // to 9, so they overlap at 14 and 15. With a count of 0 or -1 the clip stays in the array
        // but must have no effect.
        e.clips[0] = DirtyRect{10, 8, 16, 12};
        e.hole_count = 1;
        e.holes[0] = DirtyRect{14, 8, 18, 10};
        ASSERT_EQ(pdos_compose_elem_set(&e), 0);
        DirtyRect d{};
        const XrgbFrame *f = pdos_compose_frame(&core, &d);
        for (const Probe &p : probes) {
            // Taking (14, 10) as an example: column (14 - 10) / 2 = 2 and row (10 - 8) / 2 = 1
            // give colour 1 * 4 + 2 = 6. It lies below the hole and inside the clip, so all three
            // columns say 6.
            const int32_t want = p.*(v.want);
            EXPECT_EQ(at(f, p.x, p.y), want < 0 ? kCore : colour(want)) << p.x << "," << p.y;
        }
    }
}

TEST_F(DosCompose, NReadGivesWhatLiesBeneathTheElement) {
    DosSurface &page = pdos_mn()->pages[0];
    // The page holds 100 to 106 in a pattern that does not line up with the rows, so a read from a
    // shifted place shows. The values stay clear of the elements' 7 to 11 and of the 0xEE filling.
    for (int32_t i = 0; i < kDosScreenBytes; ++i) page.pixels[i] = uint8_t(i % 7 + 100);
    Surface below(4, 4, 7), target(4, 4, 8), above(4, 4, 9), hidden(4, 4, 10), other(8, 8, 11);
    const ComposeElement elems[] = {
        element(1, kComposeLayerN, &below.s, 5, 5),
        [&] {
            ComposeElement e = element(4, kComposeLayerN, &hidden.s, 5, 5);
            e.visible = 0;
            return e;
        }(),
        element(2, kComposeLayerCore, &other.s, 0, 0),  // another layer: not read
        element(2, kComposeLayerN, &target.s, 6, 6),
        element(3, kComposeLayerN, &above.s, 7, 7),
    };
    for (const ComposeElement &e : elems) ASSERT_EQ(pdos_compose_elem_set(&e), 0);
    const auto expect_read = [&](DirtyRect r, uint16_t key, int32_t layers_below) {
        const int32_t w = r.x1 - r.x0, h = r.y1 - r.y0;
        // Each row of the target is three bytes wider than the rectangle. Those bytes must still
        // be 0xEE afterwards, which catches a read that ignores the stride or writes too much.
        std::vector<uint8_t> got(size_t(w + 3) * h, 0xEE);
        pdos_compose_n_read(r, key, got.data(), w + 3);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w + 3; ++x) {
                const int32_t fx = r.x0 + x, fy = r.y0 + y;
                int32_t want = 0xEE;
                // Pixels of the rectangle that lie off the screen are left as they were in the
                // caller's buffer, so only those on the screen get an expected colour.
                if (x < w && fx >= 0 && fy >= 0 && fx < kDosScreenW && fy < kDosScreenH) {
                    want = (fy * kDosScreenW + fx) % 7 + 100;
                    const DirtyRect areas[] = {{5, 5, 9, 9}, {6, 6, 10, 10}, {7, 7, 11, 11}};
                    // The areas stand in drawing order and a later one overwrites an earlier one.
                    // Index k matches the colour 7 + k of below, target and above.
                    for (int32_t k = 0; k < layers_below; ++k)
                        if (inside(areas[k], fx, fy)) want = 7 + k;
                }
                ASSERT_EQ(got[size_t(y) * (w + 3) + x], want) << fx << "," << fy;
            }
    };
    // Key 2 is the target itself, so only the element under it is read. Key 3 also gets the
    // target. The invisible element and the one in the core layer are not seen by any of them.
    expect_read(DirtyRect{4, 4, 12, 12}, 2, 1);
    expect_read(DirtyRect{4, 4, 12, 12}, 3, 2);
    expect_read(DirtyRect{4, 4, 12, 12}, 77, 3);  // no such key: everything
    expect_read(DirtyRect{-3, -2, 6, 7}, 2, 1);   // off the screen: left as it was
    expect_read(DirtyRect{316, 196, 324, 204}, 2, 1);
}

TEST_F(DosCompose, HoldsKeepWhatWasShownUntilReleased) {
    Surface s(4, 4, 1);
    pdos_dac_set(&pdos_ma()->dac, 1, 0, 63, 0);
    fill_core(DirtyRect{0, 0, 64, 48}, 0x111111);
    present_core(DirtyRect{0, 0, 64, 48});
    const ComposeElement e = element(1, kComposeLayerCore, &s.s, 40, 40);
    ASSERT_EQ(pdos_compose_elem_set(&e), 0);
    DirtyRect d{};
    pdos_compose_frame(&core, &d);
    const DirtyRect holds[] = {{10, 10, 20, 20}, {15, 5, 30, 12}};
    // Given after a frame was built, so 0x111111 is what the holds keep. They overlap, and the
    // probes test their union: (19, 19) lies in the first only, (29, 5) in the second only, and
    // (20, 12) just outside both.
    pdos_compose_hold(holds, 2);
    fill_core(DirtyRect{0, 0, 64, 48}, 0x222222);
    present_core(DirtyRect{0, 0, 64, 48});
    const XrgbFrame *f = pdos_compose_frame(&core, &d);
    const struct {
        int32_t x, y;
        uint32_t held, released;
    } probes[] = {
        {10, 10, 0x111111, 0x222222}, {19, 19, 0x111111, 0x222222}, {29, 5, 0x111111, 0x222222},
        {20, 12, 0x222222, 0x222222}, {9, 10, 0x222222, 0x222222},  {30, 5, 0x222222, 0x222222},
        {41, 41, 0x00FF00, 0x00FF00},
    };
    for (const auto &p : probes) EXPECT_EQ(at(f, p.x, p.y), p.held) << p.x << "," << p.y;
    pdos_compose_hold(holds, 2);  // the same holds: nothing changes
    f = pdos_compose_frame(&core, &d);
    EXPECT_EQ(at(f, 10, 10), 0x111111u);
    // A null pointer releases the holds whatever the count says; the 5 must not lead to a read.
    pdos_compose_hold(nullptr, 5);  // released
    f = pdos_compose_frame(&core, &d);
    for (const auto &p : probes) EXPECT_EQ(at(f, p.x, p.y), p.released) << p.x << "," << p.y;
    // The damage has to contain the box around both holds, from (10, 5) to (30, 20), since the
    // released pixels change although the core was not presented again.
    EXPECT_TRUE(d.x0 <= 10 && d.y0 <= 5 && d.x1 >= 30 && d.y1 >= 20) << "the held area repainted";
}

// Counts above the limits take the first 32 clips, the first 12 holes and
// the first 12 holds; the last entry within each limit still counts.
TEST_F(DosCompose, ClipHoleAndHoldCountsAreLimitedToTheirFirstEntries) {
    constexpr uint32_t kOld = 0x111111, kNew = 0x222222;
    constexpr uint32_t kGreen = 0x00FF00;
    Surface row(40, 1, 1);  // frame pixels (0..39, 0)
    struct Case {
        const char *what;
        int32_t clips, holes;
        int32_t first_drawn, last_drawn;  // the run of row 0 the element shows
    };
    const Case cases[] = {
        {"32 clips", kComposeMaxClips, 0, 0, 31},
        {"40 clips: the first 32", 40, 0, 0, 31},
        {"12 holes", 0, kComposeMaxHoles, 12, 39},
        {"13 holes: the first 12", 0, 13, 12, 39},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pdos_compose_reset();
        pdos_dac_set(&pdos_ma()->dac, 1, 0, 63, 0);
        fill_core(DirtyRect{0, 0, 64, 48}, kOld);
        present_core(DirtyRect{0, 0, 64, 48});
        ComposeElement e = element(1, kComposeLayerCore, &row.s, 0, 0);
        e.clip_count = c.clips;
        e.hole_count = c.holes;
        // One pixel per entry: pixel i lies only in clip i and in hole i.
        for (int32_t i = 0; i < kComposeMaxClips; ++i) e.clips[i] = DirtyRect{i, 0, i + 1, 1};
        for (int32_t i = 0; i < kComposeMaxHoles; ++i) e.holes[i] = DirtyRect{i, 0, i + 1, 1};
        ASSERT_EQ(pdos_compose_elem_set(&e), 0);
        DirtyRect d{};
        const XrgbFrame *f = pdos_compose_frame(&core, &d);
        for (int32_t x = 0; x < 40; ++x) {
            const bool drawn = x >= c.first_drawn && x <= c.last_drawn;
            EXPECT_EQ(at(f, x, 0), drawn ? kGreen : kOld) << x;
        }
    }
    // Fourteen holds given: the first twelve freeze the core frame.
    pdos_compose_reset();
    fill_core(DirtyRect{0, 0, 64, 48}, kOld);
    present_core(DirtyRect{0, 0, 64, 48});
    // The element lies on row 40, well away from the holds on rows 10 and 11. It is there so that
    // a composed frame is built; the plain core frame would come back as it is and show nothing
    // held.
    const ComposeElement e = element(1, kComposeLayerCore, &row.s, 0, 40);
    ASSERT_EQ(pdos_compose_elem_set(&e), 0);
    DirtyRect d{};
    pdos_compose_frame(&core, &d);
    DirtyRect holds[kComposeMaxHolds + 2];
    // Each hold is two pixels wide with a gap of two: hold 11 covers columns 44 and 45, and hold
    // 12, the first beyond the limit, 48 and 49. Column 4 * i + 1 then tests the hold and 4 * i +
    // 2 the gap beside it.
    for (int32_t i = 0; i < kComposeMaxHolds + 2; ++i)
        holds[i] = DirtyRect{4 * i, 10, 4 * i + 2, 12};
    pdos_compose_hold(holds, kComposeMaxHolds + 2);
    fill_core(DirtyRect{0, 0, 64, 48}, kNew);
    present_core(DirtyRect{0, 0, 64, 48});
    const XrgbFrame *f = pdos_compose_frame(&core, &d);
    for (int32_t i = 0; i < kComposeMaxHolds + 2; ++i) {
        EXPECT_EQ(at(f, 4 * i + 1, 11), i < kComposeMaxHolds ? kOld : kNew) << "hold " << i;
        EXPECT_EQ(at(f, 4 * i + 2, 11), kNew) << "beside hold " << i;
    }
}

// A hold that comes before the first frame call freezes the core frame that
// was handed over, as it was when the hold came.
TEST_F(DosCompose, AHoldBeforeTheFirstFrameFreezesTheCoreFrameHandedOver) {
    Surface s(4, 4, 1);
    fill_core(DirtyRect{0, 0, 64, 48}, 0x111111);
    present_core(DirtyRect{0, 0, 64, 48});
    const ComposeElement e = element(1, kComposeLayerCore, &s.s, 40, 40);
    ASSERT_EQ(pdos_compose_elem_set(&e), 0);
    const DirtyRect hold{10, 10, 20, 20};
    pdos_compose_hold(&hold, 1);
    // Overwrites the same buffer the engine was handed. The old colour can survive only if the
    // hold copied the pixels when it came; keeping the pointer would show 0x222222 everywhere.
    fill_core(DirtyRect{0, 0, 64, 48}, 0x222222);
    present_core(DirtyRect{0, 0, 64, 48});
    DirtyRect d{};
    const XrgbFrame *f = pdos_compose_frame(&core, &d);
    EXPECT_EQ(at(f, 12, 12), 0x111111u) << "under the hold";
    EXPECT_EQ(at(f, 5, 5), 0x222222u) << "beside it";
}

// A reset releases the holds and forgets the core frames it saw: nothing
// stays frozen, and a hold that comes before the next core frame has
// nothing to freeze.
TEST_F(DosCompose, AResetReleasesTheHoldsAndForgetsTheCoreFrames) {
    Surface s(4, 4, 1);
    const ComposeElement e = element(1, kComposeLayerCore, &s.s, 40, 40);
    const DirtyRect hold{10, 10, 20, 20};
    // Returns the pixel at (12, 12), which lies inside the hold and away from the element at (40,
    // 40), so its colour tells whether the hold is in force.
    const auto show = [&](uint32_t colour) {
        fill_core(DirtyRect{0, 0, 64, 48}, colour);
        present_core(DirtyRect{0, 0, 64, 48});
        DirtyRect d{};
        return at(pdos_compose_frame(&core, &d), 12, 12);
    };
    ASSERT_EQ(pdos_compose_elem_set(&e), 0);
    show(0x111111);
    pdos_compose_hold(&hold, 1);
    ASSERT_EQ(show(0x222222), 0x111111u) << "held";

    pdos_compose_reset();
    // The reset emptied the table, so the element has to be set again. Without it the plain core
    // frame would be shown and the test could not tell a released hold from one that is still
    // there.
    ASSERT_EQ(pdos_compose_elem_set(&e), 0);
    EXPECT_EQ(show(0x333333), 0x333333u);
    EXPECT_EQ(show(0x444444), 0x444444u) << "the hold went with the reset";

    pdos_compose_reset();
    ASSERT_EQ(pdos_compose_elem_set(&e), 0);
    pdos_compose_hold(&hold, 1);
    EXPECT_EQ(show(0x555555), 0x555555u) << "no core frame known when the hold came";
}

TEST_F(DosCompose, TheIndexedViewIsPageZeroWithTheNElements) {
    DosSurface &page = pdos_mn()->pages[0];
    // Written without reporting it through pdos_surf_dirty. A reported change would end the state
    // after the reset, and as no scene wants N here, the core frame would be chosen and the
    // indexed view refused.
    page.pixels[0] = 42;
    pdos_dac_set(&pdos_mn()->dac, 42, 63, 0, 31);
    const uint8_t *pixels = nullptr, *palette = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_EQ(pdos_compose_indexed(&pixels, &w, &h, &palette), 1);
    EXPECT_EQ(pixels, page.pixels.get()) << "no element: page 0 itself";
    EXPECT_EQ(w, kDosScreenW);
    EXPECT_EQ(h, kDosScreenH);
    EXPECT_EQ(pal_xrgb(palette, 42), 0xFF007Du);
    Surface s(2, 2, 5);
    ComposeElement e = element(1, kComposeLayerN, &s.s, 1, 0);
    e.visible = 0;
    ASSERT_EQ(pdos_compose_elem_set(&e), 0);
    ASSERT_EQ(pdos_compose_indexed(&pixels, &w, &h, &palette), 1);
    EXPECT_EQ(pixels, page.pixels.get()) << "an invisible element: page 0 itself";
    e.visible = 1;
    ASSERT_EQ(pdos_compose_elem_set(&e), 0);
    ASSERT_EQ(pdos_compose_indexed(&pixels, &w, &h, &palette), 1);
    EXPECT_NE(pixels, page.pixels.get());
    EXPECT_EQ(pixels[0], 42);
    EXPECT_EQ(pixels[1], 5);
    // The 2 x 2 element at (1, 0) covers columns 1 and 2 of rows 0 and 1, so this is its lower
    // right pixel. Index 0 lies just left of it and keeps the page's 42.
    EXPECT_EQ(pixels[kDosScreenW + 2], 5);
    EXPECT_EQ(page.pixels[1], 0) << "page 0 is not drawn on";
    // The core frame shown: no indexed view.
    present_core(DirtyRect{});
    EXPECT_EQ(pdos_compose_indexed(&pixels, &w, &h, &palette), 0);
}

TEST_F(DosCompose, AWindowOverAWantedNScreenCountsOncePerRise) {
    // The steps build on each other, as the count before decides whether a call is a rise. Going
    // from 2 to 3 adds nothing, 0 to 1 does, -4 is stored as 0, and a rise while N is not wanted
    // is not counted.
    const struct {
        int32_t wants_n, n;
        int32_t stored;
        uint64_t count;
    } steps[] = {
        {1, 2, 2, 1},  {1, 3, 3, 1}, {1, 0, 0, 1}, {1, 1, 1, 2},
        {1, -4, 0, 2}, {0, 1, 1, 2}, {0, 0, 0, 2}, {1, 1, 1, 3},
    };
    for (const auto &s : steps) {
        pdos_scene_standin_wants_n(s.wants_n);
        pdos_compose_set_wover(s.n);
        EXPECT_EQ(pdos_compose_wover(), s.stored);
        EXPECT_EQ(pdos_diag_count(kDosDiagWOverN), s.count);
    }
}

}  // namespace dos_compose_test_cpp
