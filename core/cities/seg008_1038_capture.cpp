// Capturing a city: a conquest, or a city going over by revolt or
// incitement. The loser may fall into civil war and loses its space flight
// with its capital; plundered gold moves, the city loses size and buildings,
// the winner takes an advance, the human is told, the loser's units that
// the city supported go, and the city gets a new production. With the gold
// a city's owner would lose, the end of a nation's spaceship and the theft
// of an advance.
#include "core/cities/city_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace city_rules;

namespace seg008_1038_capture_cpp {

constexpr int16_t kDecimal = 10;

// The plunder: 32000 bounds the product of treasury and size.
constexpr int16_t kPlunderBound = 32000;

// The spaceship: a nation's launched bit is its number, its has-parts bit
// its number + 8.
constexpr int16_t kShipPartBits = 8;
constexpr uint16_t kShipLost = 0x0746;
constexpr uint16_t kShipLostLaunched = 0x0752;
constexpr uint16_t kShipLostBuilding = 0x0764;
constexpr int16_t kShipX = 100;
constexpr int16_t kShipY = 80;

// The theft of an advance.
constexpr int16_t kLastAdvance = 71;
constexpr int16_t kAdvanceNames = 130;
constexpr uint16_t kTheftChoose = 0x077C;
constexpr uint16_t kTheftChoice = 0x078A;
constexpr uint16_t kTheftTold = 0x078C;
constexpr uint16_t kTheftToldEnd = 0x0793;
constexpr int16_t kNoAudience = -1;
constexpr int16_t kChooseX = 80;
constexpr int16_t kChooseY = 32;
constexpr int16_t kToldX = 80;
constexpr int16_t kToldY = 80;
constexpr int16_t kLeaderX = 20;
constexpr int16_t kLeaderY = 139;
constexpr int16_t kLeaderColumns = 2;
constexpr int16_t kAllBodies = -1;
constexpr int16_t kNoAnswer = -1;

// The capture.
constexpr int16_t kContactSoon = -2;    // the human conquered: contact soon
constexpr int16_t kContactNow = -1;     // the human lost: contact at once
constexpr int16_t kCivilWarCities = 5;  // the loser's cities for a civil war
constexpr int8_t kBuildPalace = -1;
constexpr int16_t kBarbarians = 0;
constexpr int16_t kRazingAttack = 3;  // barbarians with less attack raze
constexpr int16_t kConquest = 0;
constexpr uint8_t kCityAdvanceStolen = 0x20;
constexpr uint32_t kLostOnCapture =
    1u << (kImpPalace - 1) | 1u << (kImpShrine - 1) | 1u << (kImpCourt - 1) | 1u << (kImpArena - 1);
constexpr uint32_t kConquestKeeps = 0xAAAA;  // shifted right by the draw
constexpr int16_t kReplayCaptured = 9;
constexpr int16_t kReplayPayload = 4;
constexpr int16_t kGoalRole = 0;
constexpr int16_t kGoalDistance = 4;
constexpr int16_t kLastClaimed = 20;
constexpr int16_t kSeenByHumanView = -2;  // ShowCityView's mode for a capture
constexpr int16_t kSoundCaptured = 1;
constexpr uint16_t kCapturedText = 0x06EA;
constexpr uint16_t kCapturedPlunder = 0x06F4;
constexpr uint16_t kCapturedEnd = 0x06F7;
constexpr uint16_t kEmbassyNews = 0x070F;
constexpr uint16_t kEmbassyCaptured = 0x071E;
constexpr uint16_t kEmbassyDestroyed = 0x072C;
constexpr uint16_t kEmbassyCity = 0x073A;
constexpr uint16_t kEmbassyEnd = 0x0744;
constexpr uint16_t kEmbassy = 0x40;
constexpr int16_t kNewsPicture = 0;
constexpr int16_t kNewsX = 100;
constexpr int16_t kNewsY = 80;
constexpr int16_t kLastDisorderedGovernment = kGovCommune;
constexpr int16_t kModeScreen = 1;

void cat(uint32_t text) {
    call<rt_strcat>(g_messageText.addr, text);
}

}  // namespace seg008_1038_capture_cpp

