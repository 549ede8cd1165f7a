// Drives the game's preferences file (the name at 1420:010B, read once at
// start-up into the 26-byte record at 1420:17B2) and what reads it: the
// game's LoadPreferences on the synthetic zan.exe, then the window
// manager's fitting of the saved layout of the game's three windows to the
// screen, as the first of them to be created asks for it. The input is the
// screen's size (two bytes each for the width and the height, folded into
// 640..2726 and 480..1600), the screen the layout was saved for (the same,
// 0 for none), then the file itself. The file may hold anything and be of
// any length; the game's options then read as the file's bytes say, and the
// fitted layout must keep every window inside the screen at no less than its
// smallest size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_game_facts.h"
#include "app/app_startup.h"
#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_dispatch_table.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/host/host_present.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/user/user_wnd.h"
#include "platform/w16/user/user_wnd_int.h"
#include "tests/fixtures/game_folder.h"

extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

namespace {

constexpr uint32_t kSite = 0xFF00'0105;
constexpr size_t kSizeBytes = 8;
constexpr size_t kMaxFile = 256;
constexpr uint16_t kPrefsNameAt = 0x010B;
constexpr uint32_t kRectBytes = 8;

[[noreturn]] void fault_is_a_crash(int32_t kind, uint32_t value, uint32_t, const char *text) {
    std::fprintf(stderr, "fuzz_zanpref: fault %d at %08X, statement %08X: %s\n", kind, value,
                 vm_site, text);
    std::abort();
}
int answer(const char *name, const uint32_t *, int, uint32_t *result) {
    *result = 0;
    return std::string(name) == "DebugTraceFunction" ? 1 : 0;
}

int32_t fold(const uint8_t *p, int32_t low, int32_t high) {
    return low + (p[0] << 8 | p[1]) % (high - low + 1);
}

// The machine with the synthetic zan.exe loaded, made once; the preferences
// record and the options are put back after every input.
struct Machine {
    NeModule module;
    std::string folder;
    std::string prefs_name;
    std::vector<uint8_t> defaults;
    uint16_t options = 0;
    Machine() {
        const std::vector<uint8_t> exe = [] {
            std::vector<uint8_t> e = game_exe();
            e.resize(kGameExeBytes, 0);
            return e;
        }();
        fuzz_check(startup_load(exe.data(), &module) == 0);
        folder = fuzz_temp_folder("fuzz_zanpref");
        fuzz_check(hm_set_datadir(folder.c_str()) == 0);
        host_gamefiles_reset();
        dos_init();
        w16_set_game_facts(&kGameFacts);
        startup_windows();
        cpu.ds = kSelDgroup;
        for (uint16_t i = 0;; ++i) {
            const uint8_t c = mem_rd8(vm_addr(kSelDgroup, static_cast<uint16_t>(kPrefsNameAt + i)));
            if (c == 0) break;
            prefs_name += static_cast<char>(c);
        }
        defaults.resize(Preferences::kSize);
        mem_read_bytes(gv::g_preferences.addr, defaults.data(), Preferences::kSize);
        options = gv::g_gameOptions;
    }
    void restore() {
        mem_write_bytes(gv::g_preferences.addr, defaults.data(), Preferences::kSize);
        gv::g_gameOptions = options;
    }
};

W16Rect saved_rect(int row) {
    const uint32_t at = fp_add(gv::g_preferences.addr, kGameFacts.layout[row].offset);
    return W16Rect{static_cast<int16_t>(mem_rd16(at)),
                   static_cast<int16_t>(mem_rd16(fp_add(at, 2))),
                   static_cast<int16_t>(mem_rd16(fp_add(at, 4))),
                   static_cast<int16_t>(mem_rd16(fp_add(at, 6)))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Machine *machine = [] {
        fuzz_host_init();
        disp_install_game_table();
        g_game_standin_hook = answer;
        return new Machine;
    }();
    if (size < kSizeBytes || size > kSizeBytes + kMaxFile) return 0;
    const int32_t width = fold(data, 640, kGameScreenMaxWidth);
    const int32_t height = fold(data + 2, 480, kGameScreenMaxHeight);
    const bool saved_for = (data[4] | data[5] | data[6] | data[7]) != 0;
    const std::string path = machine->folder + "/" + machine->prefs_name;
    fuzz_put_file(path, data + kSizeBytes, size - kSizeBytes);
    vm_set_fault_handler(fault_is_a_crash);
    call_c(kSite, LoadPreferences);
    // The options are the file's word at their place when the file reaches
    // it, else the defaults'.
    const size_t file = size - kSizeBytes;
    const uint32_t options_at = Preferences::kSize - 2;
    if (file >= Preferences::kSize)
        fuzz_check(gv::g_gameOptions ==
                   static_cast<uint16_t>(data[kSizeBytes + options_at] |
                                         data[kSizeBytes + options_at + 1] << 8));
    // The layout fitted to the screen the first window finds.
    w16_fit_layout = 1;
    w16_layout_screen_w = saved_for ? fold(data + 4, 640, kGameScreenMaxWidth) : 0;
    w16_layout_screen_h = saved_for ? fold(data + 6, 480, kGameScreenMaxHeight) : 0;
    w16_set_screen_size(width, height);
    g_wm.layout_followed = 0;
    fit_layout();
    for (int row = 0; row < kLayoutWindows; ++row) {
        const W16Rect r = saved_rect(row);
        const W16LayoutWindow &w = kGameFacts.layout[row];
        fuzz_check(r.left >= 0 && r.top >= 0 && r.right <= w16_screen_w &&
                   r.bottom <= w16_screen_h);
        fuzz_check(r.right - r.left >= w.min_w && r.bottom - r.top >= w.min_h);
        static_assert(sizeof(W16Rect) == kRectBytes, "a rectangle is four words");
    }
    vm_set_fault_handler(nullptr);
    std::remove(path.c_str());
    machine->restore();
    return 0;
}
