// The "dos" profile's mouse pointer: the DOS edition's arrow from the sprite
// store in the colours of the shown frame, hidden for the game's wait
// cursors, or none (the game's own cursor) for its special cursors.
#pragma once

#include <cstdint>

struct DosCursorImage {
    int32_t hidden = 0;
    int16_t width = 0, height = 0;
    int16_t hot_x = 0, hot_y = 0;
    const uint32_t *pixels = nullptr;  // 0xAARRGGBB, row by row; none when hidden
    uint32_t generation = 0;
};

void pdos_cursor_reset();
void pdos_cursor_set_id(int32_t id);
int32_t pdos_cursor_set_hidden_rule(int32_t flag);
void pdos_cursor_update();
// The current image, or none when there is no DOS cursor.
const DosCursorImage *pdos_cursor_current();
