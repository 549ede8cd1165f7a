// Sight and contacts: the squares a unit lets its nation see, the seen-by
// bits of the units that meet, sentries woken, gotos ended by the surfaces,
// the contacts and objectives handed on, the redraws for the human; and the
// zones of control, at the map's seam and edges too.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/units/units_kit.h"

namespace sight_test_cpp {

using namespace gv;

// Builds small scenes on the test map, runs the game's sight update or its zone checks on one
// square, and compares what they leave behind. The results are read in two ways: from the shared
// game state (the seen layer, each unit's flags, goto and seen-by bits, the city records) and from
// the recorded game calls, whose order counts as well. Terrain, cities, treaties and units have to
// be in place before the call, because it acts on the state it finds. Tests that loop over cases
// remove the units first, since a unit left from the case before would be met too.
constexpr int kOther = 5;
// Both foreign nations are expected to receive objectives in the tests below, which a meeting
// hands to computer players. Two are needed so that units can meet without the human's redraws and
// exploring coming into play.
constexpr int kThird = 6;
constexpr int kLand = 0;
constexpr int kAir = 1;
constexpr int kSea = 2;
constexpr uint8_t kSentry = 0x01;
constexpr uint8_t kFortified = 0x08;
constexpr int kSubmarine = 22;
constexpr int kDiplomat = 26;

// Adds to the units kit a search for unit types by their rules and short forms for the sight
// update and the seen bits, so that the tests name a domain and a sight instead of fixed type
// numbers.
class SightTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        // The stored-unit tests read the RestoreCityStoredUnits calls back through calls_of, also
        // to show that none was made, so that function is watched here beside the sight update
        // itself.
        watch(FR_UpdateUnitSightAndContacts, {2, 2, 2, 2, 2});
        watch(FR_RestoreCityStoredUnits, {2});
    }
    // Finds a unit type with exactly this domain and sight. With not_named set it passes over type
    // 0, the submarine, the diplomat and types 23 and 25, so that a test of the general rule does
    // not pick a type with rules of its own. A negative result means that no type fits, which is
    // why several tests assert on it before placing the unit.
    static int type_where(int domain, int sight, bool not_named = true) {
        return first_type([=](int t) {
            return unit_value(t, UnitField::kDomain) == domain &&
                   unit_value(t, UnitField::kSight) == sight &&
                   (!not_named ||
                    (t != 0 && t != kSubmarine && t != 23 && t != 25 && t != kDiplomat));
        });
    }
    // The unit must already stand on (x, y): the update is given the square and the unit's number
    // separately. A redraw of 1 asks for the drawing on the map, 0 leaves it out except in the
    // case tested further down.
    static void sight(int x, int y, int nation, int unit, int redraw) {
        call_c(kSite, UpdateUnitSightAndContacts, static_cast<int16_t>(x), static_cast<int16_t>(y),
               static_cast<int16_t>(nation), static_cast<int16_t>(unit),
               static_cast<int16_t>(redraw));
    }
    // The seen layer holds one bit per nation, so nation 5 is asked for with the mask 0x20.
    static bool sees(int nation, int x, int y) { return (seen(x, y) & (1 << nation)) != 0; }
    // The direction tables list squares outwards from the centre: entries 1 to 8 are the
    // neighbours, 9 to 24 the ring two squares away and 25 to 48 the ring after that. The loops
    // below rely on this order to tell the rings apart by the entry number.
    static int dx(int k) { return g_dirDX[k]; }
    static int dy(int k) { return g_dirDY[k]; }
};

TEST_F(SightTest, TheHumansUnitSeesItsNeighboursOrTwoSquaresAround) {
    const int walker = type_where(kLand, 1);
    const int flyer = type_where(kAir, 2);
    ASSERT_GE(walker, 0);
    ASSERT_GE(flyer, 0);
    // A square next to the walker with a road the human has not seen yet.
    set_improvements(21, 20, 0x08);
    // The road has to be set before the unit looks, because the sight update copies the
    // improvements as they are at that moment into the layer of what the human knows.
    const int16_t u = place(kHuman, walker, 20, 20);
    sight(20, 20, kHuman, u, 0);
    // The loop runs on to entry 24, one ring beyond the walker's sight, so that seeing too much
    // fails as well as seeing too little. The flyer's loop does the same with its third ring.
    for (int k = 0; k <= 24; ++k)
        EXPECT_EQ(sees(kHuman, 20 + dx(k), 20 + dy(k)), k <= 8) << "entry " << k;
    // The improvements known to the human lie in the same map, 80 columns and 100 rows further on:
    // square (21, 20) is kept at (101, 120).
    EXPECT_EQ(layer(21 + 80, 20 + 100), 0x08) << "the square's improvements as now seen";
    const int16_t v = place(kHuman, flyer, 50, 30);
    sight(50, 30, kHuman, v, 0);
    for (int k = 0; k <= 48; ++k)
        EXPECT_EQ(sees(kHuman, 50 + dx(k), 30 + dy(k)), k <= 24) << "entry " << k;
}

