// The system palette, colour matching, RealizePalette, AnimatePalette, the
// screen's damage and size, and the paced hand-over of frames.
#include <cstring>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_input.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/host_sync.h"
#include "platform/w16/kernel/w16_clock.h"
#include "tests/w16/gdi_kit.h"

namespace {

using PalTest = GdiTest;

constexpr uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
    return r | uint32_t{g} << 8 | uint32_t{b} << 16;
}
constexpr uint32_t palette_rgb(uint8_t r, uint8_t g, uint8_t b) {
    return 0x02000000 | rgb(r, g, b);
}
constexpr uint32_t palette_index(uint16_t i) {
    return 0x01000000 | i;
}

// A LOGPALETTE in emulated memory, made into a palette.
uint16_t make_palette(const std::vector<PaletteEntry> &entries, uint16_t offset = 0x1000) {
    const uint32_t at = vm_addr(0x1008, offset);
    mem_wr16(at, 0x300);
    mem_wr16(at + 2, static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const PaletteEntry &e = entries[i];
        mem_wr32(at + 4 + 4 * static_cast<uint32_t>(i),
                 e.red | uint32_t{e.green} << 8 | uint32_t{e.blue} << 16 | uint32_t{e.flags} << 24);
    }
    return w16_CreatePalette(at);
}

// count entries of distinct colours unlike any static colour.
std::vector<PaletteEntry> distinct_entries(int count, uint8_t flags = 0) {
    std::vector<PaletteEntry> v;
    for (int i = 0; i < count; ++i) {
        v.push_back(PaletteEntry{static_cast<uint8_t>(1 + i), static_cast<uint8_t>(3 + i % 7),
                                 static_cast<uint8_t>(200 - i % 50), flags});
    }
    return v;
}

const uint8_t *slot_rgb(int slot) {
    return &w16_system_rgb()[slot * 3];
}

// A screen DC with the palette selected.
uint16_t dc_with(uint16_t hpal) {
    const uint16_t dc = w16_GetDC(0);
    EXPECT_NE(w16_SelectPalette(dc, hpal, 0), 0);
    return dc;
}

TEST_F(PalTest, ResetTakesTheStaticColoursFromTheGameAndPaintsTheDesktop) {
    for (int i = 0; i < 20; ++i) {
        const int slot = i < 10 ? i : i + 236;
        EXPECT_EQ(0, std::memcmp(slot_rgb(slot), kStaticRgb[i], 3)) << slot;
    }
    for (int slot = 10; slot < 246; ++slot) {
        EXPECT_EQ(w16_phys_rgb(static_cast<uint8_t>(slot)), 0u) << slot;
    }
    EXPECT_EQ(w16_screen_w, 640);
    EXPECT_EQ(w16_screen_h, 480);
    const std::vector<uint8_t> black = screen_copy();
    EXPECT_EQ(std::count(black.begin(), black.end(), 0), 640 * 480);
    EXPECT_EQ(g_palette_dirty, 1);  // the first frame is the whole screen
    EXPECT_EQ(g_dirty_set, 0);
    EXPECT_EQ(g_presented, 0);

    w16_desktop_rgb = rgb(250, 250, 250);  // nearest: slot 255
    w16_palette_reset();
    const std::vector<uint8_t> light = screen_copy();
    EXPECT_EQ(std::count(light.begin(), light.end(), 255), 640 * 480);
}

TEST_F(PalTest, ColoursMatchTheNearestStaticSlotFirstMinimumWinning) {
    const uint16_t screen_dc = w16_GetDC(0);  // DEFAULT_PALETTE
    const struct {
        uint32_t colour;
        uint8_t slot;
    } rows[] = {
        {rgb(255, 255, 255), 255},
        {palette_rgb(255, 255, 255), 255},
        {rgb(0, 0, 0), 0},
        {rgb(100, 100, 10), 3},    // 3 and 248 tie at 100: the earlier wins
        {rgb(101, 101, 12), 248},  // 66 against 146
        {rgb(239, 21, 11), 249},
        {palette_rgb(239, 21, 11), 249},
        {palette_index(9), 9},     // entry 9 is slot 9
        {palette_index(10), 246},  // entry 10 is slot 246
        {palette_index(19), 255},
        {palette_index(20), 0},  // beyond the 20 entries: entry 0
        {palette_index(300), 0},
        {0x03FFFFFF, 255},  // another high byte: a plain colour
        {0xFF000000, 0},
        {rgb(150, 190, 231), 9},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(w16_color_phys(w16_dc(screen_dc), r.colour), r.slot) << std::hex << r.colour;
        EXPECT_EQ(w16_color_phys(nullptr, r.colour), r.slot) << std::hex << r.colour;
    }
}

