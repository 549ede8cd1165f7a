// Windowless mode's composition: the pieces at their places, the stretched
// status window, floats and the DOS boxes' cut-outs, the re-skinned menus
// with the menu picture, the damage of the composed frame, incremental
// composition against a full one after random damage, the pointer mapped
// back, and the menu picture read from PNG bytes.
#include <random>
#include <string>

#include "tests/fixtures/png_writer.h"
#include "tests/present/pwl_kit.h"

namespace pwl_compose_test_cpp {

constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0x808080, kNavy = 0x000080;

const XrgbFrame *compose(XrgbFrame *screen, DirtyRect *damage = nullptr) {
    DirtyRect d = pwl_size_rect(screen->width, screen->height);
    const XrgbFrame *c = pwl_frame(screen, damage != nullptr ? damage : &d);
    EXPECT_NE(c, screen) << "windowless display does not apply";
    return c;
}

TEST_F(PwlTest, PiecesFloatsAndTheBarExtensionLandAtTheirPlaces) {
    WindowlessScene s = standard_scene();
    // Another window covers the map window's client area at 300..400 x
    // 100..160: the map's pieces leave it out, and it floats.
    SceneWindow &map = s.windows[kPwlPartMap];
    map.piece_count = 3;
    map.pieces[0] = DirtyRect{100, 60, 740, 100};
    map.pieces[1] = DirtyRect{100, 100, 300, 460};
    map.pieces[2] = DirtyRect{400, 100, 740, 460};
    add_scene_float(&s, DirtyRect{300, 100, 400, 160});
    // A DOS box over the map that moves with the world map window: cut out
    // of the map's copy, drawn at the world map's translation.
    const int32_t box = add_scene_float(&s, DirtyRect{500, 400, 540, 420});
    s.float_owner_rects[box] = DirtyRect{800, 80, 840, 100};
    s.float_dropped[box] = 1;
    pwl_take(s);
    TestFrame screen(1024, 768);
    screen.fill_places();
    const XrgbFrame *c = compose(&screen.f);
    ASSERT_EQ(c->width, 840);
    ASSERT_EQ(c->height, 420);
    struct Probe {
        const char *what;
        int32_t cx, cy;
        int32_t sx, sy;  // -1: black
    };
    const Probe probes[] = {
        {"map top-left", 0, 20, 100, 60},
        {"map bottom-right", 639, 419, 739, 459},
        {"world map", 640, 20, 760, 60},
        {"world map bottom-right", 839, 119, 959, 159},
        {"status", 700, 200, 820, 260},
        {"status bottom-right", 839, 419, 959, 479},
        {"bar", 5, 3, 105, 43},
        {"bar extension takes the bar's last column", 700, 7, 739, 47},
        {"float over the map's hole", 250, 70, 350, 110},
        {"map piece under the dropped box's screen place: cut out", 430, 365, -1, -1},
        {"dropped box at the world map's translation", 500 - 120, 400 - 40, 500, 400},
    };
    for (const Probe &p : probes) {
        const uint32_t want = p.sx < 0 ? 0 : place_colour(p.sx, p.sy);
        EXPECT_EQ(composed_at(c, p.cx, p.cy), want) << p.what;
    }
}

TEST_F(PwlTest, TheStretchedStatusWindowRepeatsTheRowsAboveItsSplit) {
    pwl_take(standard_scene(200));  // split 368, gap 100; the status part moves by (-120, -60)
    const WindowlessArrangement &a = *pwl_arr();
    ASSERT_EQ(a.status_split, 368);
    ASSERT_EQ(a.status_gap, 100);
    TestFrame screen(1024, 768);
    screen.fill_places();
    const XrgbFrame *c = compose(&screen.f);
    for (int32_t row = 0; row < 100; ++row) {
        const int32_t want_row = 336 + row % 32;
        EXPECT_EQ(composed_at(c, 650, 308 + row), place_colour(770, want_row)) << row;
    }
    EXPECT_EQ(composed_at(c, 650, 307), place_colour(770, 367)) << "last row above the split";
    EXPECT_EQ(composed_at(c, 650, 408), place_colour(770, 368)) << "first row below the split";
    EXPECT_EQ(composed_at(c, 650, 419), place_colour(770, 379));

    // Damage in the 32 rows above the split reaches the whole band.
    DirtyRect d{800, 350, 810, 352};
    compose(&screen.f, &d);
    EXPECT_TRUE(pwl_same(d, DirtyRect{680, 290, 690, 408}))
        << d.x0 << "," << d.y0 << "," << d.x1 << "," << d.y1;
    // Higher up only the rectangle itself.
    d = DirtyRect{800, 250, 810, 252};
    compose(&screen.f, &d);
    EXPECT_TRUE(pwl_same(d, DirtyRect{680, 190, 690, 192}));
}

TEST_F(PwlTest, DamageInsideTheMapWindowMovesWithItAlone) {
    pwl_take(standard_scene());
    TestFrame screen(1024, 768);
    compose(&screen.f);
    screen.fill(DirtyRect{200, 300, 260, 330}, 0x123456);
    DirtyRect d{200, 300, 260, 330};
    const XrgbFrame *c = compose(&screen.f, &d);
    EXPECT_TRUE(pwl_same(d, DirtyRect{100, 260, 160, 290}));
    EXPECT_EQ(composed_at(c, 100, 260), 0x123456u);
    EXPECT_EQ(composed_at(c, 99, 260), 0u);
    // No damage: nothing to draw.
    d = DirtyRect{};
    compose(&screen.f, &d);
    EXPECT_EQ(present_rect_empty(d), 1);
}

TEST_F(PwlTest, AScreenOfAnotherSizeIsShownAsItIs) {
    pwl_take(standard_scene());
    TestFrame screen(1024, 768), other(1024, 767);
    compose(&screen.f);
    EXPECT_EQ(pwl_showing(), 1);
    DirtyRect d{1, 1, 2, 2};
    EXPECT_EQ(pwl_frame(&other.f, &d), &other.f);
    EXPECT_EQ(pwl_showing(), 0);
    EXPECT_TRUE(pwl_same(d, DirtyRect{1, 1, 2, 2}));
    EXPECT_EQ(pwl_peek(&other.f), &other.f);
    EXPECT_NE(pwl_peek(&screen.f), &screen.f);
    EXPECT_EQ(pwl_showing(), 1);
}

// ---- Re-skinning ---------------------------------------------------------------------------

// An RGB PNG whose pixel (x, y) is colour(x, y).
template <typename F>
std::string rgb_png(int32_t w, int32_t h, F colour) {
    std::string rows;
    for (int32_t y = 0; y < h; ++y) {
        rows += '\0';
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            rows += static_cast<char>(c >> 16);
            rows += static_cast<char>(c >> 8);
            rows += static_cast<char>(c);
        }
    }
    return png_simple(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 8, 2, rows);
}

