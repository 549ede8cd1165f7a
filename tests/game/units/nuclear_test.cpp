// Nuclear strikes: the nine squares around the target (across the seam, cut
// at the map's top and bottom rows) lose their stacks' first ten units,
// counted against the striker, except under a city's shield; the cities are
// halved and the land drawn for pollution square by square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/w16_clock.h"
#include "rt/rt_rand.h"
#include "tests/game/units/units_kit.h"
#include "tests/support/screen_png.h"

namespace nuclear_test_cpp {

using namespace gv;

constexpr int kStriker = 3;
constexpr int kVictim = 4;
constexpr uint32_t kShield = 0x10000;

class NuclearTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        walker = first_type([](int t) { return t > 0 && unit_value(t, UnitField::kDomain) == 0; });
        watch(FR_AnimateNuclearExplosion, {2, 2});
        open_map_window();
    }
    void strike(int x, int y) {
        call_c(kSite, NuclearStrike, int16_t{kStriker}, static_cast<int16_t>(x),
               static_cast<int16_t>(y));
    }
    int walker = 0;
};

TEST_F(NuclearTest, AStrikeOnTheSeamDestroysTheStacksAcrossIt) {
    const std::vector<int16_t> west = place_stack(kVictim, {walker, walker}, 79, 20);
    const int16_t south_west = place(kVictim, walker, 79, 21);
    const int16_t centre = place(kStriker, walker, 0, 20);
    const int16_t east = place(5, walker, 1, 19);
    const int16_t outside = place(kVictim, walker, 2, 20);
    put_city(0, kVictim, 1, 21, 5);
    strike(0, 20);
    for (int16_t u : west) EXPECT_EQ(g_units[kVictim][u].type(), 0xFF);
    EXPECT_EQ(g_units[kVictim][south_west].type(), 0xFF);
    EXPECT_EQ(g_units[kStriker][centre].type(), 0xFF) << "the striker's own units die too";
    EXPECT_EQ(g_units[5][east].type(), 0xFF);
    EXPECT_EQ(g_units[kVictim][outside].type(), walker);
    EXPECT_EQ(g_unitsDestroyedBy[kStriker][kVictim], 3);
    EXPECT_EQ(g_unitsDestroyedBy[kStriker][kStriker], 1);
    EXPECT_EQ(g_unitsDestroyedBy[kStriker][5], 1);
    EXPECT_EQ(g_diplomacyStatus[kVictim][kStriker] & 0x88, 0x88);
    EXPECT_EQ(g_diplomacyStatus[5][kStriker] & 0x88, 0x88);
    EXPECT_EQ(g_diplomacyStatus[kStriker][kStriker], 0);
    EXPECT_EQ(g_cities[0].size(), 3) << "5 loses 2";
    // The announcement, as the striker is not the human.
    ASSERT_FALSE(dialogs_.empty());
    EXPECT_EQ(dialogs_[0],
              (Dialog{memory_text(g_zanPluralNames[kStriker].addr) + facts().str("units.text_0A95"),
                      3, 100, 80}));
    // One draw for each square without a city, and every square redrawn,
    // in direction order from the centre.
    EXPECT_EQ(draws(), std::vector<int32_t>(8, 3));
    const std::vector<GameCall> redraws = calls_of({"RedrawMapSquare"});
    ASSERT_GE(redraws.size(), 9u);
    std::vector<GameCall> blast(redraws.end() - 9, redraws.end());
    for (int k = 0; k <= 8; ++k) {
        const int x = (0 + g_dirDX[k] + 80) % 80;
        EXPECT_EQ(blast[static_cast<size_t>(k)],
                  (GameCall{"RedrawMapSquare",
                            {static_cast<uint32_t>(x), static_cast<uint32_t>(20 + g_dirDY[k])}}));
    }
}