TEST_F(PalTest, PaletteColoursGoToRealizedSlotsOrFallBackToStaticOnes) {
    std::vector<PaletteEntry> entries = distinct_entries(236);
    entries[5] = PaletteEntry{200, 20, 10, 0};  // nearest static: slot 249
    const uint16_t pal = make_palette(entries);
    const uint16_t dc = dc_with(pal);
    DcRecord *d = w16_dc(dc);
    // Not realized: the static slot nearest the entry's colour.
    EXPECT_EQ(w16_color_phys(d, palette_index(5)), 249);
    EXPECT_EQ(w16_color_phys(d, palette_rgb(198, 22, 12)), 249);
    EXPECT_EQ(w16_color_phys(d, rgb(200, 20, 10)), 249);  // plain colours never use the palette
    ASSERT_EQ(w16_RealizePalette(dc), 236);
    EXPECT_EQ(w16_color_phys(d, palette_index(5)), 15);
    EXPECT_EQ(w16_color_phys(d, palette_rgb(198, 22, 12)), 15);
    EXPECT_EQ(w16_color_phys(d, palette_index(300)), 10);  // entry 0
    EXPECT_EQ(w16_color_phys(d, palette_index(235)), 245);
    EXPECT_EQ(w16_color_phys(d, rgb(200, 20, 10)), 249);
    // Another palette realized in the foreground: this one falls back.
    const uint16_t other = make_palette({{5, 5, 5, 0}, {6, 6, 6, 0}}, 0x2000);
    ASSERT_GT(w16_RealizePalette(dc_with(other)), 0);
    EXPECT_EQ(w16_obj_kind(pal, kGdiPalette)->palette.realized, 0);
    EXPECT_EQ(w16_color_phys(d, palette_index(5)), 249);
}

TEST_F(PalTest, LightSlotsAreThoseAboveTheWeightedThreshold) {
    const uint16_t pal = make_palette({{128, 128, 128, 0}, {128, 128, 127, 0}, {0, 0, 255, 0}});
    const uint16_t dc = dc_with(pal);
    ASSERT_EQ(w16_RealizePalette(dc), 3);
    EXPECT_EQ(w16_phys_mono(10), 1);  // 30 x 128 + 59 x 128 + 11 x 128 = 12,800
    EXPECT_EQ(w16_phys_mono(11), 0);  // 12,789
    EXPECT_EQ(w16_phys_mono(12), 0);  // blue alone: 2,805
    EXPECT_EQ(w16_phys_mono(0), 0);
    EXPECT_EQ(w16_phys_mono(255), 1);
    EXPECT_EQ(w16_color_mono(w16_dc(dc), palette_index(0)), 1);
    EXPECT_EQ(w16_color_mono(w16_dc(dc), palette_index(1)), 0);
    EXPECT_EQ(w16_color_mono(nullptr, rgb(240, 240, 40)), 1);
    EXPECT_EQ(w16_phys_rgb(9), rgb(150, 190, 230));
    EXPECT_EQ(w16_phys_rgb(10), rgb(128, 128, 128));
}

