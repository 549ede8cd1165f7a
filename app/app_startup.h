// The bring-up steps main runs between the single-instance lock and the
// hand-over to the game. Every failure on this road is fatal: a warning box
// titled "Zanovia 64bit" and exit status 2, with the settings unsaved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/app_locate.h"
#include "app/app_options.h"
#include "app/app_settings.h"
#include "platform/vm/ne_loader.h"

// Shows the message in the warning box (and writes it on standard error
// when the box is in a window) and ends the process with status 2, without
// saving the settings (also once the window exists).
[[noreturn]] void fail(const char *message);
// A warning that does not end the start-up: its box alone, for the game
// goes on (headless, the box itself is written on standard error).
void startup_warn(const char *message);
// A bad command line: what is wrong (for an unknown option or a missing
// value, the argument) and the usage on standard error, and both in the
// warning box as well where boxes are shown in a window; exit status 2.
[[noreturn]] void fail_usage(const char *message, const char *argument);

// The checks of the located data folder and of its zan.exe, in order: the
// folder exists, is not the refused original folder (as given and as
// resolved), its real path registers as the emulated drive, it holds a
// zan.exe of the pinned size and digest. 0 with the executable's bytes (a
// new buffer of kWinExeBytes, kept for the run) and the resolved folder in
// `real` (kPlaceMax bytes); -1 with the message.
int startup_check_data(const char *located, char *real, uint8_t **exe, char *message, size_t size);

// The presentation's options for the run: the start options where given,
// else the settings.
void startup_options(const StartOptions *opts, const SettingsFile *cfg, int32_t *policy,
                     int32_t *filter, int32_t *aspect_bits);

// The frame-dump folders of the start options: 0, or -1 with the message
// when one is not an existing folder.
int startup_dump_folders(const StartOptions *opts, char *message, size_t size);

// The window: the saved placement (`window_mac`, `maximized`) unless a size
// or a scale was given, then the window with the options' scale, size and
// full screen (the option, else `fullscreen`). Installs the presentation's
// side of the host first. Gives hm_create_window's result.
int32_t startup_window(const StartOptions *opts, const SettingsFile *cfg);
// The settings hooks and the host's options of the presentation, from the
// options where given, else the settings.
void startup_hooks(const StartOptions *opts, const SettingsFile *cfg, const GameLocation *found);
// The Windows emulation learns the game's facts, the host's menu bar and
// dialogs reach the presentation, the DOS slot screen and the map zoom
// through tables that main installs, and the pump plays the scripted input
// and mirrors the game's menus.
void startup_host_tables();
// The DOS source: a located DOS folder must not be the data folder (0, or -1
// with the message); the source is registered for the DOS asset set.
int startup_dos_source(const GameLocation *found, const char *data_dir, char *message, size_t size);
// The fatal message for hm_create_window's result, null for 0.
const char *startup_window_message(int32_t result);

// The module layout the program supports: 133 segments, 1 to 69 code and 70
// to 133 data, the last the automatic data segment (selector 0x1420) with its
// initialised data and room up to the stack's bottom, segment 91 (selector
// 0x12D0) room for the display's static colours that the Windows reset
// reads, and the menu, the accelerator table and the icon the game loads at
// start. A file of the right size but another layout (damaged, another
// program) would otherwise stop inside the emulation at the first fixed
// address the start-up reads.
inline constexpr uint16_t kModuleSegments = 133;
inline constexpr uint16_t kModuleCodeSegments = 69;
inline constexpr uint32_t kModuleDgroupInitBytes = 0x5146;
// The id of the game's main menu, accelerator table and icon group.
inline constexpr uint16_t kMainResourceId = 128;
bool startup_module_supported(const NeModule *module);

// startup_load's answer for a module of another layout.
inline constexpr int kLoadUnsupported = -2;
// A fresh emulated machine with the executable loaded (segment n at
// 0x1000 + 8 x (n - 1), the data segments filled): 0; kLoadUnsupported for a
// module of another layout (nothing is loaded); -1 when it cannot be parsed or
// loaded.
int startup_load(const uint8_t *exe, NeModule *module);
// The game's own icon (its main icon group, in the loaded zan.exe) becomes
// the window's, which the desktop shows in its task list and switcher.
void startup_window_icon();

// The game's own message and caption for a second start, read from the
// loaded automatic data segment (1420:0056, at most 256 bytes, and 1420:0076,
// at most 64): true when both are present and terminated within their limits.
bool startup_second_start_texts(char (&message)[256], char (&caption)[64]);

// The game's saved window layout: fitted to the screen, made for the screen
// size the settings keep as layout_screen ("<W>x<H>", 640 to 2726 by 480 to
// 1600; anything else counts as missing, 0 x 0), and written back there
// whenever the game saves it. Before the Windows emulation's reset.
void startup_saved_layout(const SettingsFile *cfg);

// Resets the DOS services and the emulated clock with a random boot offset;
// in a scripted run (ZAN64_EVENTS set) with the fixed one, and the host's
// local date and time fixed too (startup_scripted_clock).
void startup_dos_and_clock();

// The fixed start of a scripted run: the boot offset in 1/60-second units
// (ZAN64_BOOT_UNITS, 0 to 32767, else kScriptedBootUnits) and the local date
// and time as seconds since 1970 in no time zone (ZAN64_LOCAL_TIME,
// "YYYY-MM-DD HH:MM:SS", else kScriptedLocalTime). A value that does not read
// so gives the default. False (nothing set) when ZAN64_EVENTS is not set.
bool startup_scripted_clock(uint32_t *boot_units, int64_t *local_seconds);

// The Windows emulation from a clean state: the queue without hooks, the
// desktop colour black, the platform reset.
void startup_windows();
// The host synchronisation with the timing mode, the observation of the game
// with the presentation's listeners, and the presentation's diagnostics log:
// 0, or -1 when the observer could not be set up. With startup_host_tables
// and startup_windows, the setup the game's calls run in (the benchmarks
// measure the program's hot paths through the same calls).
int startup_observe(int timing);

// The graphics profile to start with: the option if given, else 1 when the
// settings say "dos", else 0.
int32_t startup_profile(const StartOptions *opts, const SettingsFile *cfg);
// The map zoom level to ask for at start-up, 0 for none: the option if given,
// else `map_zoom` ("-2" to "2"), else the older `zoom` ("-1" is -2, "1" is +2).
int32_t startup_zoom_level(const StartOptions *opts, const SettingsFile *cfg);