int32_t install(const std::string &png) {
    return pwl_menu_png(reinterpret_cast<const uint8_t *>(png.data()),
                        static_cast<int32_t>(png.size()));
}

TEST_F(PwlTest, TheMenuPictureIsTheMeanOfEachFourByFourBlock) {
    // Channel values vary inside each block so that the mean and its
    // rounding show: red x * 3 + y, green 255 - x * y % 97, blue (x ^ y) * 5.
    const auto colour = [](int32_t x, int32_t y) {
        return uint32_t((x * 3 + y) & 0xFF) << 16 | uint32_t((255 - x * y % 97) & 0xFF) << 8 |
               uint32_t(((x ^ y) * 5) & 0xFF);
    };
    ASSERT_EQ(install(rgb_png(64, 32, colour)), 1);
    int32_t w = 0, h = 0;
    ASSERT_EQ(pwl_menu_image(&w, &h), 1);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    for (int32_t by = 0; by < 8; ++by) {
        for (int32_t bx = 0; bx < 16; ++bx) {
            uint32_t sum[3] = {};
            for (int32_t j = 0; j < 4; ++j)
                for (int32_t i = 0; i < 4; ++i) {
                    const uint32_t c = colour(bx * 4 + i, by * 4 + j);
                    sum[0] += c >> 16 & 0xFF, sum[1] += c >> 8 & 0xFF, sum[2] += c & 0xFF;
                }
            const uint32_t want =
                (sum[0] + 8) / 16 << 16 | (sum[1] + 8) / 16 << 8 | (sum[2] + 8) / 16;
            ASSERT_EQ(g_pwl.menu_pixels[by * 16 + bx], want) << bx << "," << by;
        }
    }
    // Refused: a side that is no multiple of 4 (the picture before is gone),
    // bytes that are no PNG, none at all, a side above 512.
    EXPECT_EQ(install(rgb_png(30, 32, colour)), 0);
    EXPECT_EQ(pwl_menu_image(&w, &h), 0);
    EXPECT_EQ(install("not a picture"), 0);
    EXPECT_EQ(pwl_menu_png(nullptr, 10), 0);
    EXPECT_EQ(install(rgb_png(516, 4, colour)), 0);
    EXPECT_EQ(install(rgb_png(512, 4, colour)), 1);
}