TEST_F(PalTest, RealizingFillsFreeSlotsInEntryOrderAndPresentsAtOnce) {
    const uint16_t pal = make_palette(distinct_entries(240));
    const uint16_t dc = dc_with(pal);
    w16_dc(dc)->window = 0x2042;        // as a window DC would carry
    add_window(W16Rect{0, 0, 10, 10});  // a top-level window to be told
    const GdiObject *p = w16_obj_kind(pal, kGdiPalette);
    EXPECT_EQ(w16_RealizePalette(dc), 236);
    for (int e = 0; e < 236; ++e) {
        EXPECT_EQ(p->palette.slot_map[e], 10 + e) << e;
        EXPECT_EQ(0, std::memcmp(slot_rgb(10 + e), &p->palette.entries[e], 3)) << e;
    }
    for (int e = 236; e < 240; ++e) {
        const PaletteEntry &pe = p->palette.entries[e];
        EXPECT_EQ(p->palette.slot_map[e], w16_color_phys(nullptr, rgb(pe.red, pe.green, pe.blue)));
    }
    EXPECT_EQ(p->palette.realized, 1);
    EXPECT_EQ(g_fg_palette, pal);
    // Observed, presented at once as a whole-screen frame, windows told.
    const std::vector<ObsEvent> realize = events_of(OBS_PAL_REALIZE);
    ASSERT_EQ(realize.size(), 1u);
    EXPECT_EQ(realize[0].window, 0x2042);
    EXPECT_EQ(realize[0].p.pal.palette, pal);
    EXPECT_EQ(realize[0].p.pal.count, 236);
    EXPECT_EQ(realize[0].p.pal.dc, dc);
    EXPECT_EQ(realize[0].p.pal.changed, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].damage.x1, 640);
    EXPECT_EQ(frames[0].damage.y1, 480);
    EXPECT_EQ(0, std::memcmp(frames[0].palette.data(), w16_system_rgb(), 768));
    EXPECT_EQ(palette_changed, std::vector<uint16_t>{0x2042});
    // Again: nothing changes, nothing is presented.
    EXPECT_EQ(w16_RealizePalette(dc), 0);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(events_of(OBS_PAL_REALIZE).size(), 1u);
}

TEST_F(PalTest, SlotsAreSharedByRepeatedColoursUnlessTheEntryForbidsIt) {
    const struct {
        uint8_t flags;
        uint16_t changed;
        uint8_t last_slot;
    } rows[] = {
        {0, 1, 10},              // one slot for all five
        {kPcNoCollapse, 5, 14},  // each its own
        {kPcReserved, 5, 14},
    };
    for (const auto &r : rows) {
        w16_palette_reset();
        w16_gdi_reset();
        w16_dc_reset();
        const uint16_t pal = make_palette(std::vector<PaletteEntry>(5, {10, 20, 30, r.flags}));
        EXPECT_EQ(w16_RealizePalette(dc_with(pal)), r.changed) << int(r.flags);
        EXPECT_EQ(w16_obj_kind(pal, kGdiPalette)->palette.slot_map[4], r.last_slot) << int(r.flags);
    }
}

TEST_F(PalTest, StaticColoursExplicitEntriesAndClaimedSlots) {
    const uint16_t pal = make_palette({
        {0, 20, 140, 0},              // equals static slot 4: collapses onto it
        {0, 20, 140, kPcNoCollapse},  // may not: slot 10
        {7, 0, 0, kPcExplicit},       // hardware index 7: its colour stays
        {12, 99, 99, kPcExplicit},    // index 12: claimed, so the next entry skips it
        {1, 2, 3, 0},                 // slot 11
        {4, 5, 6, 0},                 // slot 13
        {1, 2, 3, 0},                 // the colour of slot 11, claimed here: collapses
    });
    const uint16_t dc = dc_with(pal);
    EXPECT_EQ(w16_RealizePalette(dc), 3);
    const uint8_t want[] = {4, 10, 7, 12, 11, 13, 11};
    const GdiObject *p = w16_obj_kind(pal, kGdiPalette);
    for (int e = 0; e < 7; ++e) EXPECT_EQ(p->palette.slot_map[e], want[e]) << e;
    EXPECT_EQ(0, std::memcmp(slot_rgb(7), kStaticRgb[7], 3));
    EXPECT_EQ(w16_phys_rgb(12), 0u);  // an explicit slot is not coloured
}

