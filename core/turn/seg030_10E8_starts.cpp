// The balance of the start positions at a new game: each placed nation's
// start square is rated by how far its nearest rival on the same land mass
// is, the rivers and grassland around it and the size of its land mass; the
// nations behind the best get free advances, and a second settlers unit when
// they are far behind.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/turn/seg030_10E8_nations.h"
#include "core/xlat.h"

using namespace gv;
using namespace turn_nations;

namespace seg030_10E8_starts_cpp {

constexpr int16_t kNoRival = 999;
constexpr int16_t kNoSlot = -1;
// Distance points: a rival nearer than 10 gives none, up to 19 one, farther
// two; no rival on the land mass four.
constexpr int16_t kCloseRival = 10;
constexpr int16_t kFarRival = 20;
constexpr int16_t kFarPoints = 2;
constexpr int16_t kNearPoints = 1;
constexpr int16_t kAlonePoints = 4;
// Surroundings: the square and its 8 neighbours; two rivers give two points,
// else three squares of terrain 2 one.
constexpr int16_t kAround = 9;
constexpr int16_t kGrassland = 2;
constexpr int16_t kRiversWanted = 2;
constexpr int16_t kRiverPoints = 2;
constexpr int16_t kGrasslandWanted = 3;
constexpr int16_t kGrasslandPoints = 1;
// Land mass: its size in fifties; 2 or 3 give a point, 4 and more two.
constexpr int16_t kSquaresPerStep = 50;
constexpr int16_t kMidMass = 2;
constexpr int16_t kLargeMass = 4;
constexpr int16_t kMidPoints = 1;
constexpr int16_t kLargePoints = 2;
// A nation more than 3 points behind gets 3 of them as a settlers unit.
constexpr int16_t kSettlersGap = 3;
constexpr int16_t kResearchSource = 0;

}  // namespace seg030_10E8_starts_cpp

// 10E8:1D48 BalanceStartPositions: gives the last best-rated nation whose
// nearest rival is 10 or more away, else the first best-rated one, -1 when
// no nation was placed.
int16_t BalanceStartPositions(uint32_t site) {
    auto [f, S] = open_frame<FR_BalanceStartPositions>(site);
    using namespace seg030_10E8_starts_cpp;

    int16_t score[kNations] = {};
    int16_t best = 0;
    int16_t far_mask = 0;
    for (int16_t i = kFirstNation; i < kNations; ++i) {
        S(1);
        const UnitRecord start = g_units[i][0];
        if (start.type() == kFreeSlot) continue;
        const int16_t x = start.x();
        const int16_t y = start.y();
        S(2);
        const int16_t body = call<GetBodyId>(x, y);
        int16_t s = 0;

        int16_t nearest = kNoRival;
        for (int16_t o = kFirstNation; o < kNations; ++o) {
            S(3);
            const UnitRecord rival = g_units[o][0];
            if (o == i || rival.type() == kFreeSlot) continue;
            S(4);
            if (call<GetBodyId>(i16(rival.x()), i16(rival.y())) != body) continue;
            S(5);
            const int16_t d = call<MapDistance>(x, i16(rival.x()), y, i16(rival.y()));
            if (d < nearest) nearest = d;
        }
        S(6);
        if (nearest == kNoRival) {
            s = i16(s + kAlonePoints);
        } else if (nearest >= kFarRival) {
            s = i16(s + kFarPoints);
        } else if (nearest >= kCloseRival) {
            s = i16(s + kNearPoints);
        }
        S(7);
        if (nearest >= kCloseRival && nearest != kNoRival) far_mask = i16(far_mask | slot_bit(i));

        int16_t rivers = 0;
        int16_t grassland = 0;
        for (int16_t k = 0; k < kAround; ++k) {
            S(8);
            const int16_t t = call<GetTerrainType>(i16(x + g_dirDX[k]), i16(y + g_dirDY[k]));
            S(9);
            if (t == kRiver) rivers = i16(rivers + 1);
            if (t == kGrassland) grassland = i16(grassland + 1);
        }
        S(10);
        if (rivers >= kRiversWanted) {
            s = i16(s + kRiverPoints);
        } else if (grassland >= kGrasslandWanted) {
            s = i16(s + kGrasslandPoints);
        }

        S(11);
        const int16_t mass = div16(call<GetBodySize>(x, y), kSquaresPerStep);
        S(12);
        if (mass >= kLargeMass) {
            s = i16(s + kLargePoints);
        } else if (mass >= kMidMass) {
            s = i16(s + kMidPoints);
        }
        S(13);
        score[i] = s;
        if (s > best) best = s;
    }

    int16_t result = kNoSlot;
    for (int16_t i = kFirstNation; i < kNations; ++i) {
        S(14);
        const UnitRecord start = g_units[i][0];
        if (start.type() == kFreeSlot) continue;
        S(15);
        if (best - score[i] > kSettlersGap) {
            score[i] = i16(score[i] + kSettlersGap);
            S(16);
            call<CreateUnit>(i, kSettlers, i16(start.x()), i16(start.y()));
        }
        for (int16_t k = score[i]; k < best; ++k) {
            S(17);
            call<CompleteResearch>(i, kResearchSource);
        }
        S(18);
        if (score[i] == best && (result == kNoSlot || (far_mask & slot_bit(i)) != 0)) result = i;
    }
    S(19);
    return ax(result);
}
