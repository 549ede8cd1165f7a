// Barbarian uprisings: from a threshold turn on, raiders land from the sea
// every eighth turn until a certain advance is known, and a human city may
// rise against its owner when it is rich enough to be worth plundering.
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/turn/seg018_1088.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/turn/turn_rules.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace turn;

namespace {

// The first turn of raids: 150 at difficulty 0, 30 fewer a level.
constexpr int16_t kRaidTurnBase = 150;
constexpr int16_t kRaidTurnPerLevel = 30;

// Landings: every eighth turn (turn mod 8 = 7) until the advance that ends
// them; a free ocean square of a large sea in rows 3..46.
constexpr uint16_t kLandingTurnBits = 0x07;
constexpr int16_t kAdvanceEndsLandings = 58;
constexpr int16_t kAdvanceLandingGuns = 56;
constexpr int16_t kLandingColumns = 80;
constexpr int16_t kLandingRows = 44;
constexpr int16_t kLandingFirstRow = 3;
constexpr int16_t kOcean = 10;
constexpr int16_t kLandingSeaSize = 16;
// The landing search stops after this many failed squares: the game drew
// for ever on a map without such a square.
constexpr int32_t kLandingTries = 10000;
// The landing's strength: 1 before turn 150, 2 before 300, then 3.
constexpr int16_t kLandingStrengthTurns = 150;
constexpr int16_t kLandingStrengthMax = 3;
constexpr int16_t kShipSmall = 17;
constexpr int16_t kShipLarge = 18;
constexpr int16_t kLandingTroops = 3;
constexpr int16_t kLandingGunmen = 7;
constexpr int16_t kRaidLeader = 26;
constexpr uint8_t kUnitSentry = 0x01;

// Uprisings: a drawn human city whose plunder beats a draw of 100 rises; the
// raiders come up within 6 squares of it, at least 6 squares from any city.
constexpr int16_t kPlunderDraw = 100;
constexpr int16_t kUprisingReach = 6;
constexpr int16_t kUprisingSpread = 2 * kUprisingReach + 1;
constexpr int16_t kUprisingDistance = 6;
constexpr int16_t kUprisingTries = 98;
// The nation the neighbour test is asked about: a value of no nation, so that
// every unit next to the square counts as foreign and none is shown to the
// human (the game passed a frame word it never set, which held this value).
constexpr int16_t kNoNationAsked = 0x1420;
constexpr int16_t kMapColumns = 80;
constexpr int16_t kMapRows = 50;
constexpr int16_t kAdvanceGunmen = 35;
constexpr int16_t kAdvanceRiders = 34;
constexpr int16_t kRiseFewest = 2;
constexpr int16_t kRiseMost = 99;
constexpr int16_t kRiseTypeAlternation = 0x04;
constexpr int16_t kRiseGunmen = 9;
constexpr int16_t kRiseGunmenOther = 4;
constexpr int16_t kRiseTribesmen = 10;
constexpr int16_t kRiseTribesmenOther = 6;
constexpr int16_t kPictureRaiders = 2;
constexpr int16_t kRiseTextX = 100;
constexpr int16_t kRiseTextY = 32;

constexpr uint16_t kTxtUprising = 0x168D;
constexpr uint16_t kTxtGunmen = 0x16A1;
constexpr uint16_t kTxtRiders = 0x16BA;
constexpr uint16_t kTxtTribesmen = 0x16CE;
constexpr uint16_t kTxtUprisingEnd = 0x16E7;

bool on_map(int16_t x, int16_t y) {
    return x >= 0 && x < kMapColumns && y >= 0 && y < kMapRows;
}

}  // namespace

