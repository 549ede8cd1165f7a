// The map presentation on the game's memory: a machine booted on the
// generated zan.exe with the game's own tile pictures cut from the
// generator's sprite sheet, the generated Earth map in the map layer buffer,
// and a few cities, roads and units prepared through the record views.
// Snapshots and sources, the Windows-style squares' appearance keys and
// pictures, the world canvas's partial rebuilds, one world at every zoom
// level as golden pictures, and the mirror checks on a prepared redraw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/kernel_global.h"
#include "present/map/pmap.h"
#include "present/map/pmap_check.h"
#include "present/map/pmap_snap.h"
#include "present/map/pmap_state.h"
#include "present/map/pmap_win.h"
#include "present/map/pmap_world.h"
#include "present/obs_hub.h"
#include "present/present_core.h"
#include "tests/fixtures/game_data/earth_map.h"
#include "tests/fixtures/game_folder.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/map/side_windows_env.h"
#include "tests/game/shell_kit.h"
#include "tests/game/tile_kit.h"
#include "tests/support/screen_png.h"

namespace pmap_world_test_cpp {

using namespace gv;

constexpr int kHuman = 1;
constexpr uint16_t kViewerMask = 1u << kHuman;
constexpr uint8_t kCodeWater = 1, kCodeRiver = 9, kCodeGrass = 2;
constexpr int kCodeToIndex = 10;
constexpr uint16_t kSheet = 200;

// The generator's sprite sheet and its colours: colour index 10 + k is the
// sheet's colour k, the static colours below and above.
const GamePictureSpec &sheet() {
    for (const GamePictureSpec &p : game_picture_catalogue())
        if (p.id == kSheet) return p;
    throw std::logic_error("no sprite sheet");
}
std::vector<uint8_t> sheet_palette() {
    std::vector<uint8_t> pal(768, 0);
    for (int i = 0; i < 10; ++i)
        for (int c = 0; c < 3; ++c) {
            pal[size_t(3 * i + c)] = kGameStaticColours[i][c];
            pal[size_t(3 * (246 + i) + c)] = kGameStaticColours[10 + i][c];
        }
    for (int k = 0; k < int(sheet().colors) && kCodeToIndex + k < 246; ++k) {
        const auto rgb = picture_color(sheet(), uint32_t(k));
        for (int c = 0; c < 3; ++c) pal[size_t(3 * (kCodeToIndex + k) + c)] = rgb[size_t(c)];
    }
    return pal;
}

class PmapGame : public ShellTest {
  protected:
    uint32_t layer = 0;  // the map layer buffer's far address

    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        g_hGodLogPalette = new_grey_master_palette();
        watch(FR_DebugBreakHook, {});
        watch(FR_UpdateActiveAnimation, {});
        call_c(kSite, LoadGameSpriteSheet);
        call_c(kSite, InitGameColorTables);
        lay_world();
        pmap_reset();
    }
    void TearDown() override {
        pmap_mirror_end();
        pmap_reset();
        present_reset();
        ShellTest::TearDown();
    }

    uint32_t at(int x, int y) const { return fp_add(layer, uint32_t(y * 320 + x)); }
    void set_layer(int x, int y, uint8_t v) { mem_wr8(at(x, y), v); }
    // Real and known improvements of a square (low and high halves).
    void improve(int x, int y, int bits) {
        for (int known = 0; known < 2; ++known) {
            const int c = x + 80 * known;
            set_layer(c, y + 100, uint8_t(mem_rd8(at(c, y + 100)) | (bits & 15)));
            set_layer(c, y + 150, uint8_t(mem_rd8(at(c, y + 150)) | (bits >> 4)));
        }
    }
    void put_unit(int nation, int slot, int type, int x, int y, int flags, int next = 0xFF) {
        UnitRecord u = g_units[nation][slot];
        u.type() = uint8_t(type);
        u.x() = uint8_t(x);
        u.y() = uint8_t(y);
        u.flags() = uint8_t(flags);
        u.nextInStack() = uint8_t(next);
        u.gotoX() = 0xFF;
        u.seenBy() = uint8_t(1u << kHuman);
        set_layer(x + 160, y, uint8_t(0x08 | nation));
    }
    void put_city(int slot, int x, int y, int owner, int size, const char *name) {
        CityRecord c = g_cities[slot];
        c.x() = uint8_t(x);
        c.y() = uint8_t(y);
        c.status() = 0;
        c.owner() = int8_t(owner);
        c.size() = int8_t(size);
        c.knownSize() = uint8_t(size);
        c.nameIndex() = uint8_t(slot);
        c.storedUnits()[0] = 0xFF;
        c.storedUnits()[1] = 0xFF;
        for (int i = 0; i < 32; ++i)
            g_cityNames[slot][i] = uint8_t(i < int(strlen(name)) ? name[i] : 0);
        improve(x, y, 0x01);
    }

