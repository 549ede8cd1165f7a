/*
 * Builds the known starting state for the strategy tests and gives them short ways to change and
 * read it. SetUp() clears the game's global tables and puts spies on game functions; a test then
 * shapes bodies, advances, treaties and plan lists, runs game code, and compares the lists or the
 * recorded calls. The plan lists are fixed arrays in which a role of 0xFF marks a free slot, a
 * rule that the writers and the readers here share. Recorded calls count from the last
 * forget_calls(), which SetUp() makes as its final step.
 */
#include "tests/game/ai/strategy_kit.h"

#include <string>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"

namespace strategy_kit_cpp {

// The layers share one sheet: the body of (30, 20) is at (30, 70), its site value at (110, 20).
constexpr int kBodyRows = 50;
constexpr int kSiteColumns = 80;
// Offset of the sea bodies in g_bodySizes: sea body 3 has its size at index 67.
constexpr int kWaterBodySizes = 64;
constexpr int kObjectiveSlots = 32;
constexpr int kGoalSlots = 16;
constexpr uint8_t kFree = 0xFF;

// The plan tables hold unsigned bytes; this gives back the sign, so 0xFE reads as -2.
int16_t s8(uint8_t v) {
    return static_cast<int8_t>(v);
}

}  // namespace strategy_kit_cpp

using namespace gv;

// googletest finds this by argument lookup, so it must stay in PlanEntry's own namespace.
void PrintTo(const PlanEntry &e, std::ostream *os) {
    *os << "(" << e.x << ", " << e.y << ", role " << e.role << ", priority " << e.priority << ")";
}

void StrategyTest::SetUp() {
    UnitsTest::SetUp();
    for (int n = 0; n < 8; ++n) {
        set_objectives(static_cast<int16_t>(n), {});
        set_goals(static_cast<int16_t>(n), {});
        for (int b = 0; b < 16; ++b) g_aiContinentPolicy[n][b] = 0;
        // Five words of 16 bits, room for advances 0 to 79.
        for (int w = 0; w < 5; ++w) g_zanKnownAdvances[n][w] = 0;
        g_government[n] = 1;
        g_zanCityCount[n] = 0;
        g_treasury[n] = 0;
    }
    for (int b = 0; b < 128; ++b) g_bodySizes[b] = 0;
    for (int b = 0; b < 16; ++b) g_bodyCitySiteCounts[b] = 0;
    g_humanZansMask = static_cast<int16_t>(1 << kHuman);
    g_difficultyLevel = 0;
    g_activeZan = 0;
    g_aiZansNearHumanMask = 0;
    g_aiRepublicScore = 0;
    g_aiGovStayScore = 0;
    // The map view covers the whole map: nothing is recentred.
    g_mapViewLeft = 0;
    // 52 rows from -1 reach row 50, one past the map on both sides.
    g_mapViewTop = -1;
    g_mapViewCols = 82;
    g_mapViewRows = 52;
    // The production choice and the plunder of other rooms: spied on.
    watch(FR_ChooseCityProduction, {2, 2});
    watch(FR_GetCityPlunderGold, {2});
    // The nation-replacement path of CheckZanoviaDestroyed ends the
    // spaceship of the nation replaced.
    if (game_is_standin("CancelSpaceship")) add_double("CancelSpaceship");
    // The braces hold one entry for each argument of the watched function.
    watch(FR_ReselectCityProduction, {2});
    watch(FR_AIReconsiderCityProduction, {2, 2});
    watch(FR_SetGovernment, {2, 2});
    watch(FR_CheckZanoviaDestroyed, {2, 2});
    watch(FR_DeleteUnit, {2, 2});
    watch(FR_ClampInt, {2, 2, 2});
    watch(FR_ShiftAiObjectivesDown, {2, 2});
    watch(FR_ShiftAiStrategicGoalsDown, {2, 2});
    watch(FR_EnsureSquareInMapView, {2, 2, 2});
    watch(FR_GetGotoStepDirection, {2, 2});
    watch(FR_FindNearestCity, {2, 2});
    // Must stay last, so that calls made during the setup do not show up in a test.
    forget_calls();
}

void StrategyTest::set_body(int x, int y, uint8_t body) {
    set_layer(x, y + strategy_kit_cpp::kBodyRows, body);
}

void StrategyTest::set_site(int x, int y, uint8_t v) {
    set_layer(x + strategy_kit_cpp::kSiteColumns, y, v);
}

// The size is stored as given and need not match the rectangle's area.
void StrategyTest::land_body(int x0, int y0, int x1, int y1, uint8_t body, int16_t size,
                             int16_t sites) {
    fill_terrain(x0, y0, x1, y1, plain_land());
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) set_body(x, y, body);
    g_bodySizes[body] = size;
    g_bodyCitySiteCounts[body] = sites;
}

