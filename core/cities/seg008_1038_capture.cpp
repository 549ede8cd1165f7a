// What a capture takes from the loser: the gold a city's owner would lose
// with it, the end of a nation's spaceship with its capital, and the theft
// of an advance.
#include "core/cities/city_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace city_rules;

namespace seg008_1038_capture_cpp {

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

constexpr int16_t kBarbarians = 0;

void cat(uint32_t text) {
    call<rt_strcat>(g_messageText.addr, text);
}

}  // namespace seg008_1038_capture_cpp

// 1038:0901 GetCityPlunderGold: the gold the city's owner would lose with
// it, in 16 bits.
int16_t GetCityPlunderGold(uint32_t site, int16_t city) {
    using namespace seg008_1038_capture_cpp;
    FrameGuard f(FR_GetCityPlunderGold, site);
    constexpr Marks<FR_GetCityPlunderGold> S{};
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
    FrameGuard f(FR_CancelSpaceship, site);
    constexpr Marks<FR_CancelSpaceship> S{};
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
    FrameGuard f(FR_TakeAdvanceFromZan, site);
    constexpr Marks<FR_TakeAdvanceFromZan> S{};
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
