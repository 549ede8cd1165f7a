// The city view and the animations over it, drawn for real on the generated
// pictures in the game's dialog: the picture of a generated city (golden),
// the layout's draws from the name's seed, what each mode does after
// drawing, the captions; the processions' sheets, frames, strips and pace,
// cut short by a key; the founders' walk and the view that follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "rt/rt_rand.h"
#include "tests/game/cities/city_kit.h"
#include "tests/game/dialog_kit.h"
#include "tests/support/screen_png.h"

namespace city_view_test_cpp {

using namespace gv;

constexpr int16_t kOwner = 2;
constexpr int16_t kHuman = 1;
constexpr int16_t kCity = 5;
// Modes of ShowCityView.
constexpr int16_t kFromScreen = -1;
constexpr int16_t kBeforeAnimation = -2;
constexpr int16_t kAfterFounding = -3;
// The improvement bits the view places at fixed places, and wonders.
constexpr int kBitWalls = 7, kBitAqueduct = 8, kBitTransit = 12, kBitPowerRow = 18,
              kBitHarbour = 19;
constexpr int16_t kWonderCorner = 7;
// Call sites of the view and the animations the presentation knows.
constexpr int16_t kSprite17 = 17;

class CityViewTest : public CityKit {
  protected:
    void SetUp() override {
        CityKit::SetUp();
        g_hInstance = kSelDgroup;
        call_c(kSite, CreateZanFonts);
        DialogKit::make_master_palette();
        DialogKit::register_dialog_class();
        g_humanPlayer = kHuman;
        g_gameOptions = 0x18;
        city(kCity, kOwner, 30, 20, 8);
        // The view waits: the screen is taken, then a key ends the wait
        // (posted after the wait's own flush of the input).
        watch(FR_WaitForKeyOrClick, {}, [this](const uint32_t *, int) {
            shot = client_shot();
            waiting = true;
        });
        watch(FR_FlushInputEvents, {}, {}, [this] {
            if (waiting) {
                waiting = false;
                w16_queue_post(0, win16::WM_CHAR, ' ', 0);
            } else if (after_flush) {
                const std::function<void()> fn = after_flush;
                after_flush = nullptr;
                fn();
            }
        });
    }

  public:
    IndexedPicture shot;
    bool waiting = false;
    // Done once after the next flush of the input that ends no wait.
    std::function<void()> after_flush;

    // The dialog's client area on the emulated screen, in the screen's colours.
    static IndexedPicture client_shot() {
        const uint16_t hwnd = WindowPort{g_cityViewDialog.get()}.window();
        int32_t x = 0, y = 0, w = 0, h = 0;
        w16_wnd_client_origin(hwnd, &x, &y);
        w16_wnd_client_size(hwnd, &w, &h);
        x = std::max<int32_t>(x, 0);
        y = std::max<int32_t>(y, 0);
        w = std::min<int32_t>(w, w16_screen_w - x);
        h = std::min<int32_t>(h, w16_screen_h - y);
        return indexed_picture(w16_screen() + y * w16_screen_w + x, w, h, w16_screen_w,
                               w16_system_rgb());
    }
    static void set_bits(std::initializer_list<int> bits) {
        uint32_t v = g_cities[kCity].improvements();
        for (const int b : bits) v |= 1u << b;
        g_cities[kCity].improvements() = v;
    }
    static void knows(int nation, int count) {
        g_zanTechCount[nation] = static_cast<int16_t>(count);
    }
    // The city's name, as the view reads it.
    std::string name() const { return city_name(kCity); }
    static uint16_t name_sum(const std::string &s) {
        int sum = 0;
        for (const char ch : s) sum += static_cast<int8_t>(ch);
        return static_cast<uint16_t>(sum);
    }
    // The arguments of every call of a watched routine, all or from the
    // call numbered from on.
    std::vector<std::vector<uint32_t>> args(const std::string &what) const { return args_of(what); }
    std::vector<std::vector<uint32_t>> since(size_t from, const std::string &what) const {
        std::vector<std::vector<uint32_t>> out;
        for (size_t i = from; i < calls().size(); ++i)
            if (calls()[i].name == what) out.push_back(calls()[i].args);
        return out;
    }
    static std::string read_text(uint32_t at) { return DialogKit::read_text(at); }
    static void set_message(const std::string &s) {
        mem_write_bytes(g_messageText.addr, s.c_str(), static_cast<uint32_t>(s.size() + 1));
    }
};

KitRect box(int left, int top, int right, int bottom) {
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
            static_cast<int16_t>(bottom)};
}

