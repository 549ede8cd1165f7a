// Stand-ins for the presentation's neighbours that do not exist yet, each
// under its own name and giving the answer that is true for a build without
// it, so the start-up and the "windows" profile run end to end:
//   - the map presentation (pmap_*): a map that is never zoomed, no layer,
//     nothing under the wheel, no ring records;
//   - the Birth view and its assets (pbs_*): no Birth view, no assets;
//   - windowless mode (pwl_*): refused, never showing; frames pass unchanged;
//   - the "dos" profile and its screens (pdos_*): not available; the
//     decoders' status texts and bare counters without names, no slot
//     screen, no re-skin, no input adaptation; the DOS fonts, pictures and
//     sprites the asset set decodes: none.
// Each goes when its owner lands.
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"
#include "platform/w16/obs/w16_obs.h"
#include "present/dos/dos_diag.h"
#include "present/dos/dos_picture.h"
#include "present/present_frame.h"
#include "present/present_profile.h"
#include "present/present_tick.h"

// ---- Map presentation ----------------------------------------------------------
void pmap_reset();
void pmap_on_event(const ObsEvent *event);
void pmap_on_probe(const ObsProbe *probe);
void pmap_on_core_present(const uint8_t *pixels, int32_t width, int32_t height,
                          const uint8_t *palette, DirtyRect damage);
// 1 with the frame rectangle the zoomed layer covered before.
int32_t pmap_restore(DirtyRect *out);
// Lays the zoomed layer over the view and widens the rectangle.
void pmap_overlay(uint32_t *view, int32_t width, int32_t height, DirtyRect *rect);
int32_t pmap_level();
int32_t pmap_request_zoom(int32_t level, int32_t keep, int32_t x, int32_t y, const char **reason);
void pmap_tick();
int32_t pmap_pending();
const char *pmap_diag();
// 1 when the view point is over the zoomed layer or the map window (the
// stand-in answers g_standin_map_hit, 0 unless a test sets it).
int32_t pmap_hit(int32_t x, int32_t y);
extern int32_t g_standin_map_hit;
// Zoom in (3) or out (4) by steps, or back to normal (5), keeping the point
// (x, y) in place when asked: 1 when the level would not change, 0 when it
// changed, -1 refused (with the reason).
int32_t pmap_zoom_command(int32_t op, int32_t steps, int32_t at_point, int32_t x, int32_t y,
                          const char **reason);
// 1 when one more step in would be refused (always: the level stays 0).
int32_t pmap_in_refused();
// Turns a record of the map's ring (input frame 4) into records of the
// game's world map: the count.
int32_t pmap_filter_ring(const HostEvent *record, HostEvent *out, int32_t room);

// ---- Birth view and assets ---------------------------------------------------------
void pbs_view_reset();
void pbs_view_core_damage(DirtyRect damage);
void pbs_view_on_probe(const ObsProbe *probe);
void pbs_view_advance(uint64_t now_us);
// 1 once when the view started or stopped showing since the last call.
int32_t pbs_view_take_switch();
void pbs_view_set_enabled(int32_t on);
int32_t pbs_view_shown();
int32_t pbs_view_active();
// 0 off, 1..3 while it drives the birth movie.
int32_t pbs_view_state();
// The replica's frame when one is ready, else none.
XrgbFrame *pbs_view_frame();
const char *pbs_view_diag();
int32_t pbs_assets_status();  // 0 ready
int32_t pbs_assets_open();    // 0 opened
const char *pbs_assets_message();

// ---- Windowless mode ----------------------------------------------------------------
void pwl_reset();
int32_t pwl_set(int32_t on);  // 0 when refused
int32_t pwl_get();
int32_t pwl_showing();
void pwl_read(int32_t visible_slot);
// The profile's frame (and its damage), or the composition while it shows.
XrgbFrame *pwl_frame(XrgbFrame *frame, DirtyRect *damage);
XrgbFrame *pwl_peek(XrgbFrame *frame);
int32_t pwl_pending();
int32_t pwl_menu_png(const uint8_t *png, int32_t length);
// Maps a composed-frame point to the emulated screen: 1 inside a target.
int32_t pwl_point(int32_t x, int32_t y, int32_t target, int32_t *out_x, int32_t *out_y,
                  int32_t *out_target);
// The emulated screen size windowless mode wants for a view, else the given size.
void pwl_screen_for_view(int32_t width, int32_t height, int32_t *out_w, int32_t *out_h);

// ---- The "dos" profile --------------------------------------------------------------------
extern const PresentProfile pdos_profile;
// The DOS pictures, fonts and sprites the asset set decodes: a picture
// (present/dos/dos_picture.h) decodes to one without pixels or palette, a
// font file to a set of no fonts, and the sprite store builds with nothing
// in it.
inline constexpr uint32_t kDosPicScratch = 64000;  // 320 x 200 pixels
DosDecodeStatus pdos_pic_decode(const uint8_t *file, uint32_t length, DosPicture *out,
                                uint8_t *scratch);
struct DosFont;
struct DosFontSet {
    const uint8_t *file;
    uint32_t length;
    int32_t count;
};
DosDecodeStatus pdos_font_parse(const uint8_t *file, uint32_t length, DosFontSet *out);
const DosFont *pdos_fontset_font(const DosFontSet *set, int32_t n);
uint16_t pdos_fontset_row(const DosFontSet *set, int32_t n, int32_t character, int32_t row);
int32_t pdos_fontset_advance(const DosFontSet *set, int32_t n, int32_t character);
int32_t pdos_fontset_line_height(const DosFontSet *set, int32_t n);
// The sprite store from the four sheets and the nation colours; the failed
// build item (-1 none).
// A build item of the store: the source picture it cuts from (0..3), -1 none.
struct DosShapeItem {
    int32_t source;
};
const DosShapeItem *pdos_shapes_table(int32_t *count);
DosDecodeStatus pdos_shapes_open(const DosPicture *const pictures[4], const uint16_t main[8],
                                 const uint16_t second[8], int32_t *failed_item);
void pdos_shapes_close();
const char *pdos_reskin_diag();
const char *pdos_reskin_diag2();
// The slot list the game has pending: 0 none, 1 load, 2 save.
int32_t pdos_slots_pending();
int32_t pdos_slots_open();
int32_t pdos_slots_live();
// 1 a slot was chosen (the file choice filled), -1 cancelled, else 0.
int32_t pdos_slots_input(const SlotInput *input, void *choice);
void pdos_slots_close();
// The automatic continuation of the DOS pre-game sequence past the birth movie.
void pdos_seq_set_autocontinue(int32_t flag);
// The DOS input adaptation: notes a record's physical key or button state
// (non-zero: it must filter the record), filters a record into the records
// to deliver, and hands out the synthesized records due at an emulated time.
int32_t pdos_adapt_note(const HostEvent *record);
int32_t pdos_adapt_filter(const HostEvent *record, HostEvent *out, int32_t room);
int32_t pdos_pend_release(HostEvent *out, int32_t room, uint64_t now_us);
// Counts one key or button press for the DOS pre-game sequencer.
void pdos_seq_note_press();
// What the input stand-ins were asked, for tests: records filtered and presses noted.
extern int32_t g_standin_dos_filtered;
extern int32_t g_standin_seq_presses;
