// The small functions the city routine builds on: a square's yields against
// a plain model of the rules over random squares, the claiming and drawing
// of a worked square, the wonder tests, the specialists' kinds, the clamping
// of the moods, a square's pollution and a city's name in a message.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/cities/city_kit.h"

namespace yields_test_cpp {

using namespace gv;

constexpr int kCity = 5;
constexpr int kOwner = 3;
// Records 0 to 11 hold the plain terrains and 12 to 23 the same terrains with their special
// resource, so special terrain 2 reads record 14.
constexpr int kSpecialOffset = 12;
constexpr int kTerrainRecordBytes = 8;
constexpr int kWorkRuleWords = 6;
constexpr int kOcean = 10;
// This and kPolluted have the same value but live in different bytes: one in a city's status, the
// other in a square's improvements.
constexpr uint8_t kCelebrating = 0x40;
constexpr uint8_t kPolluted = 0x40;
constexpr int16_t kOwnImprovementsRule = 0x02;
constexpr int kTradeWonder = 3;

// What decides a square's yield besides the square.
struct Env {
    int government = 0;
    bool celebrating = false;
    bool ownImprovements = true;
    bool stats = false;
    bool tradeWonderHere = false;
};

// Both scores are held as changes, so the model needs no knowledge of what the running totals were
// before the call.
struct Outcome {
    int yield = 0;
    int stay = 0;      // g_aiGovStayScore's change
    int republic = 0;  // g_aiRepublicScore's change
};

// The rules of a square's yield as plain arithmetic, from the rule tables in
// the facts.
Outcome model_yield(const city_kit::KitSquare &sq, int x, int y, int kind, const Env &e) {
    // The steps below depend on their order. A trade of 2 with bit 0x10 under government 4 goes 2,
    // then 3 with the half added, then 4 with the government's extra; with bit 0x40 as well it
    // ends at (4 + 1) / 2 = 2.
    Outcome o;
    // Leaving before the tables are read makes the contents of sq irrelevant off the map, which
    // lets callers pass just about anything for such a square.
    if (x < 0 || x >= city_kit::kMapW || y < 0 || y >= city_kit::kMapH) return o;
    const std::vector<int64_t> &terrain = CityKit::fact_nums("rules.terrain");
    const std::vector<int64_t> &work = CityKit::fact_nums("rules.terrain_work");
    const int t = sq.terrain;
    const int rec = sq.special ? t + kSpecialOffset : t;
    int v = static_cast<int>(terrain[rec * kTerrainRecordBytes + 2 + kind]);
    int f;
    // Without the rule flag the real bits are ignored and a set is assumed from the terrain: 0x0A
    // for terrain 0, 0x02 for terrain 1, 0x0C for terrain 5. Bits 0x10 and 0x40 are then never
    // present, so neither the added half nor the halving applies.
    if (e.ownImprovements) {
        f = sq.improvements;
    } else {
        f = t < 3 ? 0x02 : 0x04;
        if (t != 1) f |= 0x08;
    }
    if (t != kOcean) {
        // A gain is stored negated and one lower: -2 in the table adds 1 and -3 adds 2. Word 0 of
        // a terrain's rule serves food and word 2 serves shields.
        if (kind == 0 && (f & 0x02)) v += static_cast<int>(-work[t * kWorkRuleWords + 0] - 1);
        if (kind == 1 && (f & 0x04)) v += static_cast<int>(-work[t * kWorkRuleWords + 2] - 1);
        if (kind == 2 && (f & 0x08) && t < 3) v += 1;
    }
    // The pattern wipes out everything gathered so far, the special resource and bit 0x04
    // included. Sums x + y of 1 and 2 give 0 shields, 3 and 4 keep them, and so on in pairs.
    if (kind == 1 && (t == 2 || t == 11) && ((-(x + y)) & 2) != 0) v = 0;
    // The wonder only adds to a square that already trades. It comes before the half below, so a
    // trade of 1 becomes 2 and then 3.
    if (kind == 2 && v != 0 && e.tradeWonderHere) v += 1;
    if (f & 0x10) v += v / 2;
    // The test is made once on the value so far, so 3 drops to 2 and 5 to 4. The stay score falls
    // by 2 under any government, not just those that lose the unit.
    if (v > 2 && !e.celebrating) {
        if (e.government <= 1) v -= 1;
        if (e.stats) o.stay -= 2;
    }
    // The republic score counts trading squares whatever the government, while the extra unit
    // needs government 4 or more, or 2 or 3 with the city celebrating.
    if (kind == 2 && v != 0) {
        if (e.stats) o.republic += 1;
        if (e.government >= 4 || (e.government >= 2 && e.celebrating)) v += 1;
    }
    // Halving comes last and rounds up, so 3 becomes 2 and a yield of 1 survives.
    if (f & 0x40) v = (v + 1) / 2;
    o.yield = v < 0 ? 0 : v;
    return o;
}

class YieldsTest : public CityKit {
  protected:
    void SetUp() override {
        CityKit::SetUp();
        city(kCity, kOwner, 40, 20, 4);
        g_currentCity = kCity;
        g_cityOwner = kOwner;
    }
    // Every condition is written on each call, the off values too, so nothing carries over from
    // the previous case. A wonder that is not here is stored as -1, and the status byte is
    // replaced whole.
    void apply(const Env &e) {
        g_government[kOwner] = static_cast<int16_t>(e.government);
        g_cities[kCity].status() = e.celebrating ? kCelebrating : 0;
        g_gameRuleFlags = e.ownImprovements ? kOwnImprovementsRule : 0;
        g_squareYieldStatsEnabled = e.stats ? 1 : 0;
        g_wonderCities[kTradeWonder] = static_cast<int16_t>(e.tradeWonderHere ? kCity : -1);
    }
    // The two scores accumulate from call to call, so they are read before and after and only the
    // difference is returned.
    Outcome run(int x, int y, int kind) {
        const int16_t stay = g_aiGovStayScore, republic = g_aiRepublicScore;
        Outcome o;
        o.yield = call_c(kSite, GetSquareYield, static_cast<int16_t>(x), static_cast<int16_t>(y),
                         static_cast<int16_t>(kind));
        o.stay = g_aiGovStayScore - stay;
        o.republic = g_aiRepublicScore - republic;
        return o;
    }
};

TEST_F(YieldsTest, SquareYieldsFollowTheRulesOverRandomSquares) {
    // The fixed seed makes a case number in a failure message repeatable. Adding, removing or
    // reordering a draw below changes every later case.
    std::mt19937 rng(6102);
    const uint8_t bits[] = {0x02, 0x04, 0x08, 0x10, 0x40};
    for (int i = 0; i < 4000; ++i) {
        // The ranges are -2 to 81 and -2 to 51, so a small share of the squares falls off each
        // edge of the map.
        const int x = static_cast<int>(rng() % 84) - 2, y = static_cast<int>(rng() % 54) - 2;
        city_kit::KitSquare sq;
        sq.terrain = static_cast<int16_t>(rng() % 12);
        sq.special = rng() % 3 == 0;
        for (const uint8_t b : bits)
            if (rng() % 2) sq.improvements |= b;
        Env e;
        e.government = static_cast<int>(rng() % 6);
        e.celebrating = rng() % 3 == 0;
        e.ownImprovements = rng() % 4 != 0;
        e.stats = rng() % 2 == 0;
        e.tradeWonderHere = rng() % 3 == 0;
        const int kind = static_cast<int>(rng() % 3);
        // Only a square on the map can be written. It is read back after sync_square because the
        // special flag drawn above may not be the one the map has there, and the model must use
        // the same one as the routine.
        if (x >= 0 && x < city_kit::kMapW && y >= 0 && y < city_kit::kMapH) {
            square(x, y) = sq;
            sync_square(x, y);
            sq = square(x, y);  // the map's special resource
        }
        apply(e);
        const Outcome want = model_yield(sq, x, y, kind, e);
        const Outcome got = run(x, y, kind);
        SCOPED_TRACE(testing::Message()
                     << "case " << i << ": (" << x << ", " << y << ") terrain " << sq.terrain
                     << (sq.special ? " special" : "") << " bits " << int{sq.improvements}
                     << " kind " << kind << " gov " << e.government
                     << (e.celebrating ? " celebrating" : "")
                     << (e.ownImprovements ? "" : " assumed") << (e.stats ? " stats" : "")
                     << (e.tradeWonderHere ? " wonder" : ""));
        // ASSERT rather than EXPECT ends the test at the first mismatch, so one broken rule does
        // not print thousands of failures.
        ASSERT_EQ(got.yield, want.yield);
        ASSERT_EQ(got.stay, want.stay);
        ASSERT_EQ(got.republic, want.republic);
    }
}

TEST_F(YieldsTest, TheGrasslandPatternAndTheGovernmentCutsOnFixedSquares) {
    // Half the lowland squares lose their shields: those where bit 1 of
    // -(x + y) is set. The flax of a lowland square gives shields of its own.
    const int lowland = 2;
    const std::vector<int64_t> &terrain = fact_nums("rules.terrain");
    const int flax_shields = static_cast<int>(terrain[(lowland + kSpecialOffset) * 8 + 3]);
    // With no shields from the flax the kept and the lost square would both give 0 and the pattern
    // would go untested.
    ASSERT_GT(flax_shields, 0);
    // Government 2 keeps the cut on yields above 2 out of the comparison, so the table's number is
    // expected unchanged.
    apply(Env{2, false, true, false, false});
    const auto kept = special_square(0, 79, 2, 47, false);
    const auto lost = special_square(0, 79, 2, 47, true);
    for (const auto &[x, y] : {kept, lost}) {
        square(x, y) = {lowland, 0, true, 1};
        sync_square(x, y);
    }
    EXPECT_EQ(run(kept.first, kept.second, 1).yield, flax_shields);
    EXPECT_EQ(run(lost.first, lost.second, 1).yield, 0);

    // A square of 3 food: cut to 2 under despotism, kept under monarchy and
    // while the city celebrates.
    int three_food = -1;
    // Both halves of the table are searched, and the remainder by 12 leaves out the ocean in its
    // plain and its special record.
    for (int rec = 0; rec < 24 && three_food < 0; ++rec)
        if (terrain[rec * 8 + 2] == 3 && rec % 12 != kOcean) three_food = rec;
    ASSERT_GE(three_food, 0) << "no land record gives 3 food";
    // A special record needs a square where the map puts a special resource, so the kept one is
    // reused; the shield pattern does not touch food. Record 14, for example, would become terrain
    // 2 with the special flag set.
    const auto [x, y] = three_food >= 12 ? kept : std::pair{10, 1};
    square(x, y) = {static_cast<int16_t>(three_food % 12), 0, three_food >= 12, 1};
    sync_square(x, y);
    apply(Env{1, false, true, false, false});
    EXPECT_EQ(run(x, y, 0).yield, 2);
    apply(Env{1, true, true, false, false});
    EXPECT_EQ(run(x, y, 0).yield, 3);
    apply(Env{2, false, true, false, false});
    EXPECT_EQ(run(x, y, 0).yield, 3);
}

TEST_F(YieldsTest, NoSquareOffTheMapIsAskedAbout) {
    // The three map queries are watched before any yield is asked for, so the empty event list at
    // the end shows that the bounds check comes ahead of all of them.
    watch(FR_GetTerrainType, {2, 2});
    watch(FR_GetTileImprovements, {2, 2});
    watch(FR_HasSpecialResource, {2, 2, 2});
    apply(Env{4, true, true, true, true});
    // One square lies beyond each of the four edges: left, right, top and bottom.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{80, 3}, std::pair{5, -2}, std::pair{5, 50}})
        for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(run(x, y, kind).yield, 0);
    EXPECT_TRUE(events().empty());
}

TEST_F(YieldsTest, AWorkedSquareIsClaimedAndAddedOutsideTheScreen) {
    const std::vector<int64_t> &dx = fact_nums("directions.city_radius_dx");
    const std::vector<int64_t> &dy = fact_nums("directions.city_radius_dy");
    // A city in column 0: the squares west of it are off the map, neither
    // claimed nor yielding.
    city(kCity, kOwner, 0, 20, 4);
    apply(Env{4, false, true, false, false});
    // These 15 squares are the part of the city's radius that lies on the map when the city stands
    // at (0, 20). Bit 0x08 on terrain 1 adds one trade.
    for (int x = 0; x < 3; ++x)
        for (int y = 18; y < 23; ++y) {
            square(x, y) = {1, 0x08, false, 1};
            sync_square(x, y);
        }
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        // Emptied for each square, so the comparison below sees the claim of this call alone.
        claims.clear();
        const int x = static_cast<int>(dx[i]), y = 20 + static_cast<int>(dy[i]);
        if (x >= 0) sync_square(x, y);
        int want[3] = {0, 0, 0};
        // The model's {4} means government 4 with the other defaults, which matches the
        // environment applied above. For x below 0 the square of column 0 is passed just to have a
        // valid one; the model returns 0 from x alone.
        for (int k = 0; k < 3; ++k)
            want[k] = model_yield(square(x < 0 ? 0 : x, y), x, y, k, {4}).yield;
        // Three different starting totals show that the yields are added, not stored, and that
        // each kind reaches its own total.
        g_cityYields[0] = 1;
        g_cityYields[1] = 2;
        g_cityYields[2] = 3;
        g_squareYieldStatsEnabled = 0;
        for (int cx = 0; cx < 3; ++cx)
            for (int cy = 18; cy < 23; ++cy) sync_square(cx, cy);
        call_c(kSite, AddWorkedSquareYields, int16_t{kCity}, static_cast<int16_t>(i), int16_t{0});
        read_world();
        EXPECT_EQ(g_cityYields[0], 1 + want[0]);
        EXPECT_EQ(g_cityYields[1], 2 + want[1]);
        EXPECT_EQ(g_cityYields[2], 3 + want[2]);
        EXPECT_EQ(g_squareYieldStatsEnabled, 0);
        // A claim is recorded under column x + 80, so column 2 appears as 82, with the owner as
        // its value.
        if (x < 0)
            EXPECT_TRUE(claims.empty());
        else
            EXPECT_EQ(claims, (std::map<std::pair<int, int>, int>{{{x + 80, y}, kOwner}}));
    }
}

