// zan64: runs the Windows 3.x edition of Zanovia from the player's own files.
//
// main's start-up, in order: the host backend (the GTK window when a display
// is there, headless when asked or when there is none); the command line;
// the settings folder and the single-instance lock (a bad option is reported
// only after it, so that a second start is recognised first); the program's
// folder; the settings; locating (and, for a ZIP archive, installing) the
// game files; the checks of the data folder and of the pinned zan.exe; the
// frame-dump folders; the presentation options; the windowless menu
// picture; the window; the settings hooks; loading zan.exe into the
// emulated machine; the check of the game files it reads as it starts
// (resource files, font, sounds); the owner file's second-start texts; the DOS services
// and the clock; the Windows emulation's reset; the task environment; the
// host synchronisation; the observation of the game with the presentation's
// profiles; the Birth replica switch; the graphics profile; the map zoom;
// then the hand-over to the game (zan64_run_game): the run-time's start-up
// and the game's WinMain.
// A game function not ported yet stops the program with fault 8 naming it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_files.h"
#include "app/app_gamecheck.h"
#include "app/app_hooks.h"
#include "app/app_instance.h"
#include "app/app_locate.h"
#include "app/app_modules.h"
#include "app/app_options.h"
#include "app/app_resources.h"
#include "app/app_settings.h"
#include "app/app_startup.h"
#include "platform/gtk/gtk_module.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_gamefiles.h"
#include "platform/host/host_input.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "platform/vm/ne_loader.h"
#include "platform/w16/kernel/kernel_task.h"
#include "platform/w16/w16_reset.h"
#include "present/dos/dos_assets.h"
#include "present/dos/dos_standins.h"
#include "present/map/pmap.h"
#include "present/present_core.h"
#include "present/present_profile.h"
#include "present/present_tick.h"
#include "win64/zan64_run_game.h"

namespace {

// An automated run: ZAN64_EVENTS holds its script.
bool scripted_run() {
    return std::getenv("ZAN64_EVENTS") != nullptr;
}

NeModule g_module;               // the loaded executable's record, for the whole run
uint8_t *g_exe_image = nullptr;  // zan.exe's bytes, kept for the whole run

// Whether the environment names a display for the window (X11 or Wayland).
bool display_named() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(name);
        if (value && value[0]) return true;
    }
    return false;
}

// The window when a display can be opened, else headless (said once);
// ZAN64_BACKEND=headless asks for headless. The GTK module is opened only
// for a display; when it cannot be, `failure` gets why and the start-up
// ends with it (on the headless backend, so on standard error).
// Headless, a run without a script keeps real time, so that it sleeps while
// the game waits; a scripted one keeps the virtual clock and runs as fast as
// it can.
const HostBackend *choose_backend(char *failure, size_t size) {
    headless_register();
    headless_use_real_time(!scripted_run());
    const char *wanted = std::getenv("ZAN64_BACKEND");
    if (wanted && std::strcmp(wanted, "headless") == 0) return host_find_backend("headless");
    if (display_named()) {
        char why[kMessageBytes];
        const GtkModule *gtk = app_gtk_module(why, sizeof why);
        if (!gtk) {
            say_into(failure, size, "The window module cannot be opened: %s.", why);
            return host_find_backend("headless");
        }
        gtk->register_backend();
        if (gtk->open()) return host_find_backend("gtk");
    }
    std::fputs("zan64: no display can be opened; running headless, without a window\n", stderr);
    return host_find_backend("headless");
}

}  // namespace

