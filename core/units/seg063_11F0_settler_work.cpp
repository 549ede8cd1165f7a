// The settlers' work orders inside the unit turn: irrigation, mines, roads
// and railroads, fortresses, pollution clean-up, founding and joining
// cities. An order lives in the unit's flags and its work counter; each turn
// it comes back, spends the unit's moves and counts one turn until the work
// is done.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/seg063_11F0_unit_turn.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace unit_rules;
using namespace unit_turn;

namespace seg063_11F0_settler_work_cpp {

constexpr int kWorkShare = 0x100 * 3;
using WorkMarks = Marks<FR_MoveZanUnits, kWorkShare>;

// The settlers' type.
constexpr int16_t kSettlers = 0;
// The orders' flags and what is cleared when an order ends.
constexpr uint8_t kRoadOrder = 0x02;
constexpr uint8_t kIrrigationOrder = 0x40;
constexpr uint8_t kMineOrder = 0x80;
// The orders share bits: a fortress, 0xC0, is irrigation and mine together, and clean-up, 0x82, is
// mine and road together. An order must be recognised by its whole combination, since a test of
// 0x80 alone also matches a fortress or clean-up order.
constexpr uint8_t kFortressOrder = 0xC0;
constexpr uint8_t kCleanUpOrder = 0x82;
// Each end mask is the complement of its order, so the AND in clear_flags drops both bits of a
// two-bit order and leaves the rest: 0xC0 gives 0x3F, 0x82 gives 0x7D.
constexpr uint8_t kEndIrrigation = 0xBF;
constexpr uint8_t kEndMine = 0x7F;
constexpr uint8_t kEndRoad = 0xFD;
constexpr uint8_t kEndFortress = 0x3F;
constexpr uint8_t kEndCleanUp = 0x7D;
// Improvement bits of a square.
constexpr int16_t kIrrigation = 0x02;
constexpr int16_t kMine = 0x04;
// Irrigation and mine bits together, used to wipe whichever of the two is present.
constexpr int16_t kFarmland = 0x06;
constexpr int16_t kRoad = 0x08;
constexpr int16_t kRailroad = 0x10;
constexpr int16_t kPollution = 0x40;
// The rule bit that allows irrigation; rule results.
constexpr int16_t kIrrigationRule = 0x02;
// A rule result of zero or more is the number of the terrain the work produces. Negative results
// build an improvement on the existing terrain, except this one, which refuses the work.
constexpr int16_t kForbidden = -1;
constexpr int16_t kNeedsWater = -2;
// The advances the orders need.
constexpr int16_t kBridgeBuilding = 19;
constexpr int16_t kConstruction = 45;
constexpr int16_t kRailroadAdvance = 49;
// The times: a road's factor, a railroad's, a fortress's addition, the
// clean-up, and the terrain-changing mine's second count.
constexpr int16_t kRoadFactor = 2;
constexpr int16_t kRailroadFactor = 4;
constexpr int16_t kFortressTime = 4;
constexpr int16_t kCleanUpTime = 4;
constexpr int16_t kTerrainMineTime = 6;
// Founding: the rows, and the size a city can grow to by joining.
constexpr int16_t kFirstCityRow = 2;
constexpr int16_t kLastCityRow = 47;
// Joining is tested before the increase, so a city of 9 becomes 10 and a city of 10 refuses.
constexpr int8_t kJoinLimit = 10;
constexpr int16_t kFoundedSize = 1;
// No village can appear on a square any more.
constexpr uint8_t kNoVillage = 0x01;
// The notes.
constexpr uint16_t kCleanUpNote = 0x460E;
constexpr uint16_t kRoadNote = 0x4617;
constexpr uint16_t kIrrigationNote = 0x4620;
constexpr uint16_t kNoIrrigationNote = 0x4629;
constexpr uint16_t kNoWaterNote = 0x462F;
constexpr uint16_t kMineNote = 0x4637;
constexpr uint16_t kNoMineNote = 0x4640;
constexpr uint16_t kCityNote = 0x4647;
constexpr uint16_t kCityFullNote = 0x4650;

// The square's terrain and improvements are read once, before the order runs, and are not
// refreshed when the order changes the square. The unit record is a view: writes through a copy of
// it reach the unit itself.
struct Work {
    UnitTurn &s;
    UnitRecord u;
    int16_t x;
    int16_t y;
    int16_t t;    // the terrain type
    int16_t imp;  // the improvement bits

