// The computer players' plans: the per-nation lists of objectives (short
// lived, rebuilt every turn) and strategic goals (kept from turn to turn),
// the roles they call for, and the unit marks the plans set. A list entry
// is four bytes in four parallel arrays (x, y, role, priority), read as
// signed bytes; a role of FF marks a free slot.
#pragma once

#include <cstdint>

#include "core/game_rules.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"

namespace ai_plans {

using game_rules::kBarbarians;
using game_rules::kCitySlots;
using game_rules::kFirstNation;
using game_rules::kFreeSlot;
using game_rules::kNations;
using game_rules::kNone;
using game_rules::kOcean;
using game_rules::kUnitSlots;
using game_rules::kUnitTypes;

// The slots of each list, per nation.
inline constexpr int16_t kObjectiveSlots = 32;
inline constexpr int16_t kGoalSlots = 16;
// A free or removed entry's role byte; its priority after a clearing.
inline constexpr uint8_t kFreeRole = 0xFF;
inline constexpr uint8_t kClearedPriority = 0;

// The roles the plans name (the AI role word of a unit type).
inline constexpr int16_t kRoleSettle = 0;
inline constexpr int16_t kRoleAttack = 1;
inline constexpr int16_t kRoleDefend = 2;
inline constexpr int16_t kRoleSea = 3;
inline constexpr int16_t kRoleAir = 4;
inline constexpr int16_t kRoleTransport = 5;
// Goals of roles above this stay goals and never become objectives.
inline constexpr int16_t kLastObjectiveRole = kRoleDefend;

// A unit's flags as the plans use them: busy this turn (next to a foreign
// unit, carried at sea, or sent to an objective); the orders cleared when a
// unit is sent (sentry, settler work, fortifying, fortified) keep the high
// four bits.
inline constexpr uint8_t kUnitBusy = 0x10;
inline constexpr uint8_t kKeptWhenSent = 0xF0;
inline constexpr uint8_t kUnitFortifying = 0x04;
inline constexpr uint8_t kUnitFortified = 0x08;
inline constexpr uint8_t kNoLink = 0xFF;
inline constexpr uint8_t kNoGoto = 0xFF;

// The square improvement bit of a city.
inline constexpr int16_t kSquareCity = 0x01;

// One list of one nation: its four byte arrays and its number of slots.
struct PlanList {
    MemArray<uint8_t> x, y, role, priority;
    int16_t slots;

    int8_t x_at(int16_t k) const { return i8(x[k].get()); }
    int8_t y_at(int16_t k) const { return i8(y[k].get()); }
    int8_t role_at(int16_t k) const { return i8(role[k].get()); }
    int8_t priority_at(int16_t k) const { return i8(priority[k].get()); }
    bool is_free(int16_t k) const { return role[k].get() == kFreeRole; }
};

inline PlanList objectives(int16_t nation) {
    return {gv::g_aiObjectiveX[nation], gv::g_aiObjectiveY[nation], gv::g_aiObjectiveRole[nation],
            gv::g_aiObjectivePriority[nation], kObjectiveSlots};
}

inline PlanList goals(int16_t nation) {
    return {gv::g_aiGoalX[nation], gv::g_aiGoalY[nation], gv::g_aiGoalRole[nation],
            gv::g_aiGoalPriority[nation], kGoalSlots};
}

// True for a nation slot; an owner read from a city record is checked with
// it before it indexes a nation table (only a corrupt saved game has another).
inline bool is_nation(int16_t n) {
    return n >= 0 && n < kNations;
}

// True for a unit type byte of the table (a free slot's FF, or a byte
// beyond the table that only a corrupt saved game holds, is none).
inline bool is_unit_type(int16_t type) {
    return type >= 0 && type < kUnitTypes;
}

}  // namespace ai_plans
