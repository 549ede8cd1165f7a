// The power ranking of the nations, its history for the power graph and the
// replay, and the runaway human leader whom every larger rival turns against.
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/turn/seg018_1088.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/turn/turn_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace turn;

namespace {

constexpr int16_t kCitySizeWeight = 8;
constexpr int16_t kTreasuryDivisor = 32;
// One history record every four turns, for turns 0..599.
constexpr int16_t kTurnsPerRecord = 4;
constexpr int16_t kLastRecordedTurn = 599;
constexpr int16_t kHistoryDivisor = 8;
constexpr int16_t kHistoryMax = 255;
constexpr uint16_t kWarBits = kDiplomacyContact | kDiplomacyPeace;
constexpr int16_t kTopRank = 7;
constexpr int16_t kUnranked = -1;
// The runaway leader: the top rank, five cities, no unit of the mass
// destruction type, from turn 201; rivals of two cities and more react.
constexpr int16_t kRunawayCities = 5;
constexpr int16_t kMassDestructionType = 25;
constexpr int16_t kRunawayTurn = 201;
constexpr int16_t kReactingCities = 2;

}  // namespace

// 1088:108A UpdateZanPowerRanking
void UpdateZanPowerRanking(uint32_t site) {
    auto [f, S] = open_frame<FR_UpdateZanPowerRanking>(site);
    int16_t power[kNations] = {};
    const int16_t turn_now = g_gameTurn;
    // The turn's history record; a negative turn (a saved game's mark before
    // its first turn) records nothing, as a turn past the last does not.
    const bool recorded = turn_now >= 0 && turn_now <= kLastRecordedTurn;
    const int16_t record = recorded ? div16(turn_now, kTurnsPerRecord) : int16_t{0};

    for (int16_t n = kFirstNation; n < kNations; ++n) {
        S(1);
        int16_t p = i16(g_zanTechCount[n] + kCitySizeWeight * g_zanTotalCitySize[n] +
                        div16(g_treasury[n], kTreasuryDivisor));
        for (int16_t t = 0; t < kUnitTypes; ++t) {
            S(2);
            p = i16(p + g_activeUnits[n][t] * g_unitTypes[t].cost());
        }
        S(3);
        if ((g_aliveZansMask & (1 << n)) == 0) p = 0;
        power[n] = p;
        S(4);
        if (recorded)
            g_powerHistory[record][n] =
                u8(call<ClampInt>(div16(p, kHistoryDivisor), 0, kHistoryMax));
        S(5);
        if (recorded) {
            uint8_t war = 0;
            for (int16_t j = 0; j < kNations; ++j) {
                S(6);
                if ((g_diplomacyStatus[n][j] & kWarBits) == kDiplomacyContact)
                    war = u8(war | (1 << j));
            }
            S(7);
            g_warStatusHistory[record][n] = war;
        }
    }

    // The ranks, 7 for the most powerful: a tie goes to the lower slot. A
    // power that wrapped below -1 would never be taken (the game then gave
    // the rank to whatever slot its search held); the lowest slot not yet
    // ranked takes it instead.
    bool ranked[kNations] = {};
    for (int16_t r = kTopRank; r >= 1; --r) {
        int16_t best = kUnranked;
        int16_t who = kNone;
        for (int16_t n = kFirstNation; n < kNations; ++n) {
            S(8);
            if (ranked[n]) continue;
            if (who == kNone) who = n;
            if (power[n] > best) {
                best = power[n];
                who = n;
            }
        }
        S(9);
        g_zanRank[who] = r;
        power[who] = kUnranked;
        ranked[who] = true;
    }

    S(10);
    g_humanIsRunawayLeader = 0;
    const int16_t human = g_humanPlayer;
    S(11);
    if (g_zanRank[human] != kTopRank || g_zanCityCount[human] < kRunawayCities ||
        g_activeUnits[human][kMassDestructionType] != 0 || turn_now < kRunawayTurn)
        return;
    S(12);
    g_humanIsRunawayLeader = 1;
    for (int16_t n = kFirstNation; n < kNations; ++n) {
        S(13);
        if (n == human || g_zanCityCount[n] < kReactingCities) continue;
        S(14);
        const Mem<int16_t> word = g_diplomacyStatus[n][human];
        word = i16(word |
                   ((word & kDiplomacyPeace) != 0 ? kDiplomacyCancelPending : kDiplomacyContact));
    }
}
