// Drives the small readers of the program's own outside input with arbitrary
// bytes. The first byte picks the reader:
//   0: the command line (the rest split at NUL bytes into arguments);
//   1: the scripted input: parsed, then every entry but a snapshot played on
//      the headless backend with a window (an entry that ends the program,
//      a quit or the menu's Quit, ends the script);
//   2: the saved window placement: parsed, cut to the screen, and applied by
//      creating the window on the headless backend;
//   3: the owner file of the single-instance lock, read by a second start;
//   4: the check of an alternative sound's WAV file.
// Each must give one of its documented answers; any other stop of the
// program, or a window larger than the limits, aborts the run.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_instance.h"
#include "app/app_locate_dos.h"
#include "app/app_options.h"
#include "app/app_pins.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_input.h"
#include "platform/host/host_script.h"
#include "platform/host/host_window.h"

// The fuzzer checks no executable: it pins nothing.
extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

namespace {

constexpr size_t kMaxInput = 4096;
constexpr int kMaxArgs = 64;
constexpr size_t kMaxEvents = 64;
// A small screen: the view the saved placement makes is most of what one
// input costs.
constexpr double kScreenW = 720, kScreenH = 540;
constexpr double kVisibleW = 700, kVisibleH = 520;

enum Reader : uint8_t { kCommandLine, kScript, kPlacement, kOwner, kWav, kReaders };

const std::string &folder() {
    static const std::string dir = [] {
        const std::string &d = fuzz_temp_folder("fuzz_app_input");
        return std::string(d);
    }();
    return dir;
}

// The view buffer of every window the target makes: one block, kept for the
// process and zeroed for each window, as the heap's would be. A fresh heap
// block of the view's size is mapped and unmapped for each window under the
// address sanitizer, which took about half of the target's time.
struct ViewBlock {
    std::vector<uint32_t> pixels;
    bool lent = false;
};
ViewBlock g_view;

uint32_t *view_alloc(int32_t width, int32_t height) {
    if (g_view.lent) return nullptr;  // a second view: the host's heap serves it
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (g_view.pixels.size() < n) g_view.pixels.resize(n);
    std::memset(g_view.pixels.data(), 0, n * sizeof(uint32_t));
    g_view.lent = true;
    return g_view.pixels.data();
}
void view_release(uint32_t *bits) {
    fuzz_check(g_view.lent && bits == g_view.pixels.data());
    g_view.lent = false;
}

// The headless backend with the view buffer above.
void use_backend() {
    [[maybe_unused]] static const bool ready = [] {
        static HostBackend backend = g_headless_backend;
        backend.view_alloc = view_alloc;
        backend.view_release = view_release;
        host_set_backend(&backend);
        return true;
    }();
}

void fresh_host() {
    host_script_reset();
    host_input_reset();
    host_window_reset();
    headless_reset();
    headless_set_screen(kScreenW, kScreenH, 1, 60);
    headless_set_visible(kVisibleW, kVisibleH);
}

void run_command_line(const uint8_t *data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (words.size() == kMaxArgs) break;
            words.emplace_back();
        } else {
            words.back().push_back(static_cast<char>(data[i]));
        }
    }
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    StartOptions opts;
    char message[kMessageBytes];
    message[0] = 0;
    const int r = parse_command_line(static_cast<int>(words.size()), argv.data(), &opts, message,
                                     sizeof message);
    fuzz_check(r == 0 || r == -1 || r == kOptionsHelp);
    if (r != 0) {  // a bad argument or --help: the message says what to type
        fuzz_check(message[0] != 0);
        return;
    }
    fuzz_check(opts.scale >= 0 && opts.scale <= 8);
    fuzz_check(opts.zoom >= -2 && opts.zoom <= 2);
    fuzz_check((opts.window_w == 0) == (opts.window_h == 0));
    fuzz_check(opts.window_w >= 0 && opts.window_w <= kWindowSideMax);
    fuzz_check(opts.window_h >= 0 && opts.window_h <= kWindowSideMax);
    fuzz_check(std::strlen(opts.data) <= kOptTextMax && std::strlen(opts.music_sfx) <= kOptTextMax);
}

