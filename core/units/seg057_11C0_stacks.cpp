// Stacks: the units of one nation on one square, a circular list through
// their next-in-stack bytes with no head. The one walk every stack-wide
// operation goes through (ForEachUnitInStack with a unit callback), the sums
// and counts taken over a stack, the defender rating, the callbacks that
// wake or delete the units of a stack, and the view routine that brings a
// square well inside the map view.
//
// The walks keep their state in shared words of the game's data, so none of
// their callbacks starts another of them; ForEachUnitInStack keeps its place
// in its own frame and nests (DeleteUnit, called from a walk, walks again).
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace unit_rules;

namespace {

// What SumStackStat adds per member.
enum StackStatMode : int16_t {
    kStatCost = 0,
    kStatDefence = 1,
    kStatMembers = 2,
    kStatAttack = 3,
    kStatLowerDefenders = 4,
};

// The defender rating's factors: sea and air units x 16; land units x the
// terrain's factor x 8, then x 3 fortified or x 2 not.
constexpr int16_t kShipOrPlaneFactor = 16;
constexpr int16_t kLandFactor = 8;
constexpr int16_t kFortifiedFactor = 3;
constexpr int16_t kStandingFactor = 2;

// The search for a predecessor gives up after this many links: a list
// longer than the nation's slots is broken.
constexpr int16_t kUnlinkSteps = kUnitSlots;

// The columns of the map, for a view that crosses the seam at column 80.
constexpr int16_t kSeamColumns = kMapWidth + 1;

UnitRecord unit_at(int16_t nation, int16_t unit) {
    return g_units[nation][unit];
}

UnitTypeRecord type_of(const UnitRecord &u) {
    return g_unitTypes[u.type()];
}

}  // namespace

// 11C0:F0C0 LinkUnitIntoStack: unit goes into the stack of unit after,
// directly behind it.
void LinkUnitIntoStack(uint32_t site, int16_t nation, int16_t unit, int16_t after) {
    auto [f, S] = open_frame<FR_LinkUnitIntoStack>(site);
    const UnitRecord a = unit_at(nation, after);
    const UnitRecord u = unit_at(nation, unit);
    S(1);
    if (a.nextInStack() == kNoLink) {
        S(2);
        a.nextInStack() = u8(unit);
        S(3);
        u.nextInStack() = u8(after);
        return;
    }
    S(4);
    u.nextInStack() = a.nextInStack().get();
    S(5);
    a.nextInStack() = u8(unit);
}

// 11C0:F1C0 UnlinkUnitFromStack: unit leaves its stack and stands alone.
void UnlinkUnitFromStack(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_UnlinkUnitFromStack>(site);
    const UnitRecord u = unit_at(nation, unit);
    S(1);
    int16_t p = u.nextInStack();
    S(2);
    if (p == kNoLink) return;
    S(3);
    if (unit_at(nation, p).nextInStack() == unit) {
        S(4);
        unit_at(nation, p).nextInStack() = kNoLink;
    } else {
        // The game gave up after 31 links, so in a stack of 34 or more the
        // predecessor kept pointing at the unit that left and two lists ran
        // into each other; the search follows the whole circle instead.
        for (int16_t step = 0; step < kUnlinkSteps; ++step) {
            S(5);
            p = unit_at(nation, p).nextInStack();
            S(6);
            if (p == kNoLink || p >= kUnitSlots) break;
            S(7);
            if (unit_at(nation, p).nextInStack() == unit) {
                S(8);
                unit_at(nation, p).nextInStack() = u.nextInStack().get();
                break;
            }
        }
    }
    S(9);
    u.nextInStack() = kNoLink;
}

