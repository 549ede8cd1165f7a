// One step of a unit in a direction inside the unit turn: the barbarians'
// spoiling of farmland, zones of control, diplomats and caravans at cities,
// boarding ships, attacks, the units that may not enter a square, the move's
// cost in thirds with the random failure on rough terrain, the computer
// player's restraints, territory and treaties, who sees the unit, and the
// move itself with its cargo, a captured city, the new sight and a village.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/seg063_11F0_unit_turn.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace unit_rules;
using namespace unit_turn;

namespace seg063_11F0_unit_step_cpp {

constexpr int kStepShare = 0x100 * 2;
using StepMarks = Marks<FR_MoveZanUnits, kStepShare>;

// The unit types the step treats apart.
constexpr int16_t kTypeSettlersKin = 3;
constexpr int16_t kTypeLandedKin = 7;
constexpr int16_t kTypeFighter = 14;
constexpr int16_t kTypeCaravan = 27;
// Types up to this number obey zones of control and raise the treaty question on foreign land.
// Higher ones, such as the caravan at 27, do neither.
constexpr int16_t kLastZocType = 25;
// Improvement bits of a square.
constexpr int16_t kIrrigation = 0x02;
constexpr int16_t kFarmland = 0x06;
constexpr int16_t kRoad = 0x08;
constexpr int16_t kRailroad = 0x10;
// Differs from the next mask only by bit 0x01; both cover irrigation, mine and road.
constexpr int16_t kWorked = 0x0F;
constexpr int16_t kMarked = 0x0E;
// A city's walls in its improvement bits; a city's production of a wonder.
constexpr uint32_t kCityWalls = 0x80;
// Wonders are the productions at this number or below, so the comparison is "less or equal".
constexpr int8_t kFirstWonder = -25;
constexpr uint8_t kCityAttacked = 0x10;
// The caravan: its home within this distance and body moves in freely; the
// dialog's second choice and its greying.
constexpr int16_t kTradeReach = 9;
// Stands for the distance of a caravan without a home. It only has to be larger than the trade
// reach.
constexpr int16_t kNoDistance = 999;
constexpr int16_t kHelpWonder = 2;
constexpr int16_t kOpenRoute = 1;
constexpr int16_t kSecondChoiceGreyed = 2;
constexpr int16_t kShieldsPerCost = 10;
// Notes and texts.
constexpr uint16_t kZocNote = 0x4658;
constexpr uint16_t kCaravanQuestion = 0x465C;
constexpr uint16_t kCaravanWonder = 0x4688;
constexpr uint16_t kFromShipNote = 0x469C;
constexpr uint16_t kAirDefenderNote = 0x46A3;
constexpr uint16_t kWeakAttackA = 0x46AB;
constexpr uint16_t kWeakAttackB = 0x46B6;
constexpr uint16_t kForeignCityNote = 0x46D1;
constexpr int16_t kDialogX = 100;
constexpr int16_t kDialogY = 80;
constexpr int16_t kWeakDialogY = 16;
constexpr int16_t kDecimal = 10;
// The zone of control's sound.
constexpr int16_t kZocSound = 37;
// The option bits: notes shown, every move shown.
constexpr uint16_t kOptionNotes = 0x01;
constexpr uint16_t kOptionShowMoves = 0x20;
// Waits after a move is drawn.
constexpr int16_t kSeenDelay = 30;
constexpr int16_t kDrawnDelay = 10;
// The human's weak attack: thirds at or below this are asked about.
constexpr int8_t kWeakAttack = 2;
// The computer's restraints: its units on the square before a back-step,
// and the stack a unit does not join.
constexpr int16_t kStackUnitsStat = 2;
constexpr int16_t kBackStepStack = 3;
constexpr int16_t kFullStack = 4;
constexpr int16_t kFullStackSpent = 2;
constexpr int16_t kOppositeSteps = 4;
// The territory layer and its nations.
constexpr int16_t kSiteLayer = 80;
constexpr int16_t kFirstSite = 1;
constexpr int16_t kLastSite = 7;
constexpr uint16_t kPeace = 0x02;
constexpr uint16_t kEmbassy = 0x40;
// An air unit's order to fly back.
constexpr uint8_t kFlyingBack = 0x02;
// The cargo walk's limit.
constexpr int16_t kCargoWalk = 20;
// The village's mark: no village there any more.
constexpr uint8_t kNoVillage = 0x01;

// There are eight directions round the unit, so opposite ones are four apart: 1 and 5 are, 1 and 4
// are not. The caller must rule out kNoDirection first.
bool opposite(int16_t a, int16_t b) {
    return a - b == kOppositeSteps || b - a == kOppositeSteps;
}

// The barbarians' sight rule: a barbarian unit on land near the human's
// cities that the human has seen the square of is seen by all who see the
// square. No city anywhere: no owner, nobody sees it this way.
void barbarian_seen(const UnitRecord &u, int16_t x, int16_t y, StepMarks::Ordinal at) {
    constexpr StepMarks S{};
    const uint8_t hb = nation_bit(g_humanPlayer.get());
    S(at);
    // The search for the nearest city runs only when its answer could change something: the human
    // knows the square and does not see the unit yet.
    if ((g_tileVisibility[x][y] & hb) != 0 && (u.seenBy() & hb) == 0) {
        const int16_t c = call<FindNearestCity>(x, y);
        if (c != kNone && g_cities[c].owner() == g_humanPlayer)
            u.seenBy() = u8(u.seenBy() | g_tileVisibility[x][y]);
    }
}

}  // namespace seg063_11F0_unit_step_cpp

