/*
 * Answers the calls made to the scene stack, the pre-game sequence, the re-skin, the DOS scenes,
 * the save slots and the input adaptation with fixed or test-chosen results. Most reset, event,
 * probe, present and advance functions do nothing but pass their own name to a trace hook, so a
 * test can check which calls arrive and in what order. Tests steer the answers through the
 * g_standin variables and a small working scene stack. pdos_standins_reset removes the hook,
 * empties the stack and restores default answers between tests.
 */
#include "present/dos/dos_standins.h"

#include <cstring>

#include "present/dos/dos_effects.h"

// Called synchronously with the function's name, a string literal that stays valid after the call.
// Null turns tracing off.
DosStandinTrace g_standin_dos_trace = nullptr;

namespace {

void standin_trace(const char *name) {
    if (g_standin_dos_trace != nullptr) g_standin_dos_trace(name);
}

// Compares the whole name, so "city" hides the pointer for pdos_city_pointer_hidden but not for
// the "cityview" scene. As there is one name, at most one scene hides the pointer at a time; null
// hides it for none.
int32_t standin_hides(const char *scene) {
    return g_standin_pointer_hidden != nullptr && std::strcmp(g_standin_pointer_hidden, scene) == 0
               ? 1
               : 0;
}

// ---- The scene stack: empty unless a test pushes. ---------------------------------------

struct StandinEntry {
    // Not owned: the pushed row must outlive its entry on the stack.
    const SceneRow *row = nullptr;
    uint16_t window = 0;
};
struct StandinStack {
    StandinEntry entries[kSceneDepthMax];
    int32_t depth = 0;
    // Indexed directly by scene id, which starts at 1, hence the extra element; element 0 stays
    // unused.
    uint8_t ready[kSceneIds + 1] = {};
};
StandinStack g_stack;

}  // namespace

// Drops the ready flags together with the entries, so a test that needs a scene ready must set it
// after this call.
void pdos_scene_reset() {
    standin_trace("pdos_scene_reset");
    g_stack = StandinStack{};
}
void pdos_scene_on_probe(const ObsProbe *) {
    standin_trace("pdos_scene_on_probe");
}
void pdos_scene_on_event(const ObsEvent *) {
    standin_trace("pdos_scene_on_event");
}
const SceneRow *pdos_scene_top() {
    return g_stack.depth > 0 ? g_stack.entries[g_stack.depth - 1].row : nullptr;
}
int32_t pdos_scene_depth() {
    return g_stack.depth;
}
const SceneRow *pdos_scene_at(int32_t i) {
    return i >= 0 && i < g_stack.depth ? g_stack.entries[i].row : nullptr;
}
// Index 0 is the bottom of the stack. A result of 0 means either that i is out of range or that
// the entry was pushed without a window, so use pdos_scene_depth to tell them apart.
uint16_t pdos_scene_hwnd_at(int32_t i) {
    return i >= 0 && i < g_stack.depth ? g_stack.entries[i].window : 0;
}
void pdos_scene_set_ready(int32_t id, int32_t ready) {
    // Ids outside 1..kSceneIds are ignored, and any nonzero value is stored as 1.
    if (id >= 1 && id <= kSceneIds) g_stack.ready[id] = ready != 0 ? 1 : 0;
}
int32_t pdos_scene_is_ready(int32_t id) {
    return id >= 1 && id <= kSceneIds ? g_stack.ready[id] : 0;
}
// Searches from the top down, skipping kSceneR entries. It reads row->kind without a null check,
// which holds because pdos_scene_standin_push refuses null rows.
const SceneRow *pdos_scene_top_non_r() {
    for (int32_t i = g_stack.depth - 1; i >= 0; --i)
        if (g_stack.entries[i].row->kind != kSceneR) return g_stack.entries[i].row;
    return nullptr;
}
// Only the topmost entry that is not kSceneR counts. A kSceneR row above a ready kSceneN row gives
// 1; any other kind above that kSceneN row gives 0, however ready the lower one is.
int32_t pdos_scene_wants_n() {
    const SceneRow *row = pdos_scene_top_non_r();
    return row != nullptr && row->kind == kSceneN && pdos_scene_is_ready(row->id) ? 1 : 0;
}
// Returns 0 on success, or -1 for a null row or a full stack, which is then left unchanged.
int32_t pdos_scene_standin_push(const SceneRow *row, uint16_t window) {
    if (row == nullptr || g_stack.depth >= kSceneDepthMax) return -1;
    g_stack.entries[g_stack.depth++] = StandinEntry{row, window};
    return 0;
}
// Sets up, or with 0 removes, the state in which pdos_scene_wants_n answers 1. Whatever was pushed
// or marked ready before is lost either way.
void pdos_scene_standin_wants_n(int32_t on) {
    // Static because the stack keeps only a pointer to the row, which must stay valid after this
    // function returns.
    static const SceneRow kDrawnN = [] {
        SceneRow r;
        r.id = 11;
        r.kind = kSceneN;
        return r;
    }();
    // Must come before the push and the ready flag, since it clears both. It also keeps repeated
    // calls from stacking up rows.
    g_stack = StandinStack{};
    if (on == 0) return;
    pdos_scene_standin_push(&kDrawnN, 0);
    pdos_scene_set_ready(kDrawnN.id, 1);
}