TEST_F(YieldsTest, AWorkedSquareOnTheScreenDrawsItsIcons) {
    const std::vector<int64_t> &dx = fact_nums("directions.city_radius_dx");
    const std::vector<int64_t> &dy = fact_nums("directions.city_radius_dy");
    city(kCity, kOwner, 30, 20, 4);
    apply(Env{4, true, true, false, false});
    std::vector<std::vector<uint32_t>> drawn;
    // The callback keeps the shape handle and the two coordinates and passes over the second
    // argument. It holds drawn by reference, so clearing the vector between cases is enough to
    // start afresh.
    watch(FR_DrawTileToPortPixels, {2, 4, 2, 2, 2}, [&drawn](const uint32_t *a, int) {
        drawn.push_back({a[0], a[2], a[3]});
    });
    // Empty icons (of no pixels) into an empty overlay: only where they go
    // matters here.
    constexpr uint16_t kMoveableZeroed = 0x42;
    // Shapes 3, 4 and 5 stand for yield kinds 0, 1 and 2, and shape 8 for a square that gives
    // nothing. Separate allocations give separate handles, which is how the comparison tells the
    // icons apart.
    for (const int shape : {3, 4, 5, 8}) {
        g_cityIconShapes[shape] = w16_GlobalAlloc(kMoveableZeroed, 8);
        ASSERT_NE(g_cityIconShapes[shape], 0);
    }
    g_cityOverlayPort.pixels() = w16_GlobalAlloc(kMoveableZeroed, 16);
    // Squares of every total: each kind's icons in turn, 12, 6 or 4 pixels
    // apart by the total, a new row after a place past 10; nothing gets the
    // empty shape.
    const int i = 7;
    const int x = 30 + static_cast<int>(dx[i]), y = 20 + static_cast<int>(dy[i]);
    // Squares are 24 pixels wide and high, so one step east of the city moves the left edge from
    // 262 to 286.
    const int left = 24 * static_cast<int>(dx[i]) + 262, top = 24 * static_cast<int>(dy[i]) + 92;
    for (const uint8_t bits : {uint8_t{0}, uint8_t{0x08}, uint8_t{0x0E}, uint8_t{0x1E}})
        for (int t = 0; t < 12; ++t) {
            const bool special = false;  // as the map's pattern has it
            square(x, y) = {static_cast<int16_t>(t), bits, special, 1};
            sync_square(x, y);
            int yields[3];
            for (int k = 0; k < 3; ++k)
                yields[k] = model_yield(square(x, y), x, y, k, {4, true}).yield;
            const int sum = yields[0] + yields[1] + yields[2];
            // A total of 4 places icons at 1 and 13 in a row, a total of 5 at 1, 7 and 13, and a
            // total of 7 at 1, 5, 9 and 13.
            const int spacing = sum < 5 ? 12 : sum < 7 ? 6 : 4;
            std::vector<std::vector<uint32_t>> want;
            int cx = 1, cy = 1;
            // The position carries on from one kind to the next, so a row can hold icons of two
            // kinds.
            for (int k = 0; k < 3; ++k)
                for (int n = 0; n < yields[k]; ++n) {
                    want.push_back({g_cityIconShapes[3 + k], static_cast<uint32_t>(left + cx),
                                    static_cast<uint32_t>(top + cy)});
                    // The place is tested after its icon is put down, which is why an icon can
                    // still land at 13 before the next row starts 11 pixels lower.
                    if (cx > 10) {
                        cy += 11;
                        cx = 1;
                    } else {
                        cx += spacing;
                    }
                }
            // The empty shape goes to the square's very corner, without the 1 pixel inset of the
            // yield icons.
            if (sum == 0)
                want.push_back(
                    {g_cityIconShapes[8], static_cast<uint32_t>(left), static_cast<uint32_t>(top)});
            drawn.clear();
            claims.clear();
            for (int k = 0; k < 3; ++k) g_cityYields[k] = 0;
            call_c(kSite, AddWorkedSquareYields, int16_t{kCity}, static_cast<int16_t>(i),
                   int16_t{1});
            SCOPED_TRACE(testing::Message() << "terrain " << t << " bits " << int{bits});
            EXPECT_EQ(drawn, want);
            EXPECT_EQ(g_cityYields[0], yields[0]);
            EXPECT_EQ(g_cityYields[1], yields[1]);
            EXPECT_EQ(g_cityYields[2], yields[2]);
            // Drawing on the screen claims nothing, unlike the call with 0 as its last argument.
            // The map view ends up two squares left of and above the city at (30, 20).
            EXPECT_TRUE(claims.empty());
            EXPECT_EQ(g_mapViewLeft, 28);
            EXPECT_EQ(g_mapViewTop, 18);
        }
    EXPECT_EQ(args_of("DrawCityMapTile").back(),
              (std::vector<uint32_t>{uint32_t(x), uint32_t(y), 0}));
}

