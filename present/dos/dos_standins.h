// Stand-ins for the parts of the DOS look that follow the game's own
// routines and are not built yet: the scene table and stack, the pre-game
// sequence coordinator, shadow surfaces, the replay of drawing calls, sprite
// provenance, font mapping, the DOS re-skin of dialogs, menus and the play
// screen, the DOS scenes, the save-slot list, the birth sequence report and
// the input adaptation. Each keeps its real name and gives the answer that
// is true for a build without it: an empty scene stack, no phase record,
// nothing hidden, nothing drawn, no input adapted. A few carry a hook through
// which a test steers what the "dos" profile sees (a scene stack it fills,
// windows shown as DOS boxes, an active report), and every one the profile
// dispatches to reports its name to the trace a test installs. Each goes
// when its owner lands.
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"
#include "platform/w16/obs/w16_obs.h"
#include "present/bs/pbs_view.h"
#include "present/dos/dos_surface.h"
#include "present/present_frame.h"
#include "present/present_profile.h"
#include "present/present_tick.h"

// ---- The trace of the stand-ins the profile dispatches to -----------------------------

// Called with the stand-in's name each time one of them is reached; none: nothing.
using DosStandinTrace = void (*)(const char *name);
extern DosStandinTrace g_standin_dos_trace;

// ---- Scene table and scene stack ------------------------------------------------------

// How the "dos" profile treats a game screen.
enum SceneKind : uint8_t {
    kSceneN = 1,  // drawn wholly on the N machine
    kSceneR = 2,  // a working Windows window drawn as a DOS box
    kSceneA = 3,  // DOS elements over the play screen
    kSceneW = 4,  // the Windows window as the game draws it
};
inline constexpr int32_t kSceneIds = 141;  // scene ids 1..141
inline constexpr int32_t kSceneDepthMax = 16;
inline constexpr uint16_t kSceneNoProbe = 0xFFFF;

// A row of the scene table: a game screen and how it opens and closes.
struct SceneRow {
    uint16_t id = 0;
    uint8_t kind = 0;                      // SceneKind
    uint16_t open_probe = kSceneNoProbe;   // the channel whose entry opens it
    uint32_t open_site = 0;                // the return address that must match, 0 any
    uint16_t close_probe = kSceneNoProbe;  // none: the open probe's exit closes it
    uint32_t close_site = 0;
    uint8_t close_phase = 0;  // 1 entry, 2 exit
    int16_t dialog = 0;       // the dialog template the opened scene waits for, 0 none
    uint8_t group = 0;        // 0 W, 1 pre-game N, 2 game N, 3 R, 4 A
};

// The stack stays empty: no game screen is followed. The ready flags of the
// rows are kept as the scenes set them.
void pdos_scene_reset();
void pdos_scene_on_probe(const ObsProbe *probe);
void pdos_scene_on_event(const ObsEvent *event);
const SceneRow *pdos_scene_top();
int32_t pdos_scene_depth();
// The row and bound window at depth index i (0 the bottom); none and 0 outside.
const SceneRow *pdos_scene_at(int32_t i);
uint16_t pdos_scene_hwnd_at(int32_t i);
void pdos_scene_set_ready(int32_t id, int32_t ready);
int32_t pdos_scene_is_ready(int32_t id);
const SceneRow *pdos_scene_top_non_r();
// 1 when the topmost entry that is not an R entry is an N entry whose drawing is ready.
int32_t pdos_scene_wants_n();
// For tests: pushes an entry (the row is kept by pointer) bound to the window;
// -1 when 16 are open.
int32_t pdos_scene_standin_push(const SceneRow *row, uint16_t window);
// For tests: empties the stack and, when on, opens a ready N scene, so that
// the stack wants the N frame.
void pdos_scene_standin_wants_n(int32_t on);

// ---- Pre-game sequence coordinator -----------------------------------------------------