// ---- Pre-game sequence coordinator: no phase record. -----------------------------------------

const SeqCore *g_standin_seq_core = nullptr;
int32_t g_standin_seq_title_last = kSeqNoTitleChoice;
int32_t g_standin_seq_presses = 0;

// Records the call only. The core and title choice set by a test survive it, so they can be set
// before the profile is reset.
void pdos_seq_reset() {
    standin_trace("pdos_seq_reset");
}
void pdos_seq_on_event(const ObsEvent *) {
    standin_trace("pdos_seq_on_event");
}
void pdos_seq_on_probe(const ObsProbe *) {
    standin_trace("pdos_seq_on_probe");
}
void pdos_seq_advance(uint64_t) {
    standin_trace("pdos_seq_advance");
}
// Null unless a test supplies a core; the pointer is handed out as it is and stays owned by the
// test.
const SeqCore *pdos_seq_core() {
    return g_standin_seq_core;
}
int32_t pdos_seq_title_last() {
    return g_standin_seq_title_last;
}
int32_t pdos_seq_pointer_hidden() {
    return standin_hides("seq");
}
int32_t pdos_seq_square_scene() {
    return 0;
}
void pdos_seq_set_autocontinue(int32_t) {}
// Counted rather than traced, so a test reads the number of presses from g_standin_seq_presses.
void pdos_seq_note_press() {
    ++g_standin_seq_presses;
}

// ---- Shadow surfaces, replay, sprite provenance, font mapping: nothing kept. ------------------

uint16_t g_standin_shadow_n_window = 0;

void pdos_shadow_reset() {
    standin_trace("pdos_shadow_reset");
}
void pdos_shadow_on_event(const ObsEvent *) {
    standin_trace("pdos_shadow_on_event");
}
void pdos_shadow_on_probe(const ObsProbe *) {
    standin_trace("pdos_shadow_on_probe");
}
// An exact match against the list, not a range test: 144 and 146 answer 1, but 145 between them
// answers 0.
int32_t pdos_shadow_logical_template(int32_t template_id) {
    static constexpr int32_t kLogical[] = {130, 142, 143, 144, 146, 147, 148, 149, 151};
    for (const int32_t t : kLogical)
        if (t == template_id) return 1;
    return 0;
}
// Keeps the last window passed in, so a test can check what the caller chose.
void pdos_shadow_set_n_window(uint16_t window) {
    g_standin_shadow_n_window = window;
}
void pdos_replay_reset() {
    standin_trace("pdos_replay_reset");
}
void pdos_replay_on_probe(const ObsProbe *) {
    standin_trace("pdos_replay_on_probe");
}
void pdos_prov_reset() {
    standin_trace("pdos_prov_reset");
}
void pdos_prov_on_probe(const ObsProbe *) {
    standin_trace("pdos_prov_on_probe");
}
void pdos_fontmap_reset() {
    standin_trace("pdos_fontmap_reset");
}
void pdos_fontmap_on_probe(const ObsProbe *) {
    standin_trace("pdos_fontmap_on_probe");
}

