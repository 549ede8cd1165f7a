#include "present/present_standins.h"

#include <iterator>

// ---- Map presentation: never zoomed, no layer, nothing pending. ----------------

void pmap_reset() {}
void pmap_on_event(const ObsEvent *) {}
void pmap_on_probe(const ObsProbe *) {}
void pmap_on_core_present(const uint8_t *, int32_t, int32_t, const uint8_t *, DirtyRect) {}
int32_t pmap_restore(DirtyRect *out) {
    *out = DirtyRect{};
    return 0;
}
void pmap_overlay(uint32_t *, int32_t, int32_t, DirtyRect *) {}
int32_t pmap_level() {
    return 0;
}
int32_t pmap_request_zoom(int32_t level, int32_t, int32_t, int32_t, const char **reason) {
    if (level == 0) return 0;
    if (reason != nullptr) *reason = "there is no such zoom level";
    return -1;
}
void pmap_tick() {}
int32_t pmap_pending() {
    return 0;
}
const char *pmap_diag() {
    return "pmap none";
}
int32_t g_standin_map_hit = 0;
int32_t pmap_hit(int32_t, int32_t) {
    return g_standin_map_hit;
}
// The level stays 0: back to normal changes nothing, any other step is refused.
int32_t pmap_zoom_command(int32_t op, int32_t, int32_t, int32_t x, int32_t y, const char **reason) {
    if (op != 3 && op != 4) return 1;
    return pmap_request_zoom(op == 3 ? 1 : -1, 1, x, y, reason);
}
int32_t pmap_in_refused() {
    return 1;
}
int32_t pmap_filter_ring(const HostEvent *, HostEvent *, int32_t) {
    return 0;
}

// ---- Birth view: never shown, no assets. ------------------------------------------

void pbs_view_reset() {}
void pbs_view_core_damage(DirtyRect) {}
void pbs_view_on_probe(const ObsProbe *) {}
void pbs_view_advance(uint64_t) {}
int32_t pbs_view_take_switch() {
    return 0;
}
void pbs_view_set_enabled(int32_t) {}
int32_t pbs_view_shown() {
    return 0;
}
int32_t pbs_view_active() {
    return 0;
}
int32_t pbs_view_state() {
    return 0;
}
XrgbFrame *pbs_view_frame() {
    return nullptr;
}
const char *pbs_view_diag() {
    return "pbs none";
}
int32_t pbs_assets_status() {
    return 1;
}
int32_t pbs_assets_open() {
    return 1;
}
const char *pbs_assets_message() {
    return "The Birth replica's pictures are not available: no DOS data.";
}

// ---- Windowless mode: refused, never showing. ---------------------------------------

void pwl_reset() {}
int32_t pwl_set(int32_t on) {
    return on ? 0 : 1;
}
int32_t pwl_get() {
    return 0;
}
int32_t pwl_showing() {
    return 0;
}
void pwl_read(int32_t) {}
XrgbFrame *pwl_frame(XrgbFrame *frame, DirtyRect *) {
    return frame;
}
XrgbFrame *pwl_peek(XrgbFrame *frame) {
    return frame;
}
int32_t pwl_pending() {
    return 0;
}
int32_t pwl_menu_png(const uint8_t *, int32_t) {
    return 0;
}
int32_t pwl_point(int32_t x, int32_t y, int32_t, int32_t *out_x, int32_t *out_y,
                  int32_t *out_target) {
    if (out_x != nullptr) *out_x = x;
    if (out_y != nullptr) *out_y = y;
    if (out_target != nullptr) *out_target = -1;
    return 1;
}
void pwl_screen_for_view(int32_t width, int32_t height, int32_t *out_w, int32_t *out_h) {
    *out_w = width;
    *out_h = height;
}

// ---- The "dos" profile: no DOS data in this build. ------------------------------------------

namespace {

int32_t pdos_available(const char **reason) {
    if (reason != nullptr)
        *reason =
            "The DOS graphics are not available: no DOS data (this build of zan64 does not "
            "include the DOS presentation yet).";
    return 0;
}

}  // namespace

const PresentProfile pdos_profile = {
    "dos",   pdos_available, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,        nullptr, nullptr, nullptr, nullptr, nullptr,
};

DosDecodeStatus pdos_pic_decode(const uint8_t *, uint32_t, DosPicture *out, uint8_t *) {
    *out = DosPicture{};
    return kDosDecoded;
}
DosDecodeStatus pdos_font_parse(const uint8_t *file, uint32_t length, DosFontSet *out) {
    *out = DosFontSet{file, length, 0};
    return kDosDecoded;
}
const DosFont *pdos_fontset_font(const DosFontSet *, int32_t) {
    return nullptr;
}
uint16_t pdos_fontset_row(const DosFontSet *, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t pdos_fontset_advance(const DosFontSet *, int32_t, int32_t) {
    return 0;
}
int32_t pdos_fontset_line_height(const DosFontSet *, int32_t) {
    return 0;
}
DosDecodeStatus pdos_shapes_open(const DosPicture *const[4], const uint16_t[8], const uint16_t[8],
                                 int32_t *failed_item) {
    *failed_item = -1;
    return kDosDecoded;
}
void pdos_shapes_close() {}
const DosShapeItem *pdos_shapes_table(int32_t *count) {
    *count = 0;
    return nullptr;
}
const char *pdos_reskin_diag() {
    return "reskin none";
}
const char *pdos_reskin_diag2() {
    return "reskin2 none";
}
int32_t pdos_slots_pending() {
    return 0;
}
int32_t pdos_slots_open() {
    return 0;
}
int32_t pdos_slots_live() {
    return 0;
}
int32_t pdos_slots_input(const SlotInput *, void *) {
    return 0;
}
void pdos_slots_close() {}
void pdos_seq_set_autocontinue(int32_t) {}

// No DOS adaptation: nothing is noted, held back or delivered in a DOS frame's place.
int32_t g_standin_dos_filtered = 0;
int32_t g_standin_seq_presses = 0;
int32_t pdos_adapt_note(const HostEvent *) {
    return 0;
}
int32_t pdos_adapt_filter(const HostEvent *, HostEvent *, int32_t) {
    ++g_standin_dos_filtered;
    return 0;
}
int32_t pdos_pend_release(HostEvent *, int32_t, uint64_t) {
    return 0;
}
void pdos_seq_note_press() {
    ++g_standin_seq_presses;
}