TEST_F(SightTest, AShipSeesOnlyTheOceanOfItsOuterRing) {
    const int ship = type_where(kSea, 2);
    ASSERT_GE(ship, 0);
    fill_terrain(30, 10, 40, 20, kOcean);
    // Land on the east half of the outer ring.
    for (int y = 13; y <= 17; ++y) set_terrain(37, y, plain_land());
    // The ship stands at column 35, so its outer ring reaches from column 33 to 37. The land in
    // column 37 on rows 13 to 17 is the ring's whole east side, five squares.
    const int16_t u = place(kHuman, ship, 35, 15);
    sight(35, 15, kHuman, u, 0);
    for (int k = 9; k <= 24; ++k) {
        const int x = 35 + dx(k), y = 15 + dy(k);
        // On the outer ring only the terrain decides: the squares of column 37 are land and stay
        // unseen, while the others of the ring are ocean and are marked.
        EXPECT_EQ(sees(kHuman, x, y), x != 37) << "entry " << k;
    }
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(sees(kHuman, 35 + dx(k), 15 + dy(k)));
}

TEST_F(SightTest, LandUnitsMeetingMakeContactOncePerSquareAndWakeTheSentries) {
    const int walker = type_where(kLand, 1);
    // The mover comes from a computer nation, so that the objectives of both sides can be checked.
    const int16_t me = place(kOther, walker, 30, 30);
    // Two stacks of the third nation next to it, one of sentries.
    const std::vector<int16_t> north = place_stack(kThird, {walker, walker}, 30, 29, kSentry);
    const int16_t east = place(kThird, walker, 31, 30);
    // Any column other than 0xFF stands for a goto under way; 0xFF means none. Both units get one
    // so that its end shows.
    g_units[kOther][me].gotoX() = 40;
    g_units[kThird][east].gotoX() = 10;
    sight(30, 30, kOther, me, 1);
    const std::vector<GameCall> contacts = calls_of({"HandleZanContact"});
    // Three units are met but only two contacts are made, one for the stack to the north and one
    // for the unit to the east. Both calls carry the mover's square (30, 30), not the square of
    // the unit it met.
    EXPECT_EQ(contacts, (std::vector<GameCall>{{"HandleZanContact", {kOther, kThird, 30, 30}},
                                               {"HandleZanContact", {kOther, kThird, 30, 30}}}));
    for (int16_t s : north) EXPECT_EQ(g_units[kThird][s].flags(), 0) << "woken";
    // Seeing goes both ways: the mover gets the other nation's bit and the unit it meets gets the
    // mover's, whichever of the two came.
    EXPECT_NE(g_units[kOther][me].seenBy() & (1 << kThird), 0);
    EXPECT_NE(g_units[kThird][east].seenBy() & (1 << kOther), 0);
    // Land meeting land: both lose their gotos.
    EXPECT_EQ(g_units[kOther][me].gotoX(), 0xFF);
    EXPECT_EQ(g_units[kThird][east].gotoX(), 0xFF);
    // Without peace: each contact gives both computer players an objective.
    const std::vector<GameCall> objectives = calls_of({"AddAiObjective"});
    ASSERT_EQ(objectives.size(), 4u);
    // The calls come in pairs, the north square before the east one. In each pair the mover's
    // nation gets the square of the unit it met with a last value of 3, and the other nation gets
    // the mover's square (30, 30) with 2.
    EXPECT_EQ(objectives[0], (GameCall{"AddAiObjective", {kOther, 30, 29, 1, 3}}));
    EXPECT_EQ(objectives[1], (GameCall{"AddAiObjective", {kThird, 30, 30, 2, 2}}));
    EXPECT_EQ(objectives[2], (GameCall{"AddAiObjective", {kOther, 31, 30, 1, 3}}));
    EXPECT_EQ(objectives[3], (GameCall{"AddAiObjective", {kThird, 30, 30, 2, 2}}));
}