    void centre(WorkMarks::Ordinal at) const {
        constexpr WorkMarks S{};
        S(at);
        call<EnsureSquareInMapView>(s.nation, x, y);
    }
    void redraw(WorkMarks::Ordinal at) const {
        constexpr WorkMarks S{};
        S(at);
        call<RedrawUnitSquareIfVisibleToHuman>(s.nation, s.slot);
    }
    void note(WorkMarks::Ordinal at, uint16_t label) const {
        constexpr WorkMarks S{};
        S(at);
        call<ShowErrorNote>(ds(label));
    }
    // The argument names the bits to keep, not the bits to clear.
    void clear_flags(uint8_t keep) const { u.flags() = u8(u.flags() & keep); }
    // The counter is one byte, and the unit step keeps an air unit's remaining range in the same
    // byte. A finished order sets it to zero, because a leftover count would shorten the next
    // work.
    void count() const { u.rangeOrWork() = u8(u.rangeOrWork() + 1); }
    int16_t counter() const { return u.rangeOrWork(); }
    // A terrain-changing work: the new terrain, no village, no farmland.
    void change_terrain(WorkMarks::Ordinal at, int16_t r) const {
        constexpr WorkMarks S{};
        S(at);
        // The terrain map is a layer of the screen buffer addressed by the map coordinates
        // themselves, so changing terrain means writing one pixel.
        call<SetScreenBufferPixel>(x, y, i16(r & 0xFF));
        g_tileVisibility[x][y] = u8(g_tileVisibility[x][y] | kNoVillage);
        call<ClearTileImprovementBits>(kFarmland, x, y);
    }
};

// Called again on each turn the order lasts. The conditions are tested afresh every time, so an
// order also ends when the square has changed since the last turn.
void irrigation(const Work &w) {
    constexpr WorkMarks S{};
    const UnitRecord u = w.u;
    S(10);
    if (u.type() != kSettlers || (g_gameRuleFlags & kIrrigationRule) == 0 ||
        (w.imp & kIrrigation) != 0) {
        w.centre(11);
        // Only the settlers' counter is reset. For another type the byte may hold something else,
        // such as an air unit's range, and an unsuitable key must not destroy it.
        if (u.type() != kSettlers) {
            w.note(12, kIrrigationNote);
        } else {
            u.rangeOrWork() = 0;
        }
        w.clear_flags(kEndIrrigation);
        return;
    }
    S(13);
    const TerrainImprovementRule rule = g_terrainImprovementRules[w.t];
    const int16_t r = rule.irrigationResult();
    if (r == kForbidden) {
        w.centre(14);
        w.note(15, kNoIrrigationNote);
        w.clear_flags(kEndIrrigation);
        return;
    }
    S(16);
    // Water is looked for only when the rule asks for it; other permitted results skip the search.
    if (r == kNeedsWater && call<HasAdjacentIrrigationWater>(w.x, w.y) == 0) {
        w.centre(17);
        w.note(18, kNoWaterNote);
        w.clear_flags(kEndIrrigation);
        return;
    }
    S(19);
    // The flag goes in before the redraw, so the unit is drawn with its order already in place.
    u.flags() = u8(u.flags() | kIrrigationOrder);
    w.redraw(20);
    S(21);
    // Working takes the whole turn. The goto and the last direction are dropped as well, so that
    // no earlier journey competes with the order.
    u.movesLeft() = 0;
    u.lastDirection() = kNoDirection;
    u.gotoX() = kNoGoto;
    w.count();
    S(22);
    // The turn that gives the order counts too. With a time of 3 and a counter starting at 0, the
    // third call reaches 3 and finishes.
    if (w.counter() < rule.irrigationTime()) return;
    // Forbidden was turned away above, so a negative result here means irrigation proper. Terrain
    // number 0 is a valid result and belongs to the other branch.
    if (r < 0) {
        S(23);
        // Irrigation and mine replace each other, so the old bit is removed before the new one is
        // set.
        call<ClearTileImprovementBits>(kMine, w.x, w.y);
        S(24);
        call<SetTileImprovementBits>(kIrrigation, w.x, w.y);
    } else {
        w.change_terrain(25, r);
    }
    w.redraw(26);
    S(27);
    // Both must be reset: a remaining flag would bring the order back next turn, and a remaining
    // count would carry over into another work.
    w.clear_flags(kEndIrrigation);
    u.rangeOrWork() = 0;
}

// Runs like irrigation, but without a rule bit to allow it and without the need for water.
void mine(const Work &w) {
    constexpr WorkMarks S{};
    const UnitRecord u = w.u;
    S(30);
    if (u.type() != kSettlers || (w.imp & kMine) != 0) {
        w.centre(31);
        if (u.type() != kSettlers) {
            w.note(32, kMineNote);
        } else {
            u.rangeOrWork() = 0;
        }
        w.clear_flags(kEndMine);
        return;
    }
    S(33);
    const TerrainImprovementRule rule = g_terrainImprovementRules[w.t];
    const int16_t r = rule.mineResult();
    if (r == kForbidden) {
        w.centre(34);
        w.note(35, kNoMineNote);
        w.clear_flags(kEndMine);
        return;
    }
    S(36);
    u.flags() = u8(u.flags() | kMineOrder);
    w.redraw(37);
    S(38);
    u.movesLeft() = 0;
    u.lastDirection() = kNoDirection;
    u.gotoX() = kNoGoto;
    w.count();
    S(39);
    if (w.counter() < rule.mineTime()) return;
    if (r < 0) {
        S(40);
        call<ClearTileImprovementBits>(kIrrigation, w.x, w.y);
        S(41);
        call<SetTileImprovementBits>(kMine, w.x, w.y);
    } else {
        // A mine that changes the terrain counts a second time in each turn once the mine time is
        // reached, and must also reach 6. With a mine time of 3 the counter goes 1, 2, then 3 and
        // 4, then 5 and 6, so the fourth call finishes. With a time of 6 or more the second test
        // passes at once.
        S(42);
        w.count();
        if (w.counter() < kTerrainMineTime) return;
        w.change_terrain(43, r);
    }
    w.redraw(44);
    S(45);
    w.clear_flags(kEndMine);
    u.rangeOrWork() = 0;
}

// One order serves both works: a bare square gets a road, and a square with a road gets a railroad
// if the nation knows the advance. Unlike irrigation and mines, it leaves the unit's goto alone.
void road(const Work &w) {
    constexpr WorkMarks S{};
    const UnitRecord u = w.u;
    const int16_t nation = w.s.nation;
    S(50);
    if (u.type() != kSettlers) {
        w.note(51, kRoadNote);
        return;
    }
    S(52);
    const bool has_road = (w.imp & kRoad) != 0;
    // Nothing is left to build when a road exists and the advance is lacking, or the square is a
    // city or already has a railroad, or when a railroad stands without a road bit. The advance is
    // asked for only where there is a road.
    if ((has_road && (call<PlayerKnowsAdvance>(nation, kRailroadAdvance) == 0 ||
                      (w.imp & (kSquareCity | kRailroad)) != 0)) ||
        (!has_road && (w.imp & kRailroad) != 0)) {
        S(53);
        w.clear_flags(kEndRoad);
        u.rangeOrWork() = 0;
        w.centre(54);
        return;
    }
    S(55);
    if (w.t == game_rules::kRiver && call<PlayerKnowsAdvance>(nation, kBridgeBuilding) == 0) {
        // A unit that holds the order already (its square became a river)
        // gives it up: the order's key would come back in every cycle
        // without input and without spending a move.
        if ((u.flags() & kRoadOrder) != 0) {
            S(56);
            w.clear_flags(kEndRoad);
            u.rangeOrWork() = 0;
        }
        return;
    }
    S(57);
    u.flags() = u8(u.flags() | kRoadOrder);
    u.movesLeft() = 0;
    w.redraw(58);
    S(59);
    w.count();
    // The factor follows from what the square held when the call began. Terrain with a move cost
    // of 2 takes 4 turns for a road and 8 for a railroad.
    const int16_t time =
        i16(g_terrainTypes[w.t].moveCost() * (has_road ? kRailroadFactor : kRoadFactor));
    S(60);
    if (time > w.counter()) return;
    S(61);
    // The railroad bit is added beside the road bit, which stays. The unit step looks for the road
    // bit on both squares before it considers a railroad.
    call<SetTileImprovementBits>(has_road ? kRailroad : kRoad, w.x, w.y);
    S(62);
    call<UpdateUnitSightAndContacts>(w.x, w.y, nation, w.s.slot, int16_t{1});
    S(63);
    w.clear_flags(kEndRoad);
    u.rangeOrWork() = 0;
}

void fortress(const Work &w) {
    constexpr WorkMarks S{};
    const UnitRecord u = w.u;
    S(70);
    // The advance and the square are checked every turn, so a fortress finished by another unit
    // ends this order too.
    if ((w.imp & (kSquareCity | kSquareFortress)) != 0 ||
        call<PlayerKnowsAdvance>(w.s.nation, kConstruction) == 0) {
        S(71);
        w.clear_flags(kEndFortress);
        u.rangeOrWork() = 0;
        w.centre(72);
        return;
    }
    S(73);
    u.flags() = u8(u.flags() | kFortressOrder);
    u.movesLeft() = 0;
    w.redraw(74);
    S(75);
    w.count();
    // The terrain's move cost is added here, not multiplied as for roads: a cost of 1 gives 5
    // turns, a cost of 3 gives 7.
    if (w.counter() < g_terrainTypes[w.t].moveCost() + kFortressTime) return;
    S(76);
    call<SetTileImprovementBits>(kSquareFortress, w.x, w.y);
    S(77);
    call<UpdateUnitSightAndContacts>(w.x, w.y, w.s.nation, w.s.slot, int16_t{1});
    S(78);
    w.clear_flags(kEndFortress);
    u.rangeOrWork() = 0;
}

void clean_up(const Work &w) {
    constexpr WorkMarks S{};
    const UnitRecord u = w.u;
    S(80);
    if (u.type() != kSettlers) {
        w.note(81, kCleanUpNote);
        return;
    }
    S(82);
    // This also ends the order when another unit has cleaned the square in the meantime.
    if ((w.imp & kPollution) == 0) {
        w.clear_flags(kEndCleanUp);
        u.rangeOrWork() = 0;
        w.centre(83);
        return;
    }
    S(84);
    u.flags() = u8(u.flags() | kCleanUpOrder);
    w.redraw(85);
    S(86);
    u.movesLeft() = 0;
    u.lastDirection() = kNoDirection;
    u.gotoX() = kNoGoto;
    w.count();
    S(87);
    // The time is the same on every terrain: four calls from a counter of 0.
    if (w.counter() < kCleanUpTime) return;
    S(88);
    call<ClearTileImprovementBits>(kPollution, w.x, w.y);
    S(89);
    call<SyncKnownTileImprovements>(w.x, w.y);
    S(90);
    // The pollution bit was checked at the top and has just been cleared, so the world count falls
    // once for each cleaned square.
    g_pollutedTileCount = i16(g_pollutedTileCount - 1);
    w.redraw(91);
    S(92);
    w.clear_flags(kEndCleanUp);
    u.rangeOrWork() = 0;
}

// Joining and founding happen at once, so this order uses neither a flag nor the work counter.
void city(const Work &w) {
    constexpr WorkMarks S{};
    const UnitRecord u = w.u;
    const int16_t nation = w.s.nation;
    S(100);
    if (u.type() != kSettlers) {
        w.note(101, kCityNote);
        return;
    }
    S(102);
    // On ocean or outside rows 2 to 47 the key does nothing: no note, and the unit keeps its
    // moves.
    if (w.t == kOcean || w.y < kFirstCityRow || w.y > kLastCityRow) return;
    S(103);
    call<SetGrPort>(g_mapOffscreenPort.addr);
    S(104);
    if ((w.imp & kSquareCity) != 0) {
        S(105);
        const int16_t c = call<CityAt>(w.x, w.y);
        if (c == kNone) return;
        const CityRecord rec = g_cities[c];
        S(106);
        // The city grows before the unit is deleted, and the unit's record is written for the last
        // time before DeleteUnit gives up the slot.
        if (rec.size() < kJoinLimit) {
            rec.size() = i8(rec.size() + 1);
            u.movesLeft() = 0;
            S(107);
            call<DeleteUnit>(nation, w.s.slot);
            w.redraw(108);
        } else {
            w.note(109, kCityFullNote);
        }
        return;
    }
    S(110);
    // The moves are spent before the attempt, so a founding that fails still costs the turn. The
    // unit is used up only when a city results.
    u.movesLeft() = 0;
    S(111);
    const int16_t r = call<FoundCity>(nation, w.s.direction, w.x, w.y, kFoundedSize);
    S(112);
    if (r != kNone) {
        S(113);
        call<DeleteUnit>(nation, w.s.slot);
        w.redraw(114);
    }
}

}  // namespace seg063_11F0_settler_work_cpp

namespace unit_turn {

// Reads the square under the unit and hands the key to its order. A key that is not an order
// leaves the unit unchanged.
void unit_turn_settler_work(FrameGuard &, UnitTurn &s) {
    using namespace seg063_11F0_settler_work_cpp;
    constexpr WorkMarks S{};
    const UnitRecord u = s.unit();
    const int16_t x = u.x();
    const int16_t y = u.y();
    S(1);
    const int16_t t = call<GetTerrainType>(x, y);
    S(2);
    const int16_t imp = call<GetTileImprovements>(x, y);
    const Work w{s, u, x, y, t, imp};
    switch (s.key) {
        case 'i':
            irrigation(w);
            break;
        case 'm':
            mine(w);
            break;
        case 'r':
            road(w);
            break;
        case 'f':
            fortress(w);
            break;
        case 'p':
            clean_up(w);
            break;
        case 'b':
            city(w);
            break;
        default:
            break;
    }
}

}  // namespace unit_turn