namespace unit_turn {

// Checks come first, then payment, then the move. True means the unit now stands on the target.
// False covers everything else: a refusal, an attack, a spent turn, or a unit that no longer
// exists, so the caller must not assume that the slot is still in use. Returns after section 5
// leave the cost paid although the unit has not moved.
bool unit_turn_step(FrameGuard &, UnitTurn &s) {
    using namespace seg063_11F0_unit_step_cpp;
    constexpr StepMarks S{};
    const int16_t nation = s.nation;
    const int16_t slot = s.slot;
    const int16_t d = s.direction;
    const UnitRecord u = s.unit();
    const int16_t type = u.type();
    const UnitTypeRecord kind = g_unitTypes[type];
    const int16_t domain = kind.domain();
    const int16_t x = u.x();
    const int16_t y = u.y();
    const int16_t human = g_humanPlayer;
    const uint8_t hb = nation_bit(human);
    // Refusal costs no moves but drops the goto, which would otherwise try the same impossible
    // step again.
    auto refused = [&] {
        u.gotoX() = kNoGoto;
        return false;
    };
    // Ends the unit's turn where it stands; the goto is left as it is.
    auto stopped = [&] {
        u.movesLeft() = 0;
        return false;
    };

    // 1. Barbarians spoil the human's farmland they stand on.
    S(1);
    // Spoiling takes the place of the step and uses the whole turn. The unit can move on the next
    // turn, once the bits are gone and this test fails.
    if (nation == kBarbarians && type != kTypeDiplomat && type != kTypeSettlersKin &&
        type != kTypeLandedKin) {
        S(2);
        const int16_t imp0 = call<GetTileImprovements>(x, y);
        if ((imp0 & kFarmland) != 0 && (imp0 & kSquareCity) == 0) {
            S(3);
            const int16_t c = call<FindNearestCity>(x, y);
            S(4);
            if (c != kNone && g_cities[c].owner() == human) {
                S(5);
                call<ClearTileImprovementBits>(kFarmland, x, y);
                S(6);
                // The human's known map and the screen are updated only if the human knows the
                // square; otherwise the change would be given away.
                if ((g_tileVisibility[x][y] & hb) != 0) {
                    S(7);
                    call<SyncKnownTileImprovements>(x, y);
                    S(8);
                    call<RedrawMapSquare>(x, y);
                }
                S(9);
                return stopped();
            }
        }
    }

    // 2. The target.
    S(10);
    // The map is round from west to east and bounded north and south, so x wraps while y is held.
    // A step from row 0 to row -1 gives row 0 again.
    const int16_t tu = call<WrapMapX>(i16(x + g_dirDX[d]));
    S(11);
    const int16_t tv = call<ClampInt>(i16(y + g_dirDY[d]), int16_t{0}, i16(kMapHeight - 1));
    S(12);
    const int16_t t0 = call<GetTerrainType>(x, y);
    S(13);
    const int16_t t1 = call<GetTerrainType>(tu, tv);
    S(14);
    const int16_t imp1 = call<GetTileImprovements>(tu, tv);
    S(15);
    // The slot alone does not identify the unit: its nation is read from g_foundUnitZan2, which is
    // meaningful here only when occ is not kNone.
    const int16_t occ = call<FindUnitAtTile>(tu, tv);

    bool boarding = false;
    // 3. Land units.
    if (domain == kLand) {
        S(16);
        // The step is refused only from one controlled square to another. An occupied target is
        // exempt, because it means joining one's own stack or attacking, and so is a landing from
        // a ship. The mark sits inside the condition to stay between the two calls without losing
        // the short circuit.
        if (occ == kNone && call<IsSquareInForeignZOC>(nation, x, y) != 0 &&
            (S(17), call<IsSquareInForeignZOC>(nation, tu, tv) != 0) && type <= kLastZocType &&
            t0 != kOcean) {
            S(18);
            if (nation == human) call<PlaySoundEffect>(kZocSound, int16_t{1});
            S(19);
            if ((g_gameOptions & kOptionNotes) != 0) call<ShowErrorNote>(ds(kZocNote));
            return refused();
        }
        S(20);
        if (type == kTypeDiplomat || type == kTypeCaravan) {
            S(21);
            const int16_t c = call<FindCityAt>(tu, tv);
            if (c == kNone) {
                S(22);
                // With no city on the target, a diplomat tries to bribe the foreign unit there.
                // The step is not ended here but goes on to section 4.
                if (type == kTypeDiplomat && occ != kNone && g_foundUnitZan2 != nation) {
                    S(23);
                    call<DiplomatBribeUnit>(g_foundUnitZan2.get(), occ, nation);
                    u.gotoX() = kNoGoto;
                }
            } else {
                const CityRecord city = g_cities[c];
                const int16_t owner = city.owner();
                S(24);
                // Neither a diplomat nor a caravan can enter a foreign city straight from a ship.
                if (owner != nation && t0 == kOcean) return false;
                S(25);
                if (type == kTypeDiplomat && owner != nation) {
                    if (owner == human) {
                        S(26);
                        // The human is made to see the diplomat first, so that the approach to the
                        // city can be shown before its effects.
                        u.seenBy() = u8(u.seenBy() | hb);
                        S(27);
                        call<EnsureSquareInMapView>(human, x, y);
                        S(28);
                        call<DelayTimerTicks>(kSeenDelay);
                        S(29);
                        call<AnimateUnitMove>(nation, slot, d);
                    }
                    S(30);
                    // The diplomat may be used up inside the call, so its record is not touched
                    // afterwards.
                    call<DiplomatEntersCity>(c, nation, slot);
                    return false;
                }
                if (type == kTypeCaravan) {
                    // A caravan without a home city counts as far away.
                    const uint8_t home = u.homeCity();
                    const bool wonder = city.production() <= kFirstWonder;
                    int16_t distance = kNoDistance;
                    // A caravan moves in without questions only if the city is its own nation's,
                    // builds no wonder, and lies within 9 squares of its home on the same body. An
                    // own city 12 squares away asks, and so does one 5 squares away on another
                    // body.
                    bool dialog = owner != nation || wonder;
                    if (home == kNoHome) {
                        dialog = true;
                    } else {
                        const CityRecord hc = g_cities[home];
                        S(31);
                        // MapDistance takes both x values first and then both y values, not two
                        // coordinate pairs.
                        distance = call<MapDistance>(tu, int16_t{hc.x()}, tv, int16_t{hc.y()});
                        S(32);
                        if (!dialog && (distance > kTradeReach ||
                                        call<GetBodyId>(int16_t{hc.x()}, int16_t{hc.y()}) !=
                                            call<GetBodyId>(tu, tv)))
                            dialog = true;
                    }
                    if (dialog) {
                        S(33);
                        call<rt_strcpy>(g_messageText.addr, ds(kCaravanQuestion));
                        S(34);
                        if (owner == nation && wonder) {
                            S(35);
                            call<rt_strcat>(g_messageText.addr, ds(kCaravanWonder));
                            S(36);
                            if (distance <= kTradeReach) g_menuDisabledMask = kSecondChoiceGreyed;
                        }
                        // In a foreign city no dialog appears, and this preset leads straight to
                        // the trade route. In an own city the player's answer replaces it, and an
                        // answer that is neither 1 nor 2 lets the caravan go on into the city.
                        int16_t ch = kOpenRoute;
                        if (owner == nation) {
                            S(37);
                            ch = call<ShowTextDialog>(g_messageText.addr, kDialogX, kDialogY);
                            S(38);
                            if (ch == kHelpWonder) {
                                // Each point of the caravan's cost is worth 10 shields: a cost of
                                // 5 adds 50. The shields are credited before the unit is deleted.
                                city.shieldStock() =
                                    i16(city.shieldStock() + kind.cost() * kShieldsPerCost);
                                S(39);
                                call<DeleteUnit>(nation, slot);
                                return false;
                            }
                        }
                        if (ch == kOpenRoute) {
                            S(40);
                            // A nonzero result ends the step. On zero the caravan continues as an
                            // ordinary unit under the rules below.
                            if (call<EstablishTradeRoute>(nation, slot, c) != 0) return false;
                        }
                    }
                }
            }
        }
    }

    // 4. Boarding, attacks and restrictions.
    S(41);
    // A land unit goes onto the ocean only to join its own nation's stack with at least one free
    // cargo space. Without that the step ends with moves and goto unchanged.
    if (t1 == kOcean && domain == kLand) {
        S(42);
        if (occ != kNone && g_foundUnitZan2 == nation &&
            call<GetStackFreeCargoSpace>(nation, occ) >= 1) {
            S(43);
            u.flags() = u8((u.flags() | kSentry) & ~(kFortifying | kFortified));
            // Exactly one full move passes the test for zero moves in section 5 and skips the
            // random failure there, so even a nearly spent unit gets aboard.
            u.movesLeft() = kThirds;
            boarding = true;
        } else {
            return false;
        }
    }
    if (!boarding) {
        S(44);
        if (occ != kNone && g_foundUnitZan2 != nation) {
            S(45);
            if (domain == kLand && t0 == kOcean) {
                S(46);
                call<ShowErrorNote>(ds(kFromShipNote));
                return refused();
            }
            S(47);
            // Three kinds do not attack: a submarine against a target that is not ocean, a
            // computer unit without attack strength, and a diplomat.
            if (!((t1 == kOcean || type != kTypeSubmarine) &&
                  (nation == human || kind.attack() != 0) && type != kTypeDiplomat))
                return false;
            S(48);
            const int16_t dn = g_foundUnitZan2;
            // Outside a city an air unit can be attacked only by a fighter. In a city the
            // restriction does not apply.
            if (g_unitTypes[g_units[dn][occ].type()].domain() == kAir &&
                (imp1 & kSquareCity) == 0 && type != kTypeFighter) {
                S(49);
                call<ShowErrorNote>(ds(kAirDefenderNote));
                return refused();
            }
            S(50);
            // The human is warned at 2 thirds or less and may call off the attack. The computer
            // still attacks with 2 thirds but holds back with 1 or 0.
            if (u.movesLeft() <= kWeakAttack) {
                if (nation == human) {
                    S(51);
                    call<rt_strcpy>(g_messageText.addr, ds(kWeakAttackA));
                    S(52);
                    call<rt_itoa>(int16_t{u.movesLeft()}, g_numberTextBuffer.addr, kDecimal);
                    S(53);
                    call<rt_strcat>(g_messageText.addr, g_numberTextBuffer.addr);
                    S(54);
                    call<rt_strcat>(g_messageText.addr, ds(kWeakAttackB));
                    S(55);
                    if (call<ShowTextDialog>(g_messageText.addr, kDialogX, kWeakDialogY) != 1)
                        return refused();
                } else if (u.movesLeft() < kWeakAttack) {
                    return false;
                }
            }
            S(56);
            if (g_foundUnitZan2 == human) call<EnsureSquareInMapView>(human, tu, tv);
            S(57);
            // The unit found on the square need not be the one that fights: the strongest defender
            // of its stack is chosen.
            const int16_t def = call<FindBestDefenderInStack>(g_foundUnitZan2.get(), occ);
            S(58);
            // Casualties are counted only when the human takes part. The switch covers this one
            // combat and is reset right after it, before any return.
            if (nation == human || g_foundUnitZan2 == human) g_countCasualties = 1;
            S(59);
            const int16_t r =
                call<ResolveCombat>(nation, slot, g_foundUnitZan2.get(), def, int16_t{1});
            S(60);
            u.gotoX() = kNoGoto;
            g_countCasualties = 0;
            S(61);
            // This result ends the step before the attack is charged, so the unit keeps its moves.
            if (r == -1) return false;
            S(62);
            // The type is read again from the record because the local copy still holds the value
            // from before the combat. A free slot means that the attacker was lost.
            if (u.type() == kFreeSlot) return stopped();
            S(63);
            // An attack costs one full move, held at zero if less is left. A bomber gives up
            // everything it has.
            u.movesLeft() = i8(u.movesLeft() - kThirds < 0 ? 0 : u.movesLeft() - kThirds);
            if (type == kTypeBomber) u.movesLeft() = 0;
            S(64);
            if ((imp1 & kSquareCity) != 0) {
                S(65);
                const int16_t c = call<FindCityAt>(tu, tv);
                if (c != kNone) {
                    const CityRecord city = g_cities[c];
                    S(66);
                    if (city.owner() != human) city.status() = u8(city.status() | kCityAttacked);
                    S(67);
                    // A surviving attacker costs a city without walls one point of size, unless it
                    // attacked from the ocean. At difficulty 0 the human's cities are spared.
                    if (u.type() != kFreeSlot && (city.improvements() & kCityWalls) == 0 &&
                        t0 != kOcean) {
                        S(68);
                        if (!(g_difficultyLevel == 0 && g_foundUnitZan2 == human))
                            city.size() = i8(city.size() - 1);
                        S(69);
                        // A city of size 1 falls to 0 here and is destroyed by the attack itself,
                        // without being captured.
                        if (city.size() == 0) {
                            S(70);
                            call<DestroyCity>(c, tu, tv);
                            S(71);
                            call<CheckZanoviaDestroyed>(g_foundUnitZan2.get(), nation);
                            S(72);
                            if (nation == human) {
                                // Defenders may be left on the square after their city is gone.
                                // The one found there is marked as seen by the human who attacked.
                                const int16_t left = call<FindUnitAtTile>(tu, tv);
                                if (left != kNone) {
                                    const UnitRecord lu = g_units[g_foundUnitZan][left];
                                    lu.seenBy() = u8(lu.seenBy() | hb);
                                }
                            }
                        }
                    }
                    S(73);
                    if (nation == human || g_foundUnitZan2 == human || g_revealAll != 0) {
                        city.knownSize() = u8(city.size());
                        S(74);
                        call<RedrawMapSquare>(tu, tv);
                    }
                    S(75);
                    // When no unit is left in a computer player's city, its production is
                    // reconsidered, for the body of land the city stands on.
                    if (call<GetTileUnitZan>(tu, tv) == kNone && g_foundUnitZan2 != human) {
                        S(76);
                        call<AIReconsiderCityProduction>(g_foundUnitZan2.get(),
                                                         call<GetBodyId>(tu, tv));
                    }
                }
            }
            // A won attack does not carry the unit onto the square. It has to step in with another
            // move.
            return false;
        }
        S(77);
        // Ships enter land only where there is a city.
        if (domain == kSea && (imp1 & kSquareCity) == 0 && t1 != kOcean) return refused();
        S(78);
        // Ships and aircraft cannot take a foreign city even when it is empty; that is left to
        // land units.
        if ((domain == kSea || domain == kAir) && (imp1 & kSquareCity) != 0 &&
            call<GetTileOwner>(tu, tv) != nation) {
            if (type == kTypeNuclear) {
                S(79);
                // The unit is removed before the strike, which then needs only the nation and the
                // target.
                call<DeleteUnit>(nation, slot);
                S(80);
                call<NuclearStrike>(nation, tu, tv);
                return false;
            }
            S(81);
            call<ShowErrorNote>(ds(kForeignCityNote));
            return refused();
        }
    }

    // 5. The move's cost.
    S(82);
    if (u.movesLeft() == 0) return false;
    // Sea and air units pay this flat price whatever the square. Only land units look at roads and
    // terrain.
    int16_t cost = kThirds;
    if (domain == kLand) {
        S(83);
        const int16_t imp0 = call<GetTileImprovements>(x, y);
        if ((imp1 & imp0 & kRoad) != 0) {
            cost = 1;
            // Free railroad travel is for the human moving by hand. A goto and the computer's
            // units pay one third, as on a road.
            if ((imp0 & kRailroad) != 0 && nation == human && u.gotoX() == kNoGoto) cost = 0;
        } else {
            const int16_t m = g_terrainTypes[t1].moveCost();
            S(84);
            // A unit with exactly one full move enters any terrain. Otherwise the dice decide:
            // with kThirds at 3 and a move cost of 2 the draw is 0 to 5, and a unit with 1 third
            // left fails on 2 to 5. Failing costs the rest of the turn.
            if (u.movesLeft() != kThirds) {
                S(85);
                const int16_t r = call<RandomBelow>(i16(m * kThirds));
                if (r > u.movesLeft()) return stopped();
            }
            cost = i16(m * kThirds);
        }
    }
    S(86);
    // The excess is forgiven: a unit with 3 thirds entering terrain that costs 9 ends at 0, not at
    // -6.
    u.movesLeft() = i8(u.movesLeft() - cost < 0 ? 0 : u.movesLeft() - cost);

    // 6. The computer player's restraints.
    if (nation != human) {
        S(87);
        // This keeps computer units from walking to and fro. A unit about to undo its last step
        // stops for the turn, unless its stack has 3 units or more. The direction is forgotten, so
        // the same step is allowed next turn.
        if (u.lastDirection() != kNoDirection && opposite(d, int16_t{u.lastDirection()}) &&
            call<SumStackStat>(nation, slot, kStackUnitsStat) < kBackStepStack) {
            S(88);
            u.lastDirection() = kNoDirection;
            u.gotoX() = kNoGoto;
            return stopped();
        }
        S(89);
        u.lastDirection() = u8(d);
        S(90);
        // In the open, computer units do not pile up. A unit that can move on joins fewer than 4
        // others, and one whose moves end here fewer than 2, which is why the cost must already be
        // paid. Cities are exempt, and so are air units whose range counter is 0.
        if (occ != kNone && g_foundUnitZan2 == nation && (imp1 & kSquareCity) == 0 &&
            (domain == kLand || (domain == kAir && u.rangeOrWork() != 0))) {
            S(91);
            if (call<SumStackStat>(nation, occ, kStackUnitsStat) >=
                (u.movesLeft() == 0 ? kFullStackSpent : kFullStack))
                return false;
        }
    }

    // 7. Territory.
    S(92);
    // Territory lies in the same buffer as the terrain, 80 columns further right. Values outside 1
    // to 7 mean that no nation claims the square.
    const int16_t site = call<GetScreenBufferPixel>(i16(tu + kSiteLayer), tv);
    const bool foreign_site = site >= kFirstSite && site <= kLastSite;
    if (foreign_site) {
        // Only a land unit stepping from land onto another nation's improved square raises the
        // treaty, and only when the human is one of the two sides. A square already held by a unit
        // of the mover's own nation does not count.
        S(93);
        if (t1 != kOcean && t0 != kOcean && type <= kLastZocType && (imp1 & kWorked) != 0 &&
            site != nation && (nation == human || site == human) && domain == kLand &&
            call<GetTileUnitZan>(tu, tv) != nation) {
            if (nation == human) {
                S(94);
                // The goto is dropped before the question, so that a refused breach is not asked
                // again by the same journey.
                u.gotoX() = kNoGoto;
                S(95);
                if (call<ConfirmBreakPeaceTreaty>(site) == -1) return false;
                S(96);
                call<ClearMutualDiplomacyFlag>(nation, site, int16_t{kPeace});
            } else {
                S(97);
                // The computer does not break a peace with the human here: the unit stops for the
                // turn instead.
                if ((g_diplomacyStatus[site][nation] & kPeace) != 0) return stopped();
            }
        }
        S(98);
        if (site != nation && (call<GetTileImprovements>(tu, tv) & kMarked) != 0)
            u.seenBy() = u8(u.seenBy() | nation_bit(site));
    }

    // 8. Being seen.
    S(99);
    const int16_t o = call<GetTileOwner>(tu, tv);
    if (nation == kBarbarians && t1 != kOcean) barbarian_seen(u, x, y, 100);
    S(101);
    // The human sees a unit enter a foreign city on a known square if there is an embassy with the
    // mover or with the city's owner.
    if ((imp1 & kSquareCity) != 0 && o != nation && (g_tileVisibility[tu][tv] & hb) != 0 &&
        ((g_diplomacyStatus[human][nation] & kEmbassy) != 0 ||
         (g_diplomacyStatus[human][o] & kEmbassy) != 0))
        u.seenBy() = u8(u.seenBy() | hb);
    S(102);
    if (t1 == kOcean && (imp1 & kIrrigation) != 0) u.seenBy() = u8(u.seenBy() | nation_bit(o));
    S(103);
    // The move is shown before the unit changes squares, because the animation starts from its old
    // position. The sight bits gathered so far serve this decision and are wiped once the unit has
    // moved.
    if ((u.seenBy() & hb) != 0 || nation == human || (nation != kBarbarians && g_revealAll != 0)) {
        if ((g_gameOptions & kOptionShowMoves) != 0 || nation == human) {
            S(104);
            call<EnsureSquareInMapView>(human, tu, tv);
            S(105);
            call<AnimateUnitMove>(nation, slot, d);
        } else {
            S(106);
            call<RestoreBlockXY>(x, y);
        }
    }

    // 9. The move.
    S(107);
    // The link to the next unit has to be saved now: leaving the stack changes it, and the cargo
    // is found through it further down.
    const uint8_t old_next = u.nextInStack();
    S(108);
    // The unit leaves the old stack under its old coordinates, joins the new one, and only then
    // has its position changed. Writing x and y alone would leave the stacks wrong.
    call<RemoveUnitFromTile>(nation, slot, x, y);
    S(109);
    call<AddUnitToTile>(nation, slot, tu, tv);
    S(110);
    u.x() = u8(tu);
    u.y() = u8(tv);
    // Sight from the old square no longer counts. Who sees the unit on the new square is worked
    // out afresh below.
    u.seenBy() = 0;
    S(111);
    if (nation != human && domain != kAir) u.flags() = u8(u.flags() & kKeptWhenWoken);
    S(112);
    // Entering another nation's territory wipes its claim to this one square.
    if (foreign_site && site != nation)
        call<SetScreenBufferPixel>(i16(tu + kSiteLayer), tv, int16_t{0});
    S(113);
    // At the goal the journey is over. A computer unit also ends its turn, while the human's keeps
    // its remaining moves.
    if (u.gotoX() == tu && u.gotoY() == tv) {
        u.lastDirection() = kNoDirection;
        u.gotoX() = kNoGoto;
        if (nation != human) u.movesLeft() = 0;
    }
    S(114);
    // Coming ashore uses up the turn, and so does a ship's entry into a port, since only air units
    // are excepted.
    if (t0 == kOcean && t1 != kOcean && domain != kAir) u.movesLeft() = 0;
    // The cargo: the units of the old square the carrier takes along.
    S(115);
    // A carrier is tested by type because it has no land capacity, and it is that zero that marks
    // the carrying of aircraft in the loop below.
    if ((kind.capacity() != 0 || type == kTypeCarrier) && old_next != kNoLink) {
        int16_t carried = 0;
        uint8_t f = old_next;
        for (int16_t n = 0; n < kCargoWalk; ++n) {
            const UnitRecord cargo = g_units[nation][f];
            S(116);
            // Read before the unit is moved, since joining the new stack changes its link.
            const uint8_t next = cargo.nextInStack();
            const UnitTypeRecord ct = g_unitTypes[cargo.type()];
            const uint8_t cf = cargo.flags();
            const bool fits = (ct.domain() == kLand && kind.capacity() != 0) ||
                              (ct.domain() == kAir && kind.capacity() == 0);
            // On the ocean all suitable cargo must come along. In port only units on sentry do,
            // and for the computer also those that are not fortified or fortifying.
            if (fits && ((cf & kSentry) != 0 || t0 == kOcean ||
                         (nation != human && (cf & (kFortifying | kFortified)) == 0))) {
                S(117);
                call<RemoveUnitFromTile>(nation, int16_t{f}, x, y);
                S(118);
                call<AddUnitToTile>(nation, int16_t{f}, tu, tv);
                S(119);
                cargo.x() = u8(tu);
                cargo.y() = u8(tv);
                cargo.seenBy() = 0;
                cargo.lastDirection() = kNoDirection;
                if (kind.capacity() != 0) cargo.flags() = u8(cargo.flags() | kSentry);
                // An aircraft carried along starts from its full range less one turn: a range of 2
                // gives 1.
                if (ct.range() != 0) cargo.rangeOrWork() = u8(ct.range() - 1);
                ++carried;
            }
            S(120);
            if (next == kNoLink) break;
            // With a capacity of 2 the walk ends after the second unit taken, and a third stays
            // behind. Carriers and barbarians have no such limit and are held only by the 20 steps
            // of the loop.
            if (carried >= kind.capacity() && type != kTypeCarrier && nation != kBarbarians) break;
            f = next;
        }
    }
    // An enemy city without defenders is taken.
    S(121);
    // Foreign units on the square would have led to the attack branch, and ships and aircraft were
    // refused, so a land unit has walked into an empty city. It already stands there when the
    // capture runs.
    if ((imp1 & kSquareCity) != 0 && o != nation) {
        u.seenBy() = u8(u.seenBy() | nation_bit(o));
        S(122);
        const int16_t c = call<FindCityAt>(tu, tv);
        S(123);
        call<CaptureCity>(nation, c, int16_t{0});
        S(124);
        call<MarkTileOccupied>(tu, tv);
    }
    S(125);
    call<SetTileOwner>(nation, tu, tv);
    S(126);
    call<UpdateUnitSightAndContacts>(tu, tv, nation, slot, int16_t{1});
    S(127);
    if (call<HasHut>(t1, tu, tv) != 0) {
        S(128);
        call<ResolveTribalHut>(nation, slot);
        S(129);
        // The mark is set after the village has been dealt with, so each square yields one only
        // once.
        g_tileVisibility[tu][tv] = u8(g_tileVisibility[tu][tv] | kNoVillage);
    }
    S(130);
    if (domain != kSea && t1 == kOcean)
        call<ForEachUnitInStack>(nation, slot, FR_WakeShipCallback.address);
    // The earlier test was for the square left behind; sight has been reset since, so the new
    // square needs its own.
    if (nation == kBarbarians && t1 != kOcean) barbarian_seen(u, tu, tv, 131);
    S(132);
    // The same question as before the move, but with the sight of the new square: a unit may come
    // into view or vanish by moving.
    if ((u.seenBy() & hb) != 0 || nation == human || (nation != kBarbarians && g_revealAll != 0)) {
        if (nation == human || (g_gameOptions & kOptionShowMoves) != 0) {
            S(133);
            call<EnsureSquareInMapView>(human, tu, tv);
            S(134);
            call<DrawUnit>(nation, slot);
            S(135);
            if (nation != human) call<DelayTimerTicks>(kSeenDelay);
        } else {
            // With the option off, the game waits only if something was really drawn, and for a
            // shorter time.
            S(136);
            if (call<DrawUnit>(nation, slot) != 0) {
                S(137);
                call<DelayTimerTicks>(kDrawnDelay);
            }
        }
    }
    // Air units: refuelled in a city or on a carrier.
    S(138);
    if (kind.range() != 0) {
        if ((imp1 & kSquareCity) != 0) {
            S(139);
            // This bit is the road order for settlers, so its meaning depends on the type. Here it
            // is cleared only for types that have a range.
            u.flags() = u8(u.flags() & ~kFlyingBack);
            u.movesLeft() = 0;
            u.gotoX() = kNoGoto;
        }
        S(140);
        // The carrier is looked for in the unit's own stack after the move. Landing on it ends the
        // turn and restores the full range.
        if (call<CountStackUnitsOfType>(nation, slot, kTypeCarrier) != 0 && domain == kAir) {
            S(141);
            u.flags() = u8(u.flags() & ~kFlyingBack);
            u.movesLeft() = 0;
            u.rangeOrWork() = u8(kind.range());
        }
    }
    S(142);
    // The count is reset only after a completed step; the returns above leave it standing.
    s.orderCount = 0;
    return true;
}

}  // namespace unit_turn