// An open popup at screen 300..380 x 100..160 (its saved area 2 pixels
// larger for the shadow) over the map window: a white item area with a
// highlighted item (white text on navy) and a disabled item (grey text).
struct PopupScene {
    WindowlessScene s = standard_scene();
    DirtyRect popup{300, 100, 380, 160};
    PopupScene() {
        const int32_t i = add_scene_float(&s, DirtyRect{300, 100, 382, 162});
        s.float_popup[i] = 1;
        s.popup_rects[i] = popup;
    }
    static void paint(TestFrame &screen) {
        screen.fill_places();
        screen.fill(DirtyRect{300, 100, 380, 160}, kWhite);
        screen.fill(DirtyRect{302, 120, 378, 130}, kNavy);
        screen.fill(DirtyRect{310, 124, 320, 126}, kWhite);  // highlighted text
        screen.fill(DirtyRect{310, 140, 330, 142}, kGrey);   // disabled text
        screen.fill(DirtyRect{0, 40, 1024, 60}, kWhite);     // the bar
        screen.fill(DirtyRect{120, 45, 140, 55}, 0x000000);  // a title's text
    }
};

TEST_F(PwlTest, OpenMenusTakeTheMenuPictureAndTheBarTheGamesColour) {
    const auto colour = [](int32_t x, int32_t y) {
        return uint32_t(x * 16) << 16 | uint32_t(y * 8);
    };
    ASSERT_EQ(install(rgb_png(32, 16, colour)), 1);  // an 8 x 4 picture
    uint32_t tex[4][8];
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) tex[y][x] = g_pwl.menu_pixels[y * 8 + x];
    PopupScene p;
    pwl_take(p.s);
    ASSERT_EQ(pwl_arr()->floats[0].owner, kPwlPartBar);
    const int32_t dx = pwl_arr()->floats[0].dx, dy = pwl_arr()->floats[0].dy;
    TestFrame screen(1024, 768);
    PopupScene::paint(screen);
    const XrgbFrame *c = compose(&screen.f);
    // The item area: the picture tiled from the popup's top-left corner.
    for (const auto &[x, y] : {std::pair{300, 100}, {301, 100}, {307, 103}, {308, 104}, {379, 159}})
        EXPECT_EQ(composed_at(c, x + dx, y + dy), tex[(y - 100) % 4][(x - 300) % 8])
            << x << "," << y;
    // White text on the highlight stays white; the highlight stays navy.
    EXPECT_EQ(composed_at(c, 312 + dx, 125 + dy), kWhite);
    EXPECT_EQ(composed_at(c, 305 + dx, 125 + dy), kNavy);
    // Disabled text beside the item area: dark grey in a checkerboard.
    EXPECT_EQ(composed_at(c, 310 + dx, 140 + dy), 0x202020u);  // 310 + 140 + 100 - 300 even
    EXPECT_EQ(composed_at(c, 311 + dx, 140 + dy), 0x505050u);
    // The shadow strip outside the popup's rectangle is copied as it is.
    EXPECT_EQ(composed_at(c, 380 + dx, 130 + dy), place_colour(380, 130));

    // The bar: its white becomes the game's colour, on to the frame's right
    // edge; the title's text stays.
    const WindowlessArrangement &a = *pwl_arr();
    const uint32_t skin = p.s.skin_colour;
    EXPECT_EQ(composed_at(c, 0, 0), skin);
    EXPECT_EQ(composed_at(c, 30, 10), 0u);
    EXPECT_EQ(composed_at(c, 639, 19), skin);
    EXPECT_EQ(composed_at(c, a.width - 1, 10), skin);
    EXPECT_EQ(composed_at(c, a.width - 1, 19), skin);

    // Without a picture the game's own tile serves.
    pwl_menu_png(nullptr, 0);
    p.s.skin_w = 2;
    p.s.skin_h = 1;
    p.s.skin_pixels[0] = 0x111111;
    p.s.skin_pixels[1] = 0x222222;
    pwl_take(p.s);
    c = compose(&screen.f);
    EXPECT_EQ(composed_at(c, 300 + dx, 101 + dy), 0x111111u);
    EXPECT_EQ(composed_at(c, 301 + dx, 101 + dy), 0x222222u);
}

