// Stand-ins for the parts of the map presentation that draw with the DOS
// edition's tiles through the shadow surfaces (the DOS-tile map drawing, the
// model of the game's map drawing, the city screen's map hooks), which come
// with the rest of the DOS look. Each keeps its real name and gives the
// answer that is true for a build without it: no DOS in-view surface, no map
// element, no blink, nothing drawn, a DOS key that marks every square hidden,
// a drawing model that registers only for its ordinary rule set. They go when
// their owners land. The DOS look's own stand-ins are in
// present/dos/dos_standins.h.
#pragma once

#include <cstdint>

#include "platform/w16/obs/w16_obs.h"
#include "present/dos/dos_surface.h"
#include "present/map/pmap_snap.h"
#include "present/present_frame.h"
#include "present/present_layout.h"

// ---- DOS-tile map drawing ------------------------------------------------------------

inline constexpr int32_t kPmapDosKeyBytes = 60;

void pmap_dos_inview_present();
void pmap_dos_inview_free();
int32_t pmap_dos_in_view(int32_t x, int32_t y);
uint8_t pmap_dos_m_px(int32_t x, int32_t y);
int32_t pmap_dos_inview_ready();
void pmap_dos_present();
void pmap_dos_blink_begin(int32_t nation, int32_t slot);
void pmap_dos_blink_stale();
int32_t pmap_dos_blink_apply();
int32_t pmap_dos_frame_ok();
int32_t pmap_dos_cover(const ViewLayout *layout, DirtyRect *out, int32_t capacity);
// The play palette as 0x00RRGGBB with its generation (all black, generation 0).
const uint32_t *pmap_dos_xrgb(uint32_t *generation);
// The 60-byte key of a square: byte 0 set (hidden), the rest 0.
void pmap_dos_key(PmapSource *source, int32_t x, int32_t y, uint8_t *key);
void pmap_dos_ring_square(PmapSource *source, int32_t x, int32_t y, DosSurface *surface, int32_t px,
                          int32_t py, DirtyRect clip);
// 0: no label, an empty rectangle.
int32_t pmap_dos_ring_label(const char *name, int32_t x, int32_t y, DosSurface *surface,
                            DirtyRect clip, DirtyRect *out);

// ---- The model of the game's map drawing ----------------------------------------------------

// 0 for rule set 0; -1 for rule set 1 (the shadow surfaces' checking rules).
int32_t pmap_model_register(int32_t rule_set);
void pmap_model_probe(const ObsProbe *probe);
void pmap_model_event(const ObsEvent *event);
