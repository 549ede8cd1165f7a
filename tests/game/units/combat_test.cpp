// Combat: the odds of thousands of random pairings held against the
// strengths written out (types, terrain, fortresses, fortification,
// veterans, walls and palaces, barbarians, difficulty, moves left); executed
// fights with the run-time generator's draws fixed by the seed (the winner,
// the draws in order and the survivors' state); stacks destroyed in the open
// and single losses in fortresses and cities; the human calling an attack
// off; diplomacy after a fight; nuclear attacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "rt/rt_rand.h"
#include "tests/fixtures/game_data/rsc_labels.h"
#include "tests/game/units/units_kit.h"

namespace combat_test_cpp {

using namespace gv;

// These three are compared with a type's UnitField::kDomain. The domain decides which defence
// formula applies in strengths(): land units take the terrain factor, while domains 1 and 2 start
// from a flat defence x 8.
constexpr int kLand = 0;
constexpr int kAir = 1;
constexpr int kSea = 2;
// kFortified and kVeteran are bits of a unit's flags, and kFortress is a bit of a square's
// improvements. kVeteran and kFortress share the value 0x20, so mixing them up would compile and
// quietly set the wrong thing.
constexpr uint8_t kFortified = 0x08;
constexpr uint8_t kVeteran = 0x20;
constexpr uint8_t kFortress = 0x20;
// Bits of the building mask that set_up hands to put_city; they are 32 bits wide and can be
// combined.
constexpr uint32_t kPalace = 0x01;
constexpr uint32_t kWalls = 0x80;
// Type 25 is kept out of the executed random fights by random_pairing. Type 26 matters when it
// belongs to nation 0, because beating it pays the winner 100.
constexpr int kNuclear = 25;
constexpr int kDiplomat = 26;
// The two squares are neighbours, the defender one column east of the attacker. set_up and most
// tests rely on this, since it makes the attack a single step.
constexpr int kAx = 30;
constexpr int kAy = 20;
constexpr int kDx = 31;
constexpr int kDy = 20;

// Cuts a value to 16 bits at the places where the rules do their arithmetic in 16 bits, so that an
// oversized product wraps here too: 40000 becomes -25536. Dropping a w() from a formula can change
// the expected result.
int16_t w(int v) {
    return static_cast<int16_t>(v);
}

// A pairing: who attacks whom, where and how.
struct Pairing {
    // The first letter is the side, a for attacker and d for defender; n is the nation and t the
    // unit type. The cases below fill this struct by position, so a field added or moved in the
    // middle shifts their values without an error.
    int an, at;
    uint8_t aflags;
    // Counted so that 3 or more gives full strength; 0, 1 and 2 scale the attack down, and the
    // random pairings go as low as -1.
    int amoves;
    int dn, dt;
    uint8_t dflags;
    int terrain;
    bool fortress = false, city = false, walls = false, palace = false;
    int cities = 0;  // the defender nation's number of cities
    // strengths() uses the level only when nation 0 attacks the human. The other effects of the
    // level appear in the draws of an executed fight and have a test of their own.
    int difficulty = 0;
};

// The strengths written out from the rules of combat, in 16 bits.
struct Strengths {
    // The attack and defence strengths, which are also the limits of the fight's first two random
    // draws.
    int16_t a, d;
    // Set when nation 0 attacks a city: a win at the first pair of draws must then survive a
    // second pair.
    bool second_draw;
};
// The order of the steps is part of the rule. Later steps replace or scale what earlier ones set,
// and integer division makes the order visible: strength 8 as a veteran with one move left is 12
// and then 4, whereas scaling by the moves first would give 2 and then 3.
Strengths strengths(const Pairing &p, int human) {
    auto v = [](int t, UnitField f) { return UnitsTest::unit_value(t, f); };
    const int16_t f = UnitsTest::terrain_defence(p.terrain);
    const int16_t def = v(p.dt, UnitField::kDefence);
    int16_t a = w(v(p.at, UnitField::kAttack) * 8);
    int16_t d;
    // A fortress outranks fortification and the two do not add up. With defence 3 on terrain
    // factor 3 the results are 72 in a fortress, 54 fortified and 36 otherwise.
    if (p.fortress)
        d = w(def * f * 8);
    else if ((p.dflags & kFortified) != 0)
        d = w(def * f * 6);
    else
        d = w(def * f * 4);
    // Nation 0, the barbarians, is scaled by the level against the human and halved against anyone
    // else. An attack of 1 starts as 8: against the human it is 2 at level 0 and 8 at level 3,
    // against a computer nation 4.
    if (p.an == 0) a = p.dn == human ? w(w(a * (p.difficulty + 1)) / 4) : w(a / 2);
    const int dd = v(p.dt, UnitField::kDomain);
    // Replaces whatever terrain, fortress or fortification gave above, so this has to follow those
    // steps.
    if (dd == kAir || dd == kSea) d = w(def * 8);
    bool second = false;
    if (p.city) {
        // Walls replace the multiplier, fortified or not. They count for a ship in the city as
        // well, overwriting the flat value just set, but not for domain 1 and not against an
        // attack of exactly 12.
        if (p.walls && v(p.at, UnitField::kAttack) != 12 && dd != kAir) d = w(def * f * 12);
        if (p.an == 0) {
            // A nation's only city cannot be taken by barbarians through strength: the attack
            // becomes 0, and the scalings that follow keep it at 0.
            if (p.cities == 1) a = 0;
            if (p.palace) a = w(a / 2);
            second = true;
        }
    }
    // Half again, rounded down, for either side: 8 becomes 12 and 9 becomes 13.
    if ((p.aflags & kVeteran) != 0) a = w(a + a / 2);
    if ((p.dflags & kVeteran) != 0) d = w(d + d / 2);
    // Applied last to the attack. One move left turns 8 into 2, none gives 0, and -1 gives a
    // negative strength, -2, because the division rounds towards zero.
    if (p.amoves <= 2) a = w(w(a * p.amoves) / 3);
    return {a, d, second};
}

// The run-time generator written out: state x 22695477 + 1, bits 16..30.
struct Generator {
    uint32_t state;
    // Scales a 15-bit value to 0..n-1 for a positive n; with n = 2 the result is 1 from 16384
    // upwards. A limit of 0 yields 0 but still advances the state, so such a draw cannot be
    // skipped when predicting the next one. The product of two 15-bit values fits in 32 bits.
    int16_t below(int16_t n) {
        state = state * 22695477u + 1u;
        const int32_t r = static_cast<int32_t>((state >> 16) & 0x7FFF);
        return static_cast<int16_t>((int32_t{n} * r) >> 15);
    }
};

// Fixture for fights between one attacker and one defender on neighbouring squares. A test
// describes the fight as a Pairing, puts it on the map with set_up, predicts it with strengths()
// and Generator, and runs it with fight(). The seed helpers choose the outcome beforehand, so
// tests of consequences do not depend on luck.
class CombatTest : public UnitsTest {
  protected:
    // Slot numbers of the two units within their own nation's row of g_units, not unit types.
    struct Placed {
        int16_t a, d;
    };
    // The pairing on the map: attacker at (30, 20), defender at (31, 20).
    Placed set_up(const Pairing &p) {
        // Units, city records and improvements of the previous pairing are cleared first, because
        // many pairings run on the same two squares within one test. A city left over from an
        // earlier trial would bring its walls into this one.
        remove_all_units();
        for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
        set_improvements(kDx, kDy, 0);
        set_terrain(kDx, kDy, p.terrain);
        set_terrain(kAx, kAy, plain_land());
        if (p.fortress) set_improvements(kDx, kDy, kFortress);
        if (p.city)
            put_city(5, p.dn, kDx, kDy, 4, (p.walls ? kWalls : 0u) | (p.palace ? kPalace : 0u));
        // The count is written directly and need not match the map, where set_up places at most
        // one city. That lets a pairing test the only-city rule without building the others.
        g_zanCityCount[p.dn] = w(p.cities);
        g_difficultyLevel = w(p.difficulty);
        const int16_t a = place(p.an, p.at, kAx, kAy, p.aflags);
        const int16_t d = place(p.dn, p.dt, kDx, kDy, p.dflags);
        // Narrowed to a signed byte, so the -1 that random_pairing can produce stays negative.
        g_units[p.an][a].movesLeft() = static_cast<int8_t>(p.amoves);
        return {a, d};
    }
    // With execute 0 the result is the odds and nothing changes. With 1 the fight takes place and
    // the result is 1 if the attacker won, 0 if it lost and -1 if the human called it off.
    static int16_t fight(const Pairing &p, const Placed &at, int execute) {
        return call_c(kSite, ResolveCombat, w(p.an), at.a, w(p.dn), at.d, w(execute));
    }
    // A seed whose first draw below a is not 0: an attacker of strength a
    // then beats a defender of strength 0.
    static void seed_for_a_win(int16_t a) {
        // The loop has no end of its own, so a must be at least 2: a limit of 0 or 1 can only draw
        // 0. The callers pass an attack value above 0 times 8, hence at least 8.
        for (uint16_t seed = 1;; ++seed) {
            Generator g{seed};
            if (g.below(a) > 0) {
                call_c(kSite, rt_srand, seed);
                return;
            }
        }
    }
    // A seed whose first pair of draws gives the outcome wanted for the
    // strengths a and d (the attacker wins when d's draw is below a's).
    static void seed_for_outcome(int16_t a, int16_t d, bool win) {
        // The attacker's number is drawn before the defender's, as in the fight, and a tie counts
        // as a loss for the attacker. The outcome asked for must be possible: with a = 0 no seed
        // lets the attacker win and the search would not stop.
        for (uint16_t seed = 1;; ++seed) {
            Generator g{seed};
            const int16_t da = g.below(a);
            if ((g.below(d) < da) == win) {
                call_c(kSite, rt_srand, seed);
                return;
            }
        }
    }
    // A random pairing of two nations other than the human.
    static Pairing random_pairing(std::mt19937 &rng, bool nuclear_too) {
        // Gives 0 to n-1. The number and order of these calls fix the sequence of pairings, so
        // adding or moving one changes every pairing generated after it for the same seed.
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        const int nations[] = {0, 2, 3, 4};
        Pairing p{};
        p.an = nations[pick(4)];
        // Drawn again until the two nations differ.
        do p.dn = nations[pick(4)];
        while (p.dn == p.an);
        do p.at = pick(kTypes);
        while (!nuclear_too && p.at == kNuclear);
        p.dt = pick(kTypes);
        const uint8_t flags[] = {0, kFortified, kVeteran, kFortified | kVeteran};
        // The index is 0 or 2, so an attacker is plain or a veteran but never fortified; the
        // defender gets any of the four combinations.
        p.aflags = flags[pick(2) * 2];
        p.dflags = flags[pick(4)];
        // From -1 to 6, which covers the scaled range, full strength and a negative remainder.
        p.amoves = pick(8) - 1;
        p.terrain = pick(12);
        p.city = pick(3) == 0;
        // A fortress is drawn only outside a city, and walls and a palace only inside one. The &&
        // also skips the draw when its condition fails, so the number of draws per pairing varies.
        p.fortress = !p.city && pick(4) == 0;
        p.walls = p.city && pick(2) == 0;
        p.palace = p.city && pick(3) == 0;
        // One to three, so that the only-city rule for barbarian attacks comes up regularly.
        p.cities = 1 + pick(3);
        p.difficulty = pick(5);
        return p;
    }
};

// Writes out the whole pairing for SCOPED_TRACE, so that a failing random trial can be rebuilt as
// a fixed case from its message.
std::string describe(const Pairing &p) {
    return "attacker " + std::to_string(p.an) + "/" + std::to_string(p.at) + " flags " +
           std::to_string(p.aflags) + " moves " + std::to_string(p.amoves) + ", defender " +
           std::to_string(p.dn) + "/" + std::to_string(p.dt) + " flags " +
           std::to_string(p.dflags) + ", terrain " + std::to_string(p.terrain) +
           (p.fortress ? " fortress" : "") + (p.city ? " city" : "") + (p.walls ? " walls" : "") +
           (p.palace ? " palace" : "") + " cities " + std::to_string(p.cities) + " level " +
           std::to_string(p.difficulty);
}

// Compares the odds the game returns with 8 x attack / (defence + 1), computed from strengths(),
// and checks that asking for odds leaves the game as it was. The fixed generator seed gives the
// same 1500 pairings in each run.
TEST_F(CombatTest, TheOddsOfRandomPairingsFollowTheStrengths) {
    std::mt19937 rng(6304);
    for (int trial = 0; trial < 1500; ++trial) {
        Pairing p = random_pairing(rng, true);
        // The human defends now and then.
        if (trial % 5 == 0 && p.an != kHuman) p.dn = kHuman;
        SCOPED_TRACE(describe(p));
        const Placed at = set_up(p);
        const uint32_t seed = g_randSeed;
        const Strengths s = strengths(p, kHuman);
        // The + 1 keeps a defence of 0 from dividing by zero. Strengths of 8 against 8 give 64 / 9
        // = 7.
        const int16_t want = w(w(8 * s.a) / w(s.d + 1));
        ASSERT_EQ(fight(p, at, 0), want);
        EXPECT_EQ(cpu.ax, static_cast<uint16_t>(want));
        // Asking for the odds must have no effect: no draw, the same seed, both units alive and no
        // mark of war between the nations.
        ASSERT_TRUE(draws().empty());
        ASSERT_EQ(g_randSeed, seed);
        ASSERT_NE(g_units[p.an][at.a].type(), 0xFF);
        ASSERT_NE(g_units[p.dn][at.d].type(), 0xFF);
        ASSERT_EQ(g_diplomacyStatus[p.an][p.dn], 0);
    }
}

// Holds strengths() against numbers worked out by hand, and then the game against the same
// numbers. The random tests trust strengths(), so this one guards the model they depend on.
TEST_F(CombatTest, StrengthCasesOfTheRules) {
    auto type = [](auto pred) { return first_type(pred); };
    // Types are found by their values in the rules rather than by number. A negative result means
    // that none fits, which the assertions below catch before it is used as a type.
    const int one_one = type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand &&
               unit_value(t, UnitField::kAttack) == 1 && unit_value(t, UnitField::kDefence) == 1;
    });
    const int def3 = type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand &&
               unit_value(t, UnitField::kDefence) == 3;
    });
    const int breaker = type([](int t) { return unit_value(t, UnitField::kAttack) == 12; });
    const int ship = type([](int t) { return unit_value(t, UnitField::kDomain) == kSea; });
    const int plane = type([](int t) { return unit_value(t, UnitField::kDomain) == kAir; });
    const int plain = plain_land();
    const int f3 = type([](int t) { return t < kOcean && terrain_defence(t) == 3; });
    ASSERT_GE(one_one, 0);
    ASSERT_GE(def3, 0);
    ASSERT_GE(breaker, 0);
    ASSERT_GE(f3, 0);
    // An attack value of 1 times 8, with no scaling.
    const int16_t a11 = 8;
    struct Case {
        const char *what;
        Pairing p;
        int16_t a, d;
    };
    const int16_t s_def = unit_value(ship, UnitField::kDefence);
    const int16_t p_def = unit_value(plane, UnitField::kDefence);
    // The numbers follow from the formulas: plain land has factor 2, so defence 1 gives 1 x 2 x 4
    // = 8 and a veteran 12. Defence 3 on factor 3 gives 3 x 3 x 6 = 54 fortified and 3 x 3 x 12 =
    // 108 behind walls, while an attacker of 12 still meets 54.
    const Case cases[] = {
        {"1 against 1 on plain land", {2, one_one, 0, 3, 3, one_one, 0, plain}, a11, 8},
        {"a veteran defender", {2, one_one, 0, 3, 3, one_one, kVeteran, plain}, a11, 12},
        {"a third of a move", {2, one_one, 0, 1, 3, one_one, 0, plain}, 2, 8},
        {"fortified on factor 3", {2, one_one, 0, 3, 3, def3, kFortified, f3}, a11, 54},
        {"behind walls", {2, one_one, 0, 3, 3, def3, kFortified, f3, false, true, true}, a11, 108},
        {"walls against attack 12",
         {2, breaker, 0, 3, 3, def3, kFortified, f3, false, true, true},
         w(12 * 8),
         54},
        {"a ship behind walls",
         {2, one_one, 0, 3, 3, ship, 0, f3, false, true, true},
         a11,
         w(s_def * 3 * 12)},
        {"a plane behind walls",
         {2, one_one, 0, 3, 3, plane, 0, f3, false, true, true},
         a11,
         w(p_def * 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pairing p = c.p;
        p.cities = 2;
        // The strengths are compared before the odds because the odds are coarse: 8 against 108 is
        // 64 / 109 = 0, which many wrong strengths would give as well.
        const Strengths s = strengths(p, kHuman);
        EXPECT_EQ(s.a, c.a);
        EXPECT_EQ(s.d, c.d);
        const Placed at = set_up(p);
        EXPECT_EQ(fight(p, at, 0), w(w(8 * c.a) / w(c.d + 1)));
    }
}

// Runs the game's fight beside the written-out generator from the same seed and compares the
// result, the limits drawn and the state left behind. A draw added, dropped or moved on either
// side puts the two out of step and shows up as a wrong list or outcome.
TEST_F(CombatTest, ExecutedFightsDrawAsTheSeedSaysAndLeaveTheSurvivors) {
    std::mt19937 rng(6305);
    int wins = 0, losses = 0, second = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const Pairing p = random_pairing(rng, false);
        SCOPED_TRACE(describe(p));
        const Placed at = set_up(p);
        // Both sides get the seed cut to 16 bits. Trial 9 gives 71272, which becomes 5736.
        const uint32_t seed = 1 + trial * 7919u;
        call_c(kSite, rt_srand, static_cast<uint16_t>(seed));
        Generator g{static_cast<uint16_t>(seed)};
        const int16_t gold = g_treasury[p.an];
        // A marker value: the fight must set it to 0 when neither side is nation 0 and leave it
        // alone otherwise.
        g_peaceTurns = 9;
        forget_calls();
        Strengths s = strengths(p, kHuman);
        // draws() reports the limits asked for, not the numbers drawn, so the expected list holds
        // strengths.
        std::vector<int32_t> want_draws = {s.a, s.d};
        const int16_t da = g.below(s.a);
        const int16_t dd = g.below(s.d);
        bool won = dd < da;
        // The second pair is drawn only after a win at the first. A tie falls the other way here:
        // at the first pair the attacker needs the higher number, at the second it loses only to a
        // higher one.
        if (s.second_draw && won) {
            ++second;
            want_draws.insert(want_draws.end(), {s.a, s.d});
            const int16_t a2 = g.below(s.a);
            const int16_t d2 = g.below(s.d);
            if (a2 < d2) won = false;
        }
        // Whoever wins, one more draw with limit 2 decides whether the survivor becomes a veteran.
        // It comes after the fight's own draws, so the expected generator must take it last.
        want_draws.push_back(2);
        const bool promoted = g.below(2) != 0;
        ASSERT_EQ(fight(p, at, 1), won ? 1 : 0);
        ASSERT_EQ(draws(), want_draws);
        const UnitRecord att = g_units[p.an][at.a];
        const UnitRecord def = g_units[p.dn][at.d];
        if (won) {
            ++wins;
            EXPECT_EQ(def.type(), 0xFF);
            EXPECT_EQ(att.type(), p.at);
            EXPECT_EQ((att.flags() & kVeteran) != 0, promoted || (p.aflags & kVeteran) != 0);
            EXPECT_EQ(g_unitsDestroyedBy[p.an][p.dn], 1);
            // Only a beaten type 26 of nation 0 pays; in all other wins the treasury must stay
            // untouched.
            EXPECT_EQ(g_treasury[p.an], gold + (p.dn == 0 && p.dt == kDiplomat ? 100 : 0));
        } else {
            ++losses;
            EXPECT_EQ(att.type(), 0xFF);
            EXPECT_EQ(def.type(), p.dt);
            EXPECT_EQ((def.flags() & kVeteran) != 0, promoted || (p.dflags & kVeteran) != 0);
            // A failed attack is credited to the defender, so the indices are the reverse of those
            // for a win.
            EXPECT_EQ(g_unitsDestroyedBy[p.dn][p.an], 1);
        }
        // Bit 0x20 must be set in both directions after a fight, whoever won.
        EXPECT_NE(g_diplomacyStatus[p.an][p.dn] & 0x20, 0);
        EXPECT_NE(g_diplomacyStatus[p.dn][p.an] & 0x20, 0);
        EXPECT_EQ(g_peaceTurns, p.an != 0 && p.dn != 0 ? 0 : 9);
        EXPECT_TRUE(dialogs_.empty()) << "the human took no part";
        EXPECT_TRUE(calls_of({"RestoreBlockXY"}).empty()) << "nor saw it";
        // Counters and relations are put back because the next trial expects a count of exactly 1
        // and nations that are not yet at war.
        g_unitsDestroyedBy[p.an][p.dn] = 0;
        g_unitsDestroyedBy[p.dn][p.an] = 0;
        g_diplomacyStatus[p.an][p.dn] = 0;
        g_diplomacyStatus[p.dn][p.an] = 0;
    }
    // These bounds make sure the random pairings really exercise both outcomes and the second pair
    // of draws; without them a lopsided generator could pass while testing very little.
    EXPECT_GT(wins, 50);
    EXPECT_GT(losses, 50);
    EXPECT_GE(second, 3) << "barbarian attacks on cities won at the first draw";
}