// Changes one condition at a time against the plain meeting of two walkers, whose last values are
// 3 for the mover's nation and 2 for the other.
TEST_F(SightTest, SmallThreatsAndPeaceChangeTheObjectives) {
    const int walker = type_where(kLand, 1);
    // The role alone does not make this case: the guard is placed with the fortified flag as well,
    // and the two together are what the third case tests.
    const int guard = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kRole) == 2;
    });
    struct Case {
        int other, type;
        uint8_t flags;
        bool peace;
        std::vector<GameCall> want;
    };
    // A barbarian, a diplomat and a fortified guard each lower the mover's last value from 3 to 1,
    // while the other side's stays 2. Under peace the mover's nation gets no objective at all, yet
    // the other nation still gets one for the mover's square.
    const Case cases[] = {
        {0,
         walker,
         0,
         false,
         {{"AddAiObjective", {kOther, 11, 10, 1, 1}}, {"AddAiObjective", {0, 10, 10, 2, 2}}}},
        {kThird,
         kDiplomat,
         0,
         false,
         {{"AddAiObjective", {kOther, 11, 10, 1, 1}}, {"AddAiObjective", {kThird, 10, 10, 2, 2}}}},
        {kThird,
         guard,
         kFortified,
         false,
         {{"AddAiObjective", {kOther, 11, 10, 1, 1}}, {"AddAiObjective", {kThird, 10, 10, 2, 2}}}},
        {kThird, walker, 0, true, {{"AddAiObjective", {kThird, 10, 10, 2, 2}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.other << " " << c.type << " " << c.peace);
        remove_all_units();
        // Treaties stay in the shared table from one case to the next, so all 64 pairs are cleared
        // before the one that the case wants is set.
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b) g_diplomacyStatus[a][b] = 0;
        if (c.peace) set_peace(kOther, c.other);
        // A meeting keeps a treaty under governments that start no war; else
        // the two stay at war.
        g_government[kOther] = c.peace ? 4 : 0;
        g_government[kThird] = c.peace ? 4 : 0;
        const int16_t me = place(kOther, walker, 10, 10);
        place(c.other, c.type, 11, 10, c.flags);
        sight(10, 10, kOther, me, 0);
        EXPECT_EQ(calls_of({"AddAiObjective"}), c.want);
    }
    // A diplomat that meets others gives them no objective against it.
    remove_all_units();
    // The last case of the loop left both nations at peace under government 4. That is undone
    // here, or the envoy's meeting would be tested under a treaty.
    g_government[kOther] = 0;
    g_government[kThird] = 0;
    g_diplomacyStatus[kOther][kThird] = 0;
    g_diplomacyStatus[kThird][kOther] = 0;
    const int16_t envoy = place(kOther, kDiplomat, 10, 10);
    place(kThird, walker, 11, 10);
    sight(10, 10, kOther, envoy, 0);
    EXPECT_EQ(calls_of({"AddAiObjective"}),
              (std::vector<GameCall>{{"AddAiObjective", {kOther, 11, 10, 1, 3}}}));
}

TEST_F(SightTest, ALandUnitNextToAForeignCityIsSeenAndThreatensIt) {
    const int walker = type_where(kLand, 1);
    const int ship = type_where(kSea, 1);
    fill_terrain(20, 9, 29, 9, kOcean);
    // The city stands empty, so what follows comes from the city and not from a unit met in it.
    // The ocean on row 9 gives the ship a square right beside it.
    put_city(6, kThird, 22, 10, 5);
    struct Case {
        const char *what;
        int type, x, y;
        bool peace;
        bool seen;
        std::vector<GameCall> want;
    };
    // At war the city's nation gets two objectives, both on the city's own square (22, 10) and not
    // on the walker's. Peace takes away the objectives but not the sight: the walker is still
    // marked as seen. The ship beside the city gets neither.
    const Case cases[] = {
        {"a land unit at war",
         walker,
         23,
         10,
         false,
         true,
         {{"AddAiObjective", {kThird, 22, 10, 1, 4}}, {"AddAiObjective", {kThird, 22, 10, 2, 2}}}},
        {"a land unit at peace", walker, 23, 10, true, true, {}},
        {"a ship at war", ship, 22, 9, false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b) g_diplomacyStatus[a][b] = 0;
        if (c.peace) set_peace(kOther, kThird);
        const int16_t me = place(kOther, c.type, c.x, c.y);
        sight(c.x, c.y, kOther, me, 0);
        // Only the other nation's bit is tested, so any further bits in the mask do not matter.
        EXPECT_EQ((g_units[kOther][me].seenBy() & (1 << kThird)) != 0, c.seen);
        EXPECT_EQ(calls_of({"AddAiObjective"}), c.want);
    }
}

