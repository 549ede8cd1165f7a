// The surfaces every DOS-style picture is drawn on: 8-bit pixel surfaces,
// drawing ports with clipping, a current font and colour, and the DOS
// graphics machine (four 320 x 200 pages, four ports and a 6-bit palette,
// the DAC). Also the one rule by which every DOS primitive reaches a pixel
// through a port, with the DOS screen's 16-bit wrapping kept.
#pragma once

#include <cstdint>

#include "platform/host/host_ptr.h"
#include "present/present_frame.h"  // DirtyRect

// The DOS screen: 320 x 200 pixels addressed as one 64000-byte array.
inline constexpr int32_t kDosScreenW = 320;
inline constexpr int32_t kDosScreenH = 200;
inline constexpr int32_t kDosScreenBytes = kDosScreenW * kDosScreenH;
inline constexpr int16_t kDosFlatSpan = kDosScreenW - 1;  // span value of a flat surface
inline constexpr int16_t kDosNoSpan = -1;                 // span value of any other surface
inline constexpr int32_t kDosPages = 4;
inline constexpr int32_t kDosColours = 256;
inline constexpr int32_t kDosDacBytes = 3 * kDosColours;
inline constexpr uint8_t kDosComponentMask = 0x3F;  // 6-bit VGA colour components

// Write modes: how a written colour combines with the pixel under it.
inline constexpr int32_t kDosWriteCopy = 0;
inline constexpr int32_t kDosWriteAnd = 1;
inline constexpr int32_t kDosWriteOr = 2;
inline constexpr int32_t kDosWriteXor = 3;
// A colour word: the colour in the low byte, the write mode in bits 8 and 9.
inline constexpr uint8_t pdos_word_colour(uint16_t word) {
    return static_cast<uint8_t>(word & 0xFF);
}
inline constexpr int32_t pdos_word_mode(uint16_t word) {
    return (word >> 8) & 3;
}

// An 8-bit pixel surface. Pages of a machine are flat: addressed like the DOS
// screen, as one array of 64000 bytes.
struct DosSurface {
    HostPtr<uint8_t[]> pixels;  // pitch x height colour indexes, rows top to bottom
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // always the width
    DirtyRect damage;   // changed since a consumer last took it
    uint32_t generation = 0;
    uint8_t flat = 0;
    // When set, the span value shared with other surfaces (a machine's pages).
    int16_t *span_ref = nullptr;
    // The right clip column of the port that last drew a line or a pixel here.
    int16_t own_span = kDosNoSpan;
};

// A drawing port on a surface (which it does not own).
struct DosPort {
    DosSurface *surface = nullptr;
    int16_t x_origin = 0;  // in surface pixels, also for a scale-2 port
    int16_t y_origin = 0;
    int16_t right_clip = 0;  // last column and row, in port coordinates
    int16_t bottom_clip = 0;
    uint16_t mode = 0;        // bit 0: text with an opaque background
    uint16_t colour = 0;      // low byte colour; bits 8 and 9 the write mode of transparent text
    uint16_t background = 0;  // low byte: background of opaque text
    uint16_t font = 0;        // DOS font number, 0 draws no text
    uint8_t scale = 1;        // 2: every port pixel covers 2 x 2 surface pixels
};
inline constexpr uint16_t kDosPortOpaque = 1;

// The machine's palette: 256 triples of 6-bit red, green, blue.
struct DosDac {
    uint8_t colours[kDosDacBytes] = {};
    uint32_t generation = 0;
};

// 6-bit colour component to 8 bits (v x 255 / 63, rounded).
extern const uint8_t pdos_v8[64];

// The DOS graphics machine. The pages point at its shared span value, so a
// machine is not moved once initialised.
struct DosMachine {
    DosSurface pages[kDosPages];
    DosPort ports[kDosPages];  // port n draws on page n
    DosPort *current = nullptr;
    DosDac dac;
    uint8_t texture_enabled = 0;
    uint8_t page2_art = 0;  // the interface art is in page 2
    int16_t span = kDosFlatSpan;
};

void pdos_surf_init(DosSurface *surface, int32_t width, int32_t height, int32_t flat);
void pdos_surf_free(DosSurface *surface);
void pdos_surf_clear(DosSurface *surface);
// Adds the half-open rectangle, clipped to the surface, to the damage; the
// generation rises by one in any case.
void pdos_surf_dirty(DosSurface *surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void pdos_surf_resize(DosSurface *surface, int32_t width, int32_t height);
DirtyRect pdos_surf_take_damage(DosSurface *surface);
int16_t &pdos_surf_span(DosSurface *surface);

void pdos_port_init(DosPort *port, DosSurface *surface, int32_t scale);

void pdos_mach_init(DosMachine *machine);
void pdos_mach_reset(DosMachine *machine);
void pdos_mach_free(DosMachine *machine);
DosPort *pdos_mach_port(DosMachine *machine, int32_t n);

// ---- The pixel addressing rule -------------------------------------------------------
// A position is a surface position for a scale-1 port (the caller has added
// the origin in 16-bit arithmetic) and a port coordinate for a scale-2 port.
// A refused access counts "oob"; a refused read gives 0. A write unites the
// surface rectangle it touched into *touched and gives 1, or gives 0 when refused.
uint8_t pdos_at_read(const DosPort *port, int32_t x, int32_t y);
int32_t pdos_at_write(const DosPort *port, int32_t x, int32_t y, uint8_t colour, int32_t mode,
                      DirtyRect *touched);
// Reports a primitive's touched rectangle, when not empty, as damage.
void pdos_surf_report(DosSurface *surface, DirtyRect touched);
// A scale-1 port coordinate plus the origin, in 16-bit arithmetic.
inline int16_t pdos_add16(int32_t a, int32_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(a + b));
}
