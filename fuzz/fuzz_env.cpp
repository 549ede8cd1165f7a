// Drives the environment values a scripted run reads: ZAN64_BOOT_UNITS and
// ZAN64_LOCAL_TIME (the fixed start of the emulated clock and the local
// date and time), ZAN64_SNAPSHOT and ZAN64_SNAPSHOT_AT (the picture taken
// at a given show). The input is the values, separated by zero bytes: boot
// units, local time, the snapshot's show number, the snapshot's name (a
// name inside the target's folder, its characters kept to letters, digits,
// '.', '-' and '_'). A value read must be the one written: the boot units
// a number of 0 to 32767 that the text spells, the time one whose fields
// the text spells within 1980 to 2099, else the defaults; the snapshot is
// taken at the show the number names and at no other.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/app_startup.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_present.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"

extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

namespace {

constexpr size_t kMaxInput = 512;
constexpr int kMostShows = 16;  // shows made in one run, so a snapshot's number is reached

std::vector<std::string> fields(const uint8_t *data, size_t size) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (out.size() == 4) break;
            out.emplace_back();
        } else {
            out.back() += static_cast<char>(data[i]);
        }
    }
    out.resize(4);
    return out;
}

// The boot units the text spells: a decimal number with nothing after it.
bool spelled_units(const std::string &text, long *units) {
    if (text.empty()) return false;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || end == text.c_str()) return false;
    *units = v;
    return true;
}

void check_clock(const std::string &units, const std::string &when) {
    setenv("ZAN64_EVENTS", "", 1);
    setenv("ZAN64_BOOT_UNITS", units.c_str(), 1);
    setenv("ZAN64_LOCAL_TIME", when.c_str(), 1);
    uint32_t boot = 0;
    int64_t local = 0;
    fuzz_check(startup_scripted_clock(&boot, &local));
    long spelled = 0;
    if (spelled_units(units, &spelled) && spelled >= 0 && spelled <= 0x7FFF)
        fuzz_check(boot == static_cast<uint32_t>(spelled));
    else
        fuzz_check(boot == kScriptedBootUnits);
    if (local == kScriptedLocalTime) return;
    // A time taken: its fields are the ones the text gives, and in range.
    const time_t t = static_cast<time_t>(local);
    struct tm tm {};
    fuzz_check(gmtime_r(&t, &tm) != nullptr);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    fuzz_check(std::sscanf(when.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s,
                           &tail) == 6);
    fuzz_check(tm.tm_year + 1900 == y && tm.tm_mon + 1 == mo && tm.tm_mday == d &&
               tm.tm_hour == h && tm.tm_min == mi && tm.tm_sec == s);
    fuzz_check(y >= 1980 && y <= 2099);
    unsetenv("ZAN64_EVENTS");
    fuzz_check(!startup_scripted_clock(&boot, &local));
}

std::string safe_name(const std::string &text) {
    std::string name = "s";
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-' || c == '_')
            name += c;
    return name.substr(0, 64);
}

void check_snapshot(const std::string &at, const std::string &name) {
    const std::string path = fuzz_temp_folder("fuzz_env") + "/" + safe_name(name);
    host_present_reset();
    setenv("ZAN64_SNAPSHOT", path.c_str(), 1);
    if (at == "-")
        unsetenv("ZAN64_SNAPSHOT_AT");
    else
        setenv("ZAN64_SNAPSHOT_AT", at.c_str(), 1);
    // The show number the text names, as strtoll reads it (200 when unset).
    errno = 0;
    const long long named = at == "-" ? 200 : std::strtoll(at.c_str(), nullptr, 10);
    const long long wanted = errno == 0 ? named : 0;
    struct stat st;
    for (int i = 1; i <= kMostShows; ++i) {
        host_show(0, 0, 1, 1, nullptr, 0, 0);
        fuzz_check((stat(path.c_str(), &st) == 0) == (wanted >= 1 && wanted <= i));
    }
    std::remove(path.c_str());
    unsetenv("ZAN64_SNAPSHOT");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        fuzz_host_init();
        // The headless backend whose showing of the view is counted only:
        // its copy of the whole view at each show was most of the time.
        // The picture is taken of a view of 8 x 6 device pixels, so that
        // its encoding costs little.
        static HostBackend backend = g_headless_backend;
        backend.view_show = [] {};
        backend.view_pixels = [](int32_t *width, int32_t *height) {
            *width = 8;
            *height = 6;
            return true;
        };
        host_set_backend(&backend);
        headless_set_screen(1920, 1080, 1, 60);
        fuzz_check(hm_create_window(0, 64, 48, 0) == 0);
        return true;
    }();
    (void)ready;
    if (size > kMaxInput) return 0;
    const std::vector<std::string> f = fields(data, size);
    check_clock(f[0], f[1]);
    check_snapshot(f[2], f[3]);
    return 0;
}