TEST_F(SightTest, ShipsSightedAtSeaAreObjectivesUnlessBarbarian) {
    const int ship = type_where(kSea, 1);
    fill_terrain(30, 30, 39, 39, kOcean);
    // Nation 0 is the barbarians. The two scenes differ in nothing else, so the missing objective
    // can only come from the ship's owner.
    for (const int other : {kThird, 0}) {
        SCOPED_TRACE(other);
        remove_all_units();
        place(other, ship, 34, 35);
        const int16_t me = place(kOther, ship, 35, 35);
        sight(35, 35, kOther, me, 0);
        // Only the nation of the ship that moved gets an objective, for the square of the ship it
        // sighted. The sighted ship has a sight of 1, and its nation gets none.
        const std::vector<GameCall> want =
            other == 0 ? std::vector<GameCall>{}
                       : std::vector<GameCall>{{"AddAiObjective", {kOther, 34, 35, 3, 2}}};
        EXPECT_EQ(calls_of({"AddAiObjective"}), want);
    }
}

TEST_F(SightTest, GotosEndByTheSurfacesOfTheTwoSquares) {
    const int walker = type_where(kLand, 1);
    const int ship = type_where(kSea, 1);
    const int plane = type_where(kAir, 2);
    ASSERT_GE(ship, 0);
    fill_terrain(40, 10, 49, 19, kOcean);
    // Laid over the west half of the ocean just filled, so the order of the two fills matters: the
    // other way round the ocean would cover the land.
    fill_terrain(40, 10, 44, 19, plain_land());  // coast between columns 44 and 45
    struct Case {
        int my_type, mx;
        int their_type, tx;
        bool i_stop, they_stop;
    };
    // Whether a unit stops depends on the surfaces and not just on who moves. Where ship and
    // walker meet across the coast, the ship loses its goto and the walker keeps it, in either
    // order. The plane over column 44 loses its goto although it is above land.
    const Case cases[] = {
        // A ship next to a land unit on the coast stops; the land unit goes on.
        {ship, 45, walker, 44, true, false},
        // A land unit next to a ship goes on; the ship stops.
        {walker, 44, ship, 45, false, true},
        // A plane over land next to a ship stops too.
        {plane, 44, ship, 45, true, true},
        // Two ships stop each other.
        {ship, 46, ship, 47, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.my_type << " at " << c.mx << " meets " << c.their_type);
        remove_all_units();
        const int16_t me = place(kOther, c.my_type, c.mx, 15);
        const int16_t them = place(kThird, c.their_type, c.tx, 15);
        // The two gotos differ from each other and from 0xFF, so a goto that is kept cannot be
        // taken for one that has ended.
        g_units[kOther][me].gotoX() = 1;
        g_units[kThird][them].gotoX() = 2;
        sight(c.mx, 15, kOther, me, 0);
        EXPECT_EQ(g_units[kOther][me].gotoX() == 0xFF, c.i_stop);
        EXPECT_EQ(g_units[kThird][them].gotoX() == 0xFF, c.they_stop);
        EXPECT_TRUE(calls_of({"HandleZanContact"}).empty()) << "no land contact across the coast";
    }
}

TEST_F(SightTest, ASubmarineMarksItsOuterRingButSeesNoUnitsThere) {
    // Sight is tested here as a bit: the submarine needs the two-square bit, whatever other bits
    // its value holds.
    ASSERT_EQ(unit_value(kSubmarine, UnitField::kSight) & 2, 2);
    fill_terrain(10, 30, 20, 40, kOcean);
    const int16_t sub = place(kOther, kSubmarine, 15, 35);
    const int ship = type_where(kSea, 1);
    // The two foreign ships are both sentries two squares away, one that sees a single square and
    // one that sees two. Neither is a neighbour of column 15, so only the outer ring can find
    // them.
    const int16_t far_ship = place(kThird, ship, 17, 35, kSentry);
    const int16_t far_watcher = place(kThird, type_where(kSea, 2), 13, 35, kSentry);
    sight(15, 35, kOther, sub, 0);
    // The submarine's results have to be checked before the cruiser is placed, because the seen
    // bits and the woken sentry are kept in the same units and would then come from the cruiser.
    EXPECT_TRUE(sees(kOther, 17, 35));
    EXPECT_EQ(g_units[kThird][far_ship].seenBy() & (1 << kOther), 0);
    EXPECT_EQ(g_units[kThird][far_watcher].flags(), kSentry)
        << "nor does it wake those that see two";
    // Another ship with the same sight sees and wakes them.
    const int16_t cruiser = place(kOther, type_where(kSea, 2), 15, 35);
    sight(15, 35, kOther, cruiser, 0);
    EXPECT_NE(g_units[kThird][far_ship].seenBy() & (1 << kOther), 0);
    EXPECT_EQ(g_units[kThird][far_watcher].flags(), 0);
    EXPECT_NE(g_units[kOther][cruiser].seenBy() & (1 << kThird), 0);
    // The cruiser's nation gets an objective for each of the two ships. The third nation gets just
    // one, for the cruiser's square, since only the watcher at column 13 sees two squares; the
    // ship at column 17 does not see that far.
    EXPECT_EQ(calls_of({"AddAiObjective"}),
              (std::vector<GameCall>{{"AddAiObjective", {kOther, 17, 35, 3, 2}},
                                     {"AddAiObjective", {kOther, 13, 35, 3, 2}},
                                     {"AddAiObjective", {kThird, 15, 35, 3, 2}}}));
}

