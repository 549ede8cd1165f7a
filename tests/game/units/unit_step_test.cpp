// One step of a unit inside the unit turn, on the paths that go beyond the
// move's cost: attacks on cities and what they do to the city, a city taken
// without defenders, diplomats and caravans at cities, boarding a ship, the
// cargo that moves with its ship and landing, the zones of control, the
// territories and treaties that stop a step, and the barbarians' rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "tests/game/units/unit_turn_kit.h"

namespace unit_step_test_cpp {

using namespace gv;
using Input = UnitTurnKit::Input;

constexpr int16_t kOther = 5;
constexpr int16_t kBarbarians = 0;
constexpr int kDiplomat = 26;
constexpr int kCaravan = 27;
constexpr uint8_t kSentry = 0x01;
constexpr uint8_t kFortified = 0x08;
constexpr uint8_t kCityAttacked = 0x10;
constexpr uint32_t kCityWalls = 0x80;
constexpr int16_t kDefenderType = 1;
constexpr int16_t kContact = 0x01;  // the levy: attack 1, defence 1
// The site layer: the territory mark of a square lies 80 columns right.
constexpr int kSiteLayer = 80;

class UnitStepTest : public UnitTurnKit {
  protected:
    void SetUp() override {
        UnitTurnKit::SetUp();
        g_difficultyLevel = 2;
        // The nations have met: a first contact would hold an audience and
        // redraw the map, with draws of its own.
        for (const int16_t a : {int16_t{kHuman}, kComputer, kOther})
            for (const int16_t b : {int16_t{kHuman}, kComputer, kOther})
                if (a != b) g_diplomacyStatus[a][b] = kContact;
    }
    // The strength of a unit of the type in attack, and of a levy defending
    // land without a bonus, unfortified, as the fight reckons them.
    static int16_t attack_of(int type) {
        // An attack value of 1 gives 8. The result is the bound of the attacker's random draw in a
        // fight, not a fixed score.
        return static_cast<int16_t>(unit_value(type, UnitField::kAttack) * 8);
    }
    // The factor stands for the city's protection: the cases below pass 4 for an open city and 12
    // for a walled one, so walls triple the bound of the defender's draw.
    static int16_t levy_defence(int factor) {
        return static_cast<int16_t>(unit_value(kDefenderType, UnitField::kDefence) *
                                    kNoDefenceBonus * factor);
    }
};

// ---- Attacks on cities.

TEST_F(UnitStepTest, AnAttackOnACityShrinksItUnlessWalledOrFromTheSea) {
    // Each case plays one fight with a known outcome and then looks at the city. It loses a size
    // only when a land unit wins against a city without walls; at size 1 there is none left to
    // lose and the city goes.
    const int land = soldier();
    const int ship = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == 2 && unit_value(t, UnitField::kAttack) > 1 &&
               t != 22;
    });
    ASSERT_NE(ship, -1);
    struct Case {
        const char *what;
        int attacker;
        bool from_sea;
        int size;
        bool walls;
        bool wins;
        // For a lost attack this field is not read, since that branch compares the city with its
        // starting size.
        int size_after;  // 0: the city is gone
    };
    const Case cases[] = {
        {"a won attack takes a size", land, false, 3, false, true, 2},
        {"walls keep the size", land, false, 3, true, true, 3},
        {"a ship's won attack keeps the size", ship, true, 3, false, true, 3},
        {"a lost attack keeps the size", land, false, 3, false, false, 3},
        {"a won attack on size 1 destroys the city", land, false, 1, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        // A status of 0xFF marks a city slot as free, so the city of the case before cannot take
        // part in this one.
        for (int k = 0; k < 128; ++k) g_cities[k].status() = 0xFF;
        fill_terrain(0, 0, 79, 49, plain_land());
        set_improvements(11, 10, 0);
        // This has to follow fill_terrain, which would turn the ship's square back into land.
        if (c.from_sea) set_terrain(10, 10, kOcean);
        put_city(0, kComputer, 11, 10, c.size, c.walls ? kCityWalls : 0);
        // 9 differs from every size in the table, so a later match with the real size proves that
        // the fight updated what the human knows.
        g_cities[0].knownSize() = 9;
        const int16_t def = place(kComputer, kDefenderType, 11, 10);
        const int16_t att = place(kHuman, c.attacker, 10, 10);
        const int16_t a = attack_of(c.attacker);
        const int16_t d = levy_defence(c.walls ? 12 : 4);
        // Picks a seed whose first two draws, bounded by a and d, give the wanted winner. The
        // attacker wins only if its draw is the higher one; a tie goes to the defender. Any extra
        // draw before the fight would shift the sequence and spoil the choice.
        seed_where({a, d}, [&](const std::vector<int16_t> &r) { return (r[1] < r[0]) == c.wins; });
        watch(FR_DestroyCity, {2, 2, 2});
        // The key 6 steps one square east, from (10, 10) to the city at (11, 10).
        EXPECT_EQ(run(kHuman, {{'6'}, {' '}}), 0);
        const std::vector<int32_t> got = draws();
        ASSERT_GE(got.size(), 2u);
        // The recorded draws are the bounds asked for, not the numbers drawn, so these two lines
        // check the strengths the fight used.
        EXPECT_EQ(got[0], a);
        EXPECT_EQ(got[1], d);
        const UnitRecord ar = g_units[kHuman][att];
        // A lost attack must leave the city untouched: same size, same defender and no attack
        // mark. The checks further down hold for a win only.
        if (!c.wins) {
            EXPECT_EQ(ar.type(), 0xFF) << "the attacker died";
            EXPECT_EQ(g_units[kComputer][def].type(), kDefenderType);
            EXPECT_EQ(g_cities[0].size(), c.size);
            EXPECT_EQ(g_cities[0].status() & kCityAttacked, 0) << "a dead attacker marks nothing";
            continue;
        }
        EXPECT_EQ(g_units[kComputer][def].type(), 0xFF) << "the defender died";
        EXPECT_EQ(ar.x(), 10) << "the attacker never moves into the square it attacked";
        EXPECT_EQ(ar.movesLeft(), 0);
        EXPECT_EQ(ar.gotoX(), 0xFF);
        // With the city destroyed, its size and status are no longer worth reading, so the case
        // ends with the call and its arguments.
        if (c.size_after == 0) {
            EXPECT_EQ(calls_of({"DestroyCity"}),
                      (std::vector<GameCall>{{"DestroyCity", {0, 11, 10}}}));
            continue;
        }
        EXPECT_TRUE(calls_of({"DestroyCity"}).empty());
        EXPECT_EQ(g_cities[0].size(), c.size_after);
        EXPECT_EQ(g_cities[0].knownSize(), c.size_after) << "the human saw the fight";
        EXPECT_NE(g_cities[0].status() & kCityAttacked, 0);
    }
}

