// The current draw port of the game's drawing routines: g_graf designates a
// WindowPort or the embedded draw port of a GrPort, whose second word is the
// device context that receives the drawing.
#pragma once

#include <cstdint>

#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"

// The device context of the current draw port, read as the game reads it at
// each use.
inline uint16_t graf_dc() {
    return WindowPort{gv::g_graf.get()}.dc();
}

// A rectangle record set to its four sides.
inline void rect_set(const RectRecord &r, int16_t left, int16_t top, int16_t right,
                     int16_t bottom) {
    r.left() = left;
    r.top() = top;
    r.right() = right;
    r.bottom() = bottom;
}

// An EGA colour number (0..15, the low byte of the argument) as the game's
// colour index.
inline uint8_t ega_colour_index(int16_t colour) {
    return gv::g_egaToSystemColor[static_cast<uint8_t>(colour)];
}
