// The computer players' two plan lists and their operations: the objectives
// (32 a nation, emptied and refilled from the goals every turn) and the
// strategic goals (16 a nation, kept from turn to turn). Both lists keep
// their entries by priority, largest first; a new entry goes before the
// first entry of smaller priority or the first free slot.
#include "core/ai/ai_plans.h"
#include "core/gen/seg/ai/seg016_1078.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace seg016_1078_plans_cpp {

using ai_plans::PlanList;

// The first statement ordinals of the steps the two adding functions share.
constexpr int kDuplicateOrdinal = 1;
constexpr int kInsertOrdinal = 0x10;

// The duplicate test of an addition: true when a slot holds the same square
// and role with a priority not above the new one (the addition is dropped).
// A same entry of larger priority does not stop it: the new, smaller
// priority may stand as a second entry.
template <const FrameRecord &F>
bool already_planned(const PlanList &list, int16_t x, int16_t y, int16_t role, int16_t priority) {
    constexpr Marks<F, kDuplicateOrdinal> S{};
    for (int16_t k = 0; k < list.slots; ++k) {
        S(0);
        if (list.x_at(k) == x && list.y_at(k) == y && list.role_at(k) == role &&
            priority >= list.priority_at(k))
            return true;
    }
    return false;
}

// The insertion of an addition: the first slot that is free or holds a
// smaller priority takes the entry after the list has been shifted down
// from it; a full list of priorities at least as large takes nothing.
template <const FrameRecord &F, auto Shift>
void insert_plan(const PlanList &list, int16_t nation, int16_t x, int16_t y, int16_t role,
                 int16_t priority) {
    constexpr Marks<F, kInsertOrdinal> S{};
    int16_t k = 0;
    for (; k < list.slots; ++k) {
        S(0);
        if (list.is_free(k) || list.priority_at(k) < priority) break;
    }
    S(1);
    if (k == list.slots) return;
    S(2);
    call<Shift>(nation, k);
    S(3);
    list.x[k] = u8(x);
    list.y[k] = u8(y);
    list.role[k] = u8(role);
    list.priority[k] = u8(priority);
}

// The shift of a list from a slot: every slot above it, from the last,
// takes the entry before it unless that entry's priority is 0; the last
// slot's entry is lost. A priority-0 entry therefore stays where it is, and
// one at the insertion slot is overwritten.
template <const FrameRecord &F>
void shift_plans(const PlanList &list, int16_t slot) {
    constexpr Marks<F> S{};
    for (int16_t to = i16(list.slots - 1); to > slot; --to) {
        S(1);
        const int16_t from = i16(to - 1);
        if (list.priority[from].get() == ai_plans::kClearedPriority) continue;
        S(2);
        list.x[to] = list.x[from].get();
        list.y[to] = list.y[from].get();
        list.role[to] = list.role[from].get();
        list.priority[to] = list.priority[from].get();
    }
}

// Every slot of a list free, with priority 0 (squares left as they are).
template <const FrameRecord &F>
void clear_plans(const PlanList &list) {
    constexpr Marks<F> S{};
    for (int16_t k = 0; k < list.slots; ++k) {
        S(1);
        list.role[k] = ai_plans::kFreeRole;
        list.priority[k] = ai_plans::kClearedPriority;
    }
}

}  // namespace seg016_1078_plans_cpp

// 1078:448F RebuildAiObjectives: the nation's objectives emptied and
// refilled, in goal order, from its goals of roles up to 2 (read as signed
// bytes, so a role byte 80..FE counts too); goals of other roles stay goals.
void RebuildAiObjectives(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_RebuildAiObjectives, 0x10>(site);
    using namespace seg016_1078_plans_cpp;
    clear_plans<FR_RebuildAiObjectives>(ai_plans::objectives(nation));
    const PlanList goals = ai_plans::goals(nation);
    for (int16_t k = 0; k < goals.slots; ++k) {
        S(1);
        if (goals.is_free(k) || goals.role_at(k) > ai_plans::kLastObjectiveRole) continue;
        S(2);
        call<AddAiObjective>(nation, int16_t{goals.x_at(k)}, int16_t{goals.y_at(k)},
                             int16_t{goals.role_at(k)}, int16_t{goals.priority_at(k)});
    }
}