// Where the game stands before play.
inline constexpr uint8_t kSeqPhaseInPlay = 9;
inline constexpr int32_t kSeqNoTitleChoice = 255;
struct SeqCore {
    uint8_t phase = 0;  // 0 title entered ... 8 new-game setup, 9 in play
    uint8_t menu_active = 0;
    uint8_t menu_polled = 0;
    uint8_t menu_kind = 0;
    int8_t menu_selection = -1;
    uint8_t menu_items = 0;
    uint16_t menu_window = 0;
    uint8_t setup_step = 0;
    uint8_t world_begun = 0;
    uint8_t world_created = 0;
    int8_t title_choice = -1;
    uint16_t movie_window = 0;
    uint64_t phase_time_us = 0;
    uint32_t menu_polls = 0;
    int8_t setup_help = -1;
    uint8_t setup_result = 0;
    uint8_t setup_result_step = 0;
    uint8_t text_open = 0;
    uint16_t text_result = 0;
    uint16_t dialog_result = 0;
    uint16_t customize_window = 0, setup_window = 0, setup_window_151 = 0;
    uint16_t edit_window = 0;
    uint8_t edit_focused = 0;
    uint32_t text_events = 0;
    uint64_t text_event_us = 0;
    uint32_t setup_results = 0;
};

void pdos_seq_reset();
void pdos_seq_on_event(const ObsEvent *event);
void pdos_seq_on_probe(const ObsProbe *probe);
void pdos_seq_advance(uint64_t now_us);
// The phase record: none (g_standin_seq_core, unless a test sets it).
const SeqCore *pdos_seq_core();
extern const SeqCore *g_standin_seq_core;
// The last title-menu choice, kSeqNoTitleChoice none (g_standin_seq_title_last).
int32_t pdos_seq_title_last();
extern int32_t g_standin_seq_title_last;
int32_t pdos_seq_pointer_hidden();
int32_t pdos_seq_square_scene();
// The automatic continuation of the DOS pre-game sequence past the birth movie.
void pdos_seq_set_autocontinue(int32_t flag);
// Counts one key or button press for the DOS pre-game sequencer.
void pdos_seq_note_press();
extern int32_t g_standin_seq_presses;

// ---- Shadow surfaces, replay, sprite provenance, font mapping ----------------------

void pdos_shadow_reset();
void pdos_shadow_on_event(const ObsEvent *event);
void pdos_shadow_on_probe(const ObsProbe *probe);
// 1 for the dialog templates whose windows keep a logical DOS-sized window.
int32_t pdos_shadow_logical_template(int32_t template_id);
// The window the profile names the N window (g_standin_shadow_n_window keeps it).
void pdos_shadow_set_n_window(uint16_t window);
extern uint16_t g_standin_shadow_n_window;
void pdos_replay_reset();
void pdos_replay_on_probe(const ObsProbe *probe);
void pdos_prov_reset();
void pdos_prov_on_probe(const ObsProbe *probe);
void pdos_fontmap_reset();
void pdos_fontmap_on_probe(const ObsProbe *probe);

// ---- DOS re-skin of dialogs, menus and the play screen -------------------------------------