TEST_F(NuclearTest, TheStacksDieFromTheLastDirectionToTheCentre) {
    for (int k = 0; k <= 8; ++k) place(kVictim, walker, 50 + g_dirDX[k], 25 + g_dirDY[k]);
    std::vector<std::pair<int, int>> squares;
    watch(FR_DeleteUnit, {2, 2}, [&](const uint32_t *a, int) {
        const UnitRecord u = g_units[static_cast<int16_t>(a[0])][static_cast<int16_t>(a[1])];
        squares.emplace_back(u.x(), u.y());
    });
    strike(50, 25);
    std::vector<std::pair<int, int>> want;
    for (int k = 8; k >= 0; --k) want.emplace_back(50 + g_dirDX[k], 25 + g_dirDY[k]);
    EXPECT_EQ(squares, want);
}

TEST_F(NuclearTest, PollutionFollowsTheDrawsOnLandOnly) {
    fill_terrain(9, 9, 11, 9, kOcean);  // the northern row is sea
    put_city(2, kVictim, 10, 10, 1);
    for (uint16_t seed : {uint16_t{3}, uint16_t{77}, uint16_t{4242}}) {
        SCOPED_TRACE(seed);
        call_c(kSite, rt_srand, seed);
        forget_calls();
        call_c(kSite, ApplyNuclearBlast, int16_t{10}, int16_t{10});
        // The same draws, replayed: the pollution falls where they are not 0.
        call_c(kSite, rt_srand, seed);
        std::vector<GameCall> want;
        for (int k = 0; k <= 8; ++k) {
            const int x = 10 + g_dirDX[k], y = 10 + g_dirDY[k];
            if (k == 0) continue;  // the city
            const int16_t draw = call_c(kSite, RandomBelow, int16_t{3});
            if (draw != 0 && y != 9)
                want.push_back(
                    {"AddPollutionToSquare", {static_cast<uint32_t>(x), static_cast<uint32_t>(y)}});
        }
        EXPECT_EQ(calls_of({"AddPollutionToSquare"}), want);
        EXPECT_EQ(g_cities[2].size(), 1) << "1 stays 1";
    }
}

TEST_F(NuclearTest, AStrikeOnTheTopRowTouchesOnlyTheSquaresOnTheMap) {
    put_city(1, kVictim, 31, 0, 6);
    strike(30, 0);
    EXPECT_EQ(draws(), std::vector<int32_t>(5, 3)) << "six squares on the map, one a city";
    EXPECT_EQ(g_cities[1].size(), 3);
    for (const GameCall &c : calls_of({"RedrawMapSquare", "AddPollutionToSquare"}))
        EXPECT_LT(static_cast<int16_t>(c.args[1]), 50);
    for (const GameCall &c : calls_of({"RedrawMapSquare"}))
        EXPECT_GE(static_cast<int16_t>(c.args[1]), 0);
}

TEST_F(NuclearTest, AShieldedCityKeepsItsUnitsButIsHalved) {
    put_city(4, kVictim, 40, 40, 8, kShield);
    const int16_t guard = place(kVictim, walker, 40, 40);
    const int16_t beside = place(kVictim, walker, 41, 40);
    strike(40, 40);
    EXPECT_EQ(g_units[kVictim][guard].type(), walker);
    EXPECT_EQ(g_units[kVictim][beside].type(), 0xFF);
    EXPECT_EQ(g_cities[4].size(), 4);
    EXPECT_EQ(g_unitsDestroyedBy[kStriker][kVictim], 1);
    ASSERT_EQ(calls_of({"AppendCityName"}), (std::vector<GameCall>{{"AppendCityName", {4}}}));
    ASSERT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(dialogs_[1].x, 80);
    EXPECT_EQ(dialogs_[1].y, 100);
}

