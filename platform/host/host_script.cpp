/*
 * Plays a timed list of input events from the ZAN64_EVENTS variable into the view, for runs
 * without a user. The first pump that reaches test_events_play loads the list and starts its
 * clock; later pumps run the entries that have come due, in list order. Key, modifier and mouse
 * entries become a ViewEvent in script_to_view, while the other kinds call the snapshot, file,
 * menu or exit functions directly. The held modifiers are kept in globals between entries, so one
 * entry affects those after it. host_install_pump_steps has to run before the pump can call this.
 */
#include "platform/host/host_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_input.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_present.h"
#include "platform/host/host_text.h"
#include "platform/host/host_time.h"
#include "platform/host/host_view.h"
#include "platform/host/host_window.h"

std::vector<TestEvent> g_tev;
int32_t g_tev_n = 0;
int32_t g_tev_next = 0;
// Start of the script's clock in raw_us microseconds; entry times are milliseconds after it.
uint64_t g_tev_t0 = 0;
// Modifier flags held now, sent with each view event; g_tev_dev holds the device bits, which go
// with Modifiers events alone.
uint32_t g_tev_mods = 0;
uint32_t g_tev_dev = 0;
bool g_tev_loaded = false;

namespace {

// A longer item is skipped whole, whereas a kind or argument too long for its field is cut.
constexpr size_t kItemMax = 511;
// Four neighbouring bits from 0x20000 upwards; the "mods" entry depends on this order.
constexpr uint32_t kFlagShift = 0x20000, kFlagControl = 0x40000, kFlagOption = 0x80000,
                   kFlagCommand = 0x100000;

// X key codes of the modifier keys, with the view's device bits and the
// Win16 virtual keys and scan codes they arrive as.
constexpr ScriptModKey kModKeys[] = {
    {50, 0x2, kFlagShift, 0x10, 0x2A},         // left Shift
    {62, 0x4, kFlagShift, 0x10, 0x36},         // right Shift
    {37, 0x1, kFlagControl, 0x11, 0x1D},       // left Control
    {105, 0x2000, kFlagControl, 0x11, 0x11D},  // right Control
    {64, 0x20, kFlagOption, 0x12, 0x38},       // left Alt (Option)
    {108, 0x40, kFlagOption, 0x12, 0x138},     // right Alt (Option)
};

uint64_t raw_us() {
    return host_backend().raw_now_ns() / 1000;
}

// The key's characters: the names of the keys without a printable character, else the text.
std::string key_characters(const char *arg) {
    // The argument has the form "code:text", as in "38:a". Without a colon the key has no
    // character.
    const char *colon = std::strchr(arg, ':');
    if (!colon) return {};
    const char *t = colon + 1;
    if (!std::strcmp(t, "sp")) return " ";
    if (!std::strcmp(t, "cr")) return "\r";
    if (!std::strcmp(t, "esc")) return "\x1b";
    if (!std::strcmp(t, "tab")) return "\t";
    if (!std::strcmp(t, "del")) return "\x7f";
    return t;
}

// The first character of UTF-8 text (0 for none or a malformed one).
uint32_t first_character(const std::string &chars) {
    if (chars.empty()) return 0;
    const auto *s = reinterpret_cast<const unsigned char *>(chars.data());
    // The lead byte gives the length, and a wrong lead byte is left to the validity test. For C3
    // A9, n is 2, the mask 0x7F >> 2 keeps 3, and 3 << 6 | 0x29 gives 0xE9.
    const size_t n = s[0] < 0x80 ? 1 : (s[0] & 0xE0) == 0xC0 ? 2 : (s[0] & 0xF0) == 0xE0 ? 3 : 4;
    if (n > chars.size() || !host_utf8_valid(chars.data(), n)) return 0;
    if (n == 1) return s[0];
    uint32_t c = s[0] & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = c << 6 | (s[k] & 0x3F);
    return c;
}

// The held flags as the view's modifier flags.
uint8_t view_flags() {
    uint8_t f = 0;
    if (g_tev_mods & kFlagShift) f |= kViewShift;
    if (g_tev_mods & kFlagControl) f |= kViewControl;
    if (g_tev_mods & kFlagOption) f |= kViewAlt;
    if (g_tev_mods & kFlagCommand) f |= kViewCommand;
    return f;
}

void post_mouse(ScriptInput down, ScriptInput up, const char *arg) {
    int x = 0, y = 0;
    // Both numbers are required; otherwise the entry does nothing.
    if (std::sscanf(arg, "%d,%d", &x, &y) != 2) return;
    if (!host_backend().has_window() || !g_bits) return;
    script_to_view(down, 0, {}, x, y);
    // A move passes the same kind twice and so sends one event, while a click sends press and
    // release at the same point.
    if (up != down) script_to_view(up, 0, {}, x, y);
}

}  // namespace

