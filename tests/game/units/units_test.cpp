// Unit records: CreateUnit fills the first free slot below 127 and the
// record as a new unit holds it, keeps the counters and the square in step
// and gives the human his first advice; DeleteUnit frees the slot, takes a
// ship's cargo down with it on the ocean only, and redraws only what the
// human may see.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/fixtures/game_data/rsc_labels.h"
#include "tests/game/units/units_kit.h"

namespace units_test_cpp {

using namespace gv;

// The computer player of these tests: differs from kHuman (1), so creating or deleting its units
// takes the paths without advice and, unless something reveals the square, without redraws.
constexpr int kNation = 4;
constexpr int kLand = 0;
constexpr int kAir = 1;
constexpr int kSea = 2;
// Added to the owner's number in the occupancy byte: a square with units of nation 4 reads 4 + 8 =
// 12, and 4 once the last unit is gone.
constexpr uint8_t kUnitsPresent = 0x08;

// The tests make units in two ways. place() holds sight and redraws back and empties the call
// record, which suits setting a scene; create() calls CreateUnit directly, so its return value and
// the calls it makes can be checked.
class UnitRecordsTest : public UnitsTest {
  protected:
    // The leader's text of the generated folder whose label stands at that place.
    static std::string leader_text(uint16_t at) {
        for (int i = 0; i < kTextLabelCount; ++i)
            if (kTextLabels[i].at == at) return kTextLabels[i].text;
        // A missing label fails the test without stopping it; the empty text returned then goes
        // into the caller's comparison.
        ADD_FAILURE() << "no label at " << at;
        return {};
    }
    // Type 0 is left out of the search. The result is -1 if no other type has the land domain.
    static int land_type() {
        return first_type(
            [](int t) { return t > 0 && unit_value(t, UnitField::kDomain) == kLand; });
    }
    static int16_t create(int nation, int type, int x, int y) {
        return call_c(kSite, CreateUnit, static_cast<int16_t>(nation), static_cast<int16_t>(type),
                      static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
};

TEST_F(UnitRecordsTest, NewUnitsTakeTheFirstFreeSlotAndNever127) {
    const int type = land_type();
    // One unit per square, so no stacks form: columns 10 to 59, rows 5 to 7, the last unit (i =
    // 126) at 36, 7. The slot returned must equal the loop counter.
    for (int i = 0; i < 127; ++i) ASSERT_EQ(place(kNation, type, 10 + i % 50, 5 + i / 50), i);
    EXPECT_EQ(g_units[kNation][127].type(), 0xFF);
    EXPECT_EQ(create(kNation, type, 60, 30), -1) << "slot 127 is never given out";
    // The same -1 as the 16-bit result register holds it.
    EXPECT_EQ(cpu.ax, 0xFFFF);
    // The refused unit must not be counted: 127 were made, and the counter stays there.
    EXPECT_EQ(g_activeUnits[kNation][type], 127);
    // Slot 7 is freed before slot 3, so getting 3 and then 7 back shows that the lowest free slot
    // wins, not the one freed first.
    call_c(kSite, DeleteUnit, int16_t{kNation}, int16_t{7});
    call_c(kSite, DeleteUnit, int16_t{kNation}, int16_t{3});
    EXPECT_EQ(place(kNation, type, 61, 30), 3);
    EXPECT_EQ(place(kNation, type, 61, 31), 7);
    EXPECT_TRUE(dialogs_.empty()) << "only the human is told";
}

TEST_F(UnitRecordsTest, ANewRecordAndWhatItKeepsFromTheSlot) {
    const int type = land_type();
    const int plane = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kAir && unit_value(t, UnitField::kRange) == 1;
    });
    const int far_plane = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kAir && unit_value(t, UnitField::kRange) > 1;
    });
    ASSERT_GE(plane, 0);
    ASSERT_GE(far_plane, 0);
    // The slot as a deleted unit left it: moves and goto y stay.
    const UnitRecord slot0 = g_units[kNation][0];
    // slot0 is a view of the record in g_units, so const does not prevent these writes, and later
    // reads show what CreateUnit left. Flags and home city are planted to be overwritten; moves
    // and goto y are planted to survive.
    slot0.movesLeft() = 5;
    slot0.gotoY() = 17;
    slot0.flags() = 0x2D;
    slot0.homeCity() = 9;
    // Nation 4 owns the city at 30, 20 and nation 5 the one at 34, 20. A unit at 31, 20 is 1 from
    // its own city and 3 from the other, so its home is city 0; at 33, 20 the distances swap and
    // it gets no home.
    put_city(0, kNation, 30, 20);
    put_city(1, kNation + 1, 34, 20);
    struct Case {
        int type, x, y;
        uint8_t range, home;
    };
    // The range counter starts at the type's range less one, so a plane of range 1 starts at 0, as
    // the land unit does.
    const Case cases[] = {
        {type, 31, 20, 0, 0},      // its own city nearest
        {plane, 33, 20, 0, 0xFF},  // the nearest city is another nation's
        {far_plane, 30, 21, static_cast<uint8_t>(unit_value(far_plane, UnitField::kRange) - 1), 0},
    };
    // The units stay on the map between cases. Their types and squares differ, so each type's
    // counter is 1 and no unit has a next one in its stack.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const int16_t u = create(kNation, c.type, c.x, c.y);
        const UnitRecord r = g_units[kNation][u];
        EXPECT_EQ(r.flags(), 0);
        EXPECT_EQ(r.x(), c.x);
        EXPECT_EQ(r.y(), c.y);
        EXPECT_EQ(r.type(), c.type);
        // Bit 4 alone, 1 << 4 = 16: at its creation the unit counts as seen by its owner and no
        // one else.
        EXPECT_EQ(r.seenBy(), 1 << kNation);
        EXPECT_EQ(r.gotoX(), 0xFF);
        EXPECT_EQ(r.lastDirection(), 0xFF);
        EXPECT_EQ(r.rangeOrWork(), c.range);
        EXPECT_EQ(r.homeCity(), c.home);
        EXPECT_EQ(r.nextInStack(), 0xFF);
        EXPECT_EQ(g_activeUnits[kNation][c.type], 1);
        EXPECT_EQ(occupancy(c.x, c.y), kNation + kUnitsPresent);
        EXPECT_NE(seen(c.x, c.y) & (1 << kNation), 0);
    }
    EXPECT_EQ(slot0.movesLeft(), 5) << "the unit turn sets the moves";
    EXPECT_EQ(slot0.gotoY(), 17);
    // No city at all: no home.
    for (int c = 0; c < 2; ++c) g_cities[c].status() = 0xFF;
    EXPECT_EQ(g_units[kNation][create(kNation, type, 50, 40)].homeCity(), 0xFF);
}