// ---- DOS re-skin: no boxes, covers or bar; no A layer; no redrawn dialogs. --------------------

uint16_t g_standin_reskin_elems[kStandinReskinElems] = {};

void pdos_reskin_reset() {
    standin_trace("pdos_reskin_reset");
}
void pdos_reskin_on_event(const ObsEvent *) {
    standin_trace("pdos_reskin_on_event");
}
void pdos_reskin_on_probe(const ObsProbe *) {
    standin_trace("pdos_reskin_on_probe");
}
void pdos_reskin_present() {
    standin_trace("pdos_reskin_present");
}
// Returns the flag reduced to 0 or 1 (5 gives 1) and remembers nothing, so the answer does not
// depend on earlier calls.
int32_t pdos_reskin_set_windowless(int32_t flag) {
    standin_trace("pdos_reskin_set_windowless");
    return flag != 0 ? 1 : 0;
}
int32_t pdos_reskin_is_elem(uint16_t window) {
    // Unused elements of the list are 0, so without this check window 0 would match an empty
    // element and count as a re-skin element.
    if (window == 0) return 0;
    for (const uint16_t w : g_standin_reskin_elems)
        if (w == window) return 1;
    return 0;
}
const char *pdos_reskin_diag() {
    return "reskin none";
}
const char *pdos_reskin_diag2() {
    return "reskin2 none";
}
// Reports no windows and leaves the buffer unwritten; the caller may read only as many entries as
// the returned count. The other list queries of this section work the same way.
int32_t pdos_reskin_hidden_wnds(uint16_t *, int32_t) {
    return 0;
}
int32_t pdos_reskin_popup_hidden(int32_t) {
    return 0;
}
int32_t pdos_reskin_popups_shown(DirtyRect *, int32_t) {
    return 0;
}
void pdos_aplay_set_zoom_area(int32_t, int32_t, int32_t, int32_t, int32_t) {}
int32_t pdos_reskin_a_rects_drop(DirtyRect *, uint8_t *, int32_t) {
    return 0;
}
// Returns 0 without writing through the pointer, so the caller must look at the result before
// using the value.
int32_t pdos_reskin_bar_ext(int32_t, int32_t, uint32_t *) {
    return 0;
}

void pdos_aplay_reset() {
    standin_trace("pdos_aplay_reset");
}
void pdos_aplay_on_event(const ObsEvent *) {
    standin_trace("pdos_aplay_on_event");
}
void pdos_aplay_on_probe(const ObsProbe *) {
    standin_trace("pdos_aplay_on_probe");
}
void pdos_aplay_present() {
    standin_trace("pdos_aplay_present");
}
// The time argument is ignored here and in the other advance functions: nothing in them ages or
// expires, and only the call itself is visible.
void pdos_aplay_advance(uint64_t) {
    standin_trace("pdos_aplay_advance");
}
void pdos_aplay_palette_back() {
    standin_trace("pdos_aplay_palette_back");
}

void pdos_rdlg_reset() {
    standin_trace("pdos_rdlg_reset");
}
void pdos_rdlg_on_event(const ObsEvent *) {
    standin_trace("pdos_rdlg_on_event");
}
void pdos_rdlg_on_probe(const ObsProbe *) {
    standin_trace("pdos_rdlg_on_probe");
}
void pdos_rdlg_present() {
    standin_trace("pdos_rdlg_present");
}
void pdos_rdlg_advance(uint64_t) {
    standin_trace("pdos_rdlg_advance");
}

// ---- DOS scenes: none is ever shown. ----------------------------------------------------------

const char *g_standin_pointer_hidden = nullptr;
int32_t g_standin_report_active = 0;

// Of the setup scene's reset only the effect counters and the return fade exist.
void pdos_setup_reset() {
    // Traced before the effects are reset, so the hook still sees the effect state as it was
    // before this call.
    standin_trace("pdos_setup_reset");
    pdos_fx_reset();
}
void pdos_setup_on_event(const ObsEvent *) {
    standin_trace("pdos_setup_on_event");
}