TEST_F(CombatTest, TheEasiestLevelsWeighTheHumansFightsOnlyWhenTheyAreDrawn) {
    // At levels 0 and 1 the computer's attacks on the human are halved, at
    // level 0 the human's own attacks count double; a barbarian's attack
    // keeps only its own scaling. The odds never see these changes.
    const int land = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand &&
               unit_value(t, UnitField::kAttack) > 0 && unit_value(t, UnitField::kDefence) > 0;
    });
    ASSERT_GE(land, 0);
    const int16_t attack = w(unit_value(land, UnitField::kAttack) * 8);
    struct Case {
        int an, dn, level;
        // The limit expected for the attacker's first draw, which may differ from the strength
        // behind the odds.
        int16_t a;
    };
    // The barbarian rows show that the extra halving does not apply to them. With a strength of 8,
    // level 0 gives 8 x 1 / 4 = 2 and level 1 gives 16 / 4 = 4, and the fight draws with just
    // those limits.
    const Case cases[] = {
        {kHuman, 3, 0, w(attack * 2)},
        {kHuman, 3, 1, attack},
        {kHuman, 3, 2, attack},
        {3, kHuman, 0, w(attack / 2)},
        {3, kHuman, 1, w(attack / 2)},
        {3, kHuman, 2, attack},
        {0, kHuman, 0, w(attack / 4)},
        {0, kHuman, 1, w(w(attack * 2) / 4)},
        {2, 3, 0, attack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.an << " on " << c.dn << " at level " << c.level);
        Pairing p{c.an, land, 0, 3, c.dn, land, 0, plain_land()};
        p.cities = 2;
        p.difficulty = c.level;
        const Placed at = set_up(p);
        const Strengths s = strengths(p, kHuman);
        EXPECT_EQ(fight(p, at, 0), w(w(8 * s.a) / w(s.d + 1))) << "the odds as they are";
        forget_calls();
        // Any seed will do: only the limits of the first two draws are checked, not who wins.
        call_c(kSite, rt_srand, uint16_t{77});
        fight(p, at, 1);
        const std::vector<int32_t> drawn = draws();
        ASSERT_GE(drawn.size(), 2u);
        EXPECT_EQ(drawn[0], c.a);
        EXPECT_EQ(drawn[1], s.d);
        g_diplomacyStatus[c.an][c.dn] = 0;
        g_diplomacyStatus[c.dn][c.an] = 0;
    }
}

