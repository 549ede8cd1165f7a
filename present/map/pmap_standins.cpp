/*
 * Answers the DOS-tile drawing and drawing-model calls with fixed results, keeping no state
 * between calls. Functions with an output still fill it where the caller reads it regardless, as
 * with the palette generation, square key and label rectangle.
 */
#include "present/map/pmap_standins.h"

#include <cstring>

namespace {
// Static, so the pointer pmap_dos_xrgb hands out stays valid and is not the caller's to free.
const uint32_t kBlackPalette[256] = {};
}  // namespace

// ---- DOS-tile map drawing: no surface, no element, nothing drawn. ---------------------------

void pmap_dos_inview_present() {}
void pmap_dos_inview_free() {}
int32_t pmap_dos_in_view(int32_t, int32_t) {
    return 0;
}
uint8_t pmap_dos_m_px(int32_t, int32_t) {
    return 0;
}
int32_t pmap_dos_inview_ready() {
    return 0;
}
void pmap_dos_present() {}
void pmap_dos_blink_begin(int32_t, int32_t) {}
void pmap_dos_blink_stale() {}
int32_t pmap_dos_blink_apply() {
    return 0;
}
int32_t pmap_dos_frame_ok() {
    return 0;
}
int32_t pmap_dos_cover(const ViewLayout *, DirtyRect *, int32_t) {
    return 0;
}
const uint32_t *pmap_dos_xrgb(uint32_t *generation) {
    *generation = 0;
    return kBlackPalette;
}
void pmap_dos_key(PmapSource *, int32_t, int32_t, uint8_t *key) {
    // Clears first, since byte 0 is set afterwards; key must have room for 60 bytes.
    std::memset(key, 0, kPmapDosKeyBytes);
    key[0] = 1;
}
void pmap_dos_ring_square(PmapSource *, int32_t, int32_t, DosSurface *, int32_t, int32_t,
                          DirtyRect) {}
int32_t pmap_dos_ring_label(const char *, int32_t, int32_t, DosSurface *, DirtyRect,
                            DirtyRect *out) {
    *out = DirtyRect{};
    return 0;
}

// ---- The drawing model: its ordinary rule set only. ------------------------------------------

int32_t pmap_model_register(int32_t rule_set) {
    // Any nonzero rule set is refused, negative ones included.
    return rule_set == 0 ? 0 : -1;
}
void pmap_model_probe(const ObsProbe *) {}
void pmap_model_event(const ObsEvent *) {}