// ---- Incremental composition -------------------------------------------------------------

// Random scenes around the standard arrangement: pieces, floats (popups,
// DOS boxes, windows), a bar, a stretched status window; random screen
// drawing that favours the menu colours.
class RandomScenes {
  public:
    explicit RandomScenes(uint32_t seed) : rng_(seed) {}

    int32_t pick(int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
    }
    bool chance(int32_t percent) { return pick(0, 99) < percent; }

    DirtyRect rect_in(const DirtyRect &r, int32_t max_w, int32_t max_h) {
        const int32_t w = pick(1, max_w), h = pick(1, max_h);
        const int32_t x = pick(r.x0 - w / 2, r.x1 - 1), y = pick(r.y0 - h / 2, r.y1 - 1);
        return DirtyRect{x, y, x + w, y + h};
    }

    WindowlessScene scene() {
        WindowlessScene s = standard_scene(chance(50) ? 200 : 300);
        s.windows_look = chance(80) ? 1 : 0;
        s.skin_w = pick(0, 3);
        s.skin_h = s.skin_w > 0 ? pick(1, 3) : 0;
        for (int32_t i = 0; i < s.skin_w * s.skin_h; ++i) s.skin_pixels[i] = colour();
        const int32_t floats = pick(0, 6);
        for (int32_t i = 0; i < floats; ++i) add_float(&s);
        vary_pieces(&s);
        return s;
    }

    // A change that keeps the layout most of the time.
    void mutate(WindowlessScene *s) {
        switch (pick(0, 4)) {
            case 0:
                if (s->float_count > 0) {
                    const int32_t i = pick(0, s->float_count - 1);
                    const int32_t mx = pick(-30, 30), my = pick(-30, 30);
                    s->floats[i] = pwl_move(s->floats[i], mx, my);
                    s->float_owner_rects[i] = pwl_move(s->float_owner_rects[i], mx, my);
                    s->popup_rects[i] = pwl_move(s->popup_rects[i], mx, my);
                }
                break;
            case 1:
                if (s->float_count < 8) add_float(s);
                break;
            case 2:
                if (s->float_count > 0) --s->float_count;
                break;
            case 3:
                vary_pieces(s);
                break;
            default:
                if (chance(30)) *s = scene();
                break;
        }
    }

    uint32_t colour() {
        switch (pick(0, 5)) {
            case 0:
                return kWhite;
            case 1:
                return kGrey;
            case 2:
                return kNavy;
            default:
                return static_cast<uint32_t>(pick(0, 0xFFFFFF));
        }
    }