TEST_F(SightTest, AFarSightedShipNoticesOnlyWhatComesBySea) {
    // A ship that sees two squares wakes and stops for a foreign unit two
    // squares away only when that unit stands on the ocean too.
    const int walker = type_where(kLand, 1);
    const int boat = type_where(kSea, 1);
    const int watcher = type_where(kSea, 2);
    ASSERT_GE(boat, 0);
    ASSERT_GE(watcher, 0);
    // The ocean begins at column 41, so column 40 is the coast. The watcher at column 42 has the
    // walker two squares to its west and the boat two squares to its east; only the surface under
    // them differs.
    fill_terrain(41, 10, 49, 14, kOcean);
    struct Case {
        const char *what;
        int type, x;
        bool noticed;
    };
    const Case cases[] = {
        {"a land unit on the coast", walker, 40, false},
        {"a boat at sea", boat, 44, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        const int16_t ship = place(kThird, watcher, 42, 12, kSentry);
        g_units[kThird][ship].gotoX() = 3;
        const int16_t me = place(kOther, c.type, c.x, 12);
        sight(c.x, 12, kOther, me, 0);
        // Being noticed has three signs that go together: the sentry wakes, its goto ends and the
        // newcomer gets the watcher's bit. A land unit on the coast causes none of them.
        EXPECT_EQ(g_units[kThird][ship].flags(), c.noticed ? 0 : kSentry);
        EXPECT_EQ(g_units[kThird][ship].gotoX(), c.noticed ? 0xFF : 3);
        EXPECT_EQ((g_units[kOther][me].seenBy() & (1 << kThird)) != 0, c.noticed);
    }
}

// Runs every meeting once in the open and once with a city under the unit that stays. The run in
// the open shows that the unit would be seen there, so the missing bit is due to the city.
TEST_F(SightTest, AUnitInACityIsNotSeenByTheUnitsItMeets) {
    // A unit standing in a city is not seen by a neighbour, whether it moves
    // there or the neighbour comes, nor by a unit that sees two squares.
    const int walker = type_where(kLand, 1);
    const int scout = type_where(kAir, 2);
    ASSERT_GE(scout, 0);
    struct Case {
        const char *what;
        int type, x;
        bool it_moves;
    };
    const Case cases[] = {{"it meets a neighbour", walker, 11, true},
                          {"a neighbour comes", walker, 11, false},
                          {"a unit comes two squares away", scout, 12, false}};
    for (const Case &c : cases) {
        for (const bool in_city : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (in_city ? " in a city" : " in the open"));
            remove_all_units();
            // Status 0xFF marks a city slot as free. The square's improvements are cleared as
            // well, because the map keeps the mark of a city apart from its record.
            for (int k = 0; k < 128; ++k) g_cities[k].status() = 0xFF;
            set_improvements(10, 10, 0);
            if (in_city) put_city(4, kOther, 10, 10);
            const int16_t stays = place(kOther, walker, 10, 10);
            const int16_t comes = place(kThird, c.type, c.x, 10);
            if (c.it_moves)
                sight(10, 10, kOther, stays, 0);
            else
                sight(c.x, 10, kThird, comes, 0);
            EXPECT_EQ((g_units[kOther][stays].seenBy() & (1 << kThird)) != 0, !in_city);
            // The city hides only the unit inside it: a walker beside it is still seen by that
            // unit. Nothing is claimed for the scout, which stands two squares from a walker that
            // sees one.
            if (c.type == walker) {
                EXPECT_NE(g_units[kThird][comes].seenBy() & (1 << kOther), 0) << "it is seen";
            }
        }
    }
}

