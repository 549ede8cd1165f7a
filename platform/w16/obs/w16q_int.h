// What the sources of the guarded queries share: counting a failure at the
// boundary (its counter, and a ring entry with the address or handle and the
// probe being delivered).
#pragma once

#include <cstdint>

// A memory read refused by the readability rules, or (seed) one that
// touched the game's random-number seed.
void w16q_fail_read(uint32_t address, bool seed);
// A handle of the wrong kind, or a dead one.
void w16q_fail_handle(uint32_t handle);
