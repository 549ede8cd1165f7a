// Stand-ins for host services whose modules do not exist yet: the cursors.
// Each does the least that is true for a build without them and goes when
// its module lands.
#pragma once

#include <cstdint>

// Rebuilds the cursor when the magnification changed (no cursors yet: nothing).
void refresh_cursor();

// The game's cursor (Win16 cursor resource bytes or a stock id) and a
// profile-drawn cursor picture (no cursors yet: counted, so tests can see
// what was asked for last).
void host_set_cursor(const uint8_t *resource, int32_t length, uint16_t id);
void host_set_cursor_pixels(const uint32_t *pixels, int32_t width, int32_t height, int32_t hot_x,
                            int32_t hot_y);
extern int32_t g_standin_cursor_sets;
extern uint16_t g_standin_cursor_id;