TEST_F(NuclearTest, AStackOfTwelveLosesItsFirstTen) {
    const int16_t first = place(kVictim, walker, 60, 30);
    for (int i = 0; i < 11; ++i) place(kVictim, walker, 60, 30);
    const std::vector<int16_t> order =
        stack_order(kVictim, call_c(kSite, FindUnitAtTile, int16_t{60}, int16_t{30}));
    ASSERT_EQ(order.size(), 12u);
    ASSERT_EQ(order[0], first);
    strike(60, 30);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(g_units[kVictim][order[i]].type() == 0xFF, i < 10) << "member " << i;
    EXPECT_EQ(g_unitsDestroyedBy[kStriker][kVictim], 10);
}

TEST_F(NuclearTest, TheHumansStrikeIsNotAnnouncedAndANuclearAttackAlwaysWins) {
    constexpr int kNuclear = 25;
    const int16_t rocket = place(kHuman, kNuclear, 20, 10);
    g_units[kHuman][rocket].movesLeft() = 3;
    const int16_t target = place(kVictim, walker, 21, 10);
    g_difficultyLevel = 3;
    const int16_t a = static_cast<int16_t>(unit_value(kNuclear, UnitField::kAttack) * 8);
    const int16_t d = static_cast<int16_t>(unit_value(walker, UnitField::kDefence) *
                                           terrain_defence(plain_land()) * 4);
    EXPECT_EQ(
        call_c(kSite, ResolveCombat, int16_t{kHuman}, rocket, int16_t{kVictim}, target, int16_t{1}),
        1);
    // The two strength draws, the map's dissolve as it is centred on the
    // strike (two draws a square of the 20 x 15 view) and the blast's nine,
    // no promotion.
    constexpr int kViewSquares = 20 * 15;
    std::vector<int32_t> want = {a, d};
    want.insert(want.end(), 2 * kViewSquares, kViewSquares);
    want.insert(want.end(), 9, 3);
    EXPECT_EQ(draws(), want);
    EXPECT_EQ(g_units[kVictim][target].type(), 0xFF);
    EXPECT_EQ(g_units[kHuman][rocket].type(), 0xFF) << "it stood next to the target";
    EXPECT_EQ(calls_of({"AnimateNuclearExplosion"}),
              (std::vector<GameCall>{{"AnimateNuclearExplosion", {21, 10}}}));
    for (const Dialog &dlg : dialogs_)
        EXPECT_EQ(dlg.text.find(facts().str("units.text_0A95")), std::string::npos);
}