TEST_F(YieldsTest, WondersAreHeldByTheOwnerOfTheirCityUntilTheirEnd) {
    const std::vector<int64_t> &obsolete = fact_nums("rules.wonder_obsolete");
    int w = -1;
    // The first wonder whose ending advance is a real one is taken, so the cases do not depend on
    // a particular row of the table.
    for (int k = 1; k <= 21 && w < 0; ++k)
        if (obsolete[k] >= 0 && obsolete[k] < city_kit::kAdvances) w = k;
    ASSERT_GE(w, 0) << "no wonder ends";
    const int ender = static_cast<int>(obsolete[w]);
    // City 9 belongs to nation 6, which the cases below rely on.
    city(9, 6, 50, 30, 3);
    struct Case {
        const char *what;
        // The value stored for the wonder: a city's index, -1 for never built, or 128 for a
        // destroyed city.
        int holder;
        int knower;  // the nation that knows the ending advance, -1 none
        int nation;
        int has;
        int city;
    };
    const Case cases[] = {
        {"nobody built it", -1, -1, 6, 0, -1},
        {"its city was destroyed", 128, -1, 6, 0, 128},
        {"the nation's city", 9, -1, 6, 1, 9},
        {"another nation's city", 9, -1, 5, 0, 9},
        {"ended by a nation", 9, 2, 6, 0, -1},
        {"ended by its own holder", 9, 6, 6, 0, -1},
        {"the barbarians' knowledge ends nothing", 9, 0, 6, 1, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All knowledge is cleared for each case, otherwise an ending advance given to one nation
        // would end the wonder in every later case too.
        for (auto &k : known) k.reset();
        if (c.knower >= 0) known[c.knower][ender] = true;
        sync_known();
        g_wonderCities[w] = static_cast<int16_t>(c.holder);
        EXPECT_EQ(call_c(kSite, ZanHasActiveWonder, static_cast<int16_t>(c.nation),
                         static_cast<int16_t>(w)),
                  c.has);
        // This answer does not depend on the nation asking: it stays 9 for nation 5 and 128 for
        // the destroyed city, though neither nation holds the wonder, and turns to -1 once the
        // wonder has ended.
        EXPECT_EQ(call_c(kSite, GetActiveWonderCity, static_cast<int16_t>(w)), c.city);
    }
}

TEST_F(YieldsTest, PollutionIsAddedOnceToASquare) {
    g_pollutedTileCount = 7;
    // A bit set beforehand shows that pollution is added to the improvements rather than replacing
    // them: 0x08 becomes 0x48.
    square(12, 13).improvements = 0x08;
    sync_square(12, 13);
    call_c(kSite, AddPollutionToSquare, int16_t{12}, int16_t{13});
    read_world();
    EXPECT_EQ(square(12, 13).improvements, 0x08 | kPolluted);
    EXPECT_EQ(g_pollutedTileCount, 8);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"SetTileImprovementBits", "SyncKnownTileImprovements"}));
    EXPECT_EQ(args_of("SyncKnownTileImprovements")[0], (std::vector<uint32_t>{12, 13}));
    // On a square already polluted the call must leave both the count and the map alone, so the
    // event list stays at two entries.
    call_c(kSite, AddPollutionToSquare, int16_t{12}, int16_t{13});
    EXPECT_EQ(g_pollutedTileCount, 8);
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(YieldsTest, SpecialistKindsLiveInEightFields) {
    g_cities[kCity].specialistKinds() = 0;
    const int kinds[] = {3, 1, 2, 0, 2, 3, 3, 1};
    for (int k = 0; k < 8; ++k)
        call_c(kSite, SetCitySpecialistType, static_cast<int16_t>(k),
               static_cast<int16_t>(kinds[k]));
    // Nothing beyond the eighth, and a negative index (a corrupt count) names
    // no field.
    for (const int16_t k : {int16_t{8}, int16_t{20}, int16_t{-1}, int16_t{-8}})
        call_c(kSite, SetCitySpecialistType, k, int16_t{3});
    // Two bits per specialist, the first in the lowest: the kinds above pack to 0x7E27. Comparing
    // the whole word also shows that the out-of-range calls changed no neighbouring field.
    uint16_t packed = 0;
    for (int k = 0; k < 8; ++k) packed = static_cast<uint16_t>(packed | kinds[k] << (2 * k));
    EXPECT_EQ(g_cities[kCity].specialistKinds(), packed);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(call_c(kSite, GetCitySpecialistType, static_cast<int16_t>(k)), kinds[k]);
    // Reading out of range has fixed answers too: 1 beyond the eighth field and 0 for a negative
    // index.
    EXPECT_EQ(call_c(kSite, GetCitySpecialistType, int16_t{8}), 1);
    EXPECT_EQ(call_c(kSite, GetCitySpecialistType, int16_t{30}), 1);
    EXPECT_EQ(call_c(kSite, GetCitySpecialistType, int16_t{-1}), 0);
    const int counts[] = {1, 2, 2, 3};
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(call_c(kSite, CountCitySpecialistsOfType, static_cast<int16_t>(kind)),
                  counts[kind]);
    // A field rewritten loses its old kind.
    call_c(kSite, SetCitySpecialistType, int16_t{0}, int16_t{1});
    EXPECT_EQ(call_c(kSite, GetCitySpecialistType, int16_t{0}), 1);
    EXPECT_EQ(call_c(kSite, CountCitySpecialistsOfType, int16_t{3}), 2);
}

