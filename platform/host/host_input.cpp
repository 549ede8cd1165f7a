#include "platform/host/host_input.h"

#include <climits>
#include <cstdio>

#include "platform/host/host_backend.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_script.h"
#include "platform/host/host_time.h"

HostEvent g_ev[kHostRingSlots];
int32_t g_ev_head = 0;
int32_t g_ev_tail = 0;
int32_t g_ev_lost = 0;
uint16_t g_menu_cmd = 0;
uint16_t g_menu_cmd_hwnd = 0;
uint16_t g_game_hmenu = 0;

namespace {

constexpr uint16_t kWmCommand = 0x0111;
constexpr uint32_t kWsDisabled = 0x8000000;

const HostGameHooks *g_game = nullptr;
const HostPumpSteps kNoSteps{};
const HostPumpSteps *g_steps = &kNoSteps;
bool g_drop_reported = false;
uint32_t g_menu_gen_seen = 0;

// With a player at the program (idle waits on), the game's polls take the
// native events at most once in this much raw time: a game catching up with
// host time polls thousands of times a second, and each look into the
// display connection costs system calls. A wait always takes them.
constexpr uint64_t kNativeGapNs = 1'000'000;
uint64_t g_native_taken_ns = 0;

bool native_events_due() {
    if (!host_idle_waits()) return true;
    const uint64_t now = host_backend().raw_now_ns();
    if (now - g_native_taken_ns < kNativeGapNs) return false;
    g_native_taken_ns = now;
    return true;
}

}  // namespace

void host_hand_over_menu_command() {
    if (g_menu_cmd == 0) return;
    if (!g_game || !g_game->sys_loop_active || !g_game->wnd_is_window || !g_game->get_menu ||
        !g_game->wnd_style || !g_game->menu_command_state || !g_game->queue_post) {
        g_menu_cmd = 0;  // nothing to deliver it to
        return;
    }
    // Inside a modal loop of the Windows emulation the command waits.
    if (g_game->sys_loop_active() != 0) return;
    uint16_t command = g_menu_cmd;
    g_menu_cmd = 0;
    uint16_t hwnd = g_menu_cmd_hwnd;
    if (hwnd == 0 || !g_game->wnd_is_window(hwnd)) return;
    if (g_game->get_menu(hwnd) != g_game_hmenu) return;
    if (g_game->wnd_style(hwnd) & kWsDisabled) return;
    if (g_game->menu_command_state(g_game_hmenu, command) != 0) return;
    g_game->queue_post(hwnd, kWmCommand, command, 0);
}

int32_t host_input_add(const HostEvent *records, int32_t count) {
    int32_t stored = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t next = (g_ev_tail + 1) % kHostRingSlots;
        if (next == g_ev_head) {
            if (g_ev_lost < INT32_MAX) ++g_ev_lost;
            if (!g_drop_reported) {
                g_drop_reported = true;
                std::fprintf(stderr, "host input dropped: the event ring is full\n");
            }
            continue;
        }
        g_ev[g_ev_tail] = records[i];
        g_ev_tail = next;
        ++stored;
    }
    return stored;
}

void pump() {
    if (g_steps->scripted_input && (!g_steps->own || test_events_left())) g_steps->scripted_input();
    if (native_events_due()) host_backend().dispatch_waiting();
    const HostPresentHooks &present = host_present_hooks();
    if (present.menu_gen) {
        uint32_t gen = present.menu_gen();
        if (gen != g_menu_gen_seen) {
            g_menu_gen_seen = gen;
            cursor_show(0);
        }
    }
    if (g_steps->menu_mirror && (!g_steps->own || hm_menu_mirror_due())) g_steps->menu_mirror();
}

void pump_after_wait() {
    g_native_taken_ns = host_backend().raw_now_ns();
    pump();
}

void host_set_game_hooks(const HostGameHooks *hooks) {
    g_game = hooks;
}
void host_game_present_view() {
    if (g_game && g_game->present_view) g_game->present_view();
}
void host_set_pump_steps(const HostPumpSteps *steps) {
    g_steps = steps ? steps : &kNoSteps;
}

void host_input_reset() {
    g_ev_head = g_ev_tail = 0;
    g_ev_lost = 0;
    g_drop_reported = false;
    g_menu_cmd = g_menu_cmd_hwnd = g_game_hmenu = 0;
    g_game = nullptr;
    g_steps = &kNoSteps;
    g_menu_gen_seen = 0;
    g_native_taken_ns = 0;
}