// 1088:0BE9 ProcessBarbarianUprisings: the landing and the uprising of one
// turn (nothing, and no draw, before the threshold turn).
void ProcessBarbarianUprisings(uint32_t site) {
    auto [f, S] = open_frame<FR_ProcessBarbarianUprisings>(site);
    const int16_t turn_now = g_gameTurn;

    S(1);
    if (turn_now < i16(kRaidTurnBase - kRaidTurnPerLevel * g_difficultyLevel)) return;

    // The landing from the sea.
    S(2);
    if ((turn_now & kLandingTurnBits) == kLandingTurnBits && !discovered(kAdvanceEndsLandings)) {
        int16_t x = 0;
        int16_t y = 0;
        bool found = false;
        for (int32_t tries = 0; tries < kLandingTries && !found; ++tries) {
            S(3);
            x = call<RandomBelow>(kLandingColumns);
            S(4);
            y = i16(call<RandomBelow>(kLandingRows) + kLandingFirstRow);
            S(5);
            if (call<GetTerrainType>(x, y) != kOcean) continue;
            S(6);
            if (call<GetTileUnitZan>(x, y) != kNone) continue;
            S(7);
            found = call<GetBodySize>(x, y) >= kLandingSeaSize;
        }
        if (found) {
            S(8);
            const int16_t strength = call<ClampInt>(i16(div16(turn_now, kLandingStrengthTurns) + 1),
                                                    1, kLandingStrengthMax);
            S(9);
            call<CreateUnit>(kBarbarians, strength == kLandingStrengthMax ? kShipLarge : kShipSmall,
                             x, y);
            for (int16_t k = 0; k <= strength; ++k) {
                S(10);
                const int16_t type = k == strength                     ? kRaidLeader
                                     : discovered(kAdvanceLandingGuns) ? kLandingGunmen
                                                                       : kLandingTroops;
                S(11);
                const int16_t u = call<CreateUnit>(kBarbarians, type, x, y);
                S(12);
                if (u != kNone) {
                    const UnitRecord unit = g_units[kBarbarians][u];
                    unit.flags() = u8(unit.flags() | kUnitSentry);
                }
            }
        }
    }

    // The uprising near a human city.
    S(13);
    int16_t c = call<RandomBelow>(kCitySlots);
    S(14);
    if (!city_in_use(c) || g_cities[c].owner() != g_humanPlayer) return;
    S(15);
    const int16_t plunder = call<GetCityPlunderGold>(c);
    S(16);
    if (call<RandomBelow>(kPlunderDraw) >= plunder) return;

    // From the first candidate on, c is the city nearest to the candidate.
    int16_t x = 0;
    int16_t y = 0;
    for (int16_t tries = 0;;) {
        S(17);
        x = i16(g_cities[c].x() + call<RandomBelow>(kUprisingSpread) - kUprisingReach);
        S(18);
        y = i16(g_cities[c].y() + call<RandomBelow>(kUprisingSpread) - kUprisingReach);
        S(19);
        c = call<FindNearestCity>(x, y);
        S(20);
        const int16_t d =
            call<MapDistance>(x, int16_t{g_cities[c].x()}, y, int16_t{g_cities[c].y()});
        S(21);
        tries = i16(tries + 1);
        if (tries > kUprisingTries) return;
        // A candidate off the map is a failed try: the game read the map's
        // layers there and could raise the units outside it.
        S(22);
        if (!on_map(x, y)) continue;
        S(23);
        if (d < kUprisingDistance) continue;
        S(24);
        if (call<CheckAdjacentForeignUnits>(kNoNationAsked, x, y) != 0) continue;
        S(25);
        if (call<GetTerrainType>(x, y) == kOcean) continue;
        S(26);
        if (call<GetTileUnitZan>(x, y) != kNone) continue;
        S(27);
        const int16_t home_body =
            call<GetBodyId>(int16_t{g_cities[c].x()}, int16_t{g_cities[c].y()});
        S(28);
        if (home_body == call<GetBodyId>(x, y)) break;
    }

    const CityRecord city = g_cities[c];
    const bool human_city = city.owner() == g_humanPlayer;
    S(29);
    if (human_city && (g_tileVisibility[x][y] & (1 << g_humanPlayer)) != 0) {
        S(30);
        call<CenterMapViewOn>(int16_t{g_humanPlayer}, int16_t{city.x()}, int16_t{city.y()});
        S(31);
        call<rt_strcpy>(g_messageText.addr, ds(kTxtUprising));
        S(32);
        call<rt_strcat>(g_messageText.addr, ds(discovered(kAdvanceGunmen)   ? kTxtGunmen
                                               : discovered(kAdvanceRiders) ? kTxtRiders
                                                                            : kTxtTribesmen));
        S(33);
        call<AppendCityName>(c);
        S(34);
        call<rt_strcat>(g_messageText.addr, ds(kTxtUprisingEnd));
        S(35);
        g_messagePicture = kPictureRaiders;
        S(36);
        call<ShowTextDialog>(g_messageText.addr, kRiseTextX, kRiseTextY);
    }

    S(37);
    const int16_t rising =
        call<ClampInt>(call<RandomBelow>(div16(int16_t{city.size()}, 2)), kRiseFewest, kRiseMost);
    for (int16_t k = 0; k <= rising; ++k) {
        S(38);
        int16_t type = kRaidLeader;
        if (k != rising) {
            const bool second = (k & kRiseTypeAlternation) != 0;
            type = discovered(kAdvanceGunmen) ? (second ? kRiseGunmen : kRiseGunmenOther)
                                              : (second ? kRiseTribesmen : kRiseTribesmenOther);
        }
        S(39);
        const int16_t u = call<CreateUnit>(kBarbarians, type, x, y);
        S(40);
        if (u != kNone) {
            const UnitRecord unit = g_units[kBarbarians][u];
            unit.seenBy() = u8(unit.seenBy() | g_tileVisibility[x][y]);
        }
        S(41);
        if (human_city) call<RedrawMapSquare>(x, y);
    }
}