// 1078:455C AddAiObjective: the objective is added unless it is already
// planned at that priority or above; during the nation's own unit turn a
// computer nation's objective of role 3 or 4 sends at once the first of its
// units of that role that can reach the square on this turn.
void AddAiObjective(uint32_t site, int16_t nation, int16_t x, int16_t y, int16_t role,
                    int16_t priority) {
    auto [f, S] = open_frame<FR_AddAiObjective, 0x20>(site);
    using namespace seg016_1078_plans_cpp;
    const PlanList list = ai_plans::objectives(nation);
    if (already_planned<FR_AddAiObjective>(list, x, y, role, priority)) return;

    S(1);
    if (nation == g_activeZan && nation != g_humanPlayer &&
        (role == ai_plans::kRoleSea || role == ai_plans::kRoleAir)) {
        for (int16_t u = 0; u < ai_plans::kUnitSlots; ++u) {
            const UnitRecord unit = g_units[nation][u];
            S(2);
            const int16_t type = unit.type();
            if (!ai_plans::is_unit_type(type) || unit.movesLeft() == 0 ||
                g_unitTypes[type].role() != role)
                continue;
            S(3);
            if (call<GetBodyId>(int16_t{unit.x()}, int16_t{unit.y()}) != call<GetBodyId>(x, y))
                continue;
            S(4);
            if (2 * call<MapDistance>(int16_t{unit.x()}, x, int16_t{unit.y()}, y) >
                unit.movesLeft())
                continue;
            S(5);
            unit.gotoX() = u8(x);
            unit.gotoY() = u8(y);
            unit.flags() = u8(unit.flags() | ai_plans::kUnitBusy);
            unit.flags() = u8(unit.flags() & ai_plans::kKeptWhenSent);
            break;
        }
    }

    insert_plan<FR_AddAiObjective, ShiftAiObjectivesDown>(list, nation, x, y, role, priority);
}

// 1078:4837 ShiftAiObjectivesDown
void ShiftAiObjectivesDown(uint32_t site, int16_t nation, int16_t slot) {
    FrameGuard f(FR_ShiftAiObjectivesDown, site);
    using namespace seg016_1078_plans_cpp;
    shift_plans<FR_ShiftAiObjectivesDown>(ai_plans::objectives(nation), slot);
}

// 1078:48F8 ClearAiStrategicGoals
void ClearAiStrategicGoals(uint32_t site, int16_t nation) {
    FrameGuard f(FR_ClearAiStrategicGoals, site);
    using namespace seg016_1078_plans_cpp;
    clear_plans<FR_ClearAiStrategicGoals>(ai_plans::goals(nation));
}

// 1078:4937 AddAiStrategicGoal: as AddAiObjective on the goals, without
// sending any unit.
void AddAiStrategicGoal(uint32_t site, int16_t nation, int16_t x, int16_t y, int16_t role,
                        int16_t priority) {
    FrameGuard f(FR_AddAiStrategicGoal, site);
    using namespace seg016_1078_plans_cpp;
    const PlanList list = ai_plans::goals(nation);
    if (already_planned<FR_AddAiStrategicGoal>(list, x, y, role, priority)) return;
    insert_plan<FR_AddAiStrategicGoal, ShiftAiStrategicGoalsDown>(list, nation, x, y, role,
                                                                  priority);
}

// 1078:4A4C ShiftAiStrategicGoalsDown
void ShiftAiStrategicGoalsDown(uint32_t site, int16_t nation, int16_t slot) {
    FrameGuard f(FR_ShiftAiStrategicGoalsDown, site);
    using namespace seg016_1078_plans_cpp;
    shift_plans<FR_ShiftAiStrategicGoalsDown>(ai_plans::goals(nation), slot);
}

// 1078:4C1A RemoveAiStrategicGoalsNear: the goals of the role within the
// distance of the square lose their role; their priority and square stay in
// the slot until a later insertion overwrites or shifts them.
void RemoveAiStrategicGoalsNear(uint32_t site, int16_t nation, int16_t role, int16_t x, int16_t y,
                                int16_t distance) {
    auto [f, S] = open_frame<FR_RemoveAiStrategicGoalsNear>(site);
    using namespace seg016_1078_plans_cpp;
    const PlanList list = ai_plans::goals(nation);
    for (int16_t k = 0; k < list.slots; ++k) {
        S(1);
        if (list.role_at(k) != role) continue;
        S(2);
        if (call<MapDistance>(x, int16_t{list.x_at(k)}, y, int16_t{list.y_at(k)}) > distance)
            continue;
        S(3);
        list.role[k] = ai_plans::kFreeRole;
    }
}