// 1038:0901 GetCityPlunderGold: the gold the city's owner would lose with
// it, in 16 bits.
int16_t GetCityPlunderGold(uint32_t site, int16_t city) {
    using namespace seg008_1038_capture_cpp;
    auto [f, S] = open_frame<FR_GetCityPlunderGold>(site);
    S(1);
    const CityRecord c = g_cities[city];
    const int16_t owner = c.owner();
    const int16_t size = c.size();
    const int16_t treasury = g_treasury[owner];
    const int16_t total = i16(g_zanTotalCitySize[owner] + 1);
    const int16_t bound = div16(kPlunderBound, size);
    S(2);
    if (bound > treasury) return ax(div16(i16(treasury * size), total));
    S(3);
    return ax(i16(div16(treasury, total) * size));
}

// 1038:083D CancelSpaceship
void CancelSpaceship(uint32_t site, int16_t nation) {
    using namespace seg008_1038_capture_cpp;
    auto [f, S] = open_frame<FR_CancelSpaceship>(site);
    S(1);
    call<rt_strcpy>(g_messageText.addr, g_zanAdjectives[nation].addr);
    S(2);
    cat(ds(kShipLost));
    S(3);
    const int16_t launched = i16(1 << nation);
    const int16_t parts = i16(1 << (nation + kShipPartBits));
    if ((g_spaceshipFlags & parts) != 0) {
        S(4);
        cat(ds((g_spaceshipFlags & launched) != 0 ? kShipLostLaunched : kShipLostBuilding));
        S(5);
        call<ShowTextDialog>(g_messageText.addr, kShipX, kShipY);
    }
    S(6);
    g_spaceshipFlags = i16(g_spaceshipFlags & ~(launched | parts));
    S(7);
    call<ResetSpaceship>(nation);
}

// 1038:09BC TakeAdvanceFromZan: the taker takes one advance the loser knows
// and it does not; the human chooses, the computer takes the one it weighs
// most.
void TakeAdvanceFromZan(uint32_t site, int16_t taker, int16_t loser) {
    using namespace seg008_1038_capture_cpp;
    auto [f, S] = open_frame<FR_TakeAdvanceFromZan>(site);
    S(1);
    if (taker == kBarbarians || loser == kBarbarians) return;
    S(2);
    call<rt_strcpy>(g_messageText.addr, ds(kTheftChoose));
    int16_t candidates[kLastAdvance + 1];
    int16_t count = 0;
    int16_t best = kNone;
    int16_t best_weight = kNone;
    for (int16_t a = kLastAdvance; a >= 0; --a) {
        S(3);
        if (call<PlayerKnowsAdvance>(taker, a) != 0) continue;
        S(4);
        if (call<PlayerKnowsAdvance>(loser, a) == 0) continue;
        S(5);
        cat(ds(kTheftChoice));
        S(6);
        cat(call<GetIndCString>(kAdvanceNames, a));
        candidates[count++] = a;
        S(7);
        const int16_t weight = call<GetAIAdvanceWeight>(taker, a);
        if (weight > best_weight) {
            best_weight = weight;
            best = a;
        }
    }
    S(8);
    if (count == 0) return;
    S(9);
    if (taker == g_humanPlayer) {
        int16_t answer;
        S(10);
        if (g_audienceResponse == kNoAudience) {
            answer = call<ShowTextDialog>(g_messageText.addr, kChooseX, kChooseY);
        } else {
            S(11);
            g_menuColumns = kLeaderColumns;
            S(12);
            answer = call<ShowLeaderMessage>(g_messageText.addr, kLeaderX, kLeaderY);
        }
        // A dialog that could not open gives no answer: the first advance
        // listed is taken instead of asking for ever.
        if (answer < 0 || answer >= count) answer = 0;
        S(13);
        call<GiveAdvance>(taker, candidates[answer], loser);
        return;
    }
    S(14);
    if (loser == g_humanPlayer) {
        S(15);
        call<rt_strcpy>(g_messageText.addr, g_zanPluralNames[taker].addr);
        S(16);
        cat(ds(kTheftTold));
        S(17);
        cat(call<GetIndCString>(kAdvanceNames, best));
        S(18);
        cat(ds(kTheftToldEnd));
        S(19);
        if (g_audienceResponse == kNoAudience) {
            call<ShowTextDialog>(g_messageText.addr, kToldX, kToldY);
        } else {
            S(20);
            call<ShowLeaderMessage>(g_messageText.addr, kLeaderX, kLeaderY);
        }
    }
    S(21);
    call<GiveAdvance>(taker, best, loser);
    S(22);
    call<AIReconsiderCityProduction>(taker, kAllBodies);
}

