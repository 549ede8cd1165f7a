// The nation slots: a computer slot that finds no start square retires (the
// human alone with the barbarians has conquered the world), a slot placed on
// its Earth square clears the barbarians within 8 squares, a nation that
// lost its last city is announced and comes back with its other tribe, and
// a slot's spaceship is emptied.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_cpu.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/map/map_kit.h"
#include "tests/game/newgame_kit.h"

namespace nations_test_cpp {

using namespace gv;

constexpr uint8_t kFreeUnit = 0xFF;
constexpr int kNations = 8;
constexpr int kUnitSlots = 128;
constexpr int kCitySlots = 128;

std::string text_at(uint32_t at) {
    std::string s;
    for (uint8_t c; (c = mem_rd8(at + uint32_t(s.size()))) != 0;) s += char(c);
    return s;
}

class NationsTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        prepare_dialogs();
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, g_hInstance.get()), 1);
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        add_new_game_doubles(world, [this](const char *name, NewGameDoubleFn fn) {
            add_double(name, std::move(fn));
        });
        free_all_slots();
        watch(FR_CreateUnit, {2, 2, 2, 2});
        watch(FR_DeleteUnit, {2, 2});
        for (int n = 0; n < kNations; ++n) g_playerZanId[n] = -1;
        // A text dialog's menu is answered with Return.
        watch(FR_ProcessKeyboardMessage, {4}, [](const uint32_t *, int) {
            if (g_keyQueueCount == 0) {
                g_keyQueue[0] = '\r';
                g_keyQueueCount = 1;
            }
        });
    }
    // The test's world where the game reads it.
    void publish() { world.publish(code_of); }
    // Turn 120 of a game at difficulty 1: the human in slot 1, slots 0 to 4
    // in play, computer slot n playing the first tribe it started with.
    static void in_play_at_turn_120(int n) {
        g_gameTurn = 120;
        g_gameYear = -1000;
        g_difficultyLevel = 1;
        g_humanPlayer = 1;
        g_aliveZansMask = 0x1F;
        g_playerZanId[n] = int16_t(n);
        g_altZanSetMask = 0;
    }
    // A unit of nation n at (x, y).
    static void unit(int n, int u, int x, int y) {
        const UnitRecord r = g_units[n][u];
        r.type() = 1;
        r.x() = uint8_t(x);
        r.y() = uint8_t(y);
    }
    NewGameWorld world;
};

TEST_F(NationsTest, ASlotWithoutAStartRetiresAndTheLastOneEndsTheGame) {
    for (int16_t &t : world.terrain) t = NewGameWorld::kOcean;
    g_gameTurn = 0;
    g_humanPlayer = 1;
    g_aliveZansMask = 0x0F;  // the barbarians, the human, 2 and 3
    publish();
    for (int n : {3, 2}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(call_c(kSite, InitZanovia, int16_t(n)), 0);
        EXPECT_EQ(g_aliveZansMask & (1 << n), 0);
        // The tribe drawn for it, then given back: its other one.
        EXPECT_EQ(g_playerZanId[n] & 7, n);
        EXPECT_EQ(g_units[n][0].type(), kFreeUnit);
        EXPECT_EQ(g_quitRequested, n == 2 ? 1 : 0);
        EXPECT_EQ(g_conquestVictory, n == 2 ? 1 : 0);
    }
    for (const std::string &name : call_names()) EXPECT_NE(name, "CreateUnit");
}

// A computer slot at a new game draws its tribe (n or n + 8) until one
// fits, then two draws a try, the column first, for 2001 tries before it
// gives up.
TEST_F(NationsTest, ARetiringSlotDrawsItsTribeThenTwoDrawsForEachTry) {
    for (int16_t &t : world.terrain) t = NewGameWorld::kOcean;
    g_gameTurn = 0;
    g_humanPlayer = 1;
    g_aliveZansMask = 0x1F;
    constexpr int kSlot = 4;
    std::vector<uint32_t> bounds;
    std::vector<int16_t> drawn;
    watch(
        FR_RandomBelow, {2}, [&](const uint32_t *a, int) { bounds.push_back(a[0]); },
        [&] { drawn.push_back(int16_t(cpu.ax)); });
    publish();
    EXPECT_EQ(call_c(kSite, InitZanovia, int16_t{kSlot}), 0);
    ASSERT_FALSE(bounds.empty());
    size_t tribe_draws = 0;
    while (tribe_draws < bounds.size() && bounds[tribe_draws] == 16) ++tribe_draws;
    ASSERT_GE(tribe_draws, 1u);
    // Only the last tribe draw fits the slot.
    for (size_t i = 0; i + 1 < tribe_draws; ++i) EXPECT_NE(drawn[i] & 7, kSlot) << i;
    EXPECT_EQ(drawn[tribe_draws - 1] & 7, kSlot);
    // Given back on retiring: the other one of the two.
    EXPECT_EQ(g_playerZanId[kSlot], drawn[tribe_draws - 1] ^ 8);
    ASSERT_EQ(bounds.size() - tribe_draws, 2u * 2001u);
    for (size_t i = tribe_draws; i < bounds.size(); i += 2) {
        EXPECT_EQ(bounds[i], 64u);
        EXPECT_EQ(bounds[i + 1], 34u);
    }
}