// ---- The view ---------------------------------------------------------------

// A generated city of size 8 with buildings of every kind the view places,
// the four wonders at fixed places and three placed ones, from the city
// screen (with its citizens).
TEST_F(CityViewTest, AGeneratedCityLooksAsItsGoldenPicture) {
    knows(kOwner, 30);
    set_bits({1, 2, 3, 4, 5, 9, 10, 13, 14, kBitWalls, kBitAqueduct, kBitTransit, kBitPowerRow,
              kBitHarbour});
    for (const int w : {1, 2, 3, 5, int{kWonderCorner}, 12, 15}) g_wonderCities[w] = kCity;
    g_cityHappyCount = 2;
    g_cityUnhappyCount = 1;
    g_citySpecialistCount = 0;
    g_cities[kCity].size() = 8;
    call_c(kSite, ShowCityView, kCity, kFromScreen);
    ASSERT_FALSE(shot.pixels.empty()) << "the view did not wait";
    dump_test_picture("city_view", shot);
    EXPECT_TRUE(matches_golden(shot, std::string(ZAN_CITIES_GOLDEN_DIR) + "/city_view.png"));
}

// The layout follows the name alone: the generator's state after a view
// does not depend on its state before, and a city of size 0 without
// improvements makes only the four road draws.
TEST_F(CityViewTest, TheViewReseedsFromTheNameAndDrawsOnlyTheRoadsForAnEmptyCity) {
    g_cities[kCity].size() = 0;
    watch(FR_DrawCityViewHouse, {2, 2, 2, 2});
    watch(FR_DrawCityViewRoadTile, {2, 2, 2});
    watch(FR_DrawCityViewBuilding, {2, 2, 2});
    std::vector<uint32_t> after;
    for (const uint16_t before : {uint16_t{1}, uint16_t{4242}}) {
        call_c(kSite, rt_srand, before);
        call_c(kSite, ShowCityView, kCity, kFromScreen);
        after.push_back(g_randSeed);
    }
    EXPECT_EQ(after[0], after[1]);
    call_c(kSite, rt_srand, name_sum(name()));
    for (int k = 0; k < 4; ++k) call_c(kSite, RandomBelow, int16_t{2});
    EXPECT_EQ(after[0], g_randSeed.get());
    // With nothing beside them, the roads are all pruned: nothing is drawn.
    EXPECT_TRUE(args("DrawCityViewHouse").empty());
    EXPECT_TRUE(args("DrawCityViewRoadTile").empty());
    EXPECT_TRUE(args("DrawCityViewBuilding").empty());
}

