#include "platform/headless/headless.h"

#include <cstdio>
#include <deque>
#include <string>

#include "platform/host/host_backend.h"

namespace {

uint64_t g_clock_ns = 0;
std::deque<int> g_answers;
int g_alerts = 0;
std::string g_last_headline, g_last_body;
HostAlert g_last;
bool g_has_screen = false;
HostScreen g_screen;
std::deque<HeadlessNative> g_native;
int g_waits = 0;
double g_waited_s = 0;

void init_app() {}
void activate() {}
bool has_window() {
    return false;
}
uint64_t raw_now_ns() {
    return g_clock_ns;
}

void dispatch_one() {
    HeadlessNative handler = g_native.front();
    g_native.pop_front();
    if (handler) handler();
}

void dispatch_waiting() {
    // Only the events queued before this call: a handler that queues another
    // event leaves it for a later pump, as a native queue would.
    for (size_t n = g_native.size(); n > 0 && !g_native.empty(); --n) dispatch_one();
}

// A queued native event is dispatched at once; otherwise none comes and
// waiting just lets the virtual time pass.
bool wait_event(double seconds) {
    ++g_waits;
    g_waited_s += seconds;
    if (!g_native.empty()) {
        dispatch_one();
        return true;
    }
    if (seconds > 0) g_clock_ns += static_cast<uint64_t>(seconds * 1e9);
    return false;
}

bool screen(HostScreen *out) {
    if (!g_has_screen) return false;
    *out = g_screen;
    return true;
}

const char *look(AlertStyle s) {
    switch (s) {
        case AlertStyle::Critical:
            return "critical";
        case AlertStyle::Warning:
            return "warning";
        default:
            return "informational";
    }
}

// One line on standard error for each box, then the scripted answer.
int alert(const HostAlert &a) {
    int chosen = 0;
    if (!g_answers.empty()) {
        chosen = g_answers.front();
        g_answers.pop_front();
    }
    if (chosen < 0 || chosen >= a.button_count) chosen = 0;
    ++g_alerts;
    g_last_headline = a.headline ? a.headline : "";
    g_last_body = a.body ? a.body : "";
    g_last = a;
    g_last.headline = g_last_headline.c_str();
    g_last.body = g_last_body.c_str();
    std::fprintf(stderr, "box (%s) \"%s\": %s -> %s\n", look(a.style), g_last.headline, g_last.body,
                 a.button_count ? a.buttons[chosen] : "");
    return chosen;
}

}  // namespace

const HostBackend g_headless_backend = {
    "headless", init_app,         activate,   alert,  has_window,
    raw_now_ns, dispatch_waiting, wait_event, screen,
};

void headless_register() {
    host_register_backend(&g_headless_backend);
}

void headless_push_answer(int button_index) {
    g_answers.push_back(button_index);
}
void headless_advance_us(uint64_t us) {
    g_clock_ns += us * 1000;
}
void headless_reset() {
    g_clock_ns = 0;
    g_answers.clear();
    g_alerts = 0;
    g_last = HostAlert{};
    g_has_screen = false;
    g_screen = HostScreen{};
    g_native.clear();
    g_waits = 0;
    g_waited_s = 0;
}
const HostAlert &headless_last_alert() {
    return g_last;
}
int headless_alert_count() {
    return g_alerts;
}

void headless_set_screen(double width, double height, double scale, int32_t max_fps) {
    g_has_screen = true;
    g_screen.width = width;
    g_screen.height = height;
    g_screen.scale = scale;
    g_screen.max_fps = max_fps;
}
void headless_clear_screen() {
    g_has_screen = false;
}
void headless_push_native(HeadlessNative handler) {
    g_native.push_back(handler);
}
int headless_wait_count() {
    return g_waits;
}
double headless_waited_seconds() {
    return g_waited_s;
}
