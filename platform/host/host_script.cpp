#include "platform/host/host_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_input.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_present.h"
#include "platform/host/host_text.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"

std::vector<TestEvent> g_tev;
int32_t g_tev_n = 0;
int32_t g_tev_next = 0;
uint64_t g_tev_t0 = 0;
uint32_t g_tev_mods = 0;
uint32_t g_tev_dev = 0;

namespace {

constexpr size_t kItemMax = 511;
constexpr uint32_t kFlagShift = 0x20000, kFlagControl = 0x40000, kFlagOption = 0x80000;

bool g_loaded = false;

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

// The character field of a key-down record: the first character when it has
// one Windows-1252 byte.
int16_t key_character(const std::string &chars) {
    if (chars.empty()) return 0;
    const auto first = static_cast<unsigned char>(chars[0]);
    if (first < 0x80) return first ? static_cast<int16_t>(0x8000 | first) : 0;
    size_t n = (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : 4;
    std::string one;
    if (n > chars.size() || !host_utf8_to_cp1252(chars.data(), n, one) || one.size() != 1) return 0;
    return static_cast<int16_t>(0x8000 | static_cast<unsigned char>(one[0]));
}

uint16_t mouse_buttons(uint16_t pressed) {
    uint16_t b = pressed;
    if (g_tev_mods & kFlagShift) b |= kHostModShift;
    if (g_tev_mods & kFlagControl) b |= kHostModCtrl;
    return b;
}

void post(const HostEvent &e) {
    host_input_add(&e, 1);
}

void post_mouse(ScriptInput down, ScriptInput up, const char *arg) {
    int x = 0, y = 0;
    if (std::sscanf(arg, "%d,%d", &x, &y) != 2) return;
    if (!host_backend().has_window() || !g_bits) return;
    script_to_view(down, 0, {}, x, y);
    if (up != down) script_to_view(up, 0, {}, x, y);
}

int32_t mods_state = 0;  // the modifier keys whose key-down was delivered (device bits)
uint16_t g_pressed = 0;  // the mouse buttons the script holds

}  // namespace

const ScriptModKey *script_mod_key(int32_t code) {
    for (const ScriptModKey &m : kModKeys)
        if (m.code == code) return &m;
    return nullptr;
}

void script_to_view(ScriptInput kind, int32_t code, const std::string &characters, int32_t x,
                    int32_t y) {
    HostEvent e;
    switch (kind) {
        case ScriptInput::KeyDown:
        case ScriptInput::KeyUp: {
            const HostPresentHooks &present = host_present_hooks();
            uint16_t vk = 0, scan = 0;
            if (present.key_row && !present.key_row(code, &vk, &scan)) return;
            e.type = static_cast<uint16_t>(kind == ScriptInput::KeyDown ? HostEventType::KeyDown
                                                                        : HostEventType::KeyUp);
            e.vk = vk;
            e.scan = scan;
            if (kind == ScriptInput::KeyDown) e.character = key_character(characters);
            post(e);
            return;
        }
        case ScriptInput::Modifiers: {
            // Each modifier key whose device bit changed goes down or up.
            for (const ScriptModKey &m : kModKeys) {
                const bool now = (g_tev_dev & m.device) != 0;
                const bool was = (mods_state & m.device) != 0;
                if (now == was) continue;
                mods_state ^= m.device;
                HostEvent k;
                k.type = static_cast<uint16_t>(now ? HostEventType::KeyDown : HostEventType::KeyUp);
                k.vk = m.vk;
                k.scan = m.scan;
                post(k);
            }
            return;
        }
        default:
            break;
    }
    uint16_t &pressed = g_pressed;
    switch (kind) {
        case ScriptInput::MouseMove:
            e.type = static_cast<uint16_t>(HostEventType::MouseMove);
            break;
        case ScriptInput::LeftDown:
            e.type = static_cast<uint16_t>(HostEventType::LeftDown);
            pressed |= kHostButtonLeft;
            break;
        case ScriptInput::LeftUp:
            e.type = static_cast<uint16_t>(HostEventType::LeftUp);
            pressed &= static_cast<uint16_t>(~kHostButtonLeft);
            break;
        case ScriptInput::RightDown:
            e.type = static_cast<uint16_t>(HostEventType::RightDown);
            pressed |= kHostButtonRight;
            break;
        default:
            e.type = static_cast<uint16_t>(HostEventType::RightUp);
            pressed &= static_cast<uint16_t>(~kHostButtonRight);
            break;
    }
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    e.buttons = mouse_buttons(pressed);
    post(e);
}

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
    if (g_loaded) return;
    g_loaded = true;
    g_tev_t0 = raw_us();
    test_events_parse(std::getenv("ZAN64_EVENTS"), &g_tev);
    g_tev_n = static_cast<int32_t>(g_tev.size());
    g_tev_next = 0;
}

void test_events_play() {
    test_events_load();
    if (!host_backend().has_window()) return;
    const int64_t elapsed_ms = static_cast<int64_t>((raw_us() - g_tev_t0) / 1000);
    while (g_tev_next < g_tev_n && g_tev[g_tev_next].time_ms <= elapsed_ms) {
        const TestEvent entry = g_tev[g_tev_next++];
        test_event_run(entry);
    }
}

void test_event_run(const TestEvent &entry) {
    const char *kind = entry.kind;
    const char *arg = entry.arg;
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
    if (!std::strcmp(kind, "mods")) g_tev_mods = static_cast<uint32_t>(value & 15) * 0x20000u;
    if (!std::strcmp(kind, "move")) post_mouse(ScriptInput::MouseMove, ScriptInput::MouseMove, arg);
    if (!std::strcmp(kind, "click")) post_mouse(ScriptInput::LeftDown, ScriptInput::LeftUp, arg);
    if (!std::strcmp(kind, "rclick")) post_mouse(ScriptInput::RightDown, ScriptInput::RightUp, arg);
    if (!std::strcmp(kind, "snap")) snapshot_to(arg);
    if (!std::strcmp(kind, "menu")) {
        const char *slash = std::strchr(arg, '/');
        if (slash) hm_menu_perform(std::string(arg, slash).c_str(), slash + 1);
    }
    if (!std::strcmp(kind, "quit")) host_end_now(0);
}

void host_install_pump_steps() {
    static const HostPumpSteps steps = {test_events_play, hm_menu_mirror};
    host_set_pump_steps(&steps);
}

void host_script_reset() {
    g_loaded = false;
    g_tev.clear();
    g_tev_n = g_tev_next = 0;
    g_tev_t0 = 0;
    g_tev_mods = g_tev_dev = 0;
    mods_state = 0;
    g_pressed = 0;
}
