// The DOS drawing primitives: single pixels with a write mode, filled
// rectangles, lines, transparent sprites, rectangle copies, colour
// replacement, grabbing into a sprite, whole-page show and clear, and the
// pixel dissolve between pages. They keep the DOS edition's clipping
// arithmetic and 16-bit quirks, because its screens are rebuilt pixel for
// pixel. Each reports the union of the pixels it touched once, at its end.
#pragma once

#include <cstdint>

#include "platform/host/host_ptr.h"
#include "present/dos/dos_surface.h"

// A picture drawn with colour 0 transparent.
struct DosSprite {
    uint16_t width = 0;
    uint16_t height = 0;
    const uint8_t *pixels = nullptr;  // width x height, row by row
    HostPtr<uint8_t[]> owned;         // set only for a sprite made by pdos_grab
};

// The state of one dissolve from a page onto page 0.
struct DosDissolve {
    int32_t source_page = 0;  // 1..3
    uint16_t state = 0;       // the shift register, 1 at the start
    int32_t copied = 0;       // 0..64000
    int32_t per_frame = 0;
};

// Runaway loops stop after this many steps and count "loop_cap".
inline constexpr uint32_t kDosLoopCap = 16777216;

uint8_t pdos_get(const DosPort *port, int16_t x, int16_t y);
// One write with the mode, no clipping; the caller reports the accumulated damage.
void pdos_put(const DosPort *port, int16_t x, int16_t y, uint8_t colour, int32_t mode,
              DirtyRect *touched);
void pdos_pixel(DosPort *port, int16_t x, int16_t y, uint16_t colour_word);
uint8_t pdos_get_pixel(const DosSurface *surface, int16_t x, int16_t y);
void pdos_fill_rect(DosPort *port, int16_t x, int16_t y, int16_t width, int16_t height,
                    uint8_t colour);
void pdos_line(DosPort *port, int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t colour_word);
// The part drawn, in port coordinates; all zero when nothing was drawn.
DirtyRect pdos_sprite_clipped(DosPort *port, int16_t x, int16_t y, const DosSprite *sprite);
void pdos_sprite(DosPort *port, int16_t x, int16_t y, const DosSprite *sprite);
void pdos_copy_rect(const DosPort *source, int16_t sx, int16_t sy, int16_t width, int16_t height,
                    DosPort *destination, int16_t dx, int16_t dy);
void pdos_recolour(DosPort *port, int16_t x, int16_t y, int16_t width, int16_t height, uint8_t from,
                   uint8_t to);
void pdos_grab(const DosSurface *surface, int16_t x, int16_t y, int16_t width, int16_t height,
               DosSprite *out);
void pdos_shapebuf_free(DosSprite *sprite);
// An odd count writes one byte more: the caller supplies that many.
void pdos_write_row(DosSurface *surface, int16_t x, int16_t y, const uint8_t *bytes, int32_t count);
void pdos_show_page(DosMachine *machine, int32_t n);
void pdos_clear_page(DosMachine *machine, int32_t n, uint8_t colour);

void pdos_dissolve_start(DosDissolve *dissolve, int32_t source_page, uint16_t rate);
// 1 when every pixel has been copied.
int32_t pdos_dissolve_frame(DosDissolve *dissolve, DosMachine *machine);
void pdos_dissolve_finish(DosDissolve *dissolve, DosMachine *machine);