struct Moods {
    int happy, unhappy, overflow;
    bool operator==(const Moods &) const = default;
};

// Plain integer version of the clamping, working on a copy. Each pass of either loop lowers
// something that cannot fall below its floor, so both loops end for an overflow of 0 or more.
Moods model_normalize(Moods m, int size, int specialists) {
    auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
    m.happy = clamp(m.happy, 0, size);
    // Overflow turns into unhappy citizens until it no longer exceeds them: 7 over 2 unhappy goes
    // to 6 and 3, 5 and 4, then stops at 4 and 5. This precedes the clamp, so a negative unhappy
    // count is filled up first.
    while (m.overflow != 0 && m.overflow > m.unhappy) {
        --m.overflow;
        ++m.unhappy;
    }
    m.unhappy = clamp(m.unhappy, 0, size);
    // Citizens go in pairs, with overflow paying the happy one's share while it lasts. With size
    // 4, 2 specialists and moods 2/2/1 the limit is 2: first 2/1/0, then 1/0/0, which ends below
    // the limit. The inner clamp keeps the limit at 0 when specialists outnumber citizens.
    while (m.happy + m.unhappy > clamp(size - specialists, 0, 99)) {
        if (m.overflow != 0) {
            --m.overflow;
        } else {
            m.happy = clamp(m.happy - 1, 0, size);
        }
        m.unhappy = clamp(m.unhappy - 1, 0, size);
    }
    return m;
}

