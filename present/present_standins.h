// Stand-ins for the presentation's neighbours that do not exist yet, each
// under its own name and giving the answer that is true for a build without
// it, so the start-up and the "windows" profile run end to end:
//   - the map presentation (pmap_*): a map that is never zoomed, no layer,
//     nothing under the wheel, no ring records;
//   - the "dos" profile and its screens (pdos_*): not available; the
//     decoders' status texts and bare counters without names, no slot
//     screen, no re-skin (no hidden windows, popups or boxes, no bar
//     colour), no input adaptation.
// Each goes when its owner lands.
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"
#include "platform/w16/obs/w16_obs.h"
#include "present/bs/pbs_view.h"
#include "present/dos/dos_diag.h"
#include "present/present_frame.h"
#include "present/present_profile.h"
#include "present/present_tick.h"

// ---- Map presentation ----------------------------------------------------------
void pmap_reset();
void pmap_on_event(const ObsEvent *event);
// The event kinds whose records pmap_on_event reads (bits as in ObsListener):
// none, while it stands in for the map presentation.
inline constexpr uint32_t kPmapEventKinds = 0;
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

// ---- The "dos" profile --------------------------------------------------------------------
extern const PresentProfile pdos_profile;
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
// Where the DOS world-history sequence stands, for the Birth view: the
// phase (the stand-in answers g_standin_bsync, no phase unless a test sets it).
int32_t pdos_bsync(BirthSync *out);
// The phase's name ("none", "pre", ... "abandoned"), "?" for any other value.
const char *pdos_bsync_name(int32_t phase);
extern BirthSync g_standin_bsync;
// The DOS input adaptation: notes a record's physical key or button state
// (non-zero: it must filter the record), filters a record into the records
// to deliver, and hands out the synthesized records due at an emulated time.
int32_t pdos_adapt_note(const HostEvent *record);
int32_t pdos_adapt_filter(const HostEvent *record, HostEvent *out, int32_t room);
int32_t pdos_pend_release(HostEvent *out, int32_t room, uint64_t now_us);
// Counts one key or button press for the DOS pre-game sequencer.
void pdos_seq_note_press();
// The DOS re-skin as windowless mode reads it: the windows its covers hide
// (the count), whether a popup level is hidden under a cover, the
// rectangles its boxes occupy with a flag per box for a drop-down menu (the
// count), and its menu bar's colour at a screen point past the bar (1 with
// the colour).
int32_t pdos_reskin_hidden_wnds(uint16_t *windows, int32_t capacity);
int32_t pdos_reskin_popup_hidden(int32_t level);
int32_t pdos_reskin_a_rects_drop(DirtyRect *rects, uint8_t *drop, int32_t capacity);
int32_t pdos_reskin_bar_ext(int32_t x, int32_t y, uint32_t *rgb);
// What the input stand-ins were asked, for tests: records filtered and presses noted.
extern int32_t g_standin_dos_filtered;
extern int32_t g_standin_seq_presses;