// The exact-colour search takes the lowest slot number among the static
// slots and those claimed so far, not the static slots first.
TEST_F(PalTest, ExactColoursTakeTheLowestMatchingStaticOrClaimedSlot) {
    const uint8_t *high = kStaticRgb[14];  // slot 250
    const uint8_t *low = kStaticRgb[4];    // slot 4
    for (int i = 0; i < 20; ++i) {
        if (i != 14) {
            ASSERT_NE(0, std::memcmp(kStaticRgb[i], high, 3)) << i;
        }
        if (i != 4) {
            ASSERT_NE(0, std::memcmp(kStaticRgb[i], low, 3)) << i;
        }
    }
    const uint16_t pal = make_palette({
        {high[0], high[1], high[2], kPcNoCollapse},  // its own slot: 10
        {high[0], high[1], high[2], 0},              // 10 is claimed and comes before 250
        {low[0], low[1], low[2], kPcNoCollapse},     // 11
        {low[0], low[1], low[2], 0},                 // 4 comes before 11
    });
    EXPECT_EQ(w16_RealizePalette(dc_with(pal)), 2);
    const uint8_t want[] = {10, 10, 11, 4};
    const GdiObject *p = w16_obj_kind(pal, kGdiPalette);
    for (int e = 0; e < 4; ++e) EXPECT_EQ(p->palette.slot_map[e], want[e]) << e;
}

// A realized reserved entry counts as a change even when the new colour is
// the one its slot already shows: the frame is presented at once.
TEST_F(PalTest, AnimatingARealizedEntryToItsOwnColourStillPresents) {
    const uint16_t pal = make_palette({{40, 50, 60, kPcReserved}});
    ASSERT_EQ(w16_RealizePalette(dc_with(pal)), 1);
    frames.clear();
    events.clear();
    const uint32_t src = vm_addr(0x1008, 0x3000);
    mem_wr32(src, rgb(40, 50, 60));
    w16_clock_advance(1);  // well inside the frame period: only a forced frame leaves
    w16_AnimatePalette(pal, 0, 1, src);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].damage.x1, 640);
    EXPECT_EQ(frames[0].damage.y1, 480);
    ASSERT_EQ(events_of(OBS_PAL_ANIMATE).size(), 1u);
    EXPECT_EQ(events_of(OBS_PAL_ANIMATE)[0].p.pal.changed, 1);
    EXPECT_EQ(w16_phys_rgb(10), rgb(40, 50, 60));
}

// Plain colours are answered from the static slots' colours as they stand
// now: after an explicit entry on static slot 3 is animated to another
// colour, the same colours asked before get the answers of the new colours.
TEST_F(PalTest, NearestColourAnswersFollowAChangedStaticSlot) {
    const uint32_t asked[] = {rgb(12, 198, 9), rgb(100, 100, 10), rgb(128, 128, 0), rgb(0, 255, 0),
                              rgb(20, 180, 30)};
    const uint8_t before[] = {250, 3, 3, 250, 250};
    for (size_t i = 0; i < std::size(asked); ++i)
        EXPECT_EQ(w16_color_phys(nullptr, asked[i]), before[i]) << i;
    const uint16_t pal = make_palette({{3, 0, 0, kPcExplicit | kPcReserved}});
    w16_RealizePalette(dc_with(pal));
    const uint32_t src = vm_addr(0x1008, 0x3000);
    mem_wr32(src, rgb(10, 200, 10));
    w16_AnimatePalette(pal, 0, 1, src);
    ASSERT_EQ(w16_phys_rgb(3), rgb(10, 200, 10));
    const uint8_t after[] = {3, 248, 248, 250, 3};
    for (size_t i = 0; i < std::size(asked); ++i)
        EXPECT_EQ(w16_color_phys(nullptr, asked[i]), after[i]) << i;
}

TEST_F(PalTest, ALaterPaletteReusesSlotsAndEarlierPixelsKeepTheirColours) {
    const uint16_t a = make_palette(distinct_entries(4));
    const uint16_t b = make_palette({{9, 9, 9, 0}, {8, 8, 8, 0}}, 0x2000);
    ASSERT_EQ(w16_RealizePalette(dc_with(a)), 4);
    const std::vector<uint8_t> before(w16_system_rgb(), w16_system_rgb() + 768);
    ASSERT_EQ(w16_RealizePalette(dc_with(b)), 2);
    EXPECT_EQ(w16_phys_rgb(10), rgb(9, 9, 9));
    EXPECT_EQ(w16_phys_rgb(11), rgb(8, 8, 8));
    EXPECT_EQ(0, std::memcmp(slot_rgb(12), &before[12 * 3], 2 * 3));  // not claimed: unchanged
    EXPECT_EQ(w16_obj_kind(a, kGdiPalette)->palette.realized, 0);
}