// The houses of a city without improvements, held to a plain model of the
// walk (from the name's seed, with the game's own draws): the walk's cells
// and levels, the roads laid over them, and the houses drawn row by row
// with their kinds; the generator ends where the model's draws end.
TEST_F(CityViewTest, TheHousesFollowTheWalkFromTheNamesSeed) {
    watch(FR_DrawCityViewHouse, {2, 2, 2, 2});
    struct Case {
        int size, tech;
    };
    for (const Case c : {Case{3, 10}, Case{8, 30}, Case{14, 50}}) {
        SCOPED_TRACE(c.size);
        g_cities[kCity].size() = static_cast<int8_t>(c.size);
        knows(kOwner, c.tech);
        // The model, drawing from the same generator.
        call_c(kSite, rt_srand, name_sum(name()));
        auto draw = [](int n) { return static_cast<int>(call_c(kSite, RandomBelow, int16_t(n))); };
        auto clamp = [](int v, int lo, int hi) { return std::min(std::max(v, lo), hi); };
        int grid[19][12];
        for (auto &col : grid)
            for (int &v : col) v = 255;
        const std::vector<int64_t> ddx = fact_nums("directions.dx");
        const std::vector<int64_t> ddy = fact_nums("directions.dy");
        int x = 9, y = 11, counted = 0, revisits = 0;
        do {
            if (grid[x][y] == 255) {
                const int ax = std::abs(x - 9), ay = std::abs(y - 10);
                const int d = std::max(ax, ay) + std::min(ax, ay) / 2;
                const int level =
                    clamp((c.tech / 2 - d) / 3 - draw(2), c.tech / 12, c.size / 4 + 6);
                grid[x][y] = std::min(level, 9);
                if (8 * c.size < d * d) x = 9, y = 11;
            } else if (++revisits < 999) {
                --counted;
            }
            const int k = draw(8);
            x = clamp(x + static_cast<int>(ddx[static_cast<size_t>(k + 1)]), 0, 18);
            y = clamp(y + static_cast<int>(ddy[static_cast<size_t>(k + 1)]), 0, 11);
        } while (++counted != 8 * c.size);
        // Each road row leaves its two end cells empty.
        for (const int row : {4, 8}) {
            const int r = row + draw(2);
            for (int i = 2; i <= 16; ++i) grid[i][r] = 254;
            grid[0][r] = grid[18][r] = 255;
        }
        for (const int start : {draw(4) + 8, draw(4) + 13})
            for (int r = 1; r <= 11; ++r) grid[start - (r - 1) / 2][r] = 254;
        const uint32_t model_seed = g_randSeed;
        std::vector<std::vector<uint32_t>> houses;
        for (int r = 0; r < 12; ++r)
            for (int col = 0; col < 19; ++col) {
                const int v = grid[col][r];
                if (v > 9) continue;
                const int kind = v >= 2 ? ((col + r) & 1) + 2 * (v & 1) : (kCity & 1) + 2 * (v & 1);
                houses.push_back({static_cast<uint32_t>(col), static_cast<uint32_t>(r),
                                  static_cast<uint32_t>(kind), static_cast<uint32_t>(v / 2)});
            }

        const size_t from = calls().size();
        call_c(kSite, rt_srand, uint16_t{99});
        call_c(kSite, ShowCityView, kCity, kFromScreen);
        EXPECT_EQ(g_randSeed.get(), model_seed);
        EXPECT_EQ(since(from, "DrawCityViewHouse"), houses);
    }
}

// Two views of the same city draw the same picture.
TEST_F(CityViewTest, TwoViewsOfTheSameCityAreTheSame) {
    knows(kOwner, 20);
    set_bits({2, 4, 9});
    g_wonderCities[2] = kCity;
    // (The first leaves the year in the message buffer: the second has the
    // same caption only from an empty one.)
    set_message("");
    call_c(kSite, ShowCityView, kCity, kFromScreen);
    const IndexedPicture first = shot;
    const uint32_t seed = g_randSeed;
    call_c(kSite, rt_srand, uint16_t{77});
    set_message("");
    call_c(kSite, ShowCityView, kCity, kFromScreen);
    EXPECT_EQ(first.pixels, shot.pixels);
    EXPECT_EQ(seed, g_randSeed.get());
}

// A city of size 1 whose owner knows 60 advances: every house is of size
// 5 or 6 (level 2 or 3 of the sprites, kind 2 or 3 for the odd size 5).
TEST_F(CityViewTest, ASmallCityOfAKnowingNationHasOnlyLargeHouses) {
    knows(kOwner, 60);
    g_cities[kCity].size() = 1;
    watch(FR_DrawCityViewHouse, {2, 2, 2, 2});
    call_c(kSite, ShowCityView, kCity, kFromScreen);
    const auto houses = args("DrawCityViewHouse");
    ASSERT_FALSE(houses.empty());
    for (const auto &h : houses) {
        const int kind = static_cast<int16_t>(h[2]), level = static_cast<int16_t>(h[3]);
        EXPECT_TRUE((level == 2 && kind >= 2) || (level == 3 && kind < 2))
            << "kind " << kind << " level " << level;
    }
}

