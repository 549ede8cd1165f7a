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

void init_app() {}
void activate() {}
bool has_window() { return false; }
uint64_t raw_now_ns() { return g_clock_ns; }
void dispatch_waiting() {}

// No native events ever come: waiting just lets the virtual time pass.
bool wait_event(double seconds) {
    if (seconds > 0) g_clock_ns += static_cast<uint64_t>(seconds * 1e9);
    return false;
}

const char *look(AlertStyle s) {
    switch (s) {
        case AlertStyle::Critical: return "critical";
        case AlertStyle::Warning: return "warning";
        default: return "informational";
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
    std::fprintf(stderr, "box (%s) \"%s\": %s -> %s\n", look(a.style), g_last.headline,
                 g_last.body, a.button_count ? a.buttons[chosen] : "");
    return chosen;
}

}  // namespace

const HostBackend g_headless_backend = {
    "headless", init_app, activate, alert, has_window, raw_now_ns, dispatch_waiting, wait_event,
};

void headless_push_answer(int button_index) { g_answers.push_back(button_index); }
void headless_advance_us(uint64_t us) { g_clock_ns += us * 1000; }
void headless_reset() {
    g_clock_ns = 0;
    g_answers.clear();
    g_alerts = 0;
    g_last = HostAlert{};
}
const HostAlert &headless_last_alert() { return g_last; }
int headless_alert_count() { return g_alerts; }
