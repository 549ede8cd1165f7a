// The nation slots: a slot set up at a new game or when it comes back during
// the game (its counters, knowledge and diplomacy cleared, a computer slot's
// tribe chosen, a start square searched and its first settlers placed), a
// computer nation that lost its last city replaced by its other tribe or
// retired, and a slot's spaceship emptied.
#include "core/turn/seg030_10E8_nations.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_mem.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace turn_nations;

namespace seg030_10E8_nations_cpp {

// A slot set up, cleared, or not set up (the human during the game, or a
// slot that retired).
constexpr int16_t kSetUp = 1;
constexpr int16_t kNotSetUp = 0;

// What a slot starts with.
constexpr int16_t kStartGovernment = 1;
constexpr int16_t kStartTax = 4;
constexpr int16_t kStartScience = 4;
constexpr int16_t kStartRegions = 1;
constexpr int16_t kStartSettlersCount = 1;
constexpr int16_t kNoContact = -1;
constexpr uint8_t kNoSource = 0xFF;
constexpr int16_t kStartTechCount = 1;
// A computer nation's rates: science from the tribe's third disposition, tax
// the rest of nine tenths.
constexpr int16_t kScienceBase = 3;
constexpr int16_t kTaxAndScience = 9;
constexpr int16_t kScholarlyDisposition = 2;

// The human's explored layer, cleared for a new human slot.
constexpr int16_t kExploredColumn = 240;

// The start search: squares 8..71 x 8..41, tried until one passes or, for a
// slot that may retire, 2000 tries are spent. The thresholds fall with the
// tries: the site value from 12 by one every 32 tries, the distance to the
// nearest city or earlier start from 10 by one every 64, the body's city
// sites from 32 by one every 64 tries (and one every 16 turns).
constexpr int16_t kSearchWidth = 64;
constexpr int16_t kSearchHeight = 34;
constexpr int16_t kSearchMargin = 8;
constexpr int16_t kMaxTries = 2000;
constexpr int16_t kNoCityDistance = 30;
constexpr int16_t kSiteThreshold = 12;
constexpr int16_t kSiteTriesPerStep = 32;
constexpr int16_t kDistanceThreshold = 10;
constexpr int16_t kDistanceTriesPerStep = 64;
constexpr int16_t kBodySitesThreshold = 32;
constexpr int16_t kBodyTriesPerStep = 64;
constexpr int16_t kBodyTurnsPerStep = 16;
// A slot is no longer placed after turn 350 - 50 x difficulty.
constexpr int16_t kLastReturnTurn = 350;
constexpr int16_t kReturnTurnsPerLevel = 50;
// Barbarian units this close to a new start square are sent away.
constexpr int16_t kBarbarianClearance = 8;

// The announcement of a nation replaced: its texts and pictures.
constexpr uint16_t kReplacedText = 0x2B05;
constexpr uint16_t kReplacedEndText = 0x2B21;
constexpr int16_t kPictureHumanDestroyer = 3;
constexpr int16_t kPictureOther = 2;
constexpr uint16_t kEmbassyBit = 0x40;
constexpr int16_t kDialogX = 100;
constexpr int16_t kDialogY = 80;
constexpr int16_t kReplayNationReplaced = 13;
constexpr int16_t kReplayTwoBytes = 2;

// The spaceship: arrival year -1, every part slot of the grid empty.
constexpr int16_t kNoArrival = -1;
constexpr uint8_t kEmptyPart = 0xFF;
constexpr uint16_t kSpaceshipGridBytes = 180;

// A byte of the map layer buffer, read as an unsigned value.
constexpr uint16_t kByte = 0xFF;

}  // namespace seg030_10E8_nations_cpp