// What each mode does after drawing: the sound of a completed improvement,
// the citizens, the wait and the closing; mode -2 leaves the view open for
// the animation, which closes it.
TEST_F(CityViewTest, EachModeEndsAsItShould) {
    watch(FR_PlaySoundEffect, {2, 2});
    watch(FR_DrawCityViewCitizens, {2, 2, 2, 2});
    watch(FR_GR_DialogClose, {4});
    struct Case {
        int16_t mode;
        bool sound, citizens, waits;
    };
    for (const Case c :
         {Case{3, true, false, true}, Case{kFromScreen, false, true, true},
          Case{kAfterFounding, false, false, true}, Case{kBeforeAnimation, false, false, false}}) {
        SCOPED_TRACE(c.mode);
        const size_t from = calls().size();
        call_c(kSite, ShowCityView, kCity, c.mode);
        EXPECT_EQ(!since(from, "PlaySoundEffect").empty(), c.sound);
        if (c.sound) {
            EXPECT_EQ(since(from, "PlaySoundEffect")[0], (std::vector<uint32_t>{44, 1}));
        }
        EXPECT_EQ(!since(from, "DrawCityViewCitizens").empty(), c.citizens);
        if (c.citizens) {
            EXPECT_EQ(since(from, "DrawCityViewCitizens")[0],
                      (std::vector<uint32_t>{static_cast<uint32_t>(kCity), 38, 214, 409}));
        }
        EXPECT_EQ(!since(from, "WaitForKeyOrClick").empty(), c.waits);
        EXPECT_EQ(!since(from, "GR_DialogClose").empty(), c.waits);
    }
    // The view left open by mode -2 is closed by the disorder that follows
    // (cut short by a key).
    const size_t from = calls().size();
    call_c(kSite, EnqueueKey, int16_t{13});
    call_c(kSite, PlayCivilDisorderAnimation);
    EXPECT_EQ(since(from, "GR_DialogClose").size(), 1u);
}

// The caption: a waiting message of up to 119 characters in font 8 at
// y 15; a longer one is left out for the name at y 2 and the year at y 17,
// and the message buffer is left with the year.
TEST_F(CityViewTest, ALongMessageGivesWayToTheNameAndTheYear) {
    std::vector<std::pair<std::string, int>> texts;
    watch(FR_DrawCenteredShadowedScreenText, {4, 2, 2, 2}, [&](const uint32_t *a, int) {
        texts.push_back({read_text(a[0]), static_cast<int16_t>(a[2])});
    });
    const std::string fits(119, 'a');
    set_message(fits);
    call_c(kSite, ShowCityView, kCity, int16_t{4});
    EXPECT_EQ(texts, (std::vector<std::pair<std::string, int>>{{fits, 15}}));
    EXPECT_EQ(read_text(g_messageText.addr), name());
    texts.clear();
    set_message(std::string(120, 'b'));
    call_c(kSite, ShowCityView, kCity, int16_t{4});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], (std::pair<std::string, int>{name(), 2}));
    EXPECT_EQ(texts[1].second, 17);
    EXPECT_EQ(texts[1].first, read_text(g_messageText.addr));
    EXPECT_NE(texts[1].first, name());
}

// The row of improvement 19 along the top: seven sprites, the first left
// out beside wonder 7 in the corner.
TEST_F(CityViewTest, TheCornerWonderPushesTheTopRowRight) {
    set_bits({kBitPowerRow});
    std::vector<int> xs;
    watch(FR_DrawTileToPortPixels, {2, 4, 2, 2, 2}, [&](const uint32_t *a, int) {
        if (static_cast<int16_t>(a[3]) == 3 && a[1] == g_cityViewPort.addr &&
            a[0] == g_cityViewBuildingTiles[kSprite17].get())
            xs.push_back(static_cast<int16_t>(a[2]));
    });
    call_c(kSite, ShowCityView, kCity, kFromScreen);
    EXPECT_EQ(xs, (std::vector<int>{0, 72, 144, 216, 288, 360, 432}));
    xs.clear();
    g_wonderCities[kWonderCorner] = kCity;
    call_c(kSite, ShowCityView, kCity, kFromScreen);
    EXPECT_EQ(xs, (std::vector<int>{72, 144, 216, 288, 360, 432}));
}