TEST_F(UnitStepTest, AnEmptyEnemyCityIsTakenByTheLandUnitThatEntersIt) {
    put_city(0, kComputer, 11, 10, 3);
    // No defender is placed, so the step is a plain move into the square and not a fight. That is
    // why the unit ends in column 11, unlike a winner in the test above.
    const int16_t u = place(kHuman, soldier(), 10, 10);
    watch(FR_CaptureCity, {2, 2, 2});
    EXPECT_EQ(run(kHuman, {{'6'}}), 0);
    EXPECT_EQ(g_units[kHuman][u].x(), 11);
    EXPECT_EQ(calls_of({"CaptureCity"}), (std::vector<GameCall>{{"CaptureCity", {kHuman, 0, 0}}}));
    // The low three bits of the occupancy value hold the nation that owns the square.
    EXPECT_EQ(occupancy(11, 10) & 0x07, kHuman) << "the square is the human's";
}

TEST_F(UnitStepTest, AnAttackWithTwoThirdsAsksTheHumanFirst) {
    open_dialogs();
    put_city(0, kComputer, 11, 10, 3);
    struct Case {
        int16_t answer;
        bool fights;
    };
    // The declined attack comes first because the city is set up once for both cases, and a won
    // fight would change it.
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.answer);
        remove_all_units();
        const int16_t def = place(kComputer, kDefenderType, 11, 10);
        const int16_t att = place(kHuman, soldier(), 10, 10);
        // A whole move counts as 3 in movesLeft, so 2 is the two thirds that bring up the
        // question.
        g_units[kHuman][att].movesLeft() = 2;
        g_resumeAfterLoad = 1;
        dialogs_.clear();
        answers = {c.answer};
        run(kHuman, {{'6'}, {' '}});
        ASSERT_FALSE(dialogs_.empty());
        // The digit between the two texts is the number of thirds left, here 2.
        EXPECT_EQ(dialogs_.front().text,
                  facts().str("units.text_46AB") + "2" + facts().str("units.text_46B6"));
        EXPECT_EQ(dialogs_.front().x, 100);
        EXPECT_EQ(dialogs_.front().y, 16);
        // The seed is not chosen here, so either side may win. One of the two being dead is enough
        // to show that they fought.
        const bool fought =
            g_units[kComputer][def].type() == 0xFF || g_units[kHuman][att].type() == 0xFF;
        EXPECT_EQ(fought, c.fights);
        if (!c.fights) {
            EXPECT_EQ(g_units[kHuman][att].x(), 10);
            // The unit blinks once for the step it is asked about and a second time for the space
            // that ends its turn.
            EXPECT_EQ(blinked(), (std::vector<int16_t>{att, att}))
                << "a declined attack costs nothing: the unit is asked again";
        }
    }
}