// 10E8:12B5 InitZanovia: sets slot n up; 1 when it was set up (placed, or
// cleared as the barbarians or a slot not in play), 0 for the human during
// the game (nothing done) or a slot that retired.
int16_t InitZanovia(uint32_t site, int16_t n) {
    auto [f, S] = open_frame<FR_InitZanovia>(site);
    using namespace seg030_10E8_nations_cpp;

    S(1);
    if (n == g_humanPlayer && g_gameTurn != 0) return ax(kNotSetUp);

    // The slot's counters.
    S(2);
    g_spaceshipHabitation[n] = 0;
    g_historianPoints[n] = 0;
    g_zanTechCount[n] = 0;
    g_zanResearchProgress[n] = 0;
    S(3);
    g_treasury[n] = 0;
    g_government[n] = kStartGovernment;
    g_taxRate[n] = kStartTax;
    g_scienceRate[n] = kStartScience;

    // The cities of every nation but the barbarians on each body.
    int16_t body_cities[kBodies];
    for (int16_t b = 0; b < kBodies; ++b) {
        S(4);
        g_aiContinentPolicy[n][b] = 0;
        body_cities[b] = 0;
        for (int16_t k = kFirstNation; k < kNations; ++k) {
            S(5);
            body_cities[b] = i16(body_cities[b] + g_zanCitiesPerContinent[k][b]);
        }
    }

    S(6);
    g_zanCityCount[n] = 0;
    g_zanUnitCount[n] = 0;
    g_zanRegionCount[n] = kStartRegions;
    g_zanSettlersCount[n] = kStartSettlersCount;
    g_zanContactTurn[n] = kNoContact;
    S(7);
    call<rt_memset>(g_advanceSource[n].addr, int16_t{kNoSource}, u16(kAdvances));

    for (int16_t u = 0; u < kUnitSlots; ++u) {
        S(8);
        const UnitRecord unit = g_units[n][u];
        unit.type() = kFreeSlot;
        unit.flags() = 0;
    }
    S(9);
    g_zanScore[n] = 0;

    S(10);
    if (n == g_humanPlayer) {
        S(11);
        call<FillScreenBufferRect>(kExploredColumn, 0, kMapWidth, kMapHeight, 0);
    }
    S(12);
    call<ClearAiStrategicGoals>(n);

    for (int16_t k = 0; k < kNations; ++k) {
        S(13);
        g_diplomacyStatus[n][k] = 0;
        g_diplomacyStatus[k][n] = 0;
    }
    for (int16_t w = 0; w < kKnownAdvanceWords; ++w) {
        S(14);
        g_zanKnownAdvances[n][w] = 0;
    }

    // A slot set up during the game gets, each with an even chance, the
    // advances the human knows that another nation discovered first.
    S(15);
    if (g_gameTurn != 0) {
        for (int16_t a = 0; a < kAdvances; ++a) {
            S(16);
            if (call<PlayerKnowsAdvance>(g_humanPlayer.get(), a) == 0) continue;
            S(17);
            const int16_t first = i16(g_advanceFirstDiscoverer[a] & kDiscovererMask);
            if (first == 0 || first == g_humanPlayer) continue;
            S(18);
            if (call<RandomBelow>(2) == 0) {
                S(19);
                call<GiveAdvance>(n, a, n);
            }
        }
    }

    S(20);
    if (n != kBarbarians && (g_aliveZansMask & slot_bit(n)) != 0) {
        // A computer slot's tribe: its other one during the game; at a new
        // game one of its two by chance, not one another slot plays.
        S(21);
        if (n != g_humanPlayer) {
            S(22);
            if (g_gameTurn != 0) {
                g_playerZanId[n] = i16(g_playerZanId[n] ^ kOtherTribe);
            } else {
                for (;;) {
                    S(23);
                    const int16_t t = call<RandomBelow>(kTribes);
                    S(24);
                    if ((t & (kNations - 1)) != n) continue;
                    bool taken = false;
                    for (int16_t k = 0; k < kNations; ++k) {
                        S(25);
                        if (k != n && g_playerZanId[k] == t) taken = true;
                    }
                    S(26);
                    if (taken) continue;
                    g_playerZanId[n] = t;
                    break;
                }
            }
        }

        // The start square.
        int16_t tries = 0;
        int16_t x = 0;
        int16_t y = 0;
        for (;;) {
            S(27);
            x = i16(call<RandomBelow>(kSearchWidth) + kSearchMargin);
            S(28);
            y = i16(call<RandomBelow>(kSearchHeight) + kSearchMargin);
            S(29);
            int16_t d =
                call<FindNearestCity>(x, y) == kNoCity ? kNoCityDistance : g_nearestDistance.get();
            S(30);
            if (g_gameTurn == 0 && n > kFirstNation) {
                // The starts of the slots placed before: the game measured
                // every one, even a slot that had retired, whose record then
                // held a square of an earlier game; only placed ones count.
                for (int16_t k = kFirstNation; k < n; ++k) {
                    S(31);
                    const UnitRecord first = g_units[k][0];
                    if (first.type() == kFreeSlot) continue;
                    S(32);
                    const int16_t dk = call<MapDistance>(x, i16(first.x()), y, i16(first.y()));
                    if (dk < d) d = dk;
                }
            }
            S(33);
            const int16_t value = i16(call<GetScreenBufferPixel>(i16(x + kSiteLayerColumn), y) &
                                      seg030_10E8_nations_cpp::kByte);
            S(34);
            tries = i16(tries + 1);
            if (tries > kMaxTries && (n != g_humanPlayer || g_gameTurn != 0)) break;
            S(35);
            const int16_t terrain = call<GetTerrainType>(x, y);
            if (terrain == game_rules::kOcean) continue;
            S(36);
            if (value < kSiteThreshold - div16(tries, kSiteTriesPerStep)) continue;
            S(37);
            if (d < kDistanceThreshold - div16(tries, kDistanceTriesPerStep)) continue;
            S(38);
            // Body numbers run 0 to 15, the size of the tables they index.
            const int16_t b = i16(call<GetBodyId>(x, y) & (kBodies - 1));
            S(39);
            if (g_bodyCitySiteCounts[b] <
                kBodySitesThreshold -
                    (div16(tries, kBodyTriesPerStep) + div16(g_gameTurn, kBodyTurnsPerStep)))
                continue;
            S(40);
            if (g_gameYear > 0 && body_cities[b] != 0) continue;
            S(41);
            if (call<HasHut>(terrain, x, y) != 0) continue;
            break;
        }

        // On the Earth map a new game starts every tribe on its own square.
        S(42);
        if (g_gameTurn == 0 && g_playOnEarth != 0) {
            const int16_t t = g_playerZanId[n];
            x = g_earthStartPositions[t][0];
            y = g_earthStartPositions[t][1];
            tries = 0;
        }
        // During the game a slot comes back only once, with its other tribe.
        S(43);
        if (g_gameTurn != 0) {
            const bool alternative = g_playerZanId[n] > kNations - 1;
            const bool started_alternative = (g_altZanSetMask & slot_bit(n)) != 0;
            if (alternative == started_alternative) tries = kMaxTries;
        }
        S(44);
        if (n != g_humanPlayer) {
            S(45);
            g_scienceRate[n] =
                i16(g_zanAttributes[g_playerZanId[n]].disposition()[kScholarlyDisposition] +
                    kScienceBase);
            g_taxRate[n] = i16(kTaxAndScience - g_scienceRate[n]);
        }

        // Retiring: back to the tribe played before, out of play; the human
        // alone with the barbarians has conquered the world.
        S(46);
        if (n != g_humanPlayer &&
            (g_gameTurn > kLastReturnTurn - kReturnTurnsPerLevel * g_difficultyLevel ||
             tries >= kMaxTries)) {
            S(47);
            g_playerZanId[n] = i16(g_playerZanId[n] ^ kOtherTribe);
            S(48);
            g_aliveZansMask = i16(g_aliveZansMask & ~slot_bit(n));
            S(49);
            if (g_aliveZansMask == (slot_bit(g_humanPlayer) | slot_bit(kBarbarians))) {
                S(50);
                g_quitRequested = 1;
                g_conquestVictory = 1;
            }
            return ax(kNotSetUp);
        }

        // Placing the slot.
        const int16_t t = g_playerZanId[n];
        S(51);
        call<rt_strcpy>(g_leaderNames[n].addr, call<GetIndCString>(kLeaderNameList, t));
        S(52);
        if (n != g_humanPlayer || g_zanAdjectives[n][0] == 0) {
            S(53);
            call<rt_strcpy>(g_zanAdjectives[n].addr, call<GetIndCString>(kAdjectiveList, t));
            S(54);
            call<rt_strcpy>(g_zanPluralNames[n].addr, call<GetIndCString>(kPluralNameList, t));
        }
        S(55);
        call<SetTileOwner>(n, x, y);
        S(56);
        call<CreateUnit>(n, kSettlers, x, y);
        S(57);
        g_capitalX[n] = x;
        for (int16_t u = 0; u < kUnitSlots; ++u) {
            S(58);
            const UnitRecord barbarian = g_units[kBarbarians][u];
            if (barbarian.type() == kFreeSlot) continue;
            S(59);
            if (call<MapDistance>(x, i16(barbarian.x()), y, i16(barbarian.y())) <=
                kBarbarianClearance) {
                S(60);
                call<DeleteUnit>(kBarbarians, u);
            }
        }
        S(61);
        g_zanTechCount[n] = kStartTechCount;
    }

    // The unit counts of every type, the settlers just placed among them
    // (the count starts again from 0 with the slot's first unit standing).
    for (int16_t type = 0; type < kUnitTypes; ++type) {
        S(62);
        g_unitsLost[n][type] = 0;
        g_activeUnits[n][type] = 0;
        g_unitsInProduction[n][type] = 0;
    }
    S(63);
    return ax(kSetUp);
}