int main(int argc, char **argv) {
    static char message[kMessageBytes];
    int bad_at = 0;
    const int parsed = parse_command_line(argc, argv, &g_options, message, sizeof message, &bad_at);
    if (parsed == kOptionsHelp) {
        std::printf("%s\n", kUsageText);
        return 0;
    }
    const int bad_option = parsed != 0;
    // The emulation's course on standard error only when asked for.
    const char *trace = std::getenv("ZAN64_TRACE");
    host_set_trace(trace != nullptr && trace[0] != 0 && std::strcmp(trace, "0") != 0);

    static char no_window[kMessageBytes];
    host_set_backend(choose_backend(no_window, sizeof no_window));
    hm_init_app();
    if (no_window[0]) fail(no_window);

    g_where = ProgramPlaces{};
    mac_user_root(g_where.settings_dir, sizeof g_where.settings_dir);
    char app_path[kPlaceMax] = "";
    host_exe_path(app_path, sizeof app_path);
    if ((bad_option != 0 || !g_options.multi_instance) && g_where.settings_dir[0] &&
        si_take_lock(g_where.settings_dir, app_path) == 1) {
        si_second_start(g_where.settings_dir, app_path);
        host_exit(0);
    }
    if (bad_option != 0) fail_usage(message, bad_at > 0 ? argv[bad_at] : nullptr);

    if (mac_exe_dir(g_where.exe_dir) != 0) fail("The program's folder cannot be found.");
    mac_install_root(g_where.install_dir, sizeof g_where.install_dir);
    g_where.music_sfx = g_options.music_sfx;
    mac_cfg_load(&g_cfg, g_where.settings_dir);
    if (mac_locate(g_options.data, g_options.dos_data, &g_where, &g_cfg, &g_found, message,
                   sizeof message) != 0)
        fail(message);

    char data_dir[kPlaceMax];
    if (startup_check_data(g_found.data_dir, data_dir, &g_exe_image, message, sizeof message) != 0)
        fail(message);

    if (startup_dump_folders(&g_options, message, sizeof message) != 0) fail(message);
    if (startup_dos_source(&g_found, data_dir, message, sizeof message) != 0) fail(message);

    pdos_assets_open();
    if (g_options.graphics == 1 && pdos_assets_status() != 0) {
        // The DOS look asked for without its files: said, and the game goes
        // on in the Windows look.
        startup_warn(pdos_assets_message());
        g_options.graphics = 0;
    }
    int32_t policy = 0, filter = 0, aspect = 0;
    startup_options(&g_options, &g_cfg, &policy, &filter, &aspect);
    present_set_options(policy, filter, aspect);
    startup_menu_picture();
    startup_host_tables();
    const int32_t window = startup_window(&g_options, &g_cfg);
    startup_hooks(&g_options, &g_cfg, &g_found);
    if (const char *why = startup_window_message(window)) fail(why);
    si_watch();

    if (const int loaded = startup_load(g_exe_image, &g_module); loaded == kLoadUnsupported) {
        say_into(message, sizeof message,
                 "zan.exe in %s is not the pinned version (its segments or resources are not "
                 "the supported layout).",
                 data_dir);
        fail(message);
    } else if (loaded != 0) {
        fail("zan.exe could not be loaded.");
    }
    startup_window_icon();
    // The game's files it reads as it starts, by the names its data segment
    // gives: a damaged one is refused here, with its name and what is wrong.
    GameFileNames game_files;
    startup_game_file_names(&game_files);
    if (startup_check_game_files(data_dir, game_files, message, sizeof message) != 0) fail(message);
    char text[256], caption[64];
    if (g_si_fd >= 0 && startup_second_start_texts(text, caption))
        si_owner_complete(g_where.settings_dir, app_path, text, caption);
    startup_dos_and_clock();
    startup_saved_layout(&g_cfg);
    startup_windows();
    if (w16_task_set_environment(nullptr, 0) != 0)
        fail("The emulated environment could not be set up.");

    if (startup_observe(g_options.timing) != 0)
        fail("The presentation observer could not be set up.");
    // With a player at it the host sleeps through the game's idle polls.
    host_set_idle_waits(!scripted_run());
    pdos_seq_set_autocontinue(1);
    present_birth_sync(1, nullptr);
    hm_start_profile(startup_profile(&g_options, &g_cfg));
    if (const int32_t level = startup_zoom_level(&g_options, &g_cfg); level != 0) {
        pmap_request_zoom(level, 0, 0, 0, nullptr);
        hm_update_menu();
    }

    // The hand-over: the run-time's start-up on the loaded zan.exe, then the
    // game's WinMain. The run ends in host_exit (the game's exit, the player
    // closing the window, or a fault).
    zan64_run_game();
}
