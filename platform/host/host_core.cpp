#include "platform/host/host.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/host_backend.h"
#include "platform/host/host_files.h"
#include "platform/host/host_text.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"

int32_t g_host_box = 0;
HostHook g_settings_hook = nullptr;

namespace {

HostHook g_diag_hook = nullptr;
HostStopHook g_stop_hook = nullptr;
bool g_trace = false;

[[noreturn]] void stop(const HostStop &s) {
    if (g_stop_hook) g_stop_hook(s);
    std::fflush(stderr);
    std::exit(s.status);
}

void write_diagnostics() {
    if (g_diag_hook) g_diag_hook();
}

// The one alert routine behind hm_message_box and host_message: the look comes
// from the icon bits, the buttons from the button bits, and the answer is
// mapped back to a Win16 button identifier.
int box(const std::string &body, const std::string &headline, int32_t style) {
    HostAlert alert;
    alert.headline = headline.c_str();
    alert.body = body.c_str();
    switch (style & 0xF0) {
        case 0x10:
            alert.style = AlertStyle::Critical;
            break;
        case 0x30:
            alert.style = AlertStyle::Warning;
            break;
        default:
            alert.style = AlertStyle::Informational;
            break;
    }
    struct Buttons {
        int count;
        const char *titles[3];
        int ids[3];
    };
    static constexpr Buttons kOk{1, {"OK"}, {kIdOk}};
    static constexpr Buttons kOkCancel{2, {"OK", "Cancel"}, {kIdOk, kIdCancel}};
    static constexpr Buttons kYesNoCancel{3, {"Yes", "No", "Cancel"}, {kIdYes, kIdNo, kIdCancel}};
    static constexpr Buttons kYesNo{2, {"Yes", "No"}, {kIdYes, kIdNo}};
    const Buttons *b = &kOk;
    switch (style & 0x0F) {
        case 1:
            b = &kOkCancel;
            break;
        case 3:
            b = &kYesNoCancel;
            break;
        case 4:
            b = &kYesNo;
            break;
        default:
            break;
    }
    alert.button_count = b->count;
    for (int i = 0; i < b->count; ++i) alert.buttons[i] = b->titles[i];

    const HostBackend &be = host_backend();
    ++g_host_box;
    hm_pause_begin();
    be.activate();
    int chosen = be.alert(alert);
    if (g_pause_depth > 0) hm_pause_end();
    --g_host_box;
    // Anything but the first or second button is the last one ("Cancel", or
    // "No" for Yes/No), as a closed alert is.
    if (chosen < 0 || chosen >= b->count) chosen = b->count - 1;
    return b->ids[chosen];
}

}  // namespace

void *host_alloc(uint64_t n) {
    void *p = std::calloc(n ? n : 1, 1);
    if (!p) {
        host_message("Zanovia 64bit", "Out of host memory.");
        HostStop s;
        s.kind = HostStopKind::NoMemory;
        s.status = kExitNoMemory;
        stop(s);
    }
    return p;
}

void host_free(void *block) {
    // Resets free every slot, most of them empty: a null block costs no call
    // (the address sanitizer records a stack even for free(nullptr)).
    if (block != nullptr) std::free(block);
}

void host_log(const char *text) {
    std::fprintf(stderr, "%s\n", text ? text : "");
}

void host_trace(const char *text) {
    if (g_trace) host_log(text);
}

void host_set_trace(bool on) {
    g_trace = on;
}

bool host_tracing() {
    return g_trace;
}

void host_exit(int status) {
    if (g_settings_hook && host_backend().has_window()) g_settings_hook();
    if (g_trace) write_diagnostics();
    close_files();
    HostStop s;
    s.kind = HostStopKind::Exit;
    s.status = status;
    stop(s);
}

void host_end_now(int status) {
    HostStop s;
    s.kind = HostStopKind::Exit;
    s.status = status;
    stop(s);
}

void host_fault(int32_t kind, uint32_t value, uint32_t site, const char *text) {
    char msg[512];
    std::snprintf(msg, sizeof msg,
                  "General protection fault (kind %d) at %04X:%04X in statement %04X:%04X: "
                  "%s\n\nzan64 stops here, as the original program would have been stopped.",
                  kind, value >> 16, value & 0xFFFF, site >> 16, site & 0xFFFF, text ? text : "");
    // Who started the program from a terminal reads there why it stopped.
    if (!host_backend().alerts_on_stderr) std::fprintf(stderr, "zan64: %s\n", msg);
    host_message("Zanovia 64bit", msg);
    write_diagnostics();
    close_files();
    HostStop s;
    s.kind = HostStopKind::Fault;
    s.status = kExitFault;
    s.fault_kind = kind;
    s.value = value;
    s.site = site;
    s.text = text ? text : "";
    stop(s);
}

void host_message(const char *title, const char *message) {
    hm_init_app();
    box(from_cp1252(message), from_cp1252(title), 0x30);
}

int hm_message_box(const char *text, const char *caption, int32_t style) {
    hm_init_app();
    return box(from_utf8(text), from_utf8(caption), style);
}

void hm_set_settings_hook(HostHook hook) {
    g_settings_hook = hook;
}
void host_set_diag_hook(HostHook hook) {
    g_diag_hook = hook;
}
void host_set_stop_hook(HostStopHook hook) {
    g_stop_hook = hook;
}
