/*
 * Carries out the steps of a start-up: checking the data directory and zan.exe, loading that
 * module into the emulated memory, and turning options, saved settings and environment variables
 * into host and Windows state. The checks report through a return value and a message buffer,
 * while fail and fail_usage tell the user and exit. Where an option and a setting cover the same
 * choice, the option is looked at first and the setting fills in. Order matters:
 * startup_check_data yields the bytes startup_load parses, and the second-start texts and the
 * reset in startup_windows read the module that startup_load placed in memory.
 */
#include "app/app_startup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/app_files.h"
#include "app/app_game_facts.h"
#include "app/app_hooks.h"
#include "app/app_locate.h"
#include "app/app_locate_dos.h"
#include "app/app_modules.h"
#include "app/app_options.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_present.h"
#include "platform/host/host_script.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/host_sync.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/menu_queries.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_misc.h"
#include "platform/w16/user/user_wnd.h"
#include "platform/w16/w16_reset.h"
#include "present/dos/dos_look.h"
#include "present/map/pmap.h"
#include "present/obs_hub.h"
#include "present/present_core.h"
#include "present/present_host.h"
#include "present/present_profile.h"
#include "present/present_tick.h"

namespace {

// The style of the start-up's boxes: a warning with one OK button.
constexpr int32_t kWarningBox = 0x30;

// The boot offset's seed: 15 bits of 1/60-second units.
constexpr long kBootUnitsMax = 0x7FFF;

// The compiler joins this to the literal before it, so it becomes part of a printf format: a
// percent sign added here would be read as a conversion.
#define ZAN_REFUSED_TAIL                                                                       \
    "is refused: zan64 never runs in the original game directory (original/ZANWIN). Copy the " \
    "game's files to another directory and pass it with --data."

// A 0-terminated text of the automatic data segment, at most `room` bytes
// with its terminator: true when it ends within them and is not empty.
bool start_dgroup_text(uint16_t offset, char *out, size_t room) {
    // The offset is cut to 16 bits, so a read past 0xFFFF wraps to the start of the segment
    // instead of leaving it.
    for (size_t i = 0; i < room; ++i) {
        out[i] = static_cast<char>(mem_rd8(vm_addr(kSelDgroup, static_cast<uint16_t>(offset + i))));
        if (out[i] == 0) return i > 0;
    }
    // No terminator within the room: the copied bytes are given up, so the caller finds an empty
    // text and not an unterminated one.
    out[0] = 0;
    return false;
}

}  // namespace

void startup_warn(const char *message) {
    hm_message_box(message, "Zanovia 64bit", kWarningBox);
}

// The terminal line is skipped when the host's alerts already go to standard error, so the message
// is not said there twice.
void fail(const char *message) {
    // Who started the program from a terminal reads there why it stopped.
    if (!host_backend().alerts_on_stderr) std::fprintf(stderr, "zan64: %s\n", message);
    startup_warn(message);
    hm_set_settings_hook(nullptr);  // a failed start-up saves nothing, window or not
    host_exit(kExitStartup);
}

void fail_usage(const char *message, const char *argument) {
    // What is wrong, then the usage: on standard error, and in the box as
    // well where boxes are shown in a window.
    char said[2 * kMessageBytes];  // the message (at most main's buffer) and the usage
    // Compared by content, not by address. Three cases follow: a message of its own, the usage
    // with the argument that was not understood, and the usage alone. An argument passed along
    // with a message of its own is ignored.
    if (std::strcmp(message, kUsageText) != 0) {
        std::snprintf(said, sizeof said, "%s\n\n%s", message, kUsageText);
        std::fprintf(stderr, "zan64: %s\n", message);
    } else if (argument != nullptr) {
        std::snprintf(said, sizeof said, "Unknown option, or an option without its value: %s\n\n%s",
                      argument, kUsageText);
        std::fprintf(stderr, "zan64: unknown option, or an option without its value: %s\n",
                     argument);
    } else {
        std::snprintf(said, sizeof said, "%s", kUsageText);
    }
    std::fprintf(stderr, "%s\n", kUsageText);
    if (!host_backend().alerts_on_stderr) hm_message_box(said, "Zanovia 64bit", kWarningBox);
    hm_set_settings_hook(nullptr);
    host_exit(kExitStartup);
}

