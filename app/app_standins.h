// Stand-ins for the services main uses before their owners exist: the DOS
// asset set. Each gives the answer that is true for a build without those
// parts and is removed when its owner lands.
#pragma once

#include <cstdint>

// The DOS asset set: never open in this build (status 1, no DOS data).
void pdos_assets_open();
int32_t pdos_assets_status();
const char *pdos_assets_message();