// The start search at a new game against a plain model on rough worlds
// (sea, poor sites, villages, bodies with few sites): each try's square is
// the pair of draws, and the slot starts on the first square that is land,
// of site value at least 12 - T / 32, at least 10 - T / 64 from the starts
// placed before, on a body of at least 32 - T / 64 city sites and without a
// village; a computer slot that finds none in 2000 tries retires.
TEST_F(NationsTest, TheStartIsTheFirstTriedSquareThatPassesEveryTest) {
    // The bodies' fewest city sites: with 0 no computer slot finds a start
    // in 2000 tries, and the human's search goes on past them.
    // With 17 the land is one small island where the distance to the
    // earlier starts decides.
    for (const uint32_t seed : {11u, 12u, 13u, 14u, 15u, 16u, 17u}) {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        std::mt19937 rng(seed);
        for (int y = 0; y < NewGameWorld::kHeight; ++y)
            for (int x = 0; x < NewGameWorld::kWidth; ++x) {
                world.terrain_at(x, y) =
                    rng() % 3 == 0 ? NewGameWorld::kOcean : NewGameWorld::kGrassland;
                world.body_at(x, y) = int16_t(1 + rng() % 6);
                world.site_at(x, y) = uint8_t(rng() % 16);
                world.hut_at(x, y) = rng() % 10 == 0 ? 1 : 0;
            }
        if (seed == 17)
            for (int y = 0; y < NewGameWorld::kHeight; ++y)
                for (int x = 0; x < NewGameWorld::kWidth; ++x) {
                    const bool island = x >= 30 && x < 42 && y >= 15 && y < 27;
                    world.terrain_at(x, y) =
                        island ? NewGameWorld::kGrassland : NewGameWorld::kOcean;
                    world.site_at(x, y) = 15;
                    world.hut_at(x, y) = 0;
                }
        const int fewest = seed == 17 ? 40 : seed == 16 ? 0 : seed == 15 ? 18 : 22;
        for (int b = 0; b < 16; ++b)
            world.body_sites[size_t(b)] = int16_t(seed == 16 ? 0 : fewest + int(rng() % 14));
        g_gameTurn = 0;
        g_gameYear = -4000;
        g_playOnEarth = 0;
        g_humanPlayer = 1;
        g_aliveZansMask = 0x1F;
        publish();
        std::vector<uint32_t> bounds;
        std::vector<int16_t> drawn;
        size_t at_unit = 0;
        watch(
            FR_RandomBelow, {2}, [&](const uint32_t *a, int) { bounds.push_back(a[0]); },
            [&] { drawn.push_back(int16_t(cpu.ax)); });
        watch(FR_CreateUnit, {2, 2, 2, 2}, [&](const uint32_t *, int) { at_unit = drawn.size(); });
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            bounds.clear();
            drawn.clear();
            at_unit = 0;
            const int16_t result = call_c(kSite, InitZanovia, int16_t(n));
            size_t i = 0;
            while (i < bounds.size() && bounds[i] == 16) ++i;
            int tries = 0;
            bool found = false;
            int fx = 0, fy = 0;
            for (; i + 1 < bounds.size() && !found; i += 2) {
                ASSERT_EQ(bounds[i], 64u);
                ASSERT_EQ(bounds[i + 1], 34u);
                const int x = drawn[i] + 8, y = drawn[i + 1] + 8;
                ++tries;
                if (tries > 2000 && n != 1) {
                    i += 2;
                    break;
                }
                int16_t d = 30;
                for (int k = 1; k < n; ++k) {
                    const UnitRecord first = g_units[k][0];
                    if (first.type() == kFreeUnit) continue;
                    const int16_t dk = call_c(kSite, MapDistance, int16_t(x), int16_t(first.x()),
                                              int16_t(y), int16_t(first.y()));
                    if (dk < d) d = dk;
                }
                const int b = world.body_at(x, y);
                if (world.terrain_at(x, y) == NewGameWorld::kOcean) continue;
                if (world.site_at(x, y) < 12 - tries / 32) continue;
                if (d < 10 - tries / 64) continue;
                if (world.body_sites[size_t(b)] < 32 - tries / 64) continue;
                // A village there: the kit's own while the map's rule is a
                // stand-in, else the map's rule itself.
                const bool hut = game_is_standin("HasHut")
                                     ? world.hut_at(x, y) != 0
                                     : call_c(kSite, HasHut,
                                              call_c(kSite, GetTerrainType, int16_t(x), int16_t(y)),
                                              int16_t(x), int16_t(y)) != 0;
                if (hut) continue;
                found = true;
                fx = x;
                fy = y;
            }
            if (!found) {
                EXPECT_NE(n, 1) << "the human always starts";
                EXPECT_EQ(result, 0);
                EXPECT_EQ(tries, 2001);
                EXPECT_EQ(i, bounds.size());
                EXPECT_EQ(g_units[n][0].type(), kFreeUnit);
                continue;
            }
            EXPECT_EQ(result, 1);
            if (seed == 16) {
                EXPECT_GT(tries, 2000);
            }
            EXPECT_EQ(at_unit, i) << "the draws before the settlers: the tries up to the found one";
            EXPECT_EQ(g_units[n][0].type(), 0);
            EXPECT_EQ(g_units[n][0].x(), fx);
            EXPECT_EQ(g_units[n][0].y(), fy);
        }
    }
}

