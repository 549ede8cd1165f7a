// Stand-ins for the services main uses before their owners exist: the DOS
// asset set, the graphics profiles' state and the DOS slot screen, and the
// map presentation's zoom. Each gives the answer that is true for a build
// without those parts and is removed when its owner lands.
#pragma once

#include <cstdint>

// The DOS asset set: never open in this build (status 1, no DOS data).
void pdos_assets_open();
int32_t pdos_assets_status();
const char *pdos_assets_message();

struct HostEvent;

// Profiles: the "windows" profile (0) is the only one and is visible; none
// is pending; asking for a profile is refused (the DOS profile does not
// exist) unless it is the visible one.
int32_t present_profile_visible();
int32_t present_profile_pending();
int32_t present_player_profile(int32_t which);
// Windowless mode and one-to-one in force: never (no presentation yet).
int32_t present_windowless();
int32_t present_one_to_one_active();
// The DOS edition was located from the menu: nothing to make available before
// the next start (1: recorded).
int32_t present_set_dos_located(int32_t located);
// The save-slot screen of the "dos" profile: never offered.
int32_t present_slots_begin(int32_t save);
int32_t present_slots_event(const HostEvent *record, char *out);
int32_t present_slots_tick();
void present_slots_end();
// The map presentation: level 0, zooming refused (answers -1, nothing changed).
int32_t pmap_level();
int32_t pmap_in_refused();
int32_t pmap_zoom_command(int32_t op, int32_t steps);
