#include "platform/w16/host_sync.h"

#include <algorithm>
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/host/host_time.h"
#include "platform/vm/vm_cpu.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/queue_calls.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_menutrack.h"
#include "platform/w16/user/user_msg.h"

int w16_host_timing = kTimingOff;
int64_t g_origin = 0;
uint64_t g_query_steps = 0;
uint8_t g_down[256];
uint16_t g_vk_of[512];
uint32_t g_dropped = 0;
uint32_t g_input_syncs = 0;

namespace {

// The digit of each keypad scan code 0x47 to 0x53 with NumLock on (0x4A and
// 0x4E, the minus and plus keys, have none; 0x53 is the decimal point).
constexpr struct {
    int8_t digit[13];
} keypad = {{7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, 10}};

constexpr int kFilterRoom = 16;
constexpr uint16_t kScanExtended = 0x100;

bool g_drop_logged = false;

int32_t queue_post_hook(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    return w16_queue_post(hwnd, message, wparam, lparam);
}

int32_t is_window_hook(uint16_t hwnd) {
    return w16_wnd_is_window(hwnd);
}

int32_t sys_loop_hook() {
    return w16_sys_loop_active();
}

int32_t command_state_hook(uint16_t menu, uint16_t command) {
    return w16_menu_command_state(menu, command);
}

// The Windows emulation's side of the host's native menu commands: no
// command while one of its modal loops runs; a command only for a live
// window that still has the menu, with the item enabled.
const HostGameHooks kGameHooks = {sys_loop_hook,   is_window_hook,     w16_GetMenu,
                                  w16_wnd_style,   command_state_hook, queue_post_hook,
                                  w16_present_view};

int32_t input_filter(const HostEvent &record, HostEvent *out) {
    const W16Observer &o = w16_observer();
    if (o.present_input_filter == nullptr) {
        out[0] = record;
        return 1;
    }
    return o.present_input_filter(&record, out, kFilterRoom);
}

// Enters the records a presentation step gave (n of at most kFilterRoom;
// none for 0 or less). Out of line: the poll that gets none keeps a small frame.
[[gnu::noinline]] void post_given(const HostEvent *records, int32_t n) {
    for (int32_t i = 0; i < n && i < kFilterRoom; ++i) post_event(records[i]);
}

// One record of the host's ring through the input filter into the queue.
void take_record(const HostEvent &record) {
    if (!w16_obs_begin()) {
        post_event(record);  // inside an observation the record passes unfiltered
        return;
    }
    HostEvent out[kFilterRoom];
    const int32_t n = input_filter(record, out);
    w16_obs_end();
    post_given(out, n);
}

// Room for the records a release step writes. Left uncleared: only the
// records the step says it wrote are read, and this runs on every poll.
union ReleaseRoom {
    HostEvent records[kFilterRoom];
    ReleaseRoom() {}
};

// The key releases the presentation holds back. The records are only made
// when it has a release step that may give some: this runs on every poll of
// the game. (A poll under the held guard still counts its skipped call.)
void take_releases() {
    const W16Observer &o = w16_observer();
    if (w16_obs_depth == 0 &&
        (o.present_input_release == nullptr ||
         (o.present_input_release_ready != nullptr && *o.present_input_release_ready == 0)))
        return;
    if (!w16_obs_begin()) return;
    const auto release = o.present_input_release;
    if (release == nullptr) {
        w16_obs_end();
        return;
    }
    ReleaseRoom out;
    const int32_t n = release(out.records, kFilterRoom);
    w16_obs_end();
    if (n > 0) post_given(out.records, n);
}

// Takes every record of the host's ring, then the held-back key releases.
void take_input() {
    ++g_input_syncs;
    HostEvent record;
    while (host_poll_event(&record)) take_record(record);
    take_releases();
}

// Whether the last poll of the queue found nothing, and whether the game
// asked the clock after such a poll: a game that waits for a tick count
// asks it between polls that find nothing, while one that only handles its
// messages asks it after a poll that gave one.
bool g_after_idle_poll = false;
bool g_clock_watched = false;

// The longest idle wait: nothing the game waits for is missed by a wait of
// this length, and a mistaken forecast costs no more.
constexpr uint64_t kIdleWaitMaxUs = 250'000;

// The emulated time up to which an idle poll, or a game that asks the clock
// in a tight loop (`clock_wait`), may sleep, from the clock at `e`: the next
// timer's tick; the next tick when the game watches the clock or an
// emulation loop of its own runs (menu and scroll tracking repeat by the
// tick count); an earlier pending frame; one display frame when the
// presentation is not quiet or holds key releases back.
uint64_t idle_until(uint64_t e, bool clock_wait) {
    const bool watched = clock_wait || g_clock_watched || w16_sys_loop_active();
    g_clock_watched = false;
    uint64_t until = watched ? g_next_tick_us : w16_timer_next_due_us();
    until = std::min({until, w16_present_due_us(), e + kIdleWaitMaxUs});
    const W16Observer &o = w16_observer();
    const bool quiet =
        (o.obs_quiet == nullptr || o.obs_quiet() != 0) &&
        (o.present_input_release == nullptr ||
         (o.present_input_release_ready != nullptr && *o.present_input_release_ready == 0));
    if (!quiet) until = std::min(until, e + host_frame_period_us());
    return std::max(until, e);
}

}  // namespace

