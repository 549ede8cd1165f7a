// What the clock, DOS and KERNEL services call in the Windows emulation:
// the host synchronisation, the frame presentation, the observer's tick
// (w16_obs.h) and the layout refresh before a write of the preferences. Declared here with
// the signatures the emulation gives them; until the emulation's modules
// exist, w16_standins.cpp links minimal versions of the same names.
#pragma once

#include <cstdint>

#include "platform/w16/w16_obs.h"

// One synchronisation with the host; the low bits are the wait mode
// (0 running, 1 waiting, 2 a clock query), 16 skips the input intake.
void w16_host_sync(int flags);
// Presents the 8-bit screen when a frame is due (force 0) or at once (force 1)
// (gdi_pal).
void w16_present(int force);
// Refreshes the game's saved window layout before the game writes it.
void w16_layout_on_write(uint32_t address, uint16_t count);

// Call counters of the stand-ins in w16_standins.cpp, for tests; they go away
// with the stand-ins.
struct W16Standins {
    uint32_t host_sync_calls = 0;
    int last_sync_flags = -1;
    uint64_t query_steps = 0;  // vm_steps at the previous clock query
    bool last_query_waiting = false;
    uint32_t layout_calls = 0;
    uint32_t last_layout_address = 0;
    uint16_t last_layout_count = 0;
};
extern W16Standins g_standins;