TEST_F(PalTest, RealizeRefusesDeadDcsAndTheStockPalette) {
    EXPECT_EQ(w16_RealizePalette(0x3FFE), 0);
    EXPECT_EQ(w16_RealizePalette(w16_GetDC(0)), 0);  // DEFAULT_PALETTE
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(events_of(OBS_PAL_REALIZE).empty());
}

TEST_F(PalTest, DeletingTheForegroundPaletteForgetsIt) {
    const uint16_t pal = make_palette(distinct_entries(2));
    const uint16_t dc = dc_with(pal);
    ASSERT_EQ(w16_RealizePalette(dc), 2);
    w16_SelectPalette(dc, w16_stock(kDefaultPalette), 0);
    EXPECT_EQ(w16_DeleteObject(pal), 1);
    EXPECT_EQ(g_fg_palette, 0);
}

TEST_F(PalTest, AnimatingChangesOnlyReservedEntriesAndPresentsWhenSlotsChange) {
    std::vector<PaletteEntry> entries = distinct_entries(4, kPcReserved);
    entries[1].flags = 0;
    const uint16_t pal = make_palette(entries);
    const uint32_t src = vm_addr(0x1008, 0x3000);
    for (int i = 0; i < 4; ++i) mem_wr32(src + 4 * i, 0xEE000000u | rgb(50 + i, 60 + i, 70 + i));
    // Unrealized: the entry changes, the system palette does not.
    w16_AnimatePalette(pal, 0, 1, src);
    const GdiObject *p = w16_obj_kind(pal, kGdiPalette);
    EXPECT_EQ(p->palette.entries[0].red, 50);
    EXPECT_EQ(p->palette.entries[0].flags, kPcReserved);  // the source's flags are not taken
    EXPECT_EQ(w16_phys_rgb(10), 0u);
    EXPECT_TRUE(frames.empty());
    ASSERT_EQ(events_of(OBS_PAL_ANIMATE).size(), 1u);
    EXPECT_EQ(events_of(OBS_PAL_ANIMATE)[0].p.pal.changed, 0);  // no system slot changed
    // Realized: entry 1 has no PC_RESERVED and is skipped; 2 and 3 change
    // their slots; the range stops at the entry count.
    const uint16_t dc = dc_with(pal);
    ASSERT_EQ(w16_RealizePalette(dc), 4);
    frames.clear();
    events.clear();
    w16_AnimatePalette(pal, 1, 9, src);
    EXPECT_EQ(p->palette.entries[1].red, entries[1].red);
    EXPECT_EQ(w16_phys_rgb(12), rgb(51, 61, 71));
    EXPECT_EQ(w16_phys_rgb(13), rgb(52, 62, 72));
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<ObsEvent> anim = events_of(OBS_PAL_ANIMATE);
    ASSERT_EQ(anim.size(), 1u);
    EXPECT_EQ(anim[0].p.pal.palette, pal);
    EXPECT_EQ(anim[0].p.pal.first, 1);
    EXPECT_EQ(anim[0].p.pal.count, 9);
    EXPECT_EQ(anim[0].p.pal.changed, 1);
    // Only a skipped entry: nothing changes, nothing is presented.
    w16_AnimatePalette(pal, 1, 1, src);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(events_of(OBS_PAL_ANIMATE).back().p.pal.changed, 0);
    // Count 0 and a handle that is not a palette.
    w16_AnimatePalette(pal, 7, 0, 0);
    EXPECT_EQ(events_of(OBS_PAL_ANIMATE).back().p.pal.first, 7);
    EXPECT_EQ(events_of(OBS_PAL_ANIMATE).back().p.pal.count, 0);
    w16_AnimatePalette(w16_stock(kWhiteBrush), 0, 1, src);
    EXPECT_EQ(events_of(OBS_PAL_ANIMATE).size(), 3u);
}

TEST_F(PalTest, AnimationRecordsWrapWithinTheirSegment) {
    const uint16_t pal = make_palette(distinct_entries(2, kPcReserved));
    mem_wr32(vm_addr(0x1008, 0xFFFC), rgb(1, 2, 3));
    mem_wr32(vm_addr(0x1008, 0x0000), rgb(4, 5, 6));
    w16_AnimatePalette(pal, 0, 2, vm_addr(0x1008, 0xFFFC));
    const GdiObject *p = w16_obj_kind(pal, kGdiPalette);
    EXPECT_EQ(p->palette.entries[1].red, 4);
    EXPECT_EQ(p->palette.entries[1].blue, 6);
}