namespace host_sync_detail {

// The shared tail of every entry: a refusal of the full queue is counted,
// and the first one of the run is logged.
void posted(int result) {
    if (result >= 0) return;
    ++g_dropped;
    if (!g_drop_logged) {
        g_drop_logged = true;
        host_log("host input dropped: the emulated input queue is full");
    }
}

}  // namespace host_sync_detail

using host_sync_detail::posted;

void w16_host_start(int timing) {
    w16_host_timing = timing;
    g_origin = static_cast<int64_t>(host_now_us()) - static_cast<int64_t>(w16_clock_us());
    g_query_steps = vm_steps;
    std::memset(g_down, 0, sizeof g_down);
    std::memset(g_vk_of, 0, sizeof g_vk_of);
    g_dropped = 0;
    g_input_syncs = 0;
    g_drop_logged = false;
    g_after_idle_poll = g_clock_watched = false;
    host_set_game_hooks(&kGameHooks);
}

void w16_host_sync(int flags) {
    const int mode = w16_host_timing;
    if (mode == kTimingOff) return;
    if (!(flags & kSyncNoInput)) take_input();
    const int wait = flags & 15;
    bool waiting = wait == kSyncWaiting;
    if (flags & kSyncPoll) g_after_idle_poll = false;
    if (flags & kSyncIdle) g_after_idle_poll = true;
    if (wait == kSyncClockQuery) {
        g_clock_watched = g_clock_watched || g_after_idle_poll;
        waiting = vm_steps - g_query_steps < kBusyWaitSteps;
        g_query_steps = vm_steps;
    }
    const int64_t now = static_cast<int64_t>(host_now_us());
    const int64_t h = now - g_origin;
    const int64_t e = static_cast<int64_t>(w16_clock_us());
    if (!waiting && h < e) {
        // The game computed faster than host time: its lead is forgiven.
        g_origin = now - e;
    } else if (mode == kTimingHost && h > e) {
        w16_clock_advance(static_cast<uint64_t>(h - e));
    } else if (waiting && h < e) {
        // A clock query that counts as waiting sees the same tick count
        // until the next tick: the host may sleep as for an idle poll.
        const bool clock_wait = wait == kSyncClockQuery;
        if (((flags & kSyncIdle) || clock_wait) && host_idle_waits()) {
            const uint64_t until = idle_until(static_cast<uint64_t>(e), clock_wait);
            host_idle_until_us(static_cast<uint64_t>(static_cast<int64_t>(until) + g_origin),
                               static_cast<uint64_t>(now));
        } else {
            host_sleep_until_us(static_cast<uint64_t>(e + g_origin), static_cast<uint64_t>(now));
        }
    }
    // Otherwise (classic) an emulated clock behind host time catches up only
    // through the emulation's own steps, which then run without sleeping.
}

