// ChooseAiUnitOrder, the order of one computer unit, in shares: the body
// (seg016_1078_unit_orders.cpp) opens the one frame, computes the values
// every branch shares and runs the branches in their order; the settlers'
// and the sea units' decisions are shares of their own that take the state
// below and open no frame. Each share counts its statement ordinals from its
// own first ordinal, 0x100 x k:
//
//   k  share                                         file
//   0  the body: air units, diplomats, city sites,   seg016_1078_unit_orders.cpp
//      units in cities, pillage, the goto
//   1  nuclear units                                 seg016_1078_unit_orders.cpp
//   2  city defenders                                seg016_1078_unit_orders.cpp
//   3  the land unit's choice of direction           seg016_1078_unit_orders.cpp
//   4  settlers                                      seg016_1078_settler_orders.cpp
//   5  transports and sea units                      seg016_1078_sea_orders.cpp
#pragma once

#include <cstdint>
#include <optional>

#include "core/game_rules.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"

namespace ai_orders {

inline constexpr int kSettlerShare = 0x100 * 4;
inline constexpr int kSeaShare = 0x100 * 5;

// The keys a computer unit gives the unit loop (0: no key of its own, the
// unit follows its goto; 1..8 a direction).
inline constexpr int16_t kKeyNone = 0;
inline constexpr int16_t kKeyDone = ' ';
inline constexpr int16_t kKeyPillage = 'P';
inline constexpr int16_t kKeyCity = 'b';
inline constexpr int16_t kKeyFortify = 'f';
inline constexpr int16_t kKeyHome = 'h';
inline constexpr int16_t kKeyIrrigate = 'i';
inline constexpr int16_t kKeyMine = 'm';
inline constexpr int16_t kKeyPollution = 'p';
inline constexpr int16_t kKeyRoad = 'r';
inline constexpr int16_t kKeyUnload = 'u';

// What a share gives back: a key that ends the call, or nothing (go on).
using Order = std::optional<int16_t>;

// Computer roles of unit types.
inline constexpr int16_t kRoleSettle = 0;
inline constexpr int16_t kRoleAttack = 1;
inline constexpr int16_t kRoleDefend = 2;
inline constexpr int16_t kRoleSeaAttack = 3;
inline constexpr int16_t kRoleTransport = 5;

// Body policies.
inline constexpr int16_t kPolicyAttack = 1;
inline constexpr int16_t kPolicyDefend = 2;
inline constexpr int16_t kPolicyInvade = 5;

// Unit fields.
inline constexpr uint8_t kNoGoto = 0xFF;
inline constexpr uint8_t kNoLink = 0xFF;
inline constexpr uint8_t kFortified = 0x08;
inline constexpr int16_t kLand = 0;
inline constexpr int16_t kAir = 1;
inline constexpr int16_t kSea = 2;

// Squares.
using game_rules::kMapHeight;
using game_rules::kMapWidth;
using game_rules::kOcean;
inline constexpr int16_t kSquareCity = 0x01;
inline constexpr int16_t kSquareRoad = 0x08;
inline constexpr int16_t kFirstNeighbour = 1;
inline constexpr int16_t kLastNeighbour = 8;

// The presence map: one byte for each 4 x 4 block of squares, 20 columns of
// 13 rows; bit 0 an own city, bit r + 1 an own unit of role r.
inline constexpr int16_t kRegionSide = 4;
inline constexpr int16_t kRegionColumns = 20;
inline constexpr int16_t kRegionRows = 13;
inline constexpr uint8_t kRegionCity = 0x01;
inline constexpr uint8_t kRegionSettlers = 0x02;

// The values one call shares among its branches, computed once.
struct OrderState {
    int16_t nation;
    int16_t unit;
    int16_t x;
    int16_t y;
    int16_t type;
    bool zoc;       // the unit stands in a foreign zone of control
    int16_t c0;     // the nearest city of any owner, -1 when none exists
    int16_t dCity;  // its distance, 999 when none
    int16_t dUnit;  // the distance of the nation's nearest other unit
    int16_t terr;   // the terrain type of the unit's square
    int16_t role;   // the computer role of its type
    int16_t body;   // the body of its square
    int16_t pol;    // the nation's policy for that body

    UnitRecord self() const { return gv::g_units[nation][unit]; }
    UnitTypeRecord kind() const { return gv::g_unitTypes[type]; }
    bool has_goto() const { return self().gotoX() != kNoGoto; }
    void clear_goto() const { self().gotoX() = kNoGoto; }
    void set_goto(int16_t gx, int16_t gy) const {
        self().gotoX() = static_cast<uint8_t>(gx);
        self().gotoY() = static_cast<uint8_t>(gy);
    }
    // The owner of the nearest city; with no city at all no slot is read
    // and the owner is no nation, so that no test of it holds.
    int16_t c0_owner() const {
        return c0 == game_rules::kNoCity ? game_rules::kNone : int16_t{gv::g_cities[c0].owner()};
    }
    // Its size; with no city at all the size is 0.
    int16_t c0_size() const {
        return c0 == game_rules::kNoCity ? 0 : int16_t{gv::g_cities[c0].size()};
    }
};

// The presence byte of a block, the column and row of blocks given apart. A
// block outside the table (the map's edges, where the game read the bytes
// beside it) counts as one where the nation already is.
inline uint8_t region_presence(int16_t column, int16_t row) {
    if (column < 0 || column >= kRegionColumns || row < 0 || row >= kRegionRows) return 0xFF;
    return gv::g_aiRegionPresence[column][row];
}

// True on the map's 80 columns and 50 rows.
inline bool on_map(int16_t x, int16_t y) {
    return x >= 0 && x < kMapWidth && y >= 0 && y < kMapHeight;
}

// The bit of a role or policy in a set of roles (none for values outside 0..15).
inline int16_t role_bit(int16_t role) {
    return role >= 0 && role < 16 ? static_cast<int16_t>(1 << role) : 0;
}

// The settlers' decisions on land (the step after pillage), and their
// founding near the human and their joining or returning to a city.
namespace settler_cpp {
Order settler_work(const OrderState &s);
Order settler_near_human(const OrderState &s);
Order settler_join_or_return(const OrderState &s);
}  // namespace settler_cpp
// The transports' and sea units' decisions.
namespace sea_cpp {
Order sea_orders(const OrderState &s);
}  // namespace sea_cpp

}  // namespace ai_orders