// ---- Diplomats and caravans at cities.

TEST_F(UnitStepTest, ADiplomatEntersAForeignCityAndBribesAForeignUnitWithoutMoving) {
    // The diplomat starts at (10, 10) with a foreign city to the east and a foreign unit to the
    // north. Both steps lead to a call in place of a move, so it still stands at its start.
    put_city(0, kComputer, 11, 10, 3);
    put_city(1, kHuman, 10, 12, 3);
    watch(FR_DiplomatEntersCity, {2, 2, 2});
    watch(FR_DiplomatBribeUnit, {2, 2, 2});
    struct Case {
        const char *what;
        Input key;
        int x, y;  // where the diplomat ends
        std::vector<GameCall> want;
    };
    const Case cases[] = {
        {"a foreign city", {'6'}, 10, 10, {{"DiplomatEntersCity", {0, kHuman, 0}}}},
        {"a foreign unit", {'8'}, 10, 10, {{"DiplomatBribeUnit", {kComputer, 0, kHuman}}}},
        {"an own city", {'2'}, 10, 11, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        const int16_t d = place(kHuman, kDiplomat, 10, 10);
        // The expected calls name unit slot 0 for both nations, so the case is worthless if either
        // unit lands in another slot.
        ASSERT_EQ(d, 0);
        ASSERT_EQ(place(kComputer, soldier(), 10, 9), 0);
        g_units[kHuman][d].gotoX() = 30;  // a goto the step ends (it gives no key here)
        g_units[kHuman][d].gotoY() = 40;
        run(kHuman, {c.key, {' '}, {' '}});
        EXPECT_EQ(calls_of({"DiplomatEntersCity", "DiplomatBribeUnit"}), c.want);
        // A diplomat that is gone has no position left to compare; the calls have been checked by
        // then.
        if (g_units[kHuman][d].type() == 0xFF) continue;
        EXPECT_EQ(g_units[kHuman][d].x(), c.x);
        EXPECT_EQ(g_units[kHuman][d].y(), c.y);
    }
}

// The table varies three things: who owns the city, whether it builds a wonder and how far away
// the caravan's home is. Together they decide whether a dialog appears, which text it shows and
// which choices are open.
TEST_F(UnitStepTest, ACaravanAtAnOwnCityMovesInOrIsAskedWhatToDo) {
    open_dialogs();
    watch(FR_EstablishTradeRoute, {2, 2, 2});
    const int16_t cost = unit_value(kCaravan, UnitField::kCost);
    const std::string question = facts().str("units.text_465C");
    const std::string wonder = question + facts().str("units.text_4688");
    // A negative production value stands for a wonder here, while the other cases use 1.
    constexpr int8_t kWonder = -26;
    struct Case {
        const char *what;
        int owner;
        int8_t production;
        // The target is in column 11. A home in column 8 is three squares off and counts as near;
        // one in column 30 is nineteen off and counts as far.
        int home_x;      // the home city's column (-1: no home city)
        // The answers are 0 to move in, 1 for a trade route and 2 to help build the wonder. The
        // last is used only where a wonder is in production.
        int16_t answer;  // -1: no dialog expected
        std::string text;
        bool moves_in;
        bool route;  // a trade route is asked for
        bool helps;  // the caravan helps build the wonder
    };
    const Case cases[] = {
        {"near home, same land: moves in", kHuman, 1, 8, -1, "", true, false, false},
        {"far from home: the question", kHuman, 1, 30, 0, question, true, false, false},
        {"no home city counts as far", kHuman, 1, -1, 0, question, true, false, false},
        {"a wonder: help build it", kHuman, kWonder, 8, 2, wonder, false, false, true},
        {"a wonder: move in", kHuman, kWonder, 8, 0, wonder, true, false, false},
        {"a wonder far from home: a trade route", kHuman, kWonder, 30, 1, wonder, false, true,
         false},
        {"a foreign city: the route, no question", kComputer, 1, 8, -1, "", false, true, false},
    };
    // Near its home the trade route (the second choice) is greyed.
    const auto greyed = [](const Case &c) { return c.production == kWonder && c.home_x == 8; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int k = 0; k < 128; ++k) g_cities[k].status() = 0xFF;
        // The three squares are where cities may stand in some case. Clearing them keeps a city of
        // the last case from leaving improvements behind.
        set_improvements(11, 10, 0);
        set_improvements(8, 10, 0);
        set_improvements(30, 10, 0);
        put_city(0, c.owner, 11, 10, 3);
        g_cities[0].production() = c.production;
        g_cities[0].shieldStock() = 5;
        if (c.home_x != -1) put_city(1, kHuman, c.home_x, 10, 3);
        const int16_t u = place(kHuman, kCaravan, 10, 10);
        // The home city, when there is one, is always slot 1, as slot 0 is the city being entered.
        // 0xFF means that the caravan has no home.
        g_units[kHuman][u].homeCity() = c.home_x != -1 ? 1 : 0xFF;
        dialogs_.clear();
        menu_masks.clear();
        if (c.answer != -1) answers = {c.answer};
        run(kHuman, {{'6'}, {' '}});
        if (c.answer == -1) {
            // Other dialogs may come up, so the check is only that none of them begins with the
            // caravan's question.
            for (const Dialog &d : dialogs_) EXPECT_NE(d.text.rfind(question, 0), 0u) << d.text;
        } else {
            ASSERT_FALSE(dialogs_.empty());
            EXPECT_EQ(dialogs_.front().text, c.text);
            ASSERT_FALSE(menu_masks.empty());
            EXPECT_EQ(menu_masks.front(), greyed(c) ? 2 : 0);
        }
        EXPECT_EQ(calls_of({"EstablishTradeRoute"}).size(), c.route ? 1u : 0u);
        if (c.helps) {
            EXPECT_EQ(g_units[kHuman][u].type(), 0xFF);
            // Helping uses up the caravan and adds ten shields for each point of its cost. A cost
            // of 5, for example, would raise the stock from 5 to 55.
            EXPECT_EQ(g_cities[0].shieldStock(), 5 + cost * 10);
        } else {
            EXPECT_EQ(g_cities[0].shieldStock(), 5);
        }
        if (c.moves_in) {
            EXPECT_EQ(g_units[kHuman][u].x(), 11);
        }
        // A trade route may use up the caravan, so its place is checked only if it is still there.
        // It must then not have entered the city.
        if (!c.moves_in && !c.helps && g_units[kHuman][u].type() != 0xFF) {
            EXPECT_EQ(g_units[kHuman][u].x(), 10);
        }
    }
}