// Returns 0 with the checked bytes in *exe, which the caller then owns (they come from read_file
// and are released with free), or -1 with *exe null and the reason in the message. `real` must
// hold kHostPathMax bytes. A failure after the path is resolved leaves `real` filled and the
// host's data directory set.
int startup_check_data(const char *located, char *real, uint8_t **exe, char *message, size_t size) {
    *exe = nullptr;
    real[0] = 0;
    struct stat st;
    if (stat(located, &st) != 0) {
        // What is true of it: missing, or there but out of reach (a link
        // that loops, a folder on its way that cannot be entered).
        if (errno == ENOENT || errno == ENOTDIR)
            say_into(message, size, "The data directory %s does not exist.", located);
        else
            say_into(message, size, "The data directory %s cannot be opened (%s).", located,
                     std::strerror(errno));
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) {
        say_into(message, size, "The data directory %s is not a directory.", located);
        return -1;
    }
    // Tested on the name as given and again on the resolved path below, so a link that leads into
    // the refused directory is caught as well.
    if (hm_refused_dir(located)) {
        say_into(message, size, "The data directory %s " ZAN_REFUSED_TAIL, located);
        return -1;
    }
    char resolved[PATH_MAX];
    // realpath needs a buffer of PATH_MAX bytes, while the host's paths are shorter, so the result
    // is measured before it is copied. The length is read only when realpath succeeded.
    if (!realpath(located, resolved) || std::strlen(resolved) > kHostPathMax - 1) {
        say_into(message, size, "The data directory %s cannot be opened.", located);
        return -1;
    }
    if (hm_refused_dir(resolved)) {
        say_into(message, size, "The data directory leads to %s and " ZAN_REFUSED_TAIL, resolved);
        return -1;
    }
    if (hm_set_datadir(resolved) != 0) {
        say_into(message, size, "The data directory name is too long: %s", resolved);
        return -1;
    }
    std::memcpy(real, resolved, std::strlen(resolved) + 1);
    // A folder that cannot be listed is said as such, not as one without zan.exe.
    if (DIR *listing = opendir(resolved)) {
        closedir(listing);
    } else {
        say_into(message, size, "The data directory %s cannot be read (%s).", resolved,
                 std::strerror(errno));
        return -1;
    }
    char path[kHostPathMax];
    if (hm_find_name(resolved, "zan.exe", 0, path, sizeof path) != 1) {
        say_into(message, size,
                 "The data directory %s has no zan.exe. zan64 needs your own copy of Zanovia for "
                 "Windows (the pinned zan.exe and its data files).",
                 resolved);
        return -1;
    }
    uint8_t *bytes = nullptr;
    size_t n = 0;
    // The expected size is also the read limit. A longer file comes back as kReadTooLarge and a
    // shorter one reads well but with a smaller n; both get the same message about the size.
    const int rd = read_file(path, kWinExeBytes, &bytes, &n);
    if (rd == kReadNotRegular) {
        say_into(message, size, "zan.exe in %s is not a regular file.", resolved);
        return -1;
    }
    if (rd == kReadTooLarge || (rd == 0 && n != kWinExeBytes)) {
        std::free(bytes);
        say_into(message, size,
                 "zan.exe in %s is not the pinned version (its size is not 832,512 bytes).",
                 resolved);
        return -1;
    }
    if (rd != 0) {
        say_into(message, size, "zan.exe in %s cannot be read (%s).", resolved,
                 std::strerror(errno));
        return -1;
    }
    // The digest is compared only for a file of exactly the right size, so a mismatch here means
    // that the contents differ.
    if (!exe_ok(bytes, n, 0)) {
        std::free(bytes);
        say_into(message, size, "zan.exe in %s is not the pinned version (its SHA-256 differs).",
                 resolved);
        return -1;
    }
    *exe = bytes;
    return 0;
}

