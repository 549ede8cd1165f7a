// Palettes of the DOS machines: setting, copying and loading DAC colours,
// their 8-bit RGB form, the palette recipes of particular DOS screens, the
// interpolating fade step, the rotating colour cycles, and the play palette
// (the DAC of the machine drawn over the play screen) with its three cycles.
// Every operation that writes a DAC raises its generation, also when no
// colour changed.
#pragma once

#include <cstdint>

#include "present/dos/dos_picture.h"
#include "present/dos/dos_surface.h"

// The 16 interface colours saved from a picture's palette.
inline constexpr int32_t kDosIfaceColours = 16;
inline constexpr int32_t kDosIfaceBytes = 3 * kDosIfaceColours;

// A rotating run of at most 16 colours.
inline constexpr int32_t kDosCycleMax = 16;
struct DosCycle {
    uint8_t first = 0;
    uint8_t count = 0;     // 0: no cycle
    int8_t direction = 0;  // +1 or -1, the sign of the last step
    uint8_t position = 0;  // 0..count-1
    // The count colours as captured, then the same again, so that count
    // stored colours from any position are valid.
    uint8_t stored[2 * 3 * kDosCycleMax] = {};
};
static_assert(sizeof(DosCycle) == 100, "a colour cycle is 100 bytes");

// The play palette's cycler: colours 96..103, 104..111 and 112..127, and the
// 8-bit RGB table of the play DAC.
inline constexpr int32_t kDosPlayCycles = 3;
struct PlayCycler {
    DosCycle cycles[kDosPlayCycles];
    uint8_t rgb[kDosDacBytes] = {};
    int64_t rgb_dac_generation = -1;  // the DAC generation the table was made from
    uint32_t rgb_generation = 0;      // raised whenever the table is rebuilt; a reset keeps it
};

// ---- DAC operations ------------------------------------------------------------------
void pdos_dac_set(DosDac *d, int32_t index, int32_t r, int32_t g, int32_t b);
void pdos_dac_fill(DosDac *d, int32_t r, int32_t g, int32_t b);
void pdos_dac_load_m0(DosDac *d, const DosPicture *picture);
void pdos_dac_from_m0(DosDac *d, const DosPicture *picture);
void pdos_dac_copy_range(DosDac *d, const DosDac *source, int32_t first, int32_t last);
void pdos_dac_to_rgb8(const DosDac *d, uint8_t out[kDosDacBytes]);
void pdos_dac_clear(DosDac *d);
void pdos_dac_load_raw(DosDac *d, int32_t first, int32_t last, const uint8_t *triples);

// ---- Palette recipes of DOS screens ---------------------------------------------------
void pdos_recipe_play(DosDac *d, const DosPicture *first, const DosPicture *second);
void pdos_recipe_king(DosDac *d, const DosPicture *first, const DosPicture *second);
void pdos_recipe_discovery(DosDac *d, const DosPicture *first, const DosPicture *second);
void pdos_recipe_pedia(DosDac *d, const DosPicture *picture, const uint8_t *iface);
void pdos_recipe_terrain_page(DosDac *d, const DosPicture *picture);
void pdos_recipe_grey253(DosDac *d, int32_t level);
void pdos_iface_save(uint8_t out[kDosIfaceBytes], const DosPicture *picture);

// ---- Fade and cycles ---------------------------------------------------------------------
// weight 0 gives from, 65535 gives to; d may be from or to.
void pdos_fade_step(DosDac *d, const DosDac *from, const DosDac *to, uint16_t weight);
int32_t pdos_cycle_setup(DosCycle *cycle, DosDac *d, int32_t first, int32_t last);
void pdos_cycle_step(DosCycle *cycle, DosDac *d, int32_t direction);
void pdos_cycle_advance(DosCycle *cycle, DosDac *d, int32_t direction, uint32_t steps);

// ---- The play palette ---------------------------------------------------------------------
void pdos_play_reset(PlayCycler *p);
void pdos_play_slots_setup(PlayCycler *p, DosDac *d);
void pdos_play_first(PlayCycler *p, DosDac *d, const DosPicture *picture);
void pdos_play_back(PlayCycler *p, DosDac *d, const DosPicture *first, const DosPicture *second);
void pdos_play_cycle(PlayCycler *p, DosDac *d);
const uint8_t *pdos_play_rgb8(PlayCycler *p, const DosDac *d, uint32_t *out_generation);