TEST_F(CombatTest, AFightBetweenComputersIsShownWhenTheHumanHasSeenEitherSide) {
    const int land = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kAttack) > 0;
    });
    struct Case {
        const char *what;
        uint8_t att_seen, def_seen;
        int16_t reveal;
        bool shown;
    };
    const uint8_t human_bit = 1 << kHuman;
    // Watched once before the loop; forget_calls empties the record before each fight.
    watch(FR_EnsureSquareInMapView, {2, 2, 2});
    const Case cases[] = {
        {"unseen", 0, 0, 0, false},
        {"the attacker seen", human_bit, 0, 0, true},
        {"the defender seen", 0, human_bit, 0, true},
        {"seen by another nation only", 1 << 4, 1 << 4, 0, false},
        {"all revealed", 0, 0, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pairing p{2, land, 0, 3, 3, land, 0, plain_land()};
        p.cities = 2;
        p.difficulty = 3;
        const Placed at = set_up(p);
        // Each unit keeps its own nation's bit, and the case adds the human's bit, another
        // nation's or none.
        g_units[2][at.a].seenBy() = static_cast<uint8_t>((1 << 2) | c.att_seen);
        g_units[3][at.d].seenBy() = static_cast<uint8_t>((1 << 3) | c.def_seen);
        g_revealAll = c.reveal;
        forget_calls();
        fight(p, at, 1);
        g_revealAll = 0;
        // Only the showing brings the defender's square into view (the
        // deletion after the fight redraws squares the human has seen).
        const std::vector<GameCall> viewed = calls_of({"EnsureSquareInMapView"});
        EXPECT_EQ(viewed.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(viewed.front(), (GameCall{"EnsureSquareInMapView", {kHuman, kDx, kDy}}));
        }
        g_diplomacyStatus[2][3] = 0;
        g_diplomacyStatus[3][2] = 0;
    }
}

