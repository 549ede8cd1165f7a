// zan64: runs the Windows 3.x edition of Zanovia from the player's own files.
// The game itself is still being built; for now the program checks its
// command line and says what it does not do yet.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/host.h"

namespace {

constexpr const char *kUsage =
    "Usage: zan64 [--data <dir>] [--dos-data <dir|zip|none>] [--music-sfx <dir|zip|none>] "
    "[--fullscreen] [--window <W>x<H>] [--scale auto|1..8] [--scale-mode integer|fit] "
    "[--filter nearest|sharp] [--aspect square|4:3|gameplay|both] [--timing classic|host] "
    "[--dump-frames <dir>] [--dump-presented <dir>] [--graphics windows|dos] "
    "[--zoom default|-2|-1|0|+1|+2] [--windowless 0|1] [--crt 0|1] [--multi-instance]";

// Options that take a value, and options that stand alone.
constexpr const char *kWithValue[] = {"--data",  "--dos-data",   "--music-sfx",      "--window",
                                      "--scale", "--scale-mode", "--filter",         "--aspect",
                                      "--timing", "--dump-frames", "--dump-presented", "--graphics",
                                      "--zoom",  "--windowless", "--crt"};
constexpr const char *kFlags[] = {"--fullscreen", "--multi-instance"};

bool listed(const char *arg, const char *const *names, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(arg, names[i]) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::printf("%s\n", kUsage);
            return 0;
        }
        if (listed(a, kWithValue, std::size(kWithValue))) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zan64: %s needs a value\n%s\n", a, kUsage);
                return kExitStartup;
            }
            ++i;
        } else if (!listed(a, kFlags, std::size(kFlags))) {
            std::fprintf(stderr, "zan64: unknown option %s\n%s\n", a, kUsage);
            return kExitStartup;
        }
    }
    host_log("zan64: this build only checks its command line; it cannot run the game yet.");
    host_log("  Not in the program yet: finding the game's files, the settings, the emulated");
    host_log("  machine, the Windows emulation, the window, sound and the game itself.");
    host_log("  It will need the folder of your Windows copy of Zanovia (zan.exe, ZanData0.rsc");
    host_log("  to ZanData4.rsc, its fonts and sounds).");
    return kExitStartup;
}