void pdos_report_reset() {
    standin_trace("pdos_report_reset");
}
void pdos_report_on_event(const ObsEvent *) {
    standin_trace("pdos_report_on_event");
}
void pdos_report_on_probe(const ObsProbe *) {
    standin_trace("pdos_report_on_probe");
}
void pdos_report_advance(uint64_t) {
    standin_trace("pdos_report_advance");
}
int32_t pdos_report_pointer_hidden() {
    return standin_hides("report");
}
// Returns the test's value unchanged and independently of the pointer answer above: naming
// "report" as the hidden scene does not make it active.
int32_t pdos_report_active() {
    return g_standin_report_active;
}

void pdos_palace_reset() {
    standin_trace("pdos_palace_reset");
}
void pdos_palace_on_event(const ObsEvent *) {
    standin_trace("pdos_palace_on_event");
}
void pdos_palace_on_probe(const ObsProbe *) {
    standin_trace("pdos_palace_on_probe");
}
void pdos_palace_advance(uint64_t) {
    standin_trace("pdos_palace_advance");
}
int32_t pdos_palace_pointer_hidden() {
    return standin_hides("palace");
}

void pdos_leader_reset() {
    standin_trace("pdos_leader_reset");
}
void pdos_leader_on_event(const ObsEvent *) {
    standin_trace("pdos_leader_on_event");
}
void pdos_leader_on_probe(const ObsProbe *) {
    standin_trace("pdos_leader_on_probe");
}
int32_t pdos_leader_pointer_hidden() {
    return standin_hides("leader");
}

void pdos_city_reset() {
    standin_trace("pdos_city_reset");
}
void pdos_city_on_event(const ObsEvent *) {
    standin_trace("pdos_city_on_event");
}
void pdos_city_on_probe(const ObsProbe *) {
    standin_trace("pdos_city_on_probe");
}
void pdos_city_advance(uint64_t) {
    standin_trace("pdos_city_advance");
}
int32_t pdos_city_pointer_hidden() {
    return standin_hides("city");
}
// Traced under its own name, apart from pdos_city_advance, so a test can tell the two timed calls
// apart and check their order.
void pdos_city_sync(uint64_t) {
    standin_trace("pdos_city_sync");
}

void pdos_space_reset() {
    standin_trace("pdos_space_reset");
}
void pdos_space_on_event(const ObsEvent *) {
    standin_trace("pdos_space_on_event");
}
void pdos_space_on_probe(const ObsProbe *) {
    standin_trace("pdos_space_on_probe");
}
void pdos_space_advance(uint64_t) {
    standin_trace("pdos_space_advance");
}
int32_t pdos_space_pointer_hidden() {
    return standin_hides("space");
}

void pdos_cityview_reset() {
    standin_trace("pdos_cityview_reset");
}
void pdos_cityview_on_event(const ObsEvent *) {
    standin_trace("pdos_cityview_on_event");
}
void pdos_cityview_on_probe(const ObsProbe *) {
    standin_trace("pdos_cityview_on_probe");
}
void pdos_cityview_advance(uint64_t) {
    standin_trace("pdos_cityview_advance");
}
// Matches "cityview" in full; a test that names "city" gets 0 here.
int32_t pdos_cityview_pointer_hidden() {
    return standin_hides("cityview");
}

void pdos_pedia_reset() {
    standin_trace("pdos_pedia_reset");
}
void pdos_pedia_on_event(const ObsEvent *) {
    standin_trace("pdos_pedia_on_event");
}
void pdos_pedia_on_probe(const ObsProbe *) {
    standin_trace("pdos_pedia_on_probe");
}
int32_t pdos_pedia_pointer_hidden() {
    return standin_hides("pedia");
}