  private:
    void add_float(WindowlessScene *s) {
        const DirtyRect r = rect_in(DirtyRect{60, 20, 1000, 500}, 180, 120);
        const int32_t i = add_scene_float(s, r);
        s->float_popup[i] = chance(40) ? 1 : 0;
        s->float_dropped[i] = chance(25) ? 1 : 0;
        s->popup_rects[i] =
            s->float_popup[i] ? DirtyRect{r.x0, r.y0, r.x1 - 2, r.y1 - 2} : DirtyRect{};
        if (chance(20)) s->float_owner_rects[i] = rect_in(DirtyRect{700, 40, 1000, 500}, 60, 60);
    }
    // Each window's pieces: whole, split in two, or too many to keep.
    void vary_pieces(WindowlessScene *s) {
        for (SceneWindow &w : s->windows) {
            const int32_t kind = pick(0, 2);
            const DirtyRect c = w.client;
            if (kind == 0) {
                w.piece_count = 1;
                w.pieces[0] = c;
            } else if (kind == 1) {
                const int32_t cut = pick(c.y0 + 1, c.y1 - 1), gap = pick(0, 20);
                w.piece_count = 2;
                w.pieces[0] = DirtyRect{c.x0, c.y0, c.x1, cut};
                w.pieces[1] = DirtyRect{c.x0 + gap, cut, c.x1, c.y1};
            } else {
                w.piece_count = -1;
            }
        }
        s->menu_count = chance(20) ? -1 : 1;
        s->menu_pieces[0] = DirtyRect{s->menu_bar.x0, s->menu_bar.y0, s->menu_bar.x1 - pick(0, 100),
                                      s->menu_bar.y1};
    }

    std::mt19937 rng_;
};

// After any sequence of scenes and damaged screens, the composed frame is
// the frame a full composition of the last scene and screen gives.
TEST_F(PwlTest, IncrementalCompositionEqualsAFullOne) {
    RandomScenes r(20261216);
    TestFrame screen(1024, 768);
    screen.fill_places();  // then drawn over from run to run
    int32_t checked = 0;
    for (int32_t run = 0; run < 100; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        if (r.chance(30)) {
            const auto colour = [&r](int32_t, int32_t) { return r.colour(); };
            install(rgb_png(8, 8, colour));
        }
        pwl_reset();
        WindowlessScene s = r.scene();
        pwl_take(s);
        DirtyRect d{};
        pwl_frame(&screen.f, &d);
        const int32_t steps = r.pick(1, 25);
        for (int32_t step = 0; step < steps; ++step) {
            if (r.chance(40)) {
                r.mutate(&s);
                pwl_take(s);
            }
            d = DirtyRect{};
            const int32_t draws = r.pick(0, 3);
            for (int32_t k = 0; k < draws; ++k) {
                DirtyRect at = r.rect_in(DirtyRect{0, 0, 1024, 768}, 120, 40);
                if (r.chance(50)) at = r.rect_in(DirtyRect{60, 30, 1000, 500}, 40, 12);
                // A single pixel in the menu bar or a popup: the neighbour
                // of a run of menu colour.
                if (r.chance(40) && s.float_count > 0 && r.chance(50)) {
                    const DirtyRect &f = s.floats[r.pick(0, s.float_count - 1)];
                    at = r.rect_in(f, 1, 1);
                } else if (r.chance(30)) {
                    at = r.rect_in(s.menu_bar, 1, 1);
                }
                present_rect_clip(&at, 1024, 768);
                const uint32_t c = r.colour();
                screen.fill(at, c);
                if (r.chance(30))
                    screen.fill(DirtyRect{at.x0, at.y0, std::min(at.x0 + 1, at.x1), at.y1}, kNavy);
                present_rect_union(&d, at);
            }
            pwl_frame(&screen.f, &d);
        }
        if (!pwl_showing()) continue;  // the last scene was paused
        XrgbFrame c = g_pwl.run.composed;
        g_pwl.run.composed = XrgbFrame{};  // kept from the reset of the full composition
        const std::string diff = first_difference(&c, full_composition(s, &screen.f));
        present_frame_free(&c);
        ASSERT_EQ(diff, "");
        ++checked;
    }
    EXPECT_GT(checked, 66) << "most runs end showing";
}