// Improvement 9 stands at the left end of the second road (row 7 or 8 by
// that road's draw), over whatever was placed there, among many buildings.
TEST_F(CityViewTest, TheAqueductStandsAtTheSecondRoadsLeftEnd) {
    set_bits({1, 2, 3, 4, 5, 6, kBitAqueduct, 9, 10, 11, 13, 14, 15, 16, 17, 20, 21, 22});
    g_cities[kCity].size() = 12;
    knows(kOwner, 40);
    watch(FR_DrawCityViewBuilding, {2, 2, 2});
    call_c(kSite, ShowCityView, kCity, kFromScreen);
    int found = 0;
    for (const auto &b : args("DrawCityViewBuilding"))
        if (static_cast<int16_t>(b[2]) == kBitAqueduct - 1) {
            ++found;
            EXPECT_EQ(static_cast<int16_t>(b[0]), 0);
            EXPECT_TRUE(b[1] == 7 || b[1] == 8) << b[1];
        }
    EXPECT_EQ(found, 1);
}

// ---- The processions ----------------------------------------------------------

// What a procession drew: each frame's strip and figures, the last copy of
// the clean strip, and the time of each frame.
struct Procession {
    struct Frame {
        KitRect strip;
        std::vector<std::pair<int, int>> figures;
        uint64_t us;
    };
    std::vector<Frame> frames;
    std::vector<std::pair<int, int>> pending;
    KitRect restored{};
    int sheet = 0;
};

class ProcessionTest : public CityViewTest {
  protected:
    void SetUp() override {
        CityViewTest::SetUp();
        record();
    }

  public:
    Procession seen;
    void record() {
        watch(FR_GR_PicRead, {2, 2, 4}, [this](const uint32_t *a, int) {
            const int picture = static_cast<int16_t>(a[0]);
            if (picture >= 3340 && picture <= 3346) seen.sheet = picture;
        });
        watch(FR_DrawTileToPortPixels, {2, 4, 2, 2, 2}, [this](const uint32_t *a, int) {
            if (a[1] != g_cityViewPort.addr)
                seen.pending.push_back({static_cast<int16_t>(a[2]), static_cast<int16_t>(a[3])});
        });
        watch(FR_CopyPortToWindow, {4, 4, 4, 4}, [this](const uint32_t *a, int) {
            const KitRect r = rect_at(a[2]);
            if (a[0] == g_cityViewPort.addr) {
                seen.restored = r;
                return;
            }
            seen.frames.push_back({r, seen.pending, w16_clock_us()});
            seen.pending.clear();
        });
    }
    // The view left open for the procession, then the procession.
    void play(void (*procession)(uint32_t)) {
        call_c(kSite, ShowCityView, kCity, kBeforeAnimation);
        seen = {};
        procession(kSite);
    }
};