TEST_F(CombatTest, AStackBeatenInTheOpenLosesItsFirstTenAndTheHumanIsTold) {
    const int land = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kAttack) > 0;
    });
    // With defence 0 the defender's draw is always 0, so a seed whose first draw is above 0
    // settles the fight.
    const int weak = first_type([](int t) { return unit_value(t, UnitField::kDefence) == 0; });
    ASSERT_GE(weak, 0) << "a type that cannot defend";
    for (const bool fortress : {false, true}) {
        SCOPED_TRACE(fortress ? "in a fortress" : "in the open");
        remove_all_units();
        set_improvements(kDx, kDy, fortress ? kFortress : 0);
        const int16_t a = place(kHuman, land, kAx, kAy);
        g_units[kHuman][a].movesLeft() = 3;
        const int16_t d = place(3, weak, kDx, kDy);
        // Twelve units in all, two more than a lost fight in the open destroys.
        for (int i = 0; i < 11; ++i) place(3, weak, kDx, kDy);
        // The order is taken before the fight, because the stack cannot be walked from a unit that
        // has been deleted. The defender comes first in it.
        const std::vector<int16_t> order = stack_order(3, d);
        dialogs_.clear();
        // Level 3 avoids the doubling and halving of the easiest levels, so the first limit is
        // exactly the attack x 8 that the seed is chosen for.
        g_difficultyLevel = 3;
        seed_for_a_win(w(unit_value(land, UnitField::kAttack) * 8));
        ASSERT_EQ(call_c(kSite, ResolveCombat, w(kHuman), a, w(3), d, w(1)), 1)
            << "defence 0 never holds";
        // In a fortress only the defender falls. In the open members 0 to 9 fall, and the last two
        // survive.
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(g_units[3][order[i]].type() == 0xFF, fortress ? i == 0 : i < 10)
                << "member " << i;
        EXPECT_EQ(g_unitsDestroyedBy[kHuman][3], fortress ? 1 : 10);
        if (fortress) {
            EXPECT_TRUE(dialogs_.empty());
        } else {
            ASSERT_EQ(dialogs_.size(), 1u);
            EXPECT_EQ(dialogs_[0].text, "10" + facts().str("units.text_0A12"));
            EXPECT_EQ(dialogs_[0].x, 80);
            EXPECT_EQ(dialogs_[0].y, 80);
        }
        g_unitsDestroyedBy[kHuman][3] = 0;
    }
}