// ---- Ships: boarding, cargo, landing and unloading.

TEST_F(UnitStepTest, ALandUnitBoardsOnlyAnOwnShipWithRoom) {
    // The soldier steps east from land onto ocean. It may do so only if an own ship with a free
    // place is there; otherwise it stays where it was, with its moves unspent and no fight
    // started.
    const int boat = transport(2);
    const int capacity = unit_value(boat, UnitField::kCapacity);
    ASSERT_NE(boat, -1);
    struct Case {
        const char *what;
        int ship_nation;  // -1: no ship
        int aboard;       // land units already aboard
        bool boards;
    };
    const Case cases[] = {
        {"an own ship with room", kHuman, 0, true},
        {"no ship", -1, 0, false},
        {"an own full ship", kHuman, capacity, false},
        {"a foreign ship is not attacked", kComputer, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        fill_terrain(11, 5, 20, 15, kOcean);
        const int16_t u = place(kHuman, soldier(), 10, 10, kFortified);
        int16_t ship = -1;
        if (c.ship_nation != -1) {
            ship = place(c.ship_nation, boat, 11, 10, kSentry);
            // The riders are sentried, so they are not asked for orders and do not disturb the
            // list of blinking units.
            for (int k = 0; k < c.aboard; ++k) place(c.ship_nation, soldier(), 11, 10, kSentry);
        }
        g_units[kHuman][u].flags() = 0;
        run(kHuman, {{'6'}, {' '}});
        const UnitRecord r = g_units[kHuman][u];
        EXPECT_EQ(r.type(), soldier()) << "nobody fought";
        EXPECT_EQ(r.x(), c.boards ? 11 : 10);
        if (c.boards) {
            // Boarding puts the soldier on sentry, which is the state in which a ship carries its
            // cargo.
            EXPECT_EQ(r.flags(), kSentry);
            // A step costs three thirds times the terrain's cost, and the rest cannot fall below
            // zero. At a cost of 1 the soldier has 3 - 3 = 0 left.
            EXPECT_EQ(r.movesLeft(), std::max(0, 3 - 3 * move_cost(kOcean)));
            // The ship was placed on sentry. That it blinks after the soldier shows that boarding
            // cleared its flag.
            EXPECT_EQ(blinked(), (std::vector<int16_t>{u, ship})) << "the ship it boarded wakes";
        } else {
            EXPECT_EQ(blinked(), (std::vector<int16_t>{u, u})) << "nothing spent: asked again";
        }
    }
}

TEST_F(UnitStepTest, AShipTakesItsCapacityOfSentriesAndABarbarianShipTakesAll) {
    const int boat = transport(3);
    ASSERT_NE(boat, -1);
    const int capacity = unit_value(boat, UnitField::kCapacity);
    // Five soldiers wait on the ship's square. With room for all five, the human's ship and the
    // barbarians' could not be told apart.
    ASSERT_LT(capacity, 5);
    struct Case {
        int16_t nation;
        size_t carried;
    };
    for (const Case c : {Case{kHuman, static_cast<size_t>(capacity)}, Case{kBarbarians, 5}}) {
        SCOPED_TRACE(c.nation);
        remove_all_units();
        fill_terrain(0, 0, 79, 49, kOcean);
        const int16_t ship = place(c.nation, boat, 10, 10);
        std::vector<int16_t> cargo;
        for (int k = 0; k < 5; ++k) cargo.push_back(place(c.nation, soldier(), 10, 10, kSentry));
        if (c.nation == kBarbarians) {
            // The barbarians' ship follows its goto one square east.
            g_units[c.nation][ship].gotoX() = 11;
            g_units[c.nation][ship].gotoY() = 10;
        }
        run(c.nation, {{'6'}, {' '}, {' '}});
        EXPECT_EQ(g_units[c.nation][ship].x(), 11);
        size_t moved = 0;
        for (const int16_t f : cargo) {
            const UnitRecord r = g_units[c.nation][f];
            // A soldier still in column 10 was left behind, which is expected for those above the
            // human ship's capacity.
            if (r.x() != 11) continue;
            ++moved;
            EXPECT_NE(r.flags() & kSentry, 0) << "carried units stay aboard";
            EXPECT_EQ(r.lastDirection(), 0xFF);
        }
        EXPECT_EQ(moved, c.carried);
    }
}

TEST_F(UnitStepTest, ALandUnitLandingFromAShipLosesItsMoves) {
    const int boat = transport(1);
    // The rider needs at least two moves. With one, the step itself could use it up, and a zero
    // afterwards would say nothing about landing.
    const int riders = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == 0 && unit_value(t, UnitField::kMoves) >= 2 &&
               unit_value(t, UnitField::kAttack) > 0 && t < 14;
    });
    ASSERT_NE(riders, -1);
    set_terrain(10, 10, kOcean);
    // The ship is on sentry, so the rider is the only unit that asks for orders.
    place(kHuman, boat, 10, 10, kSentry);
    const int16_t u = place(kHuman, riders, 10, 10);
    run(kHuman, {{'6'}, {' '}});
    EXPECT_EQ(g_units[kHuman][u].x(), 11);
    EXPECT_EQ(g_units[kHuman][u].movesLeft(), 0);
    EXPECT_EQ(blinked(), (std::vector<int16_t>{u})) << "asked once: its moves ended on landing";
}