// The disorder and the celebration: four figures at the generator's
// offsets, a strip of 300 x 140 from y 180 following them, a frame every 6
// ticks until they have passed; the sheets follow the human's advances.
TEST_F(ProcessionTest, TheGroupsWalkTheirWholeWay) {
    const std::vector<int64_t> dx = fact_nums("cities.anim_figure_x");
    const std::vector<int64_t> dy = fact_nums("cities.anim_figure_y");
    struct Case {
        const char *what;
        void (*play)(uint32_t);
        int advance;
        bool known;
        int sheet, first, step, frames, least_visible;
    };
    const Case cases[] = {
        {"disorder", [](uint32_t) { call_c(kSite, PlayCivilDisorderAnimation); }, 13, false, 3343,
         -76, 8, 94, -75},
        {"disorder, new", [](uint32_t) { call_c(kSite, PlayCivilDisorderAnimation); }, 13, true,
         3342, -76, 8, 94, -75},
        {"celebration", [](uint32_t) { call_c(kSite, PlayCelebrationAnimation); }, 35, false, 3340,
         672, -8, 98, -105},
        {"celebration, new", [](uint32_t) { call_c(kSite, PlayCelebrationAnimation); }, 35, true,
         3341, 672, -8, 98, -105},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        known[kHuman][static_cast<size_t>(c.advance)] = c.known;
        known[kOwner][static_cast<size_t>(c.advance)] = !c.known;  // the owner's do not count
        sync_known();
        play(c.play);
        EXPECT_EQ(seen.sheet, c.sheet);
        ASSERT_EQ(seen.frames.size(), static_cast<size_t>(c.frames));
        for (int n = 0; n < c.frames; ++n) {
            SCOPED_TRACE(n);
            const Procession::Frame &fr = seen.frames[static_cast<size_t>(n)];
            const int p = c.first + c.step * n;
            const int left = p + static_cast<int>(dx[0]) - 8;
            EXPECT_EQ(fr.strip, box(left, 180, std::min(left + 300, 512), 320));
            std::vector<std::pair<int, int>> figures;
            for (size_t s = 0; s < 4; ++s) {
                const int x = p + static_cast<int>(dx[s]);
                if (x >= c.least_visible && x <= 511)
                    figures.push_back({x, static_cast<int>(dy[s]) + 190});
            }
            EXPECT_EQ(fr.figures, figures);
            // Frame n is shown no earlier than 6 n ticks after the first.
            EXPECT_GE(static_cast<int64_t>(fr.us - seen.frames[0].us), int64_t{n} * 100000 - 17000);
        }
        EXPECT_EQ(seen.restored, seen.frames.back().strip);
    }
}

// The capture: the sheet by the conqueror's advances (58 asked only with
// 34), eight marchers 76 apart along y 196 in the bottom strip.
TEST_F(ProcessionTest, TheConquerorsMarchInTheirAge) {
    struct Case {
        bool knows34, knows58;
        int sheet;
    };
    for (const Case c : {Case{true, true, 3344}, Case{true, false, 3345}, Case{false, true, 3346},
                         Case{false, false, 3346}}) {
        SCOPED_TRACE(c.sheet);
        known[3][34] = c.knows34;
        known[3][58] = c.knows58;
        sync_known();
        call_c(kSite, ShowCityView, kCity, kBeforeAnimation);
        seen = {};
        call_c(kSite, EnqueueKey, int16_t{13});
        call_c(kSite, PlayCityCaptureAnimation, int16_t{3});
        EXPECT_EQ(seen.sheet, c.sheet);
        // The key ends it after the first frame; the key is dropped.
        EXPECT_EQ(seen.frames.size(), 1u);
        EXPECT_EQ(g_keyQueueCount, 0);
    }
    // The whole march.
    call_c(kSite, ShowCityView, kCity, kBeforeAnimation);
    seen = {};
    call_c(kSite, PlayCityCaptureAnimation, int16_t{3});
    ASSERT_EQ(seen.frames.size(), 142u);
    for (int n = 0; n < 142; ++n) {
        SCOPED_TRACE(n);
        const Procession::Frame &fr = seen.frames[static_cast<size_t>(n)];
        EXPECT_EQ(fr.strip, box(0, 180, 512, 320));
        const int p = -80 + 8 * n;
        std::vector<std::pair<int, int>> figures;
        for (int s = 7; s >= 0; --s)
            if (p - 76 * s >= -75 && p - 76 * s <= 511) figures.push_back({p - 76 * s, 196});
        EXPECT_EQ(fr.figures, figures);
    }
}