uint32_t w16_host_dropped() {
    return g_dropped;
}
uint32_t w16_host_input_syncs() {
    return g_input_syncs;
}

void post_event(const HostEvent &record) {
    const uint16_t scan = record.scan;
    const uint16_t code = scan & 0x1FF;
    const uint32_t scan_bits = static_cast<uint32_t>(scan & 0xFF) << 16 |
                               static_cast<uint32_t>((scan & kScanExtended) ? 1 : 0) << 24;
    switch (static_cast<HostEventType>(record.type)) {
        case HostEventType::KeyDown: {
            uint16_t key = record.vk;
            bool has_char = record.character < 0 && (record.character & 0xFF) != 0;
            uint16_t character = record.character & 0xFF;
            // With NumLock on and no modifier held, the keypad gives digits.
            if (code >= 0x47 && code <= 0x53 && code != 0x4A && code != 0x4E &&
                (w16_queue_key(VK_NUMLOCK) & 1) && !g_down[VK_SHIFT] && !g_down[VK_CONTROL] &&
                !g_down[VK_MENU]) {
                const int8_t d = keypad.digit[code - 0x47];
                key = code == 0x53 ? VK_DECIMAL : static_cast<uint16_t>(VK_NUMPAD0 + d);
                character = code == 0x53 ? '.' : static_cast<uint16_t>('0' + d);
                has_char = true;
            }
            if (code != 0) g_vk_of[code] = static_cast<uint16_t>(key + 1);
            const uint32_t lparam = 1u | scan_bits | (g_down[key & 0xFF] ? 1u << 30 : 0u);
            posted(has_char ? w16_queue_post_key(0, WM_KEYDOWN, key, lparam, character)
                            : w16_queue_post_input(0, WM_KEYDOWN, key, lparam, 0, 0));
            g_down[key & 0xFF] = 1;
            break;
        }
        case HostEventType::KeyUp: {
            // A key goes up under the key it went down with, whatever
            // NumLock or the modifiers did meanwhile.
            uint16_t key = record.vk;
            if (g_vk_of[code] != 0) {
                key = static_cast<uint16_t>(g_vk_of[code] - 1);
                g_vk_of[code] = 0;
            }
            const uint32_t lparam = 1u | scan_bits | 1u << 30 | 1u << 31;
            posted(w16_queue_post_input(0, WM_KEYUP, key, lparam, 0, 0));
            g_down[key & 0xFF] = 0;
            break;
        }
        case HostEventType::Char: {
            const uint16_t character = record.character & 0xFF;
            const uint32_t lparam = 1u | static_cast<uint32_t>(scan & 0xFF) << 16;
            if (record.buttons == 1) {
                const int r = w16_dlg_post_char(static_cast<uint16_t>(record.x), character, lparam);
                if (r <= 0) posted(r);
            } else {
                posted(w16_queue_post_input(0, WM_CHAR, character, lparam, 0, 0));
            }
            break;
        }
        case HostEventType::MouseMove:
        case HostEventType::LeftDown:
        case HostEventType::LeftUp:
        case HostEventType::RightDown:
        case HostEventType::RightUp: {
            static constexpr uint16_t kMessage[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                                    WM_RBUTTONDOWN, WM_RBUTTONUP};
            const uint16_t message = kMessage[record.type - 4];
            posted(w16_queue_post_input(0, message, record.buttons, 0, record.x, record.y));
            break;
        }
        case HostEventType::Close: {
            const uint16_t active = w16_wnd_active();
            if (active != 0) posted(w16_queue_post(active, WM_SYSCOMMAND, SC_CLOSE, 0));
            break;
        }
        default:
            break;  // not a kind of input the game knows
    }
}
