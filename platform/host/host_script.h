// Scripted input for automated runs: ZAN64_EVENTS holds timed entries
// ("<ms>:<kind>[:<argument>]" separated by ';'): key presses, modifier keys,
// mouse moves and clicks, menu commands, answers to the game's file dialogs,
// PNG snapshots and a quit. The event
// pump loads the script at its first call and, once the window exists,
// plays every entry whose time has come, strictly in script order. Times
// count from the first pump on the backend's raw clock, which the headless
// backend keeps virtual: a headless run of a script is exactly repeatable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestEvent {
    int64_t time_ms = 0;
    char kind[8] = "";
    char arg[480] = "";
};

extern std::vector<TestEvent> g_tev;  // the loaded entries, in script order
extern int32_t g_tev_n;
extern int32_t g_tev_next;
extern uint64_t g_tev_t0;  // raw clock (us) of the first pump
extern uint32_t
    g_tev_mods;  // held modifiers: Shift 0x20000, Control 0x40000, Option 0x80000, Command 0x100000
extern uint32_t g_tev_dev;  // device bits of the modifier keys held
extern bool g_tev_loaded;   // the script has been read

// Whether the script may still play an entry: it is still to be read, or
// entries are left.
inline bool test_events_left() {
    return !g_tev_loaded || g_tev_next < g_tev_n;
}

// Reads the script (once; the first pump calls it).
void test_events_load();
// Plays the entries whose time has come (pump step 1).
void test_events_play();
// Parses a script text into entries (what loading does with ZAN64_EVENTS).
void test_events_parse(const char *script, std::vector<TestEvent> *out);
// Runs one entry now.
void test_event_run(const TestEvent &entry);

// The native key codes of the modifier keys the script knows (X key codes),
// with their device bits and generic flags.
struct ScriptModKey {
    int32_t code;
    uint32_t device;
    uint32_t flag;
    uint16_t vk;
    uint16_t scan;
};
const ScriptModKey *script_mod_key(int32_t code);

// What a synthetic native event of the script delivers: script_to_view hands
// it to the view's handlers (host_view.h), the road of real input. Key codes
// are XKB key codes; mouse points are view pixels.
enum class ScriptInput : uint8_t {
    KeyDown,
    KeyUp,
    Modifiers,
    MouseMove,
    LeftDown,
    LeftUp,
    RightDown,
    RightUp
};
void script_to_view(ScriptInput kind, int32_t code, const std::string &characters, int32_t x,
                    int32_t y);

// Installs the pump steps of the script and of the menu mirror.
void host_install_pump_steps();

// For tests: nothing loaded, nothing held.
void host_script_reset();