TEST_F(UnitRecordsTest, TheHumansNewUnitIsShownAndSeesAndBringsAdvice) {
    const int type = land_type();
    // Puts this routine's calls and their five arguments into the record, where calls_of() finds
    // them beside the redraws.
    watch(FR_UpdateUnitSightAndContacts, {2, 2, 2, 2, 2});
    struct Case {
        int16_t turn, count, silent;
        std::vector<uint32_t> advice;
    };
    // Advice depends on the count before the new unit: 0 gives one text, 1 the next, 2 none. Turn
    // 0 and silent updates each suppress the text that a count of 0 would otherwise bring.
    const Case cases[] = {
        {3, 0, 0, {ds(0x41D6)}}, {3, 1, 0, {ds(0x41E1)}}, {3, 2, 0, {}},
        {0, 0, 0, {}},           {3, 0, 1, {}},
    };
    int x = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << " count " << c.count);
        g_gameTurn = c.turn;
        // Set again for each case, so the advice expected does not depend on what earlier
        // creations did to the count.
        g_zanUnitCount[kHuman] = c.count;
        g_silentUnitUpdates = c.silent;
        forget_calls();
        x += 5;
        const int16_t u = create(kHuman, type, x, 20);
        std::vector<uint32_t> advice;
        for (const GameCall &call : calls_of({"ShowInstantAdvice"})) advice.push_back(call.args[0]);
        EXPECT_EQ(advice, c.advice);
        if (c.silent != 0) {
            EXPECT_TRUE(calls_of({"RedrawMapSquare", "UpdateUnitSightAndContacts"}).empty());
        } else {
            const std::vector<GameCall> seq =
                calls_of({"RedrawMapSquare", "UpdateUnitSightAndContacts"});
            // At least two, not exactly two, as the sight update may add redraws of its own; the
            // first two calls and their order are what count.
            ASSERT_GE(seq.size(), 2u);
            EXPECT_EQ(seq[0], (GameCall{"RedrawMapSquare", {static_cast<uint32_t>(x), 20}}));
            EXPECT_EQ(
                seq[1],
                (GameCall{"UpdateUnitSightAndContacts",
                          {static_cast<uint32_t>(x), 20, kHuman, static_cast<uint32_t>(u), 1}}));
        }
    }
    g_silentUnitUpdates = 0;
}