TEST_F(PalTest, DamageMergesIntoOneBoundingRectangleClippedToTheScreen) {
    const struct {
        W16Rect add;
        bool recorded;
        W16Rect dirty;
    } steps[] = {
        {{10, 10, 20, 20}, true, {10, 10, 20, 20}},    {{100, 5, 110, 8}, true, {10, 5, 110, 20}},
        {{700, 10, 720, 20}, false, {10, 5, 110, 20}},  // outside: ignored
        {{30, 30, 30, 40}, false, {10, 5, 110, 20}},    // empty
        {{-5, 470, 3, 500}, true, {0, 5, 110, 480}},    // clipped first
    };
    for (const auto &s : steps) {
        events.clear();
        w16_screen_dirty(s.add);
        EXPECT_EQ(g_dirty_set, 1);
        EXPECT_EQ(g_dirty, s.dirty);
        const std::vector<ObsEvent> damage = events_of(OBS_DAMAGE);
        ASSERT_EQ(damage.size(), s.recorded ? 1u : 0u);
        if (s.recorded) {
            W16Rect clipped;
            w16_rect_intersect(&clipped, s.add, W16Rect{0, 0, 640, 480});
            EXPECT_EQ(damage[0].p.damage[0], clipped);
            EXPECT_EQ(damage[0].p.damage[1], clipped);
        }
    }
}

TEST_F(PalTest, ResizingKeepsThePictureAtItsPlaceAndFillsTheRest) {
    // A picture that tells every pixel apart.
    uint8_t *s = w16_screen();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) s[y * 640 + x] = static_cast<uint8_t>(x * 7 + y * 13);
    auto old_pixel = [](int x, int y) { return static_cast<uint8_t>(x * 7 + y * 13); };

    w16_screen_resize(800, 600, 77);
    ASSERT_EQ(w16_screen_w, 800);
    ASSERT_EQ(w16_screen_h, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const uint8_t want = x < 640 && y < 480 ? old_pixel(x, y) : 77;
            ASSERT_EQ(screen_at(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(g_dirty, (W16Rect{0, 0, 800, 600}));

    w16_screen_resize(700, 300, 5);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 700; ++x) {
            const uint8_t want = x < 640 && y < 480 ? old_pixel(x, y) : 77;
            ASSERT_EQ(screen_at(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(g_dirty, (W16Rect{0, 0, 700, 300}));

    for (auto [w, h] : {std::pair{0, 480}, {2727, 480}, {640, 0}, {640, 1601}}) {
        w16_screen_resize(w, h, 1);
        EXPECT_EQ(w16_screen_w, 700);
        EXPECT_EQ(w16_screen_h, 300);
    }
    w16_screen_resize(2726, 1600, 9);
    EXPECT_EQ(screen_at(2725, 1599), 9);
    EXPECT_EQ(screen_at(639, 0), old_pixel(639, 0));
}

// Every mix of growing and shrinking in the two directions keeps the common
// part at its place and fills what is new.
TEST_F(PalTest, ResizingInEveryDirectionKeepsTheCommonPart) {
    const struct {
        int32_t w, h;
    } sizes[] = {{600, 500}, {640, 520}, {700, 400}, {640, 480}, {1, 1}, {643, 481}};
    for (const auto &sz : sizes) {
        SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h);
        w16_screen_resize(640, 480, 0);
        uint8_t *s = w16_screen();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) s[y * 640 + x] = static_cast<uint8_t>(x * 3 + y * 11 + 1);
        w16_screen_resize(sz.w, sz.h, 200);
        ASSERT_EQ(w16_screen_w, sz.w);
        ASSERT_EQ(w16_screen_h, sz.h);
        for (int y = 0; y < sz.h; ++y)
            for (int x = 0; x < sz.w; ++x) {
                const uint8_t want =
                    x < 640 && y < 480 ? static_cast<uint8_t>(x * 3 + y * 11 + 1) : 200;
                ASSERT_EQ(screen_at(x, y), want) << x << "," << y;
            }
        EXPECT_EQ(g_dirty, (W16Rect{0, 0, static_cast<int16_t>(sz.w), static_cast<int16_t>(sz.h)}));
        EXPECT_EQ(g_dirty_set, 1);
    }
}

TEST_F(PalTest, FramesLeaveAtMostEveryPeriodOfEmulatedTimeWithTheirDamage) {
    w16_present(0);  // the first frame: the whole screen, whenever it comes
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].damage.x0, 0);
    EXPECT_EQ(frames[0].damage.x1, 640);
    EXPECT_EQ(frames[0].damage.y1, 480);
    EXPECT_EQ(frames[0].width, 640);
    EXPECT_EQ(g_palette_dirty, 0);
    w16_present(0);  // nothing pending
    EXPECT_EQ(frames.size(), 1u);

    w16_clock_advance(10'000);
    w16_screen_dirty(W16Rect{10, 10, 20, 20});
    w16_present(0);  // 10,000 us after the last: not yet
    EXPECT_EQ(frames.size(), 1u);
    w16_screen_dirty(W16Rect{100, 5, 110, 8});
    w16_clock_advance(6'666);
    w16_present(0);  // 16,666 us
    EXPECT_EQ(frames.size(), 1u);
    w16_clock_advance(1);
    w16_present(0);  // 16,667 us: exactly the merged damage
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].damage.x0, 10);
    EXPECT_EQ(frames[1].damage.y0, 5);
    EXPECT_EQ(frames[1].damage.x1, 110);
    EXPECT_EQ(frames[1].damage.y1, 20);
    EXPECT_EQ(g_dirty_set, 0);
    EXPECT_EQ(g_last_present_us, 16'667u);

    // Forced frames do not wait.
    w16_screen_dirty(W16Rect{1, 2, 3, 4});
    w16_present(1);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].damage.x0, 1);
    EXPECT_EQ(frames[2].damage.y1, 4);
}