// A negative option means it was not given, and the saved setting decides then. A missing or
// unknown setting gives 0 for the policy and the filter.
void startup_options(const StartOptions *opts, const SettingsFile *cfg, int32_t *policy,
                     int32_t *filter, int32_t *aspect_bits) {
    const char *mode = mac_cfg_get(cfg, "scale_mode");
    const char *filt = mac_cfg_get(cfg, "filter");
    *policy = opts->scale_mode >= 0 ? opts->scale_mode : mode && !std::strcmp(mode, "fit") ? 1 : 0;
    *filter = opts->filter >= 0 ? opts->filter : filt && !std::strcmp(filt, "sharp") ? 1 : 0;
    // The two flags have opposite defaults, because mac_cfg_flag gives -1 for a missing one: "!=
    // 0" leaves 4:3 on, "== 1" leaves gameplay off. Empty settings therefore give 1; aspect_4_3=0
    // with aspect_play_4_3=1 gives 0 | 2 = 2.
    if (opts->aspect >= 0) {
        *aspect_bits = opts->aspect;  // square 0, 4:3 1, gameplay 2, both 3
    } else {
        *aspect_bits = (mac_cfg_flag(cfg, "aspect_4_3") != 0 ? 1 : 0) |
                       (mac_cfg_flag(cfg, "aspect_play_4_3") == 1 ? 2 : 0);
    }
}

// An option left empty is skipped. The first directory the host does not accept ends the check, so
// the message names one directory at most.
int startup_dump_folders(const StartOptions *opts, char *message, size_t size) {
    if (opts->dump_frames[0] && hm_set_dump_dir(opts->dump_frames) != 0) {
        say_into(message, size, "The --dump-frames directory %s does not exist.",
                 opts->dump_frames);
        return -1;
    }
    if (opts->dump_presented[0] && hm_set_presented_dir(opts->dump_presented) != 0) {
        say_into(message, size, "The --dump-presented directory %s does not exist.",
                 opts->dump_presented);
        return -1;
    }
    return 0;
}

int32_t startup_window(const StartOptions *opts, const SettingsFile *cfg) {
    const char *saved = mac_cfg_get(cfg, "window_mac");
    // A saved placement would compete with a size asked for on the command line, so it is used
    // only when neither a width nor a scale was given.
    if (saved && opts->window_w < 1 && opts->scale < 1) {
        const char *max = mac_cfg_get(cfg, "maximized");
        hm_set_placement(saved, max && std::strcmp(max, "1") == 0);
    }
    const char *full = mac_cfg_get(cfg, "fullscreen");
    // Set before the window is created, so the hooks are in place from the window's first use. The
    // full-screen option can only add to the saved choice: a saved "1" opens full screen without
    // it.
    host_set_present_hooks(present_host_hooks());
    return hm_create_window(opts->scale, opts->window_w, opts->window_h,
                            opts->fullscreen || (full && std::strcmp(full, "1") == 0));
}

namespace {
const GameLocation *g_sounds_from = nullptr;  // where the alternatives are read when they play
}  // namespace

// The saved states are applied here together with the hooks that report later changes. `found` is
// kept by address and must outlive the playing of sounds.
void startup_hooks(const StartOptions *opts, const SettingsFile *cfg, const GameLocation *found) {
    hm_set_settings_hook(save_settings);
    hm_set_profile_hook(profile_chosen);
    hm_set_zoom_hook(zoom_chosen);
    hm_set_wheel_hook(wheel_chosen);
    hm_set_aspect_hook(aspect_chosen);
    hm_set_aspect_play_hook(aspect_play_chosen);
    hm_set_crt_hook(crt_chosen);
    hm_set_one_to_one_hook(one_chosen);
    hm_set_one_to_one(mac_cfg_flag(cfg, "one_to_one") == 1);
    g_sounds_from = found;
    // A lambda without captures is needed to pass as a plain function, which is why the location
    // sits in g_sounds_from. The result is turned round: ams_read gives 0 for success, the reader
    // 1.
    hm_set_alt_sound_reader([](int32_t index, uint8_t **wav, uint32_t *size) -> int32_t {
        return g_sounds_from && ams_read(g_sounds_from, index, wav, size) == 0 ? 1 : 0;
    });
    for (int32_t i = 0; i < kAltSoundSlots; ++i) hm_set_alt_sound(i, found->sound_sizes[i]);
    const char *alt = mac_cfg_get(cfg, "alt_sounds");
    // On unless the setting is exactly "0", so a missing setting leaves the alternative sounds on.
    // The scanlines, one-to-one and windowless choices work the other way and need a saved "1".
    hm_set_alt_sounds(!(alt && std::strcmp(alt, "0") == 0));
    hm_set_alt_sounds_hook(alt_chosen);
    hm_set_crt(opts->crt >= 0 ? opts->crt : mac_cfg_flag(cfg, "crt_scanlines") == 1);
    hm_set_windowless_hook(windowless_chosen);
    // Only a saved "0" is passed on; a missing or odd value leaves the host's own default as it
    // is.
    if (mac_cfg_flag(cfg, "wheel_zoom") == 0) hm_set_wheel_zoom(0);
    hm_set_windowless(opts->windowless >= 0 ? opts->windowless
                                            : mac_cfg_flag(cfg, "windowless") == 1);
    hm_set_locate_hook([] { locate_dos(); });
    hm_set_dos_present_hook(dos_present);
}