TEST_F(SightTest, TheBarbariansMarkNoSquaresSeenAndTheirRaidsWeighLess) {
    const int walker = type_where(kLand, 1);
    const int16_t raider = place(0, walker, 10, 10);
    place(kThird, walker, 11, 10);
    sight(10, 10, 0, raider, 0);
    for (int k = 1; k <= 8; ++k) EXPECT_FALSE(sees(0, 10 + dx(k), 10 + dy(k))) << "entry " << k;
    // Against a raider the other nation's last value is 1, where the same meeting with another
    // nation gives 2. The barbarians themselves get the usual 3.
    EXPECT_EQ(calls_of({"AddAiObjective"}),
              (std::vector<GameCall>{{"AddAiObjective", {0, 11, 10, 1, 3}},
                                     {"AddAiObjective", {kThird, 10, 10, 2, 1}}}));
    // Any other nation's walk marks its neighbours seen.
    const int16_t scout = place(kOther, walker, 30, 30);
    sight(30, 30, kOther, scout, 0);
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(sees(kOther, 30 + dx(k), 30 + dy(k))) << "entry " << k;
}

TEST_F(SightTest, WithoutRedrawOnlyAUnitSeenFromAHumanCityIsRedrawn) {
    const int walker = type_where(kLand, 1);
    // The city is two squares from the unit on the diagonal, (22, 22) against (20, 20), so no
    // human unit and no direct neighbour takes part. The human must also have seen the unit's
    // square before; the last part of the test takes that away.
    put_city(0, kHuman, 22, 22);
    set_seen(20, 20, 1 << kHuman);
    const int16_t u = place(kOther, walker, 20, 20);
    sight(20, 20, kOther, u, 0);
    EXPECT_EQ(calls_of({"RedrawMapSquare"}),
              (std::vector<GameCall>{{"RedrawMapSquare", {20, 20}}}));
    EXPECT_NE(g_units[kOther][u].seenBy() & (1 << kHuman), 0);
    // The explored layer starts 240 columns to the right. A foreign unit's move must leave it at 0
    // beside the unit even when the human sees that unit.
    EXPECT_EQ(layer(20 + 240, 21), 0) << "the explored layer is not written";
    // Another nation's city two squares away shows the human nothing.
    remove_all_units();
    put_city(0, kThird, 22, 22);
    const int16_t w2 = place(kOther, walker, 20, 20);
    sight(20, 20, kOther, w2, 0);
    EXPECT_TRUE(calls_of({"RedrawMapSquare"}).empty());
    EXPECT_EQ(g_units[kOther][w2].seenBy() & (1 << kHuman), 0);
    put_city(0, kHuman, 22, 22);
    // Unseen by the human, the square is left alone.
    remove_all_units();
    set_seen(20, 20, 0);
    const int16_t v = place(kOther, walker, 20, 20);
    sight(20, 20, kOther, v, 0);
    EXPECT_TRUE(calls_of({"RedrawMapSquare"}).empty());
    EXPECT_EQ(g_units[kOther][v].seenBy() & (1 << kHuman), 0);
}

TEST_F(SightTest, TheHumansMoveRedrawsAndExploresAroundIt) {
    const int walker = type_where(kLand, 1);
    // Column 60 is ocean and the unit stands at column 61, so its three western neighbours are sea
    // and the other five land. This gives both values of the explored layer, 1 for ocean and 2 for
    // land.
    fill_terrain(60, 20, 60, 30, kOcean);
    const int16_t u = place(kHuman, walker, 61, 25);
    // This square is three columns from the unit, outside its sight of 1. It is redrawn only
    // because the human had already seen it.
    set_seen(64, 25, 1 << kHuman);
    sight(61, 25, kHuman, u, 1);
    for (int k = 1; k <= 8; ++k) {
        const int x = 61 + dx(k), y = 25 + dy(k);
        EXPECT_EQ(layer(x + 240, y), x == 60 ? 1 : 2) << "entry " << k;
    }
    const std::vector<GameCall> redraws = calls_of({"RedrawMapSquare"});
    // The count is asserted and not just expected, because entries 8 and 9 are read right after it
    // and would lie outside a shorter list.
    ASSERT_EQ(redraws.size(), 8u + 1u + 1u) << "the neighbours, its square, the seen square 3 away";
    EXPECT_EQ(redraws[8], (GameCall{"RedrawMapSquare", {61, 25}}));
    EXPECT_EQ(redraws[9], (GameCall{"RedrawMapSquare", {64, 25}}));
}

