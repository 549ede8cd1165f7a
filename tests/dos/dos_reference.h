// A plain reference rasteriser for the DOS drawing primitives: a surface as a
// vector of bytes, the pixel addressing rule written out pixel by pixel, and
// every primitive as the rule that defines it, without any fast path. The
// tests hold the real primitives against it on random ports and clips.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "present/dos/dos_draw.h"

namespace dos_reference {

struct RefSurface {
    int32_t width = 0;
    int32_t height = 0;
    bool flat = false;
    int16_t span = 0;
    std::vector<uint8_t> pixels;
};

struct RefPort {
    RefSurface *surface = nullptr;
    int32_t scale = 1;
    int32_t x_origin = 0;
    int32_t y_origin = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// What a primitive did besides its pixels.
struct RefEffects {
    DirtyRect touched;
    int32_t oob = 0;
    int32_t loop_cap = 0;
};

RefSurface ref_copy(const DosSurface &s);
RefPort ref_port(const DosPort &p, RefSurface *s);

// Reads and writes at a port coordinate (the origin applied here).
uint8_t ref_read(const RefPort &p, int32_t x, int32_t y, RefEffects *fx);
void ref_write(const RefPort &p, int32_t x, int32_t y, uint8_t colour, int32_t mode,
               RefEffects *fx);

void ref_fill(const RefPort &p, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour,
              RefEffects *fx);
void ref_copy_rect(const RefPort &src, int16_t sx, int16_t sy, int16_t w, int16_t h,
                   const RefPort &dst, int16_t dx, int16_t dy, RefEffects *fx);
DirtyRect ref_sprite_clipped(const RefPort &p, int16_t x, int16_t y, const DosSprite &sprite,
                             RefEffects *fx);
void ref_recolour(const RefPort &p, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t from,
                  uint8_t to, RefEffects *fx);
// The pixels of a line that needs no clipping, in drawing order (port coordinates).
std::vector<std::pair<int32_t, int32_t>> ref_line_points(int32_t x0, int32_t y0, int32_t x1,
                                                         int32_t y1);

}  // namespace dos_reference
