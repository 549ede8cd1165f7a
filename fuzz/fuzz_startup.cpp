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
#include <utility>
#include <vector>

#include "app/app_locate.h"
#include "app/app_pins.h"
#include "app/app_startup.h"
#include "fuzz/fuzz_check.h"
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

// The two executables an input starts from, made once: zeros, and the
// synthetic zan.exe padded to the pinned size. An input writes into one of
// them and puts back what it wrote when it is done (Image::restore), so
// that no input pays for a whole executable; every kCheckEvery inputs both
// are compared whole with fresh copies, which shows any byte an input left.
constexpr uint32_t kCheckEvery = 256;

struct Image {
    std::vector<uint8_t> zeros = std::vector<uint8_t>(kWinExeBytes, 0);
    std::vector<uint8_t> synthetic = [] {
        std::vector<uint8_t> exe = game_exe();
        exe.resize(kWinExeBytes, 0);
        return exe;
    }();
    const std::vector<uint8_t> pristine = synthetic;
    std::vector<uint8_t> *in_use = nullptr;
    std::vector<std::pair<size_t, size_t>> written;  // offset and length
    uint32_t inputs = 0;

    // The executable for this input.
    const uint8_t *make(const uint8_t *data, size_t size) {
        if (++inputs % kCheckEvery == 0)
            fuzz_check(zeros == std::vector<uint8_t>(kWinExeBytes, 0) && synthetic == pristine);
        const uint8_t *rest = data + 1;
        size_t left = size - 1;
        written.clear();
        if ((data[0] & 1) == 0) {
            in_use = &zeros;
            put(0, rest, left < kWinExeBytes ? left : kWinExeBytes);
            return zeros.data();
        }
        in_use = &synthetic;
        while (left >= 4) {
            const size_t at =
                (size_t{rest[0]} << 16 | size_t{rest[1]} << 8 | rest[2]) % kWinExeBytes;
            size_t n = rest[3];
            rest += 4, left -= 4;
            if (n > left) n = left;
            if (n > kWinExeBytes - at) n = kWinExeBytes - at;
            put(at, rest, n);
            rest += n, left -= n;
        }
        return synthetic.data();
    }
    void put(size_t at, const uint8_t *bytes, size_t n) {
        std::memcpy(in_use->data() + at, bytes, n);
        written.emplace_back(at, n);
    }
    // The executable as it was before the input.
    void restore() {
        for (const auto &[at, n] : written) {
            if (in_use == &zeros)
                std::memset(zeros.data() + at, 0, n);
            else
                std::memcpy(synthetic.data() + at, pristine.data() + at, n);
        }
        written.clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static NeModule *module = [] {
        fuzz_host_init();
        return new NeModule;
    }();
    if (size < 1 || size > kMaxInput) return 0;
    static Image image;
    vm_set_fault_handler(fault_is_a_crash);
    ne_forget();
    const int loaded = startup_load(image.make(data, size), module);
    fuzz_check(loaded == 0 || loaded == -1 || loaded == kLoadUnsupported);
    if (loaded == 0) {
        fuzz_check(startup_module_supported(module));
        char text[256], caption[64];
        if (startup_second_start_texts(text, caption))
            fuzz_check(std::strlen(text) < sizeof text && std::strlen(caption) < sizeof caption);
        fuzz_check(hm_set_datadir(folder().c_str()) == 0);
        host_gamefiles_reset();
        dos_init();
        startup_windows();
        fuzz_check(w16_task_set_environment(nullptr, 0) == 0);
        // The menu is looked up as the class menu is; the rest as the game asks.
        fuzz_check(ne_find_resource(module, 4, kMainId) != nullptr);
        w16_LoadAccelerators(kInstance, kMainId);
        w16_LoadIcon(kInstance, kMainId);
        dos_shutdown();
    }
    vm_set_fault_handler(nullptr);
    ne_forget();
    image.restore();
    return 0;
}