TEST_F(SightTest, AForeignUnitNextToAHumanCityBringsItsStoredUnitsOut) {
    const int walker = type_where(kLand, 1);
    put_city(3, kHuman, 50, 10);
    // A stored unit is kept in the city as its type number alone, and 0xFF marks an empty place.
    // Once the unit is out, the place must read 0xFF again.
    g_cities[3].storedUnits()[0] = static_cast<uint8_t>(walker);
    const int16_t u = place(kOther, walker, 51, 10);
    // The two nations met a turn ago: the contact holds no audience.
    g_diplomacyStatus[kHuman][kOther] = 0x01;
    g_diplomacyStatus[kOther][kHuman] = 0x01;
    g_zanContactTurn[kOther] = g_gameTurn.get();
    sight(51, 10, kOther, u, 0);
    EXPECT_EQ(g_cities[3].storedUnits()[0], 0xFF);
    const int16_t out = call_c(kSite, FindUnitAtTile, int16_t{50}, int16_t{10});
    // The search returns the unit's number and leaves its nation in g_foundUnitZan, so the nation
    // means something only after a search that found a unit.
    ASSERT_NE(out, -1);
    EXPECT_EQ(g_foundUnitZan, kHuman);
    // The unit that came out meets the stranger at once.
    EXPECT_EQ(calls_of({"RestoreCityStoredUnits", "HandleZanContact"}),
              (std::vector<GameCall>{{"RestoreCityStoredUnits", {3}},
                                     {"HandleZanContact", {kOther, kHuman, 51, 10}}}));
    EXPECT_NE(g_units[kOther][u].seenBy() & (1 << kHuman), 0);
}

TEST_F(SightTest, ACityMarkLeftWithoutItsCityBringsNothingOut) {
    // A city destroyed while the human did not see it leaves its mark; the
    // bytes before the city table (the place of city -1) must not be taken
    // for a city with stored units.
    const int walker = type_where(kLand, 1);
    put_city(3, kHuman, 50, 10);
    // Only the record is freed; the city's mark on the map square stays, and that is the state
    // under test.
    g_cities[3].status() = 0xFF;
    // The record is a view on the game's memory and not a copy: the values written through it
    // below land in the bytes before the table.
    const CityRecord before = g_cities[-1];
    // These are copies taken before the bytes are changed. The owner and the stored unit are
    // written back at the end, and the known size is what the zone check must leave alone. The
    // checks in between are EXPECTs, so a failure does not skip the writing back.
    const int8_t owner = before.owner();
    const uint8_t stored = before.storedUnits()[0];
    const uint8_t known = before.knownSize();
    // The bytes are made to look like a human city with a stored walker, the very case in which
    // the test before this one brings a unit out. If the update took them for a city, it would act
    // on them.
    before.owner() = static_cast<int8_t>(kHuman);
    before.storedUnits()[0] = static_cast<uint8_t>(walker);
    const int16_t u = place(kOther, walker, 51, 10);
    sight(51, 10, kOther, u, 0);
    EXPECT_TRUE(calls_of({"RestoreCityStoredUnits"}).empty());
    EXPECT_EQ(before.storedUnits()[0], walker);
    EXPECT_EQ(g_activeUnits[kHuman][walker], 0);
    // Nor does the human's zone check write a known size there, when a
    // foreign unit stands on the mark.
    place(kOther, walker, 50, 10);
    // A size of 9 is what would turn up as the known size if the check took the mark for a real
    // city, as it does with the size of 7 in the last test.
    before.size() = 9;
    EXPECT_EQ(call_c(kSite, CheckAdjacentForeignUnits, int16_t{kHuman}, int16_t{49}, int16_t{11}),
              1);
    EXPECT_EQ(before.knownSize(), known);
    before.owner() = owner;
    before.storedUnits()[0] = stored;
}

