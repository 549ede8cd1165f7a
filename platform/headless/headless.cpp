#include "platform/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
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
std::deque<std::optional<std::string>> g_file_answers;
int g_file_questions = 0;
HeadlessFileQuestion g_last_file_question;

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

// One line on standard error for each question, then the scripted name (at
// most 12 characters kept); no scripted answer cancels.
int choose_file(int save, const char *title, const char *default_ext, char *name) {
    ++g_file_questions;
    g_last_file_question =
        HeadlessFileQuestion{save, title ? title : "", default_ext ? default_ext : ""};
    std::optional<std::string> chosen;
    if (!g_file_answers.empty()) {
        chosen = g_file_answers.front();
        g_file_answers.pop_front();
    }
    std::fprintf(stderr, "file (%s) \"%s\" [%s] -> %s\n", save ? "save" : "open",
                 g_last_file_question.title.c_str(), g_last_file_question.default_ext.c_str(),
                 chosen ? chosen->c_str() : "(cancel)");
    if (!chosen) return 0;
    const size_t n = std::min<size_t>(chosen->size(), 12);
    std::memcpy(name, chosen->data(), n);
    name[n] = 0;
    return 1;
}

}  // namespace

const HostBackend g_headless_backend = {
    "headless", init_app,         activate,   alert,  has_window,
    raw_now_ns, dispatch_waiting, wait_event, screen, choose_file,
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
    g_file_answers.clear();
    g_file_questions = 0;
    g_last_file_question = HeadlessFileQuestion{};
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

void headless_push_file_choice(const char *name) {
    g_file_answers.push_back(name != nullptr ? std::optional<std::string>(name) : std::nullopt);
}
int headless_file_question_count() {
    return g_file_questions;
}
const HeadlessFileQuestion &headless_last_file_question() {
    return g_last_file_question;
}