// During the game a slot comes back once, with its other tribe, and not
// after turn 350 - 50 x difficulty; a slot that may not come back retires
// with the tribe it had.
TEST_F(NationsTest, DuringTheGameASlotComesBackOnceAndNotTooLate) {
    constexpr int kSlot = 4;
    struct Case {
        const char *what;
        int16_t tribe;     // the slot's tribe when it lost its last city
        bool started_alt;  // its bit of g_altZanSetMask
        int16_t turn, level;
        bool back;
        int16_t tribe_after;
    } const cases[] = {
        {"first tribe, started with it: back with the other", 4, false, 120, 1, true, 12},
        {"other tribe, started with the first: retires", 12, false, 120, 1, false, 12},
        {"first tribe, started with the other: retires", 4, true, 120, 1, false, 4},
        {"other tribe, started with it: back with the first", 12, true, 120, 1, true, 4},
        {"the last turn it may come back", 4, false, 300, 1, true, 12},
        {"one turn too late", 4, false, 301, 1, false, 4},
        {"one turn too late at the hardest level", 4, false, 101, 5, false, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        g_gameTurn = c.turn;
        g_gameYear = -1000;
        g_difficultyLevel = c.level;
        g_humanPlayer = 1;
        g_aliveZansMask = 0x1F;
        g_playerZanId[kSlot] = c.tribe;
        g_altZanSetMask = c.started_alt ? 1 << kSlot : 0;
        publish();
        EXPECT_EQ(call_c(kSite, InitZanovia, int16_t{kSlot}), c.back ? 1 : 0);
        EXPECT_EQ(g_playerZanId[kSlot], c.tribe_after);
        EXPECT_EQ((g_aliveZansMask >> kSlot) & 1, c.back ? 1 : 0);
        EXPECT_EQ(g_units[kSlot][0].type(), c.back ? 0 : kFreeUnit);
    }
}

// A slot set up during the game: one draw of 2 for each advance the human
// knows that another nation (not the barbarians) discovered first, in order,
// and the advance on a 0, from the slot itself; then the start search.
TEST_F(NationsTest, ASlotBackDuringTheGameSharesTheHumansAdvancesByChance) {
    constexpr int kSlot = 4;
    in_play_at_turn_120(kSlot);
    // The human knows 3, 10, 20, 40, 41, 60; 3, 41 (as 0x0A) and 60 were
    // first found by others, 10 and 40 (as 0x09) by the human, 20 by nobody;
    // 50 was found by 3 but the human does not know it.
    for (int a : {3, 10, 20, 40, 41, 60})
        g_zanKnownAdvances[1][a / 16] = int16_t(g_zanKnownAdvances[1][a / 16] | (1 << (a % 16)));
    for (int a = 0; a < 72; ++a) g_advanceFirstDiscoverer[a] = 0;
    g_advanceFirstDiscoverer[3] = 2;
    g_advanceFirstDiscoverer[10] = 1;
    g_advanceFirstDiscoverer[40] = 0x09;
    g_advanceFirstDiscoverer[41] = 0x0A;
    g_advanceFirstDiscoverer[60] = 3;
    g_advanceFirstDiscoverer[50] = 3;
    publish();
    struct Event {
        int given;  // -1: a draw of 2 with its value
        int value;
        bool operator==(const Event &) const = default;
    };
    std::vector<Event> events;
    int inside = 0;
    bool searching = false;
    watch(
        FR_RandomBelow, {2},
        [&](const uint32_t *a, int) {
            if (a[0] == 64 && inside == 0) searching = true;
        },
        [&] {
            if (inside == 0 && !searching) events.push_back({-1, int16_t(cpu.ax)});
        });
    watch(
        FR_GiveAdvance, {2, 2, 2},
        [&](const uint32_t *a, int) {
            if (inside == 0) {
                EXPECT_EQ(a[0], uint32_t(kSlot));
                EXPECT_EQ(a[2], uint32_t(kSlot));
                events.push_back({int(a[1]), 0});
            }
            ++inside;
        },
        [&] { --inside; });
    EXPECT_EQ(call_c(kSite, InitZanovia, int16_t{kSlot}), 1);
    // The model: the qualifying advances in order, each a draw, given on 0.
    std::vector<Event> expected;
    size_t k = 0;
    for (int a : {3, 41, 60}) {
        ASSERT_LT(k, events.size());
        ASSERT_EQ(events[k].given, -1) << a;
        expected.push_back(events[k]);
        if (events[k].value == 0) expected.push_back({a, 0});
        k += events[k].value == 0 ? 2 : 1;
    }
    EXPECT_EQ(events, expected);
}

// After year 0 a slot set up again starts only on a land mass where no
// nation but the barbarians has a city; before, anywhere.
TEST_F(NationsTest, AfterYearZeroASlotStartsOnlyOnALandMassWithoutCities) {
    constexpr int kSlot = 4;
    constexpr int kEastColumn = 60;  // body 1 west of it, body 2 from it
    struct Case {
        const char *what;
        int16_t year;
        int16_t barbarian_cities, nation_cities;  // on bodies 2 and 1
        bool west_allowed;
    } const cases[] = {
        {"after year 0: only the land mass without cities", 10, 2, 3, false},
        {"in year 0 any land mass", 0, 2, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        in_play_at_turn_120(kSlot);
        g_gameYear = c.year;
        for (int y = 0; y < NewGameWorld::kHeight; ++y)
            for (int x = 0; x < NewGameWorld::kWidth; ++x)
                world.body_at(x, y) = int16_t(x < kEastColumn ? 1 : 2);
        for (int k = 0; k < kNations; ++k)
            for (int b = 0; b < 16; ++b) g_zanCitiesPerContinent[k][b] = 0;
        g_zanCitiesPerContinent[0][2] = c.barbarian_cities;
        g_zanCitiesPerContinent[2][1] = c.nation_cities;
        publish();
        std::vector<int16_t> drawn;
        watch(FR_RandomBelow, {2}, {}, [&] { drawn.push_back(int16_t(cpu.ax)); });
        EXPECT_EQ(call_c(kSite, InitZanovia, int16_t{kSlot}), 1);
        // Every square passes all other tests: the first square tried on an
        // allowed land mass is the start.
        size_t i = 0;
        for (; i + 1 < drawn.size(); i += 2)
            if (c.west_allowed || drawn[i] + 8 >= kEastColumn) break;
        ASSERT_LT(i + 1, drawn.size());
        if (!c.west_allowed) {
            EXPECT_GT(i, 0u) << "no try fell on the land mass with cities";
        }
        EXPECT_EQ(g_units[kSlot][0].type(), 0);
        EXPECT_EQ(g_units[kSlot][0].x(), drawn[i] + 8);
        EXPECT_EQ(g_units[kSlot][0].y(), drawn[i + 1] + 8);
    }
}

// The news of a nation replaced: who replaced it, the picture beside it
// (the human's doing, an embassy with it, or neither), the spaceship
// cancelled and the replay's event; nothing for the barbarians or the human.
TEST_F(NationsTest, TheNewsNamesTheDestroyerWithItsPicture) {
    constexpr int16_t kHuman = 1;
    constexpr uint16_t kEmbassy = 0x40;
    struct Case {
        const char *what;
        int16_t lost, destroyer;
        bool embassy;
        int16_t picture;  // -1: no news at all
    } const cases[] = {
        {"another nation's doing", 4, 2, false, 2},
        {"the human's doing", 4, kHuman, false, 3},
        {"with an embassy", 4, 2, true, 5},
        {"the human's doing with an embassy", 4, kHuman, true, 3},
        {"a city that starved: the barbarians", 4, 0, false, 2},
        {"the barbarians themselves", 0, 2, false, -1},
        {"the human", kHuman, 2, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        in_play_at_turn_120(4);
        publish();
        // The dialog's portraits, on the advisors as the start-up loads them.
        call_c(kSite, LoadAdvisors);
        std::vector<std::string> plurals;
        for (int n = 0; n < kNations; ++n) {
            const std::string name = "Plural" + std::to_string(n);
            for (size_t i = 0; i <= name.size(); ++i)
                mem_wr8(g_zanPluralNames[n].addr + uint32_t(i),
                        i < name.size() ? uint8_t(name[i]) : 0);
            plurals.push_back(name);
        }
        const std::string adjective = text_at(g_zanAdjectives[c.lost].addr);
        if (c.embassy) g_diplomacyStatus[kHuman][c.lost] = int16_t(kEmbassy);
        unit(c.lost, 0, 20, 20);
        std::string shown;
        int16_t picture = -1;
        watch(FR_ShowTextDialog, {4, 2, 2}, [&](const uint32_t *a, int) {
            EXPECT_EQ(a[1], 100u);
            EXPECT_EQ(a[2], 80u);
            shown = text_at(a[0]);
            picture = g_messagePicture;
        });
        watch(FR_AddReplayEvent, {2, 2, 2, 2, 2, 2});
        // The cancelling of the spaceship, a double until it was translated.
        if (!game_is_standin("CancelSpaceship")) watch(FR_CancelSpaceship, {2});
        const size_t from = calls().size();
        call_c(kSite, CheckZanoviaDestroyed, c.lost, c.destroyer);
        EXPECT_EQ(picture, c.picture);
        std::vector<GameCall> order;
        for (size_t k = from; k < calls().size(); ++k)
            if (calls()[k].name == "CancelSpaceship" || calls()[k].name == "AddReplayEvent")
                order.push_back(calls()[k]);
        if (c.picture < 0) {
            EXPECT_TRUE(order.empty());
            EXPECT_EQ(g_units[c.lost][0].type(), 1);
            continue;
        }
        EXPECT_EQ(shown, adjective + facts().str("turn.text_2B05") + plurals[size_t(c.destroyer)] +
                             facts().str("turn.text_2B21"));
        EXPECT_EQ(order,
                  (std::vector<GameCall>{
                      {"CancelSpaceship", {uint32_t(c.lost)}},
                      {"AddReplayEvent", {13, 2, uint32_t(c.lost), uint32_t(c.destroyer), 0, 0}}}));
    }
}

TEST_F(NationsTest, OnTheEarthTheStartIsTheTribesAndNearBarbariansGo) {
    const std::vector<int64_t> starts = facts().nums("earth_map.starts");
    constexpr int kTribe = 3;
    const int ex = int(starts[2 * kTribe]), ey = int(starts[2 * kTribe + 1]);
    g_gameTurn = 0;
    g_playOnEarth = 1;
    g_humanPlayer = kTribe;
    g_playerZanId[kTribe] = kTribe;
    g_aliveZansMask = 0xFF;
    // Barbarians at 8 and 9 squares east and west, and one far away.
    auto col = [](int x) { return (x + NewGameWorld::kWidth) % NewGameWorld::kWidth; };
    unit(0, 0, col(ex + 8), ey);
    unit(0, 1, col(ex + 9), ey);
    unit(0, 2, col(ex - 8), ey);
    unit(0, 3, col(ex - 9), ey);
    unit(0, 4, col(ex + 30), ey);
    publish();
    EXPECT_EQ(call_c(kSite, InitZanovia, int16_t{kTribe}), 1);
    std::vector<GameCall> made, deleted;
    for (const GameCall &c : calls()) {
        if (c.name == "CreateUnit") made.push_back(c);
        if (c.name == "DeleteUnit") deleted.push_back(c);
    }
    EXPECT_EQ(made,
              (std::vector<GameCall>{{"CreateUnit", {kTribe, 0, uint32_t(ex), uint32_t(ey)}}}));
    EXPECT_EQ(deleted, (std::vector<GameCall>{{"DeleteUnit", {0, 0}}, {"DeleteUnit", {0, 2}}}));
    EXPECT_EQ(g_capitalX[kTribe], ex);
    EXPECT_EQ(g_zanTechCount[kTribe], 1);
    EXPECT_EQ(text_at(g_leaderNames[kTribe].addr), game_string_list(140)[kTribe]);
}

TEST_F(NationsTest, ANationWithoutCitiesIsAnnouncedAndComesBackWithItsOtherTribe) {
    constexpr int kLost = 4;
    in_play_at_turn_120(kLost);
    const std::string adjective = "Lostish";
    const std::string destroyers = "Winners";
    for (size_t i = 0; i <= adjective.size(); ++i)
        mem_wr8(g_zanAdjectives[kLost].addr + uint32_t(i),
                i < adjective.size() ? uint8_t(adjective[i]) : 0);
    for (size_t i = 0; i <= destroyers.size(); ++i)
        mem_wr8(g_zanPluralNames[2].addr + uint32_t(i),
                i < destroyers.size() ? uint8_t(destroyers[i]) : 0);
    publish();
    // A city of its own keeps it.
    const CityRecord city = g_cities[5];
    city.status() = 0;
    city.owner() = kLost;
    call_c(kSite, CheckZanoviaDestroyed, int16_t{kLost}, int16_t{2});
    EXPECT_TRUE(calls().empty());
    city.status() = kFreeUnit;

    unit(kLost, 0, 20, 20);
    unit(kLost, 7, 22, 20);
    g_tileVisibility[20][20] = uint8_t(0xFF);
    std::string shown;
    int16_t picture = -1;
    watch(FR_ShowTextDialog, {4, 2, 2}, [&](const uint32_t *a, int) {
        shown = text_at(a[0]);
        picture = g_messagePicture;
    });
    call_c(kSite, CheckZanoviaDestroyed, int16_t{kLost}, int16_t{2});
    EXPECT_EQ(shown, adjective + facts().str("turn.text_2B05") + destroyers +
                         facts().str("turn.text_2B21"));
    EXPECT_EQ(picture, 2);  // neither the human's doing nor an embassy
    std::vector<GameCall> gone;
    for (const GameCall &c : calls())
        if (c.name == "DeleteUnit" && c.args[0] == kLost) gone.push_back(c);
    EXPECT_EQ(gone,
              (std::vector<GameCall>{{"DeleteUnit", {kLost, 0}}, {"DeleteUnit", {kLost, 7}}}));
    EXPECT_EQ(g_tileVisibility[20][20], uint8_t(0xFF & ~(1 << kLost)));
    // Back with its other tribe, placed again.
    EXPECT_EQ(g_playerZanId[kLost], kLost + 8);
    EXPECT_NE(g_aliveZansMask & (1 << kLost), 0);
    EXPECT_EQ(g_units[kLost][0].type(), 0);
}

TEST_F(NationsTest, TheSpaceshipOfOneSlotIsEmptied) {
    for (int n : {2, 3, 4}) {
        g_spaceshipArrivalYear[n] = 1990;
        for (int k = 0; k < 180; ++k) g_spaceshipGrid[n][k] = 1;
    }
    call_c(kSite, ResetSpaceship, int16_t{3});
    EXPECT_EQ(g_spaceshipArrivalYear[3], -1);
    EXPECT_EQ(g_spaceshipArrivalYear[2], 1990);
    EXPECT_EQ(g_spaceshipArrivalYear[4], 1990);
    for (int k = 0; k < 180; ++k) {
        EXPECT_EQ(g_spaceshipGrid[3][k], 0xFF) << k;
        EXPECT_EQ(g_spaceshipGrid[2][k], 1) << k;
        EXPECT_EQ(g_spaceshipGrid[4][k], 1) << k;
    }
}

}  // namespace nations_test_cpp
