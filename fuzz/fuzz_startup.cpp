// Drives the start-up's reads of a loaded zan.exe with damaged executables of
// the supported size. The first byte picks the executable:
//   even: the rest, zero-padded (or cut) to the pinned size, as a truncated
//         or foreign file padded back would be;
//   odd:  the synthetic zan.exe with the rest applied as patches, each a
//         3-byte big-endian offset, a length byte and that many bytes.
// startup_load must load it or refuse it (not parsed, or not the supported
// layout); a loaded module then goes through what main does next: the
// second-start texts, the Windows emulation's reset, the task's environment,
// and the menu, accelerators and icon the game loads at start. No fault or
// stop may happen on this road: each aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_locate.h"
#include "app/app_pins.h"
#include "app/app_startup.h"
#include "fuzz/fuzz_temp.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_gamefiles.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/kernel_task.h"
#include "platform/w16/user/user_misc.h"
#include "tests/fixtures/game_folder.h"

// The fuzzer checks no executable: it pins nothing.
extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

namespace {

constexpr uint16_t kInstance = kSelDgroup;
constexpr uint16_t kMainId = 128;
constexpr size_t kMaxInput = 1u << 16;

void fault_is_a_crash(int32_t kind, uint32_t value, uint32_t, const char *text) {
    std::fprintf(stderr, "fuzz_startup: fault %d (%s) value %08x\n", kind, text, value);
    std::abort();
}
void stop_is_a_crash(const HostStop &s) {
    std::fprintf(stderr, "fuzz_startup: the program stopped (fault %d: %s)\n", s.fault_kind,
                 s.text);
    std::abort();
}

#define check(ok) check_at((ok), __LINE__)
void check_at(bool ok, int line) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_startup: check failed at line %d\n", line);
        std::abort();
    }
}

// The data folder with the fonts the Windows emulation's reset reads, made once.
const std::string &folder() {
    static const std::string dir = [] {
        const std::string &d = fuzz_temp_folder("fuzz_startup");
        const std::string path = std::string(d) + "/vgasys.fon";
        const std::vector<uint8_t> fon = system_font_file();
        fuzz_put_file(path, fon.data(), fon.size());
        return std::string(d);
    }();
    return dir;
}

// The executable for this input: a new buffer of the pinned size.
void make_image(const uint8_t *data, size_t size, std::vector<uint8_t> *image) {
    static const std::vector<uint8_t> synthetic = game_exe();
    const uint8_t *rest = data + 1;
    size_t left = size - 1;
    if ((data[0] & 1) == 0) {
        image->assign(kWinExeBytes, 0);
        std::memcpy(image->data(), rest, left < kWinExeBytes ? left : kWinExeBytes);
        return;
    }
    *image = synthetic;
    image->resize(kWinExeBytes, 0);
    while (left >= 4) {
        const size_t at = (size_t{rest[0]} << 16 | size_t{rest[1]} << 8 | rest[2]) % kWinExeBytes;
        size_t n = rest[3];
        rest += 4, left -= 4;
        if (n > left) n = left;
        if (n > kWinExeBytes - at) n = kWinExeBytes - at;
        std::memcpy(image->data() + at, rest, n);
        rest += n, left -= n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static NeModule *module = [] {
        host_set_backend(&g_headless_backend);
        host_set_stop_hook(stop_is_a_crash);
        return new NeModule;
    }();
    if (size < 1 || size > kMaxInput) return 0;
    std::vector<uint8_t> image;
    make_image(data, size, &image);
    vm_set_fault_handler(fault_is_a_crash);
    ne_forget();
    const int loaded = startup_load(image.data(), module);
    check(loaded == 0 || loaded == -1 || loaded == kLoadUnsupported);
    if (loaded == 0) {
        check(startup_module_supported(module));
        char text[256], caption[64];
        if (startup_second_start_texts(text, caption))
            check(std::strlen(text) < sizeof text && std::strlen(caption) < sizeof caption);
        check(hm_set_datadir(folder().c_str()) == 0);
        host_gamefiles_reset();
        dos_init();
        startup_windows();
        check(w16_task_set_environment(nullptr, 0) == 0);
        // The menu is looked up as the class menu is; the rest as the game asks.
        check(ne_find_resource(module, 4, kMainId) != nullptr);
        w16_LoadAccelerators(kInstance, kMainId);
        w16_LoadIcon(kInstance, kMainId);
        dos_shutdown();
    }
    vm_set_fault_handler(nullptr);
    ne_forget();
    return 0;
}