    // The Earth in the map layer buffer, seen by the human player but for a
    // band of columns, with cities, roads, farms, a mine and units.
    void lay_world() {
        layer = new_block(320 * 200);
        const std::vector<uint8_t> earth = earth_layer_buffer();
        mem_write_bytes(layer, earth.data(), uint32_t(earth.size()));
        g_lpScreenBuffer = layer;
        g_humanPlayer = kHuman;
        g_mapViewerZanMask = kViewerMask;
        g_mapDrawMode = 0;
        g_randomSeed = 0x1234;
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y)
                g_tileVisibility[x][y] = uint8_t(x >= 56 && x < 64 ? 0 : 1u << kHuman);
        for (int n = 0; n < 8; ++n)
            for (int u = 0; u < 128; ++u) {
                g_units[n][u].type() = 0xFF;
                g_units[n][u].nextInStack() = 0xFF;
            }
        for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
        const std::vector<EarthSquare> &starts = earth_start_squares();
        for (int i = 0; i < 6; ++i) {
            const int x = starts[size_t(i)].x, y = starts[size_t(i)].y;
            put_city(i, x, y, i % 3, 3 + 4 * i, i == 0 ? "Westmark" : "Holm");
            improve(x + 1, y, 0x08);
            improve(x + 2, y, 0x18);
            improve(x, y + 1, 0x02);
            improve(x - 1, y + 1, 0x04);
            put_unit(kHuman, 2 * i, 2 + i, x + 1, y + 1, i == 2 ? 0x08 : 0, 0xFF);
        }
        put_unit(2, 0, 4, starts[7].x, starts[7].y, 0);
    }
    // Zero-based view of the layer's terrain type.
    int terrain(int x, int y) { return g_terrainByMapColor[mem_rd8(at(x, y))]; }

    // The first unit type of a domain (0 land, 2 sea) that defends, or -1.
    static int first_type(int domain) {
        for (int t = 0; t < 28; ++t)
            if (g_unitTypes[t].domain() == domain && g_unitTypes[t].defence() > 0) return t;
        return -1;
    }

    // A presented view (of kW x kH unless given, scaled by the policy) and a
    // synthetic map window at (kCx, kCy), kCw x kCh, showing the game's view
    // from square (left, top); its capture holds one colour, or each
    // pixel's column when it is negative.
    static constexpr int kW = 640, kH = 480, kCx = 80, kCy = 40, kCw = 320, kCh = 224;
    static PmapView synthetic_window(std::vector<uint32_t> &view, int left, int top, int vw = kW,
                                     int vh = kH, int policy = 0, int capture = 0) {
        view.assign(size_t(vw) * vh, 0);
        present_reset();
        present_set_options(policy, 0, 0);
        present_set_view(view.data(), vw, vh);
        PmapCapture cap;
        cap.window = 0x40;
        cap.shown = 1;
        cap.x = kCx, cap.y = kCy, cap.width = kCw, cap.height = kCh;
        cap.vis_count = 1;
        cap.vis[0] = DirtyRect{kCx, kCy, kCx + kCw, kCy + kCh};
        const PmapView v{left * 32, top * 32, kCw, kCh, kCw / 32, kCh / 32, 0x40, 0, 1};
        pmap_test_inview(&cap, &v, capture);
        return v;
    }
};

// ---- Snapshots and sources -------------------------------------------------------------------

TEST_F(PmapGame, ASnapshotCopiesTheWorldAndTheTurnCountsIt) {
    pmap_snap_take(kSnapTurn);
    const PmapSnapshot *s = pmap_snap_latest();
    EXPECT_EQ(s->generation, 1u);
    const std::vector<uint8_t> earth = earth_layer_buffer();
    EXPECT_EQ(std::memcmp(s->picture, earth.data(), 80), 0);
    EXPECT_EQ(s->human, kHuman);
    EXPECT_EQ(s->viewer, kViewerMask);
    EXPECT_EQ(s->units[3], 0xFF);  // nation 0's first unit is free
    EXPECT_EQ(pmap_g.n.turn_snaps, 1u);
    pmap_snap_take(kSnapSight);
    pmap_snap_take(kSnapSight);
    pmap_snap_take(kSnapTurn);
    EXPECT_EQ(pmap_g.n.turns, 2u);
    EXPECT_EQ(pmap_g.n.sight_turn_max, 2u);
    EXPECT_EQ(pmap_g.n.snap_turn_max, 3u);
    EXPECT_EQ(pmap_g.n.turn_snaps, 1u);
    EXPECT_EQ(pmap_g.n.bad_read, 0u);
}

TEST_F(PmapGame, SnapshotAndLiveSourcesReadTheSameWorldUntilItChanges) {
    pmap_snap_take(kSnapRedraw);
    PmapSource snap;
    pmap_src_snap(&snap, pmap_snap_latest());
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y) {
            PmapSource *live = pmap_src_live();
            ASSERT_EQ(mw_key(&snap, x, y), mw_key(live, x, y)) << x << "," << y;
        }
    EXPECT_EQ(pmap_g.n.bad_read, 0u);
    // The game moves on; the snapshot does not.
    const EarthSquare s0 = earth_start_squares()[0];
    improve(s0.x, s0.y - 1, 0x20);
    EXPECT_NE(mw_key(pmap_src_live(), s0.x, s0.y - 1), mw_key(&snap, s0.x, s0.y - 1));
    EXPECT_EQ(mw_key(pmap_src_live(), s0.x, s0.y - 1) & 1, 1u);  // the fortress bit
}

TEST_F(PmapGame, RequestsOutsideTheSourcesRangesGiveZeros) {
    pmap_snap_take(kSnapRedraw);
    PmapSource snap;
    pmap_src_snap(&snap, pmap_snap_latest());
    for (PmapSource *s : {&snap, pmap_src_live()}) {
        const uint32_t before = pmap_g.n.bad_read;
        EXPECT_EQ(s->px(s, 320, 0), 0);
        EXPECT_EQ(pmap_g.n.bad_read, before);  // not counted
        EXPECT_EQ(s->vis(s, -2), 0);
        EXPECT_EQ(s->vis(s, 4001), 0);
        const uint8_t *u = s->unit(s, 8, 0);
        EXPECT_EQ(u[3], 0);
        EXPECT_EQ(s->name(s, 256)[0], 0);
        EXPECT_EQ(pmap_g.n.bad_read, before + 4);
    }
}

TEST_F(PmapGame, ANameOfThirtyTwoLettersComesBackWhole) {
    const char name[] = "Abcdefghijklmnopqrstuvwxyzabcdef";  // 32 letters, no terminator stored
    for (int i = 0; i < 32; ++i) g_cityNames[7][i] = uint8_t(name[i]);
    pmap_snap_take(kSnapRedraw);
    PmapSource snap;
    pmap_src_snap(&snap, pmap_snap_latest());
    EXPECT_EQ(std::string(snap.name(&snap, 7)), name);
    PmapSource *live = pmap_src_live();
    EXPECT_EQ(std::string(live->name(live, 7)).substr(0, 32), name);
}

// ---- Appearance keys and pictures ------------------------------------------------------------