// 11C0:1EE1 ForEachUnitInStack: the callback for at most 10 members of the
// stack in link order from unit. The link is read before the call, so the
// callback may delete or move the unit it is given. The limit is a rule of
// the game: a stack destroyed in a fight or by a strike, or a ship's cargo
// going down with it, loses only the members the walk reaches.
void ForEachUnitInStack(uint32_t site, int16_t nation, int16_t unit, uint32_t callback) {
    auto [f, S] = open_frame<FR_ForEachUnitInStack>(site);
    int16_t current = unit;
    for (int16_t calls = 1;; ++calls) {
        S(1);
        const int16_t next = unit_at(nation, current).nextInStack();
        S(2);
        call_far<DispClass::UNITCALLBACK>(callback, nation, current);
        S(3);
        if (next == kNoLink || next == unit || calls == kStackWalkLimit) return;
        S(4);
        current = next;
    }
}

// 11C0:1BC3 SumStackStat: a sum over the walked members by mode (cost,
// defence, members, attack, lower-numbered defenders).
int16_t SumStackStat(uint32_t site, int16_t nation, int16_t unit, int16_t mode) {
    auto [f, S] = open_frame<FR_SumStackStat>(site);
    S(1);
    g_stackStatTotal = 0;
    S(2);
    g_stackStatMode = mode;
    S(3);
    g_stackStatStartUnit = unit;
    S(4);
    call<ForEachUnitInStack>(nation, unit, FR_AccumulateStackStatCallback.address);
    S(5);
    return ax(g_stackStatTotal.get());
}

// 11C0:1BFD AccumulateStackStatCallback
void AccumulateStackStatCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_AccumulateStackStatCallback>(site);
    const UnitTypeRecord t = type_of(unit_at(nation, unit));
    S(1);
    switch (g_stackStatMode.get()) {
        case kStatCost:
            S(2);
            g_stackStatTotal += t.cost();
            break;
        case kStatDefence:
            S(3);
            g_stackStatTotal += t.defence();
            break;
        case kStatMembers:
            S(4);
            g_stackStatTotal += 1;
            break;
        case kStatAttack:
            S(5);
            g_stackStatTotal += t.attack();
            break;
        case kStatLowerDefenders:
            S(6);
            if (unit < g_stackStatStartUnit && t.role() == kRoleDefence) {
                S(7);
                g_stackStatTotal += 1;
            }
            break;
        default:
            break;
    }
}

// 11C0:1CEC CountStackUnitsOfType: the walked members of that type.
int16_t CountStackUnitsOfType(uint32_t site, int16_t nation, int16_t unit, int16_t type) {
    auto [f, S] = open_frame<FR_CountStackUnitsOfType>(site);
    S(1);
    g_stackCountKey = type;
    S(2);
    g_stackCount = 0;
    S(3);
    call<ForEachUnitInStack>(nation, unit, FR_CountUnitOfTypeCallback.address);
    S(4);
    return ax(g_stackCount.get());
}

// 11C0:1D32 CountUnitOfTypeCallback
void CountUnitOfTypeCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_CountUnitOfTypeCallback>(site);
    S(1);
    if (unit_at(nation, unit).type() == g_stackCountKey) {
        S(2);
        g_stackCount += 1;
    }
}

// 11C0:1D70 CountStackUnitsWithRole: the walked members whose type has that
// computer role.
int16_t CountStackUnitsWithRole(uint32_t site, int16_t nation, int16_t unit, int16_t role) {
    auto [f, S] = open_frame<FR_CountStackUnitsWithRole>(site);
    S(1);
    g_stackCountKey = role;
    S(2);
    g_stackCount = 0;
    S(3);
    call<ForEachUnitInStack>(nation, unit, FR_CountUnitWithRoleCallback.address);
    S(4);
    return ax(g_stackCount.get());
}

// 11C0:1DB6 CountUnitWithRoleCallback
void CountUnitWithRoleCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_CountUnitWithRoleCallback>(site);
    S(1);
    if (type_of(unit_at(nation, unit)).role() == g_stackCountKey) {
        S(2);
        g_stackCount += 1;
    }
}

// 11C0:F040 GetStackFreeCargoSpace: the capacity of the walked transports
// less the walked land units; negative when they carry more than they hold.
int16_t GetStackFreeCargoSpace(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_GetStackFreeCargoSpace>(site);
    S(1);
    g_stackCount = 0;
    S(2);
    call<ForEachUnitInStack>(nation, unit, FR_AccumulateCargoSpaceCallback.address);
    S(3);
    return ax(g_stackCount.get());
}

