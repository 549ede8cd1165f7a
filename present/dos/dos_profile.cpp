/*
 * Joins the modules of the DOS look into the one table of functions that the presentation's core
 * calls. Events and probes are handed to the modules in a fixed order, then a common tail brings
 * the state drawn from several of them up to date: the N window, the count of windows lying over
 * it and the pointer. Core presents and time advances go through their own shorter lists, and
 * finished frames come from the composer. The play palette lives in the DAC of the pdos_ma
 * machine, which the colour cycles and the return effect share.
 */
#include "present/dos/dos_profile.h"

#include "platform/w16/obs/w16q.h"
#include "present/dos/dos_assets.h"
#include "present/dos/dos_compose.h"
#include "present/dos/dos_cursor.h"
#include "present/dos/dos_diag.h"
#include "present/dos/dos_effects.h"
#include "present/dos/dos_palette.h"
#include "present/dos/dos_standins.h"
#include "present/dos/dos_ui.h"
#include "present/present_core.h"

namespace {

// The phase value of a routine's entry; dos_on_probe treats every other value as its leave.
constexpr uint8_t kProbeEntry = 1;
// Parent steps the window-over count climbs before it gives up.
constexpr int32_t kClimbMax = 32;
// Scenes a per-scene diagnostic is not charged to while a report is active.
constexpr uint16_t kSceneReportFrame = 98;
constexpr uint16_t kSceneCityDialog = 25;
// The picture whose palette is the play palette's first form.
constexpr char kPlayPicture[] = "SP257.PIC";

// What the last dos_cursor call reported.
struct CursorReport {
    // 0 makes the next image count as changed, whatever its generation.
    int32_t reported = 0;
    uint32_t generation = 0;
};
CursorReport g_report;

// ---- Steps shared by the slots ---------------------------------------------------------

// The interface art copied into page 2 of both machines.
void page2_both() {
    pdos_page2_from_store(pdos_mn());
    pdos_page2_from_store(pdos_ma());
}

// The play palette rebuilt from the play picture, its cycles restarted.
void play_first() {
    // The picture's palette goes into the DAC before the cycles capture their colours from it, so
    // they restart unrotated.
    pdos_play_first(pdos_play(), &pdos_ma()->dac, pdos_pic(pdos_file_id(kPlayPicture)));
}

void cursor_update() {
    // Live slots override only the sequence's wish to hide the pointer; the other screens are
    // still asked below and can hide it. Run at the end of the reset and of every event, probe,
    // core present and advance, so that the rule follows their new state.
    int32_t hidden = pdos_seq_pointer_hidden() && !pdos_slots_live() ? 1 : 0;
    if (!hidden)
        hidden = pdos_report_pointer_hidden() || pdos_palace_pointer_hidden() ||
                         pdos_city_pointer_hidden() || pdos_space_pointer_hidden() ||
                         pdos_cityview_pointer_hidden() || pdos_leader_pointer_hidden() ||
                         pdos_pedia_pointer_hidden() || pdos_news_pointer_hidden()
                     ? 1
                     : 0;
    pdos_cursor_set_hidden_rule(hidden);
    pdos_cursor_update();
}

// The N window: the topmost N entry bound to a dialog whose windows keep a
// logical DOS-sized window, else none.
void update_n_window() {
    uint16_t window = 0;
    // Walks from the top down, passing over R entries, unbound entries and dialogs without a
    // logical window, so a lower N entry can still be chosen.
    for (int32_t i = pdos_scene_depth() - 1; i >= 0; --i) {
        const SceneRow *row = pdos_scene_at(i);
        const uint16_t bound = pdos_scene_hwnd_at(i);
        if (row->kind == kSceneN && bound != 0 && pdos_shadow_logical_template(row->dialog)) {
            window = bound;
            break;
        }
    }
    pdos_shadow_set_n_window(window);
}

// 1 when the window is the bound window of an R entry on the stack.
bool bound_to_r(uint16_t window) {
    for (int32_t i = 0; i < pdos_scene_depth(); ++i)
        if (pdos_scene_at(i)->kind == kSceneR && pdos_scene_hwnd_at(i) == window) return true;
    return false;
}

// The top-level window above the window (0 or the desktop as its parent);
// 0 when a window cannot be read or the top is not reached in 32 steps.
uint16_t top_level_of(uint16_t window) {
    const uint16_t desktop = w16q_desktop();
    for (int32_t steps = 0;; ++steps) {
        WndInfo wi;
        if (w16q_wnd(window, &wi) != 1) return 0;
        if (wi.parent == 0 || wi.parent == desktop) return window;
        // Also ends the climb if the parents form a ring. The window reached after 32 steps is
        // still tested above before giving up.
        if (steps == kClimbMax) return 0;
        window = wi.parent;
    }
}

// The Windows windows lying over the N screen's bound window.
int32_t count_wover() {
    // R entries on top do not end the search: the N screen beneath them is the one whose covering
    // is counted. With no such entry top becomes -1.
    int32_t top = pdos_scene_depth() - 1;
    while (top >= 0 && pdos_scene_at(top)->kind == kSceneR) --top;
    if (top < 0) return 0;
    const SceneRow *row = pdos_scene_at(top);
    if (row->kind != kSceneN || !pdos_scene_is_ready(row->id)) return 0;
    const uint16_t bound = pdos_scene_hwnd_at(top);
    if (bound == 0) return 0;
    const uint16_t top_level = top_level_of(bound);
    if (top_level == 0) return 0;
    WndInfo b;
    if (w16q_wnd(bound, &b) != 1 || !b.shown) return 0;
    const W16Rect &c = b.client;
    int32_t count = 0;
    // Stops at the bound window's own top-level window, so neither that one nor those after it in
    // the walk are counted.
    for (uint16_t h = w16q_wnd_first(w16q_desktop()); h != 0 && h != top_level;
         h = w16q_wnd_next(h)) {
        WndInfo wi;
        if (w16q_wnd(h, &wi) != 1 || !wi.shown) continue;
        const W16Rect &r = wi.rect;
        // The comparisons are strict, so touching edges do not overlap: with a client area from 0
        // to 320, a window whose left is 320 is not over it.
        if (!(r.left < c.right && r.right > c.left && r.top < c.bottom && r.bottom > c.top))
            continue;
        // Windows that belong to the re-skin or to an R scene do not count as foreign windows over
        // the screen.
        if (pdos_reskin_is_elem(h) || bound_to_r(h)) continue;
        ++count;
    }
    return count;
}

// After every event and probe, with its time; a cursor event first sets the
// current cursor id.
void common_tail(uint64_t t, const ObsEvent *event) {
    // Runs after the modules have heard the event or probe, so the N window and the count are
    // taken from the scene stack as it now stands.
    pdos_city_sync(t);
    update_n_window();
    pdos_compose_set_wover(count_wover());
    if (event != nullptr && event->kind == OBS_CURSOR) {
        CursorInfo ci;
        pdos_cursor_set_id(w16q_cursor(&ci) == 1 ? ci.resource_id : 0);
    }
    // The return effect is given up as soon as the scenes want an N screen.
    if (pdos_fx_return_active() && pdos_scene_wants_n()) pdos_fx_return_abandon(&pdos_ma()->dac, t);
    cursor_update();
}

// The scene a per-scene diagnostic is charged to.
int32_t diag_row() {
    const int32_t depth = pdos_scene_depth();
    if (depth == 0) return 0;
    if (pdos_report_active()) {
        // With a report active, the topmost scene that is neither of the two is charged: a stack
        // of 7, 98, 25 gives 7. If there is none, the rule below applies, so 98, 25 gives 98.
        for (int32_t i = depth - 1; i >= 0; --i) {
            const uint16_t id = pdos_scene_at(i)->id;
            if (id != kSceneReportFrame && id != kSceneCityDialog) return id;
        }
    }
    const uint16_t top = pdos_scene_at(depth - 1)->id;
    // A city dialog is charged to the scene under it, and to itself only when it is alone on the
    // stack.
    if (top == kSceneCityDialog && depth > 1) return pdos_scene_at(depth - 2)->id;
    return top;
}

// ---- The slots -----------------------------------------------------------------------------

int32_t dos_available(const char **reason) {
    if (pdos_assets_status() == kAssetsOpen) return 1;
    if (reason != nullptr) *reason = pdos_assets_message();
    return 0;
}

void dos_reset() {
    pdos_diag_set_row_fn(diag_row);
    pdos_compose_reset();
    pdos_scene_reset();
    pdos_shadow_reset();
    pdos_setup_reset();
    pdos_replay_reset();
    pdos_prov_reset();
    pdos_slots_reset();
    pdos_reskin_reset();
    pdos_aplay_reset();
    pdos_report_reset();
    pdos_palace_reset();
    pdos_leader_reset();
    pdos_city_reset();
    pdos_space_reset();
    pdos_cityview_reset();
    pdos_rdlg_reset();
    pdos_pedia_reset();
    pdos_news_reset();
    pdos_fontmap_reset();
    pdos_cursor_reset();
    // Page 2 and the play palette are filled only after the modules' resets, the composer's among
    // them.
    page2_both();
    play_first();
    // Forgets the last report, so the first cursor asked for after a reset is told as changed.
    g_report = CursorReport{};
    pdos_seq_reset();
    // Comes last because it asks many of the modules reset above whether they hide the pointer.
    cursor_update();
}

void dos_on_event(const ObsEvent *event) {
    // The scene stack and the sequence hear an event before the other modules, so those that
    // consult the stack find it already updated. A new listener belongs after these two and before
    // the common tail.
    pdos_scene_on_event(event);
    pdos_seq_on_event(event);
    pdos_setup_on_event(event);
    pdos_report_on_event(event);
    pdos_palace_on_event(event);
    pdos_leader_on_event(event);
    pdos_city_on_event(event);
    pdos_space_on_event(event);
    pdos_cityview_on_event(event);
    pdos_pedia_on_event(event);
    pdos_news_on_event(event);
    pdos_shadow_on_event(event);
    pdos_reskin_on_event(event);
    pdos_rdlg_on_event(event);
    pdos_aplay_on_event(event);
    common_tail(event->time_us, event);
}

void probe_entry(const ObsProbe *probe) {
    // As with events, the scene stack hears an entry first; probe_exit turns this round.
    pdos_scene_on_probe(probe);
    pdos_seq_on_probe(probe);
    pdos_fontmap_on_probe(probe);
    pdos_replay_on_probe(probe);
    pdos_shadow_on_probe(probe);
    pdos_prov_on_probe(probe);
    pdos_reskin_on_probe(probe);
    pdos_slots_on_probe(probe);
    pdos_aplay_on_probe(probe);
    pdos_report_on_probe(probe);
    pdos_palace_on_probe(probe);
    pdos_leader_on_probe(probe);
    pdos_city_on_probe(probe);
    pdos_space_on_probe(probe);
    pdos_cityview_on_probe(probe);
    pdos_news_on_probe(probe);
    pdos_rdlg_on_probe(probe);
    pdos_pedia_on_probe(probe);
    // The cycles step once for each entry of this routine, not by time. They rest while the return
    // effect is active, as it runs on the same DAC.
    if (probe->channel == kProbeCyclePaletteColors && !pdos_fx_return_active())
        pdos_play_cycle(pdos_play(), &pdos_ma()->dac);
}

// The scene stack and the sequence hear a routine's leave last, so that a
// scene closes after every other listener has seen it.
void probe_exit(const ObsProbe *probe) {
    // Brings the sequence up to the probe's time before any listener handles the leave.
    pdos_seq_advance(probe->time_us);
    pdos_shadow_on_probe(probe);
    pdos_replay_on_probe(probe);
    pdos_reskin_on_probe(probe);
    pdos_slots_on_probe(probe);
    pdos_aplay_on_probe(probe);
    pdos_report_on_probe(probe);
    pdos_palace_on_probe(probe);
    pdos_leader_on_probe(probe);
    pdos_city_on_probe(probe);
    pdos_space_on_probe(probe);
    pdos_cityview_on_probe(probe);
    pdos_pedia_on_probe(probe);
    pdos_news_on_probe(probe);
    pdos_prov_on_probe(probe);
    pdos_fontmap_on_probe(probe);
    // When the map has been opened, the interface art and the play palette are set up afresh. This
    // happens before the scene stack hears the leave, and the palette is rebuilt before
    // pdos_aplay_palette_back is called.
    if (probe->channel == kProbeWdwMapOpen) {
        page2_both();
        pdos_mn()->page2_art = 1;
        play_first();
        if (pdos_seq_title_last() == 1) pdos_aplay_palette_back();
    }
    pdos_scene_on_probe(probe);
    pdos_seq_on_probe(probe);
}

void dos_on_probe(const ObsProbe *probe) {
    if (probe->phase == kProbeEntry)
        probe_entry(probe);
    else
        probe_exit(probe);
    // No event is passed, so a probe leaves the current cursor id alone.
    common_tail(probe->time_us, nullptr);
}

void dos_on_core_present(const uint8_t *, int32_t width, int32_t height, const uint8_t *,
                         DirtyRect damage) {
    // The damage is a copy, so it can be clipped to the frame here without touching the caller's.
    present_rect_clip(&damage, width, height);
    // The composer gets the core's frame before it is told of the damage to it. The indexed pixels
    // and palette handed to this slot are not used.
    pdos_compose_set_core(present_core_xrgb());
    pdos_compose_core_present(damage);
    pdos_aplay_present();
    pdos_rdlg_present();
    pdos_news_present();
    // Told before the re-skin presents, so that it draws with the current state.
    pdos_reskin_set_windowless(present_windowless_showing());
    pdos_reskin_present();
    cursor_update();
}

void dos_advance(uint64_t now_us) {
    // The sequence moves first, then the effects and screens, all to the same time. The common
    // tail does not run here, so the N window and the window count stay as the last event or probe
    // left them.
    pdos_seq_advance(now_us);
    pdos_fx_return_run(&pdos_ma()->dac, now_us);
    pdos_palace_advance(now_us);
    pdos_space_advance(now_us);
    pdos_aplay_advance(now_us);
    pdos_city_advance(now_us);
    pdos_cityview_advance(now_us);
    pdos_rdlg_advance(now_us);
    pdos_report_advance(now_us);
    pdos_news_advance(now_us);
    cursor_update();
}

// The core never presents its own frame while this profile shows: frames
// come from dos_frame at the ticks.
int32_t dos_shows_core_frame() {
    return 0;
}

XrgbFrame *dos_frame(DirtyRect *damage) {
    // A local rectangle takes the damage, because the caller may pass null for its own.
    DirtyRect taken{};
    XrgbFrame *frame = pdos_compose_frame(present_core_xrgb(), &taken);
    if (damage != nullptr) *damage = taken;
    return frame;
}

XrgbFrame *dos_peek() {
    return pdos_compose_peek(present_core_xrgb());
}

int32_t dos_cursor(PresentCursor *out, int32_t *changed) {
    const DosCursorImage *c = pdos_cursor_current();
    if (c == nullptr) {
        if (changed != nullptr) *changed = 0;
        // With no cursor nothing is written to `out`, and the next image will be told as changed
        // even if its generation is the one reported before.
        g_report.reported = 0;
        return 0;
    }
    if (out != nullptr) {
        // A hidden cursor is still reported, with its size and hot spot but null pixels; the
        // return value 0 is kept for no cursor at all.
        out->pixels = c->hidden ? nullptr : c->pixels;
        out->width = c->width;
        out->height = c->height;
        out->hot_x = c->hot_x;
        out->hot_y = c->hot_y;
    }
    if (changed != nullptr)
        *changed = g_report.reported && g_report.generation == c->generation ? 0 : 1;
    // Each call uses up the change: generation 7 told twice gives 1, then 0, and generation 8
    // gives 1 again. This holds also when the caller passed null for `changed`.
    g_report = CursorReport{1, c->generation};
    return 1;
}

int32_t dos_indexed(const uint8_t **pixels, int32_t *width, int32_t *height,
                    const uint8_t **palette) {
    return pdos_compose_indexed(pixels, width, height, palette);
}

int32_t dos_input_frame() {
    return pdos_compose_input_frame();
}

int32_t dos_square_only() {
    return pdos_seq_square_scene();
}

int32_t dos_in_play() {
    // Before there is a sequence core the answer is 0.
    const SeqCore *core = pdos_seq_core();
    return core != nullptr && core->phase == kSeqPhaseInPlay ? 1 : 0;
}

}  // namespace

// The entries are matched to PresentProfile's members by position, so their order must follow that
// type.
const PresentProfile pdos_profile = {
    "dos",           dos_available,        dos_reset,
    dos_on_event,    dos_on_probe,         dos_on_core_present,
    dos_advance,     dos_shows_core_frame, dos_frame,
    dos_peek,        dos_cursor,           dos_indexed,
    dos_input_frame, dos_square_only,      dos_in_play,
};

int32_t pdos_profile_visible() {
    // Only an answer of exactly 1 counts as visible; any other value becomes 0.
    return present_profile_visible() == 1 ? 1 : 0;
}

int32_t pdos_profile_bs_active() {
    return present_birth_sync_active();
}