// Ocean with land on every side is the coast pattern of all nine bits;
// land to the north, north-east and east only is the whole coast picture 3.
TEST_F(PmapGame, CoastClassesFollowTheLandAround) {
    const int x = 40, y = 46;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) set_layer(x + dx, y + dy, kCodeGrass);
    set_layer(x, y, kCodeWater);
    const uint32_t k = mw_key(pmap_src_live(), x, y);
    EXPECT_EQ((k >> 30) & 1, 1u);         // ocean
    EXPECT_EQ((k >> 27) & 7, 0u);         // class 8
    EXPECT_EQ((k >> 4) & 0x1FF, 0x1FFu);  // every neighbour land
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) set_layer(x + dx, y + dy, kCodeWater);
    set_layer(x, y - 1, kCodeGrass);
    set_layer(x + 1, y - 1, kCodeGrass);
    set_layer(x + 1, y, kCodeGrass);
    const uint32_t k2 = mw_key(pmap_src_live(), x, y);
    EXPECT_EQ((k2 >> 27) & 7, 3u);  // class 11
    mw_res_load();
    uint8_t buf[1024];
    mw_render_key(k2, 10, buf);
    const Pixels whole = tile_pixels(g_wholeTileShapes[3]);
    ASSERT_EQ(whole.w, 32);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 1024), whole.px);
}

TEST_F(PmapGame, ARoadAtTheSeamReadsTheColumnsPastTheMap) {
    // A road at column 79 looks east at column 80 + 80 of the known layer
    // (the unit layer's first column), as the game does.
    improve(79, 20, 0x08);
    set_layer(160, 20 + 100, 0x08);  // that byte of the buffer
    const uint32_t k = mw_key(pmap_src_live(), 79, 20);
    EXPECT_EQ((k >> 20) & 3, 2u);                    // a road
    EXPECT_EQ((k >> (20 - 2 * 3 + 1 - 1)) & 3, 2u);  // the link toward direction 3 (east)
}

TEST_F(PmapGame, AWholeSquareOverlayWritesEveryPixelAsTheGameDoes) {
    mw_res_load();
    // A land square's picture with pollution, the last layer drawn: that
    // piece is 32 x 32 and lies over the whole square, its last pixel too.
    const MwPiece &f = pmap_res.piece[kMwPollution];
    ASSERT_EQ(f.width, 32);
    ASSERT_EQ(f.height, 32);
    const uint8_t key = pmap_res.transparent != 0 ? pmap_res.transparent : f.pixels[0];
    ASSERT_NE(f.pixels[1023], key);
    uint8_t base[1024], with[1024];
    const uint32_t land = 2u << 24;
    mw_render_key(land, 2, base);
    mw_render_key(land | 1u << 22, 2, with);
    for (int i = 0; i < 1024; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(with[i], f.pixels[i] != key ? f.pixels[i] : base[i]);
    }
}

// A land terrain without pictures of its own (a colour code outside the
// twelve) has no base, but its irrigation is laid on all the same.
TEST_F(PmapGame, IrrigationIsLaidOnATerrainWithoutPictures) {
    mw_res_load();
    uint8_t plain[1024], irrigated[1024];
    mw_render_key(0, 12, plain);
    mw_render_key(1u << 29, 12, irrigated);
    EXPECT_EQ(std::count(plain, plain + 1024, 0), 1024);
    EXPECT_GT(1024 - std::count(irrigated, irrigated + 1024, 0), 0);
}

TEST_F(PmapGame, TheBestDefenderOfAStackIsShown) {
    // Three land units on a hill: the fortified veteran wins.
    const EarthSquare s = earth_start_squares()[10];
    put_unit(kHuman, 40, 2, s.x, s.y, 0, 41);
    put_unit(kHuman, 41, 3, s.x, s.y, 0x08 | 0x20, 42);
    put_unit(kHuman, 42, 4, s.x, s.y, 0, 40);
    int nation = -1;
    EXPECT_EQ(mw_top_unit(pmap_src_live(), s.x, s.y, &nation), 41);
    EXPECT_EQ(nation, kHuman);
    g_mapDrawMode = 1;
    EXPECT_EQ(mw_top_unit(pmap_src_live(), s.x, s.y, &nation), -1);
}

// A ship at sea carrying a veteran land unit: the ship is shown, as the
// game's own choice of defender passes over units carried at sea.
TEST_F(PmapGame, AVeteranCarriedAtSeaIsNotShownOverItsShip) {
    const int ship = first_type(2), land = first_type(0);
    ASSERT_GE(ship, 0);
    ASSERT_GE(land, 0);
    int x = -1, y = 10;
    for (int c = 0; c < 80 && x < 0; ++c)
        if (terrain(c, y) == 10 && (g_tileVisibility[c][y] & kViewerMask)) x = c;
    ASSERT_GE(x, 0);
    put_unit(kHuman, 50, ship, x, y, 0, 51);
    put_unit(kHuman, 51, land, x, y, 0x20, 50);
    int nation = -1;
    EXPECT_EQ(mw_top_unit(pmap_src_live(), x, y, &nation), 50);
    EXPECT_EQ(mw_best_defender(pmap_src_live(), kHuman, 50), 50);
}

// A city record whose owner byte is negative draws no city box (its colours
// would be read before the nation tables): the square is drawn as if no
// city stood there.
TEST_F(PmapGame, ACityOfNoNationDrawsNoBox) {
    const EarthSquare s = earth_start_squares()[0];
    mw_res_load();
    std::vector<uint8_t> with(32 * 32), without(32 * 32);
    const DrawSurface a{with.data(), 32, 32, 32, 0}, b{without.data(), 32, 32, 32, 0};
    g_cities[0].owner() = -1;
    mw_square_clip(pmap_src_live(), s.x, s.y, &a, 0, 0, W16Rect{0, 0, 32, 32}, kMwPartPicture);
    g_cities[0].status() = 0xFF;  // no city there at all
    mw_square_clip(pmap_src_live(), s.x, s.y, &b, 0, 0, W16Rect{0, 0, 32, 32}, kMwPartPicture);
    EXPECT_EQ(with, without);
}

// ---- The world canvas ---------------------------------------------------------------------------

