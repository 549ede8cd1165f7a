// Stand-ins for the services main uses before their owners exist: the DOS
// asset set and the map presentation's zoom commands. Each gives the answer that is true for a
// build without those parts and is removed when its owner lands.
#pragma once

#include <cstdint>

// The DOS asset set: never open in this build (status 1, no DOS data).
void pdos_assets_open();
int32_t pdos_assets_status();
const char *pdos_assets_message();

// The map presentation's zoom: refused (answers -1, nothing changed), and
// zooming in is refused.
int32_t pmap_in_refused();
int32_t pmap_zoom_command(int32_t op, int32_t steps);