// A script may end the program as a player would (status 0): the end of
// that script, not a failure. Any other stop is one.
struct ScriptEnded {};
void stop_in_script(const HostStop &s) {
    if (s.kind == HostStopKind::Exit && s.status == 0) throw ScriptEnded{};
    fuzz_stop_is_a_crash(s);
}

void run_script(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<TestEvent> events;
    test_events_parse(text.c_str(), &events);
    for (const TestEvent &e : events)
        fuzz_check(std::strlen(e.kind) < sizeof e.kind && std::strlen(e.arg) < sizeof e.arg);
    fresh_host();
    host_install_pump_steps();
    fuzz_check(hm_create_window(1, 640, 480, 0) == 0);
    size_t played = 0;
    host_set_stop_hook(stop_in_script);
    try {
        for (const TestEvent &e : events) {
            if (played++ == kMaxEvents) break;
            // A snapshot writes a picture to a path and reads no more of the script.
            if (std::strcmp(e.kind, "snap") == 0) continue;
            test_event_run(e);
        }
    } catch (const ScriptEnded &) {
    }
    host_set_stop_hook(fuzz_stop_is_a_crash);
    fresh_host();
}

void run_placement(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    HostWindowFrame frame;
    if (placement_parse(text.c_str(), &frame)) {
        fuzz_check(frame.width >= 1 && frame.height >= 1);
        HostScreen screen;
        screen.width = kScreenW, screen.height = kScreenH;
        screen.visible_width = kVisibleW, screen.visible_height = kVisibleH;
        placement_clamp(&frame, screen);
        fuzz_check(frame.width >= 1 && frame.width <= kVisibleW);
        fuzz_check(frame.height >= 1 && frame.height <= kVisibleH);
        char back[kPlacementBytes];
        fuzz_check(placement_text(frame, back, sizeof back));
        HostWindowFrame again;
        fuzz_check(placement_parse(back, &again));
        fuzz_check(again.width == frame.width && again.height == frame.height &&
                   again.x == frame.x && again.y == frame.y);
    }
    fresh_host();
    hm_set_placement(text.c_str(), size > 0 && (data[0] & 1));
    fuzz_check(hm_create_window(0, 0, 0, 0) == 0);
    int32_t w = 0, h = 0;
    fuzz_check(host_backend().view_pixels(&w, &h));
    fuzz_check(w >= 1 && h >= 1 && w <= kScreenW && h <= kScreenH);
    fresh_host();
}

void run_owner(const uint8_t *data, size_t size) {
    const std::string owner = folder() + "/" + kOwnerName;
    fuzz_put_file(owner, data, size);
    headless_reset();
    si_second_start(folder().c_str(), "/fuzz/zan64");
    fuzz_check(headless_alert_count() <= 1);
    std::remove(owner.c_str());
}

void run_wav(const uint8_t *data, size_t size) {
    const int ok = mac_wav_ok(data, size);
    fuzz_check(ok == 0 || ok == 1);
    if (ok)
        fuzz_check(size >= 12 && std::memcmp(data, "RIFF", 4) == 0 &&
                   std::memcmp(data + 8, "WAVE", 4) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_host_init();
    use_backend();
    if (size < 1 || size > kMaxInput) return 0;
    const uint8_t *rest = data + 1;
    const size_t length = size - 1;
    switch (data[0] % kReaders) {
        case kCommandLine:
            run_command_line(rest, length);
            break;
        case kScript:
            run_script(rest, length);
            break;
        case kPlacement:
            run_placement(rest, length);
            break;
        case kOwner:
            run_owner(rest, length);
            break;
        default:
            run_wav(rest, length);
            break;
    }
    return 0;
}
