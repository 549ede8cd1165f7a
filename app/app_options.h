// The command line: the start options of one run. Every option that also has
// a settings key overrides that key for this run only; nothing given here is
// written back to the settings file.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kOptTextMax = 1023;    // longest folder or source text
inline constexpr int kMessageBytes = 2048;  // main's message buffer

// The usage text, also the message of an unknown option or a missing value.
extern const char kUsageText[];

struct StartOptions {
    char data[kOptTextMax + 1];            // --data, empty when not given
    char dos_data[kOptTextMax + 1];        // --dos-data ("none" switches the DOS edition off)
    char music_sfx[kOptTextMax + 1];       // --music-sfx ("none" switches alternative sounds off)
    char dump_frames[kOptTextMax + 1];     // --dump-frames
    char dump_presented[kOptTextMax + 1];  // --dump-presented
    int32_t fullscreen;                    // 1 with --fullscreen
    int32_t window_w, window_h;            // --window client size; 0 when not given
    int32_t scale;                         // 0 automatic or not given, 1 to 8
    int32_t scale_mode;                    // 0 integer, 1 fit; -1 not given
    int32_t filter;                        // 0 nearest, 1 sharp; -1 not given
    int32_t aspect;                        // 0 square, 1 4:3, 2 gameplay, 3 both; -1 not given
    int32_t timing;                        // 2 classic (the default), 1 host
    int32_t graphics;                      // 0 windows, 1 dos; -1 not given
    int32_t zoom;                          // map zoom level -2 to +2
    int32_t zoom_given;                    // 1 when --zoom was given (also "default")
    int32_t windowless;                    // 0 or 1; -1 not given
    int32_t crt;                           // 0 or 1; -1 not given
    int32_t multi_instance;                // 1 with --multi-instance
};

// The start options of this run (filled once by main).
extern StartOptions g_options;

// Sets every field to its value when the option is absent.
void options_clear(StartOptions *opts);
// What parse_command_line gives for --help (or -h): the usage is asked for.
inline constexpr int kOptionsHelp = 1;

// Reads the arguments after the program name into the options (cleared
// first), left to right; the last of a repeated option wins. 0;
// kOptionsHelp when --help or -h comes first of the arguments not read yet;
// or -1 at the first bad argument with its message in `message` (the options
// after it are not read) and, when `bad_at` is given, its index in argv.
int parse_command_line(int argc, char **argv, StartOptions *opts, char *message, size_t size,
                       int *bad_at = nullptr);