void StrategyTest::sea_body(int x0, int y0, int x1, int y1, uint8_t body) {
    fill_terrain(x0, y0, x1, y1, kOcean);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) set_body(x, y, body);
    // Computed from the inclusive rectangle: columns 10 to 12 and rows 5 to 6 give 3 * 2 = 6.
    g_bodySizes[body + strategy_kit_cpp::kWaterBodySizes] =
        static_cast<int16_t>((x1 - x0 + 1) * (y1 - y0 + 1));
}

// Advance 37 is bit 5 of word 2. The other bits stay.
void StrategyTest::learn(int16_t n, int16_t advance) {
    g_zanKnownAdvances[n][advance / 16] =
        static_cast<int16_t>(g_zanKnownAdvances[n][advance / 16] | (1 << (advance % 16)));
}

// Clears 0x02 and sets 0x01, keeping the rest: 0x83 becomes 0x81.
void StrategyTest::set_war(int a, int b) {
    g_diplomacyStatus[a][b] = static_cast<int16_t>((g_diplomacyStatus[a][b] & ~0x02) | 0x01);
    g_diplomacyStatus[b][a] = static_cast<int16_t>((g_diplomacyStatus[b][a] & ~0x02) | 0x01);
}

// Reads the slot whether used or not; a free one shows role -1, as s8() turns 0xFF into -1.
PlanEntry StrategyTest::objective_slot(int16_t n, int16_t k) {
    return {strategy_kit_cpp::s8(g_aiObjectiveX[n][k]), strategy_kit_cpp::s8(g_aiObjectiveY[n][k]),
            strategy_kit_cpp::s8(g_aiObjectiveRole[n][k]),
            strategy_kit_cpp::s8(g_aiObjectivePriority[n][k])};
}

PlanEntry StrategyTest::goal_slot(int16_t n, int16_t k) {
    return {strategy_kit_cpp::s8(g_aiGoalX[n][k]), strategy_kit_cpp::s8(g_aiGoalY[n][k]),
            strategy_kit_cpp::s8(g_aiGoalRole[n][k]), strategy_kit_cpp::s8(g_aiGoalPriority[n][k])};
}

// Gaps are closed up, so an index here is not a slot number.
std::vector<PlanEntry> StrategyTest::objectives(int16_t n) {
    std::vector<PlanEntry> out;
    for (int16_t k = 0; k < strategy_kit_cpp::kObjectiveSlots; ++k)
        if (g_aiObjectiveRole[n][k] != strategy_kit_cpp::kFree) out.push_back(objective_slot(n, k));
    return out;
}

std::vector<PlanEntry> StrategyTest::goals(int16_t n) {
    std::vector<PlanEntry> out;
    for (int16_t k = 0; k < strategy_kit_cpp::kGoalSlots; ++k)
        if (g_aiGoalRole[n][k] != strategy_kit_cpp::kFree) out.push_back(goal_slot(n, k));
    return out;
}

// Writes all 32 slots: an empty list frees them, and entries past the 32nd are dropped.
void StrategyTest::set_objectives(int16_t n, const std::vector<PlanEntry> &entries) {
    for (int16_t k = 0; k < strategy_kit_cpp::kObjectiveSlots; ++k) {
        const bool used = static_cast<size_t>(k) < entries.size();
        const PlanEntry e =
            used ? entries[static_cast<size_t>(k)] : PlanEntry{0, 0, strategy_kit_cpp::kFree, 0};
        g_aiObjectiveX[n][k] = static_cast<uint8_t>(e.x);
        g_aiObjectiveY[n][k] = static_cast<uint8_t>(e.y);
        g_aiObjectiveRole[n][k] = static_cast<uint8_t>(e.role);
        g_aiObjectivePriority[n][k] = static_cast<uint8_t>(e.priority);
    }
}

void StrategyTest::set_goals(int16_t n, const std::vector<PlanEntry> &entries) {
    for (int16_t k = 0; k < strategy_kit_cpp::kGoalSlots; ++k) {
        const bool used = static_cast<size_t>(k) < entries.size();
        const PlanEntry e =
            used ? entries[static_cast<size_t>(k)] : PlanEntry{0, 0, strategy_kit_cpp::kFree, 0};
        g_aiGoalX[n][k] = static_cast<uint8_t>(e.x);
        g_aiGoalY[n][k] = static_cast<uint8_t>(e.y);
        g_aiGoalRole[n][k] = static_cast<uint8_t>(e.role);
        g_aiGoalPriority[n][k] = static_cast<uint8_t>(e.priority);
    }
}

// No s8() here: a missing goto reads as 255, not -1.
std::pair<int, int> StrategyTest::goto_of(int n, int u) {
    const UnitRecord unit = g_units[n][u];
    return {unit.gotoX(), unit.gotoY()};
}

std::vector<std::vector<int16_t>> StrategyTest::args_of(const std::string &name) const {
    std::vector<std::vector<int16_t>> out;
    for (const GameCall &c : recent()) {
        if (c.name != name) continue;
        std::vector<int16_t> a;
        // Keeps the low 16 bits with their sign, so 0xFFFF becomes -1.
        for (uint32_t v : c.args) a.push_back(static_cast<int16_t>(v));
        out.push_back(a);
    }
    return out;
}
