// The DOS edition's random numbers (its C library's linear congruential
// generator) over a state the caller owns, and the deterministic seed of a
// named effect.
#pragma once

#include <cstdint>

void pdos_srand(uint32_t *state, uint32_t seed);
// 0..32767.
int32_t pdos_rand(uint32_t *state);
// 0..n-1 for 1 <= n <= 32767.
int16_t pdos_random(uint32_t *state, int32_t n);
// Generator calls made so far (seeding included).
uint64_t pdos_rand_calls();
// The seed of an effect: FNV-1a over the name and the value's four bytes.
uint32_t pdos_effect_seed(const char *name, uint32_t value);