TEST_F(NuclearTest, TheExplosionShowsItsFramesAfterTheSoundBuildsUp) {
    constexpr uint16_t kSoundOn = 0x10;
    constexpr uint64_t kTickUs = 1'000'000 / 60;
    g_mapViewLeft = 75;
    g_mapViewTop = 4;
    g_mapScrollX = 0;
    g_mapScrollY = 16;
    const uint16_t options = g_gameOptions;
    for (const bool sound : {false, true}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        g_gameOptions = static_cast<uint16_t>(sound ? options | kSoundOn : options & ~kSoundOn);
        uint64_t sound_at = 0;
        std::vector<uint64_t> shown;
        std::vector<uint32_t> tiles;
        std::vector<KitRect> places;
        watch(FR_PlaySoundEffect, {2, 2},
              [&](const uint32_t *, int) { sound_at = w16_clock_us(); });
        watch(FR_DrawTile, {2, 4, 2, 2, 2}, [&](const uint32_t *a, int) {
            shown.push_back(w16_clock_us());
            tiles.push_back(a[0]);
        });
        watch(FR_CopyPortToWindow, {4, 4, 4, 4},
              [&](const uint32_t *a, int) { places.push_back(rect_at(a[3])); });
        call_c(kSite, AnimateNuclearExplosion, int16_t{2}, int16_t{10});
        ASSERT_EQ(shown.size(), sound ? 139u : 63u);
        EXPECT_GE(shown[0] - sound_at, 170 * kTickUs - kTickUs) << "the sound builds up first";
        // Five sixtieths a frame, on a clock that moves in steps of the PC
        // timer (about 55 ms).
        const double lasted = static_cast<double>(shown.back() - shown.front());
        EXPECT_NEAR(lasted, static_cast<double>(5 * kTickUs * (shown.size() - 1)), 2 * 55'000.0);
        for (size_t k = 1; k < shown.size(); ++k) {
            // The last row repeats after the 28 frames.
            const size_t frame = k < 28 ? k : 21 + k % 7;
            EXPECT_EQ(tiles[k], tiles[frame]);
        }
        // The 28 frames of the picture, each its own tile.
        std::vector<uint32_t> first(tiles.begin(), tiles.begin() + 28);
        std::sort(first.begin(), first.end());
        EXPECT_EQ(std::unique(first.begin(), first.end()), first.end()) << "28 distinct frames";
        EXPECT_NE(first.front(), 0u);
        // Centred on the square, its column wrapped across the seam.
        const int16_t px = static_cast<int16_t>((2 - 75 + 80) * 32 - 28);
        const int16_t py = static_cast<int16_t>((10 - 4) * 32 - 16 - 28);
        ASSERT_EQ(places.size(), shown.size());
        EXPECT_EQ(places[0],
                  (KitRect{px, py, static_cast<int16_t>(px + 88), static_cast<int16_t>(py + 88)}));
    }
}

// What the player sees when the explosion has ended: its last frame on the
// struck square, over the map as it stood, centred on the square and cut
// nowhere else. The map behind is a plain pattern laid into the map's
// offscreen port, so the picture shows where the frame lies and which of
// its pixels are transparent.
TEST_F(NuclearTest, TheLastFrameStandsOnTheStruckSquare) {
    constexpr uint16_t kSoundOn = 0x10;
    g_gameOptions = static_cast<uint16_t>(g_gameOptions & ~kSoundOn);
    g_mapViewLeft = 30;
    g_mapViewTop = 20;
    g_mapScrollX = 0;
    g_mapScrollY = 0;
    // Squares of two colours behind, 32 pixels each, as the map's squares.
    constexpr int kSide = 224;
    constexpr int kSquare = 32;
    auto behind = [](int x, int y) -> uint8_t {
        return ((x / kSquare + y / kSquare) % 2) != 0 ? 7 : 8;
    };
    constexpr uint32_t kPaletteIndex = 0x0100'0000;
    for (int y = 0; y < kSide; y += kSquare)
        for (int x = 0; x < kSide; x += kSquare) {
            const uint16_t brush = w16_CreateSolidBrush(kPaletteIndex | behind(x, y));
            w16_FillRect(
                g_mapOffscreenPort.dc(),
                put_rect({static_cast<int16_t>(x), static_cast<int16_t>(y),
                          static_cast<int16_t>(x + kSquare), static_cast<int16_t>(y + kSquare)}),
                brush);
            w16_DeleteObject(brush);
        }
    call_c(kSite, CopyPortToWindow, g_mapOffscreenPort.addr, g_mapWindowPort.addr,
           put_rect({0, 0, kSide, kSide}), put_rect({0, 0, kSide, kSide}));
    // The square (33, 23): view column 3, row 3, its box 28 pixels out.
    call_c(kSite, AnimateNuclearExplosion, int16_t{33}, int16_t{23});
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) pixels.push_back(screen_at(x, y));
    const IndexedPicture pic =
        indexed_picture(pixels.data(), kSide, kSide, kSide, w16_system_rgb());
    dump_test_picture("nuclear_last_frame", pic);
    EXPECT_TRUE(matches_golden(pic, std::string(ZAN_GAME_GOLDEN_DIR) + "/nuclear_last_frame.png"));
    // Outside the frame's box (68..156 both ways) the map stays as it was.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (x < 68 || x >= 156 || y < 68 || y >= 156) {
                ASSERT_EQ(screen_at(x, y), behind(x, y)) << x << "," << y;
            }
}

}  // namespace nuclear_test_cpp
