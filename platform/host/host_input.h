// The input ring, the event pump and the hand-over of a command chosen in the
// mirrored game menu. Native events are taken only inside host calls (polling,
// sleeping, presenting, window creation), so every receiver runs between two
// statements of the game, on the one thread; the ring is a plain array.
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"

// The input ring: 1024 slots, at most 1023 records. Empty when head equals
// tail; full when tail + 1 (mod 1024) equals head.
inline constexpr int32_t kHostRingSlots = 1024;
extern HostEvent g_ev[kHostRingSlots];
extern int32_t g_ev_head;  // next record to read
extern int32_t g_ev_tail;  // next slot to write
extern int32_t g_ev_lost;  // records dropped because the ring was full

// The pending mirrored-menu command, written by the native menu bar when the
// player chooses an item of the mirrored game menu.
extern uint16_t g_menu_cmd;       // command identifier, 0 when none
extern uint16_t g_menu_cmd_hwnd;  // game window that owned the mirrored menu then
extern uint16_t g_game_hmenu;     // game menu mirrored now

// The writer of the ring (the view's input arrival calls it with the records
// of one arrival, in order). Each record that finds the ring full is dropped,
// never an old one, and counted in g_ev_lost; the first drop of the run writes
// "host input dropped: the event ring is full" to standard error. Answers the
// number of records stored.
int32_t host_input_add(const HostEvent *records, int32_t count);
// True when the ring holds a record.
inline bool host_input_pending() {
    return g_ev_head != g_ev_tail;
}

// The event pump: (1) scripted input, (2) every native event already waiting,
// (3) a new cursor when the presentation's menu areas changed, (4) the mirror
// of the game's menu bar.
void pump();
// The pump after a wait in which the backend took native events itself: the
// game's polls take them again only after the usual gap (idle waits on).
void pump_after_wait();

// Hands the pending mirrored-menu command (g_menu_cmd, not 0) to its game
// window as WM_COMMAND when the window, its menu, its enabled state and the
// item still match; inside a modal loop of the Windows emulation it waits.
void host_hand_over_menu_command();

// Pumps, hands over a pending mirrored-menu command, then takes the oldest
// record: 1 with it copied to out, 0 when the ring is empty (out untouched).
// Inline: every poll of the game comes here.
inline int32_t host_poll_event(HostEvent *out) {
    pump();
    if (g_menu_cmd != 0) host_hand_over_menu_command();
    if (!out || g_ev_head == g_ev_tail) return 0;
    *out = g_ev[g_ev_head];
    g_ev_head = (g_ev_head + 1) % kHostRingSlots;
    return 1;
}

// What the hand-over of a menu command needs of the Windows emulation, which
// installs this table. Without a table, or while any entry is null (the
// window entries belong to the window manager), a pending command is
// dropped: there is no window that could take it.
struct HostGameHooks {
    int32_t (*sys_loop_active)();                                // 1 inside its own modal loops
    int32_t (*wnd_is_window)(uint16_t hwnd);                     // 1 for a live window
    uint16_t (*get_menu)(uint16_t hwnd);                         // menu of a top-level window
    uint32_t (*wnd_style)(uint16_t hwnd);                        // 32-bit style, 0 when dead
    int32_t (*menu_command_state)(uint16_t hmenu, uint16_t id);  // flags & 3, -1 none
    int32_t (*queue_post)(uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam);
    // Presents the current emulated screen again, before a host dialog, a
    // menu or a resize takes the window (may be null).
    void (*present_view)();
};
void host_set_game_hooks(const HostGameHooks *hooks);  // null removes them
// Has the Windows emulation present its current screen again (nothing
// without its hook).
void host_game_present_view();

// The pump steps that belong to the scripted input and to the native menu
// bar, installed by those modules (null entries are skipped).
struct HostPumpSteps {
    // Step 1: loads the script on its first call and plays the entries whose
    // time has come once the window exists.
    void (*scripted_input)() = nullptr;
    // Step 4: brings the mirror of the game's menu bar up to date.
    void (*menu_mirror)() = nullptr;
    // The program's own steps (test_events_play, hm_menu_mirror): each is
    // passed over while its module's plain reads say it has nothing to do
    // (test_events_left, hm_menu_mirror_due), so that an idle pump calls
    // neither. Other steps are called on every pump.
    bool own = false;
};
void host_set_pump_steps(const HostPumpSteps *steps);  // null removes them

// For tests: empty ring, nothing lost or reported, no pending command, no
// hooks, no menu generation seen.
void host_input_reset();