TEST_F(UnitStepTest, UnloadGoesOnWithTheNextLandUnitOfTheStackAfterTheShip) {
    // Slots: fillers far away (sentried, so never asked), a soldier aboard at
    // slot 3, the ship at 50, a soldier aboard at 60.
    const int boat = transport(2);
    set_terrain(10, 10, kOcean);
    std::vector<int16_t> slots(61, -1);
    for (int k = 0; k <= 60; ++k) {
        if (k == 3 || k == 60) {
            slots[k] = place(kHuman, soldier(), 10, 10, kSentry);
        } else if (k == 50) {
            slots[k] = place(kHuman, boat, 10, 10);
        } else {
            slots[k] = place(kHuman, soldier(), 40, 40, kSentry);
        }
        // The expected order below is given in slot numbers, so every unit must sit in exactly the
        // slot it is meant for.
        ASSERT_EQ(slots[k], k);
    }
    // The first key unloads the ship in slot 50 and wakes both soldiers. The three spaces then
    // finish 60, 3 and the ship itself, which unloading had not ended.
    run(kHuman, {{'u'}, {' '}, {' '}, {' '}});
    EXPECT_EQ(blinked(), (std::vector<int16_t>{50, 60, 3, 50}))
        << "the scan goes on at 60; the ship and slot 3 come in the next pass";
    EXPECT_EQ(g_units[kHuman][3].flags() & kSentry, 0) << "woken";
    EXPECT_EQ(g_units[kHuman][60].flags() & kSentry, 0) << "woken";
}

