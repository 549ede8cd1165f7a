/*
 * Turns the argument list into a StartOptions record, or stops at the first argument it cannot
 * use. parse_command_line resets the record, deals with flags and system arguments itself, and
 * passes each remaining name with the argument after it to opt_take, which searches two tables and
 * treats the window size apart. A refusal comes back as -1 with its text already in the caller's
 * buffer, and fields set before it stay set. The window limits depend on the display backend, so
 * the size accepted can differ before and after one exists.
 */
#include "app/app_options.h"

#include <cstdio>
#include <cstring>

#include "app/app_files.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_present.h"
#include "platform/host/host_window.h"

const char kUsageText[] =
    "Usage: zan64 [--data <dir>] [--dos-data <dir|zip|none>] [--music-sfx <dir|zip|none>] "
    "[--fullscreen] [--window <W>x<H>] [--scale auto|1..8] [--scale-mode integer|fit] "
    "[--filter nearest|sharp] [--aspect square|4:3|gameplay|both] [--timing classic|host] "
    "[--dump-frames <dir>] [--dump-presented <dir>] [--graphics windows|dos] "
    "[--zoom default|-2|-1|0|+1|+2] [--windowless 0|1] [--crt 0|1] [--multi-instance]";

StartOptions g_options;

namespace {

// The display's device pixels per point, as far as the window is concerned:
// 1 to 4.
double window_display_scale() {
    constexpr double kMostScale = 4.0;
    // Without a backend the window limits are those of scale 1. With one, a scale of 2 doubles
    // them, and the clamp turns a reading of 0.5 into 1 and one of 5 into 4.
    if (g_host_backend == nullptr) return 1.0;  // no display known yet
    const double k = host_backing_scale();
    return k < 1.0 ? 1.0 : k > kMostScale ? kMostScale : k;
}

// Looking one byte past the limit is enough to tell a text of 1023 bytes from a longer one. The
// field is written only after both checks, so a refused value leaves it as it was; n + 1 bytes
// bring the terminator along.
bool opt_text(char (&field)[kOptTextMax + 1], const char *value) {
    const size_t n = strnlen(value, kOptTextMax + 1);
    if (n == 0 || n > kOptTextMax) return false;
    std::memcpy(field, value, n + 1);
    return true;
}

// "<W>x<H>" with nothing after the height, each number as sscanf reads it.
// The numbers are read wide, so one beyond the range of an int is refused
// rather than read as whatever its low bits make. The size is at most the
// largest game screen in the display's points (device pixels: times the
// display's scale): a larger window shows nothing more, and its picture
// buffer alone took a gigabyte at 16384 x 16384.
bool opt_window(const char *value, int32_t *w, int32_t *h) {
    long long a = 0, b = 0;
    char extra = 0;
    // The %c must find nothing: 1920x1080 fills two fields and passes, while 1920x1080p or a
    // trailing space fills a third and is refused.
    if (std::sscanf(value, "%lldx%lld%c", &a, &b, &extra) != 2) return false;
    const double k = window_display_scale();
    if (a < kViewMinWidth || a > kGameScreenMaxWidth * k || b < kViewMinHeight ||
        b > kGameScreenMaxHeight * k)
        return false;
    *w = static_cast<int32_t>(a);
    *h = static_cast<int32_t>(b);
    return true;
}

// One option with its value: 0, or -1 with its message.
int opt_take(StartOptions *o, const char *name, const char *value, char *message, size_t size) {
    struct TextOption {
        const char *name;
        char (StartOptions::*field)[kOptTextMax + 1];
        const char *error;
    };
    static constexpr TextOption kTexts[] = {
        {"--data", &StartOptions::data, "The --data directory name is empty or too long."},
        {"--dos-data", &StartOptions::dos_data, "The --dos-data name is empty or too long."},
        {"--music-sfx", &StartOptions::music_sfx, "The --music-sfx name is empty or too long."},
        {"--dump-frames", &StartOptions::dump_frames,
         "The --dump-frames directory name is empty or too long."},
        {"--dump-presented", &StartOptions::dump_presented,
         "The --dump-presented directory name is empty or too long."},
    };
    for (const TextOption &t : kTexts) {
        if (std::strcmp(name, t.name) != 0) continue;
        if (opt_text(o->*t.field, value)) return 0;
        say_into(message, size, "%s", t.error);
        return -1;
    }

    // Options whose value is one word of a list, stored as the word's value.
    struct WordOption {
        const char *name;
        int32_t StartOptions::*field;
        // Runs parallel to values: the word at index i is stored as values[i]. The --scale row
        // uses all ten places, nine words and the null, so a longer list needs both arrays
        // enlarged.
        const char *words[10];  // ended by null
        int32_t values[9];
        const char *error;
    };
    static constexpr WordOption kWords[] = {
        {"--scale",
         &StartOptions::scale,
         {"auto", "1", "2", "3", "4", "5", "6", "7", "8", nullptr},
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         "--scale takes auto or a whole number from 1 to 8."},
        {"--scale-mode",
         &StartOptions::scale_mode,
         {"integer", "fit", nullptr},
         {0, 1},
         "--scale-mode takes integer or fit."},
        {"--filter",
         &StartOptions::filter,
         {"nearest", "sharp", nullptr},
         {0, 1},
         "--filter takes nearest or sharp."},
        {"--aspect",
         &StartOptions::aspect,
         {"square", "4:3", "gameplay", "both", nullptr},
         {0, 1, 2, 3},
         "--aspect takes square, 4:3, gameplay or both."},
        {"--graphics",
         &StartOptions::graphics,
         {"windows", "dos", nullptr},
         {0, 1},
         "--graphics takes windows or dos."},
        {"--timing",
         &StartOptions::timing,
         {"classic", "host", nullptr},
         {2, 1},
         "--timing takes classic or host."},
        {"--zoom",
         &StartOptions::zoom,
         {"default", "0", "+1", "+2", "-1", "-2", nullptr},
         {0, 0, 1, 2, -1, -2},
         "--zoom takes default, -2, -1, 0, +1 or +2."},
        {"--crt", &StartOptions::crt, {"0", "1", nullptr}, {0, 1}, "--crt takes 0 or 1."},
        {"--windowless",
         &StartOptions::windowless,
         {"0", "1", nullptr},
         {0, 1},
         "--windowless takes 0 or 1."},
    };
    for (const WordOption &w : kWords) {
        if (std::strcmp(name, w.name) != 0) continue;
        // The search stops at the match or at the closing null, so a null here means an unknown
        // word. For --timing classic i is 0 and 2 is stored; for --zoom -1 i is 4 and -1 is
        // stored.
        int i = 0;
        while (w.words[i] && std::strcmp(value, w.words[i]) != 0) ++i;
        if (!w.words[i]) {
            say_into(message, size, "%s", w.error);
            return -1;
        }
        o->*w.field = w.values[i];
        // Zoom 0 is both the cleared value and a real choice, so only this mark tells the two
        // apart.
        if (w.field == &StartOptions::zoom) o->zoom_given = 1;
        return 0;
    }

    if (std::strcmp(name, "--window") == 0) {
        if (opt_window(value, &o->window_w, &o->window_h)) return 0;
        say_into(message, size, "%s",
                 "--window takes the client size WxH, from 640x480 up to 2726x1600 (times the "
                 "display's scale), for example 1920x1080.");
        return -1;
    }
    say_into(message, size, "%s", kUsageText);
    return -1;
}

}  // namespace