// The colours: the capture and the disorder give the view's table the
// sheet's figure colours before they bring them to the palette, the
// celebration after; then the frames' port takes the view's colours.
TEST_F(ProcessionTest, ThePaletteCallsComeInEachProcessionsOrder) {
    watch(FR_CopyPaletteEntries, {2, 2, 2, 2, 2});
    watch(FR_AnimatePaletteFromGrPort, {4, 4, 2, 2});
    struct Case {
        const char *what;
        void (*play)(uint32_t);
        std::vector<std::string> order;
    };
    const std::string copy = "CopyPaletteEntries", animate = "AnimatePaletteFromGrPort";
    const Case cases[] = {
        {"capture",
         [](uint32_t) { call_c(kSite, PlayCityCaptureAnimation, int16_t{3}); },
         {copy, animate, copy}},
        {"disorder",
         [](uint32_t) { call_c(kSite, PlayCivilDisorderAnimation); },
         {copy, animate, copy}},
        {"celebration",
         [](uint32_t) { call_c(kSite, PlayCelebrationAnimation); },
         {animate, copy, copy}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        call_c(kSite, ShowCityView, kCity, kBeforeAnimation);
        const size_t from = calls().size();
        call_c(kSite, EnqueueKey, int16_t{13});
        c.play(kSite);
        std::vector<std::string> order;
        for (size_t i = from; i < calls().size(); ++i)
            if (calls()[i].name == copy || calls()[i].name == animate)
                order.push_back(calls()[i].name);
        EXPECT_EQ(order, c.order);
        const auto frame_colours = since(from, copy).back();
        EXPECT_EQ(std::vector<uint32_t>(frame_colours.begin() + 3, frame_colours.end()),
                  (std::vector<uint32_t>{72, 160}));
    }
}

// The presentation takes a frame of a procession from the copy to the
// window at one of three return addresses, one for each procession; the
// last copy, of the clean strip, is not a frame and comes from none of
// them (else a frame of figures would follow the end).
TEST_F(ProcessionTest, EachFrameIsCopiedFromItsProcessionsSite) {
    constexpr uint32_t kCaptureFrame = 0x11B0'1BF4, kDisorderFrame = 0x11B0'1FC4,
                       kCelebrationFrame = 0x11B0'231A;
    std::vector<std::pair<bool, uint32_t>> copies;  // (a frame, its return address)
    watch(FR_CopyPortToWindow, {4, 4, 4, 4}, [&](const uint32_t *a, int) {
        const uint32_t ret = mem_rd32(vm_addr(kSelDgroup, static_cast<uint16_t>(cpu.bp + 2)));
        copies.push_back({a[0] != g_cityViewPort.addr, ret});
    });
    // The way of reading the return address, on the view's own copy.
    call_c(kSite, ShowCityView, kCity, kBeforeAnimation);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(copies[0].second, 0x11B0'10FEu);
    struct Case {
        const char *what;
        void (*play)(uint32_t);
        uint32_t site;
    };
    const Case cases[] = {
        {"capture", [](uint32_t) { call_c(kSite, PlayCityCaptureAnimation, int16_t{3}); },
         kCaptureFrame},
        {"disorder", [](uint32_t) { call_c(kSite, PlayCivilDisorderAnimation); }, kDisorderFrame},
        {"celebration", [](uint32_t) { call_c(kSite, PlayCelebrationAnimation); },
         kCelebrationFrame},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        call_c(kSite, ShowCityView, kCity, kBeforeAnimation);
        copies.clear();
        c.play(kSite);
        ASSERT_GE(copies.size(), 2u);
        for (size_t i = 0; i + 1 < copies.size(); ++i) {
            EXPECT_TRUE(copies[i].first);
            EXPECT_EQ(copies[i].second, c.site) << i;
        }
        EXPECT_FALSE(copies.back().first);
        for (const uint32_t frame : {kCaptureFrame, kDisorderFrame, kCelebrationFrame})
            EXPECT_NE(copies.back().second, frame);
    }
}

// ---- The founding ---------------------------------------------------------------

class FoundingTest : public CityViewTest {
  public:
    std::vector<KitRect> steps;
    std::vector<std::string> titles;
    void record() {
        watch(FR_CopyPortToWindow, {4, 4, 4, 4}, [this](const uint32_t *a, int) {
            const KitRect src = rect_at(a[2]);
            if (src.right == 128 && src.bottom == 60) steps.push_back(rect_at(a[3]));
        });
        watch(FR_DrawCenteredShadowedScreenText, {4, 2, 2, 2},
              [this](const uint32_t *a, int) { titles.push_back(read_text(a[0])); });
    }
};

// The founders walk 40 steps of 12 ticks from x 128 to x 190 under the
// name and year of the city; then the new city is shown with its name and
// year.
TEST_F(FoundingTest, TheFoundersWalkThenTheCityIsShown) {
    record();
    call_c(kSite, ShowCityFoundedAnimation, kCity);
    ASSERT_EQ(steps.size(), 40u);
    for (int q = 80; q < 120; ++q) {
        const int x = 16 * q / 10;
        EXPECT_EQ(steps[static_cast<size_t>(q - 80)], box(x, 192, x + 128, 252)) << q;
    }
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0].rfind(name() + text(0x41B0), 0), 0u) << titles[0];
    EXPECT_EQ(titles[0].substr(titles[0].size() - text(0x41BB).size()), text(0x41BB));
    EXPECT_EQ(titles[1], name());
    EXPECT_EQ(args("ShowCityView"),
              (std::vector<std::vector<uint32_t>>{{static_cast<uint32_t>(kCity), 0xFFFDu}}));
    EXPECT_FALSE(shot.pixels.empty());
}