TEST_F(SightTest, ZonesOfControlAcrossTheSeamAndAlongTheEdges) {
    const int walker = type_where(kLand, 1);
    const int ship = type_where(kSea, 1);
    fill_terrain(30, 0, 39, 5, kOcean);
    struct Case {
        int fx, fy, type;
        int x, y;
        int16_t zoc, adjacent;
    };
    // The first pair is the foreign unit's square, the second the square asked about. The map is
    // 80 columns wide, so columns 79 and 0 are neighbours, also on the diagonal from (0, 21) to
    // (79, 20). The last line is where the two answers part: the ship is adjacent, but it has no
    // zone of control over land.
    const Case cases[] = {
        {79, 20, walker, 0, 20, 1, 1},                               // across the seam
        {0, 21, walker, 79, 20, 1, 1},  {5, 1, walker, 5, 0, 1, 1},  // the top row
        {5, 48, walker, 6, 49, 1, 1},                                // the bottom row
        {12, 20, walker, 10, 20, 0, 0},                              // two away
        {31, 1, ship, 29, 1, 0, 0},                                  // a ship two away
        {30, 1, ship, 29, 1, 0, 1},  // a ship next to the coast: not on land's surface
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.x << ", " << c.y << ") by (" << c.fx << ", " << c.fy << ")");
        remove_all_units();
        place(kThird, c.type, c.fx, c.fy);
        EXPECT_EQ(call_c(kSite, IsSquareInForeignZOC, int16_t{kOther}, static_cast<int16_t>(c.x),
                         static_cast<int16_t>(c.y)),
                  c.zoc);
        EXPECT_EQ(call_c(kSite, IsAdjacentToForeignUnit, int16_t{kOther}, static_cast<int16_t>(c.x),
                         static_cast<int16_t>(c.y)),
                  c.adjacent);
        // The same square is asked about for the unit's own nation, which shows that the answer
        // depends on the owner and not just on a unit being near.
        EXPECT_EQ(call_c(kSite, IsAdjacentToForeignUnit, int16_t{kThird}, static_cast<int16_t>(c.x),
                         static_cast<int16_t>(c.y)),
                  0)
            << "its own units";
    }
    // A city square is never in a zone of control.
    remove_all_units();
    // The walker is a diagonal neighbour of the city, so the adjacency check answers 1 while the
    // zone check on the same square answers 0.
    place(kThird, walker, 16, 16);
    put_city(1, kOther, 15, 15);
    EXPECT_EQ(call_c(kSite, IsSquareInForeignZOC, int16_t{kOther}, int16_t{15}, int16_t{15}), 0);
    EXPECT_EQ(call_c(kSite, CheckAdjacentForeignUnits, int16_t{kOther}, int16_t{15}, int16_t{15}),
              1);
}

TEST_F(SightTest, TheZoneCheckRevealsTheForeignUnitAndCityToTheHuman) {
    const int walker = type_where(kLand, 1);
    put_city(2, kThird, 26, 26, 7);
    const int16_t them = place(kThird, walker, 26, 26);
    // Starts the unit with its own nation's bit alone, so that the human's bit can only come from
    // the check.
    g_units[kThird][them].seenBy() = 1 << kThird;
    // Sets the whole byte after the city is placed: 0x09 is the city mark 0x01 with the road 0x08.
    // The human's copy of the square must then show both.
    set_improvements(26, 26, 0x09);
    EXPECT_EQ(call_c(kSite, CheckAdjacentForeignUnits, int16_t{kHuman}, int16_t{25}, int16_t{25}),
              1);
    EXPECT_NE(g_units[kThird][them].seenBy() & (1 << kHuman), 0);
    EXPECT_TRUE(sees(kHuman, 26, 26));
    EXPECT_EQ(g_cities[2].knownSize(), 7);
    EXPECT_EQ(layer(26 + 80, 26 + 100), 0x09);
    EXPECT_EQ(
        calls_of({"RedrawMapSquare"}),
        (std::vector<GameCall>{{"RedrawMapSquare", {26, 26}}, {"RedrawMapSquare", {26, 26}}}));
    // A unit the human has already seen, on a square without a city, is not
    // redrawn again.
    remove_all_units();
    const int16_t known = place(kThird, walker, 30, 30);
    // With the human's bit already there the check still answers 1, but it has nothing new to
    // show.
    g_units[kThird][known].seenBy() = static_cast<uint8_t>((1 << kThird) | (1 << kHuman));
    forget_calls();
    EXPECT_EQ(call_c(kSite, CheckAdjacentForeignUnits, int16_t{kHuman}, int16_t{31}, int16_t{31}),
              1);
    EXPECT_TRUE(calls_of({"RedrawMapSquare"}).empty());
    // A computer nation's check reveals nothing.
    remove_all_units();
    const int16_t again = place(kThird, walker, 26, 26);
    // The city from the start of the test still stands on this square. The new unit must get the
    // old number, because the lines below reach it through the first one.
    ASSERT_EQ(again, them);
    g_units[kThird][them].seenBy() = 1 << kThird;
    forget_calls();
    EXPECT_EQ(call_c(kSite, CheckAdjacentForeignUnits, int16_t{kOther}, int16_t{25}, int16_t{25}),
              1);
    EXPECT_EQ(g_units[kThird][them].seenBy(), 1 << kThird);
    EXPECT_TRUE(calls_of({"RedrawMapSquare"}).empty());
}

}  // namespace sight_test_cpp