// 11C0:1E3C AccumulateCargoSpaceCallback
void AccumulateCargoSpaceCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_AccumulateCargoSpaceCallback>(site);
    const UnitTypeRecord t = type_of(unit_at(nation, unit));
    S(1);
    if (t.domain() == kLand) {
        S(2);
        g_stackCount -= 1;
    }
    S(3);
    if (t.role() == kRoleTransport) {
        S(4);
        g_stackCount += t.capacity();
    }
}

// 11C0:1A81 RateDefenderCallback: the member's defence on its square; the
// best so far is kept (the first met on a tie). Land and air units aboard a
// ship are not rated.
void RateDefenderCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_RateDefenderCallback>(site);
    const UnitRecord u = unit_at(nation, unit);
    const UnitTypeRecord t = type_of(u);
    S(1);
    const int16_t terrain = call<GetTerrainType>(int16_t{u.x()}, int16_t{u.y()});
    S(2);
    if (terrain == kOcean && t.domain() != kSea) return;
    int16_t rating;
    S(3);
    if (t.domain() != kLand) {
        S(4);
        rating = i16(t.defence() * kShipOrPlaneFactor);
    } else {
        S(5);
        rating = i16(t.defence() * g_terrainTypes[terrain].defenceFactor() * kLandFactor);
        S(6);
        rating = i16(rating * ((u.flags() & kFortified) != 0 ? kFortifiedFactor : kStandingFactor));
    }
    S(7);
    if ((u.flags() & kVeteran) != 0) rating = i16(rating + div16(rating, 2));
    S(8);
    if (rating > g_bestDefenderRating) {
        S(9);
        g_bestDefenderRating = rating;
        S(10);
        g_bestDefenderUnit = unit;
    }
}

// 11C0:1A2C FindBestDefenderInStack: the best of the first 10 members in
// link order from unit; unit itself when it stands alone or when every
// walked member is aboard a ship.
int16_t FindBestDefenderInStack(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_FindBestDefenderInStack>(site);
    S(1);
    if (unit_at(nation, unit).nextInStack() == kNoLink) return ax(unit);
    S(2);
    g_bestDefenderUnit = unit;
    S(3);
    g_bestDefenderRating = -1;
    S(4);
    call<ForEachUnitInStack>(nation, unit, FR_RateDefenderCallback.address);
    S(5);
    return ax(g_bestDefenderUnit.get());
}

// 11C0:1947 FindBestDefenderOnSquare: the same choice walked from the
// nation's lowest slot on the unit's square, so that it does not depend on
// the member given; a rating of 0 never replaces the given unit.
int16_t FindBestDefenderOnSquare(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_FindBestDefenderOnSquare>(site);
    const UnitRecord u = unit_at(nation, unit);
    S(1);
    if (u.nextInStack() == kNoLink) return ax(unit);
    S(2);
    g_bestDefenderUnit = unit;
    S(3);
    g_bestDefenderRating = 0;
    int16_t first = 0;
    for (; first < kUnitSlots; ++first) {
        S(4);
        const UnitRecord s = unit_at(nation, first);
        if (s.type() != kFreeSlot && s.x() == u.x() && s.y() == u.y()) break;
    }
    S(5);
    call<ForEachUnitInStack>(nation, first, FR_RateDefenderCallback.address);
    S(6);
    return ax(g_bestDefenderUnit.get());
}

// 11C0:1F42 WakeSentryUnlessCarriedCallback: a sentry wakes, except a land
// unit aboard a ship on the ocean.
void WakeSentryUnlessCarriedCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_WakeSentryUnlessCarriedCallback>(site);
    const UnitRecord u = unit_at(nation, unit);
    S(1);
    if (type_of(u).domain() == kLand &&
        call<GetTerrainType>(int16_t{u.x()}, int16_t{u.y()}) == kOcean)
        return;
    S(2);
    u.flags() &= u8(~kSentry);
}

