/*
 * Steps a 32-bit state held by the caller, scales the result to a range, and hashes a name with a
 * value into a 16-bit seed. The file itself keeps just a call counter, which pdos_random raises
 * once through pdos_rand.
 */
#include "present/dos/dos_random.h"

namespace {

constexpr uint32_t kMultiplier = 214013;
constexpr uint32_t kIncrement = 2531011;
constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

uint64_t g_dos_rand_calls = 0;

uint32_t fnv_byte(uint32_t h, uint8_t b) {
    return (h ^ b) * kFnvPrime;
}

}  // namespace

void pdos_srand(uint32_t *state, uint32_t seed) {
    ++g_dos_rand_calls;
    *state = seed;
}

int32_t pdos_rand(uint32_t *state) {
    ++g_dos_rand_calls;
    *state = *state * kMultiplier + kIncrement;
    return static_cast<int32_t>((*state >> 16) & 0x7FFF);
}

// With n = 6, the largest r, 32767, gives 196602 >> 15 = 5.
int16_t pdos_random(uint32_t *state, int32_t n) {
    const int64_t r = pdos_rand(state);
    // floor(n x r / 32768): an arithmetic shift floors negative products too.
    return static_cast<int16_t>((static_cast<int64_t>(n) * r) >> 15);
}

uint64_t pdos_rand_calls() {
    return g_dos_rand_calls;
}

uint32_t pdos_effect_seed(const char *name, uint32_t value) {
    uint32_t h = kFnvBasis;
    if (name != nullptr)
        for (const char *p = name; *p != '\0'; ++p) h = fnv_byte(h, static_cast<uint8_t>(*p));
    // Low byte first, whatever the host's byte order.
    for (int32_t i = 0; i < 4; ++i) h = fnv_byte(h, static_cast<uint8_t>(value >> (8 * i)));
    return (h ^ (h >> 16)) & 0xFFFF;
}