// 10E8:1B97 CheckZanoviaDestroyed: when computer nation n has no city left,
// the news that destroyer d's people replace it, its spaceship, units and
// sight gone, and the slot set up again (its other tribe) or retired.
void CheckZanoviaDestroyed(uint32_t site, int16_t n, int16_t d) {
    auto [f, S] = open_frame<FR_CheckZanoviaDestroyed>(site);
    using namespace seg030_10E8_nations_cpp;

    S(1);
    if (n == kBarbarians || n == g_humanPlayer) return;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(2);
        const CityRecord city = g_cities[c];
        if (city.status() != kFreeSlot && city.owner() == n) return;
    }

    S(3);
    call<rt_strcpy>(g_messageText.addr, g_zanAdjectives[n].addr);
    S(4);
    call<rt_strcat>(g_messageText.addr, ds(kReplacedText));
    S(5);
    call<rt_strcat>(g_messageText.addr, g_zanPluralNames[d].addr);
    S(6);
    call<rt_strcat>(g_messageText.addr, ds(kReplacedEndText));
    S(7);
    if (d == g_humanPlayer) {
        g_messagePicture = kPictureHumanDestroyer;
    } else {
        S(8);
        g_messagePicture = (g_diplomacyStatus[g_humanPlayer][n] & kEmbassyBit) != 0
                               ? kPictureEmbassy
                               : kPictureOther;
    }
    S(9);
    call<ShowTextDialog>(g_messageText.addr, seg030_10E8_nations_cpp::kDialogX,
                         seg030_10E8_nations_cpp::kDialogY);
    S(10);
    call<CancelSpaceship>(n);
    S(11);
    call<AddReplayEvent>(kReplayNationReplaced, kReplayTwoBytes, n, d, 0, 0);

    for (int16_t u = 0; u < kUnitSlots; ++u) {
        S(12);
        if (g_units[n][u].type() != kFreeSlot) {
            S(13);
            call<DeleteUnit>(n, u);
        }
    }
    const uint8_t keep = u8(~slot_bit(n));
    for (int16_t x = 0; x < kMapWidth; ++x) {
        for (int16_t y = 0; y < kMapHeight; ++y) {
            S(14);
            const Mem<uint8_t> seen = g_tileVisibility[x][y];
            seen = u8(seen & keep);
        }
    }
    S(15);
    call<InitZanovia>(n);
}

// 10E8:3368 ResetSpaceship: no arrival year, every part slot empty.
void ResetSpaceship(uint32_t site, int16_t n) {
    auto [f, S] = open_frame<FR_ResetSpaceship>(site);
    using namespace seg030_10E8_nations_cpp;
    S(1);
    g_spaceshipArrivalYear[n] = kNoArrival;
    S(2);
    call<rt_memset>(g_spaceshipGrid[n].addr, int16_t{kEmptyPart}, kSpaceshipGridBytes);
}