void pdos_reskin_reset();
void pdos_reskin_on_event(const ObsEvent *event);
void pdos_reskin_on_probe(const ObsProbe *probe);
void pdos_reskin_present();
int32_t pdos_reskin_set_windowless(int32_t flag);
// 1 when the window is shown as one of the re-skin's DOS boxes: the windows
// of g_standin_reskin_elems (none unless a test sets them).
int32_t pdos_reskin_is_elem(uint16_t window);
inline constexpr int32_t kStandinReskinElems = 8;
extern uint16_t g_standin_reskin_elems[kStandinReskinElems];
const char *pdos_reskin_diag();
const char *pdos_reskin_diag2();
// The DOS re-skin as windowless mode reads it: the windows its covers hide
// (the count), whether a popup level is hidden under a cover, the
// rectangles its boxes occupy with a flag per box for a drop-down menu (the
// count), and its menu bar's colour at a screen point past the bar (1 with
// the colour).
int32_t pdos_reskin_hidden_wnds(uint16_t *windows, int32_t capacity);
int32_t pdos_reskin_popup_hidden(int32_t level);
int32_t pdos_reskin_a_rects_drop(DirtyRect *rects, uint8_t *drop, int32_t capacity);
int32_t pdos_reskin_bar_ext(int32_t x, int32_t y, uint32_t *rgb);
// The shown popups the re-skin has not covered, each with its two shadow
// strips, as the map presentation leaves them alone (none: no popup is shown
// in the DOS look yet).
int32_t pdos_reskin_popups_shown(DirtyRect *rects, int32_t capacity);
// The zoomed map's rectangle on the DOS small world map (nothing to draw it on yet).
void pdos_aplay_set_zoom_area(int32_t on, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

void pdos_aplay_reset();
void pdos_aplay_on_event(const ObsEvent *event);
void pdos_aplay_on_probe(const ObsProbe *probe);
void pdos_aplay_present();
void pdos_aplay_advance(uint64_t now_us);
void pdos_aplay_palette_back();

void pdos_rdlg_reset();
void pdos_rdlg_on_event(const ObsEvent *event);
void pdos_rdlg_on_probe(const ObsProbe *probe);
void pdos_rdlg_present();
void pdos_rdlg_advance(uint64_t now_us);

// ---- DOS scenes ----------------------------------------------------------------------------

void pdos_setup_reset();
void pdos_setup_on_event(const ObsEvent *event);

void pdos_report_reset();
void pdos_report_on_event(const ObsEvent *event);
void pdos_report_on_probe(const ObsProbe *probe);
void pdos_report_advance(uint64_t now_us);
int32_t pdos_report_pointer_hidden();
// 1 while a report is shown or still active (g_standin_report_active).
int32_t pdos_report_active();
extern int32_t g_standin_report_active;

void pdos_palace_reset();
void pdos_palace_on_event(const ObsEvent *event);
void pdos_palace_on_probe(const ObsProbe *probe);
void pdos_palace_advance(uint64_t now_us);
int32_t pdos_palace_pointer_hidden();

void pdos_leader_reset();
void pdos_leader_on_event(const ObsEvent *event);
void pdos_leader_on_probe(const ObsProbe *probe);
int32_t pdos_leader_pointer_hidden();

void pdos_city_reset();
void pdos_city_on_event(const ObsEvent *event);
void pdos_city_on_probe(const ObsProbe *probe);
void pdos_city_advance(uint64_t now_us);
int32_t pdos_city_pointer_hidden();
void pdos_city_sync(uint64_t now_us);

void pdos_space_reset();
void pdos_space_on_event(const ObsEvent *event);
void pdos_space_on_probe(const ObsProbe *probe);
void pdos_space_advance(uint64_t now_us);
int32_t pdos_space_pointer_hidden();

void pdos_cityview_reset();
void pdos_cityview_on_event(const ObsEvent *event);
void pdos_cityview_on_probe(const ObsProbe *probe);
void pdos_cityview_advance(uint64_t now_us);
int32_t pdos_cityview_pointer_hidden();

void pdos_pedia_reset();
void pdos_pedia_on_event(const ObsEvent *event);
void pdos_pedia_on_probe(const ObsProbe *probe);
int32_t pdos_pedia_pointer_hidden();

void pdos_news_reset();
void pdos_news_on_event(const ObsEvent *event);
void pdos_news_on_probe(const ObsProbe *probe);
void pdos_news_advance(uint64_t now_us);
void pdos_news_present();
int32_t pdos_news_pointer_hidden();

// A scene's pointer-hidden query answers 1 when its name is
// g_standin_pointer_hidden (none unless a test sets it).
extern const char *g_standin_pointer_hidden;

// ---- Saved-game slots ------------------------------------------------------------------------

void pdos_slots_reset();
void pdos_slots_on_probe(const ObsProbe *probe);
// 1 while the slot list takes input (g_standin_slots_live).
int32_t pdos_slots_live();
extern int32_t g_standin_slots_live;
// The slot list the game has pending: 0 none, 1 load, 2 save.
int32_t pdos_slots_pending();
int32_t pdos_slots_open();
// 1 a slot was chosen (the file choice filled), -1 cancelled, else 0.
int32_t pdos_slots_input(const SlotInput *input, void *choice);
void pdos_slots_close();

// ---- The DOS world history as the Birth view follows it -----------------------------------

// Where the DOS world-history sequence stands, for the Birth view: the
// phase (the stand-in answers g_standin_bsync, no phase unless a test sets it).
int32_t pdos_bsync(BirthSync *out);
// The phase's name ("none", "pre", ... "abandoned"), "?" for any other value.
const char *pdos_bsync_name(int32_t phase);
extern BirthSync g_standin_bsync;

// ---- Input adaptation -------------------------------------------------------------------

// The DOS input adaptation: notes a record's physical key or button state
// (non-zero: it must filter the record), filters a record into the records
// to deliver, and hands out the synthesized records due at an emulated time.
int32_t pdos_adapt_note(const HostEvent *record);
int32_t pdos_adapt_filter(const HostEvent *record, HostEvent *out, int32_t room);
int32_t pdos_pend_release(HostEvent *out, int32_t room, uint64_t now_us);
// What the input stand-ins were asked, for tests: records filtered.
extern int32_t g_standin_dos_filtered;

// Puts every test hook above back to its default.
void pdos_standins_reset();
