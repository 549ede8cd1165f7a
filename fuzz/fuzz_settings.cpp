// Drives the two text files of the start-up with arbitrary bytes: the
// settings file and the install manifest. The settings are then read by their
// consumers: the saved layout's screen, the map zoom, the presentation's
// options and the graphics profile (the saved window placement is applied by
// fuzz_app_input, which makes the window from the same text). A settings text without carriage
// returns or a byte-order mark, written back and read again, must give the
// same text (nothing is lost or changed on a second round), every setting read must obey the name
// and value rules, and every manifest entry must hold a 64-character digest and a name of 1 to 255
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_install.h"
#include "app/app_options.h"
#include "app/app_pins.h"
#include "app/app_settings.h"
#include "app/app_startup.h"
#include "fuzz/fuzz_check.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_present.h"
#include "platform/w16/user/user_wnd.h"

// The fuzzer checks no executable: it pins nothing.
extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

namespace {

// What the start-up reads from the settings; every value within its range.
void check_consumers(const SettingsFile &cfg) {
    StartOptions opts;
    options_clear(&opts);
    startup_saved_layout(&cfg);
    if (w16_layout_screen_w != 0 || w16_layout_screen_h != 0) {
        if (w16_layout_screen_w < kGameScreenMinWidth ||
            w16_layout_screen_w > kGameScreenMaxWidth ||
            w16_layout_screen_h < kGameScreenMinHeight ||
            w16_layout_screen_h > kGameScreenMaxHeight)
            std::abort();
    }
    const int32_t zoom = startup_zoom_level(&opts, &cfg);
    if (zoom < -2 || zoom > 2) std::abort();
    int32_t policy = -1, filter = -1, aspect = -1;
    startup_options(&opts, &cfg, &policy, &filter, &aspect);
    if (policy < 0 || policy > 1 || filter < 0 || filter > 1 || aspect < 0 || aspect > 3)
        std::abort();
    const int32_t profile = startup_profile(&opts, &cfg);
    if (profile < 0 || profile > 1) std::abort();
}

void check_settings(const char *data, size_t size) {
    SettingsFile cfg;
    mac_cfg_parse(&cfg, data, size);
    int named = 0;
    for (const SettingsEntry &e : cfg.entries) {
        if (e.name.empty()) continue;
        ++named;
        if (e.name.size() > kCfgNameMax || e.name.find('=') != std::string::npos) std::abort();
        if (e.value.find('\n') != std::string::npos) std::abort();
        const char *v = mac_cfg_get(&cfg, e.name.c_str());
        // A reader sees the value as a C string (a NUL byte ends it there).
        if (!v || (e.readable && std::strcmp(e.value.c_str(), v) != 0) ||
            (!e.readable && v[0] != 0))
            std::abort();
    }
    check_consumers(cfg);
    const std::string once = mac_cfg_text(&cfg);
    if (once.size() > size + 1) std::abort();  // at most the final line feed is added
    // Reading drops a byte-order mark at the start and the carriage return
    // before each line feed, so only a text without them must come back the
    // same on the second round.
    const bool bom = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0;
    if (bom || std::memchr(data, '\r', size)) return;
    SettingsFile again;
    mac_cfg_parse(&again, once.data(), once.size());
    if (mac_cfg_text(&again) != once) std::abort();
    (void)named;
}

void check_manifest(const char *data, size_t size) {
    InstallManifest m{};
    if (manifest_parse(data, size, &m) != 0) return;
    if (m.zip_sha[0] && std::strlen(m.zip_sha) != 64) std::abort();
    for (int32_t i = 0; i < m.count; ++i) {
        const size_t n = std::strlen(m.files[i].name);
        if (std::strlen(m.files[i].sha) != 64 || n < 1 || n > 255) std::abort();
    }
    manifest_free(&m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_host_init();
    if (size > static_cast<size_t>(kCfgFileMax)) return 0;
    const char *text = reinterpret_cast<const char *>(data);
    check_settings(text, size);
    check_manifest(text, size);
    return 0;
}
