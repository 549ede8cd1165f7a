// The run-time library's random-number generator, the single source of the
// game's randomness: state = state x 22695477 + 1 (modulo 2^32) in g_randSeed
// (1420:4EE0), result (state >> 16) & 0x7FFF.
#pragma once

#include <cstdint>

// 1000:1716 srand: state = seed (high word 0); AX = seed.
void rt_srand(uint32_t site, uint16_t seed);
// 1000:1729 rand: 0 to 32767.
int16_t rt_rand(uint32_t site);
