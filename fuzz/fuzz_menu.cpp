// Drives the reader of MENU resources with arbitrary resources: the input is
// put into an executable as MENU resource 1 (exact length) and loaded as a
// window's class menu would be. The only outcomes allowed are a menu tree
// whose every record keeps the store's limits, or one of the menus' own
// faults; the tree is then walked through every read function and freed.
// The emulated memory is made once per process (see memory_untouched).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/ne_writer.h"

namespace {

struct Fault {
    int32_t kind;
    const char *text;
};

void throw_fault(int32_t kind, uint32_t, uint32_t, const char *text) {
    throw Fault{kind, text};
}
// Walks a menu and its popups (depth-limited like the store itself).
void walk(uint16_t menu, int depth) {
    const int32_t count = w16_menu_count(menu);
    fuzz_check(count >= 0 && count <= kMenuItems);
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t at = static_cast<uint16_t>(i);
        const char *text = w16_menu_item_text(menu, at, MF_BYPOSITION);
        fuzz_check(text != nullptr && std::strlen(text) <= static_cast<size_t>(kMenuTextChars));
        const int32_t flags = w16_menu_item_flags(menu, at, MF_BYPOSITION);
        fuzz_check(flags >= 0 && (flags & MF_END) == 0);
        const int32_t id = w16_menu_item_id(menu, at);
        fuzz_check(id >= 0);
        if ((flags & MF_POPUP) != 0 && depth < kMenuMaxDepth) {
            walk(static_cast<uint16_t>(id), depth + 1);
            continue;
        }
        fuzz_check(w16_menu_command_state(menu, static_cast<uint16_t>(id)) >= -1);
        uint16_t popup = 0;
        int32_t index = 0;
        w16_menu_command_popup(menu, static_cast<uint16_t>(id), &popup, &index);
        w16_CheckMenuItem(menu, static_cast<uint16_t>(id), MF_CHECKED);
        w16_EnableMenuItem(menu, at, MF_BYPOSITION | MF_GRAYED);
    }
    fuzz_check(w16_menu_item_text(menu, static_cast<uint16_t>(count), MF_BYPOSITION) == nullptr);
}

// The emulated memory is made once: the module has no segments and the
// menus live in the USER tables, so an input changes only those, which the
// USER reset at its start makes afresh. Each input checks that it left the
// memory as it found it (no block made or freed).
void memory_untouched() {
    fuzz_check(g_next_dyn_sel == kSelFirstBlock && vm_block_frees() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static NeModule *module = [] {
        fuzz_host_init();
        vm_set_fault_handler(throw_fault);
        vm_init();
        return new NeModule;
    }();
    if (size > 4096) return 0;
    NeBuilder b;
    b.set_resource_shift(0);
    b.add_resource(NeResType::Menu, 1, std::vector<uint8_t>(data, data + size));
    const std::vector<uint8_t> image = b.build();
    ne_forget();
    fuzz_check(ne_parse(module, image.data(), static_cast<uint32_t>(image.size())) == 0);
    fuzz_check(module->segment_count == 0 && ne_load(module) == 0);
    w16_user_reset();
    uint16_t menu = 0;
    try {
        w16_menu_attach(0, 1, &menu);
    } catch (const Fault &f) {
        fuzz_check(f.kind == static_cast<int32_t>(FaultKind::NotEmulated));
        fuzz_check(std::strncmp(f.text, "menus: ", 7) == 0);
        menu = 0;
    }
    if (menu != 0) {
        walk(menu, 0);
        w16_menu_window_gone(menu);
        fuzz_check(w16_menu_count(menu) == -1);
    }
    ne_forget();
    memory_untouched();
    return 0;
}