TEST_F(CombatTest, ATransportSunkAtSeaWithItsCargoDeletesEachUnitOnce) {
    // The ship defends (cargo aboard is not rated) and goes down first,
    // taking its cargo with it; the stack's walk then reaches cargo that is
    // already gone. Nation 5's counters of a free slot's type 255 would lie
    // on the barbarians' treasury.
    constexpr int kOwner = 5;
    const int transport = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kSea &&
               unit_value(t, UnitField::kCapacity) > 0 && t != 23;
    });
    const int cargo =
        first_type([](int t) { return t > 0 && unit_value(t, UnitField::kDomain) == kLand; });
    const int land = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kAttack) > 0;
    });
    ASSERT_GE(transport, 0);
    // One and two aboard go down completely; eleven make a stack of twelve, beyond the ten that a
    // lost fight takes.
    for (const int aboard : {1, 2, 11}) {
        SCOPED_TRACE(testing::Message() << aboard << " aboard");
        Pairing p{3, land, 0, 3, kOwner, transport, 0, kOcean};
        p.cities = 2;
        const Placed at = set_up(p);
        for (int i = 0; i < aboard; ++i) place(kOwner, cargo, kDx, kDy);
        const std::vector<int16_t> order = stack_order(kOwner, at.d);
        // Confirms that the ship is the one that defends. The seed below is chosen for the ship's
        // strength and would be wrong for any other unit.
        ASSERT_EQ(call_c(kSite, FindBestDefenderInStack, w(kOwner), at.d), at.d);
        const Strengths s = strengths(p, kHuman);
        seed_for_outcome(s.a, s.d, true);
        // A known sum in the treasury, so that a stray change to a counter of type 255 would show
        // there.
        g_treasury[0] = 50;
        const int16_t lost_free = g_unitsLost[kOwner][0xFF];
        const int16_t active_free = g_activeUnits[kOwner][0xFF];
        // Switched on just for the fight, whose losses are compared below.
        g_countCasualties = 1;
        ASSERT_EQ(fight(p, at, 1), 1);
        g_countCasualties = 0;
        EXPECT_EQ(g_treasury[0], 50);
        EXPECT_EQ(g_unitsLost[kOwner][0xFF], lost_free);
        EXPECT_EQ(g_activeUnits[kOwner][0xFF], active_free);
        // The walks reach the ship and nine of its cargo; the rest stays on
        // the square and the square still says so.
        const int sunk = std::min(aboard, 9);
        EXPECT_EQ(g_unitsLost[kOwner][transport], 1);
        EXPECT_EQ(g_unitsLost[kOwner][cargo], sunk);
        EXPECT_EQ(g_activeUnits[kOwner][cargo], aboard - sunk);
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(g_units[kOwner][order[i]].type() == 0xFF, i < 10) << "member " << i;
        if (aboard > sunk) {
            // With eleven aboard, nine go down with the ship and members 10 and 11 remain. The
            // square must still report their owner, and the two must still be linked to each
            // other.
            EXPECT_EQ(call_c(kSite, GetTileUnitZan, w(kDx), w(kDy)), kOwner);
            EXPECT_EQ(stack_order(kOwner, order[10]), (std::vector<int16_t>{order[10], order[11]}));
        }
        g_unitsLost[kOwner][transport] = 0;
        g_unitsLost[kOwner][cargo] = 0;
        g_unitsDestroyedBy[3][kOwner] = 0;
    }
}