// 11C0:1FDD ActivateCargoUnitCallback: a sentry wakes with full moves (and
// full range when it flies); every member loses its goto and last direction.
void ActivateCargoUnitCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_ActivateCargoUnitCallback>(site);
    const UnitRecord u = unit_at(nation, unit);
    const UnitTypeRecord t = type_of(u);
    S(1);
    if ((u.flags() & kSentry) != 0) {
        S(2);
        u.flags() &= u8(~kSentry);
        S(3);
        u.movesLeft() = static_cast<int8_t>(t.moves() * kThirds);
        S(4);
        if (t.range() != 0) {
            S(5);
            u.rangeOrWork() = u8(t.range() - 1);
        }
    }
    S(6);
    u.gotoX() = kNoGoto;
    S(7);
    u.lastDirection() = kNoDirection;
}

// 11C0:2105 WakeShipCallback: a sea unit wakes and loses its orders.
void WakeShipCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_WakeShipCallback>(site);
    S(1);
    if (type_of(unit_at(nation, unit)).domain() == kSea) {
        S(2);
        call<WakeUnitClearOrders>(nation, unit);
    }
}

// 11C0:2151 WakeUnitClearOrders: the unit wakes with its orders cancelled;
// only its objective mark and veteran bit stay. A work order loses its
// progress, and a unit that rested (work, sentry, fortified) gets full moves.
void WakeUnitClearOrders(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_WakeUnitClearOrders>(site);
    const UnitRecord u = unit_at(nation, unit);
    S(1);
    if ((u.flags() & kWorkOrder) != 0) {
        S(2);
        u.rangeOrWork() = 0;
    }
    S(3);
    if ((u.flags() & kRestingOrders) != 0) {
        S(4);
        u.movesLeft() = static_cast<int8_t>(type_of(u).moves() * kThirds);
    }
    S(5);
    u.flags() &= kKeptWhenWoken;
    S(6);
    u.gotoX() = kNoGoto;
    S(7);
    if (nation == g_humanPlayer) {
        S(8);
        call<DrawUnit>(nation, unit);
    }
}

// 11C0:223C DeleteLandUnitCallback
void DeleteLandUnitCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_DeleteLandUnitCallback>(site);
    S(1);
    if (type_of(unit_at(nation, unit)).domain() == kLand) {
        S(2);
        call<DeleteUnit>(nation, unit);
    }
}

// 11C0:2287 DeleteNonLandUnitCallback
void DeleteNonLandUnitCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_DeleteNonLandUnitCallback>(site);
    S(1);
    if (type_of(unit_at(nation, unit)).domain() != kLand) {
        S(2);
        call<DeleteUnit>(nation, unit);
    }
}

// 11C0:22D2 DeleteAirUnitCallback
void DeleteAirUnitCallback(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_DeleteAirUnitCallback>(site);
    S(1);
    if (type_of(unit_at(nation, unit)).domain() == kAir) {
        S(2);
        call<DeleteUnit>(nation, unit);
    }
}

// 11C0:231D EnsureSquareInMapView: the view is recentred on a square that is
// not well inside it (its outermost columns and rows count as outside); the
// columns past the seam at 80 count when the view crosses it.
void EnsureSquareInMapView(uint32_t site, int16_t nation, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_EnsureSquareInMapView>(site);
    const int16_t left = g_mapViewLeft;
    const int16_t top = g_mapViewTop;
    const int16_t cols = g_mapViewCols;
    const int16_t rows = g_mapViewRows;
    S(1);
    const bool row_inside = top < y && y < top + rows - 1;
    S(2);
    bool column_inside;
    if (left + cols <= kMapWidth)
        column_inside = left < x && x < left + cols - 1;
    else
        column_inside = x > left || x < left + cols - kSeamColumns;
    S(3);
    if (!row_inside || !column_inside) {
        S(4);
        call<CenterMapViewOn>(nation, x, y);
    }
}