// ---- Zones of control, territories and treaties.

TEST_F(UnitStepTest, AZoneOfControlStopsAStepFromOneEnemyNeighbourToAnother) {
    // The unit steps from (10, 10) to (11, 10). An enemy at (11, 11) touches both squares and
    // blocks the step; one at (9, 11) touches only the first, so the unit may leave.
    watch(FR_PlaySoundEffect, {2, 2});
    const int boat = transport(1);
    struct Case {
        const char *what;
        int type;
        bool own_there;  // an own unit on the target
        bool on_ship;    // the unit starts aboard a ship
        int enemy_x;     // the enemy's column (row 11)
        bool moves;
    };
    const Case cases[] = {
        {"beside an enemy to beside it again", soldier(), false, false, 11, false},
        {"into an own unit's square", soldier(), true, false, 11, true},
        {"off a ship", soldier(), false, true, 11, true},
        {"a diplomat", kDiplomat, false, false, 11, true},
        {"away from the enemy", soldier(), false, false, 9, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        fill_terrain(0, 0, 79, 49, plain_land());
        set_improvements(10, 10, 0);
        // The ocean goes in after the land fill, which covers the whole map and would overwrite
        // it. The ship is sentried, so only the unit under test is asked.
        if (c.on_ship) {
            set_terrain(10, 10, kOcean);
            place(kHuman, boat, 10, 10, kSentry);
        }
        place(kComputer, soldier(), c.enemy_x, 11, kFortified);
        if (c.own_there) place(kHuman, soldier(), 11, 10, kFortified);
        const int16_t u = place(kHuman, c.type, 10, 10);
        run(kHuman, {{'6'}, {' '}});
        EXPECT_EQ(g_units[kHuman][u].x(), c.moves ? 11 : 10);
        const std::vector<GameCall> sound = calls_of({"PlaySoundEffect"});
        if (c.moves) {
            EXPECT_TRUE(sound.empty());
        } else {
            // A refused step is told to the player by this sound, and the unit keeps its moves.
            EXPECT_EQ(sound, (std::vector<GameCall>{{"PlaySoundEffect", {37, 1}}}));
            EXPECT_EQ(blinked(), (std::vector<int16_t>{u, u}))
                << "refused without cost: asked again";
        }
    }
}

// The question comes up for worked land whether or not there is a treaty. What decides the step is
// the peace bit: while it stands the unit is held back, and without it the unit goes in although
// the answer was no.
TEST_F(UnitStepTest, ATreatyStopsTheHumanEnteringWorkedForeignLand) {
    // The question whether to break the treaty cannot be shown here: it
    // answers no.
    watch(FR_ConfirmBreakPeaceTreaty, {2});
    watch(FR_ClearMutualDiplomacyFlag, {2, 2, 2});
    struct Case {
        const char *what;
        bool peace;
        uint8_t worked;  // the target's improvements
        bool asked;
        bool moves;
    };
    const Case cases[] = {
        {"peace kept: the step ends, paid", true, 0x08, true, false},
        {"no treaty: in, no treaty left to keep", false, 0x08, true, true},
        {"unworked land: in without a question", true, 0x00, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        // Both directions are set back to bare contact first, since peace from the case before
        // would otherwise carry over. set_peace must come after this.
        g_diplomacyStatus[kHuman][kComputer] = kContact;
        g_diplomacyStatus[kComputer][kHuman] = kContact;
        if (c.peace) set_peace(kHuman, kComputer);
        set_improvements(11, 10, c.worked);
        set_layer(11 + kSiteLayer, 10, kComputer);
        // Ocean above and below leaves a strip of land one square wide, so the goto to column 30
        // has to pass through (11, 10) and cannot go round the foreign land.
        fill_terrain(8, 9, 40, 9, kOcean);
        fill_terrain(8, 11, 40, 11, kOcean);
        const int16_t u = place(kHuman, soldier(), 10, 10);
        g_units[kHuman][u].gotoX() = 30;
        g_units[kHuman][u].gotoY() = 10;
        run(kHuman, {{kUnitPanelKey}});
        const std::vector<GameCall> asked = {{"ConfirmBreakPeaceTreaty", {kComputer}}};
        EXPECT_EQ(calls_of({"ConfirmBreakPeaceTreaty"}), c.asked ? asked : std::vector<GameCall>());
        const bool cleared = !calls_of({"ClearMutualDiplomacyFlag"}).empty();
        EXPECT_EQ(cleared, c.asked && c.moves);
        const UnitRecord r = g_units[kHuman][u];
        EXPECT_EQ(r.x(), c.moves ? 11 : 10);
        // 0x02 is the peace bit. A declined question must leave it alone, and so must a walk onto
        // unworked land.
        EXPECT_EQ(g_diplomacyStatus[kHuman][kComputer] & 0x02, c.peace ? 0x02 : 0);
        if (!c.moves) {
            EXPECT_EQ(r.movesLeft(), 0) << "the step's cost is paid";
            EXPECT_EQ(r.gotoX(), 0xFF);
            EXPECT_EQ(layer(11 + kSiteLayer, 10), kComputer);
        } else {
            // Entering removes the owner's mark from the square even when no question was asked,
            // as on unworked land.
            EXPECT_EQ(layer(11 + kSiteLayer, 10), 0) << "the territory mark is erased";
        }
    }
}

// The computer is held by the same treaty but gets no question. As in the human's case, the
// refused step takes the unit's moves while it stays in column 10 and the mark remains.
TEST_F(UnitStepTest, AComputerUnitAtPeaceStopsAtTheHumansWorkedLand) {
    set_peace(kHuman, kComputer);
    set_improvements(11, 10, 0x08);
    set_layer(11 + kSiteLayer, 10, kHuman);
    // The water leaves a single row of land again, so the way to column 14 leads over the human's
    // square.
    fill_terrain(8, 9, 16, 9, kOcean);
    fill_terrain(8, 11, 16, 11, kOcean);
    const int16_t u = place(kComputer, soldier(), 10, 10);
    g_units[kComputer][u].gotoX() = 14;
    g_units[kComputer][u].gotoY() = 10;
    EXPECT_EQ(run(kComputer, {}), 0);
    EXPECT_EQ(g_units[kComputer][u].x(), 10);
    EXPECT_EQ(g_units[kComputer][u].movesLeft(), 0);
    EXPECT_EQ(layer(11 + kSiteLayer, 10), kHuman);
}

// ---- The barbarians.

TEST_F(UnitStepTest, BarbariansSpoilTheFarmlandOfTheHumansCitiesAndStop) {
    // Farmland is spoiled only when the city belongs to the human and the unit is not of the
    // sparing type. Each of the other cases changes one of these conditions.
    struct Case {
        const char *what;
        int type;
        int city_owner;  // -1: no city anywhere
        bool spoils;
    };
    const Case cases[] = {
        {"near the human's city", soldier(), kHuman, true},
        {"near a computer's city", soldier(), kComputer, false},
        {"a type that spares farmland", 3, kHuman, false},
        {"no city anywhere", soldier(), -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int k = 0; k < 128; ++k) g_cities[k].status() = 0xFF;
        set_improvements(13, 10, 0);
        if (c.city_owner != -1) put_city(0, c.city_owner, 13, 10, 3);
        // Bit 0x02 is the farmland under the barbarian itself, three columns west of the city.
        set_improvements(10, 10, 0x02);
        set_seen(10, 10, static_cast<uint8_t>(kNoVillage | (1 << kHuman)));
        const int16_t u = place(kBarbarians, c.type, 10, 10);
        ai_asked_.clear();
        EXPECT_EQ(run(kBarbarians, {}), 0);
        // Shows that the unit did get its turn. Without this, untouched farmland could simply mean
        // that nothing had run.
        ASSERT_FALSE(ai_asked_.empty());
        EXPECT_EQ(improvements(10, 10) & 0x02, c.spoils ? 0 : 0x02);
        const UnitRecord r = g_units[kBarbarians][u];
        if (c.spoils) {
            EXPECT_EQ(r.x(), 10);
            // Spoiling takes the place of a move: the unit keeps its square but has no moves left.
            EXPECT_EQ(r.movesLeft(), 0);
        } else if (c.type == soldier() && c.city_owner == kComputer) {
            EXPECT_TRUE(r.x() != 10 || r.y() != 10) << "a barbarian that spoils nothing moves on";
        }
    }
}

}  // namespace unit_step_test_cpp
