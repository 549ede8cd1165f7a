// Stand-ins for the services main and the settings hooks use before their
// owners exist: the DOS asset set, the presentation's option record and the
// window's full-screen state and placement. Each gives the answer that is
// true for a build without those parts and is removed when its owner lands.
#pragma once

#include <cstddef>
#include <cstdint>

// The DOS asset set: never open in this build (status 1, no DOS data).
void pdos_assets_open();
int32_t pdos_assets_status();
const char *pdos_assets_message();

// The presentation's scale policy (0 integer, 1 fit), filter (0 nearest,
// 1 sharp) and aspect bits, kept as set.
void present_set_options(int32_t policy, int32_t filter, int32_t aspect_bits);
void present_get_options(int32_t *policy, int32_t *filter, int32_t *aspect_bits);

// No window exists in this build: not full screen, and no frame to report.
int32_t hm_fullscreen();
int32_t hm_placement(char *out, size_t size, int32_t *maximized);