// Whether a run of white is a highlighted item depends on both its ends:
// one pixel drawn at one end changes how the whole run is re-skinned.
TEST_F(PwlTest, OnePixelAtTheEndOfAMenuRunRedrawsTheRun) {
    PopupScene p;
    pwl_take(p.s);
    TestFrame screen(1024, 768);
    PopupScene::paint(screen);
    screen.at(200, 45) = kNavy;
    screen.at(330, 110) = kNavy;
    compose(&screen.f);
    for (const auto &[x, y] : {std::pair{300, 45}, {370, 110}}) {
        screen.at(x, y) = kNavy;
        DirtyRect d{x, y, x + 1, y + 1};
        compose(&screen.f, &d);
    }
    const XrgbFrame c = g_pwl.run.composed;
    g_pwl.run.composed = XrgbFrame{};  // kept from the reset of the full composition
    EXPECT_EQ(first_difference(&c, full_composition(p.s, &screen.f)), "");
    XrgbFrame owned = c;
    present_frame_free(&owned);
}

// ---- The pointer ----------------------------------------------------------------------------

TEST_F(PwlTest, PointsMapBackThroughTheirPieceTheBandAndACapturedTarget) {
    WindowlessScene s = standard_scene(200);  // split 368, gap 100; status moved by (-120, -60)
    SceneWindow &map = s.windows[kPwlPartMap];
    map.piece_count = 2;  // rows 300..310 of the map window are covered
    map.pieces[0] = DirtyRect{100, 60, 740, 300};
    map.pieces[1] = DirtyRect{100, 310, 740, 460};
    add_scene_float(&s, DirtyRect{300, 200, 400, 260});  // the map's: at 200..300 x 160..220
    pwl_take(s);
    struct PointCase {
        const char *what;
        int32_t x, y, captured;
        int32_t sx, sy, id, result;
    };
    const PointCase cases[] = {
        {"map", 10, 30, -1, 110, 70, 0, 1},
        {"world map", 650, 30, -1, 770, 70, 1, 1},
        {"status above the split", 650, 200, -1, 770, 260, 2, 1},
        {"first band", 650, 313, -1, 770, 341, 2, 1},
        {"second band repeats", 650, 345, -1, 770, 341, 2, 1},
        {"band's last row", 650, 407, -1, 770, 339, 2, 1},
        {"below the band", 650, 410, -1, 770, 370, 2, 1},
        {"bar", 5, 5, -1, 105, 45, kPwlTargetBar, 1},
        {"bar extension: its last column", 700, 5, -1, 739, 45, kPwlTargetBar, 1},
        {"float", 250, 170, -1, 350, 210, kPwlTargetFloat, 1},
        {"map where another window covers it", 10, 265, -1, 110, 305, -1, 0},
        {"left of the frame: the nearest part's edge", -5, 100, -1, 100, 140, -1, 0},
        {"captured status, pointer over the map", 100, 100, 2, 220, 160, 2, 1},
        {"captured status, pointer in its band", 700, 345, 2, 820, 341, 2, 1},
        {"captured status far below: clamped", 650, 900, 2, 770, 767, 2, 1},
        {"captured bar, pointer far right and low", 800, 300, kPwlTargetBar, 739, 340,
         kPwlTargetBar, 1},
        {"captured float keeps its translation", 0, 0, kPwlTargetFloat, 100, 40, kPwlTargetFloat,
         1},
        {"captured float that is gone: plain mapping", 10, 30, kPwlTargetFloat + 1, 110, 70, 0, 1},
    };
    for (const PointCase &c : cases) {
        int32_t sx = -9, sy = -9, id = -9;
        EXPECT_EQ(pwl_point(c.x, c.y, c.captured, &sx, &sy, &id), c.result) << c.what;
        EXPECT_EQ(sx, c.sx) << c.what;
        EXPECT_EQ(sy, c.sy) << c.what;
        EXPECT_EQ(id, c.id) << c.what;
    }
}

}  // namespace pwl_compose_test_cpp