void pdos_news_reset() {
    standin_trace("pdos_news_reset");
}
void pdos_news_on_event(const ObsEvent *) {
    standin_trace("pdos_news_on_event");
}
void pdos_news_on_probe(const ObsProbe *) {
    standin_trace("pdos_news_on_probe");
}
void pdos_news_advance(uint64_t) {
    standin_trace("pdos_news_advance");
}
void pdos_news_present() {
    standin_trace("pdos_news_present");
}
int32_t pdos_news_pointer_hidden() {
    return standin_hides("news");
}

// ---- Saved-game slots: no slot list. ------------------------------------------------------------

int32_t g_standin_slots_live = 0;

// Leaves g_standin_slots_live as the test set it, so the value holds across a profile reset.
void pdos_slots_reset() {
    standin_trace("pdos_slots_reset");
}
void pdos_slots_on_probe(const ObsProbe *) {
    standin_trace("pdos_slots_on_probe");
}
int32_t pdos_slots_live() {
    return g_standin_slots_live;
}
int32_t pdos_slots_pending() {
    return 0;
}
int32_t pdos_slots_open() {
    return 0;
}
// Reads neither argument and returns 0 for every input, even when a test has set
// g_standin_slots_live.
int32_t pdos_slots_input(const SlotInput *, void *) {
    return 0;
}
void pdos_slots_close() {}

// ---- The DOS world history never runs: its report is g_standin_bsync, all
// zero (no phase) unless a test sets it. --------------------------------------------------------

BirthSync g_standin_bsync{};
// Copies the whole record first and returns the phase from that copy, so the result and out->phase
// agree. out must not be null.
int32_t pdos_bsync(BirthSync *out) {
    *out = g_standin_bsync;
    return out->phase;
}
const char *pdos_bsync_name(int32_t phase) {
    // Indexed by the phase number, so the names must stay in the order of the phase values, and a
    // new phase needs its name at the matching place. A phase outside the range gives "?" instead
    // of reading past the table.
    static constexpr const char *kNames[] = {"none",      "pre",   "fade_out", "fade_in",
                                             "pic",       "text",  "clear",    "building",
                                             "post_fade", "setup", "abandoned"};
    return phase >= kBsyncNone && phase <= kBsyncAbandoned ? kNames[phase] : "?";
}

// ---- No DOS adaptation: nothing is noted, held back or synthesized. -------------------------

int32_t g_standin_dos_filtered = 0;
int32_t pdos_adapt_note(const HostEvent *) {
    return 0;
}
// Without the adaptation a key reaches the game as it is, and so does a
// pointer record of the DOS play frame, whose points are the game's screen;
// a pointer record over a whole DOS screen has no point on the game's screen.
int32_t pdos_adapt_filter(const HostEvent *record, HostEvent *out, int32_t room) {
    // Counted before any check, so the total includes records that are then dropped and calls
    // without room for output.
    ++g_standin_dos_filtered;
    if (room < 1) return 0;
    // A range test on the type number: it relies on the pointer event types lying together from
    // MouseMove to RightUp.
    const bool pointer = record->type >= static_cast<uint16_t>(HostEventType::MouseMove) &&
                         record->type <= static_cast<uint16_t>(HostEventType::RightUp);
    // Returns 0, the number of records written. A MouseMove from another frame is dropped here,
    // while the same record marked DosPlay, or a key from any frame, is copied to out[0] and gives
    // 1.
    if (pointer && record->frame != static_cast<uint8_t>(HostInputFrame::DosPlay)) return 0;
    out[0] = *record;
    return 1;
}
// Nothing is held back by pdos_adapt_filter, so there is nothing to release later, and the output
// stays unwritten.
int32_t pdos_pend_release(HostEvent *, int32_t, uint64_t) {
    return 0;
}

// Assigns the stack directly instead of calling pdos_scene_reset, so this cleanup adds no entry to
// a trace.
void pdos_standins_reset() {
    g_standin_dos_trace = nullptr;
    g_stack = StandinStack{};
    g_standin_seq_core = nullptr;
    g_standin_seq_title_last = kSeqNoTitleChoice;
    g_standin_shadow_n_window = 0;
    for (uint16_t &w : g_standin_reskin_elems) w = 0;
    g_standin_pointer_hidden = nullptr;
    g_standin_report_active = 0;
    g_standin_slots_live = 0;
}