TEST_F(CombatTest, TheLastDefenderOfACityWakesTheStacksAroundIt) {
    const int land = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kAttack) > 0;
    });
    const int weak = first_type([](int t) { return unit_value(t, UnitField::kDefence) == 0; });
    put_city(7, kHuman, kDx, kDy);
    const int16_t a = place(3, land, kAx, kAy);
    g_units[3][a].movesLeft() = 3;
    const int16_t d = place(kHuman, weak, kDx, kDy);
    // Sentries of a computer nation around the city, and one of the human's.
    const int16_t theirs = place(4, land, kDx + 1, kDy + 1, 0x01);
    const int16_t mine = place(kHuman, land, kDx, kDy - 1, 0x01);
    g_difficultyLevel = 3;
    seed_for_a_win(w(unit_value(land, UnitField::kAttack) * 8));
    ASSERT_EQ(call_c(kSite, ResolveCombat, w(3), a, w(kHuman), d, w(1)), 1);
    EXPECT_EQ(g_units[kHuman][d].type(), 0xFF);
    EXPECT_EQ(g_units[4][theirs].flags(), 0);
    EXPECT_EQ(g_units[kHuman][mine].flags(), 0x01) << "the human's units are his to wake";
    // The argument is the number of the city that lost its last defender, 7 as placed above.
    EXPECT_EQ(calls_of({"SendAITransportsToEmptyCity"}),
              (std::vector<GameCall>{{"SendAITransportsToEmptyCity", {7}}}));
    EXPECT_EQ(g_unitsDestroyedBy[3][kHuman], 1);
    // The fight was the human's: shown on the map, from the attacker's square
    // first (the redraws after it restore squares of their own).
    const std::vector<GameCall> restored = calls_of({"RestoreBlockXY"});
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(restored.front(), (GameCall{"RestoreBlockXY", {kAx, kAy}}));
}

TEST_F(CombatTest, TheHumanKeepingThePeaceCallsTheAttackOff) {
    const int land = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kAttack) > 0;
    });
    set_peace(kHuman, 3);
    const int16_t a = place(kHuman, land, kAx, kAy);
    g_units[kHuman][a].movesLeft() = 3;
    // A destination is set so that the cancelled attack can be seen to clear it: 0xFF afterwards
    // means none.
    g_units[kHuman][a].gotoX() = 50;
    const int16_t d = place(3, land, kDx, kDy);
    const uint32_t seed = g_randSeed;
    EXPECT_EQ(call_c(kSite, ResolveCombat, w(kHuman), a, w(3), d, w(1)), -1);
    EXPECT_EQ(cpu.ax, 0xFFFF);
    EXPECT_EQ(g_units[kHuman][a].gotoX(), 0xFF);
    // The question comes before any draw, so calling the attack off leaves the random sequence
    // where it was.
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(g_randSeed, seed);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0],
              (Dialog{facts().str("units.text_0A24") + memory_text(g_zanPluralNames[3].addr) +
                          facts().str("units.text_0A4C"),
                      5, 80, 80}));
    EXPECT_EQ(g_diplomacyStatus[kHuman][3], 0x02) << "the treaty holds";
}

// The result 0 means that there is nothing to break and the attack may go on; anything asked and
// not confirmed gives -1, which ResolveCombat passes on in the test above.
TEST_F(CombatTest, ConfirmingABreakOnlyWhereThereIsATreaty) {
    EXPECT_EQ(call_c(kSite, ConfirmBreakPeaceTreaty, w(4)), 0);
    EXPECT_TRUE(dialogs_.empty());
    set_peace(kHuman, 4);
    EXPECT_EQ(call_c(kSite, ConfirmBreakPeaceTreaty, w(4)), -1) << "no choice taken";
    EXPECT_EQ(dialogs_.size(), 1u);
}

TEST_F(CombatTest, AFightAtPeaceEndsTheTreatyAndNamesTheBetrayal) {
    const int land = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kAttack) > 0;
    });
    set_peace(3, kHuman);
    g_diplomacyStatus[3][kHuman] |= 0x200;
    const int16_t a = place(3, land, kAx, kAy);
    g_units[3][a].movesLeft() = 3;
    const int16_t d = place(kHuman, land, kDx, kDy);
    // No seed is chosen, since the relations and messages checked here do not depend on who wins.
    call_c(kSite, ResolveCombat, w(3), a, w(kHuman), d, w(1));
    ASSERT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(dialogs_[0].picture, 3);
    EXPECT_EQ(dialogs_[0].text, facts().str("units.text_09D4") +
                                    memory_text(g_zanAdjectives[3].addr) +
                                    facts().str("units.text_09E5"));
    EXPECT_EQ(dialogs_[1].picture, 5);
    EXPECT_EQ(dialogs_[1].x, 100);
    // The mask 0x202 covers the treaty bit 0x02 and the mark 0x200 set above, and both must be
    // gone.
    EXPECT_EQ(g_diplomacyStatus[3][kHuman] & 0x202, 0) << "the treaty ended, the warning given";
    EXPECT_EQ(g_diplomacyStatus[kHuman][3] & 0x02, 0);
    EXPECT_EQ(g_diplomacyStatus[kHuman][3] & 0x08, 0) << "the human did not attack";
    EXPECT_NE(g_diplomacyStatus[kHuman][3] & 0x20, 0);
}

