// The numbers of the game's rules that the turn, the world's events and
// research share: the nation slots, the city and unit tables, the advances
// and wonders the code names, the string lists of their names and the
// diplomacy bits the turn reads.
#pragma once

#include <cstdint>

#include "core/game_rules.h"

#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"

namespace turn {

// Nation slots: 0 the barbarians, 1..7 the nations of the game.
using game_rules::kBarbarians;
using game_rules::kFirstNation;
using game_rules::kNations;
using game_rules::kNoCity;
using game_rules::kNone;
using game_rules::kPictureEmbassy;

// The city table; a free slot has status FF.
using game_rules::kCitySlots;
inline constexpr uint8_t kFreeCity = 0xFF;

// Unit types and the improvement entries that can require an advance.
using game_rules::kUnitTypes;
inline constexpr int16_t kListedImprovements = 24;  // entries 0..23

// Advances: 0..71, the last the repeatable future advance.
using game_rules::kAdvances;
inline constexpr int16_t kFutureAdvance = 71;
// The low three bits of an advance's first-discoverer word: the nation that
// found it first, 0 while nobody has.
inline constexpr uint16_t kDiscovererBits = 0x07;

// Wonders 1..21; wonder w is improvement 24 + w. A wonder city of -1 was
// never built, 128 was destroyed.
using game_rules::kWonders;
inline constexpr int16_t kWonderImprovementBase = 24;
inline constexpr int16_t kWonderCityDestroyed = 128;

// String lists of names (entries counted from 0).
inline constexpr int16_t kListAdvances = 130;
inline constexpr int16_t kListImprovements = 131;
inline constexpr int16_t kListUnitTypes = 132;

// What the player answered to "play on?" at the end: retire. The bit set
// in the spaceship flags once the final sequence has run.
inline constexpr int16_t kQuitRetire = 2;
inline constexpr uint16_t kEndSequenceDone = 0x100;

// Bits of a nation's diplomacy word toward another.
using game_rules::kDiplomacyCancelPending;
using game_rules::kDiplomacyContact;
using game_rules::kDiplomacyEmbassy;
using game_rules::kDiplomacyGovernmentChange;
using game_rules::kDiplomacyPeace;

// True when somebody has discovered the advance.
inline bool discovered(int16_t advance) {
    return (gv::g_advanceFirstDiscoverer[advance] & kDiscovererBits) != 0;
}

// True for a value that names a nation slot; owners and ranks read from
// records are checked with it before they index the nation tables.
inline bool is_nation(int16_t n) {
    return n >= 0 && n < kNations;
}

// True for a value that names a city slot.
inline bool is_city(int16_t c) {
    return c >= 0 && c < kCitySlots;
}

// True when the city slot is in use.
inline bool city_in_use(int16_t c) {
    return gv::g_cities[c].status() != kFreeCity;
}

}  // namespace turn
