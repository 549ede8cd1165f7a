// Frame composition of the "dos" profile: the two DOS machines (N, on which
// whole DOS screens are drawn, and A, whose palette is the play palette), the
// overlay elements laid over the N frame (layer 1) or over the Windows core
// frame (layer 2), and the frame to show, rebuilt only where something
// changed. Hold rectangles freeze parts of the core frame while DOS boxes
// cover them.
#pragma once

#include <cstdint>

#include "present/dos/dos_palette.h"
#include "present/dos/dos_surface.h"
#include "present/present_frame.h"

inline constexpr int32_t kComposeMaxElements = 16;
inline constexpr int32_t kComposeMaxClips = 32;
inline constexpr int32_t kComposeMaxHoles = 12;
inline constexpr int32_t kComposeMaxHolds = 12;
inline constexpr uint8_t kComposeLayerN = 1;     // over the N frame
inline constexpr uint8_t kComposeLayerCore = 2;  // over the core frame
inline constexpr int32_t kComposeShowsN = 1;     // pdos_compose_kind: the N frame
inline constexpr int32_t kComposeShowsCore = 2;  // the core frame

// An overlay element, kept by value; identified by key and layer together.
struct ComposeElement {
    uint16_t key = 0;
    uint8_t layer = 0;  // kComposeLayerN or kComposeLayerCore
    // The pixels shown (not owned). A frame call takes the surface's damage.
    DosSurface *surface = nullptr;
    int32_t x = 0, y = 0;  // the surface's top-left pixel in the frame
    uint8_t scale = 1;     // 1 or 2
    uint8_t opaque = 0;    // 0: colour index 0 is transparent
    uint8_t visible = 0;
    const uint8_t *palette = nullptr;  // 256 RGB triples (8-bit), or the frame's palette
    uint32_t palette_generation = 0;   // changed by the owner with the palette
    int32_t clip_count = 0;            // > 0: drawn only inside one of the clips
    DirtyRect clips[kComposeMaxClips];
    int32_t hole_count = 0;  // never drawn inside a hole
    DirtyRect holes[kComposeMaxHoles];
};

// The N machine, the A machine and the play-palette cycler beside them.
DosMachine *pdos_mn();
DosMachine *pdos_ma();
PlayCycler *pdos_play();
uint32_t pdos_compose_n_dac_gen();

void pdos_compose_reset();
// 0, or -1 when refused; _under inserts a new element beneath all others.
int32_t pdos_compose_elem_set(const ComposeElement *element);
int32_t pdos_compose_elem_set_under(const ComposeElement *element);
void pdos_compose_elem_remove(uint16_t key, uint8_t layer);
// Marks a rectangle of the element's surface (surface pixels) as changed.
void pdos_compose_elem_damage(uint16_t key, uint8_t layer, DirtyRect r);
int32_t pdos_compose_elem_count(uint8_t layer);
// The index bytes lying beneath the element with that key on the N frame.
void pdos_compose_n_read(DirtyRect r, uint16_t key, uint8_t *destination, int32_t stride);

void pdos_compose_core_present(DirtyRect damage);
void pdos_compose_note_n_drawn();
void pdos_compose_set_core(const XrgbFrame *core);
void pdos_compose_set_wover(int32_t n);
int32_t pdos_compose_wover();
int32_t pdos_compose_kind();
int32_t pdos_compose_input_frame();
void pdos_compose_hold(const DirtyRect *rects, int32_t count);
// The frame to show; the first consumes its reported damage into *damage.
XrgbFrame *pdos_compose_frame(const XrgbFrame *core, DirtyRect *damage);
XrgbFrame *pdos_compose_peek(const XrgbFrame *core);
// The 320 x 200 indexed view and its 8-bit palette while the N frame is shown: 1.
int32_t pdos_compose_indexed(const uint8_t **pixels, int32_t *width, int32_t *height,
                             const uint8_t **palette);
