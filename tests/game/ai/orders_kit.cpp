/*
 * Builds the world in which the computer units' order tests run and gives them short ways to
 * change and read it. SetUp lays a neutral state over the base fixture's, then arranges for the
 * functions called by the order code to be recorded. A test adjusts squares or per-nation tables,
 * calls order(), and checks the returned key, the recorded calls and the unit's goto.
 */
#include "tests/game/ai/orders_kit.h"

#include <utility>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"

namespace orders_kit_cpp {

constexpr int kMapWidth = 80;
constexpr int kMapHeight = 50;
// Offsets into the shared layer buffer, not map sizes: body bytes lie 50 rows below the map, site
// bytes 80 columns to its right, and the site copy is shifted both ways.
constexpr int kBodyRows = 50;
constexpr int kSiteColumns = 80;
constexpr int kSiteCopyRows = 50;

}  // namespace orders_kit_cpp

void OrdersTest::SetUp() {
    using orders_kit_cpp::kMapHeight;
    using orders_kit_cpp::kMapWidth;
    // The base fixture goes first, so that the values below are the ones that stand.
    UnitsTest::SetUp();
    for (int x = 0; x < kMapWidth; ++x)
        for (int y = 0; y < kMapHeight; ++y) {
            set_body(x, y, kLandBody);
            set_site(x, y, 0);
            set_site_copy(x, y, 0);
        }
    fill_presence(0x01);
    gv::g_gameRuleFlags = 0x02;
    gv::g_difficultyLevel = 0;
    gv::g_playOnEarth = 0;
    for (int n = 0; n < 8; ++n)
        for (int b = 0; b < 16; ++b) {
            gv::g_aiContinentPolicy[n][b] = 0;
            gv::g_zanCitiesPerContinent[n][b] = 0;
            gv::g_zanAttackPerContinent[n][b] = 0;
            gv::g_zanDefensePerContinent[n][b] = 0;
        }
    for (int b = 0; b < 16; ++b) gv::g_bodyCitySiteCounts[b] = 0;
    // The computer's list operations, the barbarians' orders and the
    // transports' unloading: recorded (spied on once translated).
    struct Callee {
        const char *name;
        const FrameRecord &record;
        // One entry per argument of the function, in call order.
        std::vector<int> widths;
    };
    const Callee callees[] = {
        {"AddAiObjective", FR_AddAiObjective, {2, 2, 2, 2, 2}},
        {"AddAiStrategicGoal", FR_AddAiStrategicGoal, {2, 2, 2, 2, 2}},
        {"RemoveAiStrategicGoalsNear", FR_RemoveAiStrategicGoalsNear, {2, 2, 2, 2, 2}},
        {"FindBestUnloadingDirection", FR_FindBestUnloadingDirection, {2, 2, 2}},
        {"BarbarianUnitAI", FR_BarbarianUnitAI, {2, 2}},
    };
    for (const Callee &c : callees) {
        if (game_is_standin(c.name))
            add_double(c.name);
        else
            watch(c.record, c.widths);
    }
    watch(FR_DiplomatBribeUnit, {2, 2, 2});
}

int16_t OrdersTest::order(int16_t unit, int16_t nation) {
    // Earlier calls are dropped, so what a test reads afterwards comes from this order alone.
    forget_calls();
    return call_c(kSite, ChooseAiUnitOrder, nation, unit);
}

void OrdersTest::fill_ocean(int x0, int y0, int x1, int y1) {
    // Terrain and body are separate layers and must change together, or the squares would be ocean
    // still numbered as land body 1.
    fill_terrain(x0, y0, x1, y1, kOcean);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) set_body(x, y, kSeaBody);
}

// Square (5, 7) has its body byte at (5, 57) of the buffer.
void OrdersTest::set_body(int x, int y, int body) {
    set_layer(x, y + orders_kit_cpp::kBodyRows, static_cast<uint8_t>(body));
}

void OrdersTest::set_site(int x, int y, uint8_t v) {
    set_layer(x + orders_kit_cpp::kSiteColumns, y, v);
}

// Square (5, 7) has its copy at (85, 57), while set_site writes (85, 7); neither updates the
// other.
void OrdersTest::set_site_copy(int x, int y, uint8_t v) {
    set_layer(x + orders_kit_cpp::kSiteColumns, y + orders_kit_cpp::kSiteCopyRows, v);
}

void OrdersTest::fill_presence(uint8_t v) {
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 13; ++r) gv::g_aiRegionPresence[c][r] = v;
}

int16_t OrdersTest::direction(int dx, int dy) {
    for (int16_t d = 1; d <= 8; ++d)
        if (gv::g_dirDX[d] == dx && gv::g_dirDY[d] == dy) return d;
    // The failure is not fatal: the test is marked failed but runs on with 0, which no match
    // returns.
    ADD_FAILURE() << "no direction (" << dx << ", " << dy << ")";
    return 0;
}

std::pair<int, int> OrdersTest::goto_of(int16_t unit, int16_t nation) {
    const UnitRecord u = gv::g_units[nation][unit];
    return {u.gotoX(), u.gotoY()};
}