// A key waiting during the walk ends it and skips the view; a click ends it
// too but the view is shown.
TEST_F(FoundingTest, AKeySkipsTheViewAndAClickDoesNot) {
    record();
    after_flush = [] { call_c(kSite, EnqueueKey, int16_t{13}); };
    call_c(kSite, ShowCityFoundedAnimation, kCity);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_TRUE(args("ShowCityView").empty());
    EXPECT_EQ(g_keyQueueCount, 0);
    steps.clear();
    after_flush = [] { w16_queue_post(0, win16::WM_LBUTTONDOWN, 1, 0); };
    call_c(kSite, ShowCityFoundedAnimation, kCity);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(args("ShowCityView").size(), 1u);
}

// ---- Without a dialog ----------------------------------------------------------

// Where no dialog can be opened (the game's dialog class is not there):
// the view lays the city out and stops; the disorder that follows finds no
// view and plays nothing (instead of using the pointer an earlier view left);
// the founding shows nothing and does not set the arrow itself.
class NoDialogTest : public CityKit {};

TEST_F(NoDialogTest, NothingIsPlayedWithoutTheViewsDialog) {
    g_hInstance = kSelDgroup;
    city(kCity, kOwner, 30, 20, 4);
    std::vector<int> pictures;
    watch(FR_GR_PicRead, {2, 2, 4},
          [&](const uint32_t *a, int) { pictures.push_back(static_cast<int16_t>(a[0])); });
    watch(FR_SetGameCursor, {2});
    g_cityViewDialog = 0x1234'0000u;  // what an earlier view left
    call_c(kSite, ShowCityView, kCity, kBeforeAnimation);
    EXPECT_EQ(g_cityViewDialog.get(), 0u);
    call_c(kSite, PlayCivilDisorderAnimation);
    call_c(kSite, PlayCelebrationAnimation);
    call_c(kSite, PlayCityCaptureAnimation, int16_t{3});
    EXPECT_TRUE(pictures.empty());
    const size_t cursors = args_of("SetGameCursor").size();
    call_c(kSite, ShowCityFoundedAnimation, kCity);
    EXPECT_TRUE(pictures.empty());
    EXPECT_EQ(args_of("ShowCityView").size(), 1u) << "the founding shows no view";
    // The wait cursor, then only the arrow the dialog opener sets first.
    const auto set = args_of("SetGameCursor");
    EXPECT_EQ(
        std::vector<std::vector<uint32_t>>(set.begin() + static_cast<long>(cursors), set.end()),
        (std::vector<std::vector<uint32_t>>{{132}, {129}}));
}

}  // namespace city_view_test_cpp
