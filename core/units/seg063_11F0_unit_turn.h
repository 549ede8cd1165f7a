// MoveZanUnits, the unit turn of one nation, in shares: the body
// (seg063_11F0_unit_turn.cpp) opens the one frame and runs the scan over the
// unit slots and each unit's command cycles; the shares below take the frame
// and the state of the call and open no frame. Each share counts its
// statement ordinals from its own first ordinal, 0x100 x k:
//
//   k  share                                          file
//   0  the body: entry, scan, command cycle, after    seg063_11F0_unit_turn.cpp
//   1  the commands and the mouse clicks              seg063_11F0_unit_turn.cpp
//   2  one step of a unit in a direction              seg063_11F0_unit_step.cpp
//   3  the settlers' work orders                      seg063_11F0_settler_work.cpp
//
// The commands' calls whose return addresses the game fixes belong to
// MoveZanUnits' own file, so their share lives there, beside the body.
#pragma once

#include <array>
#include <cstdint>

#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_xlat.h"

namespace unit_turn {

// The unit slots and the end-of-turn slot after them.
inline constexpr int16_t kLastSlot = 127;
inline constexpr int16_t kEndOfTurnSlot = 128;
inline constexpr int16_t kSlotMask = 0x7F;

// The key codes the loop itself looks at.
inline constexpr int16_t kNoKey = -1;
inline constexpr int16_t kUnitPanelKey = 0x2000;
inline constexpr int16_t kLeaveTurnKey = 0x2001;

// The state of one MoveZanUnits call, lost at return.
struct UnitTurn {
    int16_t nation = 0;
    int16_t slot = 0;      // a register variable of the game's code
    bool idlePass = true;  // nothing left to do in this pass so far
    int16_t centreMarker = kLastSlot;
    bool wrapped = false;    // the scan has reached the centre marker
    bool quiet = false;      // no more sight refresh of every visited unit
    bool shown = false;      // a real unit was blinked for the human
    bool leave = false;      // end the current unit's handling after the command
    int16_t orderCount = 0;  // computer orders without a successful step
    int16_t direction = 0;   // the current step direction, kept between units
    int16_t key = kNoKey;    // the command of the current cycle
    bool gotoStep = false;   // the key of this cycle came from the unit's goto
    // Each unit's order count as its last visit left it. A computer unit
    // whose order does nothing while the leave flag stands from an earlier
    // unload ends its handling after that one order, keeps its moves and is
    // visited again in the next pass: counted afresh at every visit it
    // would never reach the fifth order that ends its turn, and the passes
    // would go on for ever.
    std::array<int16_t, kLastSlot + 1> ordersSinceStep{};

    UnitRecord unit() const { return gv::g_units[nation][slot]; }
    UnitTypeRecord type() const { return gv::g_unitTypes[gv::g_units[nation][slot].type()]; }
    bool humanControlled() const { return (gv::g_humanZansMask & (1 << nation)) != 0; }
    bool human() const { return nation == gv::g_humanPlayer; }
};

// What the loop does after a command.
enum class TurnGo {
    On,        // the cycle end's test decides
    CycleEnd,  // the command cycle ends at once (a unit picked in the stack dialog)
    Rescan,    // the scan goes on directly with the slot now set (unload)
    EndTurn,   // the nation's turn ends with result 0
};

// Share 1: a mouse click that ended the blinking (or no input at all).
TurnGo unit_turn_click(FrameGuard &f, UnitTurn &s);
// Share 1: the key of the cycle through the three tables.
TurnGo unit_turn_command(FrameGuard &f, UnitTurn &s);
// Share 2: one step of the unit in s.direction; true when it moved.
bool unit_turn_step(FrameGuard &f, UnitTurn &s);
// Share 3: the settlers' orders 'b', 'f' (type 0), 'i', 'm', 'p', 'r'.
void unit_turn_settler_work(FrameGuard &f, UnitTurn &s);

}  // namespace unit_turn