TEST_F(CombatTest, AHumanAttackOnANationAtPeaceWithHimLeavesAGrievance) {
    // The treaty stands only on the other side: the human is not asked, the
    // fight ends it, the defender keeps a grievance against the human and
    // the human's warning mark with it is cleared. A fight between two
    // computer nations at peace leaves no grievance, even when the defender
    // is at peace with the human.
    const int land = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kAttack) > 0;
    });
    struct Case {
        int an, dn;
        // The letters give the direction: da is how the defender stands to the attacker, ad the
        // reverse, and dh the defender to the human.
        int16_t before_da, before_ad, before_dh;
        int16_t after_da, after_ad;
        size_t messages;
    };
    // In the first row 0x202 loses 0x200 and 0x02 and gains 0x20 for the war and 0x08 for the
    // grievance, which makes 0x28. In the second row 0x02 simply becomes 0x20 on both sides.
    const Case cases[] = {
        {kHuman, 3, 0x202, 0, 0x202, 0x28, 0x20, 1},
        {2, 3, 0x02, 0x02, 0x02, 0x20, 0x20, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.an << " on " << c.dn);
        Pairing p{c.an, land, 0, 3, c.dn, land, 0, plain_land()};
        p.cities = 2;
        p.difficulty = 3;
        const Placed at = set_up(p);
        // The whole table is cleared, since the case before leaves its war marks behind and the
        // checks below compare complete values.
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b) g_diplomacyStatus[a][b] = 0;
        g_diplomacyStatus[c.dn][c.an] = c.before_da;
        g_diplomacyStatus[c.an][c.dn] = c.before_ad;
        // When the human attacks, this is the same cell as the one set from before_da, so it is
        // written only for a computer attacker.
        if (c.an != kHuman) g_diplomacyStatus[c.dn][kHuman] = c.before_dh;
        dialogs_.clear();
        fight(p, at, 1);
        EXPECT_EQ(g_diplomacyStatus[c.dn][c.an], c.after_da);
        EXPECT_EQ(g_diplomacyStatus[c.an][c.dn], c.after_ad);
        ASSERT_EQ(dialogs_.size(), c.messages);
        if (c.messages != 0) {
            EXPECT_EQ(dialogs_[0].picture, 5);
            EXPECT_EQ(dialogs_[0].text, memory_text(g_zanPluralNames[c.dn].addr) +
                                            facts().str("units.text_09EE") +
                                            memory_text(g_zanPluralNames[c.an].addr) +
                                            facts().str("units.text_0A09"));
        }
    }
}

TEST_F(CombatTest, OnlyTheLastDefenderOfACityWakesTheStacksAroundIt) {
    // Only a city's last defender wakes the stacks around it.
    const int land = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kAttack) > 0;
    });
    const int weak = first_type([](int t) { return unit_value(t, UnitField::kDefence) == 0; });
    struct Case {
        const char *what;
        bool city, guarded;
    };
    const Case cases[] = {
        {"alone in a fortress", false, false},
        {"alone in a city", true, false},
        {"one of two in a city", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool city = c.city;
        Pairing p{3, land, 0, 3, 2, weak, 0, plain_land()};
        p.cities = 2;
        p.difficulty = 3;
        p.fortress = !city;
        p.city = city;
        const Placed at = set_up(p);
        const int16_t sleeper = place(4, land, kDx, kDy + 1, 0x01);
        // Placed after set_up, which removes all units. The new unit shares the square, so the
        // city is still held when the first defender falls.
        const int16_t second = c.guarded ? place(2, weak, kDx, kDy) : int16_t{-1};
        seed_for_a_win(w(unit_value(land, UnitField::kAttack) * 8));
        ASSERT_EQ(fight(p, at, 1), 1);
        EXPECT_EQ(g_units[2][at.d].type(), 0xFF);
        // Waking needs both conditions: the square is a city and nobody is left in it.
        EXPECT_EQ(g_units[4][sleeper].flags(), city && !c.guarded ? 0 : 0x01);
        if (c.guarded) {
            EXPECT_EQ(g_units[2][second].type(), weak) << "one dies in a city";
        }
        EXPECT_EQ(g_unitsDestroyedBy[3][2], 1);
        g_unitsDestroyedBy[3][2] = 0;
    }
}

TEST_F(CombatTest, ABarbarianEnvoyBeatenByTheHumanPaysItsRansom) {
    open_game_files();
    const int land = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kAttack) > 0;
    });
    const int16_t a = place(kHuman, land, kAx, kAy);
    g_units[kHuman][a].movesLeft() = 3;
    const int16_t d = place(0, kDiplomat, kDx, kDy);
    g_difficultyLevel = 3;
    // 20 plus the ransom of 100 makes the 120 checked below.
    g_treasury[kHuman] = 20;
    // An envoy of defence 1 on plain land: D = 8; a seed that wins.
    const int16_t attack = w(unit_value(land, UnitField::kAttack) * 8);
    const int16_t defence =
        w(unit_value(kDiplomat, UnitField::kDefence) * terrain_defence(plain_land()) * 4);
    seed_for_outcome(attack, defence, true);
    ASSERT_EQ(call_c(kSite, ResolveCombat, w(kHuman), a, w(0), d, w(1)), 1);
    EXPECT_EQ(g_treasury[kHuman], 120);
    // The expected message is looked up by its address in the label table; if no label matches,
    // the string stays empty and the comparison fails.
    std::string ransom;
    for (int i = 0; i < kTextLabelCount; ++i)
        if (kTextLabels[i].at == 0x0A0B) ransom = kTextLabels[i].text;
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].text, ransom);
    EXPECT_EQ(dialogs_[0].x, 80);
    EXPECT_EQ(dialogs_[0].y, 80);
}