TEST_F(PmapGame, TheCanvasRedrawsOnlyTheSquaresThatChanged) {
    pmap_snap_take(kSnapTurn);
    ASSERT_EQ(pmap_request_zoom(-2, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(pmap_world_stale(), 1);
    pmap_world_update_prof(0);
    EXPECT_EQ(pmap_g.n.world_squares, 4000u);
    EXPECT_EQ(pmap_world_stale(), 0);
    pmap_world_update_prof(0);  // the same snapshot: nothing
    EXPECT_EQ(pmap_g.n.world_updates, 1u);
    // A hidden square is black.
    EXPECT_EQ(pmap_ring_px(60 * 32 + 5, 20 * 32 + 5), 0);
    // A unit moves one square east.
    const EarthSquare s = earth_start_squares()[3];
    g_units[kHuman][6].x() = uint8_t(s.x + 2);
    set_layer(s.x + 1 + 160, s.y + 1, 0);
    set_layer(s.x + 2 + 160, s.y + 1, 0x08 | kHuman);
    g_units[kHuman][6].y() = uint8_t(s.y + 1);
    pmap_snap_take(kSnapRedraw);
    pmap_world_update_prof(0);
    EXPECT_EQ(pmap_g.n.world_updates, 2u);
    EXPECT_EQ(pmap_g.n.world_squares, 4002u);
}

TEST_F(PmapGame, ALabelAtTheSeamShowsOnBothEdges) {
    // A city at column 0: its label below reaches left of x 0 and shows at
    // the canvas's right edge.
    const int y = 17;
    improve(0, y, 0x01);
    put_city(20, 0, y, kHuman, 5, "Seamport");
    pmap_snap_take(kSnapTurn);
    ASSERT_EQ(pmap_request_zoom(-2, 0, 0, 0, nullptr), 0);
    pmap_world_update_prof(0);
    const uint8_t *canvas = pmap_world_canvas();
    ASSERT_NE(canvas, nullptr);
    // The canvas without the label: the square drawn alone.
    std::vector<uint8_t> alone(32 * 32);
    PmapSource snap;
    pmap_src_snap(&snap, pmap_snap_latest());
    const DrawSurface surf{alone.data(), 32, 32, 32, 0};
    int differs = 0;
    for (int x = 76; x < 80; ++x) {
        mw_square(&snap, x, y + 1, &surf, 0, 0);
        for (int r = 0; r < 32; ++r)
            differs += std::memcmp(canvas + size_t((y + 1) * 32 + r) * 2560 + x * 32,
                                   alone.data() + r * 32, 32) != 0;
    }
    EXPECT_GT(differs, 0) << "no label pixels at the right edge";
}

// ---- One world at every zoom level ------------------------------------------------------------

// The game's map window at (80, 40), 320 x 224, showing the world from
// square (20, 8); the picture of the view is the game's drawing as its
// squares draw it. At each level the layer's image is a golden picture.
TEST_F(PmapGame, OneWorldAtEveryZoomLevel) {
    constexpr int kLeft = 20, kTop = 8;
    pmap_snap_take(kSnapTurn);
    std::vector<uint8_t> pal = sheet_palette();
    // The game's view drawn as its squares draw it.
    std::vector<uint8_t> map(size_t(kCw) * kCh, 0);
    PmapSource snap;
    pmap_src_snap(&snap, pmap_snap_latest());
    mw_res_load();
    const DrawSurface surf{map.data(), kCw, kCh, kCw, 0};
    for (int c = 0; c < kCw / 32; ++c)
        for (int r = 0; r < kCh / 32; ++r) {
            const int x = kLeft + c, y = kTop + r;
            if (!(g_tileVisibility[x][y] & kViewerMask)) continue;
            mw_square(&snap, x, y, &surf, c * 32, r * 32);
        }
    std::vector<uint8_t> screen(size_t(kW) * kH, 0);
    for (int r = 0; r < kCh; ++r)
        std::memcpy(&screen[size_t(kCy + r) * kW + kCx], &map[size_t(r) * kCw], kCw);
    std::vector<uint32_t> view;
    synthetic_window(view, kLeft, kTop);
    ASSERT_EQ(pmap_test_fill(DirtyRect{0, 0, kCw, kCh}, nullptr, 0, 0, map.data(), kCw, kCh), 1);
    for (int level : {-2, -1, 0, 1, 2}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(pmap_request_zoom(level, 0, 0, 0, nullptr), 0);
        if (level < 0) pmap_world_update_prof(0);
        present_core(screen.data(), kW, kH, pal.data(), 0, 0, kW, kH);
        IndexedPicture pic;
        if (level == 0) {
            EXPECT_EQ(pmap_active(), 0);
            pic = indexed_picture(map.data(), kCw, kCh, kCw, pal.data());
        } else {
            ASSERT_EQ(pmap_active(), 1) << pmap_diag();
            int32_t row = 0, h = 0;
            const uint8_t *img = pmap_layer_image(&row, &h);
            ASSERT_NE(img, nullptr);
            pic = indexed_picture(img, row, h, row, pal.data());
            // The view shows the image through the palette.
            const DirtyRect &o = pmap_g.geo.out;
            for (int y = o.y0; y < o.y1; y += 13)
                for (int x = o.x0; x < o.x1; x += 11) {
                    const uint8_t i = img[size_t(y - o.y0) * row + (x - o.x0)];
                    const uint32_t want =
                        uint32_t(pal[3 * i]) << 16 | uint32_t(pal[3 * i + 1]) << 8 | pal[3 * i + 2];
                    ASSERT_EQ(view[size_t(y) * kW + x], want) << x << "," << y;
                }
        }
        EXPECT_TRUE(matches_golden(pic, std::string(ZAN_PMAP_GOLDEN_DIR) + "/world_level_" +
                                            (level < 0 ? "m" : "") +
                                            std::to_string(std::abs(level)) + ".png"));
    }
}

// At the negative levels the picture beyond the game's view is the world
// canvas, taken round the seam: with the game's view at either end of the
// world, every image pixel outside it is the canvas pixel of its world x
// modulo 2,560 (rows outside the world black).
TEST_F(PmapGame, ThePictureBeyondTheViewWrapsRoundTheWorld) {
    std::vector<uint8_t> pal = sheet_palette();
    std::vector<uint8_t> screen(size_t(kW) * kH, 0);
    std::vector<uint32_t> view;
    for (int left : {0, 74}) {
        for (int level : {-2, -1}) {
            SCOPED_TRACE(testing::Message() << left << " " << level);
            pmap_reset();
            pmap_snap_take(kSnapTurn);
            const PmapView v = synthetic_window(view, left, 2);
            ASSERT_EQ(pmap_request_zoom(level, 0, 0, 0, nullptr), 0);
            pmap_world_update_prof(0);
            present_core(screen.data(), kW, kH, pal.data(), 0, 0, kW, kH);
            ASSERT_EQ(pmap_active(), 1) << pmap_diag();
            const PmapGeometry &g = pmap_g.geo;
            int32_t row = 0, h = 0;
            const uint8_t *img = pmap_layer_image(&row, &h);
            ASSERT_NE(img, nullptr);
            int32_t past = 0, land = 0;
            for (int32_t y = g.out.y0; y < g.out.y1; ++y)
                for (int32_t x = g.out.x0; x < g.out.x1; ++x) {
                    const int32_t wx = pmap_geo_x(&g, x), wy = pmap_geo_y(&g, y);
                    if (wx >= v.x && wx < v.x + kCw && wy >= v.y && wy < v.y + kCh) continue;
                    const uint8_t want =
                        wy < 0 || wy >= 1600 ? 0 : pmap_ring_px(((wx % 2560) + 2560) % 2560, wy);
                    ASSERT_EQ(img[size_t(y - g.out.y0) * row + (x - g.out.x0)], want)
                        << x << "," << y << " world " << wx << "," << wy;
                    past += wx < 0 || wx >= 2560;
                    land += want != 0;
                }
            EXPECT_GT(past, 0);     // the picture reaches across the seam
            EXPECT_GT(land, 1000);  // and shows the world there
        }
    }
}

// The layer against a direct reading of the world: every pixel of the
// picture, in the image and in the view, shows the colour of the world point
// its view column and row fall on (the game's view from the capture, beyond
// it the canvas taken round the seam, black off the world's rows): after the
// first frame, after a full redraw of the layer alone, and after a changed
// square of the game's view is redrawn alone. Views of one, two and three
// times the screen and a fitted one, the map window open or partly covered, each
// level, the game's view at either end of the world and between.
TEST_F(PmapGame, EveryPixelOfThePictureShowsItsWorldPoint) {
    const std::vector<uint8_t> pal = sheet_palette();
    constexpr uint32_t kLost = 0xDEADBEEF;  // no colour of the palette
    constexpr int kSheetColours = 16;
    ASSERT_GE(int(sheet().colors), kSheetColours);
    std::vector<uint8_t> screen(size_t(kW) * kH, 0);
    std::vector<uint32_t> view;
    // The view's size and policy, and whether a window covers the map
    // window's bottom right quarter.
    struct Size {
        int vw, vh, policy;
        bool covered;
    };
    const Size sizes[] = {{kW, kH, 0, false},         {2 * kW, 2 * kH, 0, false},
                          {3 * kW, 3 * kH, 0, false}, {1000, 730, 1, false},
                          {3 * kW, 3 * kH, 0, true},  {1000, 730, 1, true}};
    for (const Size &s : sizes)
        for (int left : {0, 30, 74})
            for (int level : {-2, -1, 1, 2}) {
                SCOPED_TRACE(testing::Message() << s.vw << "x" << s.vh << " covered " << s.covered
                                                << " left " << left << " level " << level);
                pmap_reset();
                pmap_snap_take(kSnapTurn);
                const PmapView v = synthetic_window(view, left, 2, s.vw, s.vh, s.policy, -1);
                if (s.covered) {
                    pmap_g.cap.vis_count = 2;
                    pmap_g.cap.vis[0] = DirtyRect{kCx, kCy, kCx + kCw, kCy + kCh / 2};
                    pmap_g.cap.vis[1] = DirtyRect{kCx, kCy + kCh / 2, kCx + kCw / 2, kCy + kCh};
                }
                ASSERT_EQ(pmap_request_zoom(level, 0, 0, 0, nullptr), 0);
                pmap_world_update_prof(0);
                present_core(screen.data(), kW, kH, pal.data(), 0, 0, kW, kH);
                ASSERT_EQ(pmap_active(), 1) << pmap_diag();
                const PmapGeometry &g = pmap_g.geo;
                auto world_index = [&](int32_t wx, int32_t wy) -> uint8_t {
                    if (wx >= v.x && wx < v.x + kCw && wy >= v.y && wy < v.y + kCh)
                        return pmap_g.m_px[size_t(wy - v.y) * kCw + size_t(wx - v.x)];
                    if (wy < 0 || wy >= 1600) return 0;
                    return pmap_ring_px(((wx % 2560) + 2560) % 2560, wy);
                };
                auto open = [&](int32_t x, int32_t y) {
                    for (int32_t i = 0; i < pmap_g.clip_count; ++i) {
                        const DirtyRect &c = pmap_g.clip[i];
                        if (x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1) return true;
                    }
                    return false;
                };
                // The image everywhere, the view where the map window is
                // open, and where it is covered, the lost picture if given.
                auto check = [&](bool lost_covered) {
                    int32_t row = 0, h = 0;
                    const uint8_t *img = pmap_layer_image(&row, &h);
                    ASSERT_NE(img, nullptr);
                    ASSERT_EQ(row, g.out.x1 - g.out.x0);
                    for (int32_t y = g.out.y0; y < g.out.y1; ++y)
                        for (int32_t x = g.out.x0; x < g.out.x1; ++x) {
                            const int32_t wx = pmap_geo_x(&g, x), wy = pmap_geo_y(&g, y);
                            const uint8_t i = world_index(wx, wy);
                            const uint32_t want = uint32_t(pal[3 * i]) << 16 |
                                                  uint32_t(pal[3 * i + 1]) << 8 | pal[3 * i + 2];
                            ASSERT_EQ(img[size_t(y - g.out.y0) * row + size_t(x - g.out.x0)], i)
                                << x << "," << y << " world " << wx << "," << wy;
                            const uint32_t got = view[size_t(y) * s.vw + x];
                            if (open(x, y)) {
                                ASSERT_EQ(got, want)
                                    << x << "," << y << " world " << wx << "," << wy;
                            } else if (lost_covered) {
                                ASSERT_EQ(got, kLost) << x << "," << y;
                            }
                        }
                };
                ASSERT_EQ(pmap_g.clip_count, s.covered ? 2 : 1);
                ASSERT_NO_FATAL_FAILURE(check(false));
                // The whole picture redrawn over a view whose picture was lost.
                for (int32_t y = g.out.y0; y < g.out.y1; ++y)
                    std::fill_n(&view[size_t(y) * s.vw + size_t(g.out.x0)], g.out.x1 - g.out.x0,
                                kLost);
                pmap_layer_damage_all(0);
                DirtyRect r{};
                pmap_overlay(view.data(), s.vw, s.vh, &r);
                ASSERT_NO_FATAL_FAILURE(check(true));
                // The square at the middle of the game's view changes, to
                // colours of the sheet.
                const int32_t sx = v.x + 5 * 32, sy = v.y + 3 * 32;
                for (int32_t y = sy; y < sy + 32; ++y)
                    for (int32_t x = sx; x < sx + 32; ++x)
                        pmap_g.m_px[size_t(y - v.y) * kCw + size_t(x - v.x)] =
                            uint8_t(kCodeToIndex + (x + 3 * y) % kSheetColours);
                pmap_layer_damage_world(sx, sy, sx + 32, sy + 32);
                r = DirtyRect{};
                pmap_overlay(view.data(), s.vw, s.vh, &r);
                EXPECT_LT(r.x1 - r.x0, g.out.x1 - g.out.x0);
                ASSERT_NO_FATAL_FAILURE(check(true));
            }
}

// ---- Mirror checks on a prepared redraw ---------------------------------------------------------

class PmapMirror : public PmapGame {
  protected:
    std::vector<std::string> lines;
    uint32_t args = 0;
    uint16_t bitmap = 0;
    static constexpr int kBw = 256, kBh = 160;
    static constexpr int kLeft = 20, kTop = 8;

    void SetUp() override {
        PmapGame::SetUp();
        args = new_block(64);
        // The off-screen map picture and the view it shows.
        std::vector<uint8_t> blank(size_t(kBw) * kBh, 0);
        bitmap = new_bitmap(Pixels{kBw, kBh, blank});
        mem_wr16(0x12D8'455C, bitmap);
        mem_wr16(0x12D8'454E, kBw);
        mem_wr16(0x12D8'4550, kBh);
        g_mapViewLeft = kLeft;
        g_mapViewTop = kTop;
        g_mapScrollX = 0;
        g_mapScrollY = 0;
        mem_wr16(0x12B0'0012, kBw);  // the map window port's rectangle
        mem_wr16(0x12B0'0014, kBh);
        // The map window's data block: the rectangle to redraw at bytes 4 to 11.
        const uint32_t data = new_block(46);
        mem_wr16(fp_add(data, 8), kBw);
        mem_wr16(fp_add(data, 10), kBh);
        g_hMapWindowData = static_cast<uint16_t>(w16_GlobalHandle(vm_sel(data)));
        ASSERT_EQ(pmap_mirror_start(1, log, this), 0);
    }
    static void log(void *user, const char *line) {
        static_cast<PmapMirror *>(user)->lines.push_back(line);
    }
    ObsProbe probe(uint16_t channel, uint8_t phase, uint32_t ret, std::vector<uint16_t> words) {
        for (size_t i = 0; i < words.size(); ++i) mem_wr16(fp_add(args, uint32_t(2 * i)), words[i]);
        ObsProbe p;
        p.channel = channel;
        p.phase = phase;
        p.ret = ret;
        p.args = args;
        return p;
    }
    // The game's full redraw of its off-screen picture, as its squares draw it.
    std::vector<uint8_t> drawn() {
        std::vector<uint8_t> px(size_t(kBw) * kBh, 0);
        const DrawSurface s{px.data(), kBw, kBh, kBw, 0};
        mw_res_load();
        for (int c = 0; c < kBw / 32; ++c)
            for (int r = 0; r < kBh / 32; ++r) {
                const int x = kLeft + c, y = kTop + r;
                if (g_tileVisibility[x][y] & kViewerMask) {
                    mw_square(pmap_src_live(), x, y, &s, c * 32, r * 32);
                }
            }
        return px;
    }
    void redraw(const std::vector<uint8_t> &px) {
        const ObsProbe in = probe(187, 1, 0, {0x0004, 0x12B0, 0, 0x4542, 0x12D8});
        pmap_check_probe(&in);
        const uint32_t bits = new_block(uint32_t(px.size()));
        mem_write_bytes(bits, px.data(), uint32_t(px.size()));
        w16_SetBitmapBits(bitmap, uint32_t(px.size()), bits);
        const ObsProbe out = probe(187, 2, 0, {0x0004, 0x12B0, 0, 0x4542, 0x12D8});
        pmap_check_probe(&out);
    }
};

TEST_F(PmapMirror, AFullRedrawThatMatchesIsOneOkLine) {
    redraw(drawn());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(
        lines[0].find("kind settled rect 0 0 256 160 ok pixels 40960 call DrawTilesToPort mode 0"),
        std::string::npos)
        << lines[0];
    pmap_mirror_end();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind(
                  "end mirror checks 1 mismatches 0 unexplained 0 key 0 render 0 settled 1", 0),
              0u)
        << lines[1];
}

TEST_F(PmapMirror, APixelTheGameDrewOtherwiseIsFound) {
    std::vector<uint8_t> px = drawn();
    const uint8_t was = px[size_t(70) * kBw + 45];
    px[size_t(70) * kBw + 45] = uint8_t(was ^ 1);
    redraw(px);
    ASSERT_EQ(lines.size(), 1u);
    char want[96];
    std::snprintf(want, sizeof want, "MISMATCH pixels 1 first 45 70 core %X ours %X", was ^ 1u,
                  was);
    EXPECT_NE(lines[0].find(want), std::string::npos) << lines[0];
    EXPECT_EQ(pmap_mirror_counts().mismatched[2], 1u);
}

TEST_F(PmapMirror, KeysAndCachePicturesAreHeldToTheReplicas) {
    const EarthSquare s = earth_start_squares()[0];
    const uint32_t key = mw_key(pmap_src_live(), s.x, s.y);
    const int t = terrain(s.x, s.y);
    const ObsProbe tile = probe(109, 1, 0, {uint16_t(s.x), uint16_t(s.y), 64, 96});
    pmap_check_probe(&tile);
    const ObsProbe good =
        probe(107, 1, 0x1110'0579, {uint16_t(key), uint16_t(key >> 16), uint16_t(t)});
    pmap_check_probe(&good);
    const ObsProbe elsewhere =
        probe(107, 1, 0x1110'0600, {uint16_t(key ^ 1), uint16_t(key >> 16), 0});
    pmap_check_probe(&elsewhere);  // another call site: no check
    const ObsProbe bad =
        probe(107, 1, 0x1110'0579, {uint16_t(key ^ 2), uint16_t(key >> 16), uint16_t(t)});
    pmap_check_probe(&bad);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("kind key rect 64 96 96 128 MISMATCH pixels 1"), std::string::npos)
        << lines[0];
    // A cache picture: the replica's own picture passes, a 16 x 16 one does not.
    uint8_t pic[1024];
    mw_res_load();
    mw_render_key(key, t, pic);
    const uint16_t tile32 = new_tile(Pixels{32, 32, std::vector<uint8_t>(pic, pic + 1024)});
    const ObsProbe ins =
        probe(106, 1, 0x1110'05B8, {uint16_t(key), uint16_t(key >> 16), uint16_t(t), tile32});
    pmap_check_probe(&ins);
    const uint16_t tile16 = new_tile(Pixels{16, 16, std::vector<uint8_t>(256, 3)});
    const ObsProbe small =
        probe(106, 1, 0x1110'05B8, {uint16_t(key), uint16_t(key >> 16), uint16_t(t), tile16});
    pmap_check_probe(&small);
    ASSERT_EQ(lines.size(), 2u) << lines.back();
    EXPECT_NE(lines[1].find("kind render rect 0 0 32 32 MISMATCH pixels 1 first -1 -1"),
              std::string::npos)
        << lines[1];
    const PmapMirrorCounts c = pmap_mirror_counts();
    EXPECT_EQ(c.total[0], 2u);
    EXPECT_EQ(c.total[1], 2u);
    EXPECT_EQ(c.keys, 2u);  // the game key and the wrong one
    const ObsProbe left = probe(109, 2, 0, {});
    pmap_check_probe(&left);
    pmap_check_probe(&good);  // outside DrawMapTile: no check
    EXPECT_EQ(pmap_mirror_counts().total[0], 2u);
}

// The game's off-screen port reports a picture of 6 x 5 squares on a bitmap
// of 8 x 5: the game's full redraw draws the squares its port spans, and so
// does the replay.
TEST_F(PmapMirror, AFullRedrawSpansThePortsPictureSize) {
    constexpr int kPortW = 192;
    mem_wr16(0x12D8'454E, kPortW);
    std::vector<uint8_t> px = drawn();
    for (int y = 0; y < kBh; ++y)
        std::fill(px.begin() + y * kBw + kPortW, px.begin() + (y + 1) * kBw, uint8_t{0});
    redraw(px);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" ok pixels 40960 "), std::string::npos) << lines[0];
}

// Rectangles that cannot be read: a RedrawMapRect opens no settle, a
// DrawCityLabels logs its operation with zeros; every failed read is counted.
TEST_F(PmapMirror, UnreadableRectanglesAreCounted) {
    const uint32_t before = pmap_g.n.bad_read;
    const ObsProbe rect = probe(185, 1, 0, {0x0004, 0x12B0, 0, 0});
    pmap_check_probe(&rect);
    EXPECT_EQ(pmap_g.n.bad_read, before + 4);
    const ObsProbe out = probe(185, 2, 0, {0x0004, 0x12B0, 0, 0});
    pmap_check_probe(&out);
    EXPECT_EQ(pmap_mirror_counts().checks, 0u);  // nothing was open
    const ObsProbe in = probe(187, 1, 0, {0x0004, 0x12B0, 1, 0x4542, 0x12D8});
    pmap_check_probe(&in);
    const ObsProbe labels = probe(189, 1, 0x1208'1B69, {0, 0});
    pmap_check_probe(&labels);
    EXPECT_EQ(pmap_g.n.bad_read, before + 8);
}

TEST_F(PmapMirror, WithoutAStartNothingIsChecked) {
    pmap_mirror_end();
    lines.clear();
    redraw(drawn());
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(pmap_mirror_counts().checks, 0u);
    EXPECT_EQ(pmap_mirror_start(2, log, this), -1);  // no "dos" profile here
    EXPECT_EQ(pmap_mirror_start(3, log, this), -1);
}

// ---- Mirror checks over the game's own redraws ------------------------------------------

// The game's map window (8 x 5 squares) over the Earth of the fixture, its
// probes reaching the map presentation through the observation hub: the
// game draws, the checks replay and compare.
class PmapMirrorScroll : public PmapGame {
  protected:
    static constexpr int16_t kPortW = 256, kPortH = 160;
    std::vector<std::string> lines;

    void SetUp() override {
        PmapGame::SetUp();
        const uint16_t hwnd = add_window({0, 0, kPortW, kPortH});
        g_mapWindowPort.window() = hwnd;
        g_mapWindowPort.dc() = w16_GetDC(hwnd);
        g_mapWindowPort.rect().right() = kPortW;
        g_mapWindowPort.rect().bottom() = kPortH;
        ASSERT_EQ(call_c(kSite, GR_PortOpen, g_mapOffscreenPort.addr,
                         put_rect({0, 0, kPortW, kPortH}), uint16_t{0}, 0u),
                  0);
        g_mapClientBounds.right() = kPortW;
        g_mapClientBounds.bottom() = kPortH;
        const uint16_t data = w16_GlobalAlloc(kGmemMoveableZeroInit, WindowData::kSize);
        const WindowData wd{w16_GlobalLock(data)};
        wd.client().right() = kPortW;
        wd.client().bottom() = kPortH;
        wd.visible() = 1;
        wd.port() = g_mapWindowPort.addr;
        w16_GlobalUnlock(data);
        g_hMapWindowData = data;
        g_pScreenPort = take(64);
        watch(FR_PlayerKnowsAdvance, {2, 2});
        open_hidden_side_windows();  // the world map is hidden: it draws nothing
        watch(FR_DrawSmTiles, {4});
        // The game's fonts and its erase brush, as its start makes them.
        call_c(kSite, CreateZanFonts);
        g_hEraseBrush = w16_GetStockObject(win16::BLACK_BRUSH);
        ASSERT_NO_FATAL_FAILURE(add_looks());
        ASSERT_EQ(obs_init(), 0);
        pmap_reset();
        ASSERT_EQ(pmap_mirror_start(1, log, this), 0);
    }
    void TearDown() override {
        pmap_mirror_end();
        obs_reset();
        PmapGame::TearDown();
    }
    static void log(void *user, const char *line) {
        static_cast<PmapMirrorScroll *>(user)->lines.push_back(line);
    }
    // Along rows 11 to 13, which the scroll east round the world shows: a
    // ship carrying a veteran and a sentry, units fortifying, on their way,
    // at work, a city in disorder behind walls, railroads, a fortress and pollution, a
    // foreign unit the human has not seen.
    void add_looks() {
        const int ship = first_type(2), land = first_type(0);
        ASSERT_GE(ship, 0);
        ASSERT_GE(land, 0);
        std::vector<int> sea, ground;
        for (int x = 0; x < 80; ++x) {
            if (!(g_tileVisibility[x][12] & kViewerMask) || (mem_rd8(at(x + 160, 12)) & 8))
                continue;
            if (mem_rd8(at(x, 112)) & 1) continue;  // a city
            (terrain(x, 12) == 10 ? sea : ground).push_back(x);
        }
        ASSERT_GE(sea.size(), 1u);
        ASSERT_GE(ground.size(), 8u);
        put_unit(kHuman, 50, ship, sea[0], 12, 0, 51);
        put_unit(kHuman, 51, land, sea[0], 12, 0x20, 52);
        put_unit(kHuman, 52, land, sea[0], 12, 0x01, 50);
        const int flags[] = {0x04, 0x08 | 0x20, 0x80 | 0x02, 0x80 | 0x40, 0x80, 0x40, 0x02, 0x01};
        for (int i = 0; i < 6; ++i)
            put_unit(kHuman, 60 + i, i == 5 ? 0 : land, ground[size_t(i)], 12, flags[i]);
        g_units[kHuman][60].gotoX() = 3;
        put_unit(kHuman, 66, land, ground[6], 12, flags[7]);
        put_unit(4, 0, land, ground[7], 12, 0);
        g_units[4][0].seenBy() = 0;
        put_city(31, ground[7] + 1 < 80 ? ground[7] + 1 : 0, 11, 3, 6, "Bastion");
        g_cities[31].status() = 1;
        g_cities[31].improvements() = 0x80;
        improve(ground[2], 13, 0x08 | 0x10);
        improve(ground[3], 13, 0x08 | 0x10);
        improve(ground[4], 13, 0x08 | 0x20);
        improve(ground[5], 13, 0x40);  // pollution
    }
    void redraw_at(int left, int top, int16_t mode) {
        g_mapViewLeft = int16_t(left);
        g_mapViewTop = int16_t(top);
        call_c(kSite, RedrawMapWindow, g_mapWindowPort.addr, mode);
    }
    std::string mismatches() const {
        std::string s;
        for (const std::string &l : lines)
            if (l.find("MISMATCH") != std::string::npos && s.size() < 2000) s += l + "\n";
        return s;
    }
};

// A scripted scroll across the whole map: full redraws at views all over the
// world (the seam, the rows above and below it included), square-by-square
// redraws, and the game's own scrolls east round the world and down its
// rows. Every key, cache picture and settled redraw equals the replica's.
TEST_F(PmapMirrorScroll, AScrollAcrossTheWholeMapShowsNoDifference) {
    uint32_t redraws = 0;
    for (int top : {-2, 0, 13, 27, 40, 46})
        for (int left = 0; left < 80; left += 9) {
            redraw_at(left, top, 0);
            ++redraws;
        }
    for (int left : {76, 30}) {
        redraw_at(left, 20, 1);  // one square at a time, in the shuffled order
        ++redraws;
    }
    redraw_at(0, 10, 0);
    ++redraws;
    for (int i = 0; i < 80; ++i) {
        call_c(kSite, ScrollMapHorizontal, int16_t{1});
        ++redraws;
    }
    ASSERT_EQ(g_mapViewLeft, 0);
    // Down the rows until the game's view stops at the bottom.
    for (int i = 0; i < 60; ++i) {
        const int16_t top = g_mapViewTop;
        call_c(kSite, ScrollMapVertical, int16_t{1});
        if (g_mapViewTop != top) ++redraws;
    }
    EXPECT_GT(g_mapViewTop, 40);
    const PmapMirrorCounts c = pmap_mirror_counts();
    EXPECT_EQ(c.mismatches, 0u) << mismatches();
    EXPECT_EQ(c.total[2], redraws);
    EXPECT_GT(c.total[0], 1000u);  // keys of the squares drawn
    EXPECT_GT(c.total[1], 100u);   // pictures rendered into the cache
    EXPECT_GT(c.keys, 100u);
    EXPECT_GT(c.units, 0u);
    EXPECT_GT(c.cities, 0u);
    EXPECT_EQ(pmap_g.n.bad_read, 0u);
}

}  // namespace pmap_world_test_cpp