TEST_F(PalTest, PresentingPumpsTheHostsEvents) {
    static int pumped = 0;
    pumped = 0;
    headless_push_native([] { ++pumped; });
    w16_present(0);
    EXPECT_EQ(pumped, 1);
}

TEST_F(PalTest, DamageMetByARunningObservationStaysPendingUntilAFrameIsHandedOver) {
    w16_present(0);
    frames.clear();
    w16_clock_advance(20'000);
    w16_screen_dirty(W16Rect{5, 6, 7, 8});
    g_palette_dirty = 1;
    ASSERT_EQ(w16_obs_begin(), 1);  // an observer is running
    const uint32_t skipped = g_diag.skipped_calls;
    w16_present(0);
    w16_obs_end();
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(g_diag.skipped_calls, skipped + 1);
    EXPECT_EQ(g_dirty_set, 1);
    EXPECT_EQ(g_palette_dirty, 1);
    w16_present(0);  // paced from the try
    EXPECT_TRUE(frames.empty());
    w16_clock_advance(16'667);
    w16_present(0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].damage.x1, 640);  // the palette change: the whole screen
    EXPECT_EQ(g_palette_dirty, 0);
    EXPECT_EQ(g_dirty_set, 0);
}

TEST_F(PalTest, TheViewGetsThePendingFrameWithoutTakingIt) {
    w16_present_view();  // nothing presented yet: nothing
    EXPECT_TRUE(frames.empty());
    w16_present(0);
    w16_present_view();  // nothing pending
    EXPECT_EQ(frames.size(), 1u);
    w16_screen_dirty(W16Rect{3, 3, 9, 9});
    w16_present_view();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].damage.x0, 3);
    EXPECT_EQ(frames[1].damage.x1, 9);
    EXPECT_EQ(g_dirty_set, 1);
    w16_clock_advance(kFramePeriodUs);
    w16_present(0);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].damage.x0, 3);
}

// The host redraws the view while the game is not in a message call (a menu
// command, a resize) through the game hooks the host synchronisation installs.
TEST_F(PalTest, TheHostsRedrawRequestReachesTheView) {
    w16_host_start(kTimingClassic);
    w16_present(0);
    w16_screen_dirty(W16Rect{5, 6, 7, 8});
    host_game_present_view();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].damage.x0, 5);
    EXPECT_EQ(frames[1].damage.y1, 8);
    EXPECT_EQ(g_dirty_set, 1);  // still pending for the next frame
}

}  // namespace