const ScriptModKey *script_mod_key(int32_t code) {
    for (const ScriptModKey &m : kModKeys)
        if (m.code == code) return &m;
    return nullptr;
}

void script_to_view(ScriptInput kind, int32_t code, const std::string &characters, int32_t x,
                    int32_t y) {
    ViewEvent v;
    v.flags = view_flags();
    v.code = code;
    switch (kind) {
        case ScriptInput::KeyDown:
            v.kind = ViewEventKind::KeyDown;
            v.text = v.plain = first_character(characters);
            break;
        case ScriptInput::KeyUp:
            v.kind = ViewEventKind::KeyUp;
            break;
        case ScriptInput::Modifiers:
            v.kind = ViewEventKind::Modifiers;
            v.device = g_tev_dev;
            break;
        default: {
            // View pixels to the view's points.
            const double scale = host_backing_scale();
            // Mouse events carry no key code, whatever the caller passed. At a scale of 2, pixel
            // 300,200 becomes point 150,100.
            v.code = -1;
            v.x = x / scale;
            v.y = y / scale;
            v.kind = kind == ScriptInput::MouseMove   ? ViewEventKind::MouseMove
                     : kind == ScriptInput::LeftDown  ? ViewEventKind::LeftDown
                     : kind == ScriptInput::LeftUp    ? ViewEventKind::LeftUp
                     : kind == ScriptInput::RightDown ? ViewEventKind::RightDown
                                                      : ViewEventKind::RightUp;
            break;
        }
    }
    view_event(v);
}