TEST_F(CombatTest, TheFightIsShownAcrossTheSeamWithItsSoundAndExplosion) {
    open_map_window();
    if (game_is_standin("RestoreBlockXY"))
        add_double("RestoreBlockXY", [](const uint32_t *, int) { return 1u; });
    // The view starts at column 70 and is 16 wide, so on a map of 80 columns it runs over the
    // seam: column 79 is view column 9 and column 0 is view column 10. Row 20 is view row 10, or
    // pixel 320.
    g_mapViewLeft = 70;
    g_mapViewTop = 10;
    g_mapViewCols = 16;
    g_mapViewRows = 12;
    g_mapScrollX = 0;
    g_mapScrollY = 0;
    g_difficultyLevel = 3;
    const int blades = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand &&
               unit_value(t, UnitField::kAttack) > 0 && unit_value(t, UnitField::kAttack) < 5 &&
               unit_value(t, UnitField::kDefence) <= 2;
    });
    const int weak = first_type([](int t) { return unit_value(t, UnitField::kDefence) == 0; });
    const int16_t a = place(kHuman, blades, 79, 20);
    g_units[kHuman][a].movesLeft() = 3;
    const int16_t d = place(3, weak, 0, 20);
    std::vector<int32_t> sounds;
    std::vector<uint32_t> tiles;
    std::vector<KitRect> targets;
    watch(FR_PlaySoundEffect, {2, 2},
          [&](const uint32_t *p, int) { sounds.push_back(static_cast<int16_t>(p[0])); });
    // The fight's own drawing, not that of the squares restored and redrawn
    // around it.
    int redrawing = 0;
    if (!game_is_standin("RedrawMapSquare"))
        watch(
            FR_RedrawMapSquare, {2, 2}, [&](const uint32_t *, int) { ++redrawing; },
            [&] { --redrawing; });
    if (!game_is_standin("RestoreBlockXY"))
        watch(
            FR_RestoreBlockXY, {2, 2}, [&](const uint32_t *, int) { ++redrawing; },
            [&] { --redrawing; });
    watch(FR_DrawTile, {2, 4, 2, 2, 2}, [&](const uint32_t *p, int) {
        if (redrawing == 0) tiles.push_back(p[0]);
    });
    watch(FR_CopyPortToWindow, {4, 4, 4, 4}, [&](const uint32_t *p, int) {
        if (redrawing == 0) targets.push_back(rect_at(p[3]));
    });
    seed_for_a_win(w(unit_value(blades, UnitField::kAttack) * 8));
    ASSERT_EQ(call_c(kSite, ResolveCombat, w(kHuman), a, w(3), d, w(1)), 1);
    EXPECT_EQ(sounds, std::vector<int32_t>{38}) << "the human's unit won, not a big one";
    ASSERT_EQ(tiles.size(), 20u)
        << "the defender, 11 steps of the attacker, 8 frames of the explosion";
    // A unit's sprite is at 64 + 32 x nation + type; the frames of the explosion are sprites 32 to
    // 39.
    EXPECT_EQ(tiles[0], g_mapSprites[64 + 32 * 3 + weak]);
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(tiles[static_cast<size_t>(1 + k)], g_mapSprites[64 + 32 * kHuman + blades]);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(tiles[static_cast<size_t>(12 + k)], g_mapSprites[32 + k]);
    // The defender is drawn on its square (view column 10, row 10, on the
    // screen); the attacker's shape moves east over the seam, 2 pixels a
    // step, from its square (view column 9); the explosion on the defender's.
    ASSERT_EQ(targets.size(), 39u);
    EXPECT_EQ(targets[0], (KitRect{10 * 32, 320, 11 * 32, 352}));
    for (int k = 0; k < 11; ++k) {
        const int16_t px = static_cast<int16_t>(9 * 32 + 2 * k);
        // The box is the 32-pixel shape with 2 more pixels on each side, enough to cover the place
        // it had one step before. At step 0 it runs from 286 to 322, at step 10 from 306 to 342.
        const KitRect box{static_cast<int16_t>(px - 2), 318, static_cast<int16_t>(px + 34), 354};
        EXPECT_EQ(targets[static_cast<size_t>(1 + 2 * k)], box) << "step " << k;
        EXPECT_EQ(targets[static_cast<size_t>(2 + 2 * k)], box) << "step " << k;
    }
    EXPECT_EQ(targets[23], (KitRect{9 * 32 + 32 + 2, 322, 9 * 32 + 32 + 34, 354}));
    EXPECT_EQ(calls_of({"RedrawMapSquare"}).size() >= 2u, true);

    // The human's unit losing: the explosion on its own square.
    remove_all_units();
    const int strong = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand &&
               unit_value(t, UnitField::kDefence) >= 3;
    });
    ASSERT_GE(strong, 0);
    const int16_t loser = place(kHuman, blades, 79, 20);
    g_units[kHuman][loser].movesLeft() = 3;
    const int16_t holder = place(3, strong, 0, 20);
    // The seed is chosen for a loss, with the holder's strength as defence x terrain factor x 4,
    // since it is neither fortified nor in a city.
    seed_for_outcome(w(unit_value(blades, UnitField::kAttack) * 8),
                     w(unit_value(strong, UnitField::kDefence) * terrain_defence(plain_land()) * 4),
                     false);
    targets.clear();
    ASSERT_EQ(call_c(kSite, ResolveCombat, w(kHuman), loser, w(3), holder, w(1)), 0);
    ASSERT_EQ(targets.size(), 39u);
    // The same place within the square as before, but 32 pixels further left, on the attacker's
    // column.
    EXPECT_EQ(targets[23], (KitRect{9 * 32 + 2, 322, 9 * 32 + 34, 354}));

    // A computer's unit beating the human's: the other sound, the big one
    // for a strong unit; a winning attack of type 15 has a sound of its own.
    constexpr int kBomber = 15;
    const int big = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kAttack) >= 5;
    });
    struct Winner {
        int type;
        int32_t sound;
    };
    // Both attack diagonally, from (40, 15) to (41, 16), against a unit of defence 0. An attack of
    // 5 or more gives sound 41, and type 15 gives 43.
    for (const Winner &c : {Winner{big, 41}, Winner{kBomber, 43}}) {
        SCOPED_TRACE(c.type);
        remove_all_units();
        const int16_t b = place(3, c.type, 40, 15);
        g_units[3][b].movesLeft() = 3;
        const int16_t victim = place(kHuman, weak, 41, 16);
        sounds.clear();
        seed_for_a_win(w(unit_value(c.type, UnitField::kAttack) * 8));
        ASSERT_EQ(call_c(kSite, ResolveCombat, w(3), b, w(kHuman), victim, w(1)), 1);
        EXPECT_EQ(sounds, std::vector<int32_t>{c.sound});
    }
}

}  // namespace combat_test_cpp