// 1038:0000 CaptureCity: flag 0 a conquest, 1 a revolt or incitement.
void CaptureCity(uint32_t site, int16_t winner, int16_t city, int16_t flag) {
    using namespace seg008_1038_capture_cpp;
    auto [f, S] = open_frame<FR_CaptureCity>(site);
    const CityRecord c = g_cities[city];

    S(1);
    const int16_t old = c.owner();
    const int16_t x = c.x();
    const int16_t y = c.y();
    if (winner == g_humanPlayer) g_zanContactTurn[old] = kContactSoon;

    // A civil war, or the most central city starts the new palace.
    S(2);
    if (old != g_humanPlayer && flag == kConquest && has_improvement(c, kImpPalace) &&
        g_zanCityCount[old] >= kCivilWarCities && g_zanRank[old] > g_zanRank[g_humanPlayer]) {
        S(3);
        if (call<StartCivilWar>(old) == 0) {
            S(4);
            c.owner() = i8(winner);
            S(5);
            const int16_t central = call<FindMostCentralCity>(old);
            S(6);
            if (central != kNone) g_cities[central].production() = kBuildPalace;
            S(7);
            c.owner() = i8(old);
        }
    }
    S(8);
    if (has_improvement(c, kImpPalace)) call<CancelSpaceship>(old);
    S(9);
    if (old == g_humanPlayer) g_zanContactTurn[winner] = kContactNow;

    S(10);
    int16_t plunder = call<GetCityPlunderGold>(city);
    if (plunder < 0) plunder = 0;
    if (plunder > g_treasury[old]) plunder = g_treasury[old];

    // Barbarians with a weak unit raze the city.
    bool razed = false;
    S(11);
    if (winner == kBarbarians) {
        S(12);
        const int16_t u = call<FindUnitAtTile>(x, y);
        S(13);
        // Without a unit of the barbarians' table on the square there is no
        // attack to read.
        if (u != kNone) {
            const int16_t type = g_units[kBarbarians][u].type();
            if (known_unit_type(type) && g_unitTypes[type].attack() < kRazingAttack &&
                g_cityDefectionInProgress == 0) {
                S(14);
                call<DestroyCity>(city, x, y);
                S(15);
                c.size() = 0;
                razed = true;
            }
        }
    }
    if (!razed) {
        S(16);
        c.shieldStock() = 0;
        c.status() = u8(c.status() & ~(kCityDisorder | kCityAutoBuild | kCityCelebrating));
        c.improvements() = c.improvements() & ~kLostOnCapture;
        S(17);
        if (flag == kConquest) {
            S(18);
            const int16_t r = call<RandomBelow>(int16_t{2});
            S(19);
            c.improvements() = c.improvements() & (kConquestKeeps >> r);
            c.size() = i8(c.size() - 1);
            S(20);
            if (c.size() == 0) call<DestroyCity>(city, x, y);
        } else {
            S(21);
            if (c.size() >= 2) c.size() = i8(c.size() - 1);
        }
    }

    S(22);
    g_treasury[old] = i16(g_treasury[old] - plunder);
    if (winner != kBarbarians) g_treasury[winner] = i16(g_treasury[winner] + plunder);

    S(23);
    if (c.size() != 0) {
        S(24);
        call<AddReplayEvent>(kReplayCaptured, kReplayPayload, winner, int16_t{c.nameIndex()}, x, y);
        S(25);
        call<RemoveAiStrategicGoalsNear>(winner, kGoalRole, x, y, kGoalDistance);
        S(26);
        c.status() = u8(c.status() & ~(kCityUnitsRestored | kCityAdvanceStolen | kCityCelebrating));
        for (int16_t k = 0; k <= kLastClaimed; ++k) {
            S(27);
            const int16_t sx = call<WrapMapX>(i16(x + g_dirDX[k]));
            const int16_t sy = i16(y + g_dirDY[k]);
            // Rows off the map are left alone: the row below the map holds
            // the saved site values.
            if (sy < 0 || sy >= kMapHeight) continue;
            S(28);
            call<SetScreenBufferPixel>(i16(sx + kSiteLayerColumn), sy, winner);
        }
    }
    S(29);
    c.owner() = i8(winner);

    // The report.
    S(30);
    if (winner == g_humanPlayer || old == g_humanPlayer) {
        S(31);
        call<SyncKnownTileImprovements>(x, y);
        S(32);
        if (old == g_humanPlayer) call<EnsureSquareInMapView>(g_humanPlayer, x, y);
        S(33);
        call<RestoreBlockXY>(x, y);
        S(34);
        call<rt_strcpy>(g_messageText.addr, g_zanPluralNames[winner].addr);
        S(35);
        cat(ds(kCapturedText));
        S(36);
        call<AppendCityName>(city);
        S(37);
        cat(ds(kCapturedPlunder));
        S(38);
        call<rt_itoa>(plunder, g_numberTextBuffer.addr, kDecimal);
        cat(g_numberTextBuffer.addr);
        S(39);
        cat(ds(kCapturedEnd));
        S(40);
        call<PlaySoundEffect>(int16_t{g_zanAttributes[g_playerZanId[winner]].discoverySound()},
                              kSoundSecondArg);
        S(41);
        if ((g_gameOptions & kOptionPictures) != 0) {
            S(42);
            call<ShowCityView>(city, kSeenByHumanView);
            S(43);
            call<TransitionStub_1108_01A9>(int16_t{1}, int16_t{1});
            S(44);
            call<PlayCityCaptureAnimation>(winner);
            S(45);
            call<TransitionStub_1108_01A9>(int16_t{0}, int16_t{1});
        } else {
            S(46);
            call<ShowNewspaper>(city);
        }
        S(47);
        call<PlaySoundEffect>(kSoundCaptured, kSoundSecondArg);
        S(48);
        c.knownSize() = winner == g_humanPlayer ? uint8_t{0} : u8(c.size());
    } else if ((g_diplomacyStatus[g_humanPlayer][winner] & kEmbassy) != 0 ||
               (g_diplomacyStatus[g_humanPlayer][old] & kEmbassy) != 0) {
        S(49);
        g_messagePicture = kNewsPicture;
        S(50);
        call<rt_strcpy>(g_messageText.addr, ds(kEmbassyNews));
        S(51);
        cat(g_zanPluralNames[winner].addr);
        S(52);
        cat(ds(c.size() != 0 ? kEmbassyCaptured : kEmbassyDestroyed));
        S(53);
        cat(g_zanAdjectives[old].addr);
        S(54);
        cat(ds(kEmbassyCity));
        S(55);
        call<AppendCityName>(city);
        S(56);
        cat(ds(kEmbassyEnd));
        S(57);
        call<ShowTextDialog>(g_messageText.addr, kNewsX, kNewsY);
    }

    S(58);
    call<TakeAdvanceFromZan>(winner, old);
    S(59);
    call<SetTileOwner>(winner, x, y);
    for (int16_t u = 0; u < kUnitSlots; ++u) {
        S(60);
        const UnitRecord unit = g_units[old][u];
        if (unit.type() == kFreeSlot || i8(unit.homeCity()) != city) continue;
        S(61);
        if (unit.x() == x && unit.y() == y && c.size() != 0) continue;
        S(62);
        call<DeleteUnit>(old, u);
    }
    S(63);
    if (winner == g_humanPlayer && g_government[g_humanPlayer] <= kLastDisorderedGovernment)
        c.status() = u8(c.status() | kCityDisorder);

    S(64);
    if (c.size() != 0) {
        S(65);
        if (c.production() >= 0 && known_unit_type(c.production()))
            g_unitsInProduction[old][c.production()] =
                i16(g_unitsInProduction[old][c.production()] - 1);
        S(66);
        if (winner == g_humanPlayer) {
            S(67);
            call<ProcessCity>(city, kModeScreen);
        } else {
            S(68);
            c.production() = 0;
            S(69);
            c.production() = i8(call<ChooseCityProduction>(winner, city));
            S(70);
            if (c.production() >= 0 && known_unit_type(c.production()))
                g_unitsInProduction[winner][c.production()] =
                    i16(g_unitsInProduction[winner][c.production()] + 1);
        }
    }
    S(71);
    call<CheckZanoviaDestroyed>(old, winner);
}