// Splits at ';' and then at the first two colons: "500:key:38:a" gives time 500, kind "key" and
// argument "38:a", since later colons stay in the argument. Items without a colon, including empty
// ones, are skipped. Entries keep their written order and are not sorted by time.
void test_events_parse(const char *script, std::vector<TestEvent> *out) {
    out->clear();
    if (!script || !*script) return;
    out->reserve(std::strlen(script) + 1);
    const char *p = script;
    for (;;) {
        const char *end = std::strchr(p, ';');
        const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        const std::string item(p, len);
        const size_t colon = item.find(':');
        if (len <= kItemMax && colon != std::string::npos) {
            TestEvent e;
            e.time_ms = std::strtoll(item.substr(0, colon).c_str(), nullptr, 10);
            const size_t second = item.find(':', colon + 1);
            std::string kind = item.substr(
                colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
            if (kind.size() > sizeof e.kind - 1) kind.resize(sizeof e.kind - 1);
            std::memcpy(e.kind, kind.c_str(), kind.size() + 1);
            if (second != std::string::npos) {
                std::string arg = item.substr(second + 1);
                if (arg.size() > sizeof e.arg - 1) arg.resize(sizeof e.arg - 1);
                std::memcpy(e.arg, arg.c_str(), arg.size() + 1);
            }
            out->push_back(e);
        }
        if (!end) break;
        p = end + 1;
    }
}

void test_events_load() {
    if (g_tev_loaded) return;
    // Set even when the script is empty, so the variable is read once until host_script_reset.
    g_tev_loaded = true;
    g_tev_t0 = raw_us();
    test_events_parse(std::getenv("ZAN64_EVENTS"), &g_tev);
    g_tev_n = static_cast<int32_t>(g_tev.size());
    g_tev_next = 0;
}

void test_events_play() {
    test_events_load();
    // Every pump comes here: without entries left there is nothing to ask.
    if (!test_events_left()) return;
    // Entries wait while there is no window but the clock runs on, so overdue ones run together
    // once it exists.
    if (!host_backend().has_window()) return;
    const int64_t elapsed_ms = static_cast<int64_t>((raw_us() - g_tev_t0) / 1000);
    while (g_tev_next < g_tev_n && g_tev[g_tev_next].time_ms <= elapsed_ms) {
        // Copied and stepped past before it runs: an entry that leads back here through a pump
        // then continues with the next one, and the copy stays valid if g_tev is cleared.
        const TestEvent entry = g_tev[g_tev_next++];
        test_event_run(entry);
    }
}

void test_event_run(const TestEvent &entry) {
    const char *kind = entry.kind;
    const char *arg = entry.arg;
    // Reading stops at the colon, so "38:a" gives 38.
    const int32_t value = static_cast<int32_t>(std::strtol(arg, nullptr, 10));
    const bool key = !std::strcmp(kind, "key"), down = !std::strcmp(kind, "down"),
               up = !std::strcmp(kind, "up");
    if (key || down || up) {
        const std::string chars = key_characters(arg);
        const int32_t code = value & 0xFFFF;
        if (key || down) script_to_view(ScriptInput::KeyDown, code, chars, 0, 0);
        if (key || up) script_to_view(ScriptInput::KeyUp, code, chars, 0, 0);
    }
    if (!std::strcmp(kind, "fdown") || !std::strcmp(kind, "fup")) {
        if (const ScriptModKey *m = script_mod_key(value)) {
            // The second letter tells "fdown" from "fup". The held state changes before the event
            // is sent, so the event already carries the new flags; an unknown code changes nothing
            // but is still sent.
            if (kind[1] == 'd') {
                g_tev_dev |= m->device;
                g_tev_mods |= m->flag;
            } else {
                g_tev_dev &= ~m->device;
                g_tev_mods &= ~m->flag;
            }
        }
        script_to_view(ScriptInput::Modifiers, value, {}, 0, 0);
    }
    // Sends no event of its own; later events carry the flags. A value of 5 gives 0xA0000, which
    // is Shift and Option, and 0 releases all four.
    if (!std::strcmp(kind, "mods")) g_tev_mods = static_cast<uint32_t>(value & 15) * 0x20000u;
    if (!std::strcmp(kind, "move")) post_mouse(ScriptInput::MouseMove, ScriptInput::MouseMove, arg);
    if (!std::strcmp(kind, "click")) post_mouse(ScriptInput::LeftDown, ScriptInput::LeftUp, arg);
    if (!std::strcmp(kind, "rclick")) post_mouse(ScriptInput::RightDown, ScriptInput::RightUp, arg);
    if (!std::strcmp(kind, "snap")) snapshot_to(arg);
    if (!std::strcmp(kind, "file")) host_script_file_answer(arg);
    if (!std::strcmp(kind, "menu")) {
        // The first slash parts the two names, so the second may contain slashes itself. Without a
        // slash the entry is ignored.
        const char *slash = std::strchr(arg, '/');
        if (slash) hm_menu_perform(std::string(arg, slash).c_str(), slash + 1);
    }
    if (!std::strcmp(kind, "quit")) host_end_now(0);
}

void host_install_pump_steps() {
    // Static, so the pointer handed over stays valid after the return.
    static const HostPumpSteps steps = {test_events_play, hm_menu_mirror, true};
    host_set_pump_steps(&steps);
}

void host_script_reset() {
    // Lets the next pump read ZAN64_EVENTS again and restart the clock.
    g_tev_loaded = false;
    g_tev.clear();
    g_tev_n = g_tev_next = 0;
    g_tev_t0 = 0;
    g_tev_mods = g_tev_dev = 0;
}