void options_clear(StartOptions *o) {
    *o = StartOptions{};
    // These fields use 0 for a real choice, so absence needs -1. Timing has no such state: an
    // absent --timing and an explicit classic both leave 2.
    o->scale_mode = o->filter = o->aspect = o->graphics = o->windowless = o->crt = -1;
    o->timing = 2;
}

int parse_command_line(int argc, char **argv, StartOptions *o, char *message, size_t size,
                       int *bad_at) {
    options_clear(o);
    if (message && size) message[0] = 0;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        // Set before any check, so a refusal points at the option's name, not at its value. After
        // success it holds the last index looked at and means nothing.
        if (bad_at) *bad_at = i;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            say_into(message, size, "%s", kUsageText);
            return kOptionsHelp;
        }
        // Settings pairs and the process serial number the system may add.
        if (std::strncmp(a, "-psn_", 5) == 0) continue;
        // These come with a value of their own, which is skipped too. The letters are tested left
        // to right, so a shorter argument is not read past its terminator.
        if ((a[0] == '-' && a[1] == 'N' && a[2] == 'S') || std::strncmp(a, "-Apple", 6) == 0) {
            ++i;
            continue;
        }
        if (std::strcmp(a, "--fullscreen") == 0) {
            o->fullscreen = 1;
            continue;
        }
        if (std::strcmp(a, "--multi-instance") == 0) {
            o->multi_instance = 1;
            continue;
        }
        // Arguments that stand alone must be handled above this point, or they would be refused
        // when they come last.
        if (i + 1 >= argc) {
            say_into(message, size, "%s", kUsageText);
            return -1;
        }
        if (opt_take(o, a, argv[i + 1], message, size) != 0) return -1;
        ++i;
    }
    // Checked after the loop so that the order of the two options does not matter. --scale auto
    // stores 0 and may go with --window. No single argument is at fault, hence index 0.
    if (o->window_w != 0 && o->scale >= 1 && o->scale <= 8) {
        if (bad_at) *bad_at = 0;
        say_into(message, size, "%s",
                 "--window and --scale cannot be combined: both set the first size.");
        return -1;
    }
    return 0;
}