TEST_F(UnitRecordsTest, AComputerUnitIsRedrawnOnlyWhenAllIsRevealed) {
    const int type = land_type();
    watch(FR_UpdateUnitSightAndContacts, {2, 2, 2, 2, 2});
    for (const int16_t reveal : {int16_t{0}, int16_t{1}}) {
        g_revealAll = reveal;
        forget_calls();
        // reveal serves as flag and as offset: the units stand at 20, 30 and 21, 30, and the sight
        // update is call 0 when nothing is revealed but call 1, after the redraw, when all is.
        const int16_t u = create(kNation, type, 20 + reveal, 30);
        // Its square first, before its sight (which redraws more when all is revealed).
        const std::vector<GameCall> seq =
            calls_of({"RedrawMapSquare", "UpdateUnitSightAndContacts"});
        ASSERT_GE(seq.size(), 1u + reveal);
        if (reveal != 0) {
            EXPECT_EQ(seq[0], (GameCall{"RedrawMapSquare", {21, 30}}));
        }
        EXPECT_EQ(seq[reveal], (GameCall{"UpdateUnitSightAndContacts",
                                         {static_cast<uint32_t>(20 + reveal), 30, kNation,
                                          static_cast<uint32_t>(u), 1}}));
        if (reveal == 0) {
            EXPECT_EQ(seq.size(), 1u) << "nothing redrawn for the computer";
        }
        EXPECT_EQ(calls_of({"ShowInstantAdvice"}).size(), 0u);
    }
}

TEST_F(UnitRecordsTest, TheHumanIsToldOncePerTurnThatNoSlotIsFree) {
    const int type = land_type();
    open_game_files();
    for (int i = 0; i < 127; ++i) place(kHuman, type, 10 + i % 50, 5 + i / 50);
    // Cleared after the slots are filled, so the next refusal is the first one to warn. That
    // warning sets the flag to 1, which keeps the second refusal quiet.
    g_unitLimitWarned = 0;
    EXPECT_EQ(create(kHuman, type, 70, 40), -1);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].text, leader_text(0x41EC));
    EXPECT_EQ(dialogs_[0].picture, 3);
    EXPECT_EQ(dialogs_[0].x, 80);
    EXPECT_EQ(dialogs_[0].y, 64);
    EXPECT_EQ(g_unitLimitWarned, 1);
    EXPECT_EQ(create(kHuman, type, 70, 40), -1);
    EXPECT_EQ(dialogs_.size(), 1u) << "told once in a turn";
    EXPECT_EQ(g_activeUnits[kHuman][type], 127);
}

TEST_F(UnitRecordsTest, DeletingFreesTheSlotCountsTheLossAndKeepsTheOtherBytes) {
    const int type = land_type();
    // Both units share a square, so its units-present bit may go only after the second deletion.
    // The flags 0x28 give the first deletion something to clear.
    const int16_t a = place(kNation, type, 40, 25, 0x28);
    const int16_t b = place(kNation, type, 40, 25);
    const UnitRecord r = g_units[kNation][a];
    r.gotoX() = 12;
    r.homeCity() = 3;
    // The first pass deletes a with counting off and the loss count stays 0; the second deletes b
    // with counting on and it becomes 1. Hence the expected loss equals counting in both passes.
    for (const int16_t counting : {int16_t{0}, int16_t{1}}) {
        g_countCasualties = counting;
        const int16_t u = counting == 0 ? a : b;
        call_c(kSite, DeleteUnit, int16_t{kNation}, u);
        EXPECT_EQ(g_units[kNation][u].type(), 0xFF);
        EXPECT_EQ(g_units[kNation][u].flags(), 0);
        EXPECT_EQ(g_unitsLost[kNation][type], counting);
    }
    EXPECT_EQ(g_activeUnits[kNation][type], 0);
    // r still views the freed slot a: the deletion changes type and flags but leaves the goto,
    // home city and position bytes as they were.
    EXPECT_EQ(r.gotoX(), 12);
    EXPECT_EQ(r.homeCity(), 3);
    EXPECT_EQ(r.x(), 40);
    EXPECT_EQ(occupancy(40, 25), kNation) << "owner kept, no units present";
    g_countCasualties = 0;
}