void startup_host_tables() {
    w16_set_game_facts(&kGameFacts);
    // Static, because the host is given the address and the table must still exist after this
    // function returns. The entries are matched by position, so their order has to follow the
    // fields of HostMenuPresent.
    static const HostMenuPresent menu_present = {
        present_get_options,
        present_crt,
        present_one_to_one,
        present_one_to_one_active,
        present_windowless,
        present_profile_visible,
        present_profile_pending,
        present_player_profile,
        pmap_level,
        pmap_in_refused,
        // The menu's zoom items: one step, no point kept.
        [](int32_t op, int32_t steps) { return pmap_zoom_command(op, steps, 0, 0, 0, nullptr); },
    };
    host_set_menu_present(&menu_present);
    static const HostSlotSteps slots = {present_slots_begin, present_slots_event,
                                        present_slots_tick, present_slots_end};
    host_set_slot_steps(&slots);
    host_install_pump_steps();
    w16_host_menu_install();
    host_set_sound_player(&app_sound_player());
}

// Finding no DOS files is not an error: 0 is returned and the host is told nothing. Only a folder
// is checked against the data directory; a zip goes straight to the host.
int startup_dos_source(const GameLocation *found, const char *data_dir, char *message,
                       size_t size) {
    if (!found->dos_found) return 0;
    if (!found->dos_zip && mac_dos_dir_ok(found->dos_dir, data_dir, message, size) != 0) return -1;
    hm_set_dos_source(found->dos_dir, found->dos_zip, found->dos_zip_size);
    return 0;
}

// Null means that the window was created, so the caller can test the pointer. Of the failures, -1
// has its own text and other values share the second.
const char *startup_window_message(int32_t result) {
    if (result == 0) return nullptr;
    return result == -1 ? "The drawing surface of the window cannot be created."
                        : "The window cannot be created.";
}

// Tells whether the parsed module has the layout that the fixed selectors and addresses used
// elsewhere rely on. It reads only the parsed tables, so it can run before anything is loaded.
bool startup_module_supported(const NeModule *module) {
    if (module->segment_count != kModuleSegments || module->auto_data_segment != kModuleSegments)
        return false;
    // Segments are numbered from 1. The code segments must come first and the data segments after
    // them, with none out of place.
    for (uint16_t n = 1; n <= kModuleSegments; ++n) {
        const bool data = (module->segments[n].flags & kNeSegFlagData) != 0;
        if (data != (n > kModuleCodeSegments)) return false;
    }
    // The last segment is the automatic data segment. It must hold the initialised bytes from the
    // file and leave room for the two-byte word at kStackStart.
    const NeSegment &dgroup = module->segments[kModuleSegments];
    if (dgroup.selector != kSelDgroup || dgroup.file_length < kModuleDgroupInitBytes ||
        dgroup.min_alloc < uint32_t{kStackStart} + 2)
        return false;
    // The display's static colours, which the Windows reset reads from
    // another data segment.
    const uint16_t colours_sel = static_cast<uint16_t>(kStaticColoursAt >> 16);
    // The address has the selector in its upper 16 bits and the offset in the lower 16. Selectors
    // are 8 apart and segments count from 1, so kSelFirstNe + 8 gives 8 / 8 + 1 = segment 2. The
    // selector is compared afterwards to confirm the sum.
    const NeSegment &colours = module->segments[(colours_sel - kSelFirstNe) / 8 + 1];
    if (colours.selector != colours_sel ||
        colours.min_alloc < (kStaticColoursAt & 0xFFFFu) + kPaletteEntryBytes * kPalStaticCount)
        return false;
    constexpr uint16_t kMenu = 4, kAccelerator = 9, kGroupIcon = 14;
    for (uint16_t type : {kMenu, kAccelerator, kGroupIcon})
        if (!ne_find_resource(module, type, kMainResourceId)) return false;
    return true;
}

