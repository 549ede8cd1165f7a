// What the units' routines share about unit records, unit types and the
// squares they stand on: the free slot and the empty link, the flag bits of a
// unit, the domains and computer roles of a type, the types the code treats
// apart, and the limits of the stack walks.
#pragma once

#include <cstdint>

#include "core/game_rules.h"

namespace unit_rules {

// The unit table: 8 nations of 128 slots; new units never take slot 127.
using game_rules::kNations;
using game_rules::kUnitSlots;
inline constexpr int16_t kCreatableSlots = 127;
using game_rules::kCitySlots;
// A free slot's type byte; the empty next-in-stack link, goto, last
// direction and home city.
using game_rules::kFreeSlot;
inline constexpr uint8_t kNoLink = 0xFF;
inline constexpr uint8_t kNoGoto = 0xFF;
inline constexpr uint8_t kNoDirection = 0xFF;
inline constexpr uint8_t kNoHome = 0xFF;
// No unit, no city, no nation: the searches' answer when they find nothing.
using game_rules::kNone;
// The barbarians' nation.
using game_rules::kBarbarians;

// A unit's flags.
inline constexpr uint8_t kSentry = 0x01;
inline constexpr uint8_t kFortifying = 0x04;
inline constexpr uint8_t kFortified = 0x08;
inline constexpr uint8_t kVeteran = 0x20;
// The bits of a standing work order (road, irrigation, mine and their mixes).
inline constexpr uint8_t kWorkOrder = 0xC2;
// Waking keeps the computer player's objective mark and the veteran bit.
inline constexpr uint8_t kKeptWhenWoken = 0x30;
// The orders whose waking gives the unit its full moves: a work order,
// sentry or fortified (a unit only fortifying keeps what it has left).
inline constexpr uint8_t kRestingOrders = kWorkOrder | kSentry | kFortified;

// Moves are counted in thirds.
inline constexpr int16_t kThirds = 3;

// The domains of a unit type.
inline constexpr int16_t kLand = 0;
inline constexpr int16_t kAir = 1;
inline constexpr int16_t kSea = 2;
// The computer roles the units' code tests: a defender (a fortified one is a
// small threat) and a transport (its capacity is cargo space).
inline constexpr int16_t kRoleDefence = 2;
inline constexpr int16_t kRoleTransport = 5;
// The sight word's bit for a radius of two squares.
inline constexpr int16_t kSeesTwoSquares = 0x02;

// The unit types the code treats apart.
inline constexpr int16_t kTypeBomber = 15;
inline constexpr int16_t kTypeSubmarine = 22;
inline constexpr int16_t kTypeCarrier = 23;
inline constexpr int16_t kTypeNuclear = 25;
inline constexpr int16_t kTypeDiplomat = 26;

// The terrain type of the ocean and the improvement bits of a square.
using game_rules::kOcean;
inline constexpr int16_t kSquareCity = 0x01;
inline constexpr int16_t kSquareFortress = 0x20;

// Diplomacy: the peace bit of g_diplomacyStatus[a][b].
using game_rules::kDiplomacyPeace;

// The map: 80 columns that wrap and 50 rows; the direction tables' entries
// (0 the square itself, 1..8 the neighbours, 9..24 the ring at two squares,
// 25..48 the ring at three).
using game_rules::kMapHeight;
using game_rules::kMapWidth;
inline constexpr int kDirSelf = 0;
inline constexpr int kDirFirstNeighbour = 1;
inline constexpr int kDirLastNeighbour = 8;
inline constexpr int kDirFirstRing2 = 9;
inline constexpr int kDirLastRing2 = 24;
inline constexpr int kDirLastRing3 = 48;

// A stack walk visits at most this many units, counted from its start.
inline constexpr int16_t kStackWalkLimit = 10;

// The bit of a nation in a seen-by or visibility byte.
inline constexpr uint8_t nation_bit(int16_t nation) {
    return static_cast<uint8_t>(1u << nation);
}

}  // namespace unit_rules