TEST_F(UnitRecordsTest, AShipSunkOnTheOceanTakesNineFollowersOfItsWalk) {
    // Type 23 is kept out here because the carrier has a test of its own below.
    const int transport = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kSea &&
               unit_value(t, UnitField::kCapacity) > 0 && t != 23;
    });
    const int type = land_type();
    ASSERT_GE(transport, 0);
    fill_terrain(60, 30, 62, 32, kOcean);
    const int16_t ship = place(kNation, transport, 61, 31);
    for (int i = 0; i < 11; ++i) place(kNation, type, 61, 31);
    const std::vector<int16_t> order = stack_order(kNation, ship);
    ASSERT_EQ(order.size(), 12u);
    call_c(kSite, DeleteUnit, int16_t{kNation}, ship);
    // The walk is the ship and 11 followers. Members 0 to 9, the ship and nine followers, are
    // gone; members 10 and 11 survive, linked to each other alone, and make the active count 2.
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(g_units[kNation][order[i]].type() == 0xFF, i < 10) << "member " << i;
    EXPECT_EQ(stack_order(kNation, order[10]), (std::vector<int16_t>{order[10], order[11]}));
    EXPECT_EQ(g_activeUnits[kNation][type], 2);

    // In a city on land the cargo stays.
    const int16_t docked = place(kNation, transport, 20, 20);
    // No ocean was laid at 20, 20, so the square is land; that is the difference from the sinking
    // above that spares this soldier.
    const int16_t soldier = place(kNation, type, 20, 20);
    call_c(kSite, DeleteUnit, int16_t{kNation}, docked);
    EXPECT_EQ(g_units[kNation][soldier].type(), type);
    EXPECT_EQ(stack_order(kNation, soldier), (std::vector<int16_t>{soldier}));
}

TEST_F(UnitRecordsTest, ACarrierSunkTakesItsPlanesAndItsCargo) {
    constexpr int kCarrier = 23;
    const int plane = first_type([](int t) { return unit_value(t, UnitField::kDomain) == kAir; });
    const int type = land_type();
    const int ship =
        first_type([](int t) { return t != 23 && unit_value(t, UnitField::kDomain) == kSea; });
    fill_terrain(40, 40, 41, 41, kOcean);
    const int16_t carrier = place(kNation, kCarrier, 40, 40);
    // Planes are placed both before and after the soldier and the escort, so the loss of p2 shows
    // that a ship in the stack does not end the sinking.
    const int16_t p1 = place(kNation, plane, 40, 40);
    const int16_t soldier = place(kNation, type, 40, 40);
    const int16_t escort = place(kNation, ship, 40, 40);
    const int16_t p2 = place(kNation, plane, 40, 40);
    call_c(kSite, DeleteUnit, int16_t{kNation}, carrier);
    EXPECT_EQ(g_units[kNation][p1].type(), 0xFF);
    EXPECT_EQ(g_units[kNation][p2].type(), 0xFF);
    // The soldier's fate follows the rules' data: it is lost if the carrier type has any capacity
    // for cargo, and otherwise stays.
    EXPECT_EQ(g_units[kNation][soldier].type(),
              unit_value(kCarrier, UnitField::kCapacity) > 0 ? 0xFF : type);
    EXPECT_EQ(g_units[kNation][escort].type(), ship) << "ships sail on";
    EXPECT_EQ(stack_order(kNation, escort), (std::vector<int16_t>{escort}));
}

TEST_F(UnitRecordsTest, ADeletedUnitsSquareIsRedrawnOnlyWhenTheHumanMaySeeIt) {
    const int type = land_type();
    struct Case {
        int nation;
        uint8_t seen_by;
        int16_t reveal, silent, mood;
        bool redrawn;
    };
    // Nation 4's unit is redrawn if the human's bit is in its seen-by byte (16 | 2 = 18) or all is
    // revealed. The human's own unit is redrawn unless updates are silent or the leader mood is
    // other than -1.
    const Case cases[] = {
        {kNation, 1 << kNation, 0, 0, -1, false},
        {kNation, (1 << kNation) | (1 << kHuman), 0, 0, -1, true},
        {kNation, 1 << kNation, 1, 0, -1, true},
        {kHuman, 1 << kHuman, 0, 0, -1, true},
        {kHuman, 1 << kHuman, 0, 1, -1, false},
        {kHuman, 1 << kHuman, 0, 0, 2, false},  // a leader audience on screen
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.nation << " " << int{c.seen_by} << " " << c.reveal
                                        << " " << c.silent << " " << c.mood);
        // Placed before the case's settings are made, as place() empties the call record: what is
        // recorded afterwards comes from DeleteUnit.
        const int16_t u = place(c.nation, type, 44, 44);
        g_units[c.nation][u].seenBy() = c.seen_by;
        g_revealAll = c.reveal;
        g_silentUnitUpdates = c.silent;
        g_leaderMood = c.mood;
        call_c(kSite, DeleteUnit, static_cast<int16_t>(c.nation), u);
        const std::vector<GameCall> want =
            c.redrawn ? std::vector<GameCall>{{"RedrawMapSquare", {44, 44}}}
                      : std::vector<GameCall>{};
        EXPECT_EQ(calls_of({"RedrawMapSquare"}), want);
        // Back to the plain state, so that the next case's place() does not run under this case's
        // settings.
        g_revealAll = 0;
        g_silentUnitUpdates = 0;
        g_leaderMood = -1;
    }
}

}  // namespace units_test_cpp