// Without a decoded icon the host is not called and the window keeps the icon it has.
void startup_window_icon() {
    constexpr int32_t kIconPixels = 32 * 32;
    uint32_t argb[kIconPixels];
    int32_t width = 0, height = 0;
    if (w16_module_icon_argb(kMainResourceId, argb, &width, &height))
        hm_set_window_icon(argb, width, height);
}

// The layout is tested between parsing and loading, so an unsupported module is never loaded. It
// has its own result, kLoadUnsupported, apart from the -1 of a failed parse or load. `exe` must
// hold kWinExeBytes bytes, as startup_check_data ensures.
int startup_load(const uint8_t *exe, NeModule *module) {
    vm_init();
    if (ne_parse(module, exe, kWinExeBytes) != 0) return -1;
    if (!startup_module_supported(module)) return kLoadUnsupported;
    return ne_load(module) == 0 ? 0 : -1;
}

// The offsets are fixed places in the automatic data segment, so the module must be loaded first.
// The array references keep sizeof at 256 and 64. When the message fails, the caption is left
// untouched.
bool startup_second_start_texts(char (&message)[256], char (&caption)[64]) {
    return start_dgroup_text(0x0056, message, sizeof message) &&
           start_dgroup_text(0x0076, caption, sizeof caption);
}

void startup_saved_layout(const SettingsFile *cfg) {
    w16_fit_layout = 1;
    w16_layout_saved = layout_saved;
    // Zero stands for no saved size and remains when the setting is missing, malformed or out of
    // range.
    w16_layout_screen_w = 0;
    w16_layout_screen_h = 0;
    const char *text = mac_cfg_get(cfg, "layout_screen");
    // Read wide so that a number too large for an int is refused, not cut
    // down into range.
    long long width = 0;
    long long height = 0;
    char tail = 0;
    // The trailing %c catches leftovers: "1024x768" converts 2 items and passes, "1024x768p"
    // converts 3 and "1024x" only 1, and both are refused. As for the wide type, 4294967936 cut to
    // 32 bits would pass as 640.
    if (text == nullptr || std::sscanf(text, "%lldx%lld%c", &width, &height, &tail) != 2) return;
    if (width < kGameScreenMinWidth || width > kGameScreenMaxWidth ||
        height < kGameScreenMinHeight || height > kGameScreenMaxHeight)
        return;
    w16_layout_screen_w = static_cast<int32_t>(width);
    w16_layout_screen_h = static_cast<int32_t>(height);
}