TEST_F(YieldsTest, MoodsAreClampedToTheCitizensTheSpecialistsLeave) {
    std::mt19937 rng(802);
    for (int i = 0; i < 3000; ++i) {
        const int size = static_cast<int>(rng() % 30) + 1;
        // Up to two more specialists than citizens are drawn, and the moods start between -5 and
        // 34, so the lower and upper clamps are both exercised.
        const int specialists = static_cast<int>(rng() % (size + 3));
        const Moods start{static_cast<int>(rng() % 40) - 5, static_cast<int>(rng() % 40) - 5,
                          static_cast<int>(rng() % 12)};
        g_cities[kCity].size() = static_cast<int8_t>(size);
        g_cityHappyCount = static_cast<int16_t>(start.happy);
        g_cityUnhappyCount = static_cast<int16_t>(start.unhappy);
        g_unhappyOverflow = static_cast<int16_t>(start.overflow);
        call_c(kSite, NormalizeCityHappiness, int16_t{kCity}, static_cast<int16_t>(specialists));
        const Moods got{g_cityHappyCount, g_cityUnhappyCount, g_unhappyOverflow};
        const Moods want = model_normalize(start, size, specialists);
        ASSERT_EQ(got, want) << "case " << i << ": size " << size << " specialists " << specialists
                             << " from " << start.happy << "/" << start.unhappy << "/"
                             << start.overflow;
    }
    // Every citizen a specialist: nobody happy or unhappy, the overflow
    // spent first.
    g_cities[kCity].size() = 4;
    g_cityHappyCount = 2;
    g_cityUnhappyCount = 1;
    g_unhappyOverflow = 1;
    call_c(kSite, NormalizeCityHappiness, int16_t{kCity}, int16_t{4});
    // Traced through the model: 2/1/1 becomes 2/0/0 as the overflow pays, then 1/0/0 and 0/0/0.
    EXPECT_EQ((Moods{g_cityHappyCount, g_cityUnhappyCount, g_unhappyOverflow}), (Moods{0, 0, 0}));
}

TEST_F(YieldsTest, ACityNameIsAppendedToTheMessage) {
    g_cities[kCity].nameIndex() = 37;
    const std::string head = "Near ";
    // The loop runs one past the text to write the closing zero, which marks where the first
    // append has to start.
    for (size_t n = 0; n <= head.size(); ++n)
        mem_wr8(fp_add(g_messageText.addr, static_cast<uint16_t>(n)),
                n < head.size() ? head[n] : 0);
    call_c(kSite, AppendCityName, int16_t{kCity});
    // The message is not reset between the calls, so the text used for city -1 follows directly
    // after the name.
    call_c(kSite, AppendCityName, int16_t{-1});
    std::string got;
    for (uint32_t at = g_messageText.addr; mem_rd8(at) != 0; at = fp_add(at, 1))
        got.push_back(static_cast<char>(mem_rd8(at)));
    EXPECT_EQ(got, head + city_name(37) + text(0x0795));
    // An empty name would let the comparison above pass without showing that a name was appended.
    EXPECT_FALSE(city_name(37).empty());
}

}  // namespace yields_test_cpp