// Without ZAN64_EVENTS it returns false and leaves both outputs alone. With it, the fixed defaults
// apply, and each of the two other variables replaces its own default only when it is valid.
bool startup_scripted_clock(uint32_t *boot_units, int64_t *local_seconds) {
    if (std::getenv("ZAN64_EVENTS") == nullptr) return false;
    *boot_units = kScriptedBootUnits;
    *local_seconds = kScriptedLocalTime;
    if (const char *units = std::getenv("ZAN64_BOOT_UNITS")) {
        char *end = nullptr;
        const long v = std::strtol(units, &end, 10);
        // At least one digit, nothing after the number, and 0 to 32767; a number too large for a
        // long is clamped by strtol and fails the range test.
        if (end != units && *end == 0 && v >= 0 && v <= kBootUnitsMax)
            *boot_units = static_cast<uint32_t>(v);
    }
    if (const char *when = std::getenv("ZAN64_LOCAL_TIME")) {
        struct tm tm {};
        char tail = 0;
        if (std::sscanf(when, "%4d-%2d-%2d %2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                        &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &tail) == 6 &&
            tm.tm_year >= 1980 && tm.tm_year <= 2099 && tm.tm_mon >= 1 && tm.tm_mon <= 12 &&
            tm.tm_mday >= 1 && tm.tm_mday <= 31 && tm.tm_hour <= 23 && tm.tm_min <= 59 &&
            tm.tm_sec <= 59 && tm.tm_hour >= 0 && tm.tm_min >= 0 && tm.tm_sec >= 0) {
            // The fields were read as written, but struct tm counts years from 1900 and months
            // from 0.
            tm.tm_year -= 1900;
            tm.tm_mon -= 1;
            const int day = tm.tm_mday;
            const int month = tm.tm_mon;
            // timegm moves a day the month does not have into the next month.
            const time_t secs = timegm(&tm);
            // A changed day or month shows a date that does not exist: 2023-02-30 comes back as 2
            // March and is refused, so the default time stays. timegm works in UTC, which keeps
            // the result independent of the machine's time zone.
            if (tm.tm_mday == day && tm.tm_mon == month)
                *local_seconds = static_cast<int64_t>(secs);
        }
    }
    return true;
}

void startup_dos_and_clock() {
    dos_init();
    uint32_t units = 0;
    int64_t local = 0;
    if (startup_scripted_clock(&units, &local)) {
        w16_clock_reset(w16_boot_ms_from_units(units));
        host_set_fixed_datetime(local);
        return;
    }
    timespec raw{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &raw);
    const uint64_t ns =
        static_cast<uint64_t>(raw.tv_sec) * 1000000000ull + static_cast<uint64_t>(raw.tv_nsec);
    // Clock, date and process number are mixed so that starts close together differ. The mask
    // keeps 15 bits, 0 to 32767 units, or about 546 seconds at most.
    const uint32_t seed = (static_cast<uint32_t>(ns) ^ static_cast<uint32_t>(std::time(nullptr)) ^
                           static_cast<uint32_t>(getpid())) &
                          kBootUnitsMax;
    w16_clock_reset(w16_boot_ms_from_units(seed));
}

// Hooks are cleared before the reset, so none from earlier can be called during it. The module
// must be loaded by now, since the reset reads the static colours from one of its data segments.
void startup_windows() {
    w16_queue_reset();
    w16_queue_set_hooks(nullptr, nullptr, nullptr);
    w16_queue_set_mouse_hooks(nullptr, nullptr);
    w16_desktop_rgb = 0;
    w16_reset();
}

int startup_observe(int timing) {
    w16_host_start(timing);
    pdos_look_register();  // the DOS look hands its table to the core first
    // On failure the diagnostic hook stays unset, although the host start and the DOS look's
    // registration have already happened.
    if (obs_init() != 0) return -1;
    host_set_diag_hook(present_diag_log);
    return 0;
}

int32_t startup_profile(const StartOptions *opts, const SettingsFile *cfg) {
    if (opts->graphics >= 0) return opts->graphics;
    const char *g = mac_cfg_get(cfg, "graphics");
    return g && std::strcmp(g, "dos") == 0 ? 1 : 0;
}

// The option needs its own zoom_given mark, because negative numbers are proper levels here and
// cannot mean "not given".
int32_t startup_zoom_level(const StartOptions *opts, const SettingsFile *cfg) {
    if (opts->zoom_given) return opts->zoom;
    static const char *const kLevels[] = {"-2", "-1", "0", "1", "2"};
    if (const char *z = mac_cfg_get(cfg, "map_zoom")) {
        // The index maps to the level by subtracting 2: "-1" is at index 1 and gives -1. A value
        // outside the list, such as "3", falls through to the older key.
        for (int32_t i = 0; i < 5; ++i)
            if (std::strcmp(z, kLevels[i]) == 0) return i - 2;
    }
    // The older key `zoom` knew one step each way, which becomes the outermost level: "-1" gives
    // -2 and "1" gives 2.
    const char *old = mac_cfg_get(cfg, "zoom");
    if (old && std::strcmp(old, "-1") == 0) return -2;
    if (old && std::strcmp(old, "1") == 0) return 2;
    return 0;
}

#undef ZAN_REFUSED_TAIL
